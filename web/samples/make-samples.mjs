#!/usr/bin/env node
// Writes the playground's own sample maps (web/samples/NAME.bmp, 24-bit) from
// their text drawings (NAME.txt), one character per cell:
//   .  floor (white)      #  rock (grey)      %  rock of another colour (brown)
//   *  ore (black)        S, G  floor where the page puts the start and the goal
//
//   node web/samples/make-samples.mjs

import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { toBmp } from '../../js/index.js';

const here = path.dirname(fileURLToPath(import.meta.url));

const COLOURS = {
  '.': [255, 255, 255], S: [255, 255, 255], G: [255, 255, 255],
  '#': [128, 128, 128], '%': [150, 104, 62], '*': [0, 0, 0],
};

/** The drawing as a 24-bit BMP, with the cells marked S and G. */
export function drawingToBmp(text) {
  const rows = text.split('\n').filter((row) => row !== '');
  const width = rows[0].length, height = rows.length;
  const data = new Uint8ClampedArray(4 * width * height);
  const marks = {};
  rows.forEach((row, y) => {
    if (row.length !== width) throw new Error(`row ${y} is ${row.length} cells wide, not ${width}`);
    [...row].forEach((ch, x) => {
      const colour = COLOURS[ch];
      if (!colour) throw new Error(`unknown cell ${JSON.stringify(ch)} at (${x}, ${y})`);
      data.set([...colour, 255], 4 * (y * width + x));
      if (ch === 'S' || ch === 'G') marks[ch] = [x, y];
    });
  });
  return { bytes: toBmp({ width, height, data }), width, height, marks };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  for (const name of ['mine']) {
    const { bytes, width, height, marks } = drawingToBmp(readFileSync(path.join(here, `${name}.txt`), 'utf8'));
    writeFileSync(path.join(here, `${name}.bmp`), bytes);
    console.log(`${name}.bmp: ${width} x ${height}, start ${marks.S}, goal ${marks.G}`);
  }
}
