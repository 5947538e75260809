// The WebAssembly module's surface and its one fatal condition: it exports
// exactly the two searches, its memory, allocate/release and map_report; it imports only
// gridseek.out_of_memory; running out of memory throws the library's message
// and the next call runs in a fresh instance.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadGridseek } from '../index.js';

const wasm = readFileSync(new URL('../gridseek.wasm', import.meta.url));
const maze = readFileSync(new URL('../../examples/maps/maze.bmp', import.meta.url));

test('the module exports the two searches, its memory, allocate, release and map_report, nothing else', () => {
  const module = new WebAssembly.Module(wasm);
  const exports = WebAssembly.Module.exports(module).map(({ name, kind }) => `${kind} ${name}`).sort();
  assert.deepEqual(exports, ['function allocate', 'function map_report', 'function release', 'function 寻矿', 'function 寻路',
    'memory memory']);
});

test('the module imports only the out-of-memory report', () => {
  const module = new WebAssembly.Module(wasm);
  assert.deepEqual(WebAssembly.Module.imports(module), [{ module: 'gridseek', name: 'out_of_memory', kind: 'function' }]);
});

// A 1-bit map 2^31 - 1 pixels wide with 192 MiB of its first row: the search
// grid needs (1610612736 + 2) x (1 + 2) bytes, more than a 32-bit address
// space holds.
function oversizedMap() {
  const pixelBytes = 192 * 1024 * 1024;
  const map = new Uint8Array(62 + pixelBytes);
  const v = new DataView(map.buffer);
  map.set([0x42, 0x4d]);
  v.setUint32(10, 62, true); // bfOffBits
  v.setUint32(14, 40, true); // biSize
  v.setInt32(18, 0x7fffffff, true); // biWidth
  v.setInt32(22, 1, true); // biHeight
  v.setUint16(26, 1, true); // biPlanes
  v.setUint16(28, 1, true); // biBitCount
  v.setUint32(46, 2, true); // two colours: black, white
  v.setUint32(58, 0xffffff, true);
  return map;
}

test('out of memory throws the message naming the bytes, and the next call runs in a fresh instance', async () => {
  const gs = await loadGridseek({ wasm });
  const expected = gs.findPath(maze, [1, 1], [39, 29]);
  const big = oversizedMap();
  const message = 'gridseek: out of memory: 4831838214 bytes requested';
  for (const search of [() => gs.findPath(big, [0, 0], [5, 0]), () => gs.findOre(big, [0, 0])]) {
    assert.throws(search, (error) => {
      assert.equal(error.constructor, Error);
      assert.equal(error.message, message);
      assert.ok(error.cause instanceof WebAssembly.RuntimeError, 'the instance trapped');
      return true;
    });
    assert.deepEqual(gs.findPath(maze, [1, 1], [39, 29]), expected);
  }
});

test('out of memory in a placed map throws the message, and the map moves into a fresh instance', async () => {
  const gs = await loadGridseek({ wasm });
  const big = oversizedMap();
  const placed = gs.placeMap(big);
  const message = 'gridseek: out of memory: 4831838214 bytes requested';
  for (const search of [() => placed.findPath([0, 0], [5, 0]), () => placed.findOre([0, 0]), () => placed.findPath([1, 0], [0, 0])]) {
    assert.throws(search, (error) => {
      assert.equal(error.constructor, Error);
      assert.equal(error.message, message);
      assert.ok(error.cause instanceof WebAssembly.RuntimeError, 'the instance trapped');
      return true;
    });
    assert.deepEqual([placed.width, placed.height, placed.bitsPerPixel], [0x7fffffff, 1, 1]);
  }
  placed.dispose();
  assert.deepEqual(gs.findPath(maze, [1, 1], [1, 1]), [[1, 1], [1, 1]]);
});
