// The page's map helpers in Node, checked against the native tool: the
// library's report on a BMP file, as the page shows it, must agree with what
// the tool reports, the note about ore marks that read black must hold
// exactly where the native ore search shows it, and a painted map saved as a
// BMP must search like the picture it holds. What the page says a colour
// reads as must be what the package's placeMap reads it as, and the depth
// field's heat map must colour each depth as its key does.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { sniffKind, GridMap, WALL, BLACK, floorNear } from '../map.js';
import { generate, parseRecipe, recipeText } from '../generate.js';
import { reportBmp } from '../map-report.js';
import { colourKind, kindsOfReadBmp } from '../picture-reading.js';
import { DEPTH_RAMP, depthIndex, depthSummary, heatPicture } from '../depth-field.js';
import { loadGridseek, toBmp } from '../../js/index.js';
import { writeBmp } from '../../js/test/bmp-writer.js';
import { native, root } from './native-tool.mjs';

const gs = await loadGridseek({ wasm: readFileSync(new URL('../../js/gridseek.wasm', import.meta.url)) });
const checkBmp = (bytes) => reportBmp(gs, bytes);

const artifacts = path.resolve(process.env.GRIDSEEK_ARTIFACTS ?? path.join(root, 'build/playground-test'));
const scratch = path.join(artifacts, 'maps');
mkdirSync(scratch, { recursive: true });

/** A palette BMP (40-byte header) of width x height, every pixel `index`. */
function paletteBmp({ bits, palette, width = 12, height = 10, index = 0 }) {
  return writeBmp({ width, height, bits, palette, pixel: () => index });
}

function save(name, bytes) {
  const file = path.join(scratch, name);
  writeFileSync(file, bytes);
  return file;
}

test('sniffKind tells BMP, PNG and JPEG apart by their first bytes', () => {
  assert.equal(sniffKind(readFileSync(path.join(root, 'examples/maps/maze.bmp'))), 'bmp');
  assert.equal(sniffKind(Uint8Array.of(0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0)), 'png');
  assert.equal(sniffKind(Uint8Array.of(0xff, 0xd8, 0xff, 0xe0, 0, 0x10)), 'jpeg');
  assert.equal(sniffKind(Uint8Array.of(0xff, 0xd8)), null);
  assert.equal(sniffKind(Uint8Array.of(0x47, 0x49, 0x46, 0x38)), null);
  assert.equal(sniffKind(Uint8Array.of(0x42)), null);
});

test('the library\'s report, as the page shows it, accepts and rejects BMPs as the native tool reports', async (t) => {
  const field = readFileSync(path.join(root, 'examples/maps/field.bmp'));
  const altered = (change) => {
    const bytes = Uint8Array.from(field);
    change(new DataView(bytes.buffer), bytes);
    return bytes;
  };
  const cases = [
    { name: 'field.bmp as it is', bytes: field },
    { name: 'compressed', bytes: altered((v) => v.setUint32(30, 1, true)) },
    { name: 'a 56-byte info header', bytes: altered((v) => v.setUint32(14, 56, true)) },
    { name: '2 bits per pixel', bytes: altered((v) => v.setUint16(28, 2, true)) },
    { name: 'bfSize past the end', bytes: altered((v) => v.setUint32(2, field.length + 1, true)) },
    { name: 'bfOffBits at the end', bytes: altered((v) => v.setUint32(10, field.length, true)) },
    { name: 'not BM', bytes: altered((v, b) => { b[1] = 0x41; }) },
    { name: 'too short', bytes: field.subarray(0, 53) },
    { name: 'a colour table past the end', bytes: altered((v) => v.setUint32(46, 5000, true)) },
    { name: 'top row first', bytes: altered((v) => v.setInt32(22, -40, true)), note: /top row first/ },
    { name: '16 bits per pixel', bytes: altered((v) => v.setUint16(28, 16, true)), note: /16 bits per pixel/ },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const check = checkBmp(c.bytes);
      if (c.name === 'not BM') {
        // Neither BMP nor PNG: the tool refuses it, and the page does not open it either.
        assert.equal(check.decodes, false);
        assert.equal(check.problem, 'it does not start with "BM"');
        return;
      }
      const file = save(`check-${c.name.replace(/\W+/g, '-')}.bmp`, c.bytes);
      const result = await native('path', file, 1, 1, 2, 2);
      assert.equal(check.decodes, result.map_decodes, check.problem);
      if (!check.decodes) {
        assert.ok(result.warnings.some((w) => w.includes(check.problem)), `${check.problem} / ${result.warnings}`);
      }
      if (c.note) assert.ok(check.notes.some((n) => c.note.test(n)), check.notes.join('; '));
    });
  }
});

test('the note on ore marks that read black appears exactly where the native ore search stops at the start',
  async (t) => {
    // An all-white map: the ore search from its middle either floods to the
    // edge (a cell in the left column, code 1) or, where its marks read black,
    // names the start cell at once.
    const white = [255, 255, 255];
    const cases = [
      { name: 'black, white (the maze)', bits: 1, palette: [[0, 0, 0], white], index: 1, reads: true },
      { name: 'white, black', bits: 1, palette: [white, [0, 0, 0]], index: 0, reads: true },
      { name: 'white, black, red', bits: 4, palette: [white, [0, 0, 0], [255, 0, 0]], index: 0, reads: false },
      { name: 'white, black, grey', bits: 8, palette: [white, [0, 0, 0], [128, 128, 128]], index: 0, reads: false },
      { name: 'white, dark red, black', bits: 4, palette: [white, [60, 0, 0], [0, 0, 0]], index: 0, reads: false },
      { name: 'white, black, then grey past what 1 bit holds', bits: 1,
        palette: [white, [0, 0, 0], [128, 128, 128]], index: 0, reads: false },
      { name: 'white, grey, then black past what 1 bit holds', bits: 1,
        palette: [white, [200, 200, 200], [0, 0, 0]], index: 0, reads: false },
      { name: 'white only', bits: 8, palette: [white], index: 0, reads: false },
    ];
    for (const c of cases) {
      await t.test(c.name, async () => {
        const bytes = paletteBmp(c);
        const noted = checkBmp(bytes).notes.some((n) => n.includes('marks'));
        assert.equal(noted, c.reads);
        const result = await native('ore', save(`marks-${c.name.replace(/\W+/g, '-')}.bmp`, bytes), 6, 5);
        assert.equal(result.found, true);
        assert.equal(result.cell[0] === 6 && result.cell[1] === 5, c.reads, JSON.stringify(result));
      });
    }
  });

test('a painted picture, encoded as a 24-bit BMP, is searched as painted', async () => {
  const width = 40, height = 30;
  const picture = { width, height, data: new Uint8ClampedArray(4 * width * height).fill(255) };
  const map = new GridMap(picture, { name: 'painted' });
  map.beginStroke();
  map.paintLine(20, 0, 20, 25, 3, WALL);   // a wall three cells wide from the top
  map.endStroke();
  map.beginStroke();
  map.paintLine(35, 10, 35, 10, 1, BLACK); // one ore pixel
  map.endStroke();
  assert.equal(map.edited, true);
  const input = map.searchInput();
  assert.equal(input.width, width);
  assert.equal(input.data, picture.data);

  const file = save('painted.bmp', toBmp(picture));
  const check = checkBmp(readFileSync(file));
  assert.deepEqual([check.decodes, check.width, check.height, check.bits], [true, width, height, 24]);
  const route = await native('path', file, 2, 2, 37, 2);
  assert.equal(route.found, true);
  assert.ok(!route.cells.some(([x, y]) => x >= 19 && x <= 21 && y <= 26), 'the path goes around the wall');
  assert.ok(route.cells.some(([x, y]) => x === 20 && y > 26), 'below it');
  const ore = await native('ore', file, 33, 10);
  assert.deepEqual([ore.cell, ore.direction, ore.ore], [[34, 11], 5, [35, 10]]);

  // Undoing both strokes restores the white picture.
  map.undo();
  map.undo();
  assert.equal(map.edited, false);
  assert.ok(picture.data.every((v) => v === 255));
});

// A picture of noise in a few colours, the same for the same seed.
function noisyPicture(width, height, seed = 7) {
  const data = new Uint8ClampedArray(4 * width * height);
  let s = seed;
  for (let i = 0; i < width * height; i++) {
    s ^= s << 13; s >>>= 0; s ^= s >>> 17; s ^= s << 5; s >>>= 0;
    const v = s & 3;
    data.set(v === 0 ? [255, 255, 255, 255] : v === 1 ? [128, 128, 128, 255] : v === 2 ? [0, 0, 0, 255] : [90, 30, 200, 255],
      4 * i);
  }
  return { width, height, data };
}

test('undo puts back exactly what each stroke changed, last stroke first', () => {
  const picture = noisyPicture(200, 150);
  const map = new GridMap(picture, { name: 'noise' });
  const states = [picture.data.slice()];
  const strokes = [
    [0, 0, 199, 149, 7, WALL], [199, 0, 0, 149, 3, BLACK], [10, 75, 190, 75, 15, [255, 255, 255]], [5, 5, 5, 5, 1, [10, 200, 10]],
  ];
  for (const [ax, ay, bx, by, size, colour] of strokes) {
    map.beginStroke();
    const change = map.paintLine(ax, ay, bx, by, size, colour);
    // The change names exactly the cells whose colour is new.
    const before = states.at(-1);
    let differing = 0;
    for (let i = 0; i < before.length; i += 4) if (before[i] !== picture.data[i] || before[i + 2] !== picture.data[i + 2]) differing++;
    assert.equal(change?.cells.length ?? 0, differing);
    map.endStroke();
    states.push(picture.data.slice());
  }
  assert.equal(map.undoStack.length, 4);
  for (let k = strokes.length - 1; k >= 0; k--) {
    const restored = map.undo();
    assert.ok(restored);
    assert.deepEqual(picture.data, states[k], `after undoing stroke ${k}`);
  }
  assert.equal(map.undo(), null);
  assert.equal(map.edited, false);
  assert.equal(map.undoBytes, 0);
});

test('undo holds no more than its budget: the oldest strokes go first, the rest still undo exactly', () => {
  const budget = 1 << 20;
  const picture = noisyPicture(1024, 1024);
  const map = new GridMap(picture, { name: 'noise', undoBudget: budget });
  const states = [picture.data.slice()];
  let most = 0;
  for (let i = 0; i < 30; i++) {
    map.beginStroke();
    const x = (i * 97) % 1024;
    map.paintLine(x, 0, 1023 - x, 1023, 31, i % 2 ? WALL : BLACK);
    most = Math.max(most, map.undoBytes);
    map.endStroke();
    most = Math.max(most, map.undoBytes);
    states.push(picture.data.slice());
  }
  assert.ok(most <= budget, `undo held ${most} bytes`);
  assert.ok(map.undoStack.length > 0 && map.undoStack.length < 30, `${map.undoStack.length} strokes kept`);
  assert.equal(map.undoDropped, true);
  const kept = map.undoStack.length;
  for (let k = 30 - 1; k >= 30 - kept; k--) {
    map.undo();
    assert.deepEqual(picture.data, states[k]);
  }
  assert.equal(map.edited, true, 'older strokes than undo keeps were painted');
});

test('a stroke larger than the budget on its own paints but cannot be undone', () => {
  const picture = noisyPicture(300, 300);
  const map = new GridMap(picture, { name: 'noise', undoBudget: 50000 });
  map.beginStroke();
  map.paintLine(0, 0, 299, 299, 31, WALL);
  assert.ok(map.undoBytes <= 50000);
  assert.equal(map.endStroke(), true);
  assert.equal(map.undoStack.length, 0);
  assert.equal(map.edited, true);
  assert.deepEqual(map.colourAt(150, 150), WALL);
});

test('Clear walls makes every cell white as one undo step; a cancelled stroke leaves the picture as it was', () => {
  const picture = noisyPicture(130, 70);
  const original = picture.data.slice();
  const map = new GridMap(picture, { name: 'noise' });
  const cleared = map.clearWalls();
  assert.ok(picture.data.every((v) => v === 255));
  const whiteBefore = original.filter((v, i) => i % 4 === 0 && v === 255 && original[i + 2] === 255 && original[i + 1] === 255).length;
  assert.equal(cleared.cells.length, 130 * 70 - whiteBefore);
  map.undo();
  assert.deepEqual(picture.data, original);

  map.beginStroke();
  map.paintLine(3, 3, 120, 60, 7, WALL);
  const restored = map.cancelStroke();
  assert.ok(restored.cells.length > 0);
  assert.equal(restored.colours.length, 3 * restored.cells.length);
  assert.deepEqual(picture.data, original);
  assert.equal(map.edited, false);
});

test('moves of the start and goal undo among the strokes, and do not make the map painted', () => {
  const picture = noisyPicture(100, 80);
  const original = picture.data.slice();
  const map = new GridMap(picture, { name: 'noise' });
  map.keepMarkers({ start: [1, 1], goal: [90, 70] });
  map.beginStroke();
  map.paintLine(10, 10, 50, 10, 3, WALL);
  map.endStroke();
  const afterStroke = picture.data.slice();
  map.keepMarkers({ start: [2, 2], goal: [90, 70] });
  assert.equal(map.undoStack.length, 3);
  assert.equal(map.strokesKept, 1);
  assert.deepEqual(map.undo(), { markers: { start: [2, 2], goal: [90, 70] } });
  assert.deepEqual(picture.data, afterStroke, 'undoing a move leaves the cells');
  assert.equal(map.edited, true);
  assert.ok(map.undo().cells.length > 0);
  assert.deepEqual(picture.data, original);
  assert.equal(map.edited, false, 'a move of the markers is not painting');
  assert.deepEqual(map.undo(), { markers: { start: [1, 1], goal: [90, 70] } });
  assert.equal(map.undo(), null);
  assert.equal(map.undoBytes, 0);
  // A map painted before it was opened counts as painted, with nothing to undo.
  assert.equal(new GridMap(noisyPicture(4, 4), { name: 'kept', painted: true }).edited, true);
});

test('floorNear finds the white cell a literal search over every cell finds', () => {
  // The nearest by the larger of the two distances, then the row, then the column.
  function literal({ width, height, data }, x, y) {
    let best = null;
    for (let cy = 0; cy < height; cy++) {
      for (let cx = 0; cx < width; cx++) {
        const at = 4 * (cy * width + cx);
        if (data[at] !== 255 || data[at + 1] !== 255 || data[at + 2] !== 255) continue;
        const d = Math.max(Math.abs(cx - x), Math.abs(cy - y));
        if (!best || d < best.d) best = { d, cell: [cx, cy] };
      }
    }
    return best ? best.cell : [x, y];
  }
  let seed = 11;
  const next = (n) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return seed % n;
  };
  for (let round = 0; round < 300; round++) {
    const width = 1 + next(24), height = 1 + next(24);
    const data = new Uint8ClampedArray(4 * width * height).fill(255);
    const walls = [0, 0.5, 0.9, 0.99, 1][next(5)];
    for (let i = 0; i < width * height; i++) if (next(1000) < walls * 1000) data.set([128, 128, 128], 4 * i);
    const picture = { width, height, data };
    const [x, y] = [next(width), next(height)];
    assert.deepEqual(floorNear(picture, x, y), literal(picture, x, y), `${width} x ${height} from (${x}, ${y})`);
  }
});

test('the map recipes: the same text gives the same map, and a maze joins every room by exactly one way', () => {
  for (const text of ['floor:64:40', 'walls30:200:100:20240613', 'maze:81:51:7', 'maze:64:64:3', 'maze:2:2:1']) {
    const recipe = parseRecipe(text);
    assert.equal(recipeText(recipe), text);
    assert.deepEqual(generate(recipe).data, generate(parseRecipe(text)).data, text);
  }
  for (const bad of ['maze:81:51', 'floor:64:40:1', 'walls30:5000:10:1', 'maze:0:5:1', 'lake:5:5:1']) {
    assert.equal(parseRecipe(bad), null, bad);
  }
  const walls = generate(parseRecipe('walls30:256:256:5')).data;
  let grey = 0;
  for (let i = 0; i < walls.length; i += 4) if (walls[i] === 128) grey++;
  assert.ok(Math.abs(grey / (256 * 256) - 0.3) < 0.01, `${grey} walls`);

  for (const text of ['maze:81:51:7', 'maze:64:40:99', 'maze:4096:8:1']) {
    const { width, height, data } = generate(parseRecipe(text));
    const floor = (x, y) => x >= 0 && y >= 0 && x < width && y < height && data[4 * (y * width + x)] === 255;
    // Four-way flood from (1, 1): a tree joins every room, so the floor is rooms plus one passage fewer.
    const seen = new Uint8Array(width * height);
    const stack = [[1, 1]];
    seen[width + 1] = 1;
    let reached = 0, edges = 0;
    while (stack.length) {
      const [x, y] = stack.pop();
      reached++;
      for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
        if (!floor(x + dx, y + dy)) continue;
        edges++;
        if (!seen[(y + dy) * width + x + dx]) {
          seen[(y + dy) * width + x + dx] = 1;
          stack.push([x + dx, y + dy]);
        }
      }
    }
    let floorCells = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] === 255) floorCells++;
    const rooms = Math.floor((width - 1) / 2) * Math.floor((height - 1) / 2);
    assert.equal(reached, floorCells, `${text}: every floor cell is reached`);
    assert.equal(floorCells, 2 * rooms - 1, `${text}: rooms and the passages between them`);
    assert.equal(edges / 2, floorCells - 1, `${text}: no loops`);
  }
});

test('what the page says a colour reads as is what placeMap reads it as, for random pictures, tolerances and keys', () => {
  let seed = 99;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  // Channels near white, near black, near a key's colour, or anywhere: where the rules' edges lie.
  const near = (v) => Math.max(0, Math.min(255, v + random(41) - 20));
  for (let round = 0; round < 60; round++) {
    const keys = [];
    for (let k = random(3); k > 0; k--) {
      keys.push({ colour: [random(256), random(256), random(256)], tolerance: random(30), kind: random(2) ? 'floor' : 'ore' });
    }
    const reading = { tolerance: [0, 1, 10, 64, 127][random(5)], clearance: 0, keys };
    const width = 1 + random(24), height = 1 + random(16);
    const data = new Uint8Array(4 * width * height);
    for (let i = 0; i < width * height; i++) {
      const pick = random(4);
      const base = pick === 0 ? [255, 255, 255] : pick === 1 ? [0, 0, 0] : pick === 2 && keys.length ? keys[0].colour : null;
      const rgb = base ? base.map(near) : [random(256), random(256), random(256)];
      data.set([...rgb, 255], 4 * i);
    }
    // With every option off the map is read by the exact rule (placeMap then keeps the picture's own colours).
    const exact = reading.tolerance === 0 && keys.length === 0;
    const placed = gs.placeMap({ width, height, data }, reading);
    const kinds = exact ? null : kindsOfReadBmp(placed.bytes());
    placed.dispose();
    for (let i = 0; i < width * height; i++) {
      const rgb = [...data.subarray(4 * i, 4 * i + 3)];
      const want = exact ? (rgb.every((v) => v === 255) ? 0 : rgb.every((v) => v === 0) ? 1 : 2) : kinds[i];
      assert.equal(colourKind(rgb, reading), want, `${rgb} under ${JSON.stringify(reading)}`);
    }
  }
});

test('the heat map colours each reached cell as the key colours its depth, and leaves the rest clear', () => {
  let seed = 5;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) >>> 0;
    return (seed >>> 8) % n;
  };
  for (const farthest of [0, 1, 2, 7, 254, 255, 256, 999, 4581, 65537, 11_745_558]) {
    const depth = new Int32Array(4000);
    for (let i = 0; i < depth.length; i++) depth[i] = random(5) === 0 ? -1 : Math.floor((farthest * random(100001)) / 100000);
    depth[0] = farthest;
    depth[1] = 0;
    assert.deepEqual(depthSummary(depth), { farthest, reached: depth.filter((d) => d >= 0).length });
    const heat = heatPicture(depth, farthest);
    for (let i = 0; i < depth.length; i++) {
      const got = [...heat.subarray(4 * i, 4 * i + 4)];
      if (depth[i] < 0) {
        assert.deepEqual(got, [0, 0, 0, 0]);
        continue;
      }
      // The key's index, in exact integers.
      const k = farthest === 0 ? 0 : Number((BigInt(depth[i]) * 255n) / BigInt(farthest));
      assert.equal(depthIndex(depth[i], farthest), k);
      assert.deepEqual(got, [...DEPTH_RAMP.subarray(3 * k, 3 * k + 3), 255], `depth ${depth[i]} of ${farthest}`);
    }
  }
  assert.deepEqual([...DEPTH_RAMP.subarray(0, 3)], [253, 231, 37], 'the start is yellow');
  assert.deepEqual([...DEPTH_RAMP.subarray(765, 768)], [72, 36, 117], 'the farthest is purple');
});
