// The depth field and the waypoints in Debian's chromium, headless: every
// cell of the field the page draws against the JS package's searchTree on
// the same map (read from the picture the page saves, one pixel a cell), its
// key, the cell under the pointer (its depth and, for the path search's
// flood, the path to it: pathTo), a finger's tap on a phone, the waypoints
// against the package's waypoints, and a 4096 x 4096 map without a long task.
// Screenshots at 1366 x 800, 1920 x 1080 and 390 x 844 go to the artifacts.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { loadGridseek } from '../../js/index.js';
import { depthColour, depthSummary } from '../depth-field.js';
import { PATH_PIXEL, WAYPOINT_PIXEL } from '../picture-export.js';
import { readSampleBmp } from './sample-bmp.mjs';
import { root } from './native-tool.mjs';
import {
  SIZES, artifacts, cellPoint, launch, parseCells, readView, savePicture, searched, shownPath, tap, waitFor, watchLongTasks,
} from './browser.mjs';

const mineFile = readFileSync(path.join(root, 'web/samples/mine.bmp'));
const mine = readSampleBmp(mineFile);
const START = [4, 17];
const GOAL = [62, 2];

let browser;
let gs;

before(async () => {
  browser = await launch();
  gs = await loadGridseek();
});

after(async () => {
  await browser?.close();
});

/** Shows the depth field of a flood and waits until the page holds the one of the map as it is. */
async function showDepth(page, kind = 'path') {
  await page.check('input[name=show][value=depth]');
  await page.selectOption('#depth-kind', kind);
  await waitFor(page, (want) => {
    const panel = document.getElementById('depth-view');
    return panel.dataset.ready === 'true' && panel.dataset.kind === want;
  }, kind, { timeout: 120000 });
  // The heat map goes on the screen a block a task.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
}

/** Points the mouse at a cell and waits for the depth view to name it (and its path, where it draws one). */
async function pointAt(page, [x, y], { path: withPath }) {
  const point = await cellPoint(page, x, y);
  await page.mouse.move(point.x, point.y);
  await waitFor(page, ({ cell, withPath }) => {
    const box = document.getElementById('depth-cell');
    return box.dataset.cell === cell && (!withPath || box.dataset.path !== undefined);
  }, { cell: `${x},${y}`, withPath });
  return page.evaluate(() => {
    const box = document.getElementById('depth-cell');
    return { text: box.textContent, depth: Number(box.dataset.depth), path: box.dataset.path ?? null };
  });
}

const pathText = (cells) => cells.map(([x, y]) => `${x},${y}`).join(' ');
const colourAt = ({ width, data }, x, y) => [...data.subarray(4 * (y * width + x), 4 * (y * width + x) + 3)];

test('the depth field of the mine: every cell against searchTree, the key, and the cell under the pointer with its path', async (t) => {
  const { context, page } = await browser.open();
  const placed = gs.placeMap(mineFile);
  const answer = placed.findPath(START, GOAL);
  const onPath = new Set(answer.map(([x, y]) => `${x},${y}`));

  for (const kind of ['path', 'ore']) {
    await t.test(`the ${kind} search's flood`, async () => {
      await showDepth(page, kind);
      const tree = placed.searchTree(START, { kind });
      const { farthest, reached } = depthSummary(tree.depth);
      assert.equal(await page.getAttribute('#depth-view', 'data-farthest'), String(farthest));
      assert.equal(await page.getAttribute('#depth-view', 'data-reached'), String(reached));
      assert.ok(farthest > 40 && reached > 800, `a flood of ${reached} cells, ${farthest} steps deep`);

      // The key, by the map: 0 to the farthest steps.
      assert.equal(await page.isVisible('#depth-key'), true);
      assert.equal(await page.textContent('#depth-key-near'), '0');
      assert.equal(await page.textContent('#depth-key-far'), `${farthest} steps`);
      const key = await page.locator('#depth-key').boundingBox();
      const map = await page.locator('#view').boundingBox();
      assert.ok(key.x >= map.x && key.y >= map.y && key.x + key.width <= map.x + map.width &&
        key.y + key.height <= map.y + map.height, 'the key lies on the map');
      assert.match(await page.textContent('#map-result'),
        new RegExp(`· flood: ${reached.toLocaleString('en-US')} cells, the farthest ${farthest} steps away$`));

      // Every cell of the picture saved at one pixel a cell: the colour of its depth where the flood reaches it,
      // the map's own colour where it does not; the path and the markers over it.
      const picture = await savePicture(page, 1, mine.width);
      assert.equal(picture.name, `mine-steps-${kind}.png`);
      const wrong = [];
      for (let y = 0; y < mine.height; y++) {
        for (let x = 0; x < mine.width; x++) {
          const d = tree.depth[y * mine.width + x];
          let want;
          if (x === START[0] && y === START[1]) want = [25, 166, 74];
          else if (x === GOAL[0] && y === GOAL[1]) want = [216, 40, 47];
          else if (onPath.has(`${x},${y}`)) want = PATH_PIXEL;
          else if (d >= 0) want = depthColour(d, farthest);
          else want = colourAt(mine, x, y);
          const got = picture.cell(x, y);
          if (got.join() !== want.join()) wrong.push(`(${x}, ${y}) depth ${d}: ${got} instead of ${want}`);
        }
      }
      assert.deepEqual(wrong, []);

      // The cell under the pointer: the start, reached cells near and far, a wall, floor the flood does not reach.
      const cells = [START, [12, 33], [30, 20], [55, 35]];
      let unreachedFloor = null;
      let wall = null;
      for (let i = 0; i < tree.depth.length; i++) {
        const [x, y] = [i % mine.width, Math.floor(i / mine.width)];
        const white = colourAt(mine, x, y).every((v) => v === 255);
        if (tree.depth[i] < 0 && white) unreachedFloor ??= [x, y];
        if (!white && colourAt(mine, x, y).join() === '128,128,128') wall ??= [x, y];
      }
      let farCell = null;
      for (let i = 0; i < tree.depth.length; i++) if (tree.depth[i] === farthest) farCell ??= [i % mine.width, Math.floor(i / mine.width)];
      cells.push(farCell, wall);
      if (unreachedFloor) cells.push(unreachedFloor);
      for (const cell of cells) {
        const d = tree.depth[cell[1] * mine.width + cell[0]];
        const shown = await pointAt(page, cell, { path: kind === 'path' && d > 0 });
        assert.equal(shown.depth, d, `depth of (${cell})`);
        if (d > 0) {
          assert.match(shown.text, new RegExp(`^\\(${cell[0]}, ${cell[1]}\\): ${d} steps? from the start`));
          if (kind === 'path') {
            assert.equal(shown.path, pathText(tree.pathTo(cell)), `the path drawn to (${cell}) is pathTo's`);
            assert.equal((await readView(page)).treePath, d + 1);
          }
        } else if (d === 0) {
          assert.match(shown.text, /is the start: 0 steps/);
        } else {
          assert.match(shown.text, /not reach|no flood enters/);
        }
        if (kind === 'ore') assert.equal(shown.path, null, 'the ore flood draws no path');
        assert.match(await page.textContent('#cursor'), d >= 0 ? new RegExp(`, ${d} steps from the start$`) : /, not reached$/);
      }
      await page.screenshot({ path: path.join(artifacts, `depth-${kind}-1366x800.png`) });
    });
  }

  await t.test('back to the search, cell by cell: its order is shown again', async () => {
    await page.check('input[name=show][value=order]');
    await waitFor(page, () => !document.getElementById('order-view').hidden &&
      document.getElementById('expanded').dataset.id === document.getElementById('result').dataset.id);
    assert.equal(await page.isVisible('#depth-key'), false);
    assert.equal((await readView(page)).depth, false);
    assert.match(await page.textContent('#map-result'), /^Path: 58 steps, 33 straight and 25 diagonal \(59 cells\)/);
  });
  placed.dispose();
  await context.close();
});

test('the waypoints the page shows are the JS package\'s, on the mine and on the maze', async () => {
  const { context, page } = await browser.open();
  await page.check('#show-waypoints');
  await waitFor(page, () => JSON.parse(document.getElementById('view').dataset.view).waypoints > 0);
  const placed = gs.placeMap(mineFile);
  const waypoints = placed.waypoints(placed.findPath(START, GOAL));
  assert.ok(waypoints.length >= 4 && waypoints.length < 59 / 2, `${waypoints.length} waypoints`);
  assert.deepEqual(parseCells(await page.textContent('#result-waypoints')), waypoints);
  assert.equal((await readView(page)).waypoints, waypoints.length);
  assert.equal(await page.textContent('#map-result'),
    `Path: 58 steps, 33 straight and 25 diagonal (59 cells) · ${waypoints.length} waypoints · 870 cells searched`);
  // In the picture at one pixel a cell, the waypoints between the start and the goal are cells of their own colour.
  const picture = await savePicture(page, 1, mine.width);
  for (const [x, y] of waypoints.slice(1, -1)) assert.deepEqual(picture.cell(x, y), WAYPOINT_PIXEL, `waypoint (${x}, ${y})`);
  placed.dispose();

  // The maze: opened from the Sample list, its path's waypoints come with each answer.
  const maze = readFileSync(path.join(root, 'examples/maps/maze.bmp'));
  const value = await page.locator('#sample option', { hasText: /^maze —/ }).getAttribute('value');
  await searched(page, () => page.selectOption('#sample', value));
  await waitFor(page, () => JSON.parse(document.getElementById('view').dataset.view).waypoints > 0);
  const mazeMap = gs.placeMap(maze);
  const mazePath = mazeMap.findPath([1, 1], [39, 29]);
  assert.deepEqual(await shownPath(page), mazePath);
  assert.deepEqual(parseCells(await page.textContent('#result-waypoints')), mazeMap.waypoints(mazePath));
  await page.screenshot({ path: path.join(artifacts, 'waypoints-maze-1366x800.png') });
  mazeMap.dispose();

  // Off: none are drawn.
  await page.uncheck('#show-waypoints');
  assert.equal((await readView(page)).waypoints, 0);
  assert.equal(await page.isVisible('#result-waypoints'), false);
  await context.close();
});

test('screenshots of the depth field with a path under the pointer and the waypoints, at every size; a tap on a phone points at a cell', async (t) => {
  for (const { name, options } of SIZES) {
    await t.test(name, async () => {
      const { context, page } = await browser.open(options);
      await page.check('#show-waypoints');
      await showDepth(page, 'path');
      const placed = gs.placeMap(mineFile);
      const tree = placed.searchTree(START);
      const cell = [50, 30];
      const d = tree.depth[cell[1] * mine.width + cell[0]];
      assert.ok(d > 0, 'the cell is reached');
      if (options.hasTouch) {
        // A finger: with the Pan tool a tap paints nothing and points the depth view at the cell.
        await page.click('.tools label:has(input[value=pan])');
        await page.evaluate(() => window.scrollTo(0, 0));
        const cdp = await context.newCDPSession(page);
        await tap(page, cdp, await cellPoint(page, ...cell));
        await waitFor(page, (want) => document.getElementById('depth-cell').dataset.path !== undefined &&
          document.getElementById('depth-cell').dataset.cell === want, cell.join());
        assert.equal(await page.getAttribute('#depth-cell', 'data-path'), pathText(tree.pathTo(cell)));
        assert.match(await page.textContent('#map-result'), new RegExp(` · \\(50, 30\\): ${d} steps$`), 'the line under the map names it');
        assert.doesNotMatch(await page.textContent('#map-info'), /painted/);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
        await page.screenshot({ path: path.join(artifacts, `depth-${name}.png`) });
        // Further down, the depth view's words about the cell and the key.
        await page.locator('#depth-cell').scrollIntoViewIfNeeded();
        await page.screenshot({ path: path.join(artifacts, `depth-panel-${name}.png`) });
      } else {
        await pointAt(page, cell, { path: true });
        await page.screenshot({ path: path.join(artifacts, `depth-${name}.png`) });
      }
      // The key and the line under the map are in view, whole.
      await page.evaluate(() => window.scrollTo(0, 0));
      for (const selector of ['#depth-key', '#map-result']) {
        const b = await page.locator(selector).boundingBox();
        const { width, height } = page.viewportSize();
        assert.ok(b.x >= 0 && b.y >= 0 && b.x + b.width <= width && b.y + b.height <= height, `${selector} at ${JSON.stringify(b)}`);
      }
      placed.dispose();
      await context.close();
    });
  }
});

test('the depth field of a 4096 x 4096 map comes without a task of the page over 200 ms', async () => {
  const { context, page } = await browser.open();
  await page.selectOption('#new-size', '4096');
  await page.selectOption('#new-pattern', 'walls30');
  await searched(page, () => page.click('#new-map'), 120000);
  await waitFor(page, () => !JSON.parse(document.getElementById('view').dataset.view).uploading, null, { timeout: 60000 });
  await watchLongTasks(page);
  const started = Date.now();
  await showDepth(page, 'path');
  const shownAfter = Date.now() - started;
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 500))));
  const summary = await page.textContent('#depth-summary');
  const reached = Number(await page.getAttribute('#depth-view', 'data-reached'));
  assert.ok(reached > 10_000_000, `${reached} cells reached`);

  // Pointing at the far corner: the path to it, across the map.
  const far = await page.evaluate(() => {
    const view = JSON.parse(document.getElementById('view').dataset.view);
    return view.goal;
  });
  const pointed = Date.now();
  await pointAt(page, far, { path: false });
  await waitFor(page, () => JSON.parse(document.getElementById('view').dataset.view).treePath > 4000, null, { timeout: 60000 });
  const pathAfter = Date.now() - pointed;
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 300))));
  const tasks = await page.evaluate(() => window.longTasks);
  console.log(`# depth field of a 4096 x 4096 map with 30% walls: shown ${shownAfter} ms after the switch (${summary}); ` +
    `the path to the far corner drawn ${pathAfter} ms after pointing; the page's tasks over 50 ms: ` +
    `${tasks.length ? `${tasks.join(', ')} ms` : 'none'}`);
  await page.screenshot({ path: path.join(artifacts, 'depth-4096.png') });
  assert.ok(tasks.every((ms) => ms <= 200), `tasks of ${tasks.join(', ')} ms`);
  await context.close();
});

test('the pages raised no errors', () => {
  assert.deepEqual(browser.errors, []);
});
