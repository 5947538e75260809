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
// Run with --expose-gc (npm run bench does), so that the heap is collected,
// untimed, after each PathFinding.js call, whose grid of millions of nodes
// would otherwise be collected during the next calls. Each call's own
// collections are timed with it.
//
//   node --expose-gc bench.mjs [--quick] [--sizes 2048] [--maps open,maze] [--depths 24,8]
//                  [--reps N] [--pf-reps N] [--no-pathfinding]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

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
  const o = { quick: false, sizes: null, maps: kinds, depths: [24], reps: null, pfReps: null, pathfinding: true };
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
      default:
        throw new Error(`unknown argument ${argv[i]} (use --quick --sizes A,B --maps K,L --depths 24,8 ` +
          '--reps N --pf-reps N --no-pathfinding)');
    }
  }
  o.sizes ??= o.quick ? [256] : [2048];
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

async function main() {
  const o = parseOptions(process.argv.slice(2));
  const PF = o.pathfinding ? (await import('pathfinding')).default : null;
  const gs = await loadGridseek();
  const raw = await rawModule();
  const host = startHost();
  const dir = mkdtempSync(join(tmpdir(), 'gridseek-bench-'));
  let wrong = 0;
  let missed = 0;
  console.log(`node ${process.version}; ${o.reps} alternating rounds a map, PathFinding.js in the first ${o.pfReps}; ` +
    `median wall-clock ms of whole calls; heap ${typeof globalThis.gc === 'function' ? '' : 'not '}collected after PathFinding.js calls`);
  console.log('mod/nat = module / native (target <= 2); pkg/nat = package / native; ' +
    'PF/pkg = PathFinding.js (clone and search) / package (target >= 20); find/pkg = its search alone / package\n');
  console.log(row(columns.map(([name]) => name)));
  try {
    for (const size of o.sizes) {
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
