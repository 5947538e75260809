// A map, its start and goal and the chosen search, written into a link's
// fragment (#...) and read back, so that the page opened from the link
// searches exactly the bytes the sender's page searched.
//
// The map travels in one of these forms, each compressed or not:
//   bmp      the BMP file's bytes, opened as a file (for a BMP searched as it
//            is stored, whose bytes a picture cannot reproduce)
//   indexed  a palette and one byte per cell
//   packed   a palette and 1, 2, 4 or 8 bits per cell, rows run together
//   runs     a palette and runs of one colour: (palette index, length) in row order
// A picture form rebuilds the picture, which the page hands to the library
// as the 24-bit BMP toBmp makes of it: the same bytes the sender searched
// whenever the sender searched a picture, or a file that toBmp wrote.
// The page makes every form that is exact for the map and keeps the
// shortest (docs/playground.md gives the sizes on the samples).
//
// Works in browsers and in Node 18 or later (CompressionStream).

import { toBmp } from '../js/index.js';
import { ReadingError, readReading, writeReading } from './picture-reading.js';

/** The longest link the page offers; a longer one gets a file instead. */
export const LINK_LIMIT = 32000;

/** The sides a link may carry (the page's own limit). */
const MAX_SIDE = 4096;

export const FORMS = ['bmp', 'indexed', 'packed', 'runs'];
export const COMPRESSIONS = ['none', 'deflate-raw', 'deflate', 'gzip'];

export class LinkError extends Error {
  constructor(message) {
    super(message);
    this.name = 'LinkError';
  }
}

// --- bytes -------------------------------------------------------------------------

class ByteWriter {
  constructor(capacity = 1024) {
    this.bytes = new Uint8Array(capacity);
    this.length = 0;
  }

  reserve(n) {
    if (this.length + n <= this.bytes.length) return;
    let capacity = this.bytes.length * 2;
    while (capacity < this.length + n) capacity *= 2;
    const grown = new Uint8Array(capacity);
    grown.set(this.bytes.subarray(0, this.length));
    this.bytes = grown;
  }

  byte(v) {
    this.reserve(1);
    this.bytes[this.length++] = v;
  }

  /** An unsigned integer, 7 bits a byte, low bits first. */
  varint(v) {
    this.reserve(5);
    while (v >= 0x80) {
      this.bytes[this.length++] = (v & 0x7f) | 0x80;
      v >>>= 7;
    }
    this.bytes[this.length++] = v;
  }

  array(a) {
    this.reserve(a.length);
    this.bytes.set(a, this.length);
    this.length += a.length;
  }

  done() {
    return this.bytes.slice(0, this.length);
  }
}

class ByteReader {
  constructor(bytes) {
    this.bytes = bytes;
    this.at = 0;
  }

  byte() {
    if (this.at >= this.bytes.length) throw new LinkError('the link’s map ends early');
    return this.bytes[this.at++];
  }

  varint() {
    let v = 0;
    for (let shift = 0; shift < 35; shift += 7) {
      const b = this.byte();
      v += (b & 0x7f) * 2 ** shift;
      if (b < 0x80) return v;
    }
    throw new LinkError('the link’s map holds a number too long');
  }

  take(n) {
    if (this.at + n > this.bytes.length) throw new LinkError('the link’s map ends early');
    const part = this.bytes.subarray(this.at, this.at + n);
    this.at += n;
    return part;
  }
}

// --- the picture forms -------------------------------------------------------------

/**
 * The picture's colours in order of first appearance and each cell's index
 * into them, or null with more than 256 colours.
 */
export function paletteOf({ width, height, data }) {
  const indexes = new Uint8Array(width * height);
  const palette = [];
  const lookup = new Map();
  let lastKey = -1;
  let lastIndex = 0;
  for (let i = 0, at = 0; i < indexes.length; i++, at += 4) {
    const key = (data[at] << 16) | (data[at + 1] << 8) | data[at + 2];
    if (key !== lastKey) {
      let index = lookup.get(key);
      if (index === undefined) {
        if (palette.length === 256) return null;
        index = palette.length;
        lookup.set(key, index);
        palette.push(key);
      }
      lastKey = key;
      lastIndex = index;
    }
    indexes[i] = lastIndex;
  }
  return { palette, indexes };
}

function bitsFor(colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

function writeHead(out, width, height, palette) {
  out.varint(width);
  out.varint(height);
  out.byte(palette.length - 1);
  for (const key of palette) {
    out.byte(key >> 16);
    out.byte((key >> 8) & 255);
    out.byte(key & 255);
  }
}

function encodeForm(form, width, height, { palette, indexes }) {
  const cells = width * height;
  const out = new ByteWriter(form === 'indexed' ? cells + 800 : 1024);
  writeHead(out, width, height, palette);
  if (form === 'indexed') {
    out.array(indexes);
  } else if (form === 'packed') {
    const bits = bitsFor(palette.length);
    const packed = new Uint8Array(Math.ceil((cells * bits) / 8));
    const perByte = 8 / bits;
    for (let i = 0; i < cells; i++) {
      packed[(i / perByte) | 0] |= indexes[i] << (8 - bits - (i % perByte) * bits);
    }
    out.array(packed);
  } else {
    for (let i = 0; i < cells;) {
      const index = indexes[i];
      let j = i + 1;
      while (j < cells && indexes[j] === index) j++;
      out.byte(index);
      out.varint(j - i - 1);
      i = j;
    }
  }
  return out.done();
}

function decodeForm(form, bytes) {
  const input = new ByteReader(bytes);
  const width = input.varint();
  const height = input.varint();
  if (!(width >= 1 && height >= 1 && width <= MAX_SIDE && height <= MAX_SIDE)) {
    throw new LinkError(`the link’s map is ${width} × ${height}; a map is 1 to ${MAX_SIDE} cells a side`);
  }
  const colours = input.byte() + 1;
  const rgb = input.take(3 * colours);
  const cells = width * height;
  const indexes = new Uint8Array(cells);
  if (form === 'indexed') {
    indexes.set(input.take(cells));
  } else if (form === 'packed') {
    const bits = bitsFor(colours);
    const perByte = 8 / bits;
    const packed = input.take(Math.ceil((cells * bits) / 8));
    const mask = (1 << bits) - 1;
    for (let i = 0; i < cells; i++) {
      indexes[i] = (packed[(i / perByte) | 0] >> (8 - bits - (i % perByte) * bits)) & mask;
    }
  } else {
    for (let i = 0; i < cells;) {
      const index = input.byte();
      const length = input.varint() + 1;
      if (i + length > cells) throw new LinkError('the link’s map has more cells than its size');
      indexes.fill(index, i, i + length);
      i += length;
    }
  }
  if (input.at !== bytes.length) throw new LinkError('the link’s map has bytes past its cells');
  const data = new Uint8ClampedArray(4 * cells);
  for (let i = 0, at = 0; i < cells; i++, at += 4) {
    const c = indexes[i];
    if (c >= colours) throw new LinkError('the link’s map names a colour it does not have');
    data[at] = rgb[3 * c];
    data[at + 1] = rgb[3 * c + 1];
    data[at + 2] = rgb[3 * c + 2];
    data[at + 3] = 255;
  }
  return { width, height, data };
}

// --- compression -------------------------------------------------------------------

async function throughStream(bytes, stream) {
  const response = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await response.arrayBuffer());
}

export function compress(bytes, compression) {
  if (compression === 'none') return Promise.resolve(bytes);
  return throughStream(bytes, new CompressionStream(compression));
}

export async function decompress(bytes, compression) {
  if (compression === 'none') return bytes;
  try {
    return await throughStream(bytes, new DecompressionStream(compression));
  } catch {
    throw new LinkError('the link’s map does not uncompress: the link is damaged or cut short');
  }
}

// --- base64url -----------------------------------------------------------------------

export function toBase64Url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function fromBase64Url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new LinkError('the link’s map holds characters a link does not use');
  let binary;
  try {
    binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  } catch {
    throw new LinkError('the link’s map is cut short');
  }
  return Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
}

// --- payloads: a form, a compression, the bytes ----------------------------------------

function equalBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * The forms a map can travel in exactly: `picture` is what the page shows
 * ({width, height, data}, opaque), `file` the BMP bytes that are searched
 * while the map is unchanged, or null when the picture itself is searched.
 * Returns {bmp, palette}: the BMP bytes to send in the bmp form, and the
 * palette with each cell's index for the picture forms (null when a picture
 * form would not be exact or the picture has over 256 colours).
 */
export function exactSources(picture, file) {
  const fromPicture = toBmp(picture);
  if (file && !equalBytes(file, fromPicture)) return { bmp: file, palette: null };
  return { bmp: fromPicture, palette: paletteOf(picture) };
}

/** Every exact form of the map under each of `compressions`: [{form, compression, payload}]. */
export async function encodeEvery(picture, file, compressions = COMPRESSIONS) {
  const { bmp, palette } = exactSources(picture, file);
  const bodies = [['bmp', bmp]];
  if (palette) {
    for (const form of ['indexed', 'packed', 'runs']) {
      bodies.push([form, encodeForm(form, picture.width, picture.height, palette)]);
    }
  }
  const candidates = [];
  for (const [form, body] of bodies) {
    for (const compression of compressions) {
      const packed = await compress(body, compression);
      const payload = new Uint8Array(1 + packed.length);
      payload[0] = (FORMS.indexOf(form) << 4) | COMPRESSIONS.indexOf(compression);
      payload.set(packed, 1);
      candidates.push({ form, compression, payload });
    }
  }
  return candidates;
}

/**
 * The shortest exact payload for the map, as base64url text, with its form
 * and compression. gzip and zlib's deflate wrap the same deflate-raw stream
 * in a header and a checksum, so only deflate-raw and no compression are tried.
 */
export async function encodeShortest(picture, file) {
  let best = null;
  for (const c of await encodeEvery(picture, file, ['none', 'deflate-raw'])) {
    if (!best || c.payload.length < best.payload.length) best = c;
  }
  return { form: best.form, compression: best.compression, text: toBase64Url(best.payload) };
}

/** {bmp: bytes} or {picture: {width, height, data}} from a payload's base64url text. */
export async function decodePayload(text) {
  const payload = fromBase64Url(text);
  if (payload.length < 2) throw new LinkError('the link holds no map');
  const form = FORMS[payload[0] >> 4];
  const compression = COMPRESSIONS[payload[0] & 15];
  if (!form || !compression) throw new LinkError('the link’s map is in a form this page does not know');
  const body = await decompress(payload.subarray(1), compression);
  if (form === 'bmp') return { bmp: body };
  return { picture: decodeForm(form, body) };
}

// --- the fragment ------------------------------------------------------------------------

const CELL = /^(\d{1,4}),(\d{1,4})$/;

function readCell(params, name) {
  const text = params.get(name);
  if (text === null || text === '') return null;
  const m = CELL.exec(text);
  if (!m) throw new LinkError(`the link’s ${name} "${text}" is not a cell`);
  return [Number(m[1]), Number(m[2])];
}

/**
 * The fragment for a shared state: {map: payload text} or {recipe: text},
 * and name, kind, painted, start, goal, search, and the picture options the
 * map is read with (reading, picture-reading.js; none for the exact rule).
 */
export function writeFragment({ map, recipe, name, kind, painted, start, goal, search, reading = null }) {
  const params = new URLSearchParams();
  if (recipe) params.set('new', recipe);
  else params.set('map', map);
  if (name) params.set('name', name);
  if (kind) params.set('kind', kind);
  if (painted) params.set('painted', '1');
  if (start) params.set('start', start.join(','));
  if (goal) params.set('goal', goal.join(','));
  params.set('search', search);
  writeReading(params, reading);
  return `#${params.toString().replace(/%2C/g, ',').replace(/%3A/g, ':')}`;
}

/** What a fragment carries, or null when it carries no map. Throws LinkError for a damaged one. */
export function readFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  const map = params.get('map');
  const recipe = params.get('new');
  if (map === null && recipe === null) return null;
  const search = params.get('search') ?? 'path';
  if (search !== 'path' && search !== 'ore') throw new LinkError(`the link asks for a search called "${search}"`);
  let reading;
  try {
    reading = readReading(params);
  } catch (error) {
    if (error instanceof ReadingError) throw new LinkError(error.message);
    throw error;
  }
  return {
    map,
    recipe,
    name: (params.get('name') ?? 'shared map').slice(0, 120),
    kind: params.get('kind') ?? '',
    painted: params.get('painted') === '1',
    start: readCell(params, 'start'),
    goal: readCell(params, 'goal'),
    search,
    reading,
  };
}
