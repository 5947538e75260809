// Resident memory of the process around searches of a big map: the module's
// memory grows to hold the map and the search, and a WebAssembly memory never
// shrinks, so the package drops the instance after a one-call search that
// left it above 64 MiB, and a placed map's on dispose(). Prints the process's
// resident size (RSS) at each step, and the module instance's memory size.
//
//   node --expose-gc memory.mjs [--size 8192] [--path corner|short]
//
// The map is an all-white 24-bit BMP of size x size cells, built in
// JavaScript (its bytes stay resident throughout, and are counted in every
// figure). Path "corner": (0, 0) to the opposite corner, a search over the
// whole map; "short": (c, c) to (c + 16, c + 16) from the centre.
import { loadGridseek } from '../index.js';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const size = Number(option('--size', '8192'));
const kind = option('--path', 'corner');
if (typeof globalThis.gc !== 'function') {
  console.error('run with node --expose-gc');
  process.exit(2);
}

const MB = 1e6;
const rss = () => `${(process.memoryUsage().rss / MB).toFixed(0)} MB`;
// A full collection; V8 frees the memory of collected WebAssembly instances
// (array buffers) while it sweeps, on another thread, so the figure is taken
// a moment later.
const settle = async () => {
  await new Promise((resolve) => setImmediate(resolve));
  globalThis.gc();
  await new Promise((resolve) => setTimeout(resolve, 200));
};

function whiteBmp(n) {
  const rowSize = Math.ceil((3 * n) / 4) * 4;
  const bytes = new Uint8Array(54 + rowSize * n).fill(255);
  const v = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  v.setUint32(2, bytes.length, true);
  v.setUint32(10, 54, true);
  v.setUint32(14, 40, true);
  v.setInt32(18, n, true);
  v.setInt32(22, n, true);
  v.setUint16(26, 1, true);
  v.setUint16(28, 24, true);
  v.setUint32(30, 0, true);
  v.setUint32(34, rowSize * n, true);
  for (let i = 38; i < 54; ++i) bytes[i] = 0;
  return bytes;
}

const c = size >> 1;
const [start, goal] = kind === 'short' ? [[c, c], [c + 16, c + 16]] : [[0, 0], [size - 1, size - 1]];
const gs = await loadGridseek();
const small = { width: 3, height: 3, data: new Uint8ClampedArray(36).fill(255) };
gs.findPath(small, [0, 0], [2, 2]);
await settle();
console.log(`node ${process.version}; ${size} x ${size} white 24-bit map, path ${start} -> ${goal}`);
console.log(`loaded:                                   ${rss()}`);
const map = whiteBmp(size);
await settle();
console.log(`map built in JavaScript (${(map.length / MB).toFixed(0)} MB):          ${rss()}`);

let t0 = performance.now();
let path = gs.findPath(map, start, goal);
console.log(`after gs.findPath (${path.length} cells, ${(performance.now() - t0).toFixed(0)} ms): ${rss()}`);
path = null;
for (let i = 0; i < 10; ++i) gs.findPath(small, [0, 0], [2, 2]);
console.log(`after 10 more small calls, no collection:  ${rss()}`);
await settle();
console.log(`after a full collection:                  ${rss()}`);

const placed = gs.placeMap(map);
console.log(`placed:                                   ${rss()}`);
t0 = performance.now();
path = placed.findPath(start, goal);
console.log(`after placed.findPath (${(performance.now() - t0).toFixed(0)} ms):       ${rss()}`);
path = null;
placed.dispose();
await settle();
console.log(`after dispose() and a full collection:    ${rss()}`);
