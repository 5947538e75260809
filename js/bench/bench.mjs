// The WebAssembly module in Node against the native library, and against
// PathFinding.js (npm `pathfinding`, BreadthFirstFinder with diagonal movement
// Always), on the native benchmark's maps (bench/maps.cpp). The three run
// alternately in one run, so that all see the same machine; each figure is
// the median wall-clock time of whole calls:
//
//   native   the export called on the BMP in the host's memory
//            (bench/js_host.cpp, a separate process, timed inside it)
//   module   the module's export called on the BMP already in its memory:
//            the same work as native, in WebAssembly (a second instance)
//   package  gs.findPath / gs.findOre on the BMP bytes: copying the map into
//            the module's memory, the call, and the result copied out into
//            JavaScript arrays; what a program using the package waits for
//   PF.js    one PathFinding.js search on the same cells: grid.clone() of a
//            grid built once (untimed) from the map's cells, then
//            finder.findPath on the clone. A search consumes its grid (it
//            marks the nodes), so every search needs a fresh one, as every
//            gridseek call classifies the map afresh; for ore maps the goal
//            is the cell the ore search reports, so both stop at the same cell
//   PF find  finder.findPath alone, the clone left out
//
// Every wasm result must equal the native one, byte for byte (a hash of the
// record), and every PathFinding.js path must end at its goal.
//
// Then short searches on all-white maps (4096 x 4096 by default, 24 and 8
// bits): the path (c, c) -> (c + 16, c + 16) from the centre c, and the ore
// search from (c, c) with a black pixel at (c + 12, c). These take
// microseconds, so each figure is the mean of a batch of calls back to back,
// and the median of the rounds:
//
//   native   the export on the BMP in the host's memory (bench/js_host.cpp)
//   module   the module's export on the BMP already in its memory
//   placed   placedMap.findPath / findOre on a map placed once (gs.placeMap):
//            what a program that keeps its map placed waits for a search
//   package  one gs.findPath / gs.findOre call on the BMP bytes, which copies
//            the whole map into the module first (a single call, in ms)
//
// Then trees and many goals on a placed all-white map (4096 x 4096 by
// default, 24 bits), from the corner (0, 0); medians of the rounds:
//
//   findPath far   placedMap.findPath to the far corner: the flood of the
//                  whole map, the reference of the rows below
//   searchTree     the path search's tree of the whole map (its depth and
//                  parent arrays copied out into JavaScript); and the ore kind
//   pathTo         one walk of that tree to the far corner (a walk of an
//                  older tree first copies its directions back into the
//                  module: at 4096 x 4096, 16 MB in about 5 ms)
//   findPaths 100  100 goals spread over the map, the far corner last
//   findMany 10k   10,000 short questions (16 steps each, all over the map)
//                  in one call, a question's share; beside 10,000
//                  placedMap.findPath calls, one at a time
//
// Run with --expose-gc (npm run bench does), so that the heap is collected,
// untimed, after each PathFinding.js call, whose grid of millions of nodes
// would otherwise be collected during the next calls. Each call's own
// collections are timed with it.
//
//   node --expose-gc bench.mjs [--quick] [--sizes 2048] [--maps open,maze] [--depths 24,8]
//                  [--reps N] [--pf-reps N] [--no-pathfinding] [--short-sizes 4096] [--short-only]
//                  [--tree-sizes 4096] [--trees-only]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

import { bmp24PixelOffset, solidBmp24 } from '../bmp.js';
import { loadGridseek } from '../index.js';

// The module's own exports, for timing calls without the package around them.
async function rawModule() {
  const bytes = readFileSync(new URL('../gridseek.wasm', import.meta.url));
  const { instance } = await WebAssembly.instantiate(bytes, { gridseek: { out_of_memory() {} } });
  const e = instance.exports;
  const variables = e.allocate(8);
  let image = 0;
  let length = 0;
  return {
    place(bmp) {
      if (image !== 0) e.release(image);
      image = e.allocate(bmp.length);
      length = bmp.length;
      new Uint8Array(e.memory.buffer, image, length).set(bmp);
    },
    // n calls on the placed map back to back: mean milliseconds a call and
    // the result record's length.
    repeat(search, [a, b, c, d], n) {
      let v = new Int32Array(e.memory.buffer, variables, 2);
      const path = e['寻路'];
      const ore = e['寻矿'];
      const t0 = performance.now();
      for (let i = 0; i < n; ++i) {
        // A view of a memory that has grown since is detached (length 0).
        if (v.length === 0) v = new Int32Array(e.memory.buffer, variables, 2);
        v[0] = image;
        v[1] = length;
        if (search === 'path') path(variables, variables + 4, a, b, c, d);
        else ore(variables, variables + 4, a, b);
      }
      const ms = (performance.now() - t0) / n;
      return [ms, new Int32Array(e.memory.buffer, variables, 2)[1]];
    },
    // One call on the placed map: milliseconds and the result record's length.
    time(search, [a, b, c, d]) {
      const v = new Int32Array(e.memory.buffer, variables, 2);
      v[0] = image;
      v[1] = length;
      const t0 = performance.now();
      if (search === 'path') e['寻路'](variables, variables + 4, a, b, c, d);
      else e['寻矿'](variables, variables + 4, a, b);
      const ms = performance.now() - t0;
      return [ms, new Int32Array(e.memory.buffer, variables, 2)[1]];
    },
  };
}

const kinds = ['open', 'random30', 'maze', 'ore', 'maze-ore'];

function parseOptions(argv) {
  const o = {
    quick: false, sizes: null, maps: kinds, depths: [24], reps: null, pfReps: null, pathfinding: true,
    shortSizes: null, shortDepths: [24, 8], shortOnly: false, treeSizes: null, treesOnly: false,
  };
  for (let i = 0; i < argv.length; ++i) {
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value`);
      return argv[++i];
    };
    const list = (text) => text.split(',').filter((s) => s !== '');
    switch (argv[i]) {
      case '--quick': o.quick = true; break;
      case '--sizes': o.sizes = list(value()).map(Number); break;
      case '--maps': o.maps = list(value()); break;
      case '--depths': o.depths = list(value()).map(Number); break;
      case '--reps': o.reps = Number(value()); break;
      case '--pf-reps': o.pfReps = Number(value()); break;
      case '--no-pathfinding': o.pathfinding = false; break;
      case '--short-sizes': o.shortSizes = list(value()).map(Number); break;
      case '--short-only': o.shortOnly = true; break;
      case '--tree-sizes': o.treeSizes = list(value()).map(Number); break;
      case '--trees-only': o.treesOnly = true; break;
      default:
        throw new Error(`unknown argument ${argv[i]} (use --quick --sizes A,B --maps K,L --depths 24,8 ` +
          '--reps N --pf-reps N --no-pathfinding --short-sizes A,B --short-only --tree-sizes A,B --trees-only)');
    }
  }
  o.sizes ??= o.quick ? [256] : [2048];
  o.shortSizes ??= o.quick ? [512] : [4096];
  o.treeSizes ??= o.quick ? [512] : [4096];
  o.reps ??= o.quick ? 5 : 15;
  o.pfReps ??= o.quick ? 2 : 3;
  return o;
}

// The native host, one command and one answer line at a time.
function startHost() {
  const program = process.env.GRIDSEEK_BENCH_HOST ??
    fileURLToPath(new URL('../../build/bench/bench/gridseek_bench_host', import.meta.url));
  const child = spawn(program, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const failed = new Promise((_, reject) => child.on('error', (e) => reject(new Error(
    `cannot start ${program} (${e.message}); build it with ` +
    '`cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release && cmake --build build/bench --target gridseek_bench_host`'))));
  failed.catch(() => {});
  return {
    async ask(command) {
      child.stdin.write(`${command}\n`);
      const { value, done } = await Promise.race([lines.next(), failed]);
      if (done) throw new Error('the native host ended');
      if (value.startsWith('error')) throw new Error(`native host: ${value}`);
      return value.split(' ');
    },
    close() { child.stdin.end(); },
  };
}

// FNV-1a 64 of a result record, as the native host hashes it.
function hashRecord(bytes) {
  let h = 0xcbf29ce484222325n;
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
}

function recordOf(search, result) {
  if (result === null) return new Uint8Array(0);
  const words = search === 'path' ? result.flat() : [result.x, result.y, result.direction];
  const out = new Uint8Array(2 * words.length);
  const view = new DataView(out.buffer);
  words.forEach((w, i) => view.setInt16(2 * i, w, true));
  return out;
}

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 === 1 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A full collection, where the heap is exposed (--expose-gc).
const settle = typeof globalThis.gc === 'function' ? () => globalThis.gc() : () => {};

const fixed = (v, digits) => (Number.isFinite(v) ? v.toFixed(digits) : '-');

function matrixOf(cells, size) {
  const matrix = [];
  for (let y = 0; y < size; ++y) matrix.push(Array.from(cells.subarray(y * size, (y + 1) * size), (c) => 1 - c));
  return matrix;
}

const columns = [
  ['map', 9], ['call', 4], ['size', 5], ['depth', 5], ['record', 8], ['native ms', 10], ['module ms', 10],
  ['mod/nat', 7], ['package ms', 10], ['pkg/nat', 7], ['PF.js ms', 10], ['PF/pkg', 7], ['PF find', 9],
  ['find/pkg', 8],
];
const row = (values) => values.map((v, i) => (i < 2 ? String(v).padEnd(columns[i][1] - (i === 1 ? 2 : 0))
  : String(v).padStart(columns[i][1]))).join(' ');

// An all-white BMP of size x size cells, 24 bits or 8 (a palette of black and
// white), with one black pixel at (bx, by).
function whiteMap(size, depth, bx, by) {
  if (depth === 24) {
    const bmp = solidBmp24(size, size, [255, 255, 255]);
    const at = bmp24PixelOffset(size, size, bx, by);
    bmp.fill(0, at, at + 3);
    return bmp;
  }
  const rowSize = Math.ceil(size / 4) * 4;
  const offset = 54 + 8;
  const bmp = new Uint8Array(offset + rowSize * size);
  const v = new DataView(bmp.buffer);
  bmp.set([0x42, 0x4d]);
  v.setUint32(2, bmp.length, true);
  v.setUint32(10, offset, true);
  v.setUint32(14, 40, true);
  v.setInt32(18, size, true);
  v.setInt32(22, size, true);
  v.setUint16(26, 1, true);
  v.setUint16(28, 8, true);
  v.setUint32(34, rowSize * size, true);
  v.setUint32(46, 2, true);
  bmp.set([0, 0, 0, 0, 255, 255, 255, 0], 54);
  bmp.fill(1, offset);
  bmp[offset + (size - 1 - by) * rowSize + bx] = 0;
  return bmp;
}

const shortColumns = [
  ['search', 6], ['size', 5], ['depth', 5], ['record', 7], ['native us', 10], ['module us', 10], ['mod/nat', 7],
  ['placed us', 10], ['pl/nat', 7], ['package ms', 10],
];
const shortRow = (values) => values.map((v, i) => (i === 0 ? String(v).padEnd(shortColumns[i][1] - 2)
  : String(v).padStart(shortColumns[i][1]))).join(' ');

// Short searches from the centre of all-white maps, alternating native,
// module and placed batches; the target (placed at most 3x native) is judged
// at 4096 x 4096 and above in full runs.
async function shortRows(o, gs, raw, host, dir) {
  let wrong = 0;
  let missed = 0;
  console.log(`\nShort searches on all-white maps, from the centre c: path (c, c) -> (c + 16, c + 16); ore from (c, c), ` +
    'black at (c + 12, c).\nMean microseconds a call over a batch, median of the rounds; pl/nat = placed / native ' +
    '(target <= 3 at 4096 and above); package = one gs.findPath / findOre on the bytes, map copied in\n');
  console.log(shortRow(shortColumns.map(([name]) => name)));
  for (const size of o.shortSizes) {
    for (const depth of o.shortDepths) {
      const c = size >> 1;
      const bmp = whiteMap(size, depth, c + 12, c);
      const file = join(dir, `white-${size}-${depth}.bmp`);
      writeFileSync(file, bmp);
      await host.ask(`load ${file}`);
      rmSync(file);
      raw.place(bmp);
      const placed = gs.placeMap(bmp);
      for (const search of ['path', 'ore']) {
        const args = search === 'path' ? [c, c, c + 16, c + 16] : [c, c];
        const command = `${search} ${args.join(' ')}`;
        const placedCall = search === 'path' ? () => placed.findPath([c, c], [c + 16, c + 16]) : () => placed.findOre([c, c]);
        const problems = [];
        // Checked first calls, which also tell how many calls make a batch of about 2 ms.
        const [nativeMs, nativeBytes, nativeHash] = await host.ask(`repeat 1 ${command}`);
        const first = placedCall();
        const record = recordOf(search, first);
        if (first === null) problems.push('nothing found');
        if (record.length !== Number(nativeBytes) || hashRecord(record) !== nativeHash) problems.push('placed result differs from native');
        if (raw.repeat(search, args, 1)[1] !== record.length) problems.push('module result differs');
        const batch = Math.max(1, Math.min(10000, Math.round(2 / Math.max(Number(nativeMs), 1e-4))));
        const times = { native: [], module: [], placed: [] };
        for (let round = 0; round < o.reps; ++round) {
          times.native.push(Number((await host.ask(`repeat ${batch} ${command}`))[0]));
          times.module.push(raw.repeat(search, args, batch)[0]);
          const t0 = performance.now();
          for (let i = 0; i < batch; ++i) placedCall();
          times.placed.push((performance.now() - t0) / batch);
        }
        // One-call searches copy the map in: a few single calls.
        const oneCall = search === 'path' ? () => gs.findPath(bmp, [c, c], [c + 16, c + 16]) : () => gs.findOre(bmp, [c, c]);
        const packageTimes = [];
        for (let round = 0; round < Math.min(o.reps, 5); ++round) {
          const t0 = performance.now();
          const r = oneCall();
          packageTimes.push(performance.now() - t0);
          if (hashRecord(recordOf(search, r)) !== nativeHash) problems.push('package result differs from native');
        }
        const n = median(times.native) * 1000;
        const m = median(times.module) * 1000;
        const p = median(times.placed) * 1000;
        if (problems.length > 0) ++wrong;
        const meets = o.quick || size < 4096 || p <= 3 * n;
        if (!meets) ++missed;
        const result = problems.length > 0 ? `WRONG: ${[...new Set(problems)].join('; ')}` : meets ? 'ok' : 'ok, target missed';
        console.log(`${shortRow([search === 'path' ? '寻路' : '寻矿', size, depth,
          search === 'path' ? `${first ? first.length : 0} c` : '6 B', fixed(n, 1), fixed(m, 1), fixed(m / n, 2),
          fixed(p, 1), fixed(p / n, 2), fixed(median(packageTimes), 2)])}  ${result}`);
      }
      placed.dispose();
    }
  }
  return { wrong, missed };
}

const treeColumns = [['query', 14], ['size', 5], ['ms', 10], ['us a question', 13], ['x far', 7]];
const treeRow = (values) => values.map((v, i) => (i === 0 ? String(v).padEnd(treeColumns[i][1])
  : String(v).padStart(treeColumns[i][1]))).join(' ');

// Trees and many goals on placed all-white maps, alternating the queries in
// each round; every answer is checked against findPath's.
function treeRows(o, gs) {
  let wrong = 0;
  console.log('\nTrees and many goals on a placed all-white map from (0, 0), 24 bits. Median ms of the rounds; ' +
    'x far = / findPath to the far corner\n');
  console.log(treeRow(treeColumns.map(([name]) => name)));
  for (const size of o.treeSizes) {
    const placed = gs.placeMap(solidBmp24(size, size, [255, 255, 255]));
    const far = [size - 1, size - 1];
    const goals = Array.from({ length: 100 }, (_, i) => (i === 99 ? far : [(i * 7919) % size, (i * 104729) % size]));
    const short = new Int32Array(4 * 10000);
    for (let i = 0; i < 10000; ++i) {
      const x = (i * 7919) % (size - 16);
      const y = (i * 104729) % (size - 16);
      short.set([x, y, x + 16, y + 16], 4 * i);
    }
    const problems = [];
    const times = {};
    // The heap is collected before each query (untimed), so that none pays for
    // the garbage of the one before it: a tree leaves 80 MB at 4096 x 4096.
    const time = (name, run) => {
      settle();
      const t0 = performance.now();
      const result = run();
      (times[name] ??= []).push(performance.now() - t0);
      return result;
    };
    for (let round = 0; round < o.reps; ++round) {
      const path = time('findPath far', () => placed.findPath([0, 0], far));
      const tree = time('searchTree', () => placed.searchTree([0, 0]));
      const walk = time('pathTo', () => tree.pathTo(far));
      time('searchTree ore', () => placed.searchTree([0, 0], { kind: 'ore' }));
      const many = time('findPaths 100', () => placed.findPaths([0, 0], goals));
      const batch = time('findMany 10k', () => placed.findMany(short));
      const serial = time('10k findPath', () => {
        const out = [];
        for (let i = 0; i < short.length; i += 4) out.push(placed.findPath([short[i], short[i + 1]], [short[i + 2], short[i + 3]]));
        return out;
      });
      if (round === 0) {
        const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
        if (path === null || !same(walk, path)) problems.push('the tree walk differs from findPath');
        if (!same(many.at(-1), path) || !same(many.slice(0, 3), goals.slice(0, 3).map((g) => placed.findPath([0, 0], g)))) {
          problems.push('findPaths differs from findPath');
        }
        if (!same(batch, serial)) problems.push('findMany differs from findPath');
      }
      settle();
    }
    placed.dispose();
    if (problems.length > 0) ++wrong;
    const reference = median(times['findPath far']);
    for (const [name, values] of Object.entries(times)) {
      const ms = median(values);
      const questions = name.endsWith('10k') || name === '10k findPath' ? 10000 : name === 'findPaths 100' ? 100 : 1;
      const ratio = ['searchTree', 'searchTree ore', 'findPaths 100'].includes(name) ? fixed(ms / reference, 2) : '';
      console.log(`${treeRow([name, size, fixed(ms, 2), fixed((1000 * ms) / questions, 2), ratio])}` +
        `${problems.length > 0 ? `  WRONG: ${problems.join('; ')}` : ''}`);
    }
  }
  return { wrong };
}

async function main() {
  const o = parseOptions(process.argv.slice(2));
  const PF = o.pathfinding ? (await import('pathfinding')).default : null;
  const gs = await loadGridseek();
  const raw = await rawModule();
  const host = startHost();
  const dir = mkdtempSync(join(tmpdir(), 'gridseek-bench-'));
  let wrong = 0;
  let missed = 0;
  console.log(`node ${process.version}; ${o.reps} alternating rounds a map`);
  if (!o.shortOnly && !o.treesOnly) {
    console.log(`PathFinding.js in the first ${o.pfReps} rounds; median wall-clock ms of whole calls; heap ` +
      `${typeof globalThis.gc === 'function' ? '' : 'not '}collected after PathFinding.js calls`);
    console.log('mod/nat = module / native (target <= 2); pkg/nat = package / native; ' +
      'PF/pkg = PathFinding.js (clone and search) / package (target >= 20); find/pkg = its search alone / package\n');
    console.log(row(columns.map(([name]) => name)));
  }
  try {
    for (const size of o.shortOnly || o.treesOnly ? [] : o.sizes) {
      for (const kind of o.maps) {
        for (const depth of o.depths) {
          const file = join(dir, `${kind}-${size}-${depth}.bmp`);
          const [search, ...coords] = await host.ask(`map ${kind} ${size} ${depth} ${file}`);
          const [sx, sy, gx, gy] = coords.map(Number);
          const bmp = new Uint8Array(readFileSync(file));
          const call = search === 'path' ? () => gs.findPath(bmp, [sx, sy], [gx, gy]) : () => gs.findOre(bmp, [sx, sy]);
          raw.place(bmp);

          // Checked first calls: the same record on all three sides.
          const [, nativeBytes, nativeHash] = await host.ask('run');
          const first = call();
          const record = recordOf(search, first);
          const problems = [];
          if (record.length !== Number(nativeBytes) || hashRecord(record) !== nativeHash) {
            problems.push('package result differs from native');
          }
          if (raw.time(search, [sx, sy, gx, gy])[1] !== record.length) problems.push('module result differs');
          if (first === null) problems.push('nothing found');

          let grid = null;
          let finder = null;
          let pfGoal = null;
          if (PF && first !== null) {
            grid = new PF.Grid(size, size, matrixOf(readFileSync(`${file}.cells`), size));
            finder = new PF.BreadthFirstFinder({ diagonalMovement: PF.DiagonalMovement.Always });
            pfGoal = search === 'path' ? [gx, gy] : [first.x, first.y];
          }

          const times = { native: [], module: [], package: [], pf: [], pfFind: [] };
          for (let round = 0; round < o.reps; ++round) {
            times.native.push(Number((await host.ask('run'))[0]));
            times.module.push(raw.time(search, [sx, sy, gx, gy])[0]);
            const t0 = performance.now();
            const r = call();
            times.package.push(performance.now() - t0);
            if (r === null) problems.push('a later package call found nothing');
            if (grid && round < o.pfReps) {
              const t1 = performance.now();
              let g = grid.clone();
              const t2 = performance.now();
              const path = finder.findPath(sx, sy, pfGoal[0], pfGoal[1], g);
              const t3 = performance.now();
              times.pf.push(t3 - t1);
              times.pfFind.push(t3 - t2);
              const last = path.at(-1);
              if (!last || last[0] !== pfGoal[0] || last[1] !== pfGoal[1]) problems.push('PathFinding.js found no path');
              g = null;
              settle();
            }
          }
          const n = median(times.native);
          const m = median(times.module);
          const w = median(times.package);
          const p = times.pf.length > 0 ? median(times.pf) : NaN;
          const f = times.pfFind.length > 0 ? median(times.pfFind) : NaN;
          if (problems.length > 0) ++wrong;
          // The targets are for the full run's large maps; quick runs only check results.
          const meets = o.quick || (m <= 2 * n && (!Number.isFinite(p) || p >= 20 * w));
          if (!meets) ++missed;
          const result = problems.length > 0 ? `WRONG: ${[...new Set(problems)].join('; ')}` : meets ? 'ok' : 'ok, target missed';
          console.log(`${row([kind, search === 'path' ? '寻路' : '寻矿', size, depth,
            search === 'path' ? `${first ? first.length : 0} c` : '6 B', fixed(n, 2), fixed(m, 2), fixed(m / n, 2),
            fixed(w, 2), fixed(w / n, 2), fixed(p, 1), fixed(p / w, 1), fixed(f, 1), fixed(f / w, 1)])}  ${result}`);
          rmSync(file);
          rmSync(`${file}.cells`);
        }
      }
    }
    if (!o.treesOnly) {
      const short = await shortRows(o, gs, raw, host, dir);
      wrong += short.wrong;
      missed += short.missed;
    }
    if (!o.shortOnly) wrong += treeRows(o, gs).wrong;
  } finally {
    host.close();
    rmSync(dir, { recursive: true, force: true });
  }
  console.log(`\nrecord: cells of the path (c) or the 6-byte ore record (B); ` +
    (o.quick ? 'quick run: targets not judged' : `${missed} row(s) missed a target`));
  if (wrong > 0) {
    console.error(`bench: ${wrong} wrong result(s)`);
    process.exitCode = 1;
  }
}

await main();
