// The Worker wrapper (worker.js) in Node, on worker_threads: every call
// answers as the synchronous API does on the same map, errors reject with
// the same class and message, calls stay in order, trees walk in the worker,
// disposed maps and trees refuse further use, a terminated worker rejects
// every call, and a worker with no call waiting does not keep the process
// alive.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { loadGridseek, MapError } from '../index.js';
import { startWorker } from '../worker.js';
import { picture } from './bmp-writer.js';

const mazeUrl = new URL('../../examples/maps/maze.bmp', import.meta.url);
const maze = new Uint8Array(readFileSync(mazeUrl));
const cave = new Uint8Array(readFileSync(new URL('../../examples/maps/cave.bmp', import.meta.url)));
const gs = await loadGridseek();

test('a worker answers every call as the synchronous API does', async () => {
  const gw = await startWorker();
  try {
    assert.deepEqual(await gw.findPath(maze, [1, 1], [39, 29]), gs.findPath(maze, [1, 1], [39, 29]));
    assert.equal(await gw.findPath(maze, [1, 1], [0, 0]), null);
    assert.deepEqual(await gw.findOre(cave, [6, 16]), gs.findOre(cave, [6, 16]));
    assert.deepEqual(await gw.describeMap(cave), gs.describeMap(cave));

    const remote = await gw.placeMap(maze);
    const local = gs.placeMap(maze);
    assert.deepEqual([remote.width, remote.height, remote.bitsPerPixel, remote.notes],
      [local.width, local.height, local.bitsPerPixel, local.notes]);
    const goals = [[39, 29], [0, 0], [1, 1], [21, 15]];
    const table = [
      // call, arguments
      ['findPath', [[1, 1], [39, 29]]],
      ['findPath', [[3, 1], [0, 0], { nearest: true }]],
      ['findOre', [[1, 1]]],
      ['findPaths', [[1, 1], goals]],
      ['findMany', [goals.map((g) => [[1, 1], g])]],
      ['findMany', [Int32Array.of(1, 1, 0, 0, 3, 1, 5, 1), { nearest: true }]],
      ['waypoints', [local.findPath([1, 1], [39, 29])]],
      ['waypoints', [null]],
      ['tracePath', [[1, 1], [9, 9], 50]],
      ['traceOre', [[1, 1]]],
    ];
    for (const [name, args] of table) {
      assert.deepEqual(await remote[name](...args), local[name](...args), `${name}(${JSON.stringify(args)})`);
    }
    const tree = await remote.searchTree([1, 1]);
    const here = local.searchTree([1, 1]);
    for (const key of ['kind', 'start', 'width', 'height', 'depth', 'parentDirection', 'reached']) {
      assert.deepEqual(tree[key], here[key], key);
    }
    for (const goal of goals) assert.deepEqual(await tree.pathTo(goal), here.pathTo(goal), `pathTo ${goal}`);
    tree.dispose();
    await assert.rejects(tree.pathTo([39, 29]), { constructor: Error, message: 'gridseek: this search tree has been disposed' });
    local.dispose();
    await remote.dispose();
    await assert.rejects(remote.findPath([1, 1], [2, 1]), { constructor: Error, message: 'gridseek: this placed map has been disposed' });
  } finally {
    await gw.terminate();
  }
});

test('painting in the worker: calls run in the order they are made', async () => {
  const gw = await startWorker();
  try {
    const map = await gw.placeMap(picture(['.....', '.....']));
    // Not awaited one by one: the paint must come between the two searches.
    const [before, , after, colour, bytes] = await Promise.all([
      map.findOre([0, 0]),
      map.setPixels([2, 0], [0, 0, 0]),
      map.findOre([0, 0]),
      map.getPixel(2, 0),
      map.bytes(),
    ]);
    assert.deepEqual(before, { x: 0, y: 0, direction: 1, side: 'lower left', ore: [-1, 1] });
    assert.deepEqual(colour, [0, 0, 0]);
    assert.deepEqual(after, gs.findOre(bytes, [0, 0]));
    const read = await gw.placeMap(picture(['.....']), { tolerance: 3 });
    assert.equal(read.bitsPerPixel, 24);
    await map.dispose();
    await read.dispose();
  } finally {
    await gw.terminate();
  }
});

test('errors reject with the class and message the synchronous API throws', async () => {
  const gw = await startWorker();
  try {
    const map = await gw.placeMap(maze);
    const cases = [
      [() => gw.findPath(new TextEncoder().encode('hello'), [0, 0], [1, 1]), () => gs.findPath(new TextEncoder().encode('hello'), [0, 0], [1, 1]), MapError],
      [() => gw.findOre(maze, [-1, 0]), () => gs.findOre(maze, [-1, 0]), RangeError],
      [() => gw.placeMap(maze, { tolerance: 500 }), () => gs.placeMap(maze, { tolerance: 500 }), RangeError],
      [() => map.findPath([1, 1, 1], [2, 2]), () => gs.placeMap(maze).findPath([1, 1, 1], [2, 2]), TypeError],
      [() => map.setPixels([1, 1], [0, 0, 0]), () => gs.placeMap(maze).setPixels([1, 1], [0, 0, 0]), TypeError],
    ];
    for (const [remote, local, kind] of cases) {
      let thrown;
      try {
        local();
      } catch (error) {
        thrown = error;
      }
      assert.equal(thrown?.constructor, kind);
      await assert.rejects(remote(), (error) => {
        assert.equal(error.constructor, kind);
        assert.equal(error.message, thrown.message);
        return true;
      });
    }
    // The worker keeps working.
    assert.equal((await map.findPath([1, 1], [39, 29])).length, 186);
  } finally {
    await gw.terminate();
  }
});

test('a terminated worker rejects every call; a module that does not load rejects the start', async () => {
  const gw = await startWorker();
  const map = await gw.placeMap(maze);
  await gw.terminate();
  await assert.rejects(gw.findPath(maze, [1, 1], [2, 1]), { message: 'gridseek: the worker has been terminated' });
  await assert.rejects(map.findOre([1, 1]), { message: 'gridseek: the worker has been terminated' });
  await assert.rejects(startWorker({ wasm: new Uint8Array([0, 97, 115, 109]) }), { constructor: Error });
  await assert.rejects(startWorker('gridseek.wasm'), { constructor: TypeError, message: 'gridseek: options must be an object' });
});

test('a worker without a waiting call does not keep Node running', () => {
  const script = `import { readFileSync } from 'node:fs';
    const { startWorker } = await import(${JSON.stringify(new URL('../worker.js', import.meta.url).href)});
    const gw = await startWorker();
    const path = await gw.findPath(readFileSync(${JSON.stringify(fileURLToPath(mazeUrl))}), [1, 1], [39, 29]);
    console.log(path.length);`;
  const output = execFileSync(process.execPath, ['--input-type=module', '-e', script], { timeout: 20000 });
  assert.equal(output.toString().trim(), '186');
});
