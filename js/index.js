// gridseek for JavaScript: the gridseek library's path and ore searches,
// compiled to WebAssembly, for Node 18 or later and current browsers.
//
// The module (gridseek.wasm) exports the library's two functions under their
// own names, the search library's functions (include/gridseek_search.h) by
// theirs, its memory, and allocate/release for placing a map in that memory.
// Every map is checked by gridseek_describe_map, the library's check of a
// map's headers in words, before a search sees it.
//
// findPath/findOre copy the map into the module's memory for one call of 寻路
// or 寻矿. placeMap copies it once, into an instance of its own, where a
// gridseek_map borrows those bytes (or, with picture options, holds the map
// gridseek_map_open_read made of them) and a searcher answers every query,
// until dispose().

import { bmp24Length, writeBmp24 } from './bmp.js';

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
// The record of 寻矿 holds 16-bit words: exact on sides up to this many cells.
const RECORD_SIDE = 0x10000;

// Statuses and flags of gridseek_search.h.
const OK = 0;
const NOT_FOUND = 1;
const NEAREST_ONLY = 2;
const OUTSIDE_MAP = 21;
const OUT_OF_MEMORY = 30;
const MAP_BORROW = 1;
const NEAREST = 1;
const TREE_KINDS = { path: 0, ore: 1 };
const CELL_KINDS = { floor: 1, ore: 2 };
const MAX_TOLERANCE = 127;
const MAX_KEY_TOLERANCE = 255;
const MAX_CLEARANCE = 65535;

// The functions of the module an instance calls.
const REQUIRED_EXPORTS = [
  PATH_EXPORT, ORE_EXPORT, 'allocate', 'release', 'gridseek_describe_map', 'gridseek_status_text',
  'gridseek_map_open', 'gridseek_map_open_read', 'gridseek_map_close', 'gridseek_map_bytes',
  'gridseek_map_get_pixel', 'gridseek_map_set_pixel', 'gridseek_searcher_new', 'gridseek_find_path',
  'gridseek_find_ore', 'gridseek_search_tree', 'gridseek_tree_path', 'gridseek_paths_new',
  'gridseek_paths_cells', 'gridseek_paths_offsets', 'gridseek_find_paths', 'gridseek_find_many',
  'gridseek_waypoints', 'gridseek_map_notes',
];

// Each instance's block of out-variables in its own memory, by offset: the
// two variables of 寻路 and 寻矿, then what the search library's functions
// hand back through pointers.
const P = 0;
const Q = 4;
const CELLS = 8;    // const int32_t *
const COUNT = 12;   // size_t
const HIT = 16;     // int32_t[3], or a colour
const REACHED = 32; // uint64_t
const HANDLE = 40;  // a new map, searcher or paths object
const SEARCHERS = 44; // the one searcher of a batch
const SCRATCH_BYTES = 48;

function outOfMemoryMessage(bytes) {
  return `gridseek: out of memory: ${bytes} bytes requested`;
}

const QUERY_OUT_OF_MEMORY = 'gridseek: out of memory: the module\'s memory cannot grow as far as this query needs';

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

// "a string", "null", "an object": what a value is, for messages.
function kindOf(value) {
  if (value === null) return 'null';
  if (value === undefined) return 'undefined';
  const type = typeof value;
  return /^[aeiou]/.test(type) ? `an ${type}` : `a ${type}`;
}

// A whole number from min to max, or a throw naming it.
function wholeNumber(value, name, min, max) {
  if (typeof value !== 'number') throw new TypeError(`gridseek: ${name} must be a number, not ${kindOf(value)}`);
  if (!Number.isInteger(value) || value < min || value > max) {
    throw new RangeError(`gridseek: ${name} must be a whole number from ${min} to ${max}, not ${value}`);
  }
  return value;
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

// The picture options of placeMap, checked: null when every one is off (the
// map is then read by the exact rule, as the searches read its bytes).
function readPlaceOptions(options) {
  if (options === undefined || options === null) return null;
  if (typeof options !== 'object') throw new TypeError(`gridseek: placeMap's options must be an object, not ${kindOf(options)}`);
  for (const name of Object.keys(options)) {
    if (name !== 'tolerance' && name !== 'keys' && name !== 'clearance') {
      throw new TypeError(`gridseek: placeMap has no option "${name}" (it takes tolerance, keys and clearance)`);
    }
  }
  const tolerance = options.tolerance === undefined ? 0 : wholeNumber(options.tolerance, 'tolerance', 0, MAX_TOLERANCE);
  const clearance = options.clearance === undefined ? 0 : wholeNumber(options.clearance, 'clearance', 0, MAX_CLEARANCE);
  const keys = options.keys === undefined ? [] : options.keys;
  if (!Array.isArray(keys)) throw new TypeError(`gridseek: keys must be an array of {colour, tolerance, kind}, not ${kindOf(keys)}`);
  const words = new Uint32Array(3 * keys.length);
  keys.forEach((key, i) => {
    const what = `keys[${i}]`;
    if (typeof key !== 'object' || key === null) throw new TypeError(`gridseek: ${what} must be an object {colour, tolerance, kind}, not ${kindOf(key)}`);
    const [r, g, b] = readColour(key.colour, `${what}.colour`);
    const within = key.tolerance === undefined ? 0 : wholeNumber(key.tolerance, `${what}.tolerance`, 0, MAX_KEY_TOLERANCE);
    if (typeof key.kind !== 'string' || !Object.hasOwn(CELL_KINDS, key.kind)) {
      throw new TypeError(`gridseek: ${what}.kind must be 'floor' or 'ore', not ${typeof key.kind === 'string' ? `'${key.kind}'` : kindOf(key.kind)}`);
    }
    words[3 * i] = (b << 16) | (g << 8) | r;
    words[3 * i + 1] = within;
    words[3 * i + 2] = CELL_KINDS[key.kind];
  });
  if (tolerance === 0 && clearance === 0 && keys.length === 0) return null;
  return { tolerance, clearance, keys: words };
}

// One instance of the module: its exports, a block of out-variables and a
// buffer for map reports in its own memory, views of that memory (made again
// only when the memory has grown), and a searcher made at its first use.
class Instance {
  constructor(module) {
    this.outOfMemory = null;
    this.spent = false;
    this.memory = null;
    const imports = {
      gridseek: {
        // The library ran out of memory where it cannot say so by a status
        // (寻路, 寻矿 and their traced forms): the message (its address and
        // length in the module's memory) comes first, then the instance traps.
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
    for (const name of REQUIRED_EXPORTS) {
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
    this.ints = null;
    this.scratch = this.allocate(SCRATCH_BYTES);
    this.reportCapacity = 256;
    this.report = this.allocate(this.reportCapacity);
    this.searcherHandle = 0;
  }

  allocate(bytes) {
    // allocate takes a 32-bit size; larger blocks cannot be had at all.
    const address = bytes <= 0xffff0000 ? this.exports.allocate(bytes) >>> 0 : 0;
    this.views();
    if (address === 0) throw new Error(outOfMemoryMessage(bytes));
    return address;
  }

  release(address) {
    if (address !== 0 && !this.spent) this.exports.release(address);
  }

  // Views of the whole memory, made again when the memory has grown. Every
  // export call that may grow the memory is followed by this, so the views
  // are current between calls.
  views() {
    const buffer = this.memory.buffer;
    if (buffer !== this.buffer) {
      this.buffer = buffer;
      this.bytes = new Uint8Array(buffer);
      this.data = new DataView(buffer);
      this.ints = new Int32Array(buffer);
    }
  }

  u32(offset) {
    return this.data.getUint32(this.scratch + offset, true);
  }

  // The library's report on the `length` bytes at `address`, line by line.
  describe(address, length) {
    const describe = this.exports.gridseek_describe_map;
    let needed = describe(address, length, this.report, this.reportCapacity) >>> 0;
    if (needed >= this.reportCapacity) {
      this.release(this.report);
      this.reportCapacity = needed + 1;
      this.report = this.allocate(this.reportCapacity);
      needed = describe(address, length, this.report, this.reportCapacity) >>> 0;
    }
    this.views();
    return new TextDecoder().decode(this.bytes.subarray(this.report, this.report + needed)).split('\n');
  }

  // The searcher of this instance's queries.
  searcher() {
    if (this.searcherHandle === 0) {
      this.check(this.exports.gridseek_searcher_new(this.scratch + HANDLE));
      this.searcherHandle = this.u32(HANDLE);
    }
    return this.searcherHandle;
  }

  // Throws for a status that is not an answer; gives the answers back.
  check(status) {
    this.views();
    if (status === OK || status === NOT_FOUND || status === NEAREST_ONLY) return status;
    if (status === OUT_OF_MEMORY) throw new Error(QUERY_OUT_OF_MEMORY);
    const text = this.exports.gridseek_status_text(status) >>> 0;
    this.views();
    const end = this.bytes.indexOf(0, text);
    throw new Error(`gridseek: the library refused the call: ${new TextDecoder().decode(this.bytes.subarray(text, end))}`);
  }

  // A map that borrows the `length` bytes at `address`, for `use`, closed after.
  withMap(address, length, use) {
    this.check(this.exports.gridseek_map_open(address, length, MAP_BORROW, this.scratch + HANDLE));
    const map = this.u32(HANDLE);
    try {
      return use(map);
    } finally {
      this.exports.gridseek_map_close(map);
    }
  }

  // The exact answer of 寻矿 through the search library.
  findOre(map, x, y) {
    const status = this.check(this.exports.gridseek_find_ore(this.searcher(), map, x, y, this.scratch + HIT));
    if (status !== OK) return null;
    const at = (this.scratch + HIT) >>> 2;
    return oreResult(this.ints[at], this.ints[at + 1], this.ints[at + 2]);
  }

  // The path a query left at CELLS/COUNT, as [x, y] cells.
  cellsHandedBack() {
    return pairsAt(this.ints, this.u32(CELLS), this.u32(COUNT));
  }

  // What a trap in an export call becomes: the library's out-of-memory
  // message where it sent one. The instance is spent either way.
  trapped(error) {
    this.spent = true;
    if (this.outOfMemory !== null) return new Error(this.outOfMemory, { cause: error });
    return error;
  }
}

// `count` cells of x, y int32 pairs at `address` as [x, y] arrays. Filled by
// push: an array made with a large length starts out in V8's slow dictionary
// mode.
function pairsAt(ints, address, count) {
  const cells = [];
  for (let i = address >>> 2, end = i + 2 * count; i < end; i += 2) cells.push([ints[i], ints[i + 1]]);
  return cells;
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

// A map's bytes in an instance's memory, checked by the library's map
// report: where they lie, and the map's size as the searches see it.
class Resident {
  // Places `source` in the instance and checks it; a MapError for bytes the
  // library does not read.
  static place(instance, source) {
    const length = source.byteLength;
    const address = length > 0 ? instance.allocate(length) : 0;
    if (length > 0) source.write(instance.bytes.subarray(address, address + length));
    try {
      return new Resident(instance, address, length);
    } catch (error) {
      instance.release(address);
      throw error;
    }
  }

  constructor(instance, address, length) {
    this.instance = instance;
    this.address = address;
    this.length = length;
    const lines = instance.describe(address, length);
    const ok = /^ok (-?\d+) (-?\d+) (\d+)$/.exec(lines[0]);
    if (ok === null) throw new MapError(`gridseek: the map is not a BMP file the library reads: ${lines[0]}`);
    this.headerWidth = Number(ok[1]);
    this.headerHeight = Number(ok[2]);
    // A picture stored top row first (negative height) has |height| rows,
    // all of which the library reads as black; a negative width leaves no
    // columns.
    this.width = Math.max(0, this.headerWidth);
    this.height = Math.abs(this.headerHeight);
    this.bitsPerPixel = Number(ok[3]);
    this.notes = Object.freeze(lines.slice(1));
    this.resultAddress = 0;
  }

  release() {
    this.instance.release(this.address);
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

  // Writes the map's address and length into the caller's two variables.
  handOver() {
    const instance = this.instance;
    instance.data.setInt32(instance.scratch + P, this.address, true);
    instance.data.setInt32(instance.scratch + Q, this.length, true);
  }

  // The length of the result the call left in the two variables (0: empty).
  resultLength() {
    const instance = this.instance;
    instance.views();
    this.resultAddress = instance.u32(P);
    const length = instance.data.getInt32(instance.scratch + Q, true);
    return this.resultAddress === 0 || length <= 0 ? 0 : length;
  }

  // Each calls an export (寻路 or 寻矿, or their traced forms) on this map and
  // reads its result. The coordinates are passed one by one (no rest
  // arguments), as a short search costs little more than the call itself.
  findPath(x0, y0, x1, y1, search = this.instance.path) {
    const instance = this.instance;
    this.handOver();
    try {
      search(instance.scratch + P, instance.scratch + Q, x0, y0, x1, y1);
    } catch (error) {
      throw instance.trapped(error);
    }
    const length = this.resultLength();
    return length === 0 ? null : pathCells(instance.data, this.resultAddress, length, x0, y0, x1, y1);
  }

  // Ore records hold 16-bit words: on a map wider or higher than they reach,
  // the search library gives the exact cell.
  findOre(x, y, search = this.instance.ore) {
    const instance = this.instance;
    const exact = () => instance.withMap(this.address, this.length, (map) => instance.findOre(map, x, y));
    const wide = this.width > RECORD_SIDE || this.height > RECORD_SIDE;
    if (wide && search === instance.ore) return exact();
    this.handOver();
    try {
      search(instance.scratch + P, instance.scratch + Q, x, y);
    } catch (error) {
      throw instance.trapped(error);
    }
    const length = this.resultLength();
    if (length === 0) return null;
    // A traced search on such a map: the same cell, exactly.
    if (wide) return exact();
    const data = instance.data;
    const at = this.resultAddress;
    if (length !== 6) throw malformed();
    return oreResult(data.getUint16(at, true), data.getUint16(at + 2, true), data.getInt16(at + 4, true));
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

function oreResult(x, y, direction) {
  if (direction < 1 || direction > 8) throw malformed();
  const d = direction - 1;
  return { x, y, direction, side: SIDES[d], ore: [x + DX[d], y + DY[d]] };
}

// Checks that `point` is an array [x, y] of two elements; coordinate() reads
// and checks each of its two numbers.
function checkPoint(point, what) {
  if (!(Array.isArray(point) || ArrayBuffer.isView(point)) || point instanceof DataView) {
    throw new TypeError(`gridseek: ${what} must be an array [x, y], not ${kindOf(point)}`);
  }
  if (point.length !== 2) {
    throw new TypeError(`gridseek: ${what} must hold two numbers [x, y]; this one holds ${point.length}`);
  }
}

// A 32-bit integer `value`, named `name` in messages.
function integer(value, name) {
  if (typeof value !== 'number') throw new TypeError(`gridseek: ${name} must be a number, not ${typeof value}`);
  if (!Number.isInteger(value)) throw new RangeError(`gridseek: ${name} must be an integer, not ${value}`);
  if (value < INT32_MIN || value > INT32_MAX) {
    throw new RangeError(`gridseek: ${name} = ${value} lies outside the 32-bit range -2147483648..2147483647`);
  }
  return value;
}

function coordinate(point, i, what) {
  return integer(point[i], `${what}[${i}]`);
}

// A point [x, y], checked, as two integers.
function readPoint(point, what) {
  checkPoint(point, what);
  return [coordinate(point, 0, what), coordinate(point, 1, what)];
}

// A colour [r, g, b] of three integers 0..255.
function readColour(rgb, what = 'rgb') {
  if (!(Array.isArray(rgb) || ArrayBuffer.isView(rgb))) {
    throw new TypeError(`gridseek: ${what} must be an array [r, g, b], not ${kindOf(rgb)}`);
  }
  if (rgb.length !== 3) throw new TypeError(`gridseek: ${what} must hold three numbers [r, g, b]; this one holds ${rgb.length}`);
  for (let i = 0; i < 3; ++i) {
    const v = rgb[i];
    if (typeof v !== 'number') throw new TypeError(`gridseek: ${what}[${i}] must be a number, not ${typeof v}`);
    if (!Number.isInteger(v) || v < 0 || v > 255) throw new RangeError(`gridseek: ${what}[${i}] must be an integer 0..255, not ${v}`);
  }
  return [rgb[0], rgb[1], rgb[2]];
}

// Cells given as [x, y] points (an array of them) or as x, y pairs laid out
// flat (an array of numbers or a typed array), as an Int32Array of pairs.
// `perEntry` points make one entry (a goal: 1; a start and a goal: 2).
function readCells(list, what, perEntry) {
  const shape = perEntry === 1 ? '[x, y] points' : '[start, goal] pairs of points';
  if (!(Array.isArray(list) || ArrayBuffer.isView(list)) || list instanceof DataView) {
    throw new TypeError(`gridseek: ${what} must be an array of ${shape} or of their numbers, not ${kindOf(list)}`);
  }
  const flat = ArrayBuffer.isView(list) || (list.length > 0 && typeof list[0] === 'number');
  if (flat) {
    if (list.length % (2 * perEntry) !== 0) {
      throw new TypeError(`gridseek: ${what} laid out flat must hold ${2 * perEntry} numbers an entry; it holds ${list.length}`);
    }
    const out = new Int32Array(list.length);
    for (let i = 0; i < list.length; ++i) out[i] = integer(list[i], `${what}[${i}]`);
    return out;
  }
  const out = new Int32Array(2 * perEntry * list.length);
  for (let i = 0; i < list.length; ++i) {
    if (perEntry === 1) {
      const [x, y] = readPoint(list[i], `${what}[${i}]`);
      out[2 * i] = x;
      out[2 * i + 1] = y;
    } else {
      const pair = list[i];
      if (!Array.isArray(pair) || pair.length !== 2) {
        throw new TypeError(`gridseek: ${what}[${i}] must be a pair [start, goal] of points`);
      }
      out.set(readPoint(pair[0], `${what}[${i}][0]`), 4 * i);
      out.set(readPoint(pair[1], `${what}[${i}][1]`), 4 * i + 2);
    }
  }
  return out;
}

// The options of a path query: its flags.
function readPathOptions(options) {
  if (options === undefined) return 0;
  if (typeof options !== 'object' || options === null) {
    throw new TypeError(`gridseek: the path options must be an object {nearest}, not ${kindOf(options)}`);
  }
  const nearest = options.nearest;
  if (nearest !== undefined && typeof nearest !== 'boolean') {
    throw new TypeError(`gridseek: nearest must be true or false, not ${kindOf(nearest)}`);
  }
  return nearest ? NEAREST : 0;
}

function readTreeKind(options) {
  if (options === undefined) return 'path';
  if (typeof options !== 'object' || options === null) {
    throw new TypeError(`gridseek: the tree options must be an object {kind}, not ${kindOf(options)}`);
  }
  const kind = options.kind ?? 'path';
  if (kind !== 'path' && kind !== 'ore') throw new TypeError(`gridseek: kind must be 'path' or 'ore', not ${String(kind)}`);
  return kind;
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

// A placed map in its own instance: the bytes a gridseek_map reads (borrowed
// from the instance's memory, or the map's own, made by picture reading),
// the searcher of its queries, a paths list, and the parent directions of
// the last search tree, which gridseek_tree_path walks.
class Placement {
  constructor(instance, source, reading) {
    this.instance = instance;
    const e = instance.exports;
    const placed = Resident.place(instance, source);
    const handle = instance.scratch + HANDLE;
    let status;
    if (reading === null) {
      status = e.gridseek_map_open(placed.address, placed.length, MAP_BORROW, handle);
    } else {
      let keys = 0;
      try {
        keys = reading.keys.length > 0 ? instance.allocate(reading.keys.byteLength) : 0;
        instance.bytes.set(new Uint8Array(reading.keys.buffer), keys);
        status = e.gridseek_map_open_read(placed.address, placed.length, keys, reading.keys.length / 3,
          reading.tolerance, reading.clearance, handle);
      } finally {
        instance.release(keys);
        // The map holds the picture it read: the bytes it was read from go.
        placed.release();
      }
    }
    try {
      instance.check(status);
    } catch (error) {
      placed.release();
      throw error;
    }
    this.map = instance.u32(HANDLE);
    const address = e.gridseek_map_bytes(this.map, instance.scratch + COUNT) >>> 0;
    instance.views();
    this.resident = reading === null ? placed : new Resident(instance, address, instance.u32(COUNT));
    this.searcher = instance.searcher();
    this.paths = 0;
    this.slot = 0;
    this.slotCells = 0;
    this.slotTree = null;
  }

  pathsHandle() {
    if (this.paths === 0) {
      this.instance.check(this.instance.exports.gridseek_paths_new(this.instance.scratch + HANDLE));
      this.paths = this.instance.u32(HANDLE);
    }
    return this.paths;
  }

  // Room for the depths and parent directions of `cells` cells: the depths
  // at slot, the directions after them.
  treeSlot(cells) {
    if (this.slot === 0 || this.slotCells < cells) {
      this.instance.release(this.slot);
      this.slot = 0;
      this.slotTree = null;
      this.slot = this.instance.allocate(Math.max(5 * cells, 8));
      this.slotCells = cells;
    }
    return this.slot;
  }

  // The answers of the paths list, one per entry: a path or null.
  answers(count) {
    const instance = this.instance;
    const e = instance.exports;
    const cells = e.gridseek_paths_cells(this.paths) >>> 0;
    const offsets = e.gridseek_paths_offsets(this.paths) >>> 0;
    instance.views();
    const ints = instance.ints;
    const out = [];
    let begin = ints[offsets >>> 2] >>> 0;
    for (let i = 1; i <= count; ++i) {
      const end = ints[(offsets >>> 2) + i] >>> 0;
      out.push(end > begin ? pairsAt(ints, cells + 8 * begin, end - begin) : null);
      begin = end;
    }
    return out;
  }

  // `values` (an Int32Array) copied into a new block of the instance's
  // memory, for `use`, released after.
  withInts(values, use) {
    const instance = this.instance;
    const address = instance.allocate(Math.max(values.byteLength, 4));
    try {
      instance.ints.set(values, address >>> 2);
      return use(address);
    } finally {
      instance.release(address);
    }
  }
}

/**
 * The flood of a search from one start over a placed map. See index.d.ts.
 */
class SearchTree {
  #walk;

  constructor(walk, fields) {
    this.#walk = walk;
    Object.assign(this, fields);
  }

  pathTo(goal) {
    return this.#walk(this, goal);
  }
}

/**
 * A map placed once in a module instance of its own. See index.d.ts.
 */
class PlacedMap {
  #module;
  #placement;
  #gone = 'has been disposed';

  constructor(module, placement) {
    this.#module = module;
    this.#placement = placement;
  }

  // The placement, or a throw once it is gone.
  #live() {
    const p = this.#placement;
    if (p === null) throw new Error(`gridseek: this placed map ${this.#gone}`);
    return p;
  }

  // After a trap (a traced search ran out of memory) the map moves into a
  // fresh instance: the spent one's memory still holds its bytes, with every
  // change made so far, and they are already read by any picture options.
  #recover(p) {
    if (!p.instance.spent) return;
    this.#placement = null;
    const r = p.resident;
    const old = new Uint8Array(p.instance.memory.buffer, r.address, r.length);
    try {
      this.#placement = new Placement(new Instance(this.#module), { byteLength: r.length, write: (target) => target.set(old) }, null);
    } catch (error) {
      this.#gone = `was lost: its module instance failed and a new one could not take the map (${error.message})`;
    }
  }

  get width() { return this.#live().resident.width; }
  get height() { return this.#live().resident.height; }
  get bitsPerPixel() { return this.#live().resident.bitsPerPixel; }
  get notes() { return this.#live().resident.notes; }

  findPath(start, goal, options) {
    const p = this.#live();
    const [x0, y0] = readPoint(start, 'start');
    const [x1, y1] = readPoint(goal, 'goal');
    const flags = readPathOptions(options);
    p.resident.checkCell(x0, y0, 'start');
    p.resident.checkCell(x1, y1, 'goal');
    const instance = p.instance;
    const at = instance.scratch;
    const status = instance.check(instance.exports.gridseek_find_path(p.searcher, p.map, x0, y0, x1, y1, flags, at + CELLS, at + COUNT));
    return status === NOT_FOUND ? null : instance.cellsHandedBack();
  }

  findOre(start) {
    const p = this.#live();
    const [x, y] = readPoint(start, 'start');
    p.resident.checkCell(x, y, 'start');
    return p.instance.findOre(p.map, x, y);
  }

  searchTree(start, options) {
    const p = this.#live();
    const [x, y] = readPoint(start, 'start');
    const kind = readTreeKind(options);
    const r = p.resident;
    r.checkCell(x, y, 'start');
    const instance = p.instance;
    const cells = r.width * r.height;
    // The library's arrays hold the cells it reads: none on a map stored top
    // row first, whose every cell reads black. The start is reached even there.
    const read = r.headerWidth > 0 && r.headerHeight > 0 ? cells : 0;
    const slot = p.treeSlot(read);
    const status = instance.exports.gridseek_search_tree(p.searcher, p.map, x, y, TREE_KINDS[kind],
      read > 0 ? slot : 0, read > 0 ? slot + 4 * read : 0, instance.scratch + REACHED);
    instance.check(status);
    let depth;
    let parentDirection;
    if (read > 0) {
      depth = new Int32Array(instance.buffer, slot, read).slice();
      parentDirection = new Uint8Array(instance.buffer, slot + 4 * read, read).slice();
    } else {
      depth = new Int32Array(cells).fill(-1);
      parentDirection = new Uint8Array(cells);
      if (cells > 0) depth[y * r.width + x] = 0;
    }
    const reached = Number(instance.data.getBigUint64(instance.scratch + REACHED, true)) + (read > 0 ? 0 : 1);
    const tree = new SearchTree((t, goal) => this.#treePath(t, goal), {
      kind, start: Object.freeze([x, y]), width: r.width, height: r.height, depth, parentDirection, reached,
    });
    p.slotTree = read > 0 ? tree : null;
    return tree;
  }

  // The path to `goal` in `tree` (one of this map's), walked by gridseek_tree_path.
  #treePath(tree, goal) {
    const p = this.#live();
    const [x1, y1] = readPoint(goal, 'goal');
    const r = p.resident;
    if (tree.width !== r.width || tree.height !== r.height) {
      throw new Error('gridseek: this tree is of a map of another size');
    }
    r.checkCell(x1, y1, 'goal');
    const instance = p.instance;
    const read = r.headerWidth > 0 && r.headerHeight > 0 ? r.width * r.height : 0;
    const slot = p.treeSlot(read);
    if (read > 0 && p.slotTree !== tree) {
      instance.bytes.set(tree.parentDirection, slot + 4 * read);
      p.slotTree = tree;
    }
    const [x0, y0] = tree.start;
    const at = instance.scratch;
    const status = instance.check(instance.exports.gridseek_tree_path(p.searcher, read > 0 ? slot + 4 * read : 0,
      read > 0 ? r.width : 0, read > 0 ? r.height : 0, x0, y0, x1, y1, at + CELLS, at + COUNT));
    return status === NOT_FOUND ? null : instance.cellsHandedBack();
  }

  findPaths(start, goals) {
    const p = this.#live();
    const [x, y] = readPoint(start, 'start');
    const flat = readCells(goals, 'goals', 1);
    const r = p.resident;
    r.checkCell(x, y, 'start');
    for (let i = 0; i < flat.length; i += 2) r.checkCell(flat[i], flat[i + 1], `goal ${i / 2}`);
    const paths = p.pathsHandle();
    return p.withInts(flat, (address) => {
      p.instance.check(p.instance.exports.gridseek_find_paths(p.searcher, p.map, x, y, address, flat.length / 2, 0, paths));
      return p.answers(flat.length / 2);
    });
  }

  findMany(pairs, options) {
    const p = this.#live();
    const flat = readCells(pairs, 'pairs', 2);
    const flags = readPathOptions(options);
    const r = p.resident;
    for (let i = 0; i < flat.length; i += 4) {
      r.checkCell(flat[i], flat[i + 1], `start ${i / 4}`);
      r.checkCell(flat[i + 2], flat[i + 3], `goal ${i / 4}`);
    }
    const instance = p.instance;
    const paths = p.pathsHandle();
    instance.data.setUint32(instance.scratch + SEARCHERS, p.searcher, true);
    return p.withInts(flat, (address) => {
      instance.check(instance.exports.gridseek_find_many(instance.scratch + SEARCHERS, 1, p.map, address, flat.length / 4, flags, paths));
      return p.answers(flat.length / 4);
    });
  }

  waypoints(path) {
    const p = this.#live();
    if (path === null) return null;
    const flat = readCells(path, 'path', 1);
    for (let i = 2; i < flat.length; i += 2) {
      if (Math.abs(flat[i] - flat[i - 2]) > 1 || Math.abs(flat[i + 1] - flat[i - 1]) > 1) {
        throw new RangeError(`gridseek: path is not a path: cell ${i / 2} (${flat[i]}, ${flat[i + 1]}) is not next to ` +
          `cell ${i / 2 - 1} (${flat[i - 2]}, ${flat[i - 1]})`);
      }
    }
    const instance = p.instance;
    return p.withInts(flat, (address) => {
      const out = instance.allocate(Math.max(flat.byteLength, 4));
      try {
        instance.check(instance.exports.gridseek_waypoints(p.map, address, flat.length / 2, out, instance.scratch + COUNT));
        return pairsAt(instance.ints, out, instance.u32(COUNT));
      } finally {
        instance.release(out);
      }
    });
  }

  #traceExports(name) {
    const e = this.#live().instance.exports;
    for (const t of TRACE_EXPORTS) {
      if (typeof e[t] !== 'function') throw new Error(`gridseek: ${name} is not available in this module (it does not export ${t})`);
    }
    return e;
  }

  // The expansion order the last search recorded.
  #trace(p, e, result) {
    const count = e.trace_count() >>> 0;
    const cells = e.trace_cells() >>> 0;
    p.instance.views();
    const expanded = new Int32Array(p.instance.buffer, cells, 2 * count).slice();
    return { result, expanded, total: e.trace_total() };
  }

  tracePath(start, goal, limit) {
    const e = this.#traceExports('tracePath');
    const p = this.#live();
    const [x0, y0] = readPoint(start, 'start');
    const [x1, y1] = readPoint(goal, 'goal');
    const n = readLimit(limit);
    p.resident.checkCell(x0, y0, 'start');
    p.resident.checkCell(x1, y1, 'goal');
    try {
      e.trace_limit(n);
      return this.#trace(p, e, p.resident.findPath(x0, y0, x1, y1, e.trace_path));
    } catch (error) {
      this.#recover(p);
      throw error;
    }
  }

  traceOre(start, limit) {
    const e = this.#traceExports('traceOre');
    const p = this.#live();
    const [x, y] = readPoint(start, 'start');
    const n = readLimit(limit);
    p.resident.checkCell(x, y, 'start');
    try {
      e.trace_limit(n);
      return this.#trace(p, e, p.resident.findOre(x, y, e.trace_ore));
    } catch (error) {
      this.#recover(p);
      throw error;
    }
  }

  #paintable(p, what) {
    const bits = p.resident.bitsPerPixel;
    if (bits !== 24 && bits !== 32) {
      throw new TypeError(`gridseek: ${what} works on 24- and 32-bit maps; this one has ${bits} bits per pixel ` +
        '(place it as a picture, or its toBmp, to paint it)');
    }
  }

  // The colour (0x00BBGGRR) stored for cell (x, y), a cell of the map, or a
  // RangeError naming it as `what` when the map holds no bytes for it.
  #colour(p, x, y, what) {
    const instance = p.instance;
    const status = instance.exports.gridseek_map_get_pixel(p.map, x, y, instance.scratch + HIT);
    instance.views();
    if (status === OUTSIDE_MAP) {
      throw new RangeError(p.resident.headerHeight < 0
        ? `gridseek: ${what} (${x}, ${y}) has no bytes the library reads: the map is stored top row first, so every cell reads as black`
        : `gridseek: ${what} (${x}, ${y}) has no bytes in the file, which ends before them`);
    }
    instance.check(status);
    return instance.u32(HIT);
  }

  setPixels(xy, rgb) {
    const p = this.#live();
    this.#paintable(p, 'setPixels');
    if (!(Array.isArray(xy) || ArrayBuffer.isView(xy)) || typeof xy.length !== 'number' || xy.length % 2 !== 0) {
      throw new TypeError('gridseek: xy must be an array or typed array [x0, y0, x1, y1, ...] of an even length');
    }
    const [red, green, blue] = readColour(rgb);
    const colour = (blue << 16) | (green << 8) | red;
    const n = xy.length / 2;
    const cells = new Int32Array(xy.length);
    const set = p.instance.exports.gridseek_map_set_pixel;
    // Every cell is checked before any is painted: a cell whose bytes the
    // library would refuse to write (they are also the file's headers) is
    // found by writing back the colour it already has, which changes nothing
    // at 24 and 32 bits.
    for (let i = 0; i < n; ++i) {
      const what = `cell ${i}`;
      const x = coordinate(xy, 2 * i, 'xy');
      const y = coordinate(xy, 2 * i + 1, 'xy');
      p.resident.checkCell(x, y, what);
      const stored = this.#colour(p, x, y, what);
      if (set(p.map, x, y, stored) === OUTSIDE_MAP) {
        const offset = p.instance.data.getUint32(p.resident.address + 10, true);
        throw new RangeError(`gridseek: ${what} (${x}, ${y}) has its bytes inside the file's headers (bfOffBits ${offset})`);
      }
      cells[2 * i] = x;
      cells[2 * i + 1] = y;
    }
    for (let i = 0; i < n; ++i) p.instance.check(set(p.map, cells[2 * i], cells[2 * i + 1], colour));
  }

  getPixel(x, y) {
    const p = this.#live();
    this.#paintable(p, 'getPixel');
    const cx = integer(x, 'x');
    const cy = integer(y, 'y');
    p.resident.checkCell(cx, cy, 'cell');
    const colour = this.#colour(p, cx, cy, 'cell');
    return [colour & 0xff, (colour >>> 8) & 0xff, (colour >>> 16) & 0xff];
  }

  bytes() {
    const r = this.#live().resident;
    r.instance.views();
    return r.instance.bytes.slice(r.address, r.address + r.length);
  }

  dispose() {
    this.#placement = null;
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
      resident = Resident.place(instance, source);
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
    const [x0, y0] = readPoint(start, 'start');
    const [x1, y1] = readPoint(goal, 'goal');
    return once(map, (r) => {
      r.checkCell(x0, y0, 'start');
      r.checkCell(x1, y1, 'goal');
      return r.findPath(x0, y0, x1, y1);
    });
  }

  function findOre(map, start) {
    const [x, y] = readPoint(start, 'start');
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
      // GRIDSEEK_NOTE_ORE_MARKS_READ_BLACK
      oreMarksReadBlack: r.instance.withMap(r.address, r.length, (m) => (r.instance.exports.gridseek_map_notes(m) & 16) !== 0),
    }));
  }

  function placeMap(map, options) {
    const source = readMap(map);
    const reading = readPlaceOptions(options);
    return new PlacedMap(module, new Placement(new Instance(module), source, reading));
  }

  return Object.freeze({ findPath, findOre, placeMap, describeMap });
}
