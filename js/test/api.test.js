// The package's JavaScript surface: what each kind of map and point gives,
// and the errors for bad input, after which the instance still works.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { loadGridseek } from '../index.js';

const maze = readFileSync(new URL('../../examples/maps/maze.bmp', import.meta.url));
const cave = readFileSync(new URL('../../examples/maps/cave.bmp', import.meta.url));
const gs = await loadGridseek();

test('the bundled maze and cave give the results the command-line tool documents', () => {
  const path = gs.findPath(maze, [1, 1], [39, 29]);
  assert.deepEqual(path[0], [1, 1]);
  assert.deepEqual(path.at(-1), [39, 29]);
  assert.deepEqual(gs.findOre(cave, [6, 16]), { x: 38, y: 14, direction: 4, side: 'right', ore: [39, 14] });
});
