// The playground in a real browser: Debian's chromium, headless, driven by
// playwright-core. Maps are opened, markers placed and walls painted with the
// mouse as a person would; every result the page shows is compared with the
// native library's result on the same map, through the command-line tool.
//
// Environment:
//   GRIDSEEK_TOOL       the native gridseek tool (see native-tool.mjs)
//   GRIDSEEK_CHROMIUM   the browser (default /usr/bin/chromium)
//   GRIDSEEK_ARTIFACTS  where screenshots and saved maps go (default build/playground-test)

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';
import { native, root } from './native-tool.mjs';
import { encodePng } from '../../js/test/png-writer.js';

const artifacts = path.resolve(process.env.GRIDSEEK_ARTIFACTS ?? path.join(root, 'build/playground-test'));
const chromiumPath = process.env.GRIDSEEK_CHROMIUM ?? '/usr/bin/chromium';

// --- the page --------------------------------------------------------------------

let server;
let pageUrl;
let context;
let page;
let userDataDir;
const pageErrors = [];

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  ({ server, url: pageUrl } = await startServer({ port: 0 }));
  userDataDir = mkdtempSync(path.join(artifacts, 'profile-'));
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: chromiumPath,
    headless: true,
    acceptDownloads: true,
    viewport: { width: 1280, height: 860 },
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  page = context.pages()[0] ?? (await context.newPage());
  page.on('pageerror', (error) => pageErrors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`console error: ${message.text()}`);
  });
  await page.goto(pageUrl);
  await page.waitForFunction(() => Number(document.getElementById('result').dataset.run) > 0,
    null, { timeout: 30000 });
  // Searches run when the buttons are pressed, so each result belongs to one press.
  await page.uncheck('#auto');
});

after(async () => {
  await context?.close();
  server?.close();
  if (userDataDir) rmSync(userDataDir, { recursive: true, force: true });
});

async function runCount() {
  return Number(await page.getAttribute('#result', 'data-run'));
}

async function waitForRunAfter(runs, timeout = 30000) {
  await page.waitForFunction((n) => Number(document.getElementById('result').dataset.run) > n, runs, { timeout });
}

/**
 * Does what opens another map; when the current one is painted, the page
 * asks first, and the answer is to replace it.
 */
async function replacingMap(action) {
  const painted = (await page.textContent('#map-info')).includes(', painted');
  await action();
  if (painted) {
    await page.waitForSelector('#confirm-replace[open]');
    await page.click('#confirm-yes');
  }
}

async function openSample(file) {
  const value = await page.locator('#sample option', { hasText: file.replace(/\.bmp$/, '') }).getAttribute('value');
  const runs = await runCount();
  // Choosing the sample that is chosen already opens it afresh too.
  await page.evaluate(() => { document.getElementById('sample').value = ''; });
  await replacingMap(() => page.selectOption('#sample', value));
  await page.waitForFunction((name) => document.getElementById('map-info').textContent.startsWith(`${name}:`), file);
  // A sample comes with its own markers and is searched once; wait for that.
  await waitForRunAfter(runs);
}

async function chooseTool(tool) {
  await page.check(`input[name=tool][value=${tool}]`);
}

/** Where the centre of a cell is on the screen, from the view the canvas reports. */
async function cellPoint(x, y) {
  const canvas = page.locator('#view');
  const box = await canvas.boundingBox();
  const view = JSON.parse(await canvas.getAttribute('data-view'));
  return { x: box.x + view.originX + (x + 0.5) * view.scale, y: box.y + view.originY + (y + 0.5) * view.scale };
}

/** Moves the mouse over a cell, checks the page names that cell, and clicks it. */
async function clickCell(x, y) {
  const point = await cellPoint(x, y);
  await page.mouse.move(point.x, point.y);
  await page.waitForFunction((want) => document.getElementById('cursor').textContent.startsWith(want), `(${x}, ${y})`);
  await page.mouse.click(point.x, point.y);
}

/** Presses a search button and reads the result the page shows. */
async function search(kind) {
  const runs = await runCount();
  await page.click(kind === 'path' ? '#run-path' : '#run-ore');
  await waitForRunAfter(runs);
  return page.evaluate(() => ({
    state: document.getElementById('result').dataset.state,
    kind: document.getElementById('result').dataset.kind,
    summary: document.getElementById('result-summary').textContent,
    detail: document.getElementById('result-detail').textContent,
    time: document.getElementById('result-time').textContent,
    cells: document.getElementById('result-cells').textContent,
  }));
}

function parseCells(text) {
  return [...text.matchAll(/\((-?\d+), (-?\d+)\)/g)].map((m) => [Number(m[1]), Number(m[2])]);
}

/** Checks a path result the page shows against the tool's JSON for the same map and cells. */
function assertSamePath(shown, expected) {
  assert.equal(shown.kind, 'path');
  if (!expected.found) {
    assert.equal(shown.state, 'none-found', shown.summary);
    assert.match(shown.summary, /^No path from/);
    return;
  }
  assert.equal(shown.state, 'found', shown.summary);
  assert.equal(shown.summary, `Path: ${expected.length} cells, ${expected.length - 1} steps`);
  assert.deepEqual(parseCells(shown.cells), expected.cells);
  assert.match(shown.time, /^The path search took \d+(\.\d+)? ms/);
}

function assertSameOre(shown, expected) {
  assert.equal(shown.kind, 'ore');
  if (!expected.found) {
    assert.equal(shown.state, 'none-found', shown.summary);
    return;
  }
  assert.equal(shown.state, 'found', shown.summary);
  assert.equal(shown.summary, `Ore next to cell (${expected.cell[0]}, ${expected.cell[1]})`);
  assert.ok(shown.detail.startsWith(`Direction ${expected.direction} (${expected.side}): ` +
    `black pixel at (${expected.ore[0]}, ${expected.ore[1]})`), shown.detail);
  assert.match(shown.time, /^The ore search took \d+(\.\d+)? ms/);
}

async function placeMarkers(start, goal) {
  await chooseTool('start');
  await clickCell(...start);
  if (goal) {
    await chooseTool('goal');
    await clickCell(...goal);
  }
}

async function saveMap(name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const file = path.join(artifacts, name);
  await download.saveAs(file);
  return file;
}

// --- the tests -------------------------------------------------------------------------

test('each sample map gives the native results for cells placed by clicking', async (t) => {
  const cases = [
    { map: 'field.bmp', start: [3, 35], goal: [61, 4] },
    { map: 'field.bmp', start: [3, 35], goal: [31, 20] }, // inside the red wall: no path
    { map: 'maze.bmp', start: [1, 29], goal: [39, 1] },
    { map: 'maze.bmp', start: [19, 15], goal: [19, 15] }, // the start twice
    { map: 'cave.bmp', start: [20, 26], goal: [45, 4] },
    { map: 'cave.bmp', start: [0, 0], goal: [44, 12] },   // a start on rock still sets out
  ];
  for (const c of cases) {
    await t.test(`${c.map} from (${c.start}) to (${c.goal})`, async () => {
      await openSample(c.map);
      await placeMarkers(c.start, c.goal);
      const map = path.join(root, 'examples/maps', c.map);
      assertSamePath(await search('path'), await native('path', map, ...c.start, ...c.goal));
      assertSameOre(await search('ore'), await native('ore', map, ...c.start));
    });
  }
  // The cave opens with its ore search from (6, 16), as in the README.
  await openSample('cave.bmp');
  assertSameOre(await search('ore'), await native('ore', path.join(root, 'examples/maps/cave.bmp'), 6, 16));
  await page.screenshot({ path: path.join(artifacts, 'playground-cave-ore.png') });
});

test('a wall painted across the path makes the path go around it', async () => {
  await openSample('field.bmp');
  const start = [3, 35];
  const goal = [61, 4];
  await placeMarkers(start, goal);
  const before = parseCells((await search('path')).cells);
  assert.ok(before.some(([x]) => x === 24), 'the first path crosses column 24');

  // A wall three cells wide down column 24, from the top edge to row 30.
  await chooseTool('wall');
  await page.selectOption('#brush', '3');
  const from = await cellPoint(24, 0);
  const to = await cellPoint(24, 30);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 25 });
  await page.mouse.up();
  await page.waitForFunction(() => document.getElementById('map-info').textContent.includes('painted'));

  const shown = await search('path');
  assert.equal(shown.state, 'found', shown.summary);
  const after = parseCells(shown.cells);
  assert.deepEqual(after[0], start);
  assert.deepEqual(after.at(-1), goal);
  const painted = ([x, y]) => x >= 23 && x <= 25 && y >= 0 && y <= 31;
  assert.ok(!after.some(painted), 'the new path avoids every painted cell');
  assert.ok(after.some(([x, y]) => x === 24 && y > 31), 'the new path passes below the wall');
  assert.match(shown.time, /map handed over as the picture, as a 24-bit BMP/);

  // The painted map, saved from the page, gives the native library the same path.
  const saved = await saveMap('field-painted.bmp');
  assertSamePath(shown, await native('path', saved, ...start, ...goal));
  const bytes = readFileSync(saved);
  const rowSize = Math.ceil((24 * 64) / 32) * 4;
  const pixel = (x, y) => [...bytes.subarray(54 + (39 - y) * rowSize + 3 * x, 54 + (39 - y) * rowSize + 3 * x + 3)];
  assert.deepEqual(pixel(24, 10), [128, 128, 128], 'a painted cell is grey (blue, green, red)');
  assert.deepEqual(pixel(5, 10), [255, 255, 255], 'an unpainted cell is white');

  assertSameOre(await search('ore'), await native('ore', saved, ...start));
  await search('path');
  await page.screenshot({ path: path.join(artifacts, 'playground.png') });

  // Undo, with automatic searching on: the first path comes back by itself.
  await page.check('#auto');
  const runs = await runCount();
  await page.click('#undo');
  await waitForRunAfter(runs);
  assert.deepEqual(parseCells(await page.textContent('#result-cells')), before);
  assert.match(await page.textContent('#map-info'), /Searched as the file’s own bytes/);
  await page.uncheck('#auto');
});

test('ore painted next to the start is what the ore search finds', async () => {
  await openSample('field.bmp');
  await placeMarkers([10, 10]);
  await chooseTool('ore');
  await page.selectOption('#brush', '1');
  await clickCell(12, 9);
  const shown = await search('ore');
  const saved = await saveMap('field-ore.bmp');
  assertSameOre(shown, await native('ore', saved, 10, 10));
  assert.equal(shown.summary, 'Ore next to cell (11, 10)');
});

test('zoom and pan keep the mouse on its cell, and markers placed zoomed in give the native path', async () => {
  await openSample('maze.bmp');
  const readView = async () => JSON.parse(await page.getAttribute('#view', 'data-view'));
  const fitted = await readView();
  const point = await cellPoint(21, 15);
  await page.mouse.move(point.x, point.y);
  for (let i = 0; i < 4; i++) await page.mouse.wheel(0, -200);
  await page.waitForFunction((scale) => JSON.parse(document.getElementById('view').dataset.view).scale > 2 * scale,
    fitted.scale);
  await page.mouse.move(point.x + 1, point.y); // the bar names the cell under the pointer when it moves
  await page.waitForFunction(() => document.getElementById('cursor').textContent.startsWith('(21, 15)'));

  // Dragging with the right button moves the map with the mouse.
  const zoomed = await readView();
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(point.x - 120, point.y - 80, { steps: 6 });
  await page.mouse.up({ button: 'right' });
  const panned = await readView();
  assert.ok(Math.abs(panned.originX - (zoomed.originX - 121)) < 0.01, JSON.stringify([zoomed, panned]));
  assert.ok(Math.abs(panned.originY - (zoomed.originY - 80)) < 0.01, JSON.stringify([zoomed, panned]));

  await placeMarkers([17, 13], [25, 19]);
  const map = path.join(root, 'examples/maps/maze.bmp');
  assertSamePath(await search('path'), await native('path', map, 17, 13, 25, 19));
  await page.click('#zoom-fit');
  await page.waitForFunction((scale) => JSON.parse(document.getElementById('view').dataset.view).scale === scale,
    fitted.scale);
});


test('a PNG with transparency, opened through the file input, is searched as the native tool reads it', async () => {
  // White, with a wall of half-transparent white down column 15 (composed
  // onto black it is grey) and a fully transparent pixel (black: ore).
  const width = 30, height = 20;
  const data = new Uint8Array(4 * width * height).fill(255);
  for (let y = 0; y < 16; y++) data[4 * (y * width + 15) + 3] = 128;
  data[4 * (10 * width + 25) + 3] = 0;
  const file = path.join(artifacts, 'transparent.png');
  writeFileSync(file, encodePng({ width, height, data }));

  const runs = await runCount();
  await replacingMap(() => page.setInputFiles('#file', file));
  await page.waitForFunction(() => document.getElementById('map-info').textContent.startsWith('transparent.png:'));
  assert.match(await page.textContent('#map-info'), /30 × 20 PNG\. Searched as the picture, as a 24-bit BMP\./);
  assert.equal(await runCount(), runs, 'a map of your own has no markers, so nothing was searched');
  await placeMarkers([2, 2], [28, 2]);
  const shown = await search('path');
  assertSamePath(shown, await native('path', file, 2, 2, 28, 2));
  assert.ok(parseCells(shown.cells).some(([x, y]) => x === 15 && y >= 16), 'around the half-transparent wall');
  await chooseTool('start');
  await clickCell(22, 10);
  const ore = await search('ore');
  assertSameOre(ore, await native('ore', file, 22, 10));
  assert.match(ore.detail, /black pixel at \(25, 10\)/);
});

test('a BMP stored top row first, dropped on the page: it is shown, the page says how the library reads it, and its own bytes are searched', async () => {
  const field = Uint8Array.from(readFileSync(path.join(root, 'examples/maps/field.bmp')));
  new DataView(field.buffer).setInt32(22, -40, true);
  const file = path.join(artifacts, 'top-row-first.bmp');
  writeFileSync(file, field);
  // Dropped on the map, as a person would drag it from a file manager.
  await replacingMap(() => page.evaluate(({ name, bytes }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name, { type: 'image/bmp' }));
    document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true,
      cancelable: true }));
  }, { name: 'top-row-first.bmp', bytes: [...field] }));
  await page.waitForFunction(() => document.getElementById('map-info').textContent.startsWith('top-row-first.bmp:'));
  assert.match(await page.textContent('#map-notes'), /top row first/);
  await placeMarkers([2, 2], [60, 30]);
  assertSamePath(await search('path'), await native('path', file, 2, 2, 60, 30));
  assert.equal(await page.getAttribute('#result', 'data-state'), 'none-found');
  // One stroke later the picture is searched instead, and the note is gone.
  await chooseTool('wall');
  await clickCell(5, 5);
  await page.waitForFunction(() => document.getElementById('map-notes').textContent === '');
  assert.equal((await search('path')).state, 'found');
});

test('a new 2048 x 2048 map with walls gives the native path', async () => {
  await page.selectOption('#new-size', '2048');
  await page.selectOption('#new-pattern', '0.3');
  const runs = await runCount();
  await replacingMap(() => page.click('#new-map'));
  await waitForRunAfter(runs, 60000);
  const shown = await search('path');
  const saved = await saveMap('new-2048.bmp');
  const expected = await native('path', saved, 1, 1, 2046, 2046);
  assert.ok(expected.found, 'the generated map has a way through');
  assert.equal(shown.summary, `Path: ${expected.length} cells, ${expected.length - 1} steps`);
  assert.deepEqual(parseCells(shown.cells), expected.cells.slice(0, 20000));
  await page.screenshot({ path: path.join(artifacts, 'playground-2048.png') });
});

test('the page raised no errors', () => {
  assert.deepEqual(pageErrors, []);
});
