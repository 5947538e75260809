// The package's 24-bit BMP writer: the composition onto black, the headers,
// the row order and padding, and the one-colour maps of the benchmarks.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  BMP_HEADER_BYTES, bmp24Length, bmp24PixelOffset, bmp24RowSize, composeOntoBlack, solidBmp24, writeBmp24,
} from '../bmp.js';
import { toBmp } from '../index.js';

test('composition onto black is round(c * a / 255) for every channel value under every alpha', () => {
  for (let a = 0; a < 256; ++a) {
    for (let c = 0; c < 256; ++c) {
      const exact = Math.round((c * a) / 255);
      if (composeOntoBlack(c, a) !== exact) assert.fail(`c ${c}, a ${a}: ${composeOntoBlack(c, a)} instead of ${exact}`);
    }
  }
  const table = [
    // c, a, composed
    [255, 255, 255], [255, 254, 254], [0, 255, 0], [255, 0, 0], [1, 127, 0], [1, 128, 1], [128, 128, 64], [200, 100, 78],
  ];
  for (const [c, a, composed] of table) assert.equal(composeOntoBlack(c, a), composed, `c ${c}, a ${a}`);
});

// The fields of a BMP's headers, by name.
function headers(bmp) {
  const v = new DataView(bmp.buffer, bmp.byteOffset, bmp.byteLength);
  return {
    magic: String.fromCharCode(bmp[0], bmp[1]), bfSize: v.getUint32(2, true), reserved: v.getUint32(6, true),
    bfOffBits: v.getUint32(10, true), biSize: v.getUint32(14, true), width: v.getInt32(18, true),
    height: v.getInt32(22, true), planes: v.getUint16(26, true), bits: v.getUint16(28, true),
    compression: v.getUint32(30, true), sizeImage: v.getUint32(34, true), xPerMetre: v.getInt32(38, true),
    yPerMetre: v.getInt32(42, true), clrUsed: v.getUint32(46, true), clrImportant: v.getUint32(50, true),
  };
}

test('headers, row size and length, by size of picture', () => {
  const table = [
    // width, height, row size, length
    [1, 1, 4, 58], [2, 3, 8, 78], [3, 2, 12, 78], [4, 1, 12, 66], [5, 5, 16, 134], [0, 0, 0, 58], [0, 7, 0, 58], [7, 0, 24, 58],
  ];
  for (const [width, height, rowSize, length] of table) {
    assert.equal(bmp24RowSize(width), rowSize, `${width} x ${height}`);
    assert.equal(bmp24Length(width, height), length, `${width} x ${height}`);
    const bmp = toBmp({ width, height, data: new Uint8Array(4 * width * height).fill(255) });
    assert.equal(bmp.length, length);
    assert.deepEqual(headers(bmp), {
      magic: 'BM', bfSize: length, reserved: 0, bfOffBits: BMP_HEADER_BYTES, biSize: 40, width, height, planes: 1,
      bits: 24, compression: 0, sizeImage: rowSize * height, xPerMetre: 0, yPerMetre: 0, clrUsed: 0, clrImportant: 0,
    }, `${width} x ${height}`);
    assert.deepEqual(solidBmp24(width, height, [255, 255, 255]), bmp, `${width} x ${height}: one colour`);
  }
});

test('rows go bottom row first, blue, green, red, padded with zeros; every byte is written', () => {
  const width = 3, height = 2;
  const data = Uint8Array.from([
    1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, // top row
    10, 11, 12, 255, 13, 14, 15, 255, 255, 255, 255, 0, // bottom row, its last pixel transparent
  ]);
  const target = new Uint8Array(bmp24Length(width, height)).fill(0xaa);
  writeBmp24(target, width, height, data);
  assert.deepEqual([...target.subarray(BMP_HEADER_BYTES)], [
    12, 11, 10, 15, 14, 13, 0, 0, 0, 0, 0, 0,
    3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0,
  ]);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const at = bmp24PixelOffset(width, height, x, y);
      const i = 4 * (y * width + x);
      assert.deepEqual([...target.subarray(at, at + 3)], [data[i + 2], data[i + 1], data[i]].map((c) => composeOntoBlack(c, data[i + 3])));
    }
  }
  const empty = new Uint8Array(bmp24Length(0, 0)).fill(0xaa);
  writeBmp24(empty, 0, 0, new Uint8Array(0));
  assert.deepEqual([...empty.subarray(BMP_HEADER_BYTES)], [0, 0, 0, 0]);
  assert.throws(() => writeBmp24(new Uint8Array(60), 1, 1, new Uint8Array(4)),
    { name: 'RangeError', message: 'gridseek: a 1 x 1 24-bit BMP takes 58 bytes, not 60' });
});

test('a one-colour map is the BMP of that picture, opaque', () => {
  for (const [width, height, colour] of [[1, 1, [0, 0, 0]], [5, 3, [255, 255, 255]], [6, 4, [10, 20, 30]], [33, 9, [128, 128, 128]]]) {
    const data = new Uint8Array(4 * width * height);
    for (let i = 0; i < width * height; ++i) data.set([...colour, 255], 4 * i);
    assert.deepEqual(solidBmp24(width, height, colour), toBmp({ width, height, data }), `${width} x ${height} of ${colour}`);
  }
});
