// Pictures become the BMP the command-line tool makes of the same pixels as
// a PNG file: every colour value under every alpha, each channel composed
// onto black as round(c * a / 255), whatever colour-space chunks the PNG
// carries. The tool's picture of the map (drawn at one pixel a cell, in a
// one-cell frame) is compared with toBmp.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { toBmp } from '../index.js';
import { encodePng } from './png-writer.js';

const tool = process.env.GRIDSEEK_TOOL ??
  fileURLToPath(new URL('../../build/release/tools/gridseek', import.meta.url));
const skip = existsSync(tool) ? false : `${tool} is missing: build the gridseek tool (target gridseek_cli) or set GRIDSEEK_TOOL`;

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

// The PNG's ancillary chunks: none, and each that asks a reader to correct
// the samples (gamma 1/2.2 and 1.0, sRGB), which the tool leaves as stored.
const be32 = (v) => [v >>> 24, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];
const chunkSets = [
  ['no ancillary chunks', []],
  ['gAMA 1/2.2', [['gAMA', be32(45455)]]],
  ['gAMA 1.0', [['gAMA', be32(100000)]]],
  ['sRGB', [['sRGB', [0]]]],
];

test('every colour value under every alpha composes as the tool composes a PNG', { skip }, async (t) => {
  const width = 256;
  const height = 256;
  const data = new Uint8Array(width * height * 4);
  for (let a = 0; a < 256; ++a) {
    for (let v = 0; v < 256; ++v) data.set([v, 255 - v, v >> 1, a], 4 * (a * width + v));
  }
  const picture = { width, height, data };
  const mine = toBmp(picture);
  const dir = mkdtempSync(join(tmpdir(), 'gridseek-js-'));
  try {
    for (const [name, chunks] of chunkSets) {
      await t.test(name, () => {
        const png = join(dir, 'map.png');
        const drawnFile = join(dir, 'drawn.bmp');
        writeFileSync(png, encodePng(picture, chunks));
        // Marks far off the map are left out of the picture.
        const far = '1000000';
        try {
          execFileSync(tool, ['path', png, far, far, far, far, '--draw', drawnFile, '--scale', '1'], { stdio: 'pipe' });
        } catch (error) {
          if (error.status !== 1) throw error; // 1: no path, as expected
        }
        const drawn = readFileSync(drawnFile);
        const wrong = [];
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            const expected = bmpPixel(drawn, x + 1, y + 1);
            const actual = bmpPixel(mine, x, y);
            if (expected.join() !== actual.join()) wrong.push(`(${x}, ${y}): ${actual} instead of ${expected}`);
          }
        }
        assert.equal(wrong.length, 0, `${wrong.length} pixels differ (blue, green, red), first ${wrong.slice(0, 5).join('; ')}`);
      });
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
