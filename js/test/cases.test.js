// The case files of tests/cases/ through the WebAssembly module: each case's
// call on its map must give exactly its expected bytes, or the package's
// error where it refuses the call (a file the library does not read as a BMP,
// a cell outside the map). The cases are read by
// the same parser and BMP writer as the C++ tests (tests/native_results.cpp
// --cases writes them out).
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadGridseek } from '../index.js';
import { check, nativeProgram, runNative } from './native-stream.js';

const { program, reason } = nativeProgram();
const casesDir = new URL('../../tests/cases/', import.meta.url);
const caseCount = readdirSync(casesDir).filter((f) => f.endsWith('.case'))
  .map((f) => readFileSync(new URL(f, casesDir), 'utf8').split('\n').filter((l) => /^case\s/.test(l)).length)
  .reduce((a, b) => a + b, 0);
const gs = await loadGridseek();

test('every case of tests/cases/ gives its expected bytes or is refused', { skip: program ? false : reason }, async (t) => {
  const cases = runNative(program, ['--cases']);
  assert.equal(cases.length, caseCount, 'cases read, against the case lines of the files');
  const kinds = {};
  for (const map of cases) {
    const { description, file, calls: [c] } = map;
    await t.test(description, () => {
      const before = file.slice();
      const failure = check(gs, map, c, kinds);
      assert.equal(failure, null, `${c.kind} search with ${c.args.join(', ')}`);
      assert.deepEqual(file, before, 'the map was changed');
    });
  }
  assert.ok(kinds.compared > cases.length / 2, `only ${kinds.compared} of ${cases.length} cases compared`);
});
