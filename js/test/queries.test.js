// The queries of a placed map beyond findPath and findOre, on small maps
// whose answers can be seen: search trees, many goals, batches, nearest
// paths, waypoints and the picture options, the forms of argument each takes
// and the errors for the wrong ones. (Their answers against the native
// search library on random maps: native-search.test.js.)
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadGridseek, toBmp } from '../index.js';
import { picture, writeBmp } from './bmp-writer.js';

const gs = await loadGridseek();
const maze = new Uint8Array(readFileSync(new URL('../../examples/maps/maze.bmp', import.meta.url)));

// '.' floor, '#' wall, 'B' black.
const rooms = picture([
  '.....#....',
  '.###.#.##.',
  '.#...#..#.',
  '.#.###..#.',
  '...#....#B',
]);

test('a search tree: depths and parent directions of every cell, and walks that give findPath', () => {
  const placed = gs.placeMap(rooms);
  const tree = placed.searchTree([0, 0]);
  assert.equal(tree.kind, 'path');
  assert.deepEqual(tree.start, [0, 0]);
  assert.deepEqual([tree.width, tree.height], [10, 5]);
  assert.ok(tree.depth instanceof Int32Array && tree.parentDirection instanceof Uint8Array);
  const at = (x, y) => y * 10 + x;
  assert.equal(tree.depth[at(0, 0)], 0);
  assert.equal(tree.parentDirection[at(0, 0)], 0);
  assert.equal(tree.depth[at(5, 0)], -1, 'a wall');
  assert.equal(tree.depth[at(9, 4)], -1, 'ore');
  assert.equal(tree.depth[at(6, 0)], -1, 'beyond the wall');
  // (1, 0) is reached from (0, 0), which lies to its left: direction 8.
  assert.deepEqual([tree.depth[at(1, 0)], tree.parentDirection[at(1, 0)]], [1, 8]);
  let reached = 0;
  for (let y = 0; y < 5; ++y) {
    for (let x = 0; x < 10; ++x) {
      const walk = tree.pathTo([x, y]);
      assert.deepEqual(walk, placed.findPath([0, 0], [x, y]), `(${x}, ${y})`);
      if (walk !== null) ++reached;
    }
  }
  assert.equal(tree.reached, reached, 'every reached cell has a walk, the start included');
  // The ore search's flood: breadth-first depths, not stopped by ore.
  const ore = placed.searchTree([6, 4], { kind: 'ore' });
  assert.equal(ore.kind, 'ore');
  assert.equal(ore.depth[at(7, 0)], 4);
  assert.deepEqual(ore.pathTo([6, 4]), [[6, 4], [6, 4]]);
  assert.equal(ore.pathTo([7, 0]).length, 5);
  placed.dispose();
  assert.throws(() => tree.pathTo([1, 0]), { message: 'gridseek: this placed map has been disposed' });
});

test('a map stored top row first: a tree reaches its start alone', () => {
  const placed = gs.placeMap(writeBmp({ width: 3, height: 2, bits: 24, pixel: () => [255, 255, 255], topRowFirst: true }));
  const tree = placed.searchTree([1, 1]);
  assert.deepEqual([...tree.depth], [-1, -1, -1, -1, 0, -1]);
  assert.deepEqual([...tree.parentDirection], [0, 0, 0, 0, 0, 0]);
  assert.equal(tree.reached, 1);
  assert.deepEqual(tree.pathTo([1, 1]), [[1, 1], [1, 1]]);
  assert.equal(tree.pathTo([0, 0]), null);
  assert.deepEqual(tree.pathTo([1, 1]), placed.findPath([1, 1], [1, 1]));
  placed.dispose();
});

test('many goals, batches and nearest paths take points and flat pairs alike', () => {
  const placed = gs.placeMap(maze);
  const goals = [[39, 29], [1, 1], [0, 0], [3, 1], [39, 29]];
  const single = goals.map((g) => placed.findPath([1, 1], g));
  assert.equal(single[2], null);
  assert.deepEqual(placed.findPaths([1, 1], goals), single);
  assert.deepEqual(placed.findPaths([1, 1], Int32Array.from(goals.flat())), single);
  assert.deepEqual(placed.findPaths([1, 1], goals.flat()), single);
  assert.deepEqual(placed.findPaths(Int32Array.of(1, 1), goals.map((g) => Int32Array.from(g))), single);
  assert.deepEqual(placed.findPaths([1, 1], []), []);
  const pairs = goals.map((g, i) => [[1 + 2 * (i % 3), 1], g]);
  const serial = pairs.map(([s, g]) => placed.findPath(s, g));
  assert.deepEqual(placed.findMany(pairs), serial);
  assert.deepEqual(placed.findMany(Int32Array.from(pairs.flat(2))), serial);
  assert.deepEqual(placed.findMany([]), []);
  // The wall at (0, 0) cannot be reached: its nearest reached cell is (1, 1).
  assert.deepEqual(placed.findPath([3, 1], [0, 0], { nearest: true }), [[3, 1], [2, 1], [1, 1]]);
  assert.deepEqual(placed.findPath([3, 1], [0, 0], { nearest: false }), null);
  assert.deepEqual(placed.findMany([[[3, 1], [0, 0]]], { nearest: true }), [[[3, 1], [2, 1], [1, 1]]]);
  placed.dispose();
});

test('waypoints: the start, the turns and the goal, walkable in straight lines', () => {
  const placed = gs.placeMap(picture([
    '.......',
    '.#####.',
    '.......',
  ]));
  const path = placed.findPath([0, 0], [6, 2]);
  const waypoints = placed.waypoints(path);
  assert.deepEqual(waypoints[0], [0, 0]);
  assert.deepEqual(waypoints.at(-1), [6, 2]);
  assert.ok(waypoints.length < path.length && waypoints.length >= 3, JSON.stringify(waypoints));
  assert.deepEqual(placed.waypoints(Int32Array.from(path.flat())), waypoints);
  assert.deepEqual(placed.waypoints([[2, 2]]), [[2, 2]]);
  assert.deepEqual(placed.waypoints([]), []);
  assert.equal(placed.waypoints(null), null);
  placed.dispose();
});

test('picture options: near-white floor with a tolerance, colour keys, an agent\'s clearance', () => {
  // A corridor of near-white cells (as a JPEG leaves white) with a dark spot near black.
  const near = picture(['#######', '#.....#', '#######']);
  for (let x = 1; x <= 5; ++x) near.data.set([250, 253, 254], 4 * (7 + x));
  near.data.set([6, 2, 9], 4 * 13);
  assert.equal(gs.placeMap(near).findPath([1, 1], [4, 1]), null, 'the exact rule reads near-white as wall');
  const tolerant = gs.placeMap(near, { tolerance: 10 });
  assert.deepEqual(tolerant.findPath([1, 1], [4, 1]), [[1, 1], [2, 1], [3, 1], [4, 1]]);
  assert.deepEqual(tolerant.findOre([1, 1]), { x: 5, y: 1, direction: 4, side: 'right', ore: [6, 1] });
  assert.equal(tolerant.bitsPerPixel, 24);
  assert.deepEqual(tolerant.getPixel(2, 1), [255, 255, 255], 'the read map holds floor as white');
  assert.deepEqual(tolerant.getPixel(0, 0), [128, 128, 128], 'and wall as grey');
  // A key: green floor.
  const green = picture(['....']);
  green.data.set([0, 200, 0], 4);
  assert.equal(gs.placeMap(green).findPath([0, 0], [3, 0]), null);
  const keyed = gs.placeMap(green, { keys: [{ colour: [0, 200, 0], tolerance: 0, kind: 'floor' }] });
  assert.equal(keyed.findPath([0, 0], [3, 0]).length, 4);
  // Clearance 1: the agent needs a 3 x 3 square of floor.
  const hall = picture(['.......', '.......', '.......', '...#...']);
  const agent = gs.placeMap(hall, { clearance: 1 });
  assert.equal(agent.findPath([1, 1], [5, 1]).length, 5);
  assert.equal(agent.findPath([1, 1], [0, 0]), null, 'a cell at the edge leaves no room');
  assert.equal(agent.findPath([1, 1], [3, 2]), null, 'next to the wall');
  // Every option off: the exact rule, the bytes as placed.
  const plain = gs.placeMap(maze, { tolerance: 0, clearance: 0, keys: [] });
  assert.equal(plain.bitsPerPixel, 1);
  assert.deepEqual(plain.bytes(), maze);
  for (const map of [tolerant, keyed, agent, plain]) map.dispose();
});

test('bytes(): the map as it is now, with every change', () => {
  const map = toBmp(picture(['...', '...']));
  const placed = gs.placeMap(map);
  assert.deepEqual(placed.bytes(), map);
  placed.setPixels([1, 0], [0, 0, 0]);
  const changed = placed.bytes();
  assert.deepEqual(gs.findOre(changed, [0, 0]), placed.findOre([0, 0]));
  assert.notDeepEqual(changed, map);
  placed.dispose();
});

test('wrong arguments of the queries throw, and the map keeps working', () => {
  const placed = gs.placeMap(maze);
  const size = 'it is 41 x 31 cells: x from 0 to 40, y from 0 to 30';
  const table = [
    // what, call, error, message
    ['a tree from outside', () => placed.searchTree([41, 0]), RangeError, `gridseek: start (41, 0) lies outside the map; ${size}`],
    ['a tree of another kind', () => placed.searchTree([1, 1], { kind: 'flow' }), TypeError, "gridseek: kind must be 'path' or 'ore', not flow"],
    ['tree options of text', () => placed.searchTree([1, 1], 'ore'), TypeError, 'gridseek: the tree options must be an object {kind}, not a string'],
    ['a walk to outside', () => placed.searchTree([1, 1]).pathTo([0, 31]), RangeError, `gridseek: goal (0, 31) lies outside the map; ${size}`],
    ['a goal outside', () => placed.findPaths([1, 1], [[1, 1], [-1, 0]]), RangeError, `gridseek: goal 1 (-1, 0) lies outside the map; ${size}`],
    ['goals of three numbers', () => placed.findPaths([1, 1], [1, 1, 2]), TypeError, 'gridseek: goals laid out flat must hold 2 numbers an entry; it holds 3'],
    ['goals of text', () => placed.findPaths([1, 1], '1,1'), TypeError, 'gridseek: goals must be an array of [x, y] points or of their numbers, not a string'],
    ['a goal of three numbers', () => placed.findPaths([1, 1], [[1, 1, 1]]), TypeError, 'gridseek: goals[0] must hold two numbers [x, y]; this one holds 3'],
    ['a fractional goal', () => placed.findPaths([1, 1], [1, 1.5]), RangeError, 'gridseek: goals[1] must be an integer, not 1.5'],
    ['a pair of one point', () => placed.findMany([[[1, 1]]]), TypeError, 'gridseek: pairs[0] must be a pair [start, goal] of points'],
    ['pairs of six numbers', () => placed.findMany([1, 1, 2, 2, 3, 3]), TypeError, 'gridseek: pairs laid out flat must hold 4 numbers an entry; it holds 6'],
    ['a batch start outside', () => placed.findMany([[[1, 1], [2, 1]], [[50, 1], [2, 1]]]), RangeError, `gridseek: start 1 (50, 1) lies outside the map; ${size}`],
    ['nearest of text', () => placed.findPath([1, 1], [2, 1], { nearest: 'yes' }), TypeError, 'gridseek: nearest must be true or false, not a string'],
    ['path options of a number', () => placed.findPath([1, 1], [2, 1], 1), TypeError, 'gridseek: the path options must be an object {nearest}, not a number'],
    ['waypoints of cells apart', () => placed.waypoints([[1, 1], [3, 1]]), RangeError, 'gridseek: path is not a path: cell 1 (3, 1) is not next to cell 0 (1, 1)'],
    ['waypoints of text', () => placed.waypoints('path'), TypeError, 'gridseek: path must be an array of [x, y] points or of their numbers, not a string'],
  ];
  const optionsTable = [
    ['a tolerance of 128', { tolerance: 128 }, RangeError, 'gridseek: tolerance must be a whole number from 0 to 127, not 128'],
    ['a tolerance of text', { tolerance: '5' }, TypeError, 'gridseek: tolerance must be a number, not a string'],
    ['a negative clearance', { clearance: -1 }, RangeError, 'gridseek: clearance must be a whole number from 0 to 65535, not -1'],
    ['a misspelt option', { tolerence: 5 }, TypeError, 'gridseek: placeMap has no option "tolerence" (it takes tolerance, keys and clearance)'],
    ['keys not in an array', { keys: { colour: [0, 0, 0] } }, TypeError, 'gridseek: keys must be an array of {colour, tolerance, kind}, not an object'],
    ['a key of another kind', { keys: [{ colour: [0, 0, 0], kind: 'wall' }] }, TypeError, "gridseek: keys[0].kind must be 'floor' or 'ore', not 'wall'"],
    ['a key without a kind', { keys: [{ colour: [0, 0, 0] }] }, TypeError, "gridseek: keys[0].kind must be 'floor' or 'ore', not undefined"],
    ['a key of an inherited name', { keys: [{ colour: [0, 0, 0], kind: 'toString' }] }, TypeError,
      "gridseek: keys[0].kind must be 'floor' or 'ore', not 'toString'"],
    ['a key colour of two numbers', { keys: [{ colour: [0, 0], kind: 'ore' }] }, TypeError, 'gridseek: keys[0].colour must hold three numbers [r, g, b]; this one holds 2'],
    ['a key tolerance of 256', { keys: [{ colour: [0, 0, 0], tolerance: 256, kind: 'ore' }] }, RangeError,
      'gridseek: keys[0].tolerance must be a whole number from 0 to 255, not 256'],
    ['options of text', 'tolerant', TypeError, "gridseek: placeMap's options must be an object, not a string"],
  ];
  for (const [what, options, kind, message] of optionsTable) table.push([what, () => gs.placeMap(maze, options), kind, message]);
  for (const [what, call, kind, message] of table) {
    assert.throws(call, (error) => {
      assert.equal(error.constructor, kind, `${what}: ${error}`);
      assert.equal(error.message, message, what);
      return true;
    }, what);
  }
  assert.equal(placed.findPath([1, 1], [39, 29]).length, 186);
  placed.dispose();
});
