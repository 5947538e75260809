// What the depth and picture-reading tests share: Debian's chromium,
// headless, the page served from the repository, and the moves a visitor
// makes on it (pointing at cells, tapping them, saving its picture).
//
// Environment: GRIDSEEK_CHROMIUM, GRIDSEEK_ARTIFACTS, as for playground.test.mjs.

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../serve.mjs';
import { root } from './native-tool.mjs';

export const artifacts = path.resolve(process.env.GRIDSEEK_ARTIFACTS ?? path.join(root, 'build/playground-test'));
const chromiumPath = process.env.GRIDSEEK_CHROMIUM ?? '/usr/bin/chromium';

export const SIZES = [
  { name: '1366x800', options: { viewport: { width: 1366, height: 800 } } },
  { name: '1920x1080', options: { viewport: { width: 1920, height: 1080 } } },
  { name: '390x844', options: { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true } },
];

/** The browser and the page's server, and the errors any page raised. */
export async function launch() {
  mkdirSync(artifacts, { recursive: true });
  const { server, url } = await startServer({ port: 0 });
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const errors = [];
  return {
    url, browser, errors,
    async close() {
      await browser.close();
      server.close();
    },
    /** A fresh page (a context of its own: no storage) at a size, once it shows its first answer. */
    async open(options = SIZES[0].options, address = url) {
      const context = await browser.newContext({ acceptDownloads: true, ...options });
      const page = await context.newPage();
      page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
      page.on('console', (message) => {
        if (message.type() === 'error') errors.push(`console error: ${message.text()}`);
      });
      await page.goto(address);
      await answered(page);
      return { context, page };
    },
  };
}

// Conditions are checked every 100 ms: a headless page that draws nothing new may go a long time without a frame.
export function waitFor(page, fn, arg, options = {}) {
  return page.waitForFunction(fn, arg, { polling: 100, timeout: 30000, ...options });
}

/** Waits for the answer of the newest search (End shows a played one at once). */
export async function answered(page) {
  await waitFor(page, () => Number(document.getElementById('result').dataset.run) > 0);
  if (await page.getAttribute('#result', 'data-state') === 'playing') await page.click('#skip');
  await waitFor(page, () => {
    const result = document.getElementById('result');
    return result.dataset.answered !== undefined && result.dataset.answered === result.dataset.id;
  });
}

/** Does what runs a search and waits for its answer. */
export async function searched(page, action, timeout = 30000) {
  const runs = Number(await page.getAttribute('#result', 'data-run'));
  await action();
  await waitFor(page, (n) => Number(document.getElementById('result').dataset.run) > n, runs, { timeout });
  await answered(page);
}

export async function readView(page) {
  return JSON.parse(await page.getAttribute('#view', 'data-view'));
}

/** Where the centre of a cell is on the screen. */
export async function cellPoint(page, x, y) {
  const box = await page.locator('#view').boundingBox();
  const view = await readView(page);
  return { x: box.x + view.originX + (x + 0.5) * view.scale, y: box.y + view.originY + (y + 0.5) * view.scale };
}

/** Clicks a cell with the mouse, once the page names the cell under the pointer. */
export async function clickCell(page, x, y) {
  const point = await cellPoint(page, x, y);
  await page.mouse.move(point.x, point.y);
  await waitFor(page, (want) => document.getElementById('cursor').textContent.startsWith(want), `(${x}, ${y})`);
  await page.mouse.click(point.x, point.y);
}

/** Places the start and the goal with their tools, and waits for the answer. */
export async function placeMarkers(page, start, goal) {
  await page.check('input[name=tool][value=start]');
  await clickCell(page, ...start);
  await page.check('input[name=tool][value=goal]');
  await searched(page, () => clickCell(page, ...goal));
}

/** A tap of one finger on a point of the screen (touch events through the DevTools protocol). */
export async function tap(page, cdp, { x, y }) {
  const touchPoints = [{ x, y, id: 0, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

/** Opens a file through the file input, answering yes when the page asks to replace a map with work on it. */
export async function openFile(page, file) {
  const work = await page.getAttribute('body', 'data-work');
  await searched(page, async () => {
    await page.setInputFiles('#file', file);
    if (work) {
      await page.waitForSelector('#confirm-replace[open]');
      await page.click('#confirm-yes');
    }
  });
}

/**
 * Saves the picture of what the map shows at `scale` pixels a cell, and
 * decodes it in the page as stored: {name, width, height, data (RGBA), left}
 * with `left` the column where the map starts (it is centred over the strip).
 */
export async function savePicture(page, scale, mapWidth) {
  await page.click('#export');
  await page.waitForSelector('#export-dialog[open]');
  await page.selectOption('#export-scale', String(scale));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-save')]);
  const bytes = readFileSync(await download.path());
  writeFileSync(path.join(artifacts, `picture-${download.suggestedFilename()}`), bytes);
  const picture = await page.evaluate(async (base64) => {
    const png = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([png], { type: 'image/png' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const c = canvas.getContext('2d');
    c.drawImage(bitmap, 0, 0);
    const data = c.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: bitmap.width, height: bitmap.height, data: btoa(text) };
  }, bytes.toString('base64'));
  const data = Buffer.from(picture.data, 'base64');
  const left = Math.floor((picture.width - mapWidth * scale) / 2);
  return {
    name: download.suggestedFilename(), width: picture.width, height: picture.height, data, left,
    /** The colour [r, g, b] of cell (x, y) at 1 pixel a cell. */
    cell: (x, y) => [...data.subarray(4 * (y * picture.width + left + x), 4 * (y * picture.width + left + x) + 3)],
  };
}

/** Saves the map as the page searches it (Save as BMP) and gives its bytes. */
export async function saveMap(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save')]);
  const file = path.join(artifacts, name);
  await download.saveAs(file);
  return readFileSync(file);
}

export function parseCells(text) {
  return [...text.matchAll(/\((-?\d+), (-?\d+)\)/g)].map((m) => [Number(m[1]), Number(m[2])]);
}

/** The path the page shows, from Details, or null when it shows none. */
export async function shownPath(page) {
  if (await page.getAttribute('#result', 'data-state') !== 'found') return null;
  return parseCells(await page.textContent('#result-cells'));
}

/** Every task of the page over 50 ms from now on, kept in window.longTasks. */
export async function watchLongTasks(page) {
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
    }).observe({ type: 'longtask' });
  });
}
