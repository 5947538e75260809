// Maps placed in the module's memory once: their searches answer exactly as
// the searches on the same map's bytes, painting cells in place answers as
// the same cells painted in the bytes, every misuse throws, and a disposed
// map refuses every further use.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadGridseek, toBmp } from '../index.js';
import { picture, writeBmp } from './bmp-writer.js';

const read = (name) => new Uint8Array(readFileSync(new URL(`../../examples/maps/${name}`, import.meta.url)));
const maze = read('maze.bmp');
const cave = read('cave.bmp');
const field = read('field.bmp');
const wasm = readFileSync(new URL('../gridseek.wasm', import.meta.url));
const gs = await loadGridseek({ wasm });

let seed = 2024;
const random = (n) => {
  seed = (seed * 1103515245 + 12345) >>> 0;
  return (seed >>> 8) % n;
};

// Random walls and black cells: long paths, floods that end somewhere.
function randomPicture(width, height) {
  const data = new Uint8ClampedArray(width * height * 4).fill(255);
  for (let i = 0; i < width * height; ++i) {
    const r = random(100);
    if (r < 25) data.set([128, 128, 128], 4 * i);
    else if (r < 27) data.set([0, 0, 0], 4 * i);
  }
  return { width, height, data };
}

// The first n bytes of a BMP file, its bfSize 0 (which is not checked).
function cut(bytes, n) {
  const head = bytes.slice(0, n);
  new DataView(head.buffer).setUint32(2, 0, true);
  return head;
}

const fieldPixel = (x, y) => {
  const v = new DataView(field.buffer, field.byteOffset);
  const at = v.getUint32(10, true) + (v.getInt32(22, true) - 1 - y) * 192 + 3 * x;
  return [field[at + 2], field[at + 1], field[at]];
};

const maps = [
  // name, the map, width, height, bits per pixel
  ['maze.bmp (1 bit)', maze, 41, 31, 1],
  ['cave.bmp (8 bits)', cave, 48, 32, 8],
  ['field.bmp (24 bits)', field, 64, 40, 24],
  ['field as 32 bits', writeBmp({ width: 64, height: 40, bits: 32, pixel: fieldPixel, fourth: 255 }), 64, 40, 32],
  ['a picture', randomPicture(57, 33), 57, 33, 24],
  ['a picture of one row', picture(['..B...#...']), 10, 1, 24],
  ['top row first', writeBmp({ width: 9, height: 7, bits: 24, pixel: () => [255, 255, 255], topRowFirst: true }), 9, 7, 24],
  ['12-byte header', (() => {
    const core = new Uint8Array(26 + 6 * 12);
    const v = new DataView(core.buffer);
    core.set([0x42, 0x4d]);
    v.setUint32(10, 26, true);
    v.setUint32(14, 12, true);
    v.setUint16(18, 6, true);
    v.setUint16(20, 4, true);
    v.setUint16(22, 1, true);
    v.setUint16(24, 24, true);
    core.fill(255, 26);
    core.set([0, 0, 0], 26 + 12 + 9);
    return new Uint8Array([...core, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
  })(), 6, 4, 24],
];

test('a placed map has its size and depth and answers every search as the searches on its bytes', () => {
  for (const [name, map, width, height, bits] of maps) {
    const placed = gs.placeMap(map);
    assert.deepEqual([placed.width, placed.height, placed.bitsPerPixel], [width, height, bits], name);
    for (let q = 0; q < 40; ++q) {
      const s = [random(width), random(height)];
      const g = q % 9 === 0 ? s : [random(width), random(height)];
      assert.deepEqual(placed.findPath(s, g), gs.findPath(map, s, g), `${name}: path ${s} -> ${g}`);
      assert.deepEqual(placed.findOre(s), gs.findOre(map, s), `${name}: ore from ${s}`);
    }
    placed.dispose();
  }
});

test('notes say what the library makes of a map beyond its cells', () => {
  const white = () => [255, 255, 255];
  const table = [
    [field, []],
    [writeBmp({ width: 3, height: 2, bits: 24, pixel: white, topRowFirst: true }),
      ['the map is stored top row first (negative height): the library reads every cell as black']],
    [writeBmp({ width: 3, height: 2, bits: 16, pixel: () => 0x7fff }),
      ['the map has 16 bits per pixel: no cell reads as white, so none is passable']],
    [toBmp({ width: 0, height: 0, data: new Uint8Array(0) }), ['the map has no pixels: every cell reads as black']],
    [cut(writeBmp({ width: 3, height: 2, bits: 24, pixel: white }), 60),
      ['the file ends before its last pixel: the cells it does not hold read as black']],
  ];
  for (const [map, notes] of table) {
    const placed = gs.placeMap(map);
    assert.deepEqual(placed.notes, notes);
    placed.dispose();
  }
});

test('painting cells in place answers as the same cells painted in the map', () => {
  for (const [name, map, bits] of [['a picture', randomPicture(40, 30), 24], ['field as 32 bits', maps[3][1], 32]]) {
    const placed = gs.placeMap(map);
    // The same picture kept in JavaScript, painted alongside.
    const mirror = bits === 24 ? { width: 40, height: 30, data: map.data.slice() } : null;
    let bytes = bits === 32 ? map.slice() : null;
    const width = placed.width;
    const height = placed.height;
    for (let stroke = 0; stroke < 30; ++stroke) {
      const colour = [[0, 0, 0], [255, 255, 255], [128, 128, 128], [255, 0, 0]][random(4)];
      const n = 1 + random(12);
      const cells = [];
      for (let i = 0; i < n; ++i) cells.push(random(width), random(height));
      placed.setPixels(stroke % 2 === 0 ? cells : Int32Array.from(cells), colour);
      for (let i = 0; i < cells.length; i += 2) {
        const [x, y] = [cells[i], cells[i + 1]];
        assert.deepEqual(placed.getPixel(x, y), colour);
        if (mirror) {
          mirror.data.set(colour, 4 * (y * width + x));
        } else {
          const at = 54 + (height - 1 - y) * width * 4 + 4 * x;
          bytes[at] = colour[2];
          bytes[at + 1] = colour[1];
          bytes[at + 2] = colour[0];
        }
      }
      const expected = mirror ?? bytes;
      const s = [random(width), random(height)];
      const g = [random(width), random(height)];
      assert.deepEqual(placed.findPath(s, g), gs.findPath(expected, s, g), `${name}, stroke ${stroke}: path`);
      assert.deepEqual(placed.findOre(s), gs.findOre(expected, s), `${name}, stroke ${stroke}: ore`);
    }
    if (bits === 32) {
      // The fourth byte stays as it was.
      const v = new DataView(map.buffer);
      assert.equal(map[v.getUint32(10, true) + 3], 255);
    }
    placed.dispose();
  }
});

test('a 32-bit pixel keeps its fourth byte when painted', () => {
  const map = writeBmp({ width: 2, height: 1, bits: 32, pixel: () => [255, 255, 255], fourth: 77 });
  const placed = gs.placeMap(map);
  placed.setPixels([1, 0], [10, 20, 30]);
  assert.deepEqual(placed.getPixel(1, 0), [10, 20, 30]);
  assert.deepEqual(placed.getPixel(0, 0), [255, 255, 255]);
  // findOre from (0, 0): its right neighbour is no longer white, but not black either.
  assert.deepEqual(placed.findOre([0, 0]), gs.findOre(map, [0, 0]));
  placed.dispose();
});

test('misuse of a placed map throws, and the map keeps working', () => {
  const placed = gs.placeMap(picture(['....', '....', '....']));
  const onMaze = gs.placeMap(maze);
  const short = gs.placeMap(cut(writeBmp({ width: 3, height: 2, bits: 24, pixel: () => [255, 255, 255] }), 60));
  const overlapping = (() => {
    // bfOffBits 2: the bottom row's first pixel lies in the file header.
    const bytes = writeBmp({ width: 3, height: 2, bits: 24, pixel: () => [255, 255, 255] });
    new DataView(bytes.buffer).setUint32(10, 2, true);
    return gs.placeMap(bytes);
  })();
  const table = [
    // what, call, error, message
    ['start outside', () => placed.findPath([4, 0], [0, 0]), RangeError,
      'gridseek: start (4, 0) lies outside the map; it is 4 x 3 cells: x from 0 to 3, y from 0 to 2'],
    ['goal outside', () => placed.findPath([0, 0], [0, -1]), RangeError,
      'gridseek: goal (0, -1) lies outside the map; it is 4 x 3 cells: x from 0 to 3, y from 0 to 2'],
    ['ore start outside', () => placed.findOre([-5, -5]), RangeError,
      'gridseek: start (-5, -5) lies outside the map; it is 4 x 3 cells: x from 0 to 3, y from 0 to 2'],
    ['a start of three numbers', () => placed.findPath([0, 0, 0], [1, 1]), TypeError,
      'gridseek: start must hold two numbers [x, y]; this one holds 3'],
    ['a start of text', () => placed.findPath('01', [1, 1]), TypeError, 'gridseek: start must be an array [x, y], not a string'],
    ['no goal', () => placed.findPath([0, 0]), TypeError, 'gridseek: goal must be an array [x, y], not undefined'],
    ['a goal of a DataView', () => placed.findPath([0, 0], new DataView(new ArrayBuffer(8))), TypeError,
      'gridseek: goal must be an array [x, y], not an object'],
    ['a goal of text', () => placed.findPath([0, 0], ['1', 1]), TypeError, 'gridseek: goal[0] must be a number, not string'],
    ['a fractional start', () => placed.findOre([0.5, 1]), RangeError, 'gridseek: start[0] must be an integer, not 0.5'],
    ['paint outside', () => placed.setPixels([0, 0, 4, 1], [0, 0, 0]), RangeError,
      'gridseek: cell 1 (4, 1) lies outside the map; it is 4 x 3 cells: x from 0 to 3, y from 0 to 2'],
    ['paint an odd count', () => placed.setPixels([0, 0, 1], [0, 0, 0]), TypeError,
      'gridseek: xy must be an array or typed array [x0, y0, x1, y1, ...] of an even length'],
    ['paint cells of text', () => placed.setPixels('0011', [0, 0, 0]), TypeError,
      'gridseek: xy must be an array or typed array [x0, y0, x1, y1, ...] of an even length'],
    ['paint a fractional cell', () => placed.setPixels([0, 0.5], [0, 0, 0]), RangeError, 'gridseek: xy[1] must be an integer, not 0.5'],
    ['paint with two channels', () => placed.setPixels([0, 0], [0, 0]), TypeError,
      'gridseek: rgb must hold three numbers [r, g, b]; this one holds 2'],
    ['paint with a number', () => placed.setPixels([0, 0], 0), TypeError, 'gridseek: rgb must be an array [r, g, b], not a number'],
    ['paint with 256', () => placed.setPixels([0, 0], [0, 256, 0]), RangeError, 'gridseek: rgb[1] must be an integer 0..255, not 256'],
    ['paint with text', () => placed.setPixels([0, 0], [0, 0, '0']), TypeError, 'gridseek: rgb[2] must be a number, not string'],
    ['read outside', () => placed.getPixel(0, 3), RangeError,
      'gridseek: cell (0, 3) lies outside the map; it is 4 x 3 cells: x from 0 to 3, y from 0 to 2'],
    ['read a fractional cell', () => placed.getPixel(1.5, 0), RangeError, 'gridseek: x must be an integer, not 1.5'],
    ['read a cell of text', () => placed.getPixel(0, '1'), TypeError, 'gridseek: y must be a number, not string'],
    ['paint a 1-bit map', () => onMaze.setPixels([1, 1], [0, 0, 0]), TypeError,
      'gridseek: setPixels works on 24- and 32-bit maps; this one has 1 bits per pixel (place it as a picture, or its toBmp, to paint it)'],
    ['read a 1-bit map', () => onMaze.getPixel(1, 1), TypeError,
      'gridseek: getPixel works on 24- and 32-bit maps; this one has 1 bits per pixel (place it as a picture, or its toBmp, to paint it)'],
    ['paint a cell the file does not hold', () => short.setPixels([0, 0], [0, 0, 0]), RangeError,
      'gridseek: cell 0 (0, 0) has no bytes in the file, which ends before them'],
    ['read a cell the file does not hold', () => short.getPixel(0, 0), RangeError,
      'gridseek: cell (0, 0) has no bytes in the file, which ends before them'],
    ['paint a cell in the headers', () => overlapping.setPixels([0, 1], [0, 0, 0]), RangeError,
      'gridseek: cell 0 (0, 1) has its bytes inside the file\'s headers (bfOffBits 2)'],
    ['trace with a negative limit', () => placed.tracePath([0, 0], [1, 1], -1), traceError(), null],
  ];
  for (const [what, call, kind, message] of table) {
    assert.throws(call, (error) => {
      assert.equal(error.constructor, kind, what);
      if (message !== null) assert.equal(error.message, message, what);
      return true;
    }, what);
  }
  // Nothing was painted by a call that threw.
  assert.deepEqual(placed.getPixel(0, 0), [255, 255, 255]);
  assert.deepEqual(short.getPixel(0, 1), [255, 255, 255]);
  assert.deepEqual(placed.findPath([0, 0], [3, 2]), gs.findPath(picture(['....', '....', '....']), [0, 0], [3, 2]));
  for (const map of [placed, onMaze, short, overlapping]) map.dispose();
});

const hasTrace = WebAssembly.Module.exports(new WebAssembly.Module(wasm)).some(({ name }) => name === 'trace_path');

// The error a trace with a bad limit throws: RangeError, or, in a module
// without the trace exports, the Error that says so.
function traceError() {
  return hasTrace ? RangeError : Error;
}

test('traces record the expanded cells where the module has the trace exports', () => {
  const placed = gs.placeMap(maze);
  if (!hasTrace) {
    assert.throws(() => placed.tracePath([1, 1], [39, 29]),
      { constructor: Error, message: 'gridseek: tracePath is not available in this module (it does not export trace_path)' });
    assert.throws(() => placed.traceOre([1, 1]),
      { constructor: Error, message: 'gridseek: traceOre is not available in this module (it does not export trace_path)' });
    placed.dispose();
    return;
  }
  for (const limit of [undefined, 0, 1, 10, 1 << 22]) {
    const path = placed.tracePath([1, 1], [39, 29], limit);
    assert.deepEqual(path.result, gs.findPath(maze, [1, 1], [39, 29]));
    assert.ok(path.expanded instanceof Int32Array);
    assert.equal(path.expanded.length, 2 * Math.min(path.total, limit ?? 1 << 22));
    assert.deepEqual([...path.expanded.subarray(0, 2)], path.total > 0 && limit !== 0 ? [1, 1] : []);
    const ore = placed.traceOre([1, 1], limit);
    assert.deepEqual(ore.result, gs.findOre(maze, [1, 1]));
    assert.equal(ore.expanded.length, 2 * Math.min(ore.total, limit ?? 1 << 22));
  }
  placed.dispose();
  // The order on small corridors: the ore search takes the start again when
  // its neighbour queues it (the start is not marked before its expansion).
  const corridor = gs.placeMap(picture(['#####', '#...#', '#####']));
  const ending = gs.placeMap(picture(['#######', '#.....#', '#####B#']));
  const table = [
    // what, trace, result, expanded (x, y pairs), total
    ['path along a corridor', () => corridor.tracePath([1, 1], [3, 1]), [[1, 1], [2, 1], [3, 1]], [1, 1, 2, 1], 2],
    ['ore in a closed corridor', () => corridor.traceOre([1, 1]), null, [1, 1, 2, 1, 3, 1, 1, 1], 4],
    ['ore in a corridor with black at its end', () => ending.traceOre([1, 1]),
      { x: 4, y: 1, direction: 3, side: 'lower right', ore: [5, 2] }, [1, 1, 2, 1, 3, 1, 1, 1, 4, 1], 5],
    ['the same, two cells kept', () => ending.traceOre([1, 1], 2),
      { x: 4, y: 1, direction: 3, side: 'lower right', ore: [5, 2] }, [1, 1, 2, 1], 5],
  ];
  for (const [what, trace, result, expanded, total] of table) {
    const t = trace();
    assert.deepEqual(t.result, result, what);
    assert.deepEqual([...t.expanded], expanded, what);
    assert.equal(t.total, total, what);
  }
  corridor.dispose();
  ending.dispose();
});

test('a disposed map refuses every use; other maps are unaffected', () => {
  const one = gs.placeMap(maze);
  const two = gs.placeMap(picture(['...', '...']));
  const expected = one.findPath([1, 1], [39, 29]);
  two.dispose();
  two.dispose();
  const uses = [
    () => two.findPath([0, 0], [1, 1]), () => two.findOre([0, 0]), () => two.setPixels([0, 0], [0, 0, 0]),
    () => two.getPixel(0, 0), () => two.tracePath([0, 0], [1, 1]), () => two.traceOre([0, 0]),
    () => two.width, () => two.height, () => two.bitsPerPixel, () => two.notes,
  ];
  for (const use of uses) {
    assert.throws(use, { constructor: Error, message: 'gridseek: this placed map has been disposed' }, String(use));
  }
  assert.deepEqual(one.findPath([1, 1], [39, 29]), expected);
  assert.deepEqual(gs.findPath(maze, [1, 1], [39, 29]), expected);
  one.dispose();
});

test('describeMap tells what placing a map tells, and where the ore search\'s marks read as ore', () => {
  const white = () => [255, 255, 255];
  // Black and white: red's nearest entry is black, so every mark reads as ore.
  const blackWhite = writeBmp({ width: 4, height: 3, bits: 1, palette: [[0, 0, 0], [255, 255, 255]], pixel: () => 1 });
  // With red in the palette the marks read red, a wall.
  const withRed = writeBmp({ width: 4, height: 3, bits: 1, palette: [[255, 0, 0], [255, 255, 255]], pixel: () => 1 });
  const table = [
    [field, false],
    [writeBmp({ width: 3, height: 2, bits: 24, pixel: white }), false],
    [blackWhite, true],
    [withRed, false],
  ];
  for (const [map, marksReadBlack] of table) {
    const described = gs.describeMap(map);
    const placed = gs.placeMap(map);
    assert.deepEqual([described.width, described.height, described.bitsPerPixel, described.notes],
      [placed.width, placed.height, placed.bitsPerPixel, placed.notes]);
    assert.equal(described.oreMarksReadBlack, marksReadBlack);
    // Where marks read as ore, the flood stops at the first white cell it meets.
    if (marksReadBlack) assert.deepEqual(gs.findOre(map, [1, 1]), placed.findOre([1, 1]));
    placed.dispose();
  }
  assert.throws(() => gs.describeMap(new TextEncoder().encode('hello')), { name: 'MapError' });
});
