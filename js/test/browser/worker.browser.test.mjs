// The Worker wrapper (gridseek/worker) in a real browser, a module Worker in
// Debian's chromium, headless, driven by playwright-core: the page runs the
// same calls through the worker and on its own thread (page.html), and every
// answer and error must agree; the page's thread stays free while the worker
// searches a large map.
//
// Environment: GRIDSEEK_CHROMIUM, the browser (default /usr/bin/chromium).
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

const root = fileURLToPath(new URL('../../../', import.meta.url));
const chromiumPath = process.env.GRIDSEEK_CHROMIUM ?? '/usr/bin/chromium';
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.bmp': 'image/bmp' };

let server;
let browser;

// The source tree's files, read-only, on a port of the loopback interface.
function serve() {
  return new Promise((resolve) => {
    const s = createServer((request, response) => {
      const file = path.join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname));
      if (!file.startsWith(root) || !existsSync(file)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream' });
      response.end(readFileSync(file));
    });
    s.listen(0, '127.0.0.1', () => resolve(s));
  });
}

before(async () => {
  server = await serve();
  browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

test('in a browser the worker answers as the page\'s own thread, and leaves that thread free', async () => {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/js/test/browser/page.html`);
  await page.waitForFunction(() => window.ready === true);
  const result = await page.evaluate(() => window.run());
  assert.deepEqual(problems, []);
  const { worker, page: here } = result;
  for (const key of ['path', 'ore', 'placed', 'many', 'batch', 'tree', 'walks', 'read', 'errors']) {
    assert.deepEqual(worker[key], here[key], key);
  }
  assert.equal(worker.path.length, 186);
  assert.ok(worker.tree.isInt32, 'depths arrive as an Int32Array');
  assert.deepEqual(worker.errors.map((e) => e?.name), ['MapError', 'TypeError', 'RangeError']);
  assert.equal(worker.far, 2048, 'the far corner of the open map');
  assert.ok(result.turns > 5, `the page's thread had ${result.turns} turns while the worker searched`);
  assert.equal(result.afterTerminate?.message, 'gridseek: the worker has been terminated');
  await page.close();
});
