// The playground's map: an opaque RGBA picture that the page shows and
// paints, plus the bytes of the BMP file it came from while it is unchanged.
//
// A search is given the file's own bytes as long as nothing has been painted
// (exactly what any host reading that file passes to the library), and the
// picture, as an ImageData-like {width, height, data}, once it has been.

import { toBmp } from '../js/index.js';

export const WHITE = [255, 255, 255];
export const WALL = [128, 128, 128];
export const BLACK = [0, 0, 0];

/** Largest side the page accepts; it is made for maps up to 2048 x 2048. */
export const MAX_SIDE = 4096;
export const COMFORTABLE_SIDE = 2048;

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

/** 'bmp', 'png' or null, from the file's first bytes (never its name). */
export function sniffKind(bytes) {
  if (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) return 'bmp';
  if (bytes.length >= 8 && PNG_SIGNATURE.every((b, i) => bytes[i] === b)) return 'png';
  return null;
}

function u16(b, at) { return b[at] | (b[at + 1] << 8); }
function u32(b, at) { return (u16(b, at) | (u16(b, at + 2) << 16)) >>> 0; }
function i32(b, at) { return u32(b, at) | 0; }

/**
 * Reads a BMP file's headers the way the library accepts them and tells
 * whether it decodes and what the searches will see that a person looking at
 * the picture may not expect. Only header fields are read.
 *
 * Layout (little-endian): "BM" at 0, bfSize at 2, bfOffBits at 10, the info
 * header size at 14: 40 (width i32 at 18, height i32 at 22, bit count u16 at
 * 28, compression u32 at 30, colours used u32 at 46, table of 4-byte entries
 * from 54) or 12 (width, height, planes, bit count as u16 at 18, 20, 22, 24,
 * table from 26). Table entries are charged 4 bytes in both kinds.
 */
export function checkBmp(bytes) {
  const result = { decodes: false, problem: '', notes: [], width: 0, height: 0, bits: 0 };
  if (bytes.length < 54) {
    result.problem = `it is only ${bytes.length} bytes long (a BMP needs at least 54)`;
    return result;
  }
  if (bytes[0] !== 0x42 || bytes[1] !== 0x4d) {
    result.problem = 'it does not start with "BM"';
    return result;
  }
  if (u32(bytes, 2) > bytes.length) {
    result.problem = `its bfSize (${u32(bytes, 2)}) exceeds its length (${bytes.length})`;
    return result;
  }
  const headerSize = u32(bytes, 14);
  let used = 0;
  let compression = 0;
  let core = false;
  if (headerSize === 40) {
    result.width = i32(bytes, 18);
    result.height = i32(bytes, 22);
    result.bits = u16(bytes, 28);
    compression = u32(bytes, 30);
    used = u32(bytes, 46);
  } else if (headerSize === 12) {
    core = true;
    result.width = u16(bytes, 18);
    result.height = u16(bytes, 20);
    result.bits = u16(bytes, 24);
  } else {
    result.problem = `its info header is ${headerSize} bytes (only 40 and 12 are supported)`;
    return result;
  }
  const defaultColours = { 1: 2, 4: 16, 8: 256, 16: 0, 24: 0, 32: 0 }[result.bits];
  if (defaultColours === undefined) {
    result.problem = `it has ${result.bits} bits per pixel (supported: 1, 4, 8, 16, 24, 32)`;
    return result;
  }
  const colours = used !== 0 ? used : defaultColours;
  if ((core ? 22 : 54) + 4 * colours > bytes.length) {
    result.problem = `its colour table (${colours} entries) does not fit in the file`;
    return result;
  }
  if (u32(bytes, 10) >= bytes.length) {
    result.problem = `its bfOffBits (${u32(bytes, 10)}) leaves no pixel bytes`;
    return result;
  }
  if (compression !== 0) {
    result.problem = `it is compressed (biCompression ${compression}; only 0 is supported)`;
    return result;
  }
  result.decodes = true;
  if (result.height < 0) {
    result.notes.push('it is stored top row first (negative height): the library reads every cell of it as black');
  }
  if (result.width === 0 || result.height === 0) result.notes.push('it has no pixels: every cell reads as black');
  if (result.bits === 16) {
    result.notes.push('it has 16 bits per pixel: no cell reads as exact white, so none is passable');
  }
  if (result.bits === 32) {
    result.notes.push('it has 32 bits per pixel: the library ignores the fourth byte, which your browser may draw as transparency');
  }
  if (result.bits <= 8 && oreMarkReadsBlack(bytes, core ? 26 : 14 + headerSize, core ? 3 : 4, colours, result.bits)) {
    result.notes.push('the ore search marks the cells it floods with the colour-table entry nearest to red, and ' +
      'in this file that entry is black: the marks read as ore, so the search ends at the start cell, naming its ' +
      'first white or black neighbour. Paint anything to search the picture instead.');
  }
  return result;
}

// Whether the ore search's mark (pure red, written as the nearest entry of the
// first min(colours, 256) table entries: least squared distance over R, G, B,
// ties to the lowest index) lands on a black entry that the pixel can hold.
function oreMarkReadsBlack(bytes, tableAt, entrySize, colours, bits) {
  const count = Math.min(colours, 256);
  let best = -1;
  let bestDistance = Infinity;
  for (let i = 0; i < count && tableAt + entrySize * (i + 1) <= bytes.length; i++) {
    const at = tableAt + entrySize * i;
    const blue = bytes[at], green = bytes[at + 1], red = bytes[at + 2];
    const distance = (red - 255) ** 2 + green ** 2 + blue ** 2;
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  if (best < 0 || best >= 2 ** bits) return false;
  const at = tableAt + entrySize * best;
  return bytes[at] === 0 && bytes[at + 1] === 0 && bytes[at + 2] === 0;
}

/**
 * Decodes PNG or BMP bytes with the browser into an opaque RGBA picture,
 * transparent pixels composed onto black as the searches compose them (and
 * the command-line tool composes a PNG's): in linear light, not as a canvas
 * blends. Throws Error with a message a person can act on.
 */
export async function decodePicture(bytes, kind) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes], { type: kind === 'png' ? 'image/png' : 'image/bmp' }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    throw new Error(`your browser cannot decode this ${kind.toUpperCase()} file`);
  }
  try {
    checkSize(bitmap.width, bitmap.height);
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    return composedOntoBlack(context.getImageData(0, 0, canvas.width, canvas.height));
  } finally {
    bitmap.close();
  }
}

export function checkSize(width, height) {
  if (!(width >= 1 && height >= 1)) throw new Error('the map has no pixels');
  if (width > MAX_SIDE || height > MAX_SIDE) {
    throw new Error(`the map is ${width} x ${height}; the playground takes up to ${MAX_SIDE} pixels a side`);
  }
}

/** A new opaque picture: all white, or white with about `density` of its cells walls. */
export function generatePicture(width, height, { density = 0, seed = 1 } = {}) {
  checkSize(width, height);
  const picture = new ImageData(width, height);
  const data = picture.data;
  data.fill(255);
  if (density > 0) {
    // xorshift32: the same map for the same seed.
    let state = seed >>> 0 || 1;
    const threshold = density * 2 ** 32;
    for (let i = 0; i < width * height; i++) {
      state ^= state << 13; state >>>= 0;
      state ^= state >>> 17;
      state ^= state << 5; state >>>= 0;
      if (state < threshold) data.set(WALL, 4 * i);
    }
  }
  return picture;
}

/** The picture made opaque: each pixel as the 24-bit BMP the package searches it as reads it. */
export function composedOntoBlack(picture) {
  const { width, height, data } = picture;
  const bmp = toBmp(picture);
  const rowSize = Math.ceil((3 * width) / 4) * 4;
  for (let y = 0; y < height; y++) {
    let at = 54 + (height - 1 - y) * rowSize;
    let out = 4 * y * width;
    for (let x = 0; x < width; x++, at += 3, out += 4) {
      data[out] = bmp[at + 2];
      data[out + 1] = bmp[at + 1];
      data[out + 2] = bmp[at];
      data[out + 3] = 255;
    }
  }
  return picture;
}

/**
 * The editable map. `picture` is an ImageData; `file` the original BMP bytes
 * (null for PNGs and generated maps). Painting goes in strokes; each finished
 * stroke can be undone, and undoing every stroke makes the file's own bytes
 * the search input again.
 */
export class GridMap {
  constructor(picture, { name, file = null, kind = 'generated', check = null } = {}) {
    this.picture = picture;
    this.width = picture.width;
    this.height = picture.height;
    this.name = name;
    this.kind = kind;
    this.file = file;
    this.check = check;
    this.undoStack = [];
    this.undoDropped = false; // older strokes than the stack holds were painted
    this.stroke = null;
  }

  get edited() {
    return this.undoStack.length > 0 || this.undoDropped;
  }

  /** What a search is handed: the file's bytes while unedited, else the picture. */
  searchInput() {
    if (this.file && !this.edited) return this.file;
    return { width: this.width, height: this.height, data: this.picture.data };
  }

  /** The map as a BMP file: the original bytes while unedited, else a 24-bit encoding of the picture. */
  toBmp() {
    if (this.file && !this.edited) return this.file;
    return toBmp(this.picture);
  }

  inside(x, y) {
    return x >= 0 && y >= 0 && x < this.width && y < this.height;
  }

  colourAt(x, y) {
    const at = 4 * (y * this.width + x);
    const d = this.picture.data;
    return [d[at], d[at + 1], d[at + 2]];
  }

  beginStroke() {
    this.stroke = { before: new Uint8ClampedArray(this.picture.data), x0: Infinity, y0: Infinity, x1: -1, y1: -1 };
  }

  /**
   * Paints a square brush of `size` cells centred on each cell of the line
   * from (ax, ay) to (bx, by). Returns the changed rectangle {x, y, w, h} or null.
   */
  paintLine(ax, ay, bx, by, size, colour) {
    const r0 = Math.floor((size - 1) / 2);
    const r1 = size - 1 - r0;
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    const stamp = (cx, cy) => {
      const left = Math.max(0, cx - r0), right = Math.min(this.width - 1, cx + r1);
      const top = Math.max(0, cy - r0), bottom = Math.min(this.height - 1, cy + r1);
      if (left > right || top > bottom) return;
      const d = this.picture.data;
      for (let y = top; y <= bottom; y++) {
        for (let x = left, at = 4 * (y * this.width + left); x <= right; x++, at += 4) {
          d[at] = colour[0];
          d[at + 1] = colour[1];
          d[at + 2] = colour[2];
          d[at + 3] = 255;
        }
      }
      x0 = Math.min(x0, left); y0 = Math.min(y0, top);
      x1 = Math.max(x1, right); y1 = Math.max(y1, bottom);
    };
    // Bresenham's line, one stamp per cell.
    const dx = Math.abs(bx - ax), dy = -Math.abs(by - ay);
    const sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    let error = dx + dy, x = ax, y = ay;
    for (;;) {
      stamp(x, y);
      if (x === bx && y === by) break;
      const e2 = 2 * error;
      if (e2 >= dy) { error += dy; x += sx; }
      if (e2 <= dx) { error += dx; y += sy; }
    }
    if (x1 < 0) return null;
    if (this.stroke) {
      const s = this.stroke;
      s.x0 = Math.min(s.x0, x0); s.y0 = Math.min(s.y0, y0);
      s.x1 = Math.max(s.x1, x1); s.y1 = Math.max(s.y1, y1);
    }
    return { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1 };
  }

  /** Ends the stroke; keeps the pixels it covered as they were, for undo. True if it changed anything. */
  endStroke() {
    const s = this.stroke;
    this.stroke = null;
    if (!s || s.x1 < 0) return false;
    const rect = { x: s.x0, y: s.y0, w: s.x1 - s.x0 + 1, h: s.y1 - s.y0 + 1 };
    const before = this.copyRect(s.before, rect);
    const after = this.copyRect(this.picture.data, rect);
    if (before.every((v, i) => v === after[i])) return false;
    this.undoStack.push({ rect, before });
    if (this.undoStack.length > 100) {
      this.undoStack.shift();
      this.undoDropped = true;
    }
    return true;
  }

  /** Undoes the last stroke; returns the rectangle it restored, or null. */
  undo() {
    const step = this.undoStack.pop();
    if (!step) return null;
    this.pasteRect(step.before, step.rect);
    return step.rect;
  }

  copyRect(source, { x, y, w, h }) {
    const out = new Uint8ClampedArray(4 * w * h);
    for (let row = 0; row < h; row++) {
      const from = 4 * ((y + row) * this.width + x);
      out.set(source.subarray(from, from + 4 * w), 4 * w * row);
    }
    return out;
  }

  pasteRect(pixels, { x, y, w, h }) {
    for (let row = 0; row < h; row++) {
      this.picture.data.set(pixels.subarray(4 * w * row, 4 * w * (row + 1)), 4 * ((y + row) * this.width + x));
    }
  }
}
