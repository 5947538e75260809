// Pictures become the BMP the command-line tool makes of the same pixels as
// a PNG file: every colour value under every alpha, composed onto black pixel
// for pixel as the tool composes them. The tool's picture of the map (drawn
// at one pixel a cell, in a one-cell frame) is compared with toBmp.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';

import { toBmp } from '../index.js';

const tool = process.env.GRIDSEEK_TOOL ??
  fileURLToPath(new URL('../../build/release/tools/gridseek', import.meta.url));
const skip = existsSync(tool) ? false : `${tool} is missing: build the gridseek tool (target gridseek_cli) or set GRIDSEEK_TOOL`;

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
// An 8-bit RGBA PNG of the picture, no ancillary chunks (so sRGB is assumed).
function png({ width, height, data }) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const rows = Buffer.alloc(height * (1 + 4 * width));
  for (let y = 0; y < height; ++y) rows.set(data.subarray(4 * width * y, 4 * width * (y + 1)), y * (1 + 4 * width) + 1);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// Blue, green, red of pixel (x, y) of an uncompressed 24-bit BMP.
function bmpPixel(bmp, x, y) {
  const v = new DataView(bmp.buffer, bmp.byteOffset, bmp.byteLength);
  const width = v.getInt32(18, true);
  const height = v.getInt32(22, true);
  assert.equal(v.getUint16(28, true), 24);
  const rowSize = Math.ceil((3 * width) / 4) * 4;
  const row = height > 0 ? height - 1 - y : y;
  const at = v.getUint32(10, true) + row * rowSize + 3 * x;
  return [bmp[at], bmp[at + 1], bmp[at + 2]];
}

test('every colour value under every alpha composes as the tool composes a PNG', { skip }, () => {
  const width = 256;
  const height = 256;
  const data = new Uint8Array(width * height * 4);
  for (let a = 0; a < 256; ++a) {
    for (let v = 0; v < 256; ++v) data.set([v, 255 - v, v >> 1, a], 4 * (a * width + v));
  }
  const picture = { width, height, data };
  const dir = mkdtempSync(join(tmpdir(), 'gridseek-js-'));
  try {
    writeFileSync(join(dir, 'map.png'), png(picture));
    // Marks far off the map are left out of the picture.
    const far = '1000000';
    try {
      execFileSync(tool, ['path', join(dir, 'map.png'), far, far, far, far, '--draw', join(dir, 'drawn.bmp'),
        '--scale', '1'], { stdio: 'pipe' });
    } catch (error) {
      if (error.status !== 1) throw error; // 1: no path, as expected
    }
    const drawn = readFileSync(join(dir, 'drawn.bmp'));
    const mine = toBmp(picture);
    const wrong = [];
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const expected = bmpPixel(drawn, x + 1, y + 1);
        const actual = bmpPixel(mine, x, y);
        if (expected.join() !== actual.join()) wrong.push(`(${x}, ${y}): ${actual} instead of ${expected}`);
      }
    }
    assert.equal(wrong.length, 0, `${wrong.length} pixels differ (blue, green, red), first ${wrong.slice(0, 5).join('; ')}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
