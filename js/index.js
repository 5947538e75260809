// gridseek for JavaScript: the gridseek library's path and ore searches,
// compiled to WebAssembly, for Node 18 or later and current browsers.
//
// The module (gridseek.wasm) exports the library's two functions under their
// own names, its memory, and allocate/release for placing a map in that
// memory. Each call here copies the map into the module's memory, calls the
// export, and copies the result out before it returns.

const PATH_EXPORT = '寻路';
const ORE_EXPORT = '寻矿';

// Direction codes 1..8 of the ore record: where the black pixel lies from
// the cell, and the words the command-line tool uses for that side.
const SIDES = ['lower left', 'below', 'lower right', 'right', 'upper right', 'above', 'upper left', 'left'];
const DX = [-1, 0, 1, 1, 1, 0, -1, -1];
const DY = [1, 1, 1, 0, -1, -1, -1, 0];

const INT32_MIN = -0x80000000;
const INT32_MAX = 0x7fffffff;
// The library takes the image's byte count in a signed 32-bit variable.
const MAX_IMAGE_BYTES = 0x7fffffff;
const BMP_HEADER_BYTES = 54; // 14-byte file header and 40-byte BITMAPINFOHEADER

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

// A coordinate pair [x, y] of 32-bit integers.
function readPoint(point, what) {
  if (!(Array.isArray(point) || ArrayBuffer.isView(point)) || point.length !== 2) {
    throw new TypeError(`gridseek: ${what} must be an array [x, y]`);
  }
  const out = [0, 0];
  for (let i = 0; i < 2; ++i) {
    const v = point[i];
    const name = `${what}[${i}]`;
    if (typeof v !== 'number') throw new TypeError(`gridseek: ${name} must be a number, not ${typeof v}`);
    if (!Number.isInteger(v)) throw new RangeError(`gridseek: ${name} must be an integer, not ${v}`);
    if (v < INT32_MIN || v > INT32_MAX) {
      throw new RangeError(`gridseek: ${name} = ${v} lies outside the 32-bit range -2147483648..2147483647`);
    }
    out[i] = v;
  }
  return out;
}

function readDimension(value, name) {
  if (typeof value !== 'number') throw new TypeError(`gridseek: map.${name} must be a number`);
  if (!Number.isInteger(value) || value < 1) {
    throw new RangeError(`gridseek: map.${name} must be a whole number of at least 1, not ${value}`);
  }
  return value;
}

// What the caller passed as the map: BMP bytes, handed over as they are, or an
// ImageData-like picture that is written into the module's memory as a
// 24-bit BMP. Checked completely before the module is touched.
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
  const rowSize = Math.ceil((width * 3) / 4) * 4;
  const byteLength = BMP_HEADER_BYTES + rowSize * height;
  if (byteLength > MAX_IMAGE_BYTES) {
    throw new RangeError(`gridseek: a ${width} x ${height} map makes a BMP of ${byteLength} bytes, more than the ${MAX_IMAGE_BYTES} a call takes`);
  }
  return { byteLength, write: (target) => writeBmp24(target, width, height, rowSize, data) };
}

// Alpha is composed onto black as the command-line tool's PNG reader
// (libpng's simplified API) composes it: in linear light at 8-bit precision.
// A channel c goes to linear light, lin = round(255 (c/255)^2.19998), is
// multiplied by alpha with rounding, L = (t + (t >> 8)) >> 8 for
// t = lin * a + 128, and comes back as round(255 (L/255)^0.45455). An opaque
// pixel keeps its colour and a fully transparent one turns black; white
// stays white (passable) at alpha 255 and 254 only.
let composition = null; // composition[a * 256 + c] for alpha 0..254

function compositionTable() {
  if (composition === null) {
    // The exponents as libpng keeps gammas: in units of 1/100000.
    const power = (exponent) =>
      Uint8Array.from({ length: 256 }, (_, i) => Math.min(255, Math.floor(255 * (i / 255) ** exponent + 0.5)));
    const toLinear = power(219998 * 0.00001);
    const fromLinear = power(45455 * 0.00001);
    composition = new Uint8Array(255 * 256);
    for (let a = 0; a < 255; ++a) {
      for (let c = 0; c < 256; ++c) {
        const t = toLinear[c] * a + 128;
        composition[a * 256 + c] = fromLinear[(t + (t >> 8)) >> 8];
      }
    }
  }
  return composition;
}

// A 24-bit bottom-up BMP of the RGBA pixels, alpha composed onto black.
function writeBmp24(target, width, height, rowSize, rgba) {
  const header = new DataView(target.buffer, target.byteOffset, BMP_HEADER_BYTES);
  header.setUint8(0, 0x42); // 'B'
  header.setUint8(1, 0x4d); // 'M'
  header.setUint32(2, target.length, true); // bfSize
  header.setUint32(6, 0, true); // reserved
  header.setUint32(10, BMP_HEADER_BYTES, true); // bfOffBits
  header.setUint32(14, 40, true); // biSize
  header.setInt32(18, width, true);
  header.setInt32(22, height, true); // positive: rows stored bottom row first
  header.setUint16(26, 1, true); // biPlanes
  header.setUint16(28, 24, true); // biBitCount
  header.setUint32(30, 0, true); // biCompression: none
  header.setUint32(34, rowSize * height, true); // biSizeImage
  header.setInt32(38, 0, true);
  header.setInt32(42, 0, true);
  header.setUint32(46, 0, true); // biClrUsed
  header.setUint32(50, 0, true); // biClrImportant
  const padding = rowSize - width * 3;
  for (let y = 0; y < height; ++y) {
    let out = BMP_HEADER_BYTES + (height - 1 - y) * rowSize;
    let i = y * width * 4;
    for (let x = 0; x < width; ++x, i += 4, out += 3) {
      const a = rgba[i + 3];
      if (a === 255) {
        target[out] = rgba[i + 2];
        target[out + 1] = rgba[i + 1];
        target[out + 2] = rgba[i];
      } else {
        const table = compositionTable();
        const row = a * 256;
        target[out] = table[row + rgba[i + 2]];
        target[out + 1] = table[row + rgba[i + 1]];
        target[out + 2] = table[row + rgba[i]];
      }
    }
    for (let k = 0; k < padding; ++k) target[out + k] = 0;
  }
}

// One instance of the module with its two result variables (p and q, 4 bytes
// each) in its own memory.
class Session {
  constructor(instance) {
    const e = instance.exports;
    for (const name of [PATH_EXPORT, ORE_EXPORT, 'allocate', 'release']) {
      if (typeof e[name] !== 'function') throw new Error(`gridseek: the module does not export ${name}`);
    }
    if (!(e.memory instanceof WebAssembly.Memory)) throw new Error('gridseek: the module does not export its memory');
    this.exports = e;
    this.memory = e.memory;
    this.variables = e.allocate(8) >>> 0;
    if (this.variables === 0) throw new Error(outOfMemoryMessage(8));
  }
}

function makeImports(state) {
  return {
    gridseek: {
      // The library ran out of memory: the message (its address and length in
      // the module's memory) comes first, then the instance traps.
      out_of_memory(address, length) {
        const memory = state.session?.memory;
        let message = 'gridseek: out of memory';
        if (memory) {
          const bytes = new Uint8Array(memory.buffer, address >>> 0, length >>> 0);
          message = new TextDecoder().decode(bytes);
        }
        state.outOfMemory = message;
      },
    },
  };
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
 * Loads the module and returns the two searches. See index.d.ts.
 */
export async function loadGridseek(options) {
  if (options === undefined || options === null) options = {};
  if (typeof options !== 'object') throw new TypeError('gridseek: options must be an object');
  const module = await compileModule(options.wasm);

  const state = { session: null, outOfMemory: null };
  const imports = makeImports(state);
  state.session = new Session(await WebAssembly.instantiate(module, imports));

  // The current instance, or a fresh one after an instance was spent.
  function session() {
    if (state.session === null) state.session = new Session(new WebAssembly.Instance(module, imports));
    return state.session;
  }

  // Places the map in the module's memory, runs `call` with the addresses of
  // the two variables, and hands the result's address and length to `read`,
  // which copies what it needs. A failing call spends the instance.
  function run(mapArgument, call, read) {
    const map = readMap(mapArgument);
    const s = session();
    let image = 0;
    if (map.byteLength > 0) {
      image = s.exports.allocate(map.byteLength) >>> 0;
      if (image === 0) throw new Error(outOfMemoryMessage(map.byteLength));
    }
    try {
      if (image !== 0) map.write(new Uint8Array(s.memory.buffer, image, map.byteLength));
      const variables = new Int32Array(s.memory.buffer, s.variables, 2);
      variables[0] = image;
      variables[1] = map.byteLength;
      try {
        call(s.exports, s.variables, s.variables + 4);
      } catch (error) {
        state.session = null;
        const message = state.outOfMemory;
        state.outOfMemory = null;
        image = 0; // gone with the instance
        if (message !== null) throw new Error(message, { cause: error });
        throw error;
      }
      const result = new Int32Array(s.memory.buffer, s.variables, 2);
      const address = result[0] >>> 0;
      const length = result[1];
      if (address === 0 || length <= 0) return null;
      return read(new DataView(s.memory.buffer, address, length));
    } finally {
      if (image !== 0) s.exports.release(image);
    }
  }

  function findPath(map, start, goal) {
    const [x0, y0] = readPoint(start, 'start');
    const [x1, y1] = readPoint(goal, 'goal');
    return run(map, (e, p, q) => e[PATH_EXPORT](p, q, x0, y0, x1, y1), (record) => {
      // Filled by push: an array made with a large length starts out in V8's
      // slow dictionary mode.
      const cells = [];
      for (let at = 0; at < record.byteLength; at += 4) cells.push([record.getInt16(at, true), record.getInt16(at + 2, true)]);
      return cells;
    });
  }

  function findOre(map, start) {
    const [x, y] = readPoint(start, 'start');
    return run(map, (e, p, q) => e[ORE_EXPORT](p, q, x, y), (record) => {
      const direction = record.byteLength === 6 ? record.getInt16(4, true) : 0;
      if (direction < 1 || direction > 8) throw new Error('gridseek: the module returned a malformed ore record');
      const cx = record.getInt16(0, true);
      const cy = record.getInt16(2, true);
      const d = direction - 1;
      return { x: cx, y: cy, direction, side: SIDES[d], ore: [cx + DX[d], cy + DY[d]] };
    });
  }

  return Object.freeze({ findPath, findOre });
}
