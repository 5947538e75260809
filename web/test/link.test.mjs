// The link's forms in Node: every form of every sample and of painted maps
// comes back as exactly the bytes the page searched, the page keeps the
// shortest, damaged links are refused in words, and the sizes of each form
// are printed (docs/playground.md gives them).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
  COMPRESSIONS, LINK_LIMIT, LinkError, decodePayload, encodeEvery, encodeShortest, exactSources, readFragment,
  toBase64Url, writeFragment,
} from '../link.js';
import { GridMap, WALL, WHITE, BLACK } from '../map.js';
import { generate, parseRecipe } from '../generate.js';
import { toBmp } from '../../js/index.js';
import { readSampleBmp } from './sample-bmp.mjs';
import { root } from './native-tool.mjs';

// Where the page is served in docs/playground.md's figures.
const PAGE = 'http://127.0.0.1:8080/web/';

function equalBytes(a, b) {
  return a.length === b.length && a.every((v, i) => v === b[i]);
}

function sample(file) {
  const bytes = readFileSync(path.join(root, file));
  return { name: path.basename(file), file: bytes, picture: readSampleBmp(bytes) };
}

/** A map painted with strokes: [tool colour, brush, x0, y0, x1, y1]. */
function painted(name, picture, strokes) {
  const map = new GridMap(picture, { name });
  for (const [colour, brush, ax, ay, bx, by] of strokes) {
    map.beginStroke();
    map.paintLine(ax, ay, bx, by, brush, colour);
    map.endStroke();
  }
  return { name, file: null, picture: map.picture };
}

function floor(side) {
  return generate({ pattern: 'floor', width: side, height: side });
}

// Strokes like a visitor's: long walls, a few blobs of ore, some floor cut through.
function visitorStrokes(side, count, seed) {
  let s = seed;
  const next = (n) => {
    s = (s * 1103515245 + 12345) >>> 0;
    return s % n;
  };
  const strokes = [];
  for (let i = 0; i < count; i++) {
    const colour = [WALL, WALL, WALL, BLACK, WHITE][next(5)];
    const brush = [1, 3, 7][next(3)];
    strokes.push([colour, brush, next(side), next(side), next(side), next(side)]);
  }
  return strokes;
}

const maps = [
  sample('web/samples/mine.bmp'),
  sample('examples/maps/maze.bmp'),
  sample('examples/maps/cave.bmp'),
  sample('examples/maps/field.bmp'),
  painted('mine.bmp, 6 strokes', sample('web/samples/mine.bmp').picture, [
    [WALL, 3, 10, 5, 10, 30], [BLACK, 1, 40, 20, 44, 20], [WHITE, 3, 20, 10, 50, 10],
    [WALL, 1, 2, 38, 60, 38], [BLACK, 3, 30, 30, 30, 30], [WHITE, 1, 5, 5, 5, 35],
  ]),
  { name: 'random maze 81 × 51', file: null, picture: generate(parseRecipe('maze:81:51:7')) },
  painted('256² floor, 30 strokes', floor(256), visitorStrokes(256, 30, 1)),
  painted('512² floor, 60 strokes', floor(512), visitorStrokes(512, 60, 2)),
  painted('256² maze, 10 strokes', generate(parseRecipe('maze:256:256:3')), visitorStrokes(256, 10, 3)),
  { name: '256² 30% walls', file: null, picture: generate(parseRecipe('walls30:256:256:20240613')) },
];

test('every form of every map comes back as the bytes the page searched', async (t) => {
  for (const m of maps) {
    await t.test(m.name, async () => {
      const searched = m.file ?? toBmp(m.picture);
      const candidates = await encodeEvery(m.picture, m.file);
      assert.ok(candidates.length >= COMPRESSIONS.length);
      for (const c of candidates) {
        const back = await decodePayload(toBase64Url(c.payload));
        const bytes = back.bmp ?? toBmp(back.picture);
        assert.ok(equalBytes(bytes, searched), `${c.form} ${c.compression}`);
      }
    });
  }
});

test('a BMP whose bytes a picture does not give back travels as its own bytes', () => {
  // The 1-bit maze and the 8-bit cave: their 24-bit encodings differ from the files.
  for (const file of ['examples/maps/maze.bmp', 'examples/maps/cave.bmp']) {
    const m = sample(file);
    const { bmp, palette } = exactSources(m.picture, m.file);
    assert.equal(palette, null, file);
    assert.ok(equalBytes(bmp, m.file), file);
  }
  // mine.bmp was written by toBmp: any form is exact.
  const mine = sample('web/samples/mine.bmp');
  assert.notEqual(exactSources(mine.picture, mine.file).palette, null);
});

test('link sizes: each form under each compression, and the one the page keeps', async () => {
  const rows = [];
  for (const m of maps) {
    const candidates = await encodeEvery(m.picture, m.file);
    const shortest = await encodeShortest(m.picture, m.file);
    const best = Math.min(...candidates.map((c) => c.payload.length));
    // The page's pick is the shortest of all, whatever the compression.
    assert.equal(Math.ceil((4 * best) / 3), shortest.text.length, m.name);
    const fragment = writeFragment({ map: shortest.text, name: m.name.split(',')[0], start: [1, 1], goal: [2, 2], search: 'path' });
    const sizes = {};
    for (const c of candidates) sizes[`${c.form} ${c.compression}`] = Math.ceil((4 * c.payload.length) / 3);
    rows.push({ name: m.name, size: `${m.picture.width} × ${m.picture.height}`, sizes, pick: `${shortest.form} ${shortest.compression}`,
      link: PAGE.length + fragment.length });
  }
  const columns = Object.keys(rows[0].sizes).filter((k) => k.startsWith('bmp'))
    .concat(['indexed deflate-raw', 'packed none', 'packed deflate-raw', 'runs deflate-raw', 'runs gzip']);
  console.log('# characters of base64url for each form and compression, and the whole link the page makes ' +
    `(${PAGE}#map=…, with name, start, goal and search; limit ${LINK_LIMIT})`);
  console.log(`# | map | size | ${columns.join(' | ')} | the page keeps | link |`);
  for (const r of rows) {
    console.log(`# | ${r.name} | ${r.size} | ${columns.map((c) => r.sizes[c]?.toLocaleString('en-US') ?? '–').join(' | ')} | ` +
      `${r.pick} | ${r.link.toLocaleString('en-US')} |`);
  }
});

test('a damaged link is refused with a LinkError that says what is wrong', async (t) => {
  const good = (await encodeShortest(sample('web/samples/mine.bmp').picture, null)).text;
  const cases = [
    ['cut short', good.slice(0, good.length - 9), /does not uncompress|ends early|cut short/],
    ['a character links do not use', `${good.slice(0, 10)}+${good.slice(11)}`, /characters/],
    ['an unknown form', toBase64Url(Uint8Array.of(0x90, 1, 2, 3)), /form/],
    ['too wide', toBase64Url(Uint8Array.of(0x10, 0x81, 0x40, 1, 0, 0, 0, 0, 0)), /1 to 4096/],
    ['runs past the size', toBase64Url(Uint8Array.of(0x30, 2, 2, 0, 255, 255, 255, 0, 9)), /more cells/],
    ['a colour it does not have', toBase64Url(Uint8Array.of(0x10, 1, 1, 0, 255, 255, 255, 3)), /colour/],
    ['bytes past the cells', toBase64Url(Uint8Array.of(0x10, 1, 1, 0, 255, 255, 255, 0, 0)), /past/],
    ['no map', '', /no map/],
  ];
  for (const [name, text, message] of cases) {
    await t.test(name, async () => {
      await assert.rejects(decodePayload(text), (error) => error instanceof LinkError && message.test(error.message));
    });
  }
  for (const [hash, message] of [
    ['#map=AA&start=1;2', /start/], ['#map=AA&search=flood', /search/],
    ['#map=AA&tol=128', /tolerance "128" is not a whole number from 0 to 127/], ['#map=AA&tol=-1', /tolerance/],
    ['#map=AA&clear=33', /clearance "33"/], ['#map=AA&clear=1.5', /clearance/],
    ['#map=AA&keys=ffffff.8', /colour key "ffffff\.8"/], ['#map=AA&keys=fffff.8.f', /colour key/],
    ['#map=AA&keys=ffffff.256.f', /colour key tolerance "256"/], ['#map=AA&keys=ffffff.8.w', /colour key/],
    [`#map=AA&keys=${Array(9).fill('000000.0.o').join('~')}`, /9 colour keys; a map takes at most 8/],
  ]) {
    assert.throws(() => readFragment(hash), (error) => error instanceof LinkError && message.test(error.message));
  }
  assert.equal(readFragment('#'), null);
  assert.equal(readFragment('#foo=1'), null);
});

test('the fragment carries the name, the markers, the search and a recipe', () => {
  const hash = writeFragment({ recipe: 'maze:81:51:7', name: 'maze, new', kind: 'new', painted: false, start: [1, 1],
    goal: [79, 49], search: 'ore' });
  assert.deepEqual(readFragment(hash), { map: null, recipe: 'maze:81:51:7', name: 'maze, new', kind: 'new', painted: false,
    start: [1, 1], goal: [79, 49], search: 'ore', reading: null });
});

test('the fragment carries the picture options the map is read with, and none when it is read exactly', () => {
  const readings = [
    { tolerance: 12, clearance: 0, keys: [] },
    { tolerance: 0, clearance: 32, keys: [] },
    { tolerance: 127, clearance: 3, keys: [
      { colour: [232, 215, 176], tolerance: 8, kind: 'floor' }, { colour: [0, 17, 255], tolerance: 255, kind: 'ore' }] },
    { tolerance: 0, clearance: 0, keys: [{ colour: [255, 255, 255], tolerance: 0, kind: 'floor' }] },
  ];
  for (const reading of readings) {
    const hash = writeFragment({ map: 'AA', name: 'shot.png', kind: 'png', start: [1, 1], goal: [2, 2], search: 'path', reading });
    assert.deepEqual(readFragment(hash).reading, reading, hash);
  }
  const exact = writeFragment({ map: 'AA', name: 'shot.png', kind: 'png', start: [1, 1], goal: [2, 2], search: 'path', reading: null });
  assert.doesNotMatch(exact, /tol=|clear=|keys=/);
  assert.equal(readFragment(exact).reading, null);
  assert.equal(readFragment('#map=AA&tol=0&clear=0').reading, null, 'every option off reads exactly');
});
