// The playground page: loads maps, lets the mouse, a finger or the keyboard
// paint them and place the start and the goal, and shows what the library's
// two searches return and the order in which they expanded cells. The
// searches run in a worker (search-worker.js) that keeps the map in the
// module's memory; the page sends it only the cells each change touched.

import {
  GridMap, WHITE, WALL, BLACK, sniffKind, checkSize, decodePicture, generatePicture,
} from './map.js';
import { MapView } from './view.js';
import { SearchPlayer } from './player.js';

const SAMPLES = [
  { url: 'samples/mine.bmp', file: 'mine.bmp', label: 'mine — 64 × 40, 24 bits', start: [4, 17], goal: [62, 2] },
  { url: '../examples/maps/maze.bmp', file: 'maze.bmp', label: 'maze — 41 × 31, 1 bit', start: [1, 1], goal: [39, 29] },
  {
    url: '../examples/maps/cave.bmp', file: 'cave.bmp', label: 'cave — 48 × 32, 8 bits', start: [6, 16], goal: [45, 4],
    search: 'ore',
  },
  { url: '../examples/maps/field.bmp', file: 'field.bmp', label: 'field — 64 × 40, 24 bits', start: [2, 20], goal: [60, 30] },
];

const BRUSH_COLOURS = { floor: WHITE, wall: WALL, ore: BLACK };
const TOOL_KEYS = { d: 'draw', s: 'start', g: 'goal', f: 'floor', w: 'wall', o: 'ore', p: 'pan' };
const CELLS_SHOWN = 20000;       // the cell list shows at most this many cells
const TRACE_LIMIT = 1 << 21;     // the most expanded cells a search reports for the page to show
const TRACE_ALWAYS_AREA = 1024 * 1024; // up to this many cells every search shows its cells; beyond, only
                                       // the searches of the two buttons (the order costs a second search)
const SEARCHING_NOTE_MS = 150;   // a search still running after this long says so

const $ = (id) => document.getElementById(id);
const canvas = $('view');
const view = new MapView(canvas);

const state = {
  failed: null,        // the message when the library did not load
  map: null,
  mapId: 0,
  sampleValue: '',     // what the Sample list shows for the current map
  start: null,
  goal: null,
  cursor: null,        // the keyboard's cell
  lastSearch: 'path',
  runs: 0,
  tool: 'draw',
  spaceHeld: false,
  loadToken: 0,
  fileNotes: [],       // about the BMP file's own bytes: they apply while it is searched unchanged
  workerInput: 'file', // what the worker searches: 'file' (the BMP's own bytes) or 'picture'
  searchSeq: 0,
  inflight: null,      // the search the worker is running
  pending: null,       // the newest search asked for meanwhile
  shown: null,         // {request, output, traceable} of the result on the page
  strokeTiming: null,  // {released, searchId}: from a stroke's release to its path on the screen
};

const player = new SearchPlayer(view, {
  box: $('player'), play: $('play'), step: $('step'), replay: $('replay'), skip: $('skip'),
  speed: $('speed'), speedValue: $('speed-value'), expanded: $('expanded'),
}, () => showMapResult());

// --- the worker -----------------------------------------------------------------

const worker = new Worker(new URL('./search-worker.js', import.meta.url), { type: 'module' });

function send(message, transfer = []) {
  worker.postMessage(message, transfer);
}

// Answers of the worker to describe, by request.
const describing = new Map();
let describeCount = 0;

/** What the library makes of a BMP file's bytes (map-report.js), or null when the library did not load. */
function describeBmp(bytes) {
  if (state.failed) return Promise.resolve(null);
  const id = ++describeCount;
  const copy = bytes.slice();
  return new Promise((resolve) => {
    describing.set(id, resolve);
    send({ type: 'describe', id, bytes: copy }, [copy.buffer]);
  });
}

function libraryFailed(message) {
  for (const resolve of describing.values()) resolve(null);
  describing.clear();
  if (state.failed) return;
  state.failed = `${message}. Build it with "npm run build" in js/ and serve the repository root ` +
    '(see the README, section Playground).';
  state.inflight = state.pending = null;
  showMessage('error', 'The library did not load.', state.failed);
}

worker.addEventListener('error', (event) => {
  event.preventDefault();
  libraryFailed(event.message || 'the search worker did not start');
});

worker.addEventListener('message', ({ data }) => {
  if (data.type === 'ready') {
    document.body.dataset.resident = String(data.resident);
  } else if (data.type === 'failed') {
    libraryFailed(data.message);
  } else if (data.type === 'result' || (data.type === 'error' && data.id === state.inflight?.id)) {
    searchDone(data);
  } else if (data.type === 'trace') {
    traceArrived(data);
  } else if (data.type === 'described') {
    describing.get(data.id)?.(data.report);
    describing.delete(data.id);
  } else if (data.type === 'error') {
    // A change the worker could not make: the map it holds may differ from the page's now.
    showMessage('error', 'The search worker failed.', `${data.name}: ${data.message}`);
  }
});

// --- results --------------------------------------------------------------------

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
  announce(`${summary} ${detail}`);
  state.shown = null;
  showMapResult();
}

/** Says it to screen readers (a polite live region). */
function announce(text) {
  $('announce').textContent = text;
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

function timeText(kind, ms, resident) {
  const where = resident ? 'on the map kept in the module’s memory' : 'the map copied into the module for the call';
  return `The ${kind} search took ${formatTime(ms)}; map handed over as ${inputDescription()}, ${where}.`;
}

function showPathResult(request, cells, ms, resident) {
  const time = timeText('path', ms, resident);
  if (cells === null) {
    setResultBox({
      state: 'none-found', kind: 'path',
      summary: `No path from ${formatCell(request.start)} to ${formatCell(request.goal)}`,
      detail: 'The goal is a wall, or no chain of white cells reaches it.', time,
    });
    announce(`No path from ${formatCell(request.start)} to ${formatCell(request.goal)}.`);
    return;
  }
  let diagonal = 0;
  for (let i = 1; i < cells.length; i++) {
    if (cells[i][0] !== cells[i - 1][0] && cells[i][1] !== cells[i - 1][1]) diagonal++;
  }
  const steps = cells.length - 1;
  const summary = `Path: ${cells.length} cells, ${steps} steps`;
  const detail = `From ${formatCell(cells[0])} to ${formatCell(cells[cells.length - 1])}: ` +
    `${steps - diagonal} straight and ${diagonal} diagonal steps.`;
  setResultBox({ state: 'found', kind: 'path', summary, detail, time, cells: cellListText(cells) });
  announce(`${summary}. ${detail}`);
}

function showOreResult(request, found, ms, resident) {
  const time = timeText('ore', ms, resident);
  if (found === null) {
    const summary = `No ore reachable from ${formatCell(request.start)}`;
    setResultBox({
      state: 'none-found', kind: 'ore', summary,
      detail: 'The search filled every white cell it could reach without meeting black.', time,
    });
    announce(`${summary}.`);
    return;
  }
  const outside = !state.map.inside(found.ore[0], found.ore[1]);
  const summary = `Ore next to cell ${formatCell([found.x, found.y])}`;
  const detail = `Direction ${found.direction} (${found.side}): black pixel at ${formatCell(found.ore)}` +
    (outside ? ', outside the map.' : '.');
  setResultBox({ state: 'found', kind: 'ore', summary, detail, time });
  announce(`${summary}. ${detail}`);
}

/** The short line over the map: the result, and how many cells the search expanded. */
function showMapResult() {
  const line = $('map-result');
  const shown = state.shown;
  if (!shown) {
    line.hidden = true;
    return;
  }
  const { request, output } = shown;
  let text;
  if (request.kind === 'path') {
    text = output ? `Path: ${output.length} cells` : 'No path';
  } else {
    text = output ? `Ore next to ${formatCell([output.x, output.y])}` : 'No ore reachable';
  }
  if (player.trace?.id === request.id) {
    const { total } = player.trace;
    text += player.done ? ` · ${total.toLocaleString('en-US')} expanded`
      : ` · expanding: ${player.shown.toLocaleString('en-US')} of ${total.toLocaleString('en-US')}`;
  }
  line.textContent = text;
  line.hidden = false;
}

function viewResultOf(kind, output) {
  if (!output) return null;
  return kind === 'path' ? { kind: 'path', cells: output } : { kind: 'ore', cell: [output.x, output.y], ore: output.ore };
}

function bumpRuns() {
  state.runs += 1;
  $('result').dataset.run = String(state.runs);
}

/**
 * Asks the worker for a search on the current map; `animate` plays its
 * expanded cells from the first. One search at a time: the newest request
 * waits for the current one. Returns the request's id, or 0.
 */
function runSearch(kind, { animate = false } = {}) {
  state.lastSearch = kind;
  if (state.failed) {
    showMessage('error', 'The library did not load.', state.failed);
    return 0;
  }
  if (!state.map) return 0;
  if (!state.start) {
    showMessage('none', 'Place the start first.', 'Choose the Start tool and click a cell of the map, or press S on the map.');
    return 0;
  }
  if (kind === 'path' && !state.goal) {
    showMessage('none', 'Place the goal first.', 'Choose the Goal tool and click a cell of the map, or press G on the map.');
    return 0;
  }
  const request = {
    type: 'search', id: ++state.searchSeq, mapId: state.mapId, kind, start: state.start, goal: state.goal,
    trace: animate || state.map.width * state.map.height <= TRACE_ALWAYS_AREA, traceLimit: TRACE_LIMIT, animate,
  };
  if (state.inflight) state.pending = request;
  else dispatch(request);
  return request.id;
}

function dispatch(request) {
  state.inflight = request;
  send(request);
  setTimeout(() => {
    if (state.inflight === request) $('result-summary').textContent = 'Searching…';
  }, SEARCHING_NOTE_MS);
}

function searchDone(message) {
  const request = state.inflight;
  state.inflight = null;
  if (request && request.id === message.id && request.mapId === state.mapId) {
    if (message.type === 'error') {
      view.setResult(null);
      player.clear();
      showMessage('error', `The ${request.kind} search failed: ${message.name}`, message.message);
    } else {
      showResult(request, message);
    }
  }
  bumpRuns();
  if (state.pending) {
    const next = state.pending;
    state.pending = null;
    dispatch(next);
  }
}

function showResult(request, { output, ms, resident, traceable }) {
  if (request.kind === 'path') showPathResult(request, output, ms, resident);
  else showOreResult(request, output, ms, resident);
  state.shown = { request, output, traceable };
  player.available = traceable;
  $('result').dataset.id = String(request.id);
  const result = viewResultOf(request.kind, output);
  if (traceable && request.trace) {
    // The order of the search follows; the explored cells of the last search are stale now.
    player.stop();
    view.clearExplored();
    view.setResult(request.animate ? null : result);
  } else {
    player.clear();
    view.setResult(result);
  }
  if (!request.animate) timeStrokeToPath(request.id);
  showMapResult();
}

function traceArrived(message) {
  const shown = state.shown;
  if (!shown || shown.request.id !== message.id) return;
  const { request, output } = shown;
  const result = viewResultOf(request.kind, output);
  if (message.expanded === null) {
    player.available = Boolean(message.problem);
    player.clear();
    view.setResult(result);
    if (message.problem) $('result-time').textContent += ` The order of the search cannot be shown: ${message.problem}`;
  } else {
    player.load(message, { animate: request.animate, result });
  }
  showMapResult();
}

// The time from a stroke's release to the frame that draws the search's result.
function timeStrokeToPath(id) {
  const timing = state.strokeTiming;
  if (!timing || id < timing.searchId) return;
  state.strokeTiming = null;
  view.whenDrawn(() => {
    const ms = performance.now() - timing.released;
    $('result').dataset.strokeToResultMs = ms.toFixed(1);
  });
}

/** After the map or a marker changed: search again, or say the result is stale. */
function changed({ stroke = false, released = performance.now() } = {}) {
  if ($('auto').checked && !state.failed) {
    const id = runSearch(state.lastSearch);
    state.strokeTiming = stroke && id ? { released, searchId: id } : null;
  } else {
    view.setResult(null);
    player.clear();
    state.shown = null;
    showMapResult();
    setResultBox({ state: 'none', summary: 'The map or a marker changed.', detail: 'Run a search to see the new result.' });
  }
}

// --- what the worker holds --------------------------------------------------------

function pictureCopy() {
  const map = state.map;
  return { width: map.width, height: map.height, data: new Uint8ClampedArray(map.picture.data) };
}

function sendPicture() {
  const picture = pictureCopy();
  send({ type: 'picture', picture }, [picture.data.buffer]);
  state.workerInput = 'picture';
}

/** Tells the worker which cells a change painted (one colour) or gave back (their own colours). */
function sendChange(change, colour = null) {
  const map = state.map;
  if (!change) return;
  if (map.file && !map.edited && !map.stroke) {
    // Every change undone: the file's own bytes are searched again.
    if (state.workerInput !== 'file') send({ type: 'file' });
    state.workerInput = 'file';
    return;
  }
  if (state.workerInput === 'file' || change.cells.length > (map.width * map.height) / 4) {
    sendPicture(); // it holds the change already
    return;
  }
  const xy = change.cells.pairs();
  if (colour) {
    send({ type: 'paint', xy, rgb: colour }, [xy.buffer]);
  } else {
    const colours = change.colours.slice();
    send({ type: 'restore', xy, colours }, [xy.buffer, colours.buffer]);
  }
}

// --- maps -----------------------------------------------------------------------

function describeMap() {
  const map = state.map;
  const size = `${map.width} × ${map.height}`;
  let what;
  if (map.kind === 'bmp' && map.check) what = `${size}, ${map.check.bits}-bit BMP`;
  else if (map.kind === 'png') what = `${size} PNG`;
  else what = `${size}, new`;
  const edited = map.edited ? ', painted' : '';
  $('map-info').textContent = `${map.name}: ${what}${edited}. Searched as ${inputDescription()}.`;
  const undoButton = $('undo');
  undoButton.disabled = map.undoStack.length === 0;
  undoButton.dataset.steps = String(map.undoStack.length);
  undoButton.dataset.bytes = String(map.undoBytes);
  // What the notes say about the file's bytes stops mattering once the picture is searched instead.
  setNotes(map.edited ? [] : state.fileNotes);
  canvas.setAttribute('aria-label', `Map ${map.name}, ${map.width} by ${map.height} cells`);
}

function setNotes(notes) {
  const list = $('map-notes');
  list.replaceChildren(...notes.map((text) => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

function useMap(map, { start = null, goal = null, fileNotes = [], search = 'path', sampleValue = '' } = {}) {
  state.map = map;
  state.mapId++;
  state.pending = null;
  state.shown = null;
  state.strokeTiming = null;
  state.sampleValue = sampleValue;
  $('sample').value = sampleValue;
  $('map-error').hidden = true;
  player.clear();
  if (map.file) {
    send({ type: 'load', file: map.file });
    state.workerInput = 'file';
  } else {
    const picture = pictureCopy();
    send({ type: 'load', picture }, [picture.data.buffer]);
    state.workerInput = 'picture';
  }
  document.documentElement.style.setProperty('--map-aspect', String(map.height / map.width));
  view.setMap(map);
  state.start = start && map.inside(...start) ? start : null;
  state.goal = goal && map.inside(...goal) ? goal : null;
  view.setMarkers({ start: state.start, goal: state.goal });
  state.cursor = state.start ?? [Math.floor(map.width / 2), Math.floor(map.height / 2)];
  view.setCursor(state.cursor, document.activeElement === canvas);
  state.fileNotes = fileNotes;
  describeMap();
  showMapResult();
  state.lastSearch = search;
  if (state.start) {
    runSearch(search);
  } else {
    setResultBox({ state: 'none', summary: 'Place the start (and the goal for a path).',
      detail: 'Choose Start or Goal under Draw and click the map, or press S and G on the map.' });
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
    check = await describeBmp(bytes);
    if (token !== state.loadToken) return;
    if (check === null) {
      // The library did not load: the page says so; the picture still opens.
    } else if (check.decodes) {
      checkSize(Math.abs(check.width), Math.abs(check.height));
      notes.push(...check.notes);
    } else {
      notes.push(`the library does not read this file: ${check.problem}. Paint on it to search the picture you see instead.`);
    }
  }
  const picture = await decodePicture(bytes, kind);
  if (token !== state.loadToken) return;
  const map = new GridMap(picture, { name, kind, check, file: kind === 'bmp' ? bytes : null });
  useMap(map, { ...extras, fileNotes: notes });
}

/** A map that did not open leaves the current one as it was, result and all. */
function reportLoadError(error) {
  const line = $('map-error');
  line.textContent = `The map did not open: ${error.message}`;
  line.hidden = false;
  announce(line.textContent);
  $('sample').value = state.sampleValue;
}

/**
 * Before a new map takes the place of a painted one: asks, in a dialog,
 * whether to replace it. True to go ahead.
 */
async function mayReplaceMap(what) {
  if (!state.map?.edited) return true;
  const dialog = $('confirm-replace');
  $('confirm-text').textContent = `Replace your painted map with ${what}? Your strokes on ${state.map.name} ` +
    'cannot be undone after that.';
  dialog.returnValue = '';
  dialog.showModal();
  // A dialog's close event comes after it has closed, as a task of its own:
  // the close of an earlier question can still be on its way when this one
  // opens. Only a close that leaves the dialog closed answers this one.
  return new Promise((resolve) => {
    const closed = () => {
      if (dialog.open) return;
      dialog.removeEventListener('close', closed);
      resolve(dialog.returnValue === 'replace');
    };
    dialog.addEventListener('close', closed);
  });
}

async function openSample(index) {
  const sample = SAMPLES[index];
  try {
    const response = await fetch(new URL(sample.url, import.meta.url));
    if (!response.ok) throw new Error(`${sample.file}: HTTP ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    await openBytes(bytes, sample.file, {
      start: sample.start, goal: sample.goal, search: sample.search ?? 'path', sampleValue: String(index),
    });
  } catch (error) {
    reportLoadError(error);
  }
}

async function openFile(file) {
  if (!(await mayReplaceMap(file.name))) return;
  try {
    await openBytes(new Uint8Array(await file.arrayBuffer()), file.name);
  } catch (error) {
    reportLoadError(error);
  }
}

async function createMap() {
  const side = Number($('new-size').value);
  const density = Number($('new-pattern').value);
  const label = density > 0 ? `new map, ${Math.round(density * 100)}% walls` : 'new map';
  if (!(await mayReplaceMap(`a new ${side} × ${side} map`))) return;
  state.loadToken++;
  const picture = generatePicture(side, side, { density, seed: 20240613 });
  const start = [1, 1];
  const goal = [side - 2, side - 2];
  for (const [x, y] of [start, goal]) picture.data.set(WHITE, 4 * (y * side + x));
  useMap(new GridMap(picture, { name: label }), { start, goal });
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

/** After cells changed by a stroke, an undo or Clear walls. */
function mapChanged(change, colour) {
  if (change && change.w > 0) view.mapChanged(change);
  sendChange(change, colour);
  describeMap();
  if (state.cursor) showCursor({ x: state.cursor[0], y: state.cursor[1] });
}

function undo() {
  const map = state.map;
  if (!map || dragging()) return;
  const restored = map.undo();
  if (!restored) return;
  mapChanged(restored);
  announce(`Undone. ${map.undoStack.length} more changes can be undone.`);
  changed();
}

function clearWalls() {
  const map = state.map;
  if (!map || dragging()) return;
  const cleared = map.clearWalls();
  if (!cleared) return;
  mapChanged(cleared, WHITE);
  announce('Every cell is floor now. Undo brings the walls back.');
  changed({ stroke: true });
}

// --- painting and the markers -----------------------------------------------------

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

function cellText(cell) {
  const map = state.map;
  let text = map.inside(cell.x, cell.y)
    ? `(${cell.x}, ${cell.y})  ${colourName(map.colourAt(cell.x, cell.y))}`
    : `(${cell.x}, ${cell.y})  outside the map: reads black`;
  if (state.start && state.start[0] === cell.x && state.start[1] === cell.y) text += ', start';
  if (state.goal && state.goal[0] === cell.x && state.goal[1] === cell.y) text += ', goal';
  return text;
}

function showCursor(cell) {
  $('cursor').textContent = cell && state.map ? cellText(cell) : '';
}

function placeMarker(which, [x, y]) {
  if (!state.map.inside(x, y)) return false;
  const where = [x, y];
  const old = state[which];
  if (old && old[0] === x && old[1] === y) return false;
  state[which] = where;
  view.setMarkers({ start: state.start, goal: state.goal });
  return true;
}

/** Paints one stroke of a single stamp (the keyboard's), as one undo step. */
function paintAt([x, y], colour) {
  const map = state.map;
  map.beginStroke();
  const change = map.paintLine(x, y, x, y, Number($('brush').value), colour);
  if (change) mapChanged(change, colour);
  if (map.endStroke()) {
    describeMap();
    changed({ stroke: true });
  }
}

/** What a click with the current tool does, at a cell (the keyboard's Enter). */
function useToolAt(cell) {
  const map = state.map;
  if (!map) return;
  const [x, y] = cell;
  if (state.tool === 'start' || state.tool === 'goal') {
    if (placeMarker(state.tool, cell)) {
      announce(`${state.tool === 'start' ? 'Start' : 'Goal'} at (${x}, ${y}).`);
      changed();
    }
  } else if (state.tool === 'draw') {
    if (map.inside(x, y)) paintAt(cell, map.isWhite(x, y) ? WALL : WHITE);
  } else if (BRUSH_COLOURS[state.tool]) {
    paintAt(cell, BRUSH_COLOURS[state.tool]);
  }
}

// --- the pointer: mouse, pen and fingers ---------------------------------------------

const pointers = new Map(); // pointerId -> {x, y}
let drag = null;            // one pointer's: {mode: 'pan' | 'paint' | 'place', ...}
let pinch = null;           // two fingers': {x, y, distance}

function dragging() {
  return drag !== null || pinch !== null;
}

/** The marker whose disc is under the point, if any: it can be dragged whatever the tool. */
function markerAt(clientX, clientY, pointerType) {
  const box = canvas.getBoundingClientRect();
  const px = clientX - box.left, py = clientY - box.top;
  const reach = Math.max(view.scale * 0.42, 5) + (pointerType === 'touch' ? 12 : 2);
  for (const which of ['start', 'goal']) {
    const cell = state[which];
    if (!cell) continue;
    const [cx, cy] = view.centre(cell);
    if (Math.hypot(px - cx, py - cy) <= reach) return which;
  }
  return null;
}

function paintTo(cell) {
  const map = state.map;
  const change = map.paintLine(drag.cell.x, drag.cell.y, cell.x, cell.y, Number($('brush').value), drag.colour);
  drag.cell = cell;
  if (change) mapChanged(change, drag.colour);
}

canvas.addEventListener('contextmenu', (event) => event.preventDefault());

canvas.addEventListener('pointerdown', (event) => {
  canvas.focus({ preventScroll: true });
  if (event.pointerType === 'touch') document.body.classList.add('touch');
  if (!state.map) return;
  event.preventDefault();
  if (event.isPrimary) {
    // A new gesture: whatever an earlier one left behind (a lost pointerup) ends here.
    if (drag) finishDrag(performance.now());
    pointers.clear();
    pinch = null;
  }
  pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
  canvas.setPointerCapture(event.pointerId);
  if (pointers.size === 2) {
    startPinch();
    return;
  }
  if (pointers.size > 2 || pinch || drag) return;
  const cell = view.cellAt(event.clientX, event.clientY);
  if (state.map.inside(cell.x, cell.y)) {
    state.cursor = [cell.x, cell.y];
    view.setCursor(state.cursor);
  }
  // The discs can be dragged with any tool; the Start and Goal tools place their own marker wherever they click.
  const marker = event.button === 0 && state.tool !== 'start' && state.tool !== 'goal'
    ? markerAt(event.clientX, event.clientY, event.pointerType) : null;
  if (event.button === 1 || event.button === 2 || (state.tool === 'pan' && !marker) || state.spaceHeld) {
    drag = { mode: 'pan', lastX: event.clientX, lastY: event.clientY };
    canvas.classList.add('panning');
  } else if (event.button !== 0) {
    // Other buttons do nothing.
  } else if (marker || state.tool === 'start' || state.tool === 'goal') {
    const which = marker ?? state.tool;
    drag = { mode: 'place', which, before: { start: state.start, goal: state.goal }, moved: false };
    if (!marker) drag.moved = placeMarker(which, [cell.x, cell.y]);
    canvas.classList.add('grab');
  } else {
    const map = state.map;
    let colour = BRUSH_COLOURS[state.tool];
    if (state.tool === 'draw') colour = map.inside(cell.x, cell.y) && map.isWhite(cell.x, cell.y) ? WALL : WHITE;
    drag = { mode: 'paint', cell, colour };
    map.beginStroke();
    paintTo(cell);
  }
});

canvas.addEventListener('pointermove', (event) => {
  if (!state.map) return;
  const point = pointers.get(event.pointerId);
  if (point) {
    point.x = event.clientX;
    point.y = event.clientY;
  }
  if (pinch) {
    movePinch();
    return;
  }
  const cell = view.cellAt(event.clientX, event.clientY);
  if (event.pointerType === 'mouse' || drag) {
    view.setHover(event.pointerType === 'mouse' ? cell : null);
    showCursor(cell);
  }
  if (!drag || !point) return;
  if (drag.mode === 'pan') {
    view.panBy(event.clientX - drag.lastX, event.clientY - drag.lastY);
    drag.lastX = event.clientX;
    drag.lastY = event.clientY;
  } else if (drag.mode === 'place') {
    if (placeMarker(drag.which, [cell.x, cell.y])) drag.moved = true;
  } else if (drag.mode === 'paint' && (cell.x !== drag.cell.x || cell.y !== drag.cell.y)) {
    paintTo(cell);
    showCursor(cell);
  }
});

function endPointer(event) {
  const released = performance.now();
  if (!pointers.delete(event.pointerId)) return;
  if (pinch) {
    if (pointers.size === 0) pinch = null;
    return;
  }
  finishDrag(released);
}

function finishDrag(released) {
  if (!drag) return;
  const ended = drag;
  drag = null;
  canvas.classList.remove('panning', 'grab');
  if (ended.mode === 'paint') {
    if (state.map.endStroke()) {
      describeMap();
      changed({ stroke: true, released });
    }
  } else if (ended.mode === 'place' && ended.moved) {
    const cell = state[ended.which];
    announce(`${ended.which === 'start' ? 'Start' : 'Goal'} at (${cell[0]}, ${cell[1]}).`);
    changed();
  }
}

canvas.addEventListener('pointerup', endPointer);
canvas.addEventListener('pointercancel', endPointer);
canvas.addEventListener('pointerleave', (event) => {
  if (event.pointerType !== 'mouse') return;
  view.setHover(null);
  showCursor(null);
});

/**
 * A second finger: the gesture is a pinch, so what the first finger began
 * (a stroke, a marker's move) is taken back.
 */
function startPinch() {
  if (drag?.mode === 'paint') {
    const restored = state.map.cancelStroke();
    if (restored) mapChanged(restored);
  } else if (drag?.mode === 'place') {
    state.start = drag.before.start;
    state.goal = drag.before.goal;
    view.setMarkers({ start: state.start, goal: state.goal });
  }
  drag = null;
  canvas.classList.remove('panning', 'grab');
  const [a, b] = [...pointers.values()];
  pinch = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2, distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)) };
}

function movePinch() {
  const points = [...pointers.values()];
  if (points.length < 2) return;
  const [a, b] = points;
  const x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
  const distance = Math.max(1, Math.hypot(a.x - b.x, a.y - b.y));
  const box = canvas.getBoundingClientRect();
  view.panBy(x - pinch.x, y - pinch.y);
  view.zoomAt(x - box.left, y - box.top, distance / pinch.distance);
  pinch = { x, y, distance };
}

canvas.addEventListener('wheel', (event) => {
  event.preventDefault();
  const box = canvas.getBoundingClientRect();
  const delta = event.deltaMode === 1 ? event.deltaY * 16 : event.deltaY;
  view.zoomAt(event.clientX - box.left, event.clientY - box.top, Math.exp(-delta * 0.0015));
}, { passive: false });

view.onDraw = () => {
  $('zoom-level').textContent = `${view.scale >= 10 ? view.scale.toFixed(0) : view.scale.toPrecision(2)} px/cell`;
};

// --- the keyboard -----------------------------------------------------------------

canvas.addEventListener('focus', () => {
  if (!state.map) return;
  state.cursor ??= state.start ?? [0, 0];
  view.setCursor(state.cursor, true);
  showCursor({ x: state.cursor[0], y: state.cursor[1] });
});
canvas.addEventListener('blur', () => view.setCursor(state.cursor, false));

function moveCursor(dx, dy) {
  const map = state.map;
  const [x, y] = state.cursor ?? [0, 0];
  const cell = [Math.max(0, Math.min(map.width - 1, x + dx)), Math.max(0, Math.min(map.height - 1, y + dy))];
  state.cursor = cell;
  view.setCursor(cell, true);
  view.ensureVisible(cell);
  const text = cellText({ x: cell[0], y: cell[1] });
  showCursor({ x: cell[0], y: cell[1] });
  $('cursor-announce').textContent = text.replace(/\s+/g, ' ');
}

const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

/** Keys that act on the map while it has the focus; true when the key was used. */
function mapKey(event, key) {
  if (!state.map) return false;
  if (ARROWS[event.key]) {
    const step = event.shiftKey ? 10 : 1;
    moveCursor(ARROWS[event.key][0] * step, ARROWS[event.key][1] * step);
    return true;
  }
  if (event.key === 'Enter') {
    useToolAt(state.cursor);
    return true;
  }
  const tool = TOOL_KEYS[key];
  if (!tool) return false;
  setTool(tool);
  if (tool !== 'pan') useToolAt(state.cursor);
  return true;
}

document.addEventListener('keydown', (event) => {
  if ($('confirm-replace').open) return;
  const target = event.target;
  // Text fields keep their keys; every other control leaves the page's keys to the page,
  // so a letter never picks an entry of a list that has the focus.
  if (target.closest?.('textarea, [contenteditable], input[type=text], input[type=number], input[type=search]')) return;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  if ((event.ctrlKey || event.metaKey) && key === 'z' && !event.shiftKey && !event.altKey) {
    undo();
    event.preventDefault();
    return;
  }
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (target === canvas && mapKey(event, key)) {
    event.preventDefault();
    return;
  }
  if (TOOL_KEYS[key]) {
    setTool(TOOL_KEYS[key]);
  } else if (key === '0') {
    view.fit();
  } else if (key === '+' || key === '=') {
    view.zoomBy(1.5);
  } else if (key === '-') {
    view.zoomBy(1 / 1.5);
  } else if (key === ' ' && (target === canvas || target === document.body)) {
    state.spaceHeld = true;
  } else {
    return;
  }
  event.preventDefault();
});
document.addEventListener('keyup', (event) => {
  if (event.key === ' ') state.spaceHeld = false;
});

// --- the controls -------------------------------------------------------------------

for (const radio of document.querySelectorAll('input[name=tool]')) {
  radio.addEventListener('change', () => setTool(radio.value));
}

const sampleSelect = $('sample');
sampleSelect.append(new Option('(your own map)', '', false, false));
sampleSelect.options[0].disabled = true;
SAMPLES.forEach((sample, index) => sampleSelect.append(new Option(sample.label, String(index))));
sampleSelect.addEventListener('change', async () => {
  const value = sampleSelect.value;
  if (value === '') return;
  const sample = SAMPLES[Number(value)];
  if (!(await mayReplaceMap(`the sample ${sample.file}`))) {
    sampleSelect.value = state.sampleValue;
    return;
  }
  await openSample(Number(value));
});

$('file').addEventListener('change', () => {
  const file = $('file').files[0];
  if (file) openFile(file);
  $('file').value = '';
});
$('new-map').addEventListener('click', async () => {
  await createMap();
  canvas.focus({ preventScroll: true });
});
$('save').addEventListener('click', saveMap);
$('undo').addEventListener('click', undo);
$('clear-walls').addEventListener('click', clearWalls);
$('run-path').addEventListener('click', () => runSearch('path', { animate: true }));
$('run-ore').addEventListener('click', () => runSearch('ore', { animate: true }));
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

openSample(0);
