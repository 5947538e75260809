// The playground at first sight, on a wide screen, a laptop's and a phone's,
// in Debian's chromium, headless: what shows without scrolling, screenshots
// of it, and the phone's fingers (taps, drags, pinches and two-finger pans,
// sent as touch events through the DevTools protocol).
//
// Environment: GRIDSEEK_CHROMIUM, GRIDSEEK_ARTIFACTS, as for playground.test.mjs.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';
import { native, root } from './native-tool.mjs';

const artifacts = path.resolve(process.env.GRIDSEEK_ARTIFACTS ?? path.join(root, 'build/playground-test'));
const chromiumPath = process.env.GRIDSEEK_CHROMIUM ?? '/usr/bin/chromium';
const mine = path.join(root, 'web/samples/mine.bmp');

// Conditions are checked every 100 ms rather than at each animation frame: a
// headless page that draws nothing new may go a long time without a frame.
function pollEvery100ms(page) {
  const waitForFunction = page.waitForFunction.bind(page);
  page.waitForFunction = (fn, arg, options = {}) => waitForFunction(fn, arg, { polling: 100, ...options });
}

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

/** A fresh page at a size, once it shows its first result (and the search's order, where the module gives it). */
async function openPage(options) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  pollEvery100ms(page);
  page.on('pageerror', (error) => pageErrors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') pageErrors.push(`console error: ${message.text()}`);
  });
  await page.goto(pageUrl);
  await page.waitForFunction(() => Number(document.getElementById('result').dataset.run) > 0, null, { timeout: 30000 });
  await settle(page);
  return { context, page };
}

// Waits until the expanded cells are all shown (when the module reports them) and a frame has been drawn.
async function settle(page) {
  await page.waitForFunction(() => {
    const player = document.getElementById('player');
    const expanded = document.getElementById('expanded');
    return player.hidden || expanded.dataset.shown === expanded.dataset.total;
  }, null, { timeout: 30000 });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

/** The answer of a search being played: End shows it at once. */
async function showAnswer(page) {
  if (await page.getAttribute('#result', 'data-state') === 'playing') await page.click('#skip');
  await page.waitForFunction(() => {
    const result = document.getElementById('result');
    return result.dataset.answered === result.dataset.id;
  });
}

async function readView(page) {
  return JSON.parse(await page.getAttribute('#view', 'data-view'));
}

async function box(page, selector) {
  return page.locator(selector).first().boundingBox();
}

function parseCells(text) {
  return [...text.matchAll(/\((-?\d+), (-?\d+)\)/g)].map((m) => [Number(m[1]), Number(m[2])]);
}

test('first sight on a wide screen and a laptop: the mine sample, its path, the rules near the top, the brushes in view', async (t) => {
  for (const [width, height] of [[1920, 1080], [1366, 800]]) {
    await t.test(`${width} x ${height}`, async () => {
      const { context, page } = await openPage({ viewport: { width, height } });
      assert.match(await page.textContent('#map-info'), /^mine\.bmp: 64 × 40, 24-bit BMP/);
      assert.equal(await page.textContent('#map-notes'), '', 'no notes about the file at first');
      // The path, as the native library finds it.
      const expected = await native('path', mine, 4, 17, 62, 2);
      assert.equal(await page.textContent('#result-summary'), `Path: ${expected.length} cells, ${expected.length - 1} steps`);
      assert.deepEqual(parseCells(await page.textContent('#result-cells')), expected.cells);
      assert.equal((await readView(page)).result, 'path');
      assert.equal(await page.textContent('#map-result'), 'Path: 58 steps, 33 straight and 25 diagonal (59 cells) · 870 cells searched');
      await page.screenshot({ path: path.join(artifacts, `first-sight-${width}x${height}.png`) });

      // Above the fold: the rules (the diagonal step near the top), the tools with the brush, the search buttons.
      const diagonal = await box(page, '.rules li:has-text("diagonal")');
      assert.ok(diagonal.y + diagonal.height <= 260, `the diagonal note ends at ${diagonal.y + diagonal.height}px`);
      for (const selector of ['#brush', '#clear-walls', '#run-path', '#run-ore']) {
        const b = await box(page, selector);
        assert.ok(b.y + b.height <= height, `${selector} ends at ${b.y + b.height}px, below the fold`);
      }
      assert.equal(await page.locator('.hint-mouse').first().isVisible(), true);
      assert.equal(await page.locator('.hint-touch').first().isVisible(), false);

      // The ore search has something to show too: it floods a good part of the cave before it meets ore.
      await page.click('#run-ore');
      await page.waitForFunction(() => document.getElementById('result').dataset.kind === 'ore');
      await showAnswer(page);
      const ore = await native('ore', mine, 4, 17);
      assert.equal(await page.textContent('#result-summary'), `Ore next to cell (${ore.cell[0]}, ${ore.cell[1]})`);
      assert.ok(Math.max(Math.abs(ore.cell[0] - 4), Math.abs(ore.cell[1] - 17)) >= 10, 'the ore is not next to the start');
      assert.deepEqual(ore.ore.map((v, i) => v >= 0 && v < [64, 40][i]), [true, true], 'a black pixel of the map');
      await context.close();
    });
  }
});

/** Sends a touch gesture: `frames` is a list of touch point lists [[x, y], ...], one list per event. */
async function touch(cdp, frames) {
  let previous = 0;
  for (const points of frames) {
    const touchPoints = points.map(([x, y], id) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 }));
    let type = 'touchMove';
    if (points.length > previous) type = 'touchStart';
    else if (points.length < previous) type = 'touchEnd';
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    previous = points.length;
  }
  if (previous > 0) await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

/** The steps of a straight move of every finger from its first to its last point. */
function glide(from, to, steps = 6) {
  const frames = [];
  for (let i = 0; i <= steps; i++) {
    frames.push(from.map(([x, y], k) => [x + ((to[k][0] - x) * i) / steps, y + ((to[k][1] - y) * i) / steps]));
  }
  return frames;
}

test('on a phone (390 x 844, touch): the map first and the width of the screen, its result in view, touch hints, pinch zoom, two-finger pan, taps and drags', async () => {
  const { context, page } = await openPage({
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  });
  const cdp = await context.newCDPSession(page);
  const canvas = await box(page, '#view');
  const legend = await box(page, '.legend');
  assert.ok(canvas.y - (legend.y + legend.height) <= 8 && canvas.y < 80,
    `the map starts ${canvas.y}px down the page, under the title and the legend`);
  assert.equal(canvas.width, 390);
  const result = await box(page, '#map-result');
  assert.ok(result.y >= canvas.y + canvas.height - 1 && result.y + result.height <= 844,
    'the result line is right under the map, in view');
  assert.match(await page.textContent('#map-result'), /^Path: 58 steps/);
  for (const selector of ['.tools', '#brush']) {
    const b = await box(page, selector);
    assert.ok(b.y + b.height <= 844, `${selector} ends at ${b.y + b.height}px, below the first screen`);
  }
  assert.equal(await page.locator('.hint-touch').first().isVisible(), true);
  assert.equal(await page.locator('.hint-mouse').first().isVisible(), false);
  assert.match(await page.locator('.hint-touch').first().textContent(), /Pinch to zoom; drag with two fingers/);
  await page.screenshot({ path: path.join(artifacts, 'first-sight-390x844.png') });

  const at = (view, [x, y]) => [canvas.x + view.originX + (x + 0.5) * view.scale, canvas.y + view.originY + (y + 0.5) * view.scale];
  const fitted = await readView(page);
  const middle = [canvas.x + canvas.width / 2, canvas.y + canvas.height / 2 - 20];

  // Pinch: the fingers start on the start disc's side of the map and spread; the map zooms, nothing is painted or moved.
  const near = at(fitted, [4, 17]);
  await touch(cdp, glide([[near[0] - 20, near[1]], [near[0] + 20, near[1]]], [[near[0] - 70, near[1]], [near[0] + 70, near[1]]]));
  let view = await readView(page);
  assert.ok(view.scale > 2.5 * fitted.scale, `pinched from ${fitted.scale} to ${view.scale} px per cell`);
  assert.deepEqual(view.start, [4, 17]);
  assert.doesNotMatch(await page.textContent('#map-info'), /painted/);

  // Two fingers moving together move the map.
  const before = view;
  await touch(cdp, glide([[middle[0] - 40, middle[1]], [middle[0] + 40, middle[1]]],
    [[middle[0] - 10, middle[1] + 50], [middle[0] + 70, middle[1] + 50]]));
  view = await readView(page);
  assert.ok(Math.abs(view.originX - before.originX - 30) < 1.5 && Math.abs(view.originY - before.originY - 50) < 1.5,
    JSON.stringify([before, view]));
  assert.equal(view.scale, before.scale);

  // Back to the whole map, then one finger: a tap on floor makes a wall (and the path search runs again).
  await page.click('#zoom-fit');
  view = await readView(page);
  const runs = Number(await page.getAttribute('#result', 'data-run'));
  const cell = at(view, [10, 16]);
  await touch(cdp, [[cell], []]);
  await page.waitForFunction((n) => Number(document.getElementById('result').dataset.run) > n, runs);
  assert.match(await page.textContent('#map-info'), /painted/);
  assert.equal(await page.getAttribute('#undo', 'data-strokes'), '1');

  // A finger on the start disc drags it.
  const from = at(view, [4, 17]);
  const to = at(view, [6, 22]);
  await touch(cdp, glide([from], [to]));
  await page.waitForFunction(() => JSON.stringify(JSON.parse(document.getElementById('view').dataset.view).start) === '[6,22]');
  assert.equal(await page.getAttribute('#undo', 'data-strokes'), '1', 'dragging the disc paints nothing');
  assert.equal(await page.getAttribute('#undo', 'data-steps'), '2', 'the disc\'s move can be undone');

  // A pinch that begins with one finger drawing takes that stroke back.
  const a = at(view, [30, 20]);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: a[0], y: a[1], id: 0 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: a[0] + 8, y: a[1], id: 0 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart',
    touchPoints: [{ x: a[0] + 8, y: a[1], id: 0 }, { x: a[0] + 60, y: a[1] + 40, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
    touchPoints: [{ x: a[0] - 10, y: a[1], id: 0 }, { x: a[0] + 90, y: a[1] + 60, id: 1 }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  assert.equal(await page.getAttribute('#undo', 'data-strokes'), '1', 'the stroke the pinch began with is gone');
  const saved = await page.evaluate(() => document.getElementById('map-info').textContent);
  assert.match(saved, /painted/);
  await context.close();
});

const SIZES = [
  { name: '1920x1080', options: { viewport: { width: 1920, height: 1080 } } },
  { name: '1366x800', options: { viewport: { width: 1366, height: 800 } } },
  { name: '390x844', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];

/** The element is shown whole inside the viewport, and its text is not cut. */
async function assertInView(page, selector) {
  const { width, height } = page.viewportSize();
  const b = await box(page, selector);
  assert.ok(b && b.width > 0 && b.height > 0, `${selector} is shown`);
  assert.ok(b.x >= -0.5 && b.y >= -0.5 && b.x + b.width <= width + 0.5 && b.y + b.height <= height + 0.5,
    `${selector} lies at ${JSON.stringify(b)}, not inside ${width} x ${height}`);
  const cut = await page.$eval(selector, (e) => e.scrollWidth > e.clientWidth + 1 || e.scrollHeight > e.clientHeight + 1 ||
    getComputedStyle(e).textOverflow === 'ellipsis');
  assert.equal(cut, false, `${selector}'s text is cut`);
}

/** Drops a file on the map, as a person would drag it from a file manager. */
async function dropFile(page, name, bytes) {
  await page.evaluate(({ name, bytes }) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], name));
    document.getElementById('view').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, { name, bytes: [...bytes] });
}

test('results, the show before them and errors appear by the map, whole, inside the viewport at every size', async (t) => {
  const damagedPng = Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 1, 2);
  for (const { name, options } of SIZES) {
    await t.test(name, async () => {
      const { context, page } = await openPage(options);
      const phone = options.isMobile === true;
      for (const selector of ['#map-result', '.legend', '#share', '#export', '#view']) await assertInView(page, selector);
      if (phone) {
        // A one-line title and legend above the map.
        await assertInView(page, '.stage-title');
        const title = await box(page, '.stage-title');
        const canvas = await box(page, '#view');
        assert.ok(title.height < 26 && title.y + title.height <= canvas.y, `the title is ${title.height}px high`);
        assert.equal(await page.textContent('.stage-title'), 'gridseek playground');
        const tops = await page.$$eval('.legend li', (items) => items.map((item) => item.getBoundingClientRect().top));
        assert.equal(new Set(tops.map(Math.round)).size, 1, 'the legend is one line');
        const legend = await box(page, '.legend');
        assert.ok(legend.y + legend.height <= canvas.y, 'the legend is above the map');
      } else {
        assert.equal(await page.isVisible('.stage-title'), false, 'the panel holds the title');
      }

      // The ore search's answer, whole (its line was cut on the phone).
      await page.click('#run-ore');
      await page.waitForFunction(() => document.getElementById('result').dataset.kind === 'ore');
      await assertInView(page, '#map-result');
      assert.match(await page.textContent('#map-result'), /^Watching the ore search: [\d,]+ of [\d,]+ cells searched\. The answer comes at the end\.$/);
      await page.screenshot({ path: path.join(artifacts, `playing-${name}.png`) });
      await showAnswer(page);
      assert.match(await page.textContent('#map-result'), /^Ore next to \(\d+, \d+\): the black pixel at \(\d+, \d+\) · [\d,]+ cells searched$/);
      await assertInView(page, '#map-result');

      // A file dragged over the page: the hint lies over the map, clear of the lines around it.
      await page.evaluate(() => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(4)], 'any.png'));
        document.dispatchEvent(new DragEvent('dragenter', { dataTransfer: transfer, bubbles: true }));
      });
      const hint = await box(page, '#drop-hint');
      const [canvas, result, top] = [await box(page, '#view'), await box(page, '#map-result'), await box(page, '.stage-top')];
      assert.ok(hint.y >= top.y + top.height && hint.y + hint.height <= result.y && hint.y >= canvas.y &&
        hint.y + hint.height <= canvas.y + canvas.height, `the drop hint at ${JSON.stringify(hint)}`);
      await page.evaluate(() => document.dispatchEvent(new DragEvent('dragleave', { bubbles: true })));
      assert.equal(await page.isVisible('#drop-hint'), false);

      // A damaged file, dropped on the map, and opened from the file input: said to be damaged, by the map.
      await dropFile(page, 'damaged.png', damagedPng);
      await page.waitForSelector('#map-error:not([hidden])');
      assert.equal(await page.textContent('#map-error-text'),
        'damaged.png did not open: the file is damaged: it starts as a PNG file does, but its picture does not decode');
      await assertInView(page, '#map-error');
      await assertInView(page, '#map-result');
      await page.screenshot({ path: path.join(artifacts, `feedback-${name}.png`) });
      await page.click('#map-error .close');
      const junk = path.join(artifacts, 'damaged.bmp');
      writeFileSync(junk, Uint8Array.of(0x42, 0x4d, 1, 2, 3, 4, 5, 6, 7, 8));
      await page.setInputFiles('#file', junk);
      await page.waitForSelector('#map-error:not([hidden])');
      assert.match(await page.textContent('#map-error-text'), /^damaged\.bmp did not open: the file is damaged: /);
      await assertInView(page, '#map-error');
      await context.close();
    });
  }
});

test('the pages raised no errors', () => {
  assert.deepEqual(pageErrors, []);
});
