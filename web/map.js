// The playground's map: an opaque RGBA picture that the page shows and
// paints, plus the bytes of the BMP file it came from while it is unchanged.
//
// A search is given the file's own bytes as long as nothing has been painted
// (exactly what any host reading that file passes to the library), and the
// picture, as an ImageData-like {width, height, data}, once it has been.

import { composeOntoBlack } from '../js/bmp.js';
import { toBmp } from '../js/index.js';

export const WHITE = [255, 255, 255];
export const WALL = [128, 128, 128];
export const BLACK = [0, 0, 0];

/** Largest side the page accepts. */
export const MAX_SIDE = 4096;

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const MIME = { bmp: 'image/bmp', png: 'image/png', jpeg: 'image/jpeg' };

/** 'bmp', 'png', 'jpeg' or null, from the file's first bytes (never its name). */
export function sniffKind(bytes) {
  if (bytes.length >= 2 && bytes[0] === 0x42 && bytes[1] === 0x4d) return 'bmp';
  if (bytes.length >= 8 && PNG_SIGNATURE.every((b, i) => bytes[i] === b)) return 'png';
  if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'jpeg';
  return null;
}

/**
 * Decodes PNG or BMP bytes with the browser into an opaque RGBA picture,
 * transparent pixels composed onto black as the searches compose them (and
 * the command-line tool composes a PNG's): each channel c of alpha a becomes
 * round(c * a / 255). Colour-space conversion is turned off, so the samples
 * are taken as stored. Throws Error with a message a person can act on; a
 * file that starts as a PNG or a BMP does but does not decode is said to be
 * damaged.
 */
export async function decodePicture(bytes, kind) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(new Blob([bytes], { type: MIME[kind] }),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
  } catch {
    if (kind === 'bmp') throw new Error('the file is damaged, or a kind of BMP your browser cannot show: its picture does not decode');
    throw new Error(`the file is damaged: it starts as a ${kind === 'png' ? 'PNG' : 'JPEG'} file does, but its picture does not decode`);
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

/** Whether a pixel of RGBA bytes is exactly white. */
export function whiteAt(data, at) {
  return data[at] === 255 && data[at + 1] === 255 && data[at + 2] === 255;
}

/** Whether a pixel is within NEAR_WHITE of white in every channel: the floor of a photo or a JPEG. */
export const NEAR_WHITE = 32;
export function nearWhiteAt(data, at) {
  return data[at] >= 255 - NEAR_WHITE && data[at + 1] >= 255 - NEAR_WHITE && data[at + 2] >= 255 - NEAR_WHITE;
}

/**
 * The white cell nearest (x, y) (by the larger of the two distances, then
 * row, then column), or (x, y) itself when the picture has no white cell:
 * where the page puts a start or a goal that a map did not come with.
 * `isFloor(data, at)` says what counts as white (whiteAt by default).
 */
export function floorNear({ width, height, data }, x, y, isFloor = whiteAt) {
  const white = (cx, cy) => isFloor(data, 4 * (cy * width + cx));
  const reach = Math.max(x, y, width - 1 - x, height - 1 - y);
  for (let r = 0; r <= reach; r++) {
    const top = Math.max(0, y - r), bottom = Math.min(height - 1, y + r);
    for (let cy = top; cy <= bottom; cy++) {
      const edge = cy === y - r || cy === y + r;
      const left = Math.max(0, x - r), right = Math.min(width - 1, x + r);
      if (edge) {
        for (let cx = left; cx <= right; cx++) if (white(cx, cy)) return [cx, cy];
      } else {
        if (x - r >= 0 && white(x - r, cy)) return [x - r, cy];
        if (x + r < width && r > 0 && white(x + r, cy)) return [x + r, cy];
      }
    }
  }
  return [x, y];
}

/** The picture made opaque: each pixel as the 24-bit BMP the package searches it as reads it. */
export function composedOntoBlack(picture) {
  const data = picture.data;
  for (let i = 0; i < data.length; i += 4) {
    const a = data[i + 3];
    if (a === 255) continue;
    data[i] = composeOntoBlack(data[i], a);
    data[i + 1] = composeOntoBlack(data[i + 1], a);
    data[i + 2] = composeOntoBlack(data[i + 2], a);
    data[i + 3] = 255;
  }
  return picture;
}

/** Side of the square tiles in which undo keeps what a change painted over. */
export const UNDO_TILE = 64;
/** What the kept undo steps may hold in all, whatever the map's size. */
export const UNDO_BUDGET = 64 * 1024 * 1024;
// Bookkeeping charged per kept tile besides its pixels (object, map entry).
const TILE_OVERHEAD = 64;
// What a kept move of the markers is charged.
const MARKER_STEP_BYTES = 64;

/** A growing list of cells as x, y pairs. */
export class CellList {
  constructor(capacity = 256) {
    this.xy = new Int32Array(2 * capacity);
    this.length = 0;
  }

  push(x, y) {
    if (2 * this.length === this.xy.length) {
      const grown = new Int32Array(2 * this.xy.length);
      grown.set(this.xy);
      this.xy = grown;
    }
    this.xy[2 * this.length] = x;
    this.xy[2 * this.length + 1] = y;
    this.length++;
  }

  /** The pairs, trimmed to the cells held. */
  pairs() {
    return this.xy.slice(0, 2 * this.length);
  }
}

// A tile's pixels as R, G, B triples, stored compactly: a uniform or blocky
// tile as runs (count low, count high, R, G, B), any other as raw triples.
function packTile(rgb) {
  let runs = 1;
  for (let i = 3; i < rgb.length; i += 3) {
    if (rgb[i] !== rgb[i - 3] || rgb[i + 1] !== rgb[i - 2] || rgb[i + 2] !== rgb[i - 1]) runs++;
  }
  if (5 * runs >= rgb.length) return { raw: rgb, runs: null };
  const packed = new Uint8Array(5 * runs);
  let at = 0;
  for (let i = 0; i < rgb.length;) {
    let j = i + 3;
    while (j < rgb.length && rgb[j] === rgb[i] && rgb[j + 1] === rgb[i + 1] && rgb[j + 2] === rgb[i + 2]) j += 3;
    const count = (j - i) / 3;
    packed.set([count & 0xff, count >> 8, rgb[i], rgb[i + 1], rgb[i + 2]], at);
    at += 5;
    i = j;
  }
  return { raw: null, runs: packed };
}

function unpackTile(tile, cells) {
  if (tile.raw) return tile.raw;
  const rgb = new Uint8Array(3 * cells);
  for (let at = 0, out = 0; at < tile.runs.length; at += 5) {
    const count = tile.runs[at] | (tile.runs[at + 1] << 8);
    for (let k = 0; k < count; k++, out += 3) rgb.set(tile.runs.subarray(at + 2, at + 5), out);
  }
  return rgb;
}

function tileBytes(tile) {
  return (tile.raw ?? tile.runs).byteLength + TILE_OVERHEAD;
}

/**
 * The editable map. `picture` is an ImageData; `file` the original BMP bytes
 * (null for PNGs and generated maps). Painting goes in strokes; each finished
 * stroke can be undone, and undoing every stroke makes the file's own bytes
 * the search input again.
 *
 * Undo keeps, for each stroke, the 64 x 64 tiles it painted on as they were
 * before it, packed, and never more than UNDO_BUDGET bytes in all: the oldest
 * steps go first. Since steps are undone last first, a tile put back whole
 * restores exactly the cells its stroke changed. A move of the start or the
 * goal is a step too, which keeps where they were.
 *
 * `painted` marks a map painted before it was opened here (kept from an
 * earlier visit, or from a link): it counts as edited from the start.
 */
export class GridMap {
  constructor(picture, {
    name, file = null, kind = 'generated', check = null, undoBudget = UNDO_BUDGET, painted = false,
  } = {}) {
    this.picture = picture;
    this.width = picture.width;
    this.height = picture.height;
    this.name = name;
    this.kind = kind;
    this.file = file;
    this.check = check;
    this.undoBudget = undoBudget;
    this.undoStack = [];      // {tiles: Map(tile index -> packed tile), bytes} or {markers: {start, goal}, bytes}
    this.undoDropped = painted; // older strokes than the stack holds were painted
    this.strokesKept = 0;     // steps on the stack that painted
    this.keptBytes = 0;       // bytes held by the steps on the stack
    this.stroke = null;
    this.tilesAcross = Math.ceil(this.width / UNDO_TILE);
  }

  get edited() {
    return this.strokesKept > 0 || this.undoDropped;
  }

  /** Bytes that undo holds now: the kept steps and the stroke being painted. */
  get undoBytes() {
    return this.keptBytes + (this.stroke?.bytes ?? 0);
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

  isWhite(x, y) {
    const at = 4 * (y * this.width + x);
    const d = this.picture.data;
    return d[at] === 255 && d[at + 1] === 255 && d[at + 2] === 255;
  }

  tileRect(index) {
    const tx = index % this.tilesAcross, ty = Math.floor(index / this.tilesAcross);
    const x = tx * UNDO_TILE, y = ty * UNDO_TILE;
    return { x, y, w: Math.min(UNDO_TILE, this.width - x), h: Math.min(UNDO_TILE, this.height - y) };
  }

  readTile({ x, y, w, h }) {
    const rgb = new Uint8Array(3 * w * h);
    const d = this.picture.data;
    for (let row = 0, out = 0; row < h; row++) {
      for (let at = 4 * ((y + row) * this.width + x), end = at + 4 * w; at < end; at += 4, out += 3) {
        rgb[out] = d[at];
        rgb[out + 1] = d[at + 1];
        rgb[out + 2] = d[at + 2];
      }
    }
    return rgb;
  }

  beginStroke() {
    this.stroke = { tiles: new Map(), bytes: 0, lost: false, x0: Infinity, y0: Infinity, x1: -1, y1: -1 };
  }

  // Keeps the tiles under a rectangle as they are, before the stroke paints there.
  keepTiles(left, top, right, bottom) {
    const s = this.stroke;
    if (!s || s.lost) return;
    for (let ty = Math.floor(top / UNDO_TILE); ty <= Math.floor(bottom / UNDO_TILE); ty++) {
      for (let tx = Math.floor(left / UNDO_TILE); tx <= Math.floor(right / UNDO_TILE); tx++) {
        const index = ty * this.tilesAcross + tx;
        if (s.tiles.has(index)) continue;
        const tile = { raw: this.readTile(this.tileRect(index)), runs: null };
        s.tiles.set(index, tile);
        s.bytes += tileBytes(tile);
      }
    }
    this.trimUndo();
  }

  // Drops the oldest steps until undo holds no more than its budget. A
  // stroke larger than the budget on its own cannot be undone.
  trimUndo() {
    while (this.undoBytes > this.undoBudget && this.undoStack.length > 0) {
      const dropped = this.undoStack.shift();
      this.keptBytes -= dropped.bytes;
      if (dropped.tiles) {
        this.strokesKept--;
        this.undoDropped = true;
      }
    }
    const s = this.stroke;
    if (s && !s.lost && this.undoBytes > this.undoBudget) {
      s.lost = true;
      s.tiles = new Map();
      s.bytes = 0;
    }
  }

  /**
   * Paints a square brush of `size` cells centred on each cell of the line
   * from (ax, ay) to (bx, by). Returns the changed rectangle {x, y, w, h,
   * cells}, cells being the CellList of the cells whose colour changed, or
   * null when nothing changed.
   */
  paintLine(ax, ay, bx, by, size, colour) {
    const r0 = Math.floor((size - 1) / 2);
    const r1 = size - 1 - r0;
    const [red, green, blue] = colour;
    const cells = new CellList();
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    const stamp = (cx, cy) => {
      const left = Math.max(0, cx - r0), right = Math.min(this.width - 1, cx + r1);
      const top = Math.max(0, cy - r0), bottom = Math.min(this.height - 1, cy + r1);
      if (left > right || top > bottom) return;
      this.keepTiles(left, top, right, bottom);
      const d = this.picture.data;
      for (let y = top; y <= bottom; y++) {
        for (let x = left, at = 4 * (y * this.width + left); x <= right; x++, at += 4) {
          if (d[at] === red && d[at + 1] === green && d[at + 2] === blue && d[at + 3] === 255) continue;
          d[at] = red;
          d[at + 1] = green;
          d[at + 2] = blue;
          d[at + 3] = 255;
          cells.push(x, y);
          x0 = Math.min(x0, x); y0 = Math.min(y0, y);
          x1 = Math.max(x1, x); y1 = Math.max(y1, y);
        }
      }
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
    return { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1, cells };
  }

  /**
   * Makes every cell that is not white white, as one stroke. Returns the
   * changed rectangle with the CellList of changed cells, or null.
   */
  clearWalls() {
    this.beginStroke();
    const cells = new CellList();
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    const d = this.picture.data;
    const tiles = this.tilesAcross * Math.ceil(this.height / UNDO_TILE);
    for (let index = 0; index < tiles; index++) {
      const { x, y, w, h } = this.tileRect(index);
      let kept = false;
      for (let row = y; row < y + h; row++) {
        for (let col = x, at = 4 * (row * this.width + x); col < x + w; col++, at += 4) {
          if (d[at] === 255 && d[at + 1] === 255 && d[at + 2] === 255 && d[at + 3] === 255) continue;
          if (!kept) {
            this.keepTiles(x, y, x, y);
            kept = true;
          }
          d[at] = d[at + 1] = d[at + 2] = d[at + 3] = 255;
          cells.push(col, row);
          x0 = Math.min(x0, col); y0 = Math.min(y0, row);
          x1 = Math.max(x1, col); y1 = Math.max(y1, row);
        }
      }
    }
    const s = this.stroke;
    if (x1 >= 0) {
      s.x0 = x0; s.y0 = y0; s.x1 = x1; s.y1 = y1;
    }
    this.endStroke();
    return x1 < 0 ? null : { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1, cells };
  }

  /** Ends the stroke and keeps what it painted over, for undo. True if it changed anything. */
  endStroke() {
    const s = this.stroke;
    this.stroke = null;
    if (!s || s.x1 < 0) return false;
    if (s.lost) {
      this.undoDropped = true;
      return true;
    }
    // Tiles the stroke only painted with their own colours go; the rest are packed.
    const step = { tiles: new Map(), bytes: 0 };
    for (const [index, tile] of s.tiles) {
      const now = this.readTile(this.tileRect(index));
      if (now.every((v, i) => v === tile.raw[i])) continue;
      const packed = packTile(tile.raw);
      step.tiles.set(index, packed);
      step.bytes += tileBytes(packed);
    }
    if (step.tiles.size === 0) return false;
    this.undoStack.push(step);
    this.strokesKept++;
    this.keptBytes += step.bytes;
    this.trimUndo();
    return true;
  }

  /** Keeps where the start and the goal were before a move, as an undo step. */
  keepMarkers({ start, goal }) {
    this.undoStack.push({ markers: { start, goal }, bytes: MARKER_STEP_BYTES });
    this.keptBytes += MARKER_STEP_BYTES;
    this.trimUndo();
  }

  /**
   * Puts back what the stroke being painted changed, and forgets it (a
   * gesture that turned out not to be a stroke). Returns what undo returns.
   */
  cancelStroke() {
    const s = this.stroke;
    this.stroke = null;
    if (!s || s.x1 < 0 || s.lost) return null;
    const step = { tiles: new Map() };
    for (const [index, tile] of s.tiles) step.tiles.set(index, tile);
    return this.restore(step);
  }

  /**
   * Undoes the last step. Returns null; {markers: {start, goal}} for a move
   * of the markers, where they were; or for a stroke the restored rectangle
   * {x, y, w, h} with `cells` (CellList) and `colours` (their R, G, B triples).
   */
  undo() {
    const step = this.undoStack.pop();
    if (!step) return null;
    this.keptBytes -= step.bytes;
    if (step.markers) return { markers: step.markers };
    this.strokesKept--;
    return this.restore(step);
  }

  restore(step) {
    const cells = new CellList();
    let colours = new Uint8Array(3 * 256);
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    const d = this.picture.data;
    for (const [index, tile] of step.tiles) {
      const { x, y, w, h } = this.tileRect(index);
      const rgb = unpackTile(tile, w * h);
      for (let row = 0, from = 0; row < h; row++) {
        for (let col = 0, at = 4 * ((y + row) * this.width + x); col < w; col++, at += 4, from += 3) {
          if (d[at] === rgb[from] && d[at + 1] === rgb[from + 1] && d[at + 2] === rgb[from + 2] && d[at + 3] === 255) {
            continue;
          }
          d[at] = rgb[from];
          d[at + 1] = rgb[from + 1];
          d[at + 2] = rgb[from + 2];
          d[at + 3] = 255;
          if (3 * cells.length === colours.length) {
            const grown = new Uint8Array(2 * colours.length);
            grown.set(colours);
            colours = grown;
          }
          colours.set(rgb.subarray(from, from + 3), 3 * cells.length);
          cells.push(x + col, y + row);
          x0 = Math.min(x0, x + col); y0 = Math.min(y0, y + row);
          x1 = Math.max(x1, x + col); y1 = Math.max(y1, y + row);
        }
      }
    }
    if (x1 < 0) return { x: 0, y: 0, w: 0, h: 0, cells, colours: colours.subarray(0, 0) };
    return { x: x0, y: y0, w: x1 - x0 + 1, h: y1 - y0 + 1, cells, colours: colours.subarray(0, 3 * cells.length) };
  }
}
