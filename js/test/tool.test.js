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
import { colourSpaceChunkSets, encodePng, everyValueUnderEveryAlpha } from './png-writer.js';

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

test('every colour value under every alpha composes as the tool composes a PNG', { skip }, async (t) => {
  const picture = everyValueUnderEveryAlpha();
  const { width, height } = picture;
  const mine = toBmp(picture);
  const dir = mkdtempSync(join(tmpdir(), 'gridseek-js-'));
  try {
    for (const [name, chunks] of colourSpaceChunkSets) {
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
