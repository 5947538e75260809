// New maps made from a recipe: all floor, white with a share of random
// walls, or a maze. The same recipe gives the same map in every browser (the
// random numbers are xorshift32 from the seed), so a link can carry the
// recipe instead of the cells.
//
// A recipe's text: "floor:W:H", "walls30:W:H:SEED" (30% walls), "maze:W:H:SEED".

const WALL = 0x80;

export const PATTERNS = {
  floor: { label: 'all floor', seeded: false },
  walls30: { label: '30% walls', seeded: true, density: 0.3 },
  maze: { label: 'a maze', seeded: true },
};

function random(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state;
  };
}

export function recipeText({ pattern, width, height, seed = 0 }) {
  return PATTERNS[pattern].seeded ? `${pattern}:${width}:${height}:${seed >>> 0}` : `${pattern}:${width}:${height}`;
}

/** {pattern, width, height, seed} from a recipe's text, or null when it is not one. */
export function parseRecipe(text, maxSide = 4096) {
  const m = /^(floor|walls30|maze):(\d{1,4}):(\d{1,4})(?::(\d{1,10}))?$/.exec(text);
  if (!m) return null;
  const [, pattern, w, h, s] = m;
  const width = Number(w), height = Number(h);
  if (width < 1 || height < 1 || width > maxSide || height > maxSide) return null;
  if (PATTERNS[pattern].seeded !== (s !== undefined)) return null;
  const seed = s === undefined ? 0 : Number(s);
  if (seed > 0xffffffff) return null;
  return { pattern, width, height, seed };
}

// Grey walls on a white picture, given one byte per cell (0 floor, else wall).
function toRgba(walls) {
  const data = new Uint8ClampedArray(4 * walls.length);
  // A grey pixel's four bytes read as one word: the same in either byte order but for alpha's place.
  const grey = new Uint32Array(Uint8Array.of(WALL, WALL, WALL, 0xff).buffer)[0];
  const words = new Uint32Array(data.buffer);
  for (let i = 0; i < walls.length; i++) words[i] = walls[i] ? grey : 0xffffffff;
  return data;
}

function randomWalls(width, height, density, seed) {
  const next = random(seed);
  const walls = new Uint8Array(width * height);
  const threshold = density * 2 ** 32;
  for (let i = 0; i < walls.length; i++) if (next() < threshold) walls[i] = 1;
  // The page puts the start and the goal at (1, 1) and (width - 2, height - 2). Their corners are
  // floor, 5 x 5 cells, so that neither is shut in by the map's edge: with single free cells one map
  // in fifty had no path between them; with these, none of a thousand.
  for (let y = 0; y < Math.min(5, height); y++) {
    for (let x = 0; x < Math.min(5, width); x++) {
      walls[y * width + x] = 0;
      walls[(height - 1 - y) * width + width - 1 - x] = 0;
    }
  }
  return walls;
}

/**
 * A maze of one-cell corridors: the cells at odd coordinates are rooms, and
 * a depth-first walk from (1, 1) in random order opens the walls between
 * them, so every room is reached by exactly one way. A side of even length
 * leaves its last row or column wall.
 */
function maze(width, height, seed) {
  const next = random(seed);
  const walls = new Uint8Array(width * height).fill(1);
  const across = Math.floor((width - 1) / 2), down = Math.floor((height - 1) / 2);
  if (across < 1 || down < 1) {
    walls.fill(0);
    return walls;
  }
  const rooms = across * down;
  const seen = new Uint8Array(rooms);
  const stack = new Int32Array(rooms);
  const open = (room) => walls[(2 * Math.floor(room / across) + 1) * width + 2 * (room % across) + 1] = 0;
  let depth = 0;
  stack[depth++] = 0;
  seen[0] = 1;
  open(0);
  const choices = new Int32Array(4);
  while (depth > 0) {
    const room = stack[depth - 1];
    const rx = room % across, ry = (room - rx) / across;
    let n = 0;
    if (rx > 0 && !seen[room - 1]) choices[n++] = room - 1;
    if (rx < across - 1 && !seen[room + 1]) choices[n++] = room + 1;
    if (ry > 0 && !seen[room - across]) choices[n++] = room - across;
    if (ry < down - 1 && !seen[room + across]) choices[n++] = room + across;
    if (n === 0) {
      depth--;
      continue;
    }
    const to = choices[next() % n];
    const tx = to % across, ty = (to - tx) / across;
    walls[(ry + ty + 1) * width + rx + tx + 1] = 0; // the wall between the two rooms
    open(to);
    seen[to] = 1;
    stack[depth++] = to;
  }
  return walls;
}

/** The recipe's picture: {width, height, data} with opaque RGBA pixels. */
export function generate({ pattern, width, height, seed = 0 }) {
  let walls;
  if (pattern === 'floor') walls = new Uint8Array(width * height);
  else if (pattern === 'walls30') walls = randomWalls(width, height, PATTERNS.walls30.density, seed);
  else if (pattern === 'maze') walls = maze(width, height, seed);
  else throw new Error(`no pattern called ${pattern}`);
  return { width, height, data: toRgba(walls) };
}

/** A new seed for a recipe that should differ from the last. */
export function freshSeed() {
  return (Math.floor(Math.random() * 0xffffffff) >>> 0) || 1;
}
