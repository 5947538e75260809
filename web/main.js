// The playground page: loads maps, lets the mouse paint them and place the
// start and the goal, and runs the library's two searches through the JS
// package (../js/), showing what they return.

import {
  GridMap, WHITE, WALL, BLACK, COMFORTABLE_SIDE, sniffKind, checkBmp, checkSize, decodePicture, generatePicture,
} from './map.js';
import { MapView } from './view.js';

const SAMPLES = [
  { file: 'maze.bmp', label: 'maze — 41 × 31, 1 bit', start: [1, 1], goal: [39, 29] },
  { file: 'cave.bmp', label: 'cave — 48 × 32, 8 bits', start: [6, 16], goal: [45, 4], search: 'ore' },
  { file: 'field.bmp', label: 'field — 64 × 40, 24 bits', start: [2, 20], goal: [60, 30] },
];

const BRUSH_COLOURS = { floor: WHITE, wall: WALL, ore: BLACK };
const CELLS_SHOWN = 20000; // the cell list shows at most this many cells

const $ = (id) => document.getElementById(id);
const view = new MapView($('view'));

const state = {
  library: null,
  libraryError: null,
  map: null,
  start: null,
  goal: null,
  lastSearch: 'path',
  runs: 0,
  busy: false,
  pending: null,
  tool: 'start',
  spaceHeld: false,
  loadToken: 0,
  fileNotes: [],   // about the BMP file's own bytes: they apply while it is searched unchanged
  mapNotes: [],
};

// --- the library --------------------------------------------------------------

const libraryReady = import('../js/index.js')
  .then((module) => module.loadGridseek())
  .then((library) => {
    state.library = library;
  })
  .catch((error) => {
    state.libraryError = error;
    error.message = `${error.message}. Build it with "npm run build" in js/ and serve the repository root ` +
      '(see the README, section Playground).';
    showMessage('error', 'The library did not load.', error.message);
  });

// --- results ------------------------------------------------------------------

function formatCell([x, y]) {
  return `(${x}, ${y})`;
}

function formatTime(ms) {
  if (ms < 1) return `${ms.toFixed(3)} ms`;
  if (ms < 100) return `${ms.toFixed(2)} ms`;
  return `${ms.toFixed(0)} ms`;
}

function setResultBox({ state: resultState, kind = '', summary = '', detail = '', time = '', cells = null }) {
  const box = $('result');
  box.dataset.state = resultState;
  box.dataset.kind = kind;
  $('result-summary').textContent = summary;
  $('result-detail').textContent = detail;
  $('result-time').textContent = time;
  const cellsBox = $('result-cells-box');
  cellsBox.hidden = cells === null;
  $('result-cells').textContent = cells ?? '';
}

function showMessage(resultState, summary, detail = '') {
  setResultBox({ state: resultState, summary, detail });
}

function cellListText(cells) {
  const lines = [];
  const shown = Math.min(cells.length, CELLS_SHOWN);
  for (let i = 0; i < shown; i += 8) lines.push(cells.slice(i, Math.min(i + 8, shown)).map(formatCell).join(' '));
  if (shown < cells.length) lines.push(`… and ${cells.length - shown} more`);
  return lines.join('\n');
}

function inputDescription() {
  const map = state.map;
  return map.file && !map.edited ? 'the file’s own bytes' : 'the picture, as a 24-bit BMP';
}

function showPathResult(cells, ms) {
  const time = `The path search took ${formatTime(ms)}; map handed over as ${inputDescription()}.`;
  if (cells === null) {
    setResultBox({
      state: 'none-found', kind: 'path',
      summary: `No path from ${formatCell(state.start)} to ${formatCell(state.goal)}`,
      detail: 'The goal is a wall, or no chain of white cells reaches it.', time,
    });
    return;
  }
  let diagonal = 0;
  for (let i = 1; i < cells.length; i++) {
    if (cells[i][0] !== cells[i - 1][0] && cells[i][1] !== cells[i - 1][1]) diagonal++;
  }
  const steps = cells.length - 1;
  setResultBox({
    state: 'found', kind: 'path',
    summary: `Path: ${cells.length} cells, ${steps} steps`,
    detail: `From ${formatCell(cells[0])} to ${formatCell(cells[cells.length - 1])}: ` +
      `${steps - diagonal} straight and ${diagonal} diagonal steps.`,
    time, cells: cellListText(cells),
  });
}

function showOreResult(found, ms) {
  const time = `The ore search took ${formatTime(ms)}; map handed over as ${inputDescription()}.`;
  if (found === null) {
    setResultBox({
      state: 'none-found', kind: 'ore',
      summary: `No ore reachable from ${formatCell(state.start)}`,
      detail: 'The flood filled every white cell it could reach without meeting black.', time,
    });
    return;
  }
  const outside = !state.map.inside(found.ore[0], found.ore[1]);
  setResultBox({
    state: 'found', kind: 'ore',
    summary: `Ore next to cell ${formatCell([found.x, found.y])}`,
    detail: `Direction ${found.direction} (${found.side}): black pixel at ${formatCell(found.ore)}` +
      (outside ? ', outside the map.' : '.'),
    time,
  });
}

function nextFrame() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

/** Runs one search on the current map and shows its result. */
async function runSearch(kind) {
  state.lastSearch = kind;
  await libraryReady;
  if (!state.library) {
    showMessage('error', 'The library did not load.', state.libraryError?.message ?? '');
    return;
  }
  if (!state.map) return;
  if (state.busy) {
    // One call at a time: the newest request runs when the current one ends.
    state.pending = kind;
    return;
  }
  if (!state.start) {
    showMessage('none', 'Place the start first.', 'Choose the Start tool and click a cell of the map.');
    return;
  }
  if (kind === 'path' && !state.goal) {
    showMessage('none', 'Place the goal first.', 'Choose the Goal tool and click a cell of the map.');
    return;
  }
  state.busy = true;
  try {
    const map = state.map;
    if (map.width * map.height > 512 * 512) {
      // Let the page show that it is busy before a long call holds the thread.
      $('result-summary').textContent = 'Searching…';
      await nextFrame();
    }
    if (map !== state.map) return;
    const input = map.searchInput();
    let output;
    const started = performance.now();
    try {
      output = kind === 'path'
        ? state.library.findPath(input, state.start, state.goal)
        : state.library.findOre(input, state.start);
    } catch (error) {
      view.setResult(null);
      showMessage('error', `The ${kind} search failed: ${error.name}`, error.message);
      return;
    }
    const ms = performance.now() - started;
    if (kind === 'path') {
      showPathResult(output, ms);
      view.setResult(output ? { kind: 'path', cells: output } : null);
    } else {
      showOreResult(output, ms);
      view.setResult(output ? { kind: 'ore', cell: [output.x, output.y], ore: output.ore } : null);
    }
  } finally {
    state.busy = false;
    state.runs += 1;
    $('result').dataset.run = String(state.runs);
  }
  if (state.pending) {
    const next = state.pending;
    state.pending = null;
    await runSearch(next);
  }
}

/** After the map or a marker changed: search again, or say the result is stale. */
function changed() {
  if ($('auto').checked && state.library) {
    runSearch(state.lastSearch);
  } else {
    view.setResult(null);
    setResultBox({ state: 'none', summary: 'The map or a marker changed.', detail: 'Run a search to see the new result.' });
  }
}

// --- maps ---------------------------------------------------------------------

function describeMap() {
  const map = state.map;
  const size = `${map.width} × ${map.height}`;
  let what;
  if (map.kind === 'bmp') what = `${size}, ${map.check.bits}-bit BMP`;
  else if (map.kind === 'png') what = `${size} PNG`;
  else what = `${size}, new`;
  const edited = map.edited ? ', painted' : '';
  $('map-info').textContent = `${map.name}: ${what}${edited}. Searched as ${inputDescription()}.`;
  $('undo').disabled = map.undoStack.length === 0;
  // What the notes say about the file's bytes stops mattering once the picture is searched instead.
  setNotes([...(map.edited ? [] : state.fileNotes), ...state.mapNotes]);
}

function setNotes(notes) {
  const list = $('map-notes');
  list.replaceChildren(...notes.map((text) => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

function useMap(map, { start = null, goal = null, fileNotes = [], search = 'path' } = {}) {
  state.map = map;
  view.setMap(map);
  state.start = start && map.inside(...start) ? start : null;
  state.goal = goal && map.inside(...goal) ? goal : null;
  view.setMarkers({ start: state.start, goal: state.goal });
  state.fileNotes = fileNotes;
  state.mapNotes = map.width > COMFORTABLE_SIDE || map.height > COMFORTABLE_SIDE
    ? [`the page is made for maps up to ${COMFORTABLE_SIDE} × ${COMFORTABLE_SIDE}; larger ones work, more slowly`]
    : [];
  describeMap();
  state.lastSearch = search;
  if (state.start) {
    runSearch(search);
  } else {
    setResultBox({ state: 'none', summary: 'Place the start (and the goal for a path).',
      detail: 'Choose a tool under Mouse and click the map.' });
  }
}

/** Opens PNG or BMP bytes as the map. */
async function openBytes(bytes, name, extras = {}) {
  const token = ++state.loadToken;
  const kind = sniffKind(bytes);
  if (!kind) throw new Error(`${name} is neither a PNG nor a BMP file`);
  const notes = [];
  let check = null;
  if (kind === 'bmp') {
    check = checkBmp(bytes);
    if (check.decodes) {
      checkSize(Math.abs(check.width), Math.abs(check.height));
      notes.push(...check.notes);
    } else {
      notes.push(`the library does not decode this file (${check.problem}): every cell reads as black to it`);
    }
  }
  const picture = await decodePicture(bytes, kind);
  if (token !== state.loadToken) return;
  const map = new GridMap(picture, { name, kind, check, file: kind === 'bmp' ? bytes : null });
  useMap(map, { ...extras, fileNotes: notes });
}

function reportLoadError(error) {
  view.setResult(null);
  showMessage('error', 'The map did not open.', error.message);
}

async function openSample(index) {
  const sample = SAMPLES[index];
  try {
    const response = await fetch(new URL(`../examples/maps/${sample.file}`, import.meta.url));
    if (!response.ok) throw new Error(`${sample.file}: HTTP ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    await openBytes(bytes, sample.file, { start: sample.start, goal: sample.goal, search: sample.search ?? 'path' });
  } catch (error) {
    reportLoadError(error);
  }
}

async function openFile(file) {
  try {
    await openBytes(new Uint8Array(await file.arrayBuffer()), file.name);
    $('sample').value = '';
  } catch (error) {
    reportLoadError(error);
  }
}

function createMap() {
  const side = Number($('new-size').value);
  const density = Number($('new-pattern').value);
  state.loadToken++;
  const picture = generatePicture(side, side, { density, seed: 20240613 });
  const start = [1, 1];
  const goal = [side - 2, side - 2];
  for (const [x, y] of [start, goal]) picture.data.set(WHITE, 4 * (y * side + x));
  const label = density > 0 ? `new map, ${Math.round(density * 100)}% walls` : 'new map';
  useMap(new GridMap(picture, { name: label }), { start, goal });
  $('sample').value = '';
}

function saveMap() {
  const map = state.map;
  if (!map) return;
  const blob = new Blob([map.toBmp()], { type: 'image/bmp' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  const stem = map.name.replace(/\.(bmp|png)$/i, '').replace(/[^\w.-]+/g, '-');
  link.download = `${stem}${map.edited ? '-painted' : ''}.bmp`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function undo() {
  const map = state.map;
  if (!map) return;
  const rect = map.undo();
  if (!rect) return;
  view.mapChanged(rect);
  describeMap();
  changed();
}

// --- the mouse ----------------------------------------------------------------

const canvas = $('view');
let drag = null; // {mode: 'pan' | 'paint' | 'place', lastX, lastY, cell}

function setTool(tool) {
  state.tool = tool;
  const radio = document.querySelector(`input[name=tool][value=${tool}]`);
  if (radio) radio.checked = true;
}

function colourName([r, g, b]) {
  const hex = `#${[r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('').toUpperCase()}`;
  if (r === 255 && g === 255 && b === 255) return `${hex} floor`;
  if (r === 0 && g === 0 && b === 0) return `${hex} ore (black)`;
  return `${hex} wall`;
}

function showCursor(cell) {
  const map = state.map;
  if (!cell || !map) {
    $('cursor').textContent = '';
    return;
  }
  $('cursor').textContent = map.inside(cell.x, cell.y)
    ? `(${cell.x}, ${cell.y})  ${colourName(map.colourAt(cell.x, cell.y))}`
    : `(${cell.x}, ${cell.y})  outside the map: reads black`;
}

function placeMarker(cell) {
  if (!state.map.inside(cell.x, cell.y)) return false;
  const where = [cell.x, cell.y];
  if (state.tool === 'start') state.start = where;
  else state.goal = where;
  view.setMarkers({ start: state.start, goal: state.goal });
  return true;
}

canvas.addEventListener('contextmenu', (event) => event.preventDefault());

canvas.addEventListener('pointerdown', (event) => {
  if (!state.map || drag) return;
  const cell = view.cellAt(event.clientX, event.clientY);
  canvas.setPointerCapture(event.pointerId);
  if (event.button === 1 || event.button === 2 || state.tool === 'pan' || state.spaceHeld) {
    drag = { mode: 'pan', lastX: event.clientX, lastY: event.clientY };
    canvas.classList.add('panning');
  } else if (event.button === 0 && (state.tool === 'start' || state.tool === 'goal')) {
    drag = { mode: 'place', moved: placeMarker(cell) };
  } else if (event.button === 0 && BRUSH_COLOURS[state.tool]) {
    drag = { mode: 'paint', cell };
    state.map.beginStroke();
    const rect = state.map.paintLine(cell.x, cell.y, cell.x, cell.y, Number($('brush').value), BRUSH_COLOURS[state.tool]);
    if (rect) view.mapChanged(rect);
  }
  event.preventDefault();
});

canvas.addEventListener('pointermove', (event) => {
  if (!state.map) return;
  const cell = view.cellAt(event.clientX, event.clientY);
  view.setHover(cell);
  showCursor(cell);
  if (!drag) return;
  if (drag.mode === 'pan') {
    view.panBy(event.clientX - drag.lastX, event.clientY - drag.lastY);
    drag.lastX = event.clientX;
    drag.lastY = event.clientY;
  } else if (drag.mode === 'place') {
    if (placeMarker(cell)) drag.moved = true;
  } else if (drag.mode === 'paint' && (cell.x !== drag.cell.x || cell.y !== drag.cell.y)) {
    const rect = state.map.paintLine(drag.cell.x, drag.cell.y, cell.x, cell.y, Number($('brush').value),
      BRUSH_COLOURS[state.tool]);
    if (rect) view.mapChanged(rect);
    drag.cell = cell;
  }
});

function endDrag() {
  if (!drag) return;
  const ended = drag;
  drag = null;
  canvas.classList.remove('panning');
  if (ended.mode === 'paint') {
    if (state.map.endStroke()) {
      describeMap();
      changed();
    }
  } else if (ended.mode === 'place' && ended.moved) {
    changed();
  }
}

canvas.addEventListener('pointerup', endDrag);
canvas.addEventListener('pointercancel', endDrag);
canvas.addEventListener('pointerleave', () => {
  view.setHover(null);
  showCursor(null);
});

canvas.addEventListener('wheel', (event) => {
  event.preventDefault();
  const box = canvas.getBoundingClientRect();
  const delta = event.deltaMode === 1 ? event.deltaY * 16 : event.deltaY;
  view.zoomAt(event.clientX - box.left, event.clientY - box.top, Math.exp(-delta * 0.0015));
}, { passive: false });

view.onDraw = () => {
  $('zoom-level').textContent = `${view.scale >= 10 ? view.scale.toFixed(0) : view.scale.toPrecision(2)} px/cell`;
};

// --- keys and controls --------------------------------------------------------

const TOOL_KEYS = { s: 'start', g: 'goal', f: 'floor', w: 'wall', o: 'ore', p: 'pan' };

document.addEventListener('keydown', (event) => {
  if (event.target.closest('input, select, textarea')) {
    if (event.target.type !== 'radio' && event.target.type !== 'checkbox') return;
  }
  const key = event.key.toLowerCase();
  if ((event.ctrlKey || event.metaKey) && key === 'z') {
    undo();
    event.preventDefault();
  } else if (event.ctrlKey || event.metaKey || event.altKey) {
    return;
  } else if (TOOL_KEYS[key]) {
    setTool(TOOL_KEYS[key]);
  } else if (key === '0') {
    view.fit();
  } else if (key === '+' || key === '=') {
    view.zoomBy(1.5);
  } else if (key === '-') {
    view.zoomBy(1 / 1.5);
  } else if (key === ' ') {
    state.spaceHeld = true;
    event.preventDefault();
  }
});
document.addEventListener('keyup', (event) => {
  if (event.key === ' ') state.spaceHeld = false;
});

for (const radio of document.querySelectorAll('input[name=tool]')) {
  radio.addEventListener('change', () => setTool(radio.value));
}

const sampleSelect = $('sample');
sampleSelect.append(new Option('(your own map)', '', false, false));
sampleSelect.options[0].disabled = true;
SAMPLES.forEach((sample, index) => sampleSelect.append(new Option(sample.label, String(index))));
sampleSelect.addEventListener('change', () => {
  if (sampleSelect.value !== '') openSample(Number(sampleSelect.value));
});

$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  if (file) openFile(file);
  $('file').value = '';
});
$('new-map').addEventListener('click', createMap);
$('save').addEventListener('click', saveMap);
$('undo').addEventListener('click', undo);
$('run-path').addEventListener('click', () => runSearch('path'));
$('run-ore').addEventListener('click', () => runSearch('ore'));
$('zoom-in').addEventListener('click', () => view.zoomBy(1.5));
$('zoom-out').addEventListener('click', () => view.zoomBy(1 / 1.5));
$('zoom-fit').addEventListener('click', () => view.fit());

// Dropping a file anywhere opens it.
let dragDepth = 0;
document.addEventListener('dragenter', (event) => {
  if (!event.dataTransfer?.types.includes('Files')) return;
  dragDepth++;
  $('drop-hint').hidden = false;
});
document.addEventListener('dragleave', () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) $('drop-hint').hidden = true;
});
document.addEventListener('dragover', (event) => event.preventDefault());
document.addEventListener('drop', (event) => {
  event.preventDefault();
  dragDepth = 0;
  $('drop-hint').hidden = true;
  const file = event.dataTransfer?.files[0];
  if (file) openFile(file);
});

sampleSelect.value = '0';
openSample(0);
