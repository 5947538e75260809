// Resident memory of the process around searches of a big map: the module's
// memory grows to hold the map and the search, and a WebAssembly memory never
// shrinks, so the package drops the instance once the task whose one-call
// searches left it above 64 MiB has ended, and a placed map's on dispose().
// The memory goes back when the garbage collector frees the instance. Prints
// the process's resident size (RSS) at each step.
//
//   node --expose-gc memory.mjs [--size 8192] [--path corner|short]
//
// The map is an all-white 24-bit BMP of size x size cells, built in
// JavaScript (its bytes stay resident throughout, and are counted in every
// figure). Path "corner": (0, 0) to the opposite corner, a search over the
// whole map; "short": (c, c) to (c + 16, c + 16) from the centre.
import { solidBmp24 } from '../bmp.js';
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

const c = size >> 1;
const [start, goal] = kind === 'short' ? [[c, c], [c + 16, c + 16]] : [[0, 0], [size - 1, size - 1]];
const show = (label) => console.log(`${label.padEnd(52)} ${rss().padStart(7)}`);
const timed = (call) => {
  const t0 = performance.now();
  const result = call();
  return [result, `${(performance.now() - t0).toFixed(0)} ms`];
};

const gs = await loadGridseek();
const small = { width: 3, height: 3, data: new Uint8ClampedArray(36).fill(255) };
gs.findPath(small, [0, 0], [2, 2]);
await settle();
console.log(`node ${process.version}; ${size} x ${size} white 24-bit map, path (${start}) -> (${goal}); resident size (RSS)`);
show('loaded');
const map = solidBmp24(size, size, [255, 255, 255]);
await settle();
show(`map built in JavaScript (${(map.length / MB).toFixed(0)} MB)`);

let [path, ms] = timed(() => gs.findPath(map, start, goal));
show(`after gs.findPath (${path.length} cells, ${ms})`);
path = null;
for (let i = 0; i < 10; ++i) gs.findPath(small, [0, 0], [2, 2]);
show('after 10 calls on a 3 x 3 map');
[path, ms] = timed(() => gs.findPath(map, start, goal));
path = null;
show(`after a second gs.findPath (${ms}) in the same task`);
await new Promise((resolve) => setTimeout(resolve, 200));
show('in a later task, no collection');
await settle();
show('after a full collection');

const placed = gs.placeMap(map);
show('placed');
[path, ms] = timed(() => placed.findPath(start, goal));
path = null;
show(`after placed.findPath (${ms})`);
placed.dispose();
await settle();
show('after dispose() and a full collection');
