// Reads what tests/native_results.cpp writes: maps, calls of both exports and
// the result bytes each call must give, and runs those calls through the
// package, so that its results can be compared byte for byte.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const defaultProgram = fileURLToPath(
  new URL('../../build/release/tests/gridseek_native_results', import.meta.url));

// The native program, or null (with the reason) when it has not been built.
export function nativeProgram() {
  const program = process.env.GRIDSEEK_NATIVE_RESULTS ?? defaultProgram;
  if (existsSync(program)) return { program };
  return {
    program: null,
    reason: `${program} is missing: build it with ` +
      '`cmake -S . -B build/release && cmake --build build/release --target gridseek_native_results` ' +
      'in the source tree, or point GRIDSEEK_NATIVE_RESULTS at it',
  };
}

export function runNative(program, args) {
  return parseStream(execFileSync(program, args, { maxBuffer: 1 << 30 }));
}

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
    const calls = [];
    for (let n = u32(); n > 0; --n) {
      const kind = bytes[at++] === 1 ? 'path' : 'ore';
      const args = [i32(), i32(), i32(), i32()];
      calls.push({ kind, args, expected: chunk() });
    }
    maps.push({ description, file, calls });
  }
  return maps;
}

const DX = [-1, 0, 1, 1, 1, 0, -1, -1];
const DY = [1, 1, 1, 0, -1, -1, -1, 0];
const SIDES = ['lower left', 'below', 'lower right', 'right', 'upper right', 'above', 'upper left', 'left'];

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
    if (result.side !== SIDES[d] || result.ore[0] !== result.x + DX[d] || result.ore[1] !== result.y + DY[d]) {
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

export function hex(bytes, limit = 4096) {
  if (bytes.length === 0) return '(empty)';
  if (bytes.length > limit) return `(${bytes.length} bytes)`;
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0').toUpperCase()).join(' ');
}

export function sameBytes(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}
