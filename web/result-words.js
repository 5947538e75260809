// What the page says about a search's answer, in a visitor's words: a
// summary and a sentence for the result box, one line for under the map,
// and the details a developer wants (how long it took, what the library was
// handed, the ore's direction code) apart, for the Details toggle. Also
// the words for a path's waypoints, the steps from the start, and a start or
// goal that is not floor.

import { KIND_WORDS } from './picture-reading.js';

export function formatCell([x, y]) {
  return `(${x}, ${y})`;
}

export function formatTime(ms) {
  if (ms < 1) return `${ms.toFixed(3)} ms`;
  if (ms < 100) return `${ms.toFixed(2)} ms`;
  return `${ms.toFixed(0)} ms`;
}

const n = (v) => v.toLocaleString('en-US');

// Where the black pixel lies from the cell, for each side the library names.
const SIDE_WORDS = {
  'lower left': 'below and to the left of',
  below: 'right below',
  'lower right': 'below and to the right of',
  right: 'to the right of',
  'upper right': 'above and to the right of',
  above: 'right above',
  'upper left': 'above and to the left of',
  left: 'to the left of',
};

/**
 * The answer of a path search from `start` to `goal`: xy (the library's
 * path, start and goal included, as x, y pairs) or null. goalIsFloor says
 * whether the goal cell is white. Returns {state, summary, detail, line, tech}.
 */
export function pathWords({ start, goal }, xy, { goalIsFloor }) {
  if (xy === null) {
    const why = goalIsFloor ? 'walls shut the goal off from the start' : 'the goal is on a wall';
    return {
      state: 'none-found',
      summary: `No path from ${formatCell(start)} to ${formatCell(goal)}`,
      detail: goalIsFloor
        ? 'Walls shut the goal off from the start: no chain of white cells joins them.'
        : 'The goal is on a wall, and a path can only end on a white cell.',
      line: `No path: ${why}`,
      tech: '',
    };
  }
  if (start[0] === goal[0] && start[1] === goal[1]) {
    return {
      state: 'found',
      summary: 'The start is on the goal',
      detail: `Start and goal are the same cell, ${formatCell(start)}: there is nothing to walk.`,
      line: 'The start is on the goal: no steps to take',
      tech: `The library answers with that cell twice, a path of ${xy.length / 2} cells.`,
    };
  }
  const cells = xy.length / 2;
  let diagonal = 0;
  for (let i = 2; i < xy.length; i += 2) {
    if (xy[i] !== xy[i - 2] && xy[i + 1] !== xy[i - 1]) diagonal++;
  }
  const steps = cells - 1;
  const straight = steps - diagonal;
  return {
    state: 'found',
    summary: `Path: ${n(cells)} cells, ${n(steps)} steps`,
    detail: `From the start ${formatCell(xy)} to the goal ${formatCell(xy.subarray(xy.length - 2))}: ` +
      `${n(straight)} straight and ${n(diagonal)} diagonal steps.`,
    line: `Path: ${n(steps)} steps, ${n(straight)} straight and ${n(diagonal)} diagonal (${n(cells)} cells)`,
    tech: '',
  };
}

/**
 * The answer of an ore search from `start`: the library's record {x, y,
 * direction, side, ore} or null; oreInside says whether the black pixel is
 * a cell of the map (the outside reads black too).
 */
export function oreWords({ start }, found, { oreInside }) {
  if (found === null) {
    return {
      state: 'none-found',
      summary: `No ore reachable from ${formatCell(start)}`,
      detail: 'The search filled every white cell it could reach without meeting black.',
      line: `No ore reachable from the start ${formatCell(start)}`,
      tech: '',
    };
  }
  const cell = [found.x, found.y];
  const atStart = cell[0] === start[0] && cell[1] === start[1];
  const where = SIDE_WORDS[found.side] ?? found.side;
  const detail = oreInside
    ? `The nearest ore is the black pixel at ${formatCell(found.ore)}, ${where} ` +
      `${atStart ? 'the start' : 'that cell'}.`
    : `The search reached the edge of the map first. Outside the map counts as black, so the “ore” is at ` +
      `${formatCell(found.ore)}, just outside, ${where} ${atStart ? 'the start' : 'that cell'}.`;
  return {
    state: 'found',
    summary: `Ore next to cell ${formatCell(cell)}`,
    detail,
    line: oreInside
      ? `Ore next to ${formatCell(cell)}: the black pixel at ${formatCell(found.ore)}`
      : `Ore next to ${formatCell(cell)}: the edge of the map, at ${formatCell(found.ore)}`,
    tech: `The library’s direction code is ${found.direction} (${found.side}).`,
  };
}

/** How long the search took, and what the library was handed (for Details). */
export function callWords(kind, ms, { input, resident }) {
  return {
    time: `The ${kind} search took ${formatTime(ms)}.`,
    tech: `Handed to the library: ${input}; ` +
      (resident ? 'kept in the module’s memory between searches.' : 'copied into the module for each search.'),
  };
}

/** While a search plays before its answer. */
export function playingWords(kind, shown, total) {
  const what = kind === 'path' ? 'path search' : 'ore search';
  return {
    state: 'playing',
    summary: `Watching the ${what}…`,
    detail: 'The answer comes when the search reaches its last cell; End shows it now.',
    line: `Watching the ${what}: ${n(shown)} of ${n(total)} cells searched. The answer comes at the end.`,
  };
}

/** How many cells a search went through, after the answer. */
export function searchedWords(shown, total, done) {
  return done ? `${n(total)} cells searched` : `replay: ${n(shown)} of ${n(total)} cells`;
}

/** A path's waypoints (x, y pairs) in words: for the line under the map and for Details. */
export function waypointWords(xy, shownMost = 200) {
  const count = xy.length / 2;
  const cells = [];
  for (let i = 0; i < Math.min(count, shownMost); i++) cells.push(formatCell(xy.subarray(2 * i, 2 * i + 2)));
  const more = count > shownMost ? ` … and ${n(count - shownMost)} more` : '';
  return {
    line: `${n(count)} waypoints`,
    detail: `Waypoints (${n(count)}), between which an agent walks straight over floor: ${cells.join(' ')}${more}`,
  };
}

/**
 * Says that the start or the goal is not floor, naming the cell, its colour
 * and what it reads as: `kind` is what the map reads the cell as, `colourKind`
 * what its colour alone reads as (the two differ where an agent's clearance
 * makes floor wall or ore), `clearance` the agent's, and `floorAt` the least
 * tolerance that reads the colour as floor when the picture options could
 * (null otherwise). Kinds: 0 floor, 1 ore, 2 wall.
 */
export function notFloorWords(which, cell, hexColour, { kind, colourKind = kind, clearance = 0, floorAt = null }) {
  const name = which === 'start' ? 'The start' : 'The goal';
  let text = `${name} ${formatCell(cell)} is not floor: its colour ${hexColour} reads as `;
  if (colourKind === 0 && kind !== 0) {
    const side = 2 * clearance + 1;
    text += `floor, but an agent ${side} × ${side} cells wide centred there would ` +
      (kind === 1 ? 'touch ore, so it reads as ore' : 'overlap a wall or the map’s edge');
  } else {
    text += KIND_WORDS[kind];
    if (floorAt !== null) text += ` (a tolerance of ${floorAt} or more reads it as floor)`;
  }
  return text + (which === 'start' ? '. The searches still set out from it.' : ', and a path ends only on floor.');
}

/** The depth field in words: while it is worked out, and once it is shown. */
export function depthWords({ kind, farthest, reached, ms = null }) {
  const what = kind === 'path' ? 'path search' : 'ore search';
  return {
    summary: `The ${what}’s flood reaches ${n(reached)} cells; the farthest lies ${n(farthest)} steps from the start.` +
      (ms === null ? '' : ` Worked out in ${formatTime(ms)}.`),
    line: `flood: ${n(reached)} cells, the farthest ${n(farthest)} steps away`,
  };
}

/** A cell of the depth field: its steps from the start, or why it has none. */
export function depthCellWords(cell, depth, { kind, what }) {
  if (depth === 0) return `${formatCell(cell)} is the start: 0 steps.`;
  if (depth > 0) {
    return `${formatCell(cell)}: ${n(depth)} step${depth === 1 ? '' : 's'} from the start` +
      (kind === 'path' ? '; the path to it is drawn in orange.' : '.');
  }
  return `${formatCell(cell)}: ${what === 'floor' ? 'floor the flood does not reach' : `${what}, which no flood enters`}.`;
}
