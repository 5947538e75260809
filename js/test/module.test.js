// The WebAssembly module's surface and its one fatal condition: it exports
// exactly the two searches, the search library's functions by the names its
// header declares, the traced searches, its memory, allocate/release and
// nothing else; it imports only gridseek.out_of_memory; running out
// of memory in 寻路 or 寻矿 throws the library's message and the next call
// runs in a fresh instance, while the search library's queries answer with a
// status and keep their instance.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadGridseek } from '../index.js';

const wasm = readFileSync(new URL('../gridseek.wasm', import.meta.url));
const maze = readFileSync(new URL('../../examples/maps/maze.bmp', import.meta.url));
const header = readFileSync(new URL('../../include/gridseek_search.h', import.meta.url), 'utf8');

test('the module exports the two searches, the search library, the traced searches, its memory, allocate and release, nothing else', () => {
  const declared = [...header.matchAll(/^GRIDSEEK_SEARCH_API [^(]*?\b(gridseek_[a-z_]+)\(/gm)].map((m) => m[1]);
  assert.ok(declared.length >= 25, `only ${declared.length} functions read from the header`);
  const module = new WebAssembly.Module(wasm);
  const exports = WebAssembly.Module.exports(module).map(({ name, kind }) => `${kind} ${name}`).sort();
  assert.deepEqual(exports, [
    ...declared.map((name) => `function ${name}`),
    'function allocate',
    'function release',
    'function trace_cells',
    'function trace_count',
    'function trace_limit',
    'function trace_ore',
    'function trace_path',
    'function trace_total',
    'function 寻矿',
    'function 寻路',
    'memory memory',
  ].sort());
});

test('the module imports only the out-of-memory report', () => {
  const module = new WebAssembly.Module(wasm);
  assert.deepEqual(WebAssembly.Module.imports(module), [{ module: 'gridseek', name: 'out_of_memory', kind: 'function' }]);
});

// 1-bit maps, all white (the other colour red, which the ore search's marks
// then read as), whose search grid of the whole map needs more than a 32-bit
// address space holds: (width + 2) x (height + 2) bytes.
function oversizedMap(width, height) {
  const rowBytes = Math.ceil(width / 32) * 4;
  const map = new Uint8Array(62 + rowBytes * height).fill(0xff);
  map.fill(0, 0, 62);
  const v = new DataView(map.buffer);
  map.set([0x42, 0x4d]);
  v.setUint32(10, 62, true); // bfOffBits
  v.setUint32(14, 40, true); // biSize
  v.setInt32(18, width, true); // biWidth
  v.setInt32(22, height, true); // biHeight
  v.setUint16(26, 1, true); // biPlanes
  v.setUint16(28, 1, true); // biBitCount
  v.setUint32(46, 2, true); // two colours: red, white
  v.setUint32(54, 0xff0000, true);
  v.setUint32(58, 0xffffff, true);
  return map;
}

test('out of memory throws the message naming the bytes, and the next call runs in a fresh instance', async () => {
  const gs = await loadGridseek({ wasm });
  const expected = gs.findPath(maze, [1, 1], [39, 29]);
  // A path to a far goal asks for the grid of the whole map at once; an ore
  // search floods the window around its start first, then asks for it.
  const wide = oversizedMap(1610612736, 1);
  const square = oversizedMap(65536, 65536);
  const cases = [
    [() => gs.findPath(wide, [0, 0], [1000000000, 0]), 'gridseek: out of memory: 4831838214 bytes requested'],
    [() => gs.findOre(square, [32768, 32768]), 'gridseek: out of memory: 4295229444 bytes requested'],
  ];
  for (const [search, message] of cases) {
    assert.throws(search, (error) => {
      assert.equal(error.constructor, Error);
      assert.equal(error.message, message);
      assert.ok(error.cause instanceof WebAssembly.RuntimeError, 'the instance trapped');
      return true;
    });
    assert.deepEqual(gs.findPath(maze, [1, 1], [39, 29]), expected);
  }
});

test('out of memory in a placed map\'s query throws, and the map keeps working in its instance', async () => {
  const gs = await loadGridseek({ wasm });
  const placed = gs.placeMap(oversizedMap(1610612736, 1));
  const far = () => placed.findPath([0, 0], [1000000000, 0]);
  const instances = [];
  const Instance = WebAssembly.Instance;
  WebAssembly.Instance = new Proxy(Instance, {
    construct(target, args) {
      instances.push(args);
      return Reflect.construct(target, args);
    },
  });
  try {
    for (let round = 0; round < 2; ++round) {
      assert.throws(far, {
        constructor: Error,
        message: 'gridseek: out of memory: the module\'s memory cannot grow as far as this query needs',
      });
      assert.deepEqual([placed.width, placed.height, placed.bitsPerPixel], [1610612736, 1, 1]);
      assert.deepEqual(placed.findPath([0, 0], [3, 0]), [[0, 0], [1, 0], [2, 0], [3, 0]]);
      assert.throws(() => placed.findPaths([0, 0], [[3, 0], [1000000000, 0]]), { message: /^gridseek: out of memory/ });
      assert.deepEqual(placed.findPaths([0, 0], [[3, 0], [2, 0]]), [[[0, 0], [1, 0], [2, 0], [3, 0]], [[0, 0], [1, 0], [2, 0]]]);
    }
  } finally {
    WebAssembly.Instance = Instance;
  }
  assert.equal(instances.length, 0, 'no fresh instance was needed');
  // A traced search runs 寻路 itself: it traps, and the map moves into a fresh instance and keeps working.
  assert.throws(() => placed.tracePath([0, 0], [1000000000, 0]), (error) => {
    assert.equal(error.constructor, Error);
    assert.equal(error.message, 'gridseek: out of memory: 4831838214 bytes requested');
    assert.ok(error.cause instanceof WebAssembly.RuntimeError, 'the instance trapped');
    return true;
  });
  assert.deepEqual(placed.findPath([0, 0], [3, 0]), [[0, 0], [1, 0], [2, 0], [3, 0]]);
  placed.dispose();
  assert.deepEqual(gs.findPath(maze, [1, 1], [1, 1]), [[1, 1], [1, 1]]);
});
