// Paths across a worker's message boundary: a path of a million cells as a
// million small arrays is slow to copy, so its cells cross as one Int32Array
// of x, y pairs (transferred, not copied) and become [x, y] arrays again on
// the other side.

/** {value, transfer} for a path or null. */
export function encodePath(path) {
  if (path === null) return { value: null, transfer: [] };
  const xy = new Int32Array(2 * path.length);
  for (let i = 0; i < path.length; ++i) {
    xy[2 * i] = path[i][0];
    xy[2 * i + 1] = path[i][1];
  }
  return { value: { xy }, transfer: [xy.buffer] };
}

/** {value, transfer} for a list of paths or nulls: the cells of all, and each one's length (-1 for null). */
export function encodePaths(paths) {
  const lengths = new Int32Array(paths.length);
  let total = 0;
  paths.forEach((path, i) => {
    lengths[i] = path === null ? -1 : path.length;
    total += path === null ? 0 : path.length;
  });
  const xy = new Int32Array(2 * total);
  let at = 0;
  for (const path of paths) {
    for (const [x, y] of path ?? []) {
      xy[at++] = x;
      xy[at++] = y;
    }
  }
  return { value: { xy, lengths }, transfer: [xy.buffer, lengths.buffer] };
}

function cellsOf(xy, from, count) {
  const cells = [];
  for (let i = from, end = from + 2 * count; i < end; i += 2) cells.push([xy[i], xy[i + 1]]);
  return cells;
}

export function decodePath(value) {
  return value === null ? null : cellsOf(value.xy, 0, value.xy.length / 2);
}

export function decodePaths({ xy, lengths }) {
  const paths = [];
  let at = 0;
  for (const n of lengths) {
    paths.push(n < 0 ? null : cellsOf(xy, at, n));
    at += 2 * Math.max(n, 0);
  }
  return paths;
}
