// Placed maps in the WebAssembly module against the native search library,
// on random maps from tests/native_search_results.cpp: paths and ore cells
// equal the native exports' records, ore cells and nearest paths equal the
// native search library's exactly (also past 65536 cells a side), waypoints
// and search trees (their depths and parent directions, by hash) too, and
// the picture options make the same map. Within the module: walking a
// tree's parents to any cell gives findPath's path there, many goals from
// one start give the single calls' paths, and a batch gives the serial
// answers.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { DIRECTIONS, loadGridseek } from '../index.js';
import { hex, nativeProgram, recordOf, runNative, sameBytes } from './native-stream.js';

const { program, reason } = nativeProgram('gridseek_native_search_results', 'GRIDSEEK_NATIVE_SEARCH_RESULTS');
const gs = await loadGridseek();
// GRIDSEEK_RANDOM_SCALE=n runs n times as many maps.
const scale = Math.max(1, Number.parseInt(process.env.GRIDSEEK_RANDOM_SCALE ?? '1', 10) || 1);
// Cells of a tree whose walk is compared with findPath: all of them on small
// maps, an even spread of this many on larger ones.
const WALKED_CELLS = 240;

// An answer's numbers, read in order.
function reader(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 0;
  return {
    i32() { const v = view.getInt32(at, true); at += 4; return v; },
    u32() { const v = view.getUint32(at, true); at += 4; return v; },
    // A u64 as [high, low] 32-bit halves.
    u64() { const lo = view.getUint32(at, true); const hi = view.getUint32(at + 4, true); at += 8; return [hi, lo]; },
    cells() {
      const cells = [];
      while (at < bytes.length) cells.push([this.i32(), this.i32()]);
      return cells;
    },
    rest() { return bytes.subarray(at); },
  };
}

// FNV-1a 64 over `bytes`, from [high, low], in 32-bit halves: the prime is
// 2^40 + 0x1b3.
function fnv([hi, lo], bytes) {
  for (let i = 0; i < bytes.length; ++i) {
    lo = (lo ^ bytes[i]) >>> 0;
    const low = lo * 0x1b3;
    hi = (hi * 0x1b3 + Math.floor(low / 0x100000000) + ((lo << 8) >>> 0)) >>> 0;
    lo = low >>> 0;
  }
  return [hi, lo];
}
const FNV_OFFSET = [0xcbf29ce4, 0x84222325];

const oreOf = (x, y, direction) => {
  const { dx, dy, side } = DIRECTIONS[direction - 1];
  return { x, y, direction, side, ore: [x + dx, y + dy] };
};

// Whether `path` runs from `start` to `goal` a neighbour at a step, exactly.
function exactPath(path, [a, b], [g, h]) {
  return path[0][0] === a && path[0][1] === b && path.at(-1)[0] === g && path.at(-1)[1] === h &&
    path.every(([x, y], i) => i === 0 || (Math.abs(x - path[i - 1][0]) <= 1 && Math.abs(y - path[i - 1][1]) <= 1));
}

// The cells whose tree walk is compared: every cell, or an even spread.
function walkedCells(width, height) {
  const cells = [];
  const total = width * height;
  const step = Math.max(1, Math.floor(total / WALKED_CELLS));
  for (let i = 0; i < total; i += step) cells.push([i % width, Math.floor(i / width)]);
  return cells;
}

// One call against its native answer: null when they agree, else what differs.
function checkCall(placed, map, c, counts) {
  const [a, b, g, h] = c.args;
  const start = [a, b];
  const goal = [g, h];
  const answer = reader(c.expected);
  switch (c.kind) {
    case 'path': {
      const path = placed.findPath(start, goal);
      if (!sameBytes(recordOf('path', path), c.expected)) return `path: native ${hex(c.expected, 128)}, wasm ${JSON.stringify(path)?.slice(0, 200)}`;
      if (path !== null && !exactPath(path, start, goal)) return `path not exact: ${JSON.stringify(path).slice(0, 200)}`;
      map.pairs.push([start, goal]);
      map.serial.push(path);
      map.nearest.push(placed.findPath(start, goal, { nearest: true }));
      return null;
    }
    case 'ore': {
      const ore = placed.findOre(start);
      return sameBytes(recordOf('ore', ore), c.expected) ? null : `ore: native ${hex(c.expected)}, wasm ${JSON.stringify(ore)}`;
    }
    case 'exactOre': {
      const status = answer.i32();
      const expected = status === 0 ? oreOf(answer.i32(), answer.i32(), answer.i32()) : null;
      const ore = placed.findOre(start);
      if (ore !== null && (ore.x >= 0x10000 || ore.y >= 0x10000)) counts.orePast16Bits = (counts.orePast16Bits ?? 0) + 1;
      return JSON.stringify(ore) === JSON.stringify(expected) ? null : `exact ore: native ${JSON.stringify(expected)}, wasm ${JSON.stringify(ore)}`;
    }
    case 'nearest': {
      const status = answer.i32();
      const cells = answer.cells();
      const path = placed.findPath(start, goal, { nearest: true });
      if (JSON.stringify(path) !== JSON.stringify(cells)) return `nearest: native ${JSON.stringify(cells).slice(0, 200)}, wasm ${JSON.stringify(path)?.slice(0, 200)}`;
      const reachesGoal = path.at(-1)[0] === g && path.at(-1)[1] === h;
      if ((status === 2) === reachesGoal) return `nearest: status ${status}, but the path ${reachesGoal ? 'reaches' : 'misses'} the goal`;
      if (status === 2) counts.nearestOnly = (counts.nearestOnly ?? 0) + 1;
      return null;
    }
    case 'waypoints': {
      const status = answer.i32();
      const expected = answer.cells();
      const waypoints = placed.waypoints(placed.findPath(start, goal, { nearest: true }));
      if (status !== 0 || JSON.stringify(waypoints) !== JSON.stringify(expected)) {
        return `waypoints: native ${status} ${JSON.stringify(expected).slice(0, 200)}, wasm ${JSON.stringify(waypoints).slice(0, 200)}`;
      }
      if (waypoints.length > 2) counts.turns = (counts.turns ?? 0) + 1;
      return null;
    }
    case 'tree': return checkTree(placed, map, start, g === 0 ? 'path' : 'ore', answer, counts);
    case 'read': return checkRead(map, c, answer, counts);
    default: return `unknown kind ${c.kind}`;
  }
}

function checkTree(placed, map, start, kind, answer, counts) {
  const tree = placed.searchTree(start, { kind });
  const { width, height } = placed;
  const index = (x, y) => y * width + x;
  if (tree.depth.length !== width * height || tree.parentDirection.length !== width * height) return 'tree arrays of the wrong size';
  if (map.topRowFirst) {
    // No cell reads as floor: the start alone is reached.
    const others = tree.depth.some((d, i) => d !== (i === index(...start) ? 0 : -1)) || tree.parentDirection.some((p) => p !== 0);
    return others || tree.reached !== 1 ? 'a tree on a map stored top row first reaches more than its start' : null;
  }
  const [reachedHi, reachedLo] = answer.u64();
  const hash = answer.u64();
  const ours = fnv(fnv(FNV_OFFSET, new Uint8Array(tree.depth.buffer, tree.depth.byteOffset, tree.depth.byteLength)), tree.parentDirection);
  if (tree.reached !== reachedHi * 0x100000000 + reachedLo) return `tree reaches ${tree.reached} cells, natively ${reachedLo}`;
  if (ours[0] !== hash[0] || ours[1] !== hash[1]) return `tree (${kind}) differs from the native one`;
  if (tree.reached > 1) counts.trees = (counts.trees ?? 0) + 1;
  const cells = walkedCells(width, height);
  const walks = cells.map((cell) => tree.pathTo(cell));
  for (let i = 0; i < cells.length; ++i) {
    const [x, y] = cells[i];
    const walk = walks[i];
    const depth = tree.depth[index(x, y)];
    if ((walk === null) !== (depth === -1)) return `tree (${kind}): cell (${x}, ${y}) of depth ${depth} walks to ${JSON.stringify(walk)}`;
    if (walk !== null && walk.length - 1 !== Math.max(depth, 1)) return `tree (${kind}): the walk to (${x}, ${y}) has ${walk.length} cells, its depth is ${depth}`;
  }
  if (kind === 'ore') return null;
  const single = cells.map((cell) => placed.findPath(start, cell));
  if (JSON.stringify(walks) !== JSON.stringify(single)) {
    const i = walks.findIndex((w, k) => JSON.stringify(w) !== JSON.stringify(single[k]));
    return `tree walk to ${cells[i]}: ${JSON.stringify(walks[i])?.slice(0, 200)}, findPath ${JSON.stringify(single[i])?.slice(0, 200)}`;
  }
  const many = placed.findPaths(start, cells);
  if (JSON.stringify(many) !== JSON.stringify(single)) return `findPaths from ${start} differs from findPath to each goal`;
  counts.walked = (counts.walked ?? 0) + single.filter((p) => p !== null).length;
  // An earlier tree of the map walks as it did, after this one.
  const earlier = map.tree;
  map.tree = { tree, cells, walks };
  if (earlier && JSON.stringify(earlier.cells.map((cell) => earlier.tree.pathTo(cell))) !== JSON.stringify(earlier.walks)) {
    return 'an earlier tree walks otherwise after a later one';
  }
  return null;
}

function checkRead(map, c, answer, counts) {
  const [tolerance, clearance, keyCount] = c.args;
  const keys = [];
  for (let i = 0; i < keyCount; ++i) {
    const colour = answer.u32();
    keys.push({ colour: [colour & 255, (colour >>> 8) & 255, (colour >>> 16) & 255], tolerance: answer.u32(), kind: answer.u32() === 1 ? 'floor' : 'ore' });
  }
  const status = answer.i32();
  if (status !== 0) return `the native picture reading failed: status ${status}`;
  const expected = answer.rest();
  const read = gs.placeMap(map.file, { tolerance, clearance, keys });
  try {
    const bytes = read.bytes();
    if (!sameBytes(bytes, expected)) return `picture reading (${JSON.stringify({ tolerance, clearance, keys })}) makes another map`;
    if (read.bitsPerPixel !== 24) return `a read map has ${read.bitsPerPixel} bits per pixel`;
    if (!sameBytes(bytes, map.file)) counts.readChanged = (counts.readChanged ?? 0) + 1;
    // Its queries answer as the searches on its bytes.
    for (const [start, goal] of map.pairs) {
      if (JSON.stringify(read.findPath(start, goal)) !== JSON.stringify(gs.findPath(bytes, start, goal))) return `a read map's path from ${start} to ${goal}`;
      if (JSON.stringify(read.findOre(start)) !== JSON.stringify(gs.findOre(bytes, start))) return `a read map's ore from ${start}`;
    }
  } finally {
    read.dispose();
  }
  return null;
}

for (const seed of [1, 2, 3]) {
  test(`random maps of seed ${seed}: placed maps answer as the native search library`, { skip: program ? false : reason }, () => {
    const maps = runNative(program, [String(seed), String(600 * scale)]);
    let calls = 0;
    const counts = {};
    const failures = [];
    maps.forEach((map, index) => {
      const placed = gs.placeMap(map.file);
      const state = { file: map.file, pairs: [], serial: [], nearest: [], topRowFirst: / -\d+ \d+$/.test(map.report.split('\n')[0]) };
      const fail = (what) => failures.push(`map ${index} (${map.description}): ${what}\n  file: ${hex(map.file, 512)}`);
      for (const c of map.calls) {
        ++calls;
        const failure = checkCall(placed, state, c, counts);
        if (failure !== null) fail(`${c.kind} ${c.args.join(', ')}: ${failure}`);
      }
      if (JSON.stringify(placed.findMany(state.pairs)) !== JSON.stringify(state.serial)) fail('a batch differs from the serial calls');
      if (JSON.stringify(placed.findMany(state.pairs, { nearest: true })) !== JSON.stringify(state.nearest)) {
        fail('a batch of nearest paths differs from the serial calls');
      }
      placed.dispose();
    });
    assert.equal(failures.length, 0, `${failures.length} of ${calls} calls differ:\n${failures.slice(0, 3).join('\n')}`);
    // What the maps exercised.
    for (const [what, least] of [['nearestOnly', 20], ['turns', 20], ['trees', 20], ['walked', 1000], ['readChanged', 20], ['orePast16Bits', 1]]) {
      assert.ok((counts[what] ?? 0) >= least, `${what}: ${counts[what] ?? 0} (at least ${least} expected); ${JSON.stringify(counts)}`);
    }
  });
}
