// Memory goes back: a WebAssembly memory never shrinks, so the package drops
// a module instance whose memory one-call searches left above 64 MiB (once
// the calling task has ended), and a placed map's instance on dispose().
// Dropped instances must be collectable: their memory objects are watched
// through weak references across a full garbage collection.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import v8 from 'node:v8';
import vm from 'node:vm';

import { loadGridseek } from '../index.js';

v8.setFlagsFromString('--expose-gc');
const collect = vm.runInNewContext('gc');

// Every instance the package makes, by its memory, weakly.
const memories = [];
const Instance = WebAssembly.Instance;
WebAssembly.Instance = new Proxy(Instance, {
  construct(target, args) {
    const instance = Reflect.construct(target, args);
    memories.push(new WeakRef(instance.exports.memory));
    return instance;
  },
});

// Whether the memory of the instance made n-th is still alive after a full
// collection, taken in a later task (weak references hold until the current
// job ends; a grown instance is dropped after the task that grew it).
async function alive(n) {
  await new Promise((resolve) => setTimeout(resolve, 5));
  collect();
  return memories[n].deref() !== undefined;
}

const MiB = 1024 * 1024;

// An 8-bit BMP of n bytes of pixels, every pixel palette entry 0: white.
function whiteMap8(width, height) {
  const offset = 54 + 4;
  const bytes = new Uint8Array(offset + width * height);
  const v = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);
  v.setUint32(10, offset, true);
  v.setUint32(14, 40, true);
  v.setInt32(18, width, true);
  v.setInt32(22, height, true);
  v.setUint16(26, 1, true);
  v.setUint16(28, 8, true);
  v.setUint32(46, 1, true);
  bytes.set([255, 255, 255, 0], 54);
  return bytes;
}

const small = { width: 3, height: 3, data: new Uint8ClampedArray(36).fill(255) };
const big = whiteMap8(8192, 8200); // 64 MiB and a bit of pixels

test('one-call searches keep their instance while it stays small, and drop it after the task whose calls grew it past 64 MiB', async () => {
  const gs = await loadGridseek();
  const first = memories.length - 1;
  for (let i = 0; i < 3; ++i) gs.findPath(small, [0, 0], [2, 2]);
  assert.equal(memories.length, first + 1, 'no new instance for small maps');
  assert.deepEqual(gs.findPath(big, [100, 100], [101, 101]), [[100, 100], [101, 101]]);
  assert.ok(memories[first].deref().buffer.byteLength > 64 * MiB, 'the call grew the memory');
  // Calls back to back reuse it.
  assert.deepEqual(gs.findPath(big, [5, 5], [5, 5]), [[5, 5], [5, 5]]);
  assert.equal(gs.findOre(small, [1, 1]).direction, 1);
  assert.equal(memories.length, first + 1, 'calls in the same task reuse the grown instance');
  assert.equal(await alive(first), false, 'the grown instance was collected');
  assert.equal(gs.findOre(small, [1, 1]).direction, 1);
  assert.equal(memories.length, first + 2, 'the next call made a fresh instance');
  assert.ok(memories[first + 1].deref().buffer.byteLength < 8 * MiB);
  assert.throws(() => gs.findPath(big, [-1, 0], [0, 0]), RangeError);
  assert.equal(await alive(first + 1), false, 'a call that threw dropped its grown instance too');
});

test('a placed map keeps its instance until dispose(), which lets it go', async () => {
  const gs = await loadGridseek();
  const placed = gs.placeMap(big);
  const n = memories.length - 1;
  assert.deepEqual(placed.findPath([0, 0], [1, 1]), [[0, 0], [1, 1]]);
  assert.deepEqual(placed.findPath([5, 5], [6, 5]), [[5, 5], [6, 5]]);
  assert.equal(memories.length, n + 1, 'searches of a placed map make no instance');
  assert.equal(await alive(n), true);
  placed.dispose();
  assert.equal(await alive(n), false, 'the disposed map\'s instance was collected');
  // A map that is dropped without dispose() goes with the garbage collector.
  let forgotten = gs.placeMap(small);
  forgotten.findOre([1, 1]);
  forgotten = null;
  assert.equal(await alive(memories.length - 1), false);
});
