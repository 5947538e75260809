// Random maps through the WebAssembly module against the native library:
// every depth and header kind, damaged files, palettes whose marks read
// black, white or otherwise, coordinates at the 32-bit extremes and across
// the 16-bit boundary, and medium maps with long paths. The maps, the calls
// and the native results come from tests/native_results.cpp; every result
// must be the same bytes, with exact coordinates, except where the package
// refuses the call (a file the library does not read, a cell outside the map).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { loadGridseek } from '../index.js';
import { check, hex, nativeProgram, runNative } from './native-stream.js';

const { program, reason } = nativeProgram();
const gs = await loadGridseek();
// GRIDSEEK_RANDOM_SCALE=n runs n times as many maps.
const scale = Math.max(1, Number.parseInt(process.env.GRIDSEEK_RANDOM_SCALE ?? '1', 10) || 1);

for (const seed of [1, 2, 3]) {
  test(`random maps of seed ${seed} give the native results`, { skip: program ? false : reason }, () => {
    const maps = runNative(program, [String(seed), String(2000 * scale)]);
    let calls = 0;
    const kinds = {};
    const failures = [];
    maps.forEach((map, index) => {
      for (const c of map.calls) {
        ++calls;
        const failure = check(gs, map, c, kinds);
        if (failure !== null) {
          failures.push(`map ${index} (${map.description}), ${c.kind} search with ${c.args.join(', ')}: ${failure}\n` +
            `  file: ${hex(map.file, 512)}`);
        }
      }
    });
    assert.equal(failures.length, 0, `${failures.length} of ${calls} calls differ:\n${failures.slice(0, 3).join('\n')}`);
    assert.ok(kinds.compared > calls / 2, `only ${kinds.compared} of ${calls} calls compared`);
    assert.ok(kinds.found > kinds.compared / 4, `only ${kinds.found} of ${kinds.compared} compared calls found something`);
    assert.ok(kinds.refused > 0, 'no call refused');
  });
}
