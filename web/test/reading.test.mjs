// Reading an opened picture, in Debian's chromium, headless: a near-white
// picture with slight noise (a screenshot's or a JPEG's floor) gives no path
// read exactly, with a warning by the map that names the start and the goal
// and their colours, and a path at tolerance 10; a clearance of 1 closes a
// one-cell gap; a colour key picked from the picture opens a floor of its
// colour; "what the map reads as" draws the package's read map; a stroke is
// read with the options too; a link carries them; a JPEG opens. Every path
// is compared with the JS package's placeMap(picture, options) in Node.
// Screenshots at 1366 x 800, 1920 x 1080 and 390 x 844 go to the artifacts.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { loadGridseek } from '../../js/index.js';
import { encodePng } from '../../js/test/png-writer.js';
import { PATH_PIXEL } from '../picture-export.js';
import { floorTolerance, hex, kindsOfReadBmp } from '../picture-reading.js';
import {
  SIZES, answered, artifacts, cellPoint, clickCell, launch, openFile, placeMarkers, readView, savePicture, saveMap,
  searched, shownPath, waitFor,
} from './browser.mjs';

const WIDTH = 48;
const HEIGHT = 32;
const START = [3, 4];
const GOAL = [44, 4];
const GAP = [24, 4];        // the one-cell gap in the wall down column 24
const CARPET = [33, 5];     // a cell of the tan carpet between the gap and the goal

/**
 * A screenshot of a map: near-white floor (each channel 245 to 254, never
 * exact white), a dark grey wall down column 24 with a one-cell gap at row 4
 * and a five-cell gap at rows 27 to 31, a tan carpet from the top edge down
 * to row 12 between the wall and the goal, and a near-black blob of ore. With
 * `noise` off, the same picture in exact colours.
 */
function screenshot({ noise = true, seed = 7 } = {}) {
  let s = seed;
  const random = (n) => {
    s = (s * 1103515245 + 12345) >>> 0;
    return (s >>> 16) % n;
  };
  const jitter = (base, spread) => (noise ? base + random(spread) : base);
  const data = new Uint8Array(4 * WIDTH * HEIGHT);
  for (let y = 0; y < HEIGHT; y++) {
    for (let x = 0; x < WIDTH; x++) {
      let rgb;
      if (x === 24 && y !== 4 && y < 27) rgb = [jitter(60, 12), jitter(62, 12), jitter(66, 12)];
      else if (x >= 32 && x <= 35 && y <= 12) rgb = [jitter(200, 5), jitter(170, 5), jitter(120, 5)];
      else if (x >= 8 && x <= 11 && y >= 26 && y <= 29) rgb = [jitter(0, 7), jitter(0, 7), jitter(0, 7)];
      else rgb = noise ? [jitter(245, 10), jitter(245, 10), jitter(245, 10)] : [255, 255, 255];
      data.set([...rgb, 255], 4 * (y * WIDTH + x));
    }
  }
  return { width: WIDTH, height: HEIGHT, data };
}

const picture = screenshot();
const colourOf = ([x, y]) => [...picture.data.subarray(4 * (y * WIDTH + x), 4 * (y * WIDTH + x) + 3)];

let browser;
let gs;
let pngFile;

before(async () => {
  browser = await launch();
  gs = await loadGridseek();
  pngFile = path.join(artifacts, 'near-white.png');
  writeFileSync(pngFile, encodePng(picture));
});

after(async () => {
  await browser?.close();
});

/** The path the JS package finds on the picture read with `options` (null when none). */
function packagePath(map, options, start = START, goal = GOAL) {
  const placed = options ? gs.placeMap(map, options) : gs.placeMap(map);
  try {
    return placed.findPath(start, goal);
  } finally {
    placed.dispose();
  }
}

/** Moves a slider to a value (as a drag or the keyboard leaves it) and waits for the search on the map read again. */
async function setSlider(page, id, value) {
  await page.locator('#picture-options').scrollIntoViewIfNeeded();
  await searched(page, () => page.locator(`#${id}`).fill(String(value)));
  await waitFor(page, ({ id, value }) => document.getElementById(`${id}-value`).textContent === String(value), { id, value });
}

async function warning(page) {
  return (await page.isVisible('#map-warning')) ? page.textContent('#map-warning-text') : null;
}

function notFloor(which, cell, extra = '') {
  const colour = colourOf(cell);
  const name = which === 'start' ? 'The start' : 'The goal';
  return `${name} (${cell[0]}, ${cell[1]}) is not floor: its colour ${hex(colour)} reads as wall${extra}` +
    (which === 'start' ? '. The searches still set out from it.' : ', and a path ends only on floor.');
}

test('a near-white picture: no path read exactly, with a warning; tolerance, clearance, a colour key, what it reads as, a stroke', async (t) => {
  const { context, page } = await browser.open();
  await openFile(page, pngFile);
  assert.match(await page.textContent('#map-info'), /^near-white\.png: 48 × 32 PNG\. Searched as the picture, as a 24-bit BMP\.$/);
  assert.equal(await page.isVisible('#picture-options'), true, 'an opened picture offers the reading options');
  // No cell is exact white: the markers go on the near-white cells nearest the corners.
  assert.deepEqual([(await readView(page)).start, (await readView(page)).goal], [[0, 0], [47, 31]]);
  await placeMarkers(page, START, GOAL);

  await t.test('read exactly: no path, and the warning names the start and the goal with their colours', async () => {
    assert.equal(packagePath(picture, null), null);
    assert.equal(await shownPath(page), null);
    assert.equal(await page.textContent('#map-result'), 'No path: the goal is on a wall · 0 cells searched');
    const need = (cell) => ` (a tolerance of ${floorTolerance(colourOf(cell))} or more reads it as floor)`;
    assert.equal(await warning(page), `${notFloor('start', START, need(START))} ${notFloor('goal', GOAL, need(GOAL))}`);
    assert.ok(floorTolerance(colourOf(GOAL)) <= 10);
    const status = await page.textContent('#cursor');
    assert.match(status, /^\(44, 4\) {2}#[0-9A-F]{6} wall, goal$/);
  });

  await t.test('tolerance 10: the path through the one-cell gap, as the package finds it', async () => {
    await setSlider(page, 'tolerance', 10);
    const expected = packagePath(picture, { tolerance: 10 });
    assert.ok(expected.some(([x, y]) => x === GAP[0] && y === GAP[1]), 'the package\'s path takes the gap');
    assert.deepEqual(await shownPath(page), expected);
    assert.equal(await warning(page), null, 'the start and the goal are floor now');
    assert.match(await page.textContent('#reading-words'), /^Colours within 10 of white are floor, within 10 of black ore\.$/);
    assert.match(await page.textContent('#result-tech'), /Handed to the library: the picture, as a 24-bit BMP, read with tolerance 10;/);
    await clickCell(page, ...GOAL); // the Goal tool: already there, nothing moves
    assert.match(await page.textContent('#cursor'), /^\(44, 4\) {2}#[0-9A-F]{6} reads as floor, goal$/);
    // The ore search finds the near-black blob.
    await searched(page, () => page.click('#run-ore'));
    const placed = gs.placeMap(picture, { tolerance: 10 });
    const ore = placed.findOre(START);
    placed.dispose();
    assert.equal(await page.textContent('#result-summary'), `Ore next to cell (${ore.x}, ${ore.y})`);
    await searched(page, () => page.click('#run-path'));
  });

  await t.test('a floor colour picked from the carpet opens it', async () => {
    await page.click('#pick-floor');
    assert.equal(await page.isVisible('#picking'), true);
    await searched(page, () => clickCell(page, ...CARPET));
    const keys = [{ colour: colourOf(CARPET), tolerance: 8, kind: 'floor' }];
    const expected = packagePath(picture, { tolerance: 10, keys });
    assert.ok(expected.some(([x, y]) => x >= 32 && x <= 35 && y <= 12), 'over the carpet');
    assert.deepEqual(await shownPath(page), expected);
    assert.equal(await page.textContent('#colour-keys li'), `${hex(colourOf(CARPET))} is floor, ±×`);
    assert.equal(await page.inputValue('#colour-keys input'), '8');
    assert.deepEqual((await readView(page)).start, START, 'picking moved no marker');
    assert.equal(await page.getAttribute('#undo', 'data-strokes'), '0', 'picking painted nothing');
  });

  await t.test('clearance 1 closes the one-cell gap: the path takes the wide one', async () => {
    await setSlider(page, 'clearance', 1);
    const keys = [{ colour: colourOf(CARPET), tolerance: 8, kind: 'floor' }];
    const expected = packagePath(picture, { tolerance: 10, clearance: 1, keys });
    assert.ok(!expected.some(([x, y]) => x === GAP[0] && y === GAP[1]), 'not through the narrow gap');
    assert.ok(expected.some(([x, y]) => x === 24 && y >= 28 && y <= 30), 'through the wide gap');
    assert.deepEqual(await shownPath(page), expected);
    assert.match(await page.textContent('#reading-words'), /an agent 3 × 3 cells wide fits around it\.$/);
  });

  await t.test('what the map reads as: each cell white, grey or black as the package reads it', async () => {
    await page.check('#show-read');
    await waitFor(page, () => JSON.parse(document.getElementById('view').dataset.view).read);
    const options = { tolerance: 10, clearance: 1, keys: [{ colour: colourOf(CARPET), tolerance: 8, kind: 'floor' }] };
    const placed = gs.placeMap(picture, options);
    const kinds = kindsOfReadBmp(placed.bytes());
    const onPath = new Set(placed.findPath(START, GOAL).map(([x, y]) => `${x},${y}`));
    placed.dispose();
    const saved = await savePicture(page, 1, WIDTH);
    const colours = [[255, 255, 255], [0, 0, 0], [128, 128, 128]];
    let wrong = 0;
    let checked = 0;
    for (let y = 0; y < HEIGHT; y++) {
      for (let x = 0; x < WIDTH; x++) {
        const key = `${x},${y}`;
        if (onPath.has(key)) {
          if (key !== START.join() && key !== GOAL.join()) assert.deepEqual(saved.cell(x, y), PATH_PIXEL);
          continue;
        }
        const got = saved.cell(x, y);
        const want = colours[kinds[y * WIDTH + x]];
        // Floor carries the search's tint over its white; walls and ore are never searched.
        if (kinds[y * WIDTH + x] === 0) continue;
        checked++;
        if (got.join() !== want.join()) wrong++;
      }
    }
    assert.ok(checked > 100, `${checked} wall and ore cells checked`);
    assert.equal(wrong, 0, `${wrong} cells drawn otherwise than they read`);
    await page.locator('#picture-options').scrollIntoViewIfNeeded();
    await page.screenshot({ path: path.join(artifacts, 'reading-reads-as-1366x800.png') });
    await page.uncheck('#show-read');
  });

  await t.test('a stroke on a map read with options is read with them too', async () => {
    await page.click('#colour-keys .close');
    await answered(page);
    await setSlider(page, 'clearance', 0);
    assert.deepEqual(await shownPath(page), packagePath(picture, { tolerance: 10 }));
    // A wall on the one-cell gap: the path goes through the wide gap now.
    await page.check('input[name=tool][value=wall]');
    await searched(page, () => clickCell(page, ...GAP));
    const painted = await saveMap(page, 'near-white-painted.bmp');
    const expected = packagePath(painted, { tolerance: 10 });
    assert.ok(expected.some(([x, y]) => x === 24 && y >= 27), 'through the wide gap');
    assert.deepEqual(await shownPath(page), expected);
    await searched(page, () => page.click('#undo'));
    assert.deepEqual(await shownPath(page), packagePath(picture, { tolerance: 10 }));
  });

  await t.test('a shared link opens the same picture, read the same way, with the same answer', async () => {
    await setSlider(page, 'clearance', 1);
    await page.click('#share');
    await waitFor(page, () => document.getElementById('share-link').value !== '');
    const link = await page.inputValue('#share-link');
    assert.match(link, /[#&]tol=10&clear=1(&|$)/);
    const other = await browser.open(undefined, link);
    assert.equal(await other.page.inputValue('#tolerance'), '10');
    assert.equal(await other.page.inputValue('#clearance'), '1');
    assert.deepEqual(await shownPath(other.page), packagePath(picture, { tolerance: 10, clearance: 1 }));
    await other.context.close();
  });

  await t.test('Read exactly: today\'s answer, on the picture as its bytes are', async () => {
    await searched(page, () => page.click('#reading-off'));
    assert.equal(await page.inputValue('#tolerance'), '0');
    assert.equal(await shownPath(page), null);
    assert.equal(await page.textContent('#map-result'), 'No path: the goal is on a wall · 0 cells searched');
    assert.match(await page.textContent('#result-tech'), /^Handed to the library: the picture, as a 24-bit BMP; kept/);
    assert.ok(await warning(page));
  });
  await context.close();
});

test('a JPEG opens, and a tolerance reads its compressed floor as the package reads the same picture', async () => {
  const { context, page } = await browser.open();
  // Chromium's own encoder, at quality 0.9, of the same map in exact colours.
  const clean = screenshot({ noise: false });
  const jpeg = Buffer.from(await page.evaluate(async ({ width, height, data }) => {
    const canvas = new OffscreenCanvas(width, height);
    canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(data), width, height), 0, 0);
    const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
    const bytes = new Uint8Array(await blob.arrayBuffer());
    return btoa(String.fromCharCode(...bytes));
  }, { width: clean.width, height: clean.height, data: [...clean.data] }), 'base64');
  const file = path.join(artifacts, 'map.jpg');
  writeFileSync(file, jpeg);
  await openFile(page, file);
  assert.match(await page.textContent('#map-info'), /^map\.jpg: 48 × 32 JPEG\./);
  await placeMarkers(page, START, GOAL);
  // The picture the page searches, saved as a BMP, read by the package with the same tolerance.
  const bmp = await saveMap(page, 'map-jpeg.bmp');
  assert.deepEqual(await shownPath(page), packagePath(bmp, null));
  await setSlider(page, 'tolerance', 48);
  const expected = packagePath(bmp, { tolerance: 48 });
  assert.ok(expected, 'a path at tolerance 48');
  assert.deepEqual(await shownPath(page), expected);
  await context.close();
});

test('the warning and the reading options at every size (screenshots)', async (t) => {
  for (const { name, options } of SIZES) {
    await t.test(name, async () => {
      const { context, page } = await browser.open(options);
      await openFile(page, pngFile);
      await waitFor(page, () => !document.getElementById('map-warning').hidden);
      // The warning is by the map, whole and in view, and the map's answer under it.
      await page.evaluate(() => window.scrollTo(0, 0));
      const { width, height } = page.viewportSize();
      for (const selector of ['#map-warning', '#map-result', '#view']) {
        const b = await page.locator(selector).boundingBox();
        assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= width + 0.5 && b.y + b.height <= height + 0.5,
          `${selector} at ${JSON.stringify(b)}`);
      }
      assert.match(await warning(page), /^The start \(0, 0\) is not floor: its colour #[0-9A-F]{6} reads as wall \(a tolerance of \d+ or more reads it as floor\)\. /);
      await page.screenshot({ path: path.join(artifacts, `reading-warning-${name}.png`) });
      await setSlider(page, 'tolerance', 10);
      await setSlider(page, 'clearance', 2);
      assert.deepEqual(await shownPath(page), packagePath(picture, { tolerance: 10, clearance: 2 }, [0, 0], [47, 31]));
      const warned = await warning(page);
      assert.match(warned, /an agent 5 × 5 cells wide centred there would overlap a wall or the map’s edge/);
      await page.locator('#picture-options').scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(artifacts, `reading-options-${name}.png`) });
      await context.close();
    });
  }
});

test('the pages raised no errors', () => {
  assert.deepEqual(browser.errors, []);
});
