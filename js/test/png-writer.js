// A minimal PNG writer for tests: an 8-bit RGBA image, one IDAT, no
// filtering, and only the ancillary chunks asked for (e.g. a gAMA or sRGB
// chunk, which gridseek's readers ignore).
import { deflateSync } from 'node:zlib';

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

function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}

/**
 * An 8-bit RGBA PNG of {width, height, data}; `ancillary` lists [type, body]
 * chunks that go before the image data.
 */
export function encodePng({ width, height, data }, ancillary = []) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter method, no interlace
  const rows = Buffer.alloc((4 * width + 1) * height);
  for (let y = 0; y < height; ++y) rows.set(data.subarray(4 * width * y, 4 * width * (y + 1)), (4 * width + 1) * y + 1);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    ...ancillary.map(([type, body]) => chunk(type, Buffer.from(body))),
    chunk('IDAT', deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}

// Ancillary chunks that ask a reader to correct the samples (gamma 1/2.2 and
// 1.0, sRGB), and none: gridseek's readers take the samples as stored under
// each of them.
const be32 = (v) => [v >>> 24, (v >>> 16) & 0xff, (v >>> 8) & 0xff, v & 0xff];
export const colourSpaceChunkSets = [
  ['no ancillary chunks', []],
  ['gAMA 1/2.2', [['gAMA', be32(45455)]]],
  ['gAMA 1.0', [['gAMA', be32(100000)]]],
  ['sRGB', [['sRGB', [0]]]],
];

/** A 256 x 256 RGBA picture: every value 0..255 of each channel (along x) under every alpha (along y). */
export function everyValueUnderEveryAlpha() {
  const width = 256, height = 256;
  const data = new Uint8Array(4 * width * height);
  for (let a = 0; a < 256; ++a) {
    for (let v = 0; v < 256; ++v) data.set([v, 255 - v, v >> 1, a], 4 * (a * width + v));
  }
  return { width, height, data };
}
