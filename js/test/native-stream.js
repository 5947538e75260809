// Reads what tests/native_results.cpp writes: maps, what the library makes of
// each, calls of both exports and the result bytes each call gives natively
// (and what tests/native_search_results.cpp writes in the same form),
// and runs those calls through the package, so that its results can be
// compared byte for byte. The package refuses two kinds of call that the
// library answers: on a file the library does not read as a BMP (a MapError
// whose message is the library's report) and from or to a cell outside the
// map (a RangeError).
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { DIRECTIONS, MapError } from '../index.js';

// The native program `name` (gridseek_native_results by default), from the
// environment variable `variable` or the release build of the source tree,
// or null (with the reason) when it has not been built.
export function nativeProgram(name = 'gridseek_native_results', variable = 'GRIDSEEK_NATIVE_RESULTS') {
  const program = process.env[variable] ??
    fileURLToPath(new URL(`../../build/release/tests/${name}`, import.meta.url));
  if (existsSync(program)) return { program };
  return {
    program: null,
    reason: `${program} is missing: build it with ` +
      `\`cmake -S . -B build/release && cmake --build build/release --target ${name}\` ` +
      `in the source tree, or point ${variable} at it`,
  };
}

export function runNative(program, args) {
  return parseStream(execFileSync(program, args, { maxBuffer: 1 << 30 }));
}

// The kinds of call, by their byte in the stream: the two exports
// (tests/native_results.cpp) and the search library's queries
// (tests/native_search_results.cpp).
const KINDS = [undefined, 'path', 'ore', 'nearest', 'exactOre', 'waypoints', 'tree', 'read'];

function parseStream(buffer) {
  const bytes = new Uint8Array(buffer.buffer, buffer.byteOffset, buffer.byteLength);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 0;
  const u32 = () => { const v = view.getUint32(at, true); at += 4; return v; };
  const i32 = () => { const v = view.getInt32(at, true); at += 4; return v; };
  const chunk = () => { const n = u32(); const c = bytes.subarray(at, at + n); at += n; return c; };
  const maps = [];
  while (at < bytes.length) {
    const description = new TextDecoder().decode(chunk());
    const file = chunk();
    const report = new TextDecoder().decode(chunk());
    const calls = [];
    for (let n = u32(); n > 0; --n) {
      const kind = KINDS[bytes[at++]];
      const args = [i32(), i32(), i32(), i32()];
      calls.push({ kind, args, expected: chunk() });
    }
    maps.push({ description, file, report, calls });
  }
  return maps;
}


// The record bytes a package result stands for: 16-bit little-endian words,
// (x, y) per path cell; x, y and the direction code for an ore. An ore
// result's side and ore cell must agree with its direction code.
export function recordOf(kind, result) {
  if (result === null) return new Uint8Array(0);
  const words = [];
  if (kind === 'path') {
    for (const [x, y] of result) words.push(x, y);
  } else {
    const d = result.direction - 1;
    const { dx, dy, side } = DIRECTIONS[d];
    if (result.side !== side || result.ore[0] !== result.x + dx || result.ore[1] !== result.y + dy) {
      throw new Error(`ore result does not agree with its direction: ${JSON.stringify(result)}`);
    }
    words.push(result.x, result.y, result.direction);
  }
  const out = new Uint8Array(words.length * 2);
  const view = new DataView(out.buffer);
  words.forEach((w, i) => view.setInt16(2 * i, w, true));
  return out;
}

export function call(gs, map, c) {
  const [a, b, g, h] = c.args;
  return c.kind === 'path' ? gs.findPath(map, [a, b], [g, h]) : gs.findOre(map, [a, b]);
}

// What the package must do with a call: throw a MapError for a file whose
// report says it does not load, a RangeError for a cell outside the map,
// else give the native result.
function expectation(report, c) {
  const ok = /^ok (-?\d+) (-?\d+) \d+(\n|$)/.exec(report);
  if (ok === null) return { error: MapError, message: `gridseek: the map is not a BMP file the library reads: ${report}` };
  const width = Math.max(0, Number(ok[1]));
  const height = width === 0 ? 0 : Math.abs(Number(ok[2]));
  const [a, b, g, h] = c.args;
  const cells = c.kind === 'path' ? [[a, b], [g, h]] : [[a, b]];
  if (!cells.every(([x, y]) => x >= 0 && y >= 0 && x < width && y < height)) return { error: RangeError };
  return { expected: c.expected };
}

// The result of a search of a map that does not load: the start twice for a
// goal equal to it, else nothing; the ore search's start with code 1.
function unloadedResult(c) {
  const [a, b, g, h] = c.args;
  if (c.kind === 'ore') return recordOf('ore', { x: a, y: b, direction: 1, side: DIRECTIONS[0].side, ore: [a - 1, b + 1] });
  return a === g && b === h ? recordOf('path', [[a, b], [a, b]]) : new Uint8Array(0);
}

// Runs one call through the package: null when it did what the native
// result and the map's report call for, else what went wrong. `kind` counts
// the outcomes: compared, found (compared and not empty), refused.
export function check(gs, map, c, kinds) {
  const want = expectation(map.report, c);
  let result;
  try {
    result = call(gs, map.file, c);
  } catch (error) {
    if (want.error === undefined || !(error instanceof want.error) || error.constructor !== want.error) {
      return `threw ${error.name}: ${error.message}`;
    }
    if (want.message !== undefined && error.message !== want.message) return `threw "${error.message}", not "${want.message}"`;
    if (want.error === MapError && !sameBytes(c.expected, unloadedResult(c))) {
      return `MapError, but the native result is not that of an unloaded map: ${hex(c.expected, 256)}`;
    }
    kinds.refused = (kinds.refused ?? 0) + 1;
    return null;
  }
  if (want.error !== undefined) return `gave ${JSON.stringify(result)?.slice(0, 200)} instead of a ${want.error.name}`;
  const actual = recordOf(c.kind, result);
  if (!sameBytes(actual, want.expected)) return `native ${hex(want.expected, 256)}\n  wasm:   ${hex(actual, 256)}`;
  if (c.kind === 'path' && result !== null) {
    // Exact coordinates: from the start to the goal, a neighbour at each step.
    const [a, b, g, h] = c.args;
    const steps = result.every(([x, y], i) => i === 0 || (Math.abs(x - result[i - 1][0]) <= 1 && Math.abs(y - result[i - 1][1]) <= 1));
    if (result[0][0] !== a || result[0][1] !== b || result.at(-1)[0] !== g || result.at(-1)[1] !== h || !steps) {
      return `path coordinates not exact: ${JSON.stringify(result.slice(0, 4))} ... ${JSON.stringify(result.slice(-2))}`;
    }
  }
  kinds.compared = (kinds.compared ?? 0) + 1;
  if (result !== null) kinds.found = (kinds.found ?? 0) + 1;
  return null;
}

export function hex(bytes, limit = 4096) {
  if (bytes.length === 0) return '(empty)';
  if (bytes.length > limit) return `(${bytes.length} bytes)`;
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0').toUpperCase()).join(' ');
}

export function sameBytes(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}
