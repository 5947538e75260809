// gridseek for JavaScript: the gridseek library's path and ore searches,
// compiled to WebAssembly, for Node 18 or later and current browsers.
//
// The module (gridseek.wasm) exports the library's two functions under their
// own names, its memory, allocate/release for placing a map in that memory
// and map_report, the library's check of a map's headers in words. Every map
// is checked by map_report before a search sees it. findPath/findOre copy the
// map into the module's memory for one call; placeMap copies it once, into an
// instance of its own, where it stays until dispose().

import { BMP_HEADER_BYTES, bmp24Length, writeBmp24 } from './bmp.js';

const PATH_EXPORT = '寻路';
const ORE_EXPORT = '寻矿';

// Direction codes 1..8 of the ore record: where the black pixel lies from
// the cell, and the words the command-line tool uses for that side.
const SIDES = ['lower left', 'below', 'lower right', 'right', 'upper right', 'above', 'upper left', 'left'];
const DX = [-1, 0, 1, 1, 1, 0, -1, -1];
const DY = [1, 1, 1, 0, -1, -1, -1, 0];

/**
 * The eight directions of the ore record, by code 1 to 8 (index 0 is code 1):
 * the step to the neighbour and the side it lies on, as shown.
 */
export const DIRECTIONS = Object.freeze(
  SIDES.map((side, i) => Object.freeze({ code: i + 1, dx: DX[i], dy: DY[i], side })));

const INT32_MIN = -0x80000000;
const INT32_MAX = 0x7fffffff;
// The library takes the image's byte count in a signed 32-bit variable.
const MAX_IMAGE_BYTES = 0x7fffffff;

function outOfMemoryMessage(bytes) {
  return `gridseek: out of memory: ${bytes} bytes requested`;
}

function isArrayBuffer(value) {
  const tag = Object.prototype.toString.call(value);
  return tag === '[object ArrayBuffer]' || tag === '[object SharedArrayBuffer]';
}

function isNode() {
  return typeof process === 'object' && process !== null && typeof process.versions?.node === 'string';
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`gridseek: cannot load ${url}: HTTP ${response.status}`);
  return response.arrayBuffer();
}

// The compiled module from options.wasm: a WebAssembly.Module, the module's
// bytes, a URL, or a string holding a URL or (in Node) a file path.
async function compileModule(source) {
  if (source === undefined) source = new URL('./gridseek.wasm', import.meta.url);
  if (source instanceof WebAssembly.Module) return source;
  if (isArrayBuffer(source) || ArrayBuffer.isView(source)) return WebAssembly.compile(source);
  let url;
  if (typeof source === 'string') {
    if (isNode() && !/^[a-zA-Z][a-zA-Z0-9+.-]+:/.test(source)) {
      const fs = await import(/* webpackIgnore: true */ 'node:fs/promises');
      return WebAssembly.compile(await fs.readFile(source));
    }
    // Relative to the page (or, in a worker, the worker's script).
    url = new URL(source, globalThis.document?.baseURI ?? globalThis.location?.href);
  } else if (source instanceof URL || Object.prototype.toString.call(source) === '[object URL]') {
    url = source;
  } else {
    throw new TypeError('gridseek: options.wasm must be a URL, a string, the module bytes or a WebAssembly.Module');
  }
  if (url.protocol === 'file:' && isNode()) {
    const fs = await import(/* webpackIgnore: true */ 'node:fs/promises');
    return WebAssembly.compile(await fs.readFile(url));
  }
  return WebAssembly.compile(await fetchBytes(url));
}

function readDimension(value, name) {
  if (typeof value !== 'number') throw new TypeError(`gridseek: map.${name} must be a number`);
  if (!Number.isInteger(value) || value < 0 || value > INT32_MAX) {
    throw new RangeError(`gridseek: map.${name} must be a whole number from 0 to 2147483647, not ${value}`);
  }
  return value;
}

// What the caller passed as the map: BMP bytes, handed over as they are, or an
// ImageData-like picture that is written into the module's memory as a
// 24-bit BMP (bmp.js: alpha composed onto black, each channel to
// round(c * a / 255)). Checked completely before the module is touched.
function readMap(map) {
  if (isArrayBuffer(map)) map = new Uint8Array(map);
  if (ArrayBuffer.isView(map)) {
    const bytes = map instanceof Uint8Array ? map : new Uint8Array(map.buffer, map.byteOffset, map.byteLength);
    if (bytes.length > MAX_IMAGE_BYTES) {
      throw new RangeError(`gridseek: a map of ${bytes.length} bytes is longer than the ${MAX_IMAGE_BYTES} bytes a call takes`);
    }
    return { byteLength: bytes.length, write: (target) => target.set(bytes) };
  }
  if (typeof map !== 'object' || map === null || !('data' in map)) {
    throw new TypeError('gridseek: the map must be BMP bytes (Uint8Array or ArrayBuffer) or {width, height, data} RGBA pixels');
  }
  const width = readDimension(map.width, 'width');
  const height = readDimension(map.height, 'height');
  const data = map.data;
  const tag = Object.prototype.toString.call(data);
  if (tag !== '[object Uint8ClampedArray]' && tag !== '[object Uint8Array]') {
    throw new TypeError('gridseek: map.data must be a Uint8ClampedArray or Uint8Array of RGBA bytes');
  }
  if (data.length !== width * height * 4) {
    throw new RangeError(`gridseek: map.data holds ${data.length} bytes; ${width} x ${height} RGBA pixels need ${width * height * 4}`);
  }
  const byteLength = bmp24Length(width, height);
  if (byteLength > MAX_IMAGE_BYTES) {
    throw new RangeError(`gridseek: a ${width} x ${height} map makes a BMP of ${byteLength} bytes, more than the ${MAX_IMAGE_BYTES} a call takes`);
  }
  return { byteLength, write: (target) => writeBmp24(target, width, height, data) };
}

// One instance of the module: its exports, the two result variables (p and
// q, 4 bytes each) and a buffer for map reports in its own memory, and views
// of that memory, made again only when the memory has grown.
class Instance {
  constructor(module) {
    this.outOfMemory = null;
    this.spent = false;
    this.memory = null;
    const imports = {
      gridseek: {
        // The library ran out of memory: the message (its address and length
        // in the module's memory) comes first, then the instance traps.
        out_of_memory: (address, length) => {
          let message = 'gridseek: out of memory';
          if (this.memory) {
            message = new TextDecoder().decode(new Uint8Array(this.memory.buffer, address >>> 0, length >>> 0));
          }
          this.outOfMemory = message;
        },
      },
    };
    const e = new WebAssembly.Instance(module, imports).exports;
    for (const name of [PATH_EXPORT, ORE_EXPORT, 'allocate', 'release', 'map_report']) {
      if (typeof e[name] !== 'function') throw new Error(`gridseek: the module does not export ${name}`);
    }
    if (!(e.memory instanceof WebAssembly.Memory)) throw new Error('gridseek: the module does not export its memory');
    this.exports = e;
    this.path = e[PATH_EXPORT];
    this.ore = e[ORE_EXPORT];
    this.memory = e.memory;
    this.buffer = null;
    this.bytes = null;
    this.data = null;
    this.variables = this.allocate(8);
    this.reportCapacity = 256;
    this.report = this.allocate(this.reportCapacity);
  }

  allocate(bytes) {
    const address = this.exports.allocate(bytes) >>> 0;
    this.views();
    if (address === 0) throw new Error(outOfMemoryMessage(bytes));
    return address;
  }

  // Views of the whole memory, made again when the memory has grown. Every
  // export call that may grow the memory (allocate, map_report, the
  // searches) is followed by this, so the views are current between calls.
  views() {
    const buffer = this.memory.buffer;
    if (buffer !== this.buffer) {
      this.buffer = buffer;
      this.bytes = new Uint8Array(buffer);
      this.data = new DataView(buffer);
    }
  }

  // The module's report on the `length` bytes at `address`, line by line.
  describe(address, length) {
    let needed = this.exports.map_report(address, length, this.report, this.reportCapacity) >>> 0;
    if (needed >= this.reportCapacity) {
      this.exports.release(this.report);
      this.reportCapacity = needed + 1;
      this.report = this.allocate(this.reportCapacity);
      needed = this.exports.map_report(address, length, this.report, this.reportCapacity) >>> 0;
    }
    this.views();
    return new TextDecoder().decode(this.bytes.subarray(this.report, this.report + needed)).split('\n');
  }

  // What a trap in an export call becomes: the library's out-of-memory
  // message where it sent one. The instance is spent either way.
  trapped(error) {
    this.spent = true;
    if (this.outOfMemory !== null) return new Error(this.outOfMemory, { cause: error });
    return error;
  }
}

/**
 * Thrown for bytes that the library does not read as a BMP map. See index.d.ts.
 */
export class MapError extends Error {
  constructor(message, options) {
    super(message, options);
    this.name = 'MapError';
  }
}

// Byte offsets in a BMP file's headers.
const BF_OFF_BITS = 10;
const HEADER_SIZE = 14;

// A map in an instance's memory, checked by the module's map report: where it
// lies, its size as the searches see it and, for 24- and 32-bit maps, where
// each pixel's bytes lie.
class Resident {
  constructor(instance, source) {
    this.instance = instance;
    this.length = source.byteLength;
    this.address = 0;
    if (this.length > 0) {
      this.address = instance.allocate(this.length);
      source.write(instance.bytes.subarray(this.address, this.address + this.length));
    }
    let lines;
    try {
      lines = instance.describe(this.address, this.length);
    } catch (error) {
      this.release();
      throw error;
    }
    const ok = /^ok (-?\d+) (-?\d+) (\d+)$/.exec(lines[0]);
    if (ok === null) {
      this.release();
      throw new MapError(`gridseek: the map is not a BMP file the library reads: ${lines[0]}`);
    }
    this.headerWidth = Number(ok[1]);
    this.headerHeight = Number(ok[2]);
    // A picture stored top row first (negative height) has |height| rows,
    // all of which the library reads as black; a negative width leaves no
    // columns.
    this.width = Math.max(0, this.headerWidth);
    this.height = Math.abs(this.headerHeight);
    this.bitsPerPixel = Number(ok[3]);
    this.notes = Object.freeze(lines.slice(1));
    // Whether the ore search's marks read as ore on this map (a palette whose
    // entry nearest to red is black): the search then stops beside its start.
    const marks = instance.exports.ore_marks_read_black;
    this.oreMarksReadBlack = typeof marks === 'function' && marks(this.address, this.length) === 1;
    this.resultAddress = 0;
    if (this.bitsPerPixel === 24 || this.bitsPerPixel === 32) {
      // Rows of ((bits x planes x width + 31) div 32) x 4 bytes, from
      // bfOffBits, bottom row first (top row first for a negative height).
      const data = instance.data;
      const core = data.getUint32(this.address + HEADER_SIZE, true) === 12;
      const planes = data.getUint16(this.address + (core ? 22 : 26), true);
      this.pixelOffset = data.getUint32(this.address + BF_OFF_BITS, true);
      this.rowSize = Math.floor((this.bitsPerPixel * planes * this.width + 31) / 32) * 4;
      this.pixelSize = this.bitsPerPixel / 8;
    }
  }

  release() {
    if (this.address !== 0 && !this.instance.spent) this.instance.exports.release(this.address);
    this.address = 0;
  }

  // Throws a RangeError unless (x, y) is a cell of the map.
  checkCell(x, y, what) {
    if (x >= 0 && y >= 0 && x < this.width && y < this.height) return;
    let size;
    if (this.headerWidth < 0) {
      size = `its header gives a width of ${this.headerWidth}, so it has no cells`;
    } else if (this.width === 0 || this.height === 0) {
      size = `it is ${this.width} x ${this.height} cells, so it has none`;
    } else {
      size = `it is ${this.width} x ${this.height} cells: x from 0 to ${this.width - 1}, y from 0 to ${this.height - 1}`;
    }
    throw new RangeError(`gridseek: ${what} (${x}, ${y}) lies outside the map; ${size}`);
  }

  // Where the bytes of cell (x, y), a cell of a 24- or 32-bit map, lie in the
  // module's memory, or -1 when the file ends before them.
  pixelAt(x, y) {
    const storedRow = this.headerHeight > 0 ? this.headerHeight - 1 - y : y;
    const inArea = storedRow * this.rowSize + x * this.pixelSize;
    if (this.rowSize === 0 || this.pixelOffset + inArea + this.pixelSize > this.length) return -1;
    return this.address + this.pixelOffset + inArea;
  }

  // Writes the map's address and length into the caller's two variables.
  handOver() {
    const instance = this.instance;
    instance.data.setInt32(instance.variables, this.address, true);
    instance.data.setInt32(instance.variables + 4, this.length, true);
  }

  // The length of the result the call left in the two variables (0: empty).
  resultLength() {
    const instance = this.instance;
    instance.views();
    const data = instance.data;
    this.resultAddress = data.getUint32(instance.variables, true);
    const length = data.getInt32(instance.variables + 4, true);
    return this.resultAddress === 0 || length <= 0 ? 0 : length;
  }

  // Each calls a search export (寻路 or 寻矿, or their traced forms) on this
  // map and reads its result. The coordinates are passed one by one (no rest
  // arguments), as a short search costs little more than the call itself.
  findPath(x0, y0, x1, y1, search = this.instance.path) {
    const instance = this.instance;
    const p = instance.variables;
    this.handOver();
    try {
      search(p, p + 4, x0, y0, x1, y1);
    } catch (error) {
      throw instance.trapped(error);
    }
    const length = this.resultLength();
    return length === 0 ? null : pathCells(instance.data, this.resultAddress, length, x0, y0, x1, y1);
  }

  findOre(x, y, search = this.instance.ore) {
    const instance = this.instance;
    const p = instance.variables;
    this.handOver();
    try {
      search(p, p + 4, x, y);
    } catch (error) {
      throw instance.trapped(error);
    }
    const length = this.resultLength();
    return length === 0 ? null : oreResult(instance.data, this.resultAddress, length, x, y, this.width, this.height);
  }
}

function malformed() {
  return new Error('gridseek: the module returned a malformed result record');
}

// The cells of a path record. Its words hold the low 16 bits of each
// coordinate; every cell neighbours the one before it, so the exact
// coordinates follow from the start's.
function pathCells(data, address, length, x0, y0, x1, y1) {
  if (length % 4 !== 0) throw malformed();
  let wx = data.getUint16(address, true);
  let wy = data.getUint16(address + 2, true);
  if (wx !== (x0 & 0xffff) || wy !== (y0 & 0xffff)) throw malformed();
  let x = x0;
  let y = y0;
  // Filled by push: an array made with a large length starts out in V8's slow
  // dictionary mode.
  const cells = [[x, y]];
  for (let at = address + 4, end = address + length; at < end; at += 4) {
    const nx = data.getUint16(at, true);
    const ny = data.getUint16(at + 2, true);
    const dx = ((nx - wx + 0x8000) & 0xffff) - 0x8000;
    const dy = ((ny - wy + 0x8000) & 0xffff) - 0x8000;
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) throw malformed();
    x += dx;
    y += dy;
    wx = nx;
    wy = ny;
    cells.push([x, y]);
  }
  if (x !== x1 || y !== y1) throw malformed();
  return cells;
}

// A coordinate of a flooded cell from its 16-bit word: the value with those
// low 16 bits inside 0 .. size - 1, which is exact up to 65536 cells a side;
// on a longer side, the one nearest the start (ties to the smaller).
function flooded(word, start, size) {
  if (size <= 0x10000) return word;
  let v = start + ((((word - start) & 0xffff) ^ 0x8000) - 0x8000);
  if (v < 0) v += 0x10000;
  else if (v >= size) v -= 0x10000;
  return v;
}

function oreResult(data, address, length, x, y, width, height) {
  const direction = length === 6 ? data.getInt16(address + 4, true) : 0;
  if (direction < 1 || direction > 8) throw malformed();
  const cx = flooded(data.getUint16(address, true), x, width);
  const cy = flooded(data.getUint16(address + 2, true), y, height);
  const d = direction - 1;
  return { x: cx, y: cy, direction, side: SIDES[d], ore: [cx + DX[d], cy + DY[d]] };
}

// Checks that `point` is an array [x, y]; coordinate() reads and checks each
// of its two numbers.
function checkPoint(point, what) {
  if (!(Array.isArray(point) || ArrayBuffer.isView(point)) || point.length !== 2) {
    throw new TypeError(`gridseek: ${what} must be an array [x, y]`);
  }
}

function coordinate(point, i, what) {
  const v = point[i];
  if (typeof v !== 'number') throw new TypeError(`gridseek: ${what}[${i}] must be a number, not ${typeof v}`);
  if (!Number.isInteger(v)) throw new RangeError(`gridseek: ${what}[${i}] must be an integer, not ${v}`);
  if (v < INT32_MIN || v > INT32_MAX) {
    throw new RangeError(`gridseek: ${what}[${i}] = ${v} lies outside the 32-bit range -2147483648..2147483647`);
  }
  return v;
}

// A colour [r, g, b] of three integers 0..255.
function readColour(rgb) {
  if (!(Array.isArray(rgb) || ArrayBuffer.isView(rgb)) || rgb.length !== 3) {
    throw new TypeError('gridseek: rgb must be an array [r, g, b]');
  }
  for (let i = 0; i < 3; ++i) {
    const v = rgb[i];
    if (typeof v !== 'number') throw new TypeError(`gridseek: rgb[${i}] must be a number, not ${typeof v}`);
    if (!Number.isInteger(v) || v < 0 || v > 255) throw new RangeError(`gridseek: rgb[${i}] must be an integer 0..255, not ${v}`);
  }
  return [rgb[0], rgb[1], rgb[2]];
}

const TRACE_EXPORTS = ['trace_path', 'trace_ore', 'trace_limit', 'trace_cells', 'trace_count', 'trace_total'];
const DEFAULT_TRACE_LIMIT = 1 << 22;

function readLimit(limit) {
  if (limit === undefined) return DEFAULT_TRACE_LIMIT;
  if (typeof limit !== 'number') throw new TypeError(`gridseek: limit must be a number, not ${typeof limit}`);
  if (!Number.isInteger(limit) || limit < 0 || limit > INT32_MAX) {
    throw new RangeError(`gridseek: limit must be an integer 0..2147483647, not ${limit}`);
  }
  return limit;
}

// The one-call searches share an instance. When a call leaves its memory
// larger than this, the instance is dropped once the calling code has
// finished its current task (so that calls made back to back reuse it), and
// the memory goes back to the system when the garbage collector frees it: a
// WebAssembly memory never shrinks. The next call makes a fresh instance.
const KEPT_MEMORY_BYTES = 64 * 1024 * 1024;

/**
 * A map placed once in a module instance of its own. See index.d.ts.
 */
class PlacedMap {
  #module;
  #resident;
  #gone = 'has been disposed';

  constructor(module, resident) {
    this.#module = module;
    this.#resident = resident;
  }

  // The resident map, or a throw once it is gone.
  #live() {
    const r = this.#resident;
    if (r === null) throw new Error(`gridseek: this placed map ${this.#gone}`);
    return r;
  }

  // After a trap the map moves into a fresh instance: the spent one's memory
  // still holds its bytes, which searches only read.
  #recover(r) {
    if (!r.instance.spent) return;
    this.#resident = null;
    const old = new Uint8Array(r.instance.memory.buffer, r.address, r.length);
    try {
      this.#resident = new Resident(new Instance(this.#module), { byteLength: r.length, write: (target) => target.set(old) });
    } catch (error) {
      this.#gone = `was lost: its module instance failed and a new one could not take the map (${error.message})`;
    }
  }

  get width() { return this.#live().width; }
  get height() { return this.#live().height; }
  get bitsPerPixel() { return this.#live().bitsPerPixel; }
  get notes() { return this.#live().notes; }

  findPath(start, goal) {
    const r = this.#live();
    checkPoint(start, 'start');
    checkPoint(goal, 'goal');
    const x0 = coordinate(start, 0, 'start');
    const y0 = coordinate(start, 1, 'start');
    const x1 = coordinate(goal, 0, 'goal');
    const y1 = coordinate(goal, 1, 'goal');
    r.checkCell(x0, y0, 'start');
    r.checkCell(x1, y1, 'goal');
    try {
      return r.findPath(x0, y0, x1, y1);
    } catch (error) {
      this.#recover(r);
      throw error;
    }
  }

  findOre(start) {
    const r = this.#live();
    checkPoint(start, 'start');
    const x = coordinate(start, 0, 'start');
    const y = coordinate(start, 1, 'start');
    r.checkCell(x, y, 'start');
    try {
      return r.findOre(x, y);
    } catch (error) {
      this.#recover(r);
      throw error;
    }
  }

  #traceExports(name) {
    const e = this.#live().instance.exports;
    for (const t of TRACE_EXPORTS) {
      if (typeof e[t] !== 'function') throw new Error(`gridseek: ${name} is not available in this module (it does not export ${t})`);
    }
    return e;
  }

  // The expansion order the last search recorded.
  #trace(r, e, result) {
    const count = e.trace_count() >>> 0;
    const cells = e.trace_cells() >>> 0;
    r.instance.views();
    const expanded = new Int32Array(r.instance.buffer, cells, 2 * count).slice();
    return { result, expanded, total: e.trace_total() };
  }

  tracePath(start, goal, limit) {
    const e = this.#traceExports('tracePath');
    const r = this.#live();
    checkPoint(start, 'start');
    checkPoint(goal, 'goal');
    const x0 = coordinate(start, 0, 'start');
    const y0 = coordinate(start, 1, 'start');
    const x1 = coordinate(goal, 0, 'goal');
    const y1 = coordinate(goal, 1, 'goal');
    const n = readLimit(limit);
    r.checkCell(x0, y0, 'start');
    r.checkCell(x1, y1, 'goal');
    try {
      e.trace_limit(n);
      return this.#trace(r, e, r.findPath(x0, y0, x1, y1, e.trace_path));
    } catch (error) {
      this.#recover(r);
      throw error;
    }
  }

  traceOre(start, limit) {
    const e = this.#traceExports('traceOre');
    const r = this.#live();
    checkPoint(start, 'start');
    const x = coordinate(start, 0, 'start');
    const y = coordinate(start, 1, 'start');
    const n = readLimit(limit);
    r.checkCell(x, y, 'start');
    try {
      e.trace_limit(n);
      return this.#trace(r, e, r.findOre(x, y, e.trace_ore));
    } catch (error) {
      this.#recover(r);
      throw error;
    }
  }

  #paintable(r, what) {
    if (r.bitsPerPixel !== 24 && r.bitsPerPixel !== 32) {
      throw new TypeError(`gridseek: ${what} works on 24- and 32-bit maps; this one has ${r.bitsPerPixel} bits per pixel ` +
        '(place it as a picture, or its toBmp, to paint it)');
    }
  }

  // The address of cell (x, y)'s bytes, or a RangeError.
  #pixel(r, x, y, what, writing) {
    r.checkCell(x, y, what);
    const at = r.pixelAt(x, y);
    if (at < 0) throw new RangeError(`gridseek: ${what} (${x}, ${y}) has no bytes in the file, which ends before them`);
    if (writing && at < r.address + BMP_HEADER_BYTES) {
      throw new RangeError(`gridseek: ${what} (${x}, ${y}) has its bytes inside the file's headers (bfOffBits ${r.pixelOffset})`);
    }
    return at;
  }

  setPixels(xy, rgb) {
    const r = this.#live();
    this.#paintable(r, 'setPixels');
    if (!(Array.isArray(xy) || ArrayBuffer.isView(xy)) || typeof xy.length !== 'number' || xy.length % 2 !== 0) {
      throw new TypeError('gridseek: xy must be an array or typed array [x0, y0, x1, y1, ...] of an even length');
    }
    const [red, green, blue] = readColour(rgb);
    const n = xy.length / 2;
    // Every cell is checked before any is painted.
    const at = new Float64Array(n);
    for (let i = 0; i < n; ++i) {
      const what = `cell ${i}`;
      const x = coordinate(xy, 2 * i, 'xy');
      const y = coordinate(xy, 2 * i + 1, 'xy');
      at[i] = this.#pixel(r, x, y, what, true);
    }
    r.instance.views();
    const bytes = r.instance.bytes;
    for (let i = 0; i < n; ++i) {
      const a = at[i];
      bytes[a] = blue;
      bytes[a + 1] = green;
      bytes[a + 2] = red;
    }
  }

  getPixel(x, y) {
    const r = this.#live();
    this.#paintable(r, 'getPixel');
    const cx = coordinate([x, y], 0, 'x');
    const cy = coordinate([x, y], 1, 'y');
    const at = this.#pixel(r, cx, cy, 'cell', false);
    r.instance.views();
    const bytes = r.instance.bytes;
    return [bytes[at + 2], bytes[at + 1], bytes[at]];
  }

  dispose() {
    this.#resident = null;
    this.#gone = 'has been disposed';
  }
}

/**
 * The 24-bit BMP file that a picture is handed to the searches as. See index.d.ts.
 */
export function toBmp(picture) {
  if (isArrayBuffer(picture) || ArrayBuffer.isView(picture)) {
    throw new TypeError('gridseek: toBmp takes a {width, height, data} picture of RGBA pixels');
  }
  const map = readMap(picture);
  const bytes = new Uint8Array(map.byteLength);
  map.write(bytes);
  return bytes;
}

/**
 * Loads the module and returns its searches. See index.d.ts.
 */
export async function loadGridseek(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new TypeError('gridseek: options must be an object');
  const module = await compileModule(options.wasm);

  // The instance that searches maps handed over call by call; null until the
  // next call after one was spent or dropped for its size.
  let shared = new Instance(module);
  let dropping = false;

  function dropIfLarge() {
    dropping = false;
    if (shared !== null && shared.memory.buffer.byteLength > KEPT_MEMORY_BYTES) shared = null;
  }

  // Places the map in the shared instance for one search, runs it with the
  // checked map, and releases the map again.
  function once(mapArgument, search) {
    const source = readMap(mapArgument);
    if (shared === null) shared = new Instance(module);
    const instance = shared;
    let resident = null;
    try {
      resident = new Resident(instance, source);
      return search(resident);
    } finally {
      if (resident !== null) resident.release();
      if (instance.spent) {
        shared = null;
      } else if (!dropping && instance.memory.buffer.byteLength > KEPT_MEMORY_BYTES) {
        if (typeof setTimeout === 'function') {
          dropping = true;
          // Node: the timer does not keep the process alive.
          setTimeout(dropIfLarge, 0).unref?.();
        } else {
          shared = null;
        }
      }
    }
  }

  function findPath(map, start, goal) {
    checkPoint(start, 'start');
    checkPoint(goal, 'goal');
    const x0 = coordinate(start, 0, 'start');
    const y0 = coordinate(start, 1, 'start');
    const x1 = coordinate(goal, 0, 'goal');
    const y1 = coordinate(goal, 1, 'goal');
    return once(map, (r) => {
      r.checkCell(x0, y0, 'start');
      r.checkCell(x1, y1, 'goal');
      return r.findPath(x0, y0, x1, y1);
    });
  }

  function findOre(map, start) {
    checkPoint(start, 'start');
    const x = coordinate(start, 0, 'start');
    const y = coordinate(start, 1, 'start');
    return once(map, (r) => {
      r.checkCell(x, y, 'start');
      return r.findOre(x, y);
    });
  }

  // What the library makes of a map, without searching it.
  function describeMap(map) {
    return once(map, (r) => Object.freeze({
      width: r.width,
      height: r.height,
      bitsPerPixel: r.bitsPerPixel,
      notes: r.notes,
      oreMarksReadBlack: r.oreMarksReadBlack,
    }));
  }

  function placeMap(map) {
    const source = readMap(map);
    return new PlacedMap(module, new Resident(new Instance(module), source));
  }

  return Object.freeze({ findPath, findOre, placeMap, describeMap });
}
