// BMP files for the tests. An ordinary 24-bit map (bottom row first, no
// colour table) comes from the package's own writer (bmp.js); every other
// kind is written here byte by byte: any depth of 1 to 32 bits, bottom row
// first or (topRowFirst) top row first. `pixel(x, y)` gives a palette index
// for 1, 4 and 8 bits, a 16-bit value for 16, and [r, g, b] for 24 and 32
// (whose fourth byte is `fourth`).
import { bmp24Length, writeBmp24 } from '../bmp.js';

export function writeBmp({ width, height, bits, pixel, palette = [], topRowFirst = false, fourth = 0 }) {
  if (bits === 24 && !topRowFirst && palette.length === 0) {
    const rgba = new Uint8Array(4 * width * height);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) rgba.set([...pixel(x, y), 255], 4 * (y * width + x));
    }
    const bytes = new Uint8Array(bmp24Length(width, height));
    writeBmp24(bytes, width, height, rgba);
    return bytes;
  }
  const rowSize = Math.ceil((bits * width) / 32) * 4;
  const offset = 54 + 4 * palette.length;
  const bytes = new Uint8Array(offset + rowSize * height);
  const view = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  view.setUint32(2, bytes.length, true);
  view.setUint32(10, offset, true);
  view.setUint32(14, 40, true);
  view.setInt32(18, width, true);
  view.setInt32(22, topRowFirst ? -height : height, true);
  view.setUint16(26, 1, true);
  view.setUint16(28, bits, true);
  view.setUint32(46, palette.length, true);
  palette.forEach(([r, g, b], i) => bytes.set([b, g, r, 0], 54 + 4 * i));
  for (let y = 0; y < height; ++y) {
    const row = offset + (topRowFirst ? y : height - 1 - y) * rowSize;
    for (let x = 0; x < width; ++x) {
      const v = pixel(x, y);
      if (bits < 8) {
        const bit = x * bits;
        bytes[row + (bit >> 3)] |= v << (8 - bits - (bit & 7));
      } else if (bits === 8) {
        bytes[row + x] = v;
      } else if (bits === 16) {
        view.setUint16(row + 2 * x, v, true);
      } else {
        const at = row + (bits / 8) * x;
        bytes.set([v[2], v[1], v[0]], at);
        if (bits === 32) bytes[at + 3] = fourth;
      }
    }
  }
  return bytes;
}

// A picture from text rows: '.' white, '#' grey, 'B' black, each opaque.
export function picture(rows) {
  const height = rows.length;
  const width = height === 0 ? 0 : rows[0].length;
  const data = new Uint8ClampedArray(width * height * 4);
  rows.forEach((row, y) => [...row].forEach((ch, x) => {
    const v = ch === '.' ? 255 : ch === 'B' ? 0 : 128;
    data.set([v, v, v, 255], 4 * (y * width + x));
  }));
  return { width, height, data };
}

// The [r, g, b] of pixel (x, y) of a picture.
export function rgbAt({ width, data }, x, y) {
  const at = 4 * (y * width + x);
  return [data[at], data[at + 1], data[at + 2]];
}
