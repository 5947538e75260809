// What a visitor takes away from the playground, in Debian's chromium,
// headless: a link that opens the same map, markers and search in a fresh
// browser; a message and a file for a map too large for a link; work kept
// in the browser across a reload and a visit without the link, and a
// question before a page with work not yet kept closes; and a picture of
// what the map shows.
//
// Environment: GRIDSEEK_CHROMIUM, GRIDSEEK_ARTIFACTS, as for playground.test.mjs.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';
import { native, root } from './native-tool.mjs';
import { savePicture } from './browser.mjs';

const artifacts = path.resolve(process.env.GRIDSEEK_ARTIFACTS ?? path.join(root, 'build/playground-test'));
const chromiumPath = process.env.GRIDSEEK_CHROMIUM ?? '/usr/bin/chromium';

let server;
let pageUrl;
let browser;
const pageErrors = [];

before(async () => {
  mkdirSync(artifacts, { recursive: true });
  ({ server, url: pageUrl } = await startServer({ port: 0 }));
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

/** A page in a context of its own (a fresh browser: no storage), once it shows an answer. */
async function openPage(url = pageUrl, context = null) {
  context ??= await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  page.on('pageerror', (error) => pageErrors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`console error: ${message.text()}`);
  });
  await page.goto(url);
  await answered(page);
  return { context, page };
}

// Conditions are checked every 100 ms: a headless page that draws nothing new may go a long time without a frame.
function waitFor(page, fn, arg, options = {}) {
  return page.waitForFunction(fn, arg, { polling: 100, timeout: 30000, ...options });
}

/** Waits for the answer of the newest search (End shows a played one at once). */
async function answered(page) {
  await waitFor(page, () => Number(document.getElementById('result').dataset.run) > 0);
  if (await page.getAttribute('#result', 'data-state') === 'playing') await page.click('#skip');
  await waitFor(page, () => {
    const result = document.getElementById('result');
    return result.dataset.answered !== undefined && result.dataset.answered === result.dataset.id;
  });
}

/** Does what runs a search (a click, a stroke with searching after each change on) and waits for its answer. */
async function searched(page, action) {
  const runs = Number(await page.getAttribute('#result', 'data-run'));
  await action();
  await waitFor(page, (n) => Number(document.getElementById('result').dataset.run) > n, runs);
  await answered(page);
}

async function readView(page) {
  return JSON.parse(await page.getAttribute('#view', 'data-view'));
}

async function cellPoint(page, x, y) {
  const box = await page.locator('#view').boundingBox();
  const view = await readView(page);
  return { x: box.x + view.originX + (x + 0.5) * view.scale, y: box.y + view.originY + (y + 0.5) * view.scale };
}

async function clickCell(page, x, y) {
  const point = await cellPoint(page, x, y);
  await page.mouse.click(point.x, point.y);
}

/** A stroke from one cell to another; `holdMs` keeps the button down that long at its end. */
async function stroke(page, from, to, { steps = 8, holdMs = 0 } = {}) {
  const a = await cellPoint(page, ...from);
  const b = await cellPoint(page, ...to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps });
  if (holdMs > 0) await page.waitForTimeout(holdMs);
  await page.mouse.up();
}

async function openSample(page, name) {
  const value = await page.locator('#sample option', { hasText: new RegExp(`^${name} —`) }).getAttribute('value');
  const runs = Number(await page.getAttribute('#result', 'data-run'));
  const work = await page.getAttribute('body', 'data-work');
  await page.selectOption('#sample', value);
  if (work) await page.click('#confirm-yes');
  await waitFor(page, (n) => Number(document.getElementById('result').dataset.run) > n, runs);
  await answered(page);
}

/** The bytes the page saves as its map. */
async function savedBmp(page) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  return readFileSync(await download.path());
}

/** What the page shows of its answer. */
function shownAnswer(page) {
  return page.evaluate(() => ({
    kind: document.getElementById('result').dataset.kind,
    summary: document.getElementById('result-summary').textContent,
    detail: document.getElementById('result-detail').textContent,
    line: document.getElementById('map-result').textContent,
    cells: document.getElementById('result-cells').textContent,
    view: (({ start, goal, result }) => ({ start, goal, result }))(JSON.parse(document.getElementById('view').dataset.view)),
  }));
}

/** Share link: the link the page makes, with its length and form. */
async function share(page) {
  await page.click('#share');
  await waitFor(page, () => !/^Making/.test(document.getElementById('share-text').textContent));
  return page.evaluate(() => ({
    url: document.getElementById('share-row').hidden ? null : document.getElementById('share-link').value,
    text: document.getElementById('share-text').textContent,
    length: Number(document.getElementById('share-box').dataset.length),
    form: document.getElementById('share-box').dataset.form,
  }));
}

test('a link opens exactly the same map, markers and search in a fresh browser', async (t) => {
  const { context, page } = await openPage();
  const cases = [
    ['mine.bmp, painted, the start moved, the ore search', async () => {
      await page.check('input[name=tool][value=wall]');
      await searched(page, () => stroke(page, [20, 10], [20, 30]));
      await page.check('input[name=tool][value=start]');
      await searched(page, () => clickCell(page, 10, 20));
      await searched(page, () => page.click('#run-ore'));
    }],
    ['cave.bmp, an 8-bit BMP searched as its own bytes', () => openSample(page, 'cave')],
    ['maze.bmp, a 1-bit BMP, the goal moved', async () => {
      await openSample(page, 'maze');
      await page.check('input[name=tool][value=goal]');
      await searched(page, () => clickCell(page, 19, 15));
    }],
    ['a random maze, made from its recipe', () => openSample(page, 'random maze')],
  ];
  const links = [];
  for (const [name, make] of cases) {
    await t.test(name, async () => {
      await make();
      const link = await share(page);
      assert.ok(link.url, link.text);
      assert.match(link.text, /^(Link copied|Your link) \([\d,]+ characters\): it opens this map with its start, goal and (path|ore) search in any browser\.$/);
      // The address bar holds the same link.
      assert.equal(page.url(), link.url);
      const sent = { answer: await shownAnswer(page), bmp: await savedBmp(page) };
      const fresh = await openPage(link.url);
      const got = { answer: await shownAnswer(fresh.page), bmp: await savedBmp(fresh.page) };
      assert.deepEqual(got.answer, sent.answer);
      assert.ok(got.bmp.equals(sent.bmp), 'the map bytes are the same');
      await fresh.context.close();
      links.push({ url: link.url, answer: sent.answer });
    });
  }
  // A link pasted into the address bar of the open page opens its map there.
  await page.evaluate((hash) => { location.hash = hash; }, new URL(links[1].url).hash);
  await waitFor(page, () => document.getElementById('map-info').textContent.startsWith('cave.bmp:'));
  await answered(page);
  assert.deepEqual(await shownAnswer(page), links[1].answer);
  await context.close();
});

test('a stroke under way when the address bar is written still travels in the link', async () => {
  const { context, page } = await openPage();
  for (const sample of ['random maze', 'mine']) {
    await openSample(page, sample);
    // A marker moved writes the address bar 600 ms later: here, while the stroke's button is still down.
    await page.check('input[name=tool][value=goal]');
    await clickCell(page, 1, 1);
    await page.check('input[name=tool][value=wall]');
    await searched(page, () => stroke(page, [6, 3], [6, 12], { steps: 4, holdMs: 1000 }));
    const link = await share(page);
    assert.ok(link.url, link.text);
    assert.notEqual(link.form, 'recipe', `${sample}: a painted map travels as its cells`);
    const sent = await savedBmp(page);
    const fresh = await openPage(link.url);
    assert.ok((await savedBmp(fresh.page)).equals(sent), `${sample}: the map bytes are the same`);
    await fresh.context.close();
  }
  await context.close();
});

test('link sizes of the samples and of a painted map, as the page makes them', async () => {
  const { context, page } = await openPage();
  const rows = [];
  for (const name of ['mine', 'maze', 'cave', 'field', 'random maze']) {
    await openSample(page, name);
    const link = await share(page);
    rows.push([name, link.form, link.length]);
  }
  await openSample(page, 'mine');
  await page.check('input[name=tool][value=wall]');
  await page.selectOption('#brush', '3');
  for (const [from, to] of [[[10, 5], [10, 30]], [[30, 20], [50, 25]], [[40, 2], [60, 12]]]) {
    await searched(page, () => stroke(page, from, to));
  }
  const painted = await share(page);
  rows.push(['mine, 3 strokes', painted.form, painted.length]);
  // As served by "node web/serve.mjs" on its own port.
  const served = 'http://127.0.0.1:8080/web/';
  console.log(`# links the page makes: ${served}#map=…&name=…&kind=…&start=…&goal=…&search=… (or #new=… for a recipe)`);
  console.log('# | map | form | characters after # | characters in all |');
  for (const [name, form, length] of rows) {
    const fragment = length - pageUrl.length;
    console.log(`# | ${name} | ${form} | ${fragment.toLocaleString('en-US')} | ${(served.length + fragment).toLocaleString('en-US')} |`);
  }
  for (const [name, , length] of rows) assert.ok(length < 1000, `${name}: ${length}`);
  await context.close();
});

test('a map too large for a link gets a message and a file instead', async () => {
  const { context, page } = await openPage();
  await page.selectOption('#new-size', '512');
  await page.selectOption('#new-pattern', 'walls30');
  const runs = Number(await page.getAttribute('#result', 'data-run'));
  await page.click('#new-map');
  await waitFor(page, (n) => Number(document.getElementById('result').dataset.run) > n, runs);
  // Unchanged, a new map travels as its recipe.
  const recipe = await share(page);
  assert.equal(recipe.form, 'recipe');
  assert.ok(recipe.length < 200, recipe.text);
  // One stroke later its cells must travel, and 512 x 512 cells of noise do not fit.
  await page.check('input[name=tool][value=floor]');
  await searched(page, () => stroke(page, [100, 100], [400, 400]));
  const link = await share(page);
  assert.equal(link.url, null);
  assert.match(link.text, /^This map is too large for a link: the link would be [\d,]+ characters long, and a link here holds at most 32,000\. Save the map as a BMP file and send the file instead\.$/);
  assert.ok(link.length > 32000);
  console.log(`# a painted 512 x 512 map of 30% walls: a link of ${link.length.toLocaleString('en-US')} characters, refused`);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#share-save')]);
  assert.equal(download.suggestedFilename(), 'new-map-30-walls-painted.bmp');
  // The address bar holds no link for it either: a reload comes back from the browser's storage.
  assert.equal(new URL(page.url()).hash, '');
  await context.close();
});

test('work is kept in the browser: a page closed too soon asks first, and a reload and a visit without the link bring it back', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const { page } = await openPage(pageUrl, context);
  await page.check('input[name=tool][value=wall]');
  await searched(page, () => stroke(page, [30, 5], [30, 35]));
  await page.check('input[name=tool][value=goal]');
  await clickCell(page, 50, 30);
  // Closed at once, before the page has kept the change: it asks, and staying keeps the page.
  const asked = new Promise((resolve) => page.once('dialog', async (dialog) => {
    resolve(dialog.type());
    await dialog.dismiss();
  }));
  await page.close({ runBeforeUnload: true });
  assert.equal(await asked, 'beforeunload');
  assert.equal(page.isClosed(), false);
  await waitFor(page, () => document.body.dataset.saved === 'yes');
  assert.equal(await page.textContent('#saved-state'), 'Kept in this browser: it opens again on your next visit.');
  await answered(page);
  const before = { answer: await shownAnswer(page), bmp: await savedBmp(page) };
  assert.deepEqual(before.answer.view.goal, [50, 30]);

  for (const [how, url] of [['a reload, with the link in the address bar', page.url()], ['a visit without the link', pageUrl]]) {
    await page.goto(url);
    await answered(page);
    const after = { answer: await shownAnswer(page), bmp: await savedBmp(page) };
    assert.deepEqual(after.answer, before.answer, how);
    assert.ok(after.bmp.equals(before.bmp), `${how}: the same map bytes`);
    assert.match(await page.textContent('#map-info'), /^mine\.bmp: 64 × 40, 24-bit BMP, painted\./, how);
  }
  assert.equal(await page.textContent('#saved-state'), 'Your map from your last visit, kept in this browser.');
  // Nothing changed since: it closes without a question.
  let question = null;
  page.once('dialog', (dialog) => {
    question = dialog.type();
    dialog.dismiss();
  });
  const closed = page.waitForEvent('close', { timeout: 10000 });
  await page.close({ runBeforeUnload: true });
  await closed;
  assert.equal(question, null);
  await context.close();
});

test('the picture holds the map, the path\'s pixels, a legend and the result line', async () => {
  const { context, page } = await openPage();
  const expected = await native('path', path.join(root, 'web/samples/mine.bmp'), 4, 17, 62, 2);
  const line = await page.textContent('#map-result');


  // At the map's own size: one pixel a cell, the map centred over the strip with the result and legend.
  const own = await savePicture(page, 1, 64);
  assert.equal(own.name, 'mine-path.png');
  assert.equal(own.width, 520, 'the strip under the map is wide enough for its words');
  const left = (520 - 64) / 2;
  const pixel = (x, y) => [...own.data.subarray(4 * (y * own.width + x), 4 * (y * own.width + x) + 3)];
  const cells = expected.cells;
  assert.deepEqual(pixel(left + cells[0][0], cells[0][1]), [25, 166, 74], 'the start');
  assert.deepEqual(pixel(left + cells.at(-1)[0], cells.at(-1)[1]), [216, 40, 47], 'the goal');
  for (const [x, y] of cells.slice(1, -1)) assert.deepEqual(pixel(left + x, y), [40, 90, 220], `path cell (${x}, ${y})`);
  let pathColoured = 0;
  for (let y = 0; y < 40; y++) for (let x = 0; x < 64; x++) if (pixel(left + x, y).join() === '40,90,220') pathColoured++;
  assert.equal(pathColoured, cells.length - 2, 'no other cell has the path\'s colour');
  assert.deepEqual(pixel(left, 0), [128, 128, 128], 'a wall as it is');
  const searched = pixel(left + 5, 17);
  assert.ok(searched[0] < 200 && searched[2] > 150, `a searched cell is tinted: ${searched}`);
  // The strip holds dark text (the result line) and the legend's swatches.
  let ink = 0;
  for (let y = 40; y < own.height; y++) for (let x = 0; x < own.width; x++) if (pixel(x, y).every((v) => v < 80)) ink++;
  assert.ok(ink > 200, `${ink} dark pixels of text under the map`);
  assert.match(line, /^Path: 58 steps/);

  // At 8 pixels a cell: the map is 512 x 320, and the same strip follows.
  const big = await savePicture(page, 8, 64);
  assert.equal(big.name, 'mine-path-8x.png');
  assert.deepEqual([big.width, big.height - own.height], [520, 320 - 40]);
  await context.close();
});

test('the pages raised no errors', () => {
  assert.deepEqual(pageErrors, []);
});
