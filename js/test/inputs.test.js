// What a user sees for each kind of input the library itself would answer
// quietly: bytes that are not a map, cells outside the map, coordinates past
// the 16-bit words of the result records, maps without cells. The same for
// the one-call searches and for placed maps.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { DIRECTIONS, loadGridseek, MapError, toBmp } from '../index.js';
import { writeBmp } from './bmp-writer.js';
import { encodePng } from './png-writer.js';

const maze = new Uint8Array(readFileSync(new URL('../../examples/maps/maze.bmp', import.meta.url)));
const gs = await loadGridseek();

// The three ways into a search: the one-call searches and a placed map's.
const ways = {
  path: (map, start, goal) => gs.findPath(map, start, goal),
  ore: (map, start) => gs.findOre(map, start),
  placedPath: (map, start, goal) => {
    const placed = gs.placeMap(map);
    try {
      return placed.findPath(start, goal);
    } finally {
      placed.dispose();
    }
  },
  placedOre: (map, start) => {
    const placed = gs.placeMap(map);
    try {
      return placed.findOre(start);
    } finally {
      placed.dispose();
    }
  },
};

const bytes = (...parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
};
const text = (s) => new TextEncoder().encode(s);
const white = { width: 3, height: 2, data: new Uint8ClampedArray(24).fill(255) };
const compressed = (() => {
  const b = toBmp(white);
  new DataView(b.buffer).setUint32(30, 1, true);
  return b;
})();

const notAMap = 'gridseek: the map is not a BMP file the library reads: ';
const mapErrors = [
  // what, the bytes, the reason the message gives
  ['a PNG file', encodePng(white), 'it is a PNG picture, not a BMP file (convert it to BMP first)'],
  ['a JPEG file', bytes([0xff, 0xd8, 0xff, 0xe0], new Uint8Array(60)), 'it is a JPEG picture, not a BMP file (convert it to BMP first)'],
  ['a cut-off BMP', maze.subarray(0, 100), 'it is cut off: its header says 310 bytes (bfSize), but only 100 are there'],
  ['text', text('hello'), 'it is only 5 bytes long (a BMP file needs at least 54)'],
  ['longer text', text('hello, world: this is a text file and not a map at all, as you can see'), 'it does not start with "BM"'],
  ['no bytes', new Uint8Array(0), 'it is empty'],
  ['an ArrayBuffer of no bytes', new ArrayBuffer(0), 'it is empty'],
  ['"BM" and zeros', bytes(text('BM'), new Uint8Array(60)), 'its info header is 0 bytes (only 40 and 12 are supported)'],
  ['a compressed BMP', compressed, 'it is compressed (biCompression 1; only 0 is supported)'],
];

test('bytes that are not a map the library reads throw MapError with its reason', () => {
  for (const [what, map, reason] of mapErrors) {
    for (const [way, search] of Object.entries(ways)) {
      assert.throws(() => search(map, [1, 1], [2, 1]), (error) => {
        assert.ok(error instanceof MapError && error instanceof Error, `${what}, ${way}: ${error}`);
        assert.equal(error.name, 'MapError');
        assert.equal(error.message, notAMap + reason, `${what}, ${way}`);
        return true;
      });
    }
    assert.throws(() => gs.placeMap(map), { name: 'MapError', message: notAMap + reason });
  }
});

// 40000 x 1 white: paths across x = 32768.
const wide = (width, height = 1) => ({ width, height, data: new Uint8ClampedArray(width * height * 4).fill(255) });
// A corridor at y = 1 from x = 1 to 74999 of a 75002 x 3 map, walled in grey, black at (75000, 1): the flood from
// (35000, 1) ends at (74999, 1), 39999 columns to the right, where the record of 寻矿 holds 74999 - 65536.
const corridor = writeBmp({
  width: 75002, height: 3, bits: 4, palette: [[128, 128, 128], [255, 255, 255], [0, 0, 0]],
  pixel: (x, y) => (y !== 1 || x === 0 || x === 75001 ? 0 : x === 75000 ? 2 : 1),
});
const mazeSize = 'it is 41 x 31 cells: x from 0 to 40, y from 0 to 30';
const none = 'it is 0 x 0 cells, so it has none';
const emptyPicture = { width: 0, height: 0, data: new Uint8ClampedArray(0) };
const noWidth = toBmp({ width: 0, height: 5, data: new Uint8Array(0) });
const ore = (x, y, direction) => {
  const { dx, dy, side } = DIRECTIONS[direction - 1];
  return { x, y, direction, side, ore: [x + dx, y + dy] };
};
const cells = (from, to, y) => Array.from({ length: to - from + 1 }, (_, i) => [from + i, y]);

const calls = [
  // what, search (path or ore), map, start, goal, what the user sees: a result, or [error class, message]
  ['a start left of and above the map', 'path', maze, [-1, -1], [39, 29],
    [RangeError, `gridseek: start (-1, -1) lies outside the map; ${mazeSize}`]],
  ['a goal right of the map', 'path', maze, [1, 1], [41, 0], [RangeError, `gridseek: goal (41, 0) lies outside the map; ${mazeSize}`]],
  ['a goal below the map', 'path', maze, [1, 1], [1, 31], [RangeError, `gridseek: goal (1, 31) lies outside the map; ${mazeSize}`]],
  ['an ore search from outside', 'ore', maze, [-5, -5], null, [RangeError, `gridseek: start (-5, -5) lies outside the map; ${mazeSize}`]],
  ['a start at the 32-bit extremes', 'ore', maze, [2 ** 31 - 1, -(2 ** 31)], null,
    [RangeError, `gridseek: start (2147483647, -2147483648) lies outside the map; ${mazeSize}`]],
  ['a path across x = 32768', 'path', wide(40000), [32765, 0], [32770, 0], cells(32765, 32770, 0)],
  ['a path far past 65536', 'path', wide(70000), [69990, 0], [69999, 0], cells(69990, 69999, 0)],
  ['an ore cell at x = 65535', 'ore', wide(65536), [65535, 0], null, ore(65535, 0, 1)],
  ['an ore cell past 65536, near the start', 'ore', wide(70000), [69990, 0], null, ore(69990, 0, 1)],
  ['an ore cell past 65536, 39999 columns from the start', 'ore', corridor, [35000, 1], null, ore(74999, 1, 4)],
  ['a 0 x 0 picture', 'path', emptyPicture, [0, 0], [0, 0], [RangeError, `gridseek: start (0, 0) lies outside the map; ${none}`]],
  ['a 0 x 0 picture, ore', 'ore', emptyPicture, [0, 0], null, [RangeError, `gridseek: start (0, 0) lies outside the map; ${none}`]],
  ['the BMP of a 0 x 0 picture', 'ore', toBmp(emptyPicture), [0, 0], null,
    [RangeError, `gridseek: start (0, 0) lies outside the map; ${none}`]],
  ['a BMP 0 pixels wide', 'path', noWidth, [0, 1], [0, 1],
    [RangeError, 'gridseek: start (0, 1) lies outside the map; it is 0 x 5 cells, so it has none']],
  ['a BMP of negative width', 'ore', (() => {
    const b = writeBmp({ width: 2, height: 2, bits: 24, pixel: () => [255, 255, 255] });
    new DataView(b.buffer).setInt32(18, -2, true);
    return b;
  })(), [0, 0], null, [RangeError, 'gridseek: start (0, 0) lies outside the map; its header gives a width of -2, so it has no cells']],
  ['a BMP stored top row first: rows as many as its height, all read as black', 'ore',
    writeBmp({ width: 4, height: 3, bits: 24, pixel: () => [255, 255, 255], topRowFirst: true }), [3, 2], null, ore(3, 2, 1)],
];

test('cells outside the map throw RangeError; results carry exact coordinates; maps without cells have none', () => {
  for (const [what, search, map, start, goal, expected] of calls) {
    for (const way of search === 'path' ? [ways.path, ways.placedPath] : [ways.ore, ways.placedOre]) {
      if (Array.isArray(expected) && typeof expected[0] === 'function') {
        const [kind, message] = expected;
        assert.throws(() => way(map, start, goal), (error) => {
          assert.equal(error.constructor, kind, `${what}: ${error}`);
          assert.equal(error.message, message, what);
          return true;
        });
      } else {
        assert.deepEqual(way(map, start, goal), expected, what);
      }
    }
  }
});

test('a picture without pixels becomes a BMP the library reads, with no cells', () => {
  const bmp = toBmp(emptyPicture);
  assert.equal(bmp.length, 58);
  const placed = gs.placeMap(bmp);
  assert.deepEqual([placed.width, placed.height, placed.notes], [0, 0, ['the map has no pixels: every cell reads as black']]);
  placed.dispose();
  const row = gs.placeMap({ width: 5, height: 0, data: new Uint8Array(0) });
  assert.deepEqual([row.width, row.height], [5, 0]);
  assert.throws(() => row.findOre([0, 0]), { name: 'RangeError', message: 'gridseek: start (0, 0) lies outside the map; it is 5 x 0 cells, so it has none' });
  row.dispose();
});

// A 4 x 3 map, grey but for the probe pixel at (2, 1), right of the start (1, 1);
// the probe's neighbours all lie in the map.
function probeMap(bits, probe, { palette = [], topRowFirst = false, fourth = 0, used } = {}) {
  const grey = bits === 16 ? 0x4210 : bits <= 8 ? 0 : [128, 128, 128];
  const map = writeBmp({ width: 4, height: 3, bits, palette, topRowFirst, fourth, pixel: (x, y) => (x === 2 && y === 1 ? probe : grey) });
  if (used !== undefined) new DataView(map.buffer).setUint32(46, used, true);
  return map;
}
function probePicture(rgba) {
  const data = new Uint8ClampedArray(48);
  for (let i = 0; i < 12; ++i) data.set([128, 128, 128, 255], 4 * i);
  data.set(rgba, 4 * 6);
  return { width: 4, height: 3, data };
}
const greyWhiteBlack = [[128, 128, 128], [255, 255, 255], [0, 0, 0]];

test('what reads passable and what reads as ore, by kind of map (the table of the README)', () => {
  const table = [
    // what, map, passable, the ore search from the centre finds the probe (direction 4), or another answer
    ['24 bits white', probeMap(24, [255, 255, 255]), true, null],
    ['24 bits black', probeMap(24, [0, 0, 0]), false, 4],
    ['24 bits nearly white', probeMap(24, [255, 254, 255]), false, null],
    ['32 bits white, fourth byte 0', probeMap(32, [255, 255, 255]), true, null],
    ['32 bits white, fourth byte 77', probeMap(32, [255, 255, 255], { fourth: 77 }), true, null],
    ['32 bits black, fourth byte 255', probeMap(32, [0, 0, 0], { fourth: 255 }), false, 4],
    ['8 bits, a white entry', probeMap(8, 1, { palette: greyWhiteBlack }), true, null],
    ['8 bits, a black entry', probeMap(8, 2, { palette: greyWhiteBlack }), false, 4],
    ['8 bits, a value past the colour count', probeMap(8, 3, { palette: greyWhiteBlack }), false, 4],
    ['4 bits, a white entry', probeMap(4, 1, { palette: greyWhiteBlack }), true, null],
    ['1 bit, a white entry', probeMap(1, 1, { palette: greyWhiteBlack.slice(0, 2) }), true, null],
    ['16 bits, every field full', probeMap(16, 0x7fff), false, null],
    ['16 bits, red, green and blue 0', probeMap(16, 0), false, 4],
    ['16 bits, only the top bit', probeMap(16, 0x8000), false, 4],
    ['top row first, white', probeMap(24, [255, 255, 255], { topRowFirst: true }), false, { x: 1, y: 1, direction: 1 }],
    ['picture, white', probePicture([255, 255, 255, 255]), true, null],
    ['picture, white at alpha 254', probePicture([255, 255, 255, 254]), false, null],
    ['picture, white at alpha 253', probePicture([255, 255, 255, 253]), false, null],
    ['picture, black', probePicture([0, 0, 0, 255]), false, 4],
    ['picture, transparent white', probePicture([255, 255, 255, 0]), false, 4],
    ['picture, dark grey at alpha 254', probePicture([1, 1, 1, 254]), false, null],
    ['picture, dark grey at alpha 127', probePicture([1, 1, 1, 127]), false, 4],
    ['picture, dark grey at alpha 128', probePicture([1, 1, 1, 128]), false, null],
    ['picture, dark grey, opaque', probePicture([1, 1, 1, 255]), false, null],
  ];
  for (const [what, map, passable, ore] of table) {
    assert.equal(gs.findPath(map, [1, 1], [2, 1]) !== null, passable, `${what}: passable`);
    const found = gs.findOre(map, [1, 1]);
    if (ore === null) assert.equal(found, null, `${what}: no ore`);
    else if (typeof ore === 'number') assert.deepEqual([found?.x, found?.y, found?.direction], [1, 1, ore], `${what}: ore`);
    else assert.deepEqual([found?.x, found?.y, found?.direction], [ore.x, ore.y, ore.direction], `${what}: ore`);
  }
  // Outside the map reads black: a one-cell white map is ore all round.
  assert.deepEqual(gs.findOre({ width: 1, height: 1, data: new Uint8Array([255, 255, 255, 255]) }, [0, 0]), ore(0, 0, 1));
});
