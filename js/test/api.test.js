// The package's JavaScript surface: the kinds of map and point it takes, the
// results it gives, how RGBA pictures become maps, and the errors for bad
// input, after each of which the same instance keeps working.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { DIRECTIONS, loadGridseek, toBmp } from '../index.js';
import { picture } from './bmp-writer.js';

const mazeUrl = new URL('../../examples/maps/maze.bmp', import.meta.url);
const maze = readFileSync(mazeUrl);
const cave = readFileSync(new URL('../../examples/maps/cave.bmp', import.meta.url));
const gs = await loadGridseek();
const mazePath = gs.findPath(maze, [1, 1], [39, 29]);

test('the bundled maps give the results the command-line tool documents', () => {
  assert.equal(mazePath.length, 186);
  assert.deepEqual(mazePath.slice(0, 3), [[1, 1], [2, 1], [3, 2]]);
  assert.deepEqual(mazePath.at(-1), [39, 29]);
  assert.deepEqual(gs.findOre(cave, [6, 16]), { x: 38, y: 14, direction: 4, side: 'right', ore: [39, 14] });
});

test('BMP bytes may come as any view of them or as an ArrayBuffer', () => {
  const copy = new Uint8Array(maze.length + 7);
  copy.set(maze, 7);
  const offsetView = copy.subarray(7);
  const own = new Uint8Array(maze).buffer;
  for (const [name, map] of [
    ['Buffer', maze], ['Uint8Array at an offset', offsetView], ['ArrayBuffer', own],
    ['DataView', new DataView(own)], ['Uint8ClampedArray', new Uint8ClampedArray(own)],
  ]) {
    assert.deepEqual(gs.findPath(map, [1, 1], [39, 29]), mazePath, name);
  }
});

test('path results: the start twice for a goal equal to it, null when unreachable', () => {
  assert.deepEqual(gs.findPath(maze, [2, 20], [2, 20]), [[2, 20], [2, 20]]);
  assert.equal(gs.findPath(maze, [1, 1], [0, 0]), null, 'a wall as the goal');
  assert.throws(() => gs.findPath(maze, [1, 1], [-1, 5]), RangeError, 'a goal outside the map');
  const sealed = picture(['.#.', '##.', '...']);
  assert.equal(gs.findPath(sealed, [0, 0], [2, 2]), null);
  assert.deepEqual(gs.findPath(sealed, [2, 0], [0, 2]), [[2, 0], [2, 1], [1, 2], [0, 2]]);
});

test('ore results: every direction code with its side and black pixel; null when the flood runs out', () => {
  const sides = ['lower left', 'below', 'lower right', 'right', 'upper right', 'above', 'upper left', 'left'];
  const offsets = [[-1, 1], [0, 1], [1, 1], [1, 0], [1, -1], [0, -1], [-1, -1], [-1, 0]];
  assert.deepEqual(DIRECTIONS.map(({ code, dx, dy, side }) => [code, dx, dy, side]),
    offsets.map(([dx, dy], d) => [d + 1, dx, dy, sides[d]]));
  offsets.forEach(([dx, dy], d) => {
    // a white 3 x 3 field framed in grey, its black pixel next to the centre
    const rows = ['#####', '#...#', '#...#', '#...#', '#####'].map((r) => [...r]);
    rows[2 + dy][2 + dx] = 'B';
    const result = gs.findOre(picture(rows.map((r) => r.join(''))), [2, 2]);
    // the start is not examined: its black neighbour is found at once
    assert.deepEqual(result, { x: 2, y: 2, direction: d + 1, side: sides[d], ore: [2 + dx, 2 + dy] });
  });
  assert.equal(gs.findOre(picture(['###', '#.#', '###']), [1, 1]), null);
});

test('results are copies: later calls leave them alone', () => {
  const first = gs.findPath(maze, [1, 1], [39, 29]);
  const snapshot = JSON.stringify(first);
  gs.findPath(picture(['...', '...']), [0, 0], [2, 1]);
  gs.findOre(cave, [6, 16]);
  assert.equal(JSON.stringify(first), snapshot);
});

test('pictures: white is passable at alpha 255 only, transparency composes onto black: c * a / 255, rounded', () => {
  // one row: start, a probe pixel, goal; the path needs the probe pixel
  const row = (probe) => ({ width: 3, height: 1, data: new Uint8ClampedArray([255, 255, 255, 255, ...probe, 255, 255, 255, 255]) });
  const passes = (probe) => gs.findPath(row(probe), [0, 0], [2, 0]) !== null;
  // grey around a white start (1, 1) whose right neighbour is the probe pixel
  const grey = [128, 128, 128, 255];
  const readsBlack = (probe) => {
    const data = new Uint8ClampedArray([...grey, ...grey, ...grey, ...grey, 255, 255, 255, 255, ...probe, ...grey, ...grey, ...grey]);
    const ore = gs.findOre({ width: 3, height: 3, data }, [1, 1]);
    return ore !== null && ore.x === 1 && ore.direction === 4;
  };
  const table = [
    // probe pixel RGBA       passable  black
    [[255, 255, 255, 255], true, false],
    [[255, 255, 255, 254], false, false], // 255 * 254 / 255 = 254: not white
    [[255, 255, 255, 253], false, false],
    [[255, 255, 255, 1], false, false],
    [[255, 255, 255, 0], false, true],
    [[254, 255, 255, 255], false, false],
    [[0, 0, 0, 255], false, true],
    [[0, 0, 0, 0], false, true],
    [[1, 1, 1, 255], false, false],
    [[1, 1, 1, 254], false, false], // 254 / 255 rounds to 1
    [[1, 1, 1, 128], false, false], // 128 / 255 rounds to 1
    [[1, 1, 1, 127], false, true], // 127 / 255 rounds to 0
    [[128, 0, 0, 1], false, false], // 128 / 255 rounds to 1
    [[127, 0, 0, 1], false, true],
    [[255, 0, 0, 1], false, false],
    [[64, 64, 64, 2], false, false], // 128 / 255 rounds to 1
    [[63, 63, 63, 2], false, true], // 126 / 255 rounds to 0
  ];
  for (const [probe, passable, black] of table) {
    assert.equal(passes(probe), passable, `passable: ${probe}`);
    assert.equal(readsBlack(probe), black, `reads black: ${probe}`);
  }
});

test('random pictures search exactly as the 24-bit BMP they compose to', () => {
  let seed = 12345;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  const levels = [0, 1, 127, 128, 200, 254, 255];
  for (let round = 0; round < 60; ++round) {
    const width = 1 + random(23);
    const height = 1 + random(17);
    const data = new Uint8Array(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
      const kind = random(10);
      const a = random(5) === 0 ? levels[random(levels.length)] : 255;
      const c = kind < 6 ? [255, 255, 255] : kind < 7 ? [0, 0, 0] : [levels[random(7)], levels[random(7)], levels[random(7)]];
      data.set([...c, a], 4 * i);
    }
    const image = { width, height, data };
    const bmp = toBmp(image);
    // The same result, or the same error for a start outside the map.
    const outcome = (search) => {
      try {
        return search();
      } catch (error) {
        return `${error.name}: ${error.message}`;
      }
    };
    for (let q = 0; q < 4; ++q) {
      const s = [random(width + 2) - 1, random(height + 2) - 1];
      const g = [random(width), random(height)];
      assert.deepEqual(outcome(() => gs.findPath(image, s, g)), outcome(() => gs.findPath(bmp, s, g)),
        `round ${round}: path ${s} -> ${g}`);
      assert.deepEqual(outcome(() => gs.findOre(image, s)), outcome(() => gs.findOre(bmp, s)), `round ${round}: ore from ${s}`);
    }
  }
});

test('bad input throws TypeError or RangeError, and the instance keeps working', () => {
  const good = picture(['...', '...']);
  const pixels = (n) => new Uint8ClampedArray(n);
  const badMaps = [
    [undefined, TypeError], [null, TypeError], [42, TypeError], ['map.bmp', TypeError], [[66, 77], TypeError],
    [{}, TypeError], [{ width: 1, height: 1 }, TypeError],
    [{ width: 1, height: 1, data: [255, 255, 255, 255] }, TypeError],
    [{ width: 1, height: 1, data: new Uint16Array(4) }, TypeError],
    [{ width: '1', height: 1, data: pixels(4) }, TypeError],
    [{ width: 1, height: null, data: pixels(4) }, TypeError],
    [{ width: 0, height: 1, data: pixels(0) }, RangeError],
    [{ width: 1.5, height: 2, data: pixels(12) }, RangeError],
    [{ width: -1, height: 1, data: pixels(4) }, RangeError],
    [{ width: 2, height: 2, data: pixels(15) }, RangeError],
    [{ width: 2, height: 2, data: pixels(17) }, RangeError],
    [{ width: 65536, height: 65536, data: pixels(4) }, RangeError],
  ];
  for (const [map, kind] of badMaps) {
    assert.throws(() => gs.findPath(map, [0, 0], [1, 1]), kind, `map ${JSON.stringify(map)?.slice(0, 60)}`);
    assert.throws(() => gs.findOre(map, [0, 0]), kind);
  }
  const badPoints = [
    [undefined, TypeError], [null, TypeError], [5, TypeError], [[1], TypeError], [[1, 2, 3], TypeError],
    [{ x: 1, y: 2 }, TypeError], [{ 0: 1, 1: 2, length: 2 }, TypeError], [['1', 2], TypeError], [[1n, 2], TypeError],
    [[1, undefined], TypeError], [[1.5, 0], RangeError], [[NaN, 0], RangeError], [[0, Infinity], RangeError],
    [[2 ** 31, 0], RangeError], [[0, -(2 ** 31) - 1], RangeError], [[2 ** 53, 0], RangeError],
  ];
  for (const [point, kind] of badPoints) {
    const text = String(point);
    assert.throws(() => gs.findPath(good, point, [1, 1]), kind, `start ${text}`);
    assert.throws(() => gs.findPath(good, [1, 1], point), kind, `goal ${text}`);
    assert.throws(() => gs.findOre(good, point), kind, `ore start ${text}`);
  }
  assert.throws(() => gs.findPath(good, [2 ** 31 - 1, -(2 ** 31)], [2 ** 31 - 1, -(2 ** 31)]), RangeError);
  assert.deepEqual(gs.findPath(good, new Int32Array([0, 0]), [2, 1]), gs.findPath(good, [0, 0], [2, 1]));
  assert.deepEqual(gs.findPath(maze, [1, 1], [39, 29]), mazePath);
});

test('loadGridseek takes the module as a path, a URL, bytes or a compiled module', async () => {
  const wasmUrl = new URL('../gridseek.wasm', import.meta.url);
  const bytes = readFileSync(wasmUrl);
  for (const [name, wasm] of [
    ['file path', fileURLToPath(wasmUrl)], ['URL', wasmUrl], ['file: URL string', wasmUrl.href],
    ['bytes', bytes], ['ArrayBuffer', new Uint8Array(bytes).buffer], ['module', new WebAssembly.Module(bytes)],
  ]) {
    const other = await loadGridseek({ wasm });
    assert.deepEqual(other.findPath(maze, [1, 1], [39, 29]), mazePath, name);
  }
  await assert.rejects(loadGridseek({ wasm: 42 }), TypeError);
  await assert.rejects(loadGridseek('gridseek.wasm'), TypeError);
  await assert.rejects(loadGridseek({ wasm: new Uint8Array([0, 97, 115, 109]) }), WebAssembly.CompileError);
});

test('the searches work detached from their object', () => {
  const { findPath, findOre } = gs;
  assert.deepEqual(findPath(maze, [1, 1], [39, 29]), mazePath);
  assert.equal(findOre(cave, [6, 16]).direction, 4);
});
