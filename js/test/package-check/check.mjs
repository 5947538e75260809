// Run from a project that installed the packed tarball (scripts/suites/wasm.sh):
// the package loads by its name from node_modules, finds its module beside
// itself, and searches both kinds of map, here and in its worker.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { loadGridseek, MapError } from 'gridseek';
import { startWorker } from 'gridseek/worker';

const gs = await loadGridseek();
const maze = readFileSync(process.argv[2]);
const path = gs.findPath(maze, [1, 1], [39, 29]);
assert.equal(path.length, 186);
assert.deepEqual(path.at(-1), [39, 29]);
const data = new Uint8ClampedArray(3 * 3 * 4).fill(255);
data.set([0, 0, 0, 255], 4 * 5); // black at (2, 1)
assert.deepEqual(gs.findOre({ width: 3, height: 3, data }, [1, 1]), {
  x: 1, y: 1, direction: 4, side: 'right', ore: [2, 1],
});
const placed = gs.placeMap(maze);
assert.deepEqual(placed.findPath([1, 1], [39, 29]), path);
assert.deepEqual(placed.searchTree([1, 1]).pathTo([39, 29]), path);
placed.dispose();
const gw = await startWorker();
assert.deepEqual(await gw.findPath(maze, [1, 1], [39, 29]), path);
await gw.terminate();
assert.throws(() => gs.findPath(new TextEncoder().encode('hello'), [1, 1], [2, 2]), MapError);
console.log('package check: ok');
