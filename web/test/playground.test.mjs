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
import { colourSpaceChunkSets, encodePng, everyValueUnderEveryAlpha } from '../../js/test/png-writer.js';
import { bmp24PixelOffset, composeOntoBlack } from '../../js/bmp.js';
import { loadGridseek } from '../../js/index.js';

const artifacts = path.resolve(process.env.GRIDSEEK_ARTIFACTS ?? path.join(root, 'build/playground-test'));
const chromiumPath = process.env.GRIDSEEK_CHROMIUM ?? '/usr/bin/chromium';

// --- the page --------------------------------------------------------------------

// Conditions are checked every 100 ms rather than at each animation frame: a
// headless page that draws nothing new may go a long time without a frame.
function pollEvery100ms(page) {
  const waitForFunction = page.waitForFunction.bind(page);
  page.waitForFunction = (fn, arg, options = {}) => waitForFunction(fn, arg, { polling: 100, ...options });
}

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
  pollEvery100ms(page);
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
 * Does what opens another map; when the current one has work on it (strokes,
 * or markers moved), the page asks first, and the answer is to replace it.
 */
async function replacingMap(action) {
  const work = await page.getAttribute('body', 'data-work');
  await action();
  if (work) {
    await page.waitForSelector('#confirm-replace[open]');
    await page.click('#confirm-yes');
  }
}

/** The Sample list's value for a sample, by the name its entry starts with. */
function sampleValue(name) {
  return page.locator('#sample option', { hasText: new RegExp(`^${name} —`) }).getAttribute('value');
}

async function openSample(file) {
  const value = await sampleValue(file.replace(/\.bmp$/, ''));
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

/** Shows every cell of the search being played, where the page shows the search's order. */
async function showAllCells() {
  // The order of the search on show arrives after its result, when it comes at all.
  const traced = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    const check = () => {
      if (document.getElementById('expanded').dataset.id === document.getElementById('result').dataset.id) resolve(true);
      else if (performance.now() - started > 5000) resolve(false);
      else setTimeout(check, 50);
    };
    check();
  }));
  if (!traced) return;
  await page.click('#skip');
  await page.waitForFunction(() => {
    const expanded = document.getElementById('expanded');
    return expanded.dataset.shown === expanded.dataset.total;
  });
}

/**
 * Presses a search button and reads the result the page shows: the answer
 * waits for the search's show, so End shows it at once.
 */
async function search(kind) {
  const runs = await runCount();
  await page.click(kind === 'path' ? '#run-path' : '#run-ore');
  await waitForRunAfter(runs);
  if (await page.getAttribute('#result', 'data-state') === 'playing') {
    await page.click('#skip');
    await page.waitForFunction(() => {
      const result = document.getElementById('result');
      return result.dataset.answered === result.dataset.id;
    });
  }
  return page.evaluate(() => ({
    state: document.getElementById('result').dataset.state,
    kind: document.getElementById('result').dataset.kind,
    summary: document.getElementById('result-summary').textContent,
    detail: document.getElementById('result-detail').textContent,
    time: document.getElementById('result-time').textContent,
    tech: document.getElementById('result-tech').textContent,
    cells: document.getElementById('result-cells').textContent,
  }));
}

const n = (v) => v.toLocaleString('en-US');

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
  const [start, goal] = [expected.cells[0], expected.cells.at(-1)];
  if (start[0] === goal[0] && start[1] === goal[1]) {
    assert.equal(shown.summary, 'The start is on the goal');
    assert.equal(shown.detail, `Start and goal are the same cell, (${start[0]}, ${start[1]}): there is nothing to walk.`);
  } else {
    assert.equal(shown.summary, `Path: ${n(expected.length)} cells, ${n(expected.length - 1)} steps`);
  }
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
  assert.ok(shown.detail.includes(`at (${expected.ore[0]}, ${expected.ore[1]})`), shown.detail);
  assert.ok(shown.tech.includes(`direction code is ${expected.direction} (${expected.side})`), shown.tech);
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

async function saveMap(name, { keepFocus = false } = {}) {
  // With keepFocus the button is pressed from a script, so the focus stays where it is.
  const press = keepFocus ? page.evaluate(() => document.getElementById('save').click()) : page.click('#save');
  const [download] = await Promise.all([page.waitForEvent('download'), press]);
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
  assert.match(shown.tech, /Handed to the library: the picture, as a 24-bit BMP/);

  // The painted map, saved from the page, gives the native library the same path.
  const saved = await saveMap('field-painted.bmp');
  assertSamePath(shown, await native('path', saved, ...start, ...goal));
  const bytes = readFileSync(saved);
  const pixel = (x, y) => [...bytes.subarray(bmp24PixelOffset(64, 40, x, y), bmp24PixelOffset(64, 40, x, y) + 3)];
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
  // A map of your own gets a start and a goal on the floor nearest its top left and bottom right corners,
  // and is searched at once.
  await waitForRunAfter(runs);
  assert.deepEqual([(await readView()).start, (await readView()).goal], [[0, 0], [29, 19]]);
  assertSamePath(await page.evaluate(() => ({
    kind: document.getElementById('result').dataset.kind,
    state: document.getElementById('result').dataset.state,
    summary: document.getElementById('result-summary').textContent,
    cells: document.getElementById('result-cells').textContent,
    time: document.getElementById('result-time').textContent,
  })), await native('path', file, 0, 0, 29, 19));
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

test('the page decodes every colour value under every alpha of a PNG as the package composes them, whatever colour-space chunks it carries', async (t) => {
  const picture = everyValueUnderEveryAlpha();
  const { width, data } = picture;
  const expected = [];
  for (let i = 0; i < data.length; i += 4) {
    expected.push(...[0, 1, 2].map((k) => composeOntoBlack(data[i + k], data[i + 3])), 255);
  }
  for (const [name, chunks] of colourSpaceChunkSets) {
    await t.test(name, async () => {
      // The bytes cross into the page and back as base64 text.
      const png = encodePng(picture, chunks).toString('base64');
      const decoded = Buffer.from(await page.evaluate(async (base64) => {
        const { decodePicture } = await import('/web/map.js');
        const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
        const picture = await decodePicture(bytes, 'png');
        let text = '';
        for (let i = 0; i < picture.data.length; i += 0x8000) {
          text += String.fromCharCode(...picture.data.subarray(i, i + 0x8000));
        }
        return btoa(text);
      }, png), 'base64');
      const wrong = [];
      for (let i = 0; i < expected.length; i += 4) {
        const got = [...decoded.subarray(i, i + 4)].join();
        const want = expected.slice(i, i + 4).join();
        if (got !== want) wrong.push(`(${(i / 4) % width}, ${Math.floor(i / 4 / width)}): ${got} instead of ${want}`);
      }
      assert.equal(wrong.length, 0, `${wrong.length} pixels differ (red, green, blue, alpha), first ${wrong.slice(0, 5).join('; ')}`);
    });
  }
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
  await page.selectOption('#new-pattern', 'walls30');
  const runs = await runCount();
  await replacingMap(() => page.click('#new-map'));
  await waitForRunAfter(runs, 60000);
  const shown = await search('path');
  const saved = await saveMap('new-2048.bmp');
  const expected = await native('path', saved, 1, 1, 2046, 2046);
  assert.ok(expected.found, 'the generated map has a way through');
  assert.equal(shown.summary, `Path: ${n(expected.length)} cells, ${n(expected.length - 1)} steps`);
  assert.deepEqual(parseCells(shown.cells), expected.cells.slice(0, 20000));
  await page.screenshot({ path: path.join(artifacts, 'playground-2048.png') });
  // Another seed, another map; a maze too.
  await page.selectOption('#new-pattern', 'maze');
  const before = await runCount();
  await replacingMap(() => page.click('#new-map'));
  await waitForRunAfter(before, 60000);
  const maze = await search('path');
  const savedMaze = await saveMap('new-2048-maze.bmp');
  const { start: mazeStart, goal: mazeGoal } = await readView();
  assert.deepEqual(mazeStart, [1, 1]);
  const expectedMaze = await native('path', savedMaze, ...mazeStart, ...mazeGoal);
  assert.ok(expectedMaze.found, 'a maze joins every room');
  assert.equal(maze.summary, `Path: ${n(expectedMaze.length)} cells, ${n(expectedMaze.length - 1)} steps`);
  assert.deepEqual(parseCells(maze.cells), expectedMaze.cells.slice(0, 20000));
});

// --- the keyboard, the focus, the tools ------------------------------------------------

async function readView() {
  return JSON.parse(await page.getAttribute('#view', 'data-view'));
}

async function toolChecked() {
  return page.evaluate(() => document.querySelector('input[name=tool]:checked').value);
}

/** Presses keys one at a time: 'ArrowRight*16' presses ArrowRight 16 times. */
async function press(...keys) {
  for (const entry of keys) {
    const [key, times = '1'] = entry.split('*');
    for (let i = 0; i < Number(times); i++) await page.keyboard.press(key);
  }
}

test('while a list has the focus, the page keys act and never pick another map; a painted map is replaced only when confirmed', async () => {
  await openSample('maze.bmp');
  const mazeValue = await page.inputValue('#sample');
  await page.focus('#sample');
  const before = await readView();
  // F is the Floor key; a list would take it as a jump to its first entry starting with F ("field").
  await press('f');
  assert.equal(await toolChecked(), 'floor');
  assert.equal(await page.inputValue('#sample'), mazeValue);
  assert.match(await page.textContent('#map-info'), /^maze\.bmp:/);
  for (const [key, tool] of [['w', 'wall'], ['s', 'start'], ['g', 'goal'], ['o', 'ore'], ['p', 'pan'], ['d', 'draw']]) {
    await press(key);
    assert.equal(await toolChecked(), tool, `key ${key}`);
  }
  // Nor does a letter the page does not use (C and M would be cave and mine), nor a digit.
  for (const key of ['c', 'm', 'x', '3']) {
    await press(key);
    assert.equal(await page.inputValue('#sample'), mazeValue, `key ${key}`);
  }
  // The arrows move the list's choice without opening a map; the list says Enter opens it.
  await press('ArrowDown*2');
  assert.equal(await page.inputValue('#sample'), await sampleValue('field'));
  assert.equal(await page.textContent('#sample-hint'), 'Press Enter to open field.bmp.');
  await press('ArrowUp*2');
  assert.equal(await page.isVisible('#sample-hint'), false);
  assert.match(await page.textContent('#map-info'), /^maze\.bmp:/);
  await press('+');
  await page.waitForFunction((scale) => JSON.parse(document.getElementById('view').dataset.view).scale > scale, before.scale);
  await press('0');
  await page.waitForFunction((scale) => JSON.parse(document.getElementById('view').dataset.view).scale === scale, before.scale);
  assert.match(await page.textContent('#map-info'), /^maze\.bmp:/);

  // A click on the map takes the focus from the list; then paint a wall.
  await chooseTool('wall');
  await clickCell(3, 1);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'view');
  await page.waitForFunction(() => document.getElementById('map-info').textContent.includes('painted'));

  // Ctrl+Z works from the list too.
  await page.focus('#sample');
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => !document.getElementById('map-info').textContent.includes('painted'));
  await chooseTool('wall');
  await clickCell(3, 1);
  await page.waitForFunction(() => document.getElementById('map-info').textContent.includes('painted'));

  // Choosing another sample now asks first; keeping the map keeps it, strokes and all.
  const fieldValue = await page.locator('#sample option', { hasText: 'field' }).getAttribute('value');
  await page.selectOption('#sample', fieldValue);
  await page.waitForSelector('#confirm-replace[open]');
  assert.match(await page.textContent('#confirm-text'), /Replace your painted map with the sample field\.bmp/);
  await page.keyboard.press('Escape');
  // The list shows the open map again once the dialog's close event has come.
  await page.waitForFunction((value) => !document.getElementById('confirm-replace').open &&
    document.getElementById('sample').value === value, mazeValue);
  assert.match(await page.textContent('#map-info'), /^maze\.bmp: .*painted/);
  assert.equal(await page.getAttribute('#undo', 'data-steps'), '1', 'the stroke can still be undone');
  // The same for Create.
  await page.click('#new-map');
  await page.waitForSelector('#confirm-replace[open]');
  await page.click('#confirm-no');
  assert.match(await page.textContent('#map-info'), /^maze\.bmp: .*painted/);
  // Confirmed, the sample opens.
  await page.selectOption('#sample', fieldValue);
  await page.waitForSelector('#confirm-replace[open]');
  await page.click('#confirm-yes');
  await page.waitForFunction(() => document.getElementById('map-info').textContent.startsWith('field.bmp:'), null,
    { polling: 100 });
  // Up to the cave with the arrow, and Enter opens it.
  await page.focus('#sample');
  await press('ArrowUp');
  assert.match(await page.textContent('#map-info'), /^field\.bmp:/);
  await press('Enter');
  await page.waitForFunction(() => document.getElementById('map-info').textContent.startsWith('cave.bmp:'));
  assert.equal(await page.inputValue('#sample'), await sampleValue('cave'));
});

test('undo takes back moves of the start and the goal; a sample opened over moved markers asks first', async () => {
  await openSample('maze.bmp');
  await page.check('#auto');
  const first = await page.textContent('#result-cells');
  await chooseTool('goal');
  let runs = await runCount();
  await clickCell(19, 15);
  await waitForRunAfter(runs);
  assert.deepEqual((await readView()).goal, [19, 15]);
  assert.equal(await page.getAttribute('body', 'data-work'), 'markers');
  // The readout under the pointer says what the cell holds now.
  assert.match(await page.textContent('#cursor'), /^\(19, 15\)  #FFFFFF floor, goal$/);
  runs = await runCount();
  await page.click('#undo');
  await waitForRunAfter(runs);
  assert.deepEqual((await readView()).goal, [39, 29]);
  assert.equal(await page.textContent('#result-cells'), first);
  assert.equal(await page.getAttribute('body', 'data-work'), '');

  // Moved again, then another sample: the page asks, and keeping the map keeps the markers.
  runs = await runCount();
  await clickCell(21, 15);
  await waitForRunAfter(runs);
  await page.selectOption('#sample', await sampleValue('field'));
  await page.waitForSelector('#confirm-replace[open]');
  assert.equal(await page.textContent('#confirm-text'), 'Open the sample field.bmp? The start and goal you placed on maze.bmp are not kept.');
  await page.click('#confirm-no');
  await page.waitForFunction(() => !document.getElementById('confirm-replace').open);
  assert.deepEqual((await readView()).goal, [21, 15]);
  assert.match(await page.textContent('#map-info'), /^maze\.bmp:/);
  await page.uncheck('#auto');
});

test('a question to replace the map, asked before the close of the last one has come, gets its own answer', async () => {
  await openSample('maze.bmp');
  await chooseTool('wall');
  await clickCell(3, 1);
  await page.waitForFunction(() => document.getElementById('map-info').textContent.includes('painted'));
  const fieldValue = await page.locator('#sample option', { hasText: 'field' }).getAttribute('value');
  await page.click('#new-map');
  await page.waitForSelector('#confirm-replace[open]');
  // "Keep my map", and in the same task, before the dialog's close event, the next question.
  await page.evaluate((value) => {
    document.getElementById('confirm-no').click();
    const select = document.getElementById('sample');
    select.value = value;
    select.dispatchEvent(new Event('change'));
  }, fieldValue);
  await page.waitForSelector('#confirm-replace[open]');
  assert.match(await page.textContent('#confirm-text'), /the sample field\.bmp/);
  await page.click('#confirm-yes');
  await page.waitForFunction(() => document.getElementById('map-info').textContent.startsWith('field.bmp:'), null,
    { timeout: 10000 });
});

test('keyboard only: the map takes the focus, arrows move the cursor, keys place the markers and paint, results are announced', async () => {
  await openSample('maze.bmp');
  await page.check('#auto');
  const map = path.join(root, 'examples/maps/maze.bmp');
  // The map comes first in the order of Tab, before the zoom buttons under it.
  await page.focus('#zoom-out');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'view');
  // The cursor starts on the start marker, (1, 1).
  await page.waitForFunction(() => JSON.stringify(JSON.parse(document.getElementById('view').dataset.view).cursor) === '[1,1]');
  let runs = await runCount();
  await press('ArrowDown*2', 'ArrowRight*2', 's');
  await waitForRunAfter(runs);
  assert.match(await page.textContent('#cursor-announce'), /^\(3, 3\) #FFFFFF floor/);
  runs = await runCount();
  await press('Shift+ArrowRight*2', 'Shift+ArrowDown', 'ArrowRight*2', 'ArrowDown*4', 'g');
  await waitForRunAfter(runs);
  const shown = await page.evaluate(() => ({
    kind: document.getElementById('result').dataset.kind,
    state: document.getElementById('result').dataset.state,
    summary: document.getElementById('result-summary').textContent,
    cells: document.getElementById('result-cells').textContent,
    time: document.getElementById('result-time').textContent,
  }));
  assertSamePath(shown, await native('path', map, 3, 3, 25, 17));
  assert.match(await page.textContent('#announce'), new RegExp(`^${shown.summary}\\. From the start \\(3, 3\\) to the goal \\(25, 17\\)`));

  // W paints a wall at the cursor: put it on the path, and the path goes around.
  const cells = parseCells(shown.cells);
  const [wx, wy] = cells[Math.floor(cells.length / 2)];
  const [cx, cy] = JSON.parse(await page.getAttribute('#view', 'data-view')).cursor;
  const moves = [];
  moves.push(`${wx > cx ? 'ArrowRight' : 'ArrowLeft'}*${Math.abs(wx - cx)}`);
  moves.push(`${wy > cy ? 'ArrowDown' : 'ArrowUp'}*${Math.abs(wy - cy)}`);
  runs = await runCount();
  await press(...moves.filter((m) => !m.endsWith('*0')), 'w');
  await waitForRunAfter(runs);
  assert.equal(await toolChecked(), 'wall');
  const saved = await saveMap('maze-keyboard.bmp', { keepFocus: true });
  const rerouted = await page.evaluate(() => ({
    kind: document.getElementById('result').dataset.kind,
    state: document.getElementById('result').dataset.state,
    summary: document.getElementById('result-summary').textContent,
    cells: document.getElementById('result-cells').textContent,
    time: document.getElementById('result-time').textContent,
  }));
  assertSamePath(rerouted, await native('path', saved, 3, 3, 25, 17));
  assert.ok(!parseCells(rerouted.cells).some(([x, y]) => x === wx && y === wy), 'the new path avoids the wall');
  // D toggles the cell at the cursor (the wall becomes floor: the first path is back), and so does Enter
  // with the toggle as the tool; Ctrl+Z undoes.
  runs = await runCount();
  await press('d');
  await waitForRunAfter(runs);
  assert.equal(await toolChecked(), 'draw');
  assert.equal(await page.textContent('#result-cells'), shown.cells);
  runs = await runCount();
  await press('Enter');
  await waitForRunAfter(runs);
  assert.equal(await page.textContent('#result-cells'), rerouted.cells);
  assert.equal(await page.getAttribute('#undo', 'data-strokes'), '3');
  assert.equal(await page.getAttribute('#undo', 'data-steps'), '5', 'three strokes and two moves of the markers');
  await press('Control+z*3');
  await page.waitForFunction(() => !document.getElementById('map-info').textContent.includes('painted'));
  await page.waitForFunction((cells) => document.getElementById('result-cells').textContent === cells, shown.cells);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'view', 'the map keeps the focus');
  await page.uncheck('#auto');
});

test('the discs drag with any tool, a click toggles wall and floor, Clear walls clears and undoes', async () => {
  await openSample('maze.bmp');
  await chooseTool('wall');
  // Drag the start disc from (1, 1) to (1, 5) with the Wall tool: the start moves, nothing is painted.
  const from = await cellPoint(1, 1);
  const to = await cellPoint(1, 5);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await page.mouse.up();
  await page.mouse.move(to.x + 1, to.y);
  await page.waitForFunction(() => document.getElementById('cursor').textContent.startsWith('(1, 5)'));
  assert.match(await page.textContent('#cursor'), /, start$/);
  assert.doesNotMatch(await page.textContent('#map-info'), /painted/);

  // The toggle: a click on a wall makes it floor, a click on floor makes it wall.
  await chooseTool('draw');
  const wall = [2, 2];
  await clickCell(...wall);
  await page.waitForFunction(() => document.getElementById('cursor').textContent.includes('#FFFFFF floor'));
  await clickCell(...wall);
  await page.waitForFunction(() => document.getElementById('cursor').textContent.includes('#808080 wall'));
  assert.equal(await page.getAttribute('#undo', 'data-strokes'), '2');

  // Clear walls: every cell white, so the path is the straight diagonal and then along the bottom row.
  await page.click('#clear-walls');
  await page.waitForFunction(() => document.getElementById('undo').dataset.strokes === '3');
  const saved = await saveMap('maze-cleared.bmp');
  const shown = await search('path');
  assertSamePath(shown, await native('path', saved, 1, 5, 39, 29));
  assert.equal(parseCells(shown.cells).length, 39);
  await page.click('#undo');
  await page.waitForFunction(() => document.getElementById('undo').dataset.strokes === '2');
  assertSamePath(await search('path'), await native('path', path.join(root, 'examples/maps/maze.bmp'), 1, 5, 39, 29));
  // The two toggles undone, the next undo takes the start disc back to (1, 1).
  await page.click('#undo');
  await page.click('#undo');
  await page.waitForFunction(() => document.getElementById('undo').dataset.strokes === '0');
  await page.click('#undo');
  await page.waitForFunction(() => JSON.stringify(JSON.parse(document.getElementById('view').dataset.view).start) === '[1,1]');
  assert.equal(await page.getAttribute('#undo', 'data-steps'), '0');
  assert.equal(await page.getAttribute('body', 'data-work'), '', 'nothing of the visitor\'s is left on the map');
});

test('small things: the status bar shows a painted cell\'s new colour, a failed open keeps the map and its path, a resize fits the map again', async () => {
  await openSample('field.bmp');
  await placeMarkers([3, 35], [61, 4]);
  await search('path');
  await showAllCells();
  const pathBefore = await page.textContent('#result-cells');
  const junk = path.join(artifacts, 'not-a-map.png');
  writeFileSync(junk, Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3));
  await replacingMap(() => page.setInputFiles('#file', junk));
  await page.waitForSelector('#map-error:not([hidden])');
  assert.match(await page.textContent('#map-error'), /did not open/);
  assert.match(await page.textContent('#map-info'), /^field\.bmp:/);
  assert.equal(await page.textContent('#result-cells'), pathBefore);
  assert.equal((await readView()).result, 'path', 'the path is still drawn');

  await chooseTool('ore');
  await clickCell(10, 10);
  await page.waitForFunction(() => document.getElementById('cursor').textContent.startsWith('(10, 10)  #000000 ore'));

  await page.click('#zoom-fit');
  const fitted = await readView();
  await page.setViewportSize({ width: 1000, height: 700 });
  await page.waitForFunction((scale) => {
    const v = JSON.parse(document.getElementById('view').dataset.view);
    return v.fitted && v.scale < scale;
  }, fitted.scale);
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.waitForFunction((scale) => JSON.parse(document.getElementById('view').dataset.view).scale === scale,
    fitted.scale);
});

// --- the search, shown --------------------------------------------------------------------

test('the search shown in its order: the page plays, pauses, steps and counts the cells as the module reports them', async (t) => {
  // What the module reports for the same map and cells, here in Node.
  const gs = await loadGridseek();
  const placed = gs.placeMap(readFileSync(path.join(root, 'web/samples/mine.bmp')));
  let pathTrace;
  let oreTrace;
  try {
    pathTrace = placed.tracePath([4, 17], [62, 2]);
    oreTrace = placed.traceOre([4, 17]);
  } catch (error) {
    if (!/not available in this module/.test(error.message)) throw error;
    t.skip('this build of the module does not report the order of its searches');
    return;
  } finally {
    placed.dispose();
  }
  await openSample('mine.bmp');
  // The speed is set from the search's size, so a search plays in about 7 s: 870 cells at 124 a second.
  assert.equal(await page.isChecked('#speed-auto'), true);
  assert.equal(await page.textContent('#speed-value'), `${Math.round(pathTrace.total / 7)} cells/s (7.0 s)`);
  await page.locator('#speed').fill('20'); // 10 cells a second, chosen: the speed stays
  assert.equal(await page.isChecked('#speed-auto'), false);
  assert.match(await page.textContent('#speed-value'), /^10 cells\/s/);
  // The order of the search the button asks for: its id is newer than the one shown (the sample's first search).
  const shownId = Number(await page.getAttribute('#expanded', 'data-id'));
  await page.click('#run-path');
  await page.waitForFunction((id) => {
    const expanded = document.getElementById('expanded');
    return Number(expanded.dataset.id) > id && Number(expanded.dataset.shown) > 0;
  }, shownId);
  assert.equal((await readView()).result, null, 'the path waits for the last cell');
  // So does the answer: the page says it is watching, and the count under the map grows.
  assert.equal(await page.getAttribute('#result', 'data-state'), 'playing');
  assert.equal(await page.textContent('#result-summary'), 'Watching the path search…');
  assert.match(await page.textContent('#map-result'), /^Watching the path search: \d+ of 870 cells searched\. The answer comes at the end\.$/);
  assert.equal(await page.textContent('#play'), '❚❚ Pause');
  await page.click('#play'); // pauses
  assert.equal(await page.textContent('#play'), '▶ Play');
  const total = pathTrace.total;
  assert.equal(await page.getAttribute('#expanded', 'data-total'), String(total));
  const k = Number(await page.getAttribute('#expanded', 'data-shown'));
  const cell = (trace, i) => `(${trace.expanded[2 * i]}, ${trace.expanded[2 * i + 1]})`;
  assert.equal(await page.textContent('#expanded'), `Searched ${k} of ${total.toLocaleString('en-US')} cells, the newest at ${cell(pathTrace, k - 1)}.`);
  for (let i = 0; i < 5; i++) {
    await page.click('#step');
    assert.equal(await page.getAttribute('#expanded', 'data-shown'), String(k + i + 1));
    const text = await page.textContent('#expanded');
    assert.ok(text.endsWith(`the newest at ${cell(pathTrace, k + i)}.`), text);
  }
  // The newest cell is ringed, and the box around the cells shown so far is drawn.
  const { explored } = await readView();
  assert.equal(explored, k + 5);
  await page.screenshot({ path: path.join(artifacts, 'playground-search-shown.png') });
  await page.click('#skip');
  await page.waitForFunction((n) => document.getElementById('expanded').dataset.shown === String(n), pathTrace.expanded.length / 2);
  assert.equal(await page.textContent('#expanded'), `The path search went through ${total.toLocaleString('en-US')} cells.`);
  assert.equal((await readView()).result, 'path');
  assert.equal(await page.textContent('#result-summary'), 'Path: 59 cells, 58 steps');
  assert.equal(await page.textContent('#map-result'),
    `Path: 58 steps, 33 straight and 25 diagonal (59 cells) · ${total.toLocaleString('en-US')} cells searched`);
  // Step from the end starts again: the first cell expanded is the start. The answer stays, marked as a replay.
  await page.click('#step');
  assert.equal(await page.getAttribute('#expanded', 'data-shown'), '1');
  assert.match(await page.textContent('#expanded'), /the newest at \(4, 17\)\.$/);
  assert.equal((await readView()).result, null);
  assert.match(await page.textContent('#map-result'), / · replay: 1 of 870 cells$/);

  // The ore search: played to its end at full speed.
  await page.locator('#speed').fill('100');
  const pathId = Number(await page.getAttribute('#expanded', 'data-id'));
  await page.click('#run-ore');
  await page.waitForFunction(({ id, n }) => {
    const expanded = document.getElementById('expanded');
    return Number(expanded.dataset.id) > id && expanded.dataset.shown === String(n);
  }, { id: pathId, n: oreTrace.expanded.length / 2 });
  assert.equal(await page.getAttribute('#expanded', 'data-total'), String(oreTrace.total));
  assert.equal(await page.textContent('#expanded'), `The ore search went through ${oreTrace.total.toLocaleString('en-US')} cells.`);
  assert.equal((await readView()).result, 'ore');
  await page.waitForFunction(() => document.getElementById('result').dataset.state === 'found');
  await page.check('#speed-auto');
});

// --- big maps ---------------------------------------------------------------------------

async function newMap(side, pattern) {
  await page.selectOption('#new-size', String(side));
  await page.selectOption('#new-pattern', pattern);
  const runs = await runCount();
  await replacingMap(() => page.click('#new-map'));
  await waitForRunAfter(runs, 120000);
}

test('a new 4096 x 4096 map is made without a task over 200 ms, and a replay of its path search draws every cell it searched', async (t) => {
  // Every task of the page over 50 ms, while each map is made and shown.
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
    }).observe({ type: 'longtask' });
  });
  for (const pattern of ['maze', 'walls30']) {
    await t.test(`4096 x 4096, ${pattern}`, async () => {
      await page.evaluate(() => { window.longTasks = []; });
      await newMap(4096, pattern);
      await page.waitForFunction(() => !JSON.parse(document.getElementById('view').dataset.view).uploading);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 300))));
      const tasks = await page.evaluate(() => window.longTasks);
      console.log(`# making a 4096 x 4096 map (${pattern}) and showing it with its path: the page's tasks over 50 ms: ` +
        `${tasks.length ? `${tasks.join(', ')} ms` : 'none'}`);
      assert.ok(tasks.every((ms) => ms <= 200), `tasks of ${tasks.join(', ')} ms`);
    });
  }

  // The replay of the path search across the 30% walls map: played at the speed set from its size,
  // every expanded cell is drawn, to the last.
  await page.check('#speed-auto');
  const shownId = Number(await page.getAttribute('#expanded', 'data-id') ?? 0);
  await page.click('#run-path');
  await page.waitForFunction((id) => {
    const expanded = document.getElementById('expanded');
    return Number(expanded.dataset.id) > id && expanded.dataset.playing === 'true';
  }, shownId, { timeout: 120000 });
  const started = Date.now();
  const count = Number(await page.getAttribute('#expanded', 'data-count'));
  const total = Number(await page.getAttribute('#expanded', 'data-total'));
  assert.equal(count, total, 'the page has every cell the search expanded');
  assert.ok(total > 4 * 1024 * 1024, `${total} cells`);
  const speed = Number(await page.getAttribute('#speed-value', 'data-speed'));
  assert.equal(speed, Math.round(total / 7), 'the speed plays the search in about 7 s');
  assert.equal(await page.getAttribute('#result', 'data-state'), 'playing', 'the answer waits for the show');
  // Half way, the box around the cells drawn so far shows how far the search has come.
  await page.waitForFunction((n) => Number(document.getElementById('expanded').dataset.shown) > n / 2, total, { timeout: 60000 });
  await page.screenshot({ path: path.join(artifacts, 'replay-4096-half.png') });
  await page.waitForFunction((n) => document.getElementById('expanded').dataset.shown === String(n), total,
    { timeout: 120000 });
  const seconds = (Date.now() - started) / 1000;
  assert.equal((await readView()).explored, total, 'every cell was drawn');
  assert.equal((await readView()).result, 'path');
  await page.waitForFunction(() => {
    const result = document.getElementById('result');
    return result.dataset.answered === result.dataset.id;
  });
  assert.match(await page.textContent('#map-result'), new RegExp(`^Path: [\\d,]+ steps.* · ${total.toLocaleString('en-US')} cells searched$`));
  await page.screenshot({ path: path.join(artifacts, 'replay-4096-end.png') });
  console.log(`# replay of the path search across a 4096 x 4096 map with 30% walls: ${total.toLocaleString('en-US')} cells ` +
    `drawn in ${seconds.toFixed(1)} s at ${speed.toLocaleString('en-US')} cells/s`);
});

test('undo holds at most 64 MiB on a 4096 x 4096 map, after 80 strokes from corner to corner', async () => {
  await newMap(4096, 'walls30');
  await page.selectOption('#brush', '31');
  // Corner to corner, clear of the discs of the start and the goal (which would be dragged).
  const corners = [[[60, 60], [4035, 4035]], [[4035, 60], [60, 4035]], [[0, 2048], [4095, 2048]], [[2048, 0], [2048, 4095]]];
  const tools = ['wall', 'floor', 'ore'];
  let most = 0;
  for (let i = 0; i < 80; i++) {
    await chooseTool(tools[i % 3]);
    const [a, b] = corners[i % 4];
    const from = await cellPoint(...a);
    const to = await cellPoint(...b);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 6 });
    await page.mouse.up();
    most = Math.max(most, Number(await page.getAttribute('#undo', 'data-bytes')));
  }
  const bytes = Number(await page.getAttribute('#undo', 'data-bytes'));
  const steps = Number(await page.getAttribute('#undo', 'data-steps'));
  console.log(`# undo on a 4096 x 4096 map after 80 strokes, 31 cells wide, corner to corner: ${steps} strokes kept ` +
    `in ${(bytes / 2 ** 20).toFixed(1)} MiB (the most it held: ${(most / 2 ** 20).toFixed(1)} MiB; bound 64 MiB)`);
  assert.ok(most <= 64 * 2 ** 20, `undo held ${most} bytes`);
  assert.ok(steps >= 1 && steps < 80, `${steps} strokes kept`);
  // The newest strokes still undo.
  await page.click('#undo');
  await page.waitForFunction((n) => document.getElementById('undo').dataset.steps === String(n - 1), steps);
  await chooseTool('draw');
  await page.selectOption('#brush', '1');
});

test('on a 4096 x 4096 map, the path after a stroke: time from the release to the path drawn', async () => {
  await newMap(4096, 'floor');
  await page.check('#auto');
  // Zoomed in on the top left corner, where the start is, with the corner dragged to 40 pixels from the view's.
  async function showCorner() {
    if ((await readView()).scale < 32) {
      const corner = await cellPoint(0, 0);
      await page.mouse.move(corner.x, corner.y);
      for (let i = 0; i < 10; i++) await page.mouse.wheel(0, -400);
      await page.waitForFunction(() => JSON.parse(document.getElementById('view').dataset.view).scale >= 32);
    }
    const zoomed = await readView();
    const box = await page.locator('#view').boundingBox();
    const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.down({ button: 'right' });
    await page.mouse.move(middle.x + 40 - zoomed.originX, middle.y + 40 - zoomed.originY, { steps: 4 });
    await page.mouse.up({ button: 'right' });
  }
  await page.selectOption('#brush', '1');

  async function strokeToPath(column, label) {
    await showCorner();
    await chooseTool('wall');
    const before = await page.getAttribute('#result', 'data-stroke-to-result-ms');
    const a = await cellPoint(column, 0);
    const b = await cellPoint(column, 6);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, b.y, { steps: 4 });
    await page.mouse.up();
    await page.waitForFunction((old) => {
      const now = document.getElementById('result').dataset.strokeToResultMs;
      return now !== undefined && now !== old;
    }, before, { timeout: 120000 });
    const ms = Number(await page.getAttribute('#result', 'data-stroke-to-result-ms'));
    const time = await page.textContent('#result-time');
    const summary = await page.textContent('#result-summary');
    console.log(`# 4096 x 4096, ${label}: ${ms.toFixed(1)} ms from the stroke's release to the path drawn ` +
      `(${summary}; ${time.match(/took ([\d.]+ ms)/)[1]} in the search)`);
    assert.equal(await page.getAttribute('#result', 'data-state'), 'found');
    assert.match(await page.textContent('#result-tech'), /kept in the module’s memory between searches/);
    return ms;
  }
  // The goal in the far corner: the search crosses the whole map.
  await strokeToPath(5, 'path (1, 1) to (4094, 4094)');
  // The goal near the start: a short search.
  await page.focus('#view');
  const runs = await runCount();
  await press('ArrowRight*16', 'ArrowDown*16', 'g');
  await waitForRunAfter(runs, 120000);
  await chooseTool('wall');
  const { goal } = await readView();
  await strokeToPath(9, `path (1, 1) to (${goal})`);
  await page.uncheck('#auto');
  await chooseTool('draw');
});

test('the page raised no errors', () => {
  assert.deepEqual(pageErrors, []);
});
