// The playground page: loads maps, lets the mouse, a finger or the keyboard
// paint them and place the start and the goal, and shows what the library's
// two searches return and the order in which they expanded cells. The
// searches run in a worker (search-worker.js) that keeps the map in the
// module's memory; the page sends it only the cells each change touched.
// The map travels in links (link.js), is kept in the browser as the visitor
// works (session-store.js) and can be saved as a picture (picture-export.js).
// Besides the search's order the page shows the depth field of the flood
// from the start (depth-field.js), and an opened picture can be read with
// picture options (picture-reading.js).

import {
  GridMap, WHITE, WALL, BLACK, sniffKind, checkSize, decodePicture, floorNear, whiteAt, nearWhiteAt,
} from './map.js';
import { MapView } from './view.js';
import { SearchPlayer } from './player.js';
import {
  pathWords, oreWords, callWords, playingWords, searchedWords, formatCell, waypointWords, notFloorWords, depthWords,
  depthCellWords,
} from './result-words.js';
import { rampGradient } from './depth-field.js';
import {
  FLOOR, ORE, WALL as WALL_KIND, KEY_TOLERANCE, KIND_WORDS, MAX_KEYS, MAX_TOLERANCE, colourKind, floorTolerance, hex, normalReading,
  readingShort, readingText, readingWords, sameReading,
} from './picture-reading.js';
import { LINK_LIMIT, LinkError, decodePayload, readFragment, writeFragment } from './link.js';
import { PATTERNS, freshSeed, parseRecipe, recipeText } from './generate.js';
import { loadSession, saveSession } from './session-store.js';
import { defaultScale, pictureScales, pngBlob, renderPicture } from './picture-export.js';

const SAMPLES = [
  { url: 'samples/mine.bmp', file: 'mine.bmp', label: 'mine — 64 × 40, 24 bits', start: [4, 17], goal: [62, 2] },
  { url: '../examples/maps/maze.bmp', file: 'maze.bmp', label: 'maze — 41 × 31, 1 bit', start: [1, 1], goal: [39, 29] },
  {
    url: '../examples/maps/cave.bmp', file: 'cave.bmp', label: 'cave — 48 × 32, 8 bits', start: [6, 16], goal: [45, 4],
    search: 'ore',
  },
  { url: '../examples/maps/field.bmp', file: 'field.bmp', label: 'field — 64 × 40, 24 bits', start: [2, 20], goal: [60, 30] },
  { recipe: { pattern: 'maze', width: 81, height: 51 }, file: 'random maze', label: 'random maze — 81 × 51, a new one each time' },
];

const BRUSH_COLOURS = { floor: WHITE, wall: WALL, ore: BLACK };
const TOOL_KEYS = { d: 'draw', s: 'start', g: 'goal', f: 'floor', w: 'wall', o: 'ore', p: 'pan' };
const CELLS_SHOWN = 20000;       // the cell list shows at most this many cells
const TRACE_ALWAYS_AREA = 1024 * 1024; // up to this many cells every search shows its cells; beyond, only
                                       // the searches of the two buttons (the order costs a second search)
const SEARCHING_NOTE_MS = 150;   // a search still running after this long says so
const KEEP_AFTER_MS = 1000;      // a change is kept in the browser this long after the last one
const ADDRESS_AFTER_MS = 600;    // and written into the address bar this long after
const ADDRESS_AREA = 1024 * 1024; // maps up to this many cells keep their link in the address bar as they change

const $ = (id) => document.getElementById(id);
const canvas = $('view');
const view = new MapView(canvas);
const n = (v) => v.toLocaleString('en-US');

const state = {
  failed: null,        // the message when the library did not load
  map: null,
  mapId: 0,
  mapVersion: 0,       // counts the changes to the map's cells
  sampleValue: '',     // what the Sample list shows for the current map
  sampleChoice: null,  // a sample chosen with the keyboard, opened by Enter
  start: null,
  goal: null,
  openedWith: { start: null, goal: null }, // the markers the map came with
  cursor: null,        // the keyboard's cell
  pointerCell: null,   // the cell under the mouse, for the readout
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
  shown: null,         // {request, output, traceable, words, call, revealed, viewResult} of the result on the page
  strokeTiming: null,  // {released, searchId}: from a stroke's release to its path on the screen
  reading: null,       // the picture options the map is read with (picture-reading.js), or null: exactly
  readKinds: null,     // while it is read with options: what each cell reads as, from the worker
  show: 'order',       // what the map shows of the search: 'order' (the player) or 'depth'
  depthKind: 'path',   // whose flood the depth field is of
  depth: null,         // the depth field on show: {key, kind, start, depth, farthest, reached, ms}
  depthWanted: null,   // the key (depthKey()) of the field asked for last
  treeInflight: null,  // the tree the worker is making: {id, key}
  treePending: false,  // another is wanted once it is done
  treeSeq: 0,
  treePathAsked: null, // the cell whose path along the tree is asked for
  treePathCell: null,  // the cell the depth view is pointed at
  showWaypoints: false,
  waypoints: null,     // {id, xy}: the waypoints of the path of search id
  showRead: false,     // the map is shown as what it reads as
  picking: null,       // 'floor' or 'ore' while the next click on the map picks a colour key
  pointedByFinger: false, // the depth view was last pointed at a cell by a finger (or a pen), not the mouse
};

const player = new SearchPlayer(view, {
  box: $('order-view'), play: $('play'), step: $('step'), replay: $('replay'), skip: $('skip'),
  speed: $('speed'), speedValue: $('speed-value'), speedAuto: $('speed-auto'), expanded: $('expanded'),
}, {
  onChange: () => showMapResult(),
  onDone: (id) => {
    if (state.shown?.request.id === id && !state.shown.revealed) reveal();
  },
});

// --- the workers ----------------------------------------------------------------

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
  } else if (data.type === 'result' || (data.type === 'error' && data.request === 'search' && data.id === state.inflight?.id)) {
    searchDone(data);
  } else if (data.type === 'trace') {
    traceArrived(data);
  } else if (data.type === 'described') {
    describing.get(data.id)?.(data.report);
    describing.delete(data.id);
  } else if (data.type === 'read') {
    readArrived(data);
  } else if (data.type === 'tree' || (data.type === 'error' && data.request === 'tree')) {
    treeArrived(data);
  } else if (data.type === 'tree-path') {
    treePathArrived(data);
  } else if (data.type === 'waypoints') {
    waypointsArrived(data);
  } else if (data.type === 'error') {
    // A change the worker could not make: the map it holds may differ from the page's now.
    showMessage('error', 'The search worker failed.', `${data.name}: ${data.message}`);
  }
});

/** A worker that answers each message {id, ...} with one {id, ...}: call(message, transfer) gives the answer. */
function helper(file) {
  let worker = null;
  let count = 0;
  const waiting = new Map();
  return (message, transfer = []) => {
    if (!worker) {
      worker = new Worker(new URL(file, import.meta.url), { type: 'module' });
      worker.addEventListener('message', ({ data }) => {
        waiting.get(data.id)?.resolve(data);
        waiting.delete(data.id);
      });
      worker.addEventListener('error', (event) => {
        event.preventDefault();
        for (const { reject } of waiting.values()) reject(new Error(event.message || `${file} failed`));
        waiting.clear();
        worker = null;
      });
    }
    const id = ++count;
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      worker.postMessage({ ...message, id }, transfer);
    });
  };
}

const generateInWorker = helper('./generate-worker.js');
const encodeInWorker = helper('./link-worker.js');

/** A generated map's picture, made off the main thread, and a copy of it for the search worker. */
async function generatePicture(recipe) {
  const { width, height, data, copy } = await generateInWorker({ recipe });
  return { picture: new ImageData(data, width, height), copy: { width, height, data: copy } };
}

// --- results --------------------------------------------------------------------

function setResultBox({ state: resultState, kind = '', summary = '', detail = '', time = '', tech = '', cells = null }) {
  const box = $('result');
  box.dataset.state = resultState;
  box.dataset.kind = kind;
  $('result-summary').textContent = summary;
  $('result-detail').textContent = detail;
  $('result-time').textContent = time;
  $('result-tech').textContent = tech;
  $('result-more').hidden = !time && !tech && cells === null;
  const cellsBox = $('result-cells-box');
  cellsBox.hidden = cells === null;
  $('result-cells').textContent = cells ?? '';
  $('result-waypoints').hidden = true;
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

/** The path's cells (x, y pairs), eight to a line, the first CELLS_SHOWN of them. */
function cellListText(xy) {
  const cells = xy.length / 2;
  const shown = Math.min(cells, CELLS_SHOWN);
  const lines = [];
  for (let i = 0; i < shown; i += 8) {
    const line = [];
    for (let k = i; k < Math.min(i + 8, shown); k++) line.push(formatCell(xy.subarray(2 * k, 2 * k + 2)));
    lines.push(line.join(' '));
  }
  if (shown < cells) lines.push(`… and ${n(cells - shown)} more`);
  return lines.join('\n');
}

function inputDescription() {
  const map = state.map;
  const input = map.file && !map.edited ? 'the file’s own bytes' : 'the picture, as a 24-bit BMP';
  return state.reading ? `${input}, read with ${readingShort(state.reading)}` : input;
}

/** The words for a search's answer (result-words.js). */
function answerWords(request, output) {
  if (request.kind === 'path') {
    const [gx, gy] = request.goal;
    return pathWords(request, output, { goalIsFloor: state.map.inside(gx, gy) && cellKind(gx, gy) === FLOOR });
  }
  return oreWords(request, output, { oreInside: output !== null && state.map.inside(output.ore[0], output.ore[1]) });
}

/**
 * Shows the answer of the search on show: the result box, the line under the
 * map, the live region. A search played from its first cell keeps it back
 * until its last cell has been drawn.
 */
function reveal() {
  const shown = state.shown;
  shown.revealed = true;
  const { request, output, words, call } = shown;
  const cells = request.kind === 'path' && output ? cellListText(output) : null;
  setResultBox({
    state: words.state, kind: request.kind, summary: words.summary, detail: words.detail, time: call.time,
    tech: [call.tech, words.tech].filter(Boolean).join(' '), cells,
  });
  $('result').dataset.answered = String(request.id);
  view.setResult(shown.viewResult);
  showWaypoints();
  announce(`${words.summary}. ${words.detail}`);
  if (!request.animate) timeStrokeToPath(request.id);
  showMapResult();
}

/** The text of the line under the map: the answer (or the show before it), or what the result box says. */
function mapLineText() {
  const shown = state.shown;
  const depth = state.show === 'depth' && state.map ? ` · ${depthLine()}` : '';
  if (!shown) return $('result-summary').textContent + depth;
  const traced = player.trace?.id === shown.request.id && state.show === 'order';
  if (!shown.revealed) {
    return playingWords(shown.request.kind, traced ? player.shown : 0, traced ? player.trace.total : 0).line;
  }
  let text = shown.words.line;
  const waypoints = shownWaypoints();
  if (waypoints) text += ` · ${waypointWords(waypoints).line}`;
  if (traced) text += ` · ${searchedWords(player.shown, player.trace.total, player.done)}`;
  return text + depth;
}

/** The line under the map: the whole answer, wrapped where it is long. */
function showMapResult() {
  const line = $('map-result');
  const text = mapLineText();
  line.hidden = !text;
  line.textContent = text;
  line.dataset.state = state.shown ? (state.shown.revealed ? state.shown.words.state : 'playing') : $('result').dataset.state;
}

function viewResultOf(kind, output) {
  if (!output) return null;
  return kind === 'path' ? { kind: 'path', xy: output } : { kind: 'ore', cell: [output.x, output.y], ore: output.ore };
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
  if (state.lastSearch !== kind) {
    state.lastSearch = kind;
    noteChange();
    updateWarning();
  }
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
  const area = state.map.width * state.map.height;
  // While the depth field is on show, the search's order is not shown: the answer comes at once.
  const order = state.show === 'order';
  animate &&= order;
  const request = {
    type: 'search', id: ++state.searchSeq, mapId: state.mapId, kind, start: state.start, goal: state.goal,
    // Every cell of the map can be expanded once at most: the trace keeps them all.
    trace: order && (animate || area <= TRACE_ALWAYS_AREA), traceLimit: area, animate,
    waypoints: kind === 'path' && state.showWaypoints,
  };
  if (state.inflight) state.pending = request;
  else dispatch(request);
  return request.id;
}

function dispatch(request) {
  state.inflight = request;
  send(request);
  setTimeout(() => {
    if (state.inflight !== request) return;
    $('result-summary').textContent = 'Searching…';
    if (!state.shown) showMapResult();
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
  const words = answerWords(request, output);
  const call = callWords(request.kind, ms, { input: inputDescription(), resident });
  // A search played from its first cell keeps its answer back until the last.
  const holds = request.animate && traceable && request.trace;
  state.shown = { request, output, traceable, words, call, revealed: false, viewResult: viewResultOf(request.kind, output) };
  if (state.waypoints?.id !== request.id) state.waypoints = null;
  view.setWaypoints(null);
  player.available = traceable;
  $('result').dataset.id = String(request.id);
  if (traceable && request.trace) {
    // The order of the search follows; the explored cells of the last search are stale now.
    player.stop();
    view.clearExplored();
    view.showExtent = false;
    view.setResult(null);
  } else {
    player.clear();
  }
  if (holds) {
    const playing = playingWords(request.kind, 0, 0);
    setResultBox({ state: 'playing', kind: request.kind, summary: playing.summary, detail: playing.detail });
    announce(playing.summary);
    showMapResult();
  } else {
    reveal();
  }
}

function traceArrived(message) {
  const shown = state.shown;
  if (!shown || shown.request.id !== message.id) return;
  const { request, viewResult: result } = shown;
  if (message.cells === null) {
    player.available = Boolean(message.problem);
    player.clear();
    if (!shown.revealed) reveal();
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
  noteChange();
  if (state.readingStale) sendPicture();
  updateWarning();
  wantDepth();
  if ($('auto').checked && !state.failed) {
    const id = runSearch(state.lastSearch);
    state.strokeTiming = stroke && id ? { released, searchId: id } : null;
  } else {
    view.setResult(null);
    player.clear();
    state.shown = null;
    setResultBox({ state: 'none', summary: 'The map or a marker changed.', detail: 'Run a search to see the new result.' });
    showMapResult();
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
  state.readingStale = false;
}

/** Tells the worker which cells a change painted (one colour) or gave back (their own colours). */
function sendChange(change, colour = null) {
  const map = state.map;
  if (!change) return;
  if (map.file && !map.edited && !map.stroke) {
    // Every change undone: the file's own bytes are searched again.
    if (state.workerInput !== 'file') send({ type: 'file' });
    state.workerInput = 'file';
    state.readingStale = false;
    return;
  }
  if (state.reading) {
    // A map read with options is read again from the whole picture, once the change is finished (changed()).
    state.readingStale = true;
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

function sameCell(a, b) {
  return a === b || (a !== null && b !== null && a[0] === b[0] && a[1] === b[1]);
}

function markersMoved() {
  return !sameCell(state.start, state.openedWith.start) || !sameCell(state.goal, state.openedWith.goal);
}

/** The visitor's own work on the map: what replacing it or closing the page would lose. */
function work() {
  if (!state.map) return '';
  if (state.map.edited) return 'painted';
  return markersMoved() ? 'markers' : '';
}

function describeMap() {
  const map = state.map;
  const size = `${map.width} × ${map.height}`;
  let what;
  if (map.kind === 'bmp' && map.check) what = `${size}, ${map.check.bits}-bit BMP`;
  else if (map.kind === 'png') what = `${size} PNG`;
  else if (map.kind === 'jpeg') what = `${size} JPEG`;
  else if (map.kind === 'generated') what = `${size}, new`;
  else what = size;
  const edited = map.edited ? ', painted' : '';
  $('map-info').textContent = `${map.name}: ${what}${edited}. Searched as ${inputDescription()}.`;
  const undoButton = $('undo');
  undoButton.disabled = map.undoStack.length === 0;
  undoButton.dataset.steps = String(map.undoStack.length);
  undoButton.dataset.strokes = String(map.strokesKept);
  undoButton.dataset.bytes = String(map.undoBytes);
  document.body.dataset.work = work();
  // What the notes say about the file's bytes stops mattering once the picture is searched instead.
  setNotes(map.edited ? [] : state.fileNotes);
  canvas.setAttribute('aria-label', `Map ${map.name}, ${map.width} by ${map.height} cells`);
  $('picture-options').hidden = !optionsOffered();
}

function setNotes(notes) {
  const list = $('map-notes');
  list.replaceChildren(...notes.map((text) => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

function setMarkers({ start, goal }) {
  state.start = start;
  state.goal = goal;
  view.setMarkers({ start, goal });
  refreshReadout();
  // A marker being dragged is said at the end of the drag: the words would move the page under the finger.
  if (drag?.mode !== 'place') updateWarning();
}

/**
 * Makes `map` the page's map. Without a start or a goal, the floor cells
 * nearest the top left and the bottom right corners get them.
 */
function useMap(map, {
  start = null, goal = null, fileNotes = [], search = 'path', sampleValue = '', keep = true, workerCopy = null,
  reading = null,
} = {}) {
  state.map = map;
  state.mapId++;
  state.mapVersion++;
  state.pending = null;
  state.shown = null;
  state.strokeTiming = null;
  state.reading = map.kind === 'generated' ? null : normalReading(reading ?? {});
  state.readKinds = null;
  state.readingStale = false;
  state.depth = null;
  state.depthWanted = null;
  state.waypoints = null;
  state.treePathCell = null;
  stopPicking();
  clearTimeout(readingState.timer);
  readingState.again = false;
  setReadingControls(state.reading);
  state.sampleValue = sampleValue;
  state.sampleChoice = null;
  $('sample').value = sampleValue;
  $('sample-hint').hidden = true;
  $('map-error').hidden = true;
  $('share-box').hidden = true;
  player.clear();
  if (map.file) {
    send({ type: 'load', mapId: state.mapId, file: map.file, reading: state.reading });
    state.workerInput = 'file';
  } else {
    const picture = workerCopy ?? pictureCopy();
    send({ type: 'load', mapId: state.mapId, picture, reading: state.reading }, [picture.data.buffer]);
    state.workerInput = 'picture';
  }
  document.documentElement.style.setProperty('--map-aspect', String(map.height / map.width));
  view.setMap(map);
  const inside = (cell) => cell && map.inside(...cell);
  const corner = map.recipe ? 1 : 0;
  // A picture without exact white (a photo, a JPEG) gets its markers on the nearest near-white cells.
  const near = (x, y) => {
    const cell = floorNear(map.picture, x, y);
    return whiteAt(map.picture.data, 4 * (cell[1] * map.width + cell[0])) ? cell : floorNear(map.picture, x, y, nearWhiteAt);
  };
  const startCell = inside(start) ? start : near(corner, corner);
  const goalCell = inside(goal) ? goal : near(map.width - 1 - corner, map.height - 1 - corner);
  state.openedWith = { start: startCell, goal: goalCell };
  setMarkers(state.openedWith);
  state.cursor = state.start;
  view.setCursor(state.cursor, document.activeElement === canvas);
  state.fileNotes = fileNotes;
  state.lastSearch = search;
  describeMap();
  if (state.showRead) view.setReadView(true);
  showDepthState();
  updateWarning();
  if (keep) noteChange();
  else scheduleAddress();
  runSearch(search);
  wantDepth();
}

/** Opens PNG or BMP bytes as the map. */
async function openBytes(bytes, name, extras = {}) {
  const token = ++state.loadToken;
  const kind = sniffKind(bytes);
  if (!kind) throw new Error(`${name} is not a PNG, JPEG or BMP file`);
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
  let picture;
  try {
    picture = await decodePicture(bytes, kind);
  } catch (error) {
    // A BMP the library does not read either is damaged; say what the library found.
    if (check && !check.decodes) throw new Error(`the file is damaged: ${check.problem}`);
    throw error;
  }
  if (token !== state.loadToken) return;
  const { painted = false, ...rest } = extras;
  const map = new GridMap(picture, { name, kind, check, file: kind === 'bmp' ? bytes : null, painted });
  useMap(map, { ...rest, fileNotes: notes });
}

/** A new map from a recipe ({pattern, width, height, seed}). */
async function openRecipe(recipe, name, extras = {}) {
  const token = ++state.loadToken;
  const { picture, copy } = await generatePicture(recipe);
  if (token !== state.loadToken) return;
  const map = new GridMap(picture, { name, kind: 'generated' });
  map.recipe = recipeText(recipe);
  useMap(map, { ...extras, workerCopy: copy });
}

/** Brings the map into view when the page has scrolled past it (on a phone, from the controls below it). */
function showStage() {
  const top = document.querySelector('.stage').getBoundingClientRect().top;
  if (top < 0) window.scrollBy({ top });
}

/** A map that did not open leaves the current one as it was, result and all, and says why by the map. */
function reportLoadError(error, what = 'The map did not open') {
  $('map-error-text').textContent = `${what}: ${error.message}`;
  $('map-error').hidden = false;
  $('map-error').scrollIntoView({ block: 'nearest' });
  announce($('map-error-text').textContent);
  $('sample').value = state.sampleValue;
}

// The dialogs' close event comes after they have closed, as a task of its
// own: the close of an earlier question can still be on its way when the
// next opens. Only a close that leaves the dialog closed answers.
function answerOf(dialog) {
  dialog.returnValue = '';
  dialog.showModal();
  return new Promise((resolve) => {
    const closed = () => {
      if (dialog.open) return;
      dialog.removeEventListener('close', closed);
      resolve(dialog.returnValue);
    };
    dialog.addEventListener('close', closed);
  });
}

/**
 * Before a new map takes the place of one with the visitor's work on it
 * (strokes, or markers moved): asks, in a dialog, whether to replace it. True to go ahead.
 */
async function mayReplaceMap(what) {
  const kind = work();
  if (!kind) return true;
  const map = state.map;
  $('confirm-text').textContent = kind === 'painted'
    ? `Replace your painted map with ${what}? Your strokes on ${map.name} cannot be undone after that.`
    : `Open ${what}? The start and goal you placed on ${map.name} are not kept.`;
  $('confirm-yes').textContent = kind === 'painted' ? 'Replace it' : 'Open it';
  return (await answerOf($('confirm-replace'))) === 'replace';
}

async function openSample(index) {
  const sample = SAMPLES[index];
  const extras = { start: sample.start, goal: sample.goal, search: sample.search ?? 'path', sampleValue: String(index) };
  try {
    if (sample.recipe) {
      await openRecipe({ ...sample.recipe, seed: freshSeed() }, sample.file, extras);
      return;
    }
    const response = await fetch(new URL(sample.url, import.meta.url));
    if (!response.ok) throw new Error(`${sample.file}: HTTP ${response.status}`);
    await openBytes(new Uint8Array(await response.arrayBuffer()), sample.file, extras);
  } catch (error) {
    reportLoadError(error);
  }
}

async function openFile(file) {
  if (!(await mayReplaceMap(file.name))) return;
  try {
    await openBytes(new Uint8Array(await file.arrayBuffer()), file.name);
    showStage();
  } catch (error) {
    reportLoadError(error, `${file.name} did not open`);
  }
}

async function createMap() {
  const side = Number($('new-size').value);
  const pattern = $('new-pattern').value;
  const name = pattern === 'floor' ? 'new map' : `new map, ${PATTERNS[pattern].label}`;
  if (!(await mayReplaceMap(`a new ${side} × ${side} map`))) return;
  if (side >= 1024) showMessage('none', `Making a new ${side} × ${side} map…`);
  try {
    await openRecipe({ pattern, width: side, height: side, seed: freshSeed() }, name);
    showStage();
  } catch (error) {
    reportLoadError(error, 'The new map was not made');
  }
}

function fileStem() {
  return state.map.name.replace(/\.(bmp|png)$/i, '').replace(/[^\w.-]+/g, '-');
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function saveMap() {
  const map = state.map;
  if (!map) return;
  download(new Blob([map.toBmp()], { type: 'image/bmp' }), `${fileStem()}${map.edited ? '-painted' : ''}.bmp`);
}

/** Asks for a size, then saves a PNG of what the map shows. */
async function exportPicture() {
  const map = state.map;
  if (!map) return;
  const select = $('export-scale');
  const chosen = Number(select.value) || defaultScale(map.width, map.height);
  select.replaceChildren(...pictureScales(map.width, map.height).map((s) => {
    const size = `${n(map.width * s)} × ${n(map.height * s)}`;
    const label = s === 1 ? `1 pixel a cell, the map’s own size (${size})` : `${s} pixels a cell (${size})`;
    return new Option(label, String(s));
  }));
  select.value = String(pictureScales(map.width, map.height).includes(chosen) ? chosen : defaultScale(map.width, map.height));
  if ((await answerOf($('export-dialog'))) !== 'save') return;
  const scale = Number(select.value);
  const depthShown = state.show === 'depth' && state.depth?.depth;
  const picture = renderPicture(view.layers(), {
    scale, line: mapLineText(), caption: `${map.name}, ${map.width} × ${map.height}`,
    depthKey: depthShown ? { farthest: state.depth.farthest } : null,
  });
  const what = depthShown ? `steps-${state.depth.kind}` : state.shown?.request.kind ?? 'map';
  download(await pngBlob(picture), `${fileStem()}-${what}${scale > 1 ? `-${scale}x` : ''}.png`);
}

/** After cells changed by a stroke, an undo or Clear walls. */
function mapChanged(change, colour) {
  state.mapVersion++;
  if (change && change.w > 0) view.mapChanged(change);
  sendChange(change, colour);
  describeMap();
  refreshReadout();
}

function undo() {
  const map = state.map;
  if (!map || dragging()) return;
  const restored = map.undo();
  if (!restored) return;
  if (restored.markers) {
    setMarkers(restored.markers);
    describeMap();
    announce(`Undone: the start and goal are back. ${map.undoStack.length} more changes can be undone.`);
  } else {
    mapChanged(restored);
    announce(`Undone. ${map.undoStack.length} more changes can be undone.`);
  }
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

// --- keeping the work: in the browser, in the address bar, in a link --------------

const keeping = { timer: 0, version: 0, unsaved: false };

/** Something a visitor would want back changed: keep it soon, and write it into the address bar. */
function noteChange() {
  if (!state.map) return;
  keeping.version++;
  keeping.unsaved = true;
  document.body.dataset.saved = 'no';
  document.body.dataset.work = work();
  clearTimeout(keeping.timer);
  // A large picture takes a while to store: it waits for a longer pause.
  const area = state.map.width * state.map.height;
  keeping.timer = setTimeout(keepNow, Math.min(5000, KEEP_AFTER_MS + area / 4000));
  $('share-box').hidden = true;
  scheduleAddress();
}

function sessionRecord() {
  const map = state.map;
  const record = {
    name: map.name, kind: map.kind, check: map.check, sampleValue: state.sampleValue, painted: map.edited,
    start: state.start, goal: state.goal, search: state.lastSearch, reading: state.reading,
  };
  if (map.file && !map.edited) record.file = map.file;
  else if (map.recipe && !map.edited) record.recipe = map.recipe;
  else record.picture = { width: map.width, height: map.height, rgba: new Blob([map.picture.data]) };
  return record;
}

async function keepNow() {
  clearTimeout(keeping.timer);
  if (!state.map || !keeping.unsaved) return;
  const version = keeping.version;
  try {
    await saveSession(sessionRecord());
    if (version !== keeping.version) return;
    keeping.unsaved = false;
    document.body.dataset.saved = 'yes';
    $('saved-state').textContent = 'Kept in this browser: it opens again on your next visit.';
  } catch (error) {
    $('saved-state').textContent = `This browser did not keep your map (${error?.message ?? error}). ` +
      'Save it as a BMP to keep it.';
  }
}

window.addEventListener('beforeunload', (event) => {
  if (!keeping.unsaved || !work()) return;
  keepNow();
  event.preventDefault();
  event.returnValue = '';
});
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'hidden') keepNow();
});

/** Opens what the last visit kept. False when there was nothing, or it did not open. */
async function restoreSession() {
  let record;
  try {
    record = await loadSession();
  } catch {
    return false;
  }
  if (!record) return false;
  const extras = {
    start: record.start, goal: record.goal, search: record.search, sampleValue: record.sampleValue ?? '', keep: false,
    reading: record.reading ?? null,
  };
  try {
    if (record.file) {
      await openBytes(record.file, record.name, extras);
    } else if (record.recipe) {
      const recipe = parseRecipe(record.recipe);
      if (!recipe) return false;
      await openRecipe(recipe, record.name, extras);
    } else {
      const { width, height, rgba } = record.picture;
      const data = new Uint8ClampedArray(await rgba.arrayBuffer());
      const map = new GridMap(new ImageData(data, width, height), {
        name: record.name, kind: record.kind, check: record.check ?? null, painted: record.painted,
      });
      useMap(map, extras);
    }
  } catch {
    return false;
  }
  keeping.unsaved = false;
  document.body.dataset.saved = 'yes';
  $('saved-state').textContent = 'Your map from your last visit, kept in this browser.';
  return true;
}

// The link of the current state: the map's part is made once per version of the map.
let linkCache = { mapId: -1, version: -1, edited: false, map: null };
let addressTimer = 0;

async function mapPayload() {
  const map = state.map;
  // A stroke's cells bump the version as they are painted, but the map only
  // counts as edited when the stroke ends: a payload made in between (the
  // address bar's, say) holds the recipe or the file, and must not stand for
  // the edited map.
  const key = { mapId: state.mapId, version: state.mapVersion, edited: map.edited };
  if (linkCache.mapId === key.mapId && linkCache.version === key.version && linkCache.edited === key.edited) {
    return linkCache.map;
  }
  let part;
  if (map.recipe && !map.edited) {
    part = { recipe: map.recipe };
  } else {
    const answer = await encodeInWorker({ picture: pictureCopy(), file: map.file && !map.edited ? map.file : null });
    if (answer.error) throw new Error(answer.error);
    part = { map: answer.text, form: `${answer.form} ${answer.compression}` };
  }
  linkCache = { ...key, map: part };
  return part;
}

/** {url, length, fits} for the map, its markers and the chosen search. */
async function makeLink() {
  const mapId = state.mapId;
  const part = await mapPayload();
  if (mapId !== state.mapId) return null;
  const map = state.map;
  const fragment = writeFragment({
    map: part.map, recipe: part.recipe, name: map.name, kind: map.kind, painted: map.edited, start: state.start, goal: state.goal,
    search: state.lastSearch, reading: state.reading,
  });
  const url = `${location.origin}${location.pathname}${location.search}${fragment}`;
  return { url, fragment, length: url.length, fits: url.length <= LINK_LIMIT, form: part.form ?? 'recipe' };
}

function scheduleAddress() {
  clearTimeout(addressTimer);
  addressTimer = setTimeout(updateAddress, ADDRESS_AFTER_MS);
}

/** The address bar holds the link while the map is small enough to make it as it changes. */
async function updateAddress() {
  const map = state.map;
  if (!map) return;
  const bare = `${location.pathname}${location.search}`;
  if (map.width * map.height > ADDRESS_AREA && !(map.recipe && !map.edited)) {
    history.replaceState(null, '', bare);
    return;
  }
  try {
    const link = await makeLink();
    if (link) history.replaceState(null, '', link.fits ? link.fragment : bare);
  } catch {
    history.replaceState(null, '', bare);
  }
}

async function share() {
  if (!state.map) return;
  const box = $('share-box');
  $('share-text').textContent = 'Making the link…';
  $('share-row').hidden = true;
  $('share-save').hidden = true;
  box.hidden = false;
  let link;
  try {
    link = await makeLink();
  } catch (error) {
    $('share-text').textContent = `The link was not made: ${error.message}. Save the map as a BMP to send it.`;
    $('share-save').hidden = false;
    return;
  }
  if (!link) return;
  box.dataset.length = String(link.length);
  box.dataset.form = link.form;
  if (!link.fits) {
    $('share-text').textContent = `This map is too large for a link: the link would be ${n(link.length)} characters ` +
      `long, and a link here holds at most ${n(LINK_LIMIT)}. Save the map as a BMP file and send the file instead.`;
    $('share-save').hidden = false;
    history.replaceState(null, '', `${location.pathname}${location.search}`);
    return;
  }
  history.replaceState(null, '', link.fragment);
  $('share-link').value = link.url;
  $('share-row').hidden = false;
  let copied = false;
  try {
    await navigator.clipboard.writeText(link.url);
    copied = true;
  } catch {
    // No clipboard here: the link is selected for the visitor to copy.
  }
  const what = state.lastSearch === 'path' ? 'path search' : 'ore search';
  const read = state.reading ? ', read as you set it,' : '';
  $('share-text').textContent = `${copied ? 'Link copied' : 'Your link'} (${n(link.length)} characters): it opens this map${read} ` +
    `with its start, goal and ${what} in any browser.`;
  if (!copied) $('share-link').select();
}

/** Opens the map a link carries. False when the fragment holds no map or the map did not open. */
async function openLink(hash) {
  let link;
  try {
    link = readFragment(hash);
    if (!link) return false;
    const extras = { start: link.start, goal: link.goal, search: link.search, painted: link.painted, reading: link.reading };
    if (link.recipe) {
      const recipe = parseRecipe(link.recipe);
      if (!recipe) throw new LinkError(`the link’s recipe "${link.recipe}" is not one this page makes`);
      const { painted, ...rest } = extras;
      await openRecipe(recipe, link.name, rest);
      return true;
    }
    const carried = await decodePayload(link.map);
    if (carried.bmp) {
      await openBytes(carried.bmp, link.name, extras);
    } else {
      const { width, height, data } = carried.picture;
      const map = new GridMap(new ImageData(data, width, height), {
        name: link.name, kind: ['png', 'jpeg', 'generated'].includes(link.kind) ? link.kind : 'picture',
        painted: link.painted,
      });
      const { painted, ...rest } = extras;
      useMap(map, rest);
    }
    return true;
  } catch (error) {
    reportLoadError(error, 'The link’s map did not open');
    return false;
  }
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
  const inside = map.inside(cell.x, cell.y);
  let text;
  if (!inside) text = `(${cell.x}, ${cell.y})  outside the map: reads black`;
  else if (state.reading) text = `(${cell.x}, ${cell.y})  ${hex(map.colourAt(cell.x, cell.y))} reads as ${KIND_WORDS[cellKind(cell.x, cell.y)]}`;
  else text = `(${cell.x}, ${cell.y})  ${colourName(map.colourAt(cell.x, cell.y))}`;
  if (state.start && state.start[0] === cell.x && state.start[1] === cell.y) text += ', start';
  if (state.goal && state.goal[0] === cell.x && state.goal[1] === cell.y) text += ', goal';
  const depth = inside ? depthAt(cell.x, cell.y) : null;
  if (depth !== null) text += depth >= 0 ? `, ${n(depth)} steps from the start` : ', not reached';
  return text;
}

function showCursor(cell) {
  $('cursor').textContent = cell && state.map ? cellText(cell) : '';
}

/** The readout names the cell under the mouse, or the keyboard's, as the map is now. */
function refreshReadout() {
  const cell = state.pointerCell ?? (document.activeElement === canvas && state.cursor
    ? { x: state.cursor[0], y: state.cursor[1] } : null);
  showCursor(cell);
}

function placeMarker(which, [x, y]) {
  if (!state.map.inside(x, y)) return false;
  const old = state[which];
  if (old && old[0] === x && old[1] === y) return false;
  setMarkers({ ...{ start: state.start, goal: state.goal }, [which]: [x, y] });
  return true;
}

/** A move of the markers is finished: it is an undo step. */
function markersMovedFrom(before) {
  state.map.keepMarkers(before);
  describeMap();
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
    const before = { start: state.start, goal: state.goal };
    if (placeMarker(state.tool, cell)) {
      markersMovedFrom(before);
      announce(`${state.tool === 'start' ? 'Start' : 'Goal'} at (${x}, ${y}).`);
      changed();
    }
  } else if (state.tool === 'draw') {
    if (map.inside(x, y)) paintAt(cell, cellKind(x, y) === FLOOR ? WALL : WHITE);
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
    state.pointedByFinger = event.pointerType !== 'mouse';
    if (event.pointerType !== 'mouse') pointDepthAt(cell);
  }
  if (state.picking && event.button === 0) {
    if (state.map.inside(cell.x, cell.y)) pickColour(cell);
    return;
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
    if (state.tool === 'draw') colour = map.inside(cell.x, cell.y) && cellKind(cell.x, cell.y) === FLOOR ? WALL : WHITE;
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
    state.pointerCell = event.pointerType === 'mouse' ? cell : null;
    showCursor(cell);
    if (event.pointerType === 'mouse') pointDepthAt(cell);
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
    if (sameCell(ended.before.start, state.start) && sameCell(ended.before.goal, state.goal)) return;
    markersMovedFrom(ended.before);
    announce(`${ended.which === 'start' ? 'Start' : 'Goal'} at (${cell[0]}, ${cell[1]}).`);
    changed();
  }
}

canvas.addEventListener('pointerup', endPointer);
canvas.addEventListener('pointercancel', endPointer);
canvas.addEventListener('pointerleave', (event) => {
  if (event.pointerType !== 'mouse') return;
  view.setHover(null);
  state.pointerCell = null;
  showCursor(null);
  pointDepthAt(null);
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
    setMarkers(drag.before);
  }
  drag = null;
  canvas.classList.remove('panning', 'grab');
  updateWarning();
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
  pointDepthAt({ x: cell[0], y: cell[1] });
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

const sampleSelect = $('sample');
const SAMPLE_MOVES = { ArrowUp: -1, ArrowDown: 1, ArrowLeft: -1, ArrowRight: 1, PageUp: -99, PageDown: 99, Home: -99, End: 99 };

/**
 * The keyboard moves the Sample list's choice without opening it (a list
 * that opened a map at each arrow would load every map on the way); Enter opens it.
 */
function moveSampleChoice(delta) {
  const options = [...sampleSelect.options];
  const enabled = options.map((option, i) => (option.disabled ? -1 : i)).filter((i) => i >= 0);
  const at = Math.max(0, enabled.indexOf(sampleSelect.selectedIndex));
  const next = enabled[Math.max(0, Math.min(enabled.length - 1, at + delta))];
  sampleSelect.selectedIndex = next;
  state.sampleChoice = sampleSelect.value === state.sampleValue ? null : sampleSelect.value;
  const hint = $('sample-hint');
  hint.hidden = state.sampleChoice === null;
  if (state.sampleChoice !== null) hint.textContent = `Press Enter to open ${SAMPLES[Number(state.sampleChoice)].file}.`;
}

async function chooseSample(value) {
  state.sampleChoice = null;
  $('sample-hint').hidden = true;
  if (value === '') return;
  const sample = SAMPLES[Number(value)];
  if (!(await mayReplaceMap(`the sample ${sample.file}`))) {
    sampleSelect.value = state.sampleValue;
    return;
  }
  await openSample(Number(value));
  showStage();
}

document.addEventListener('keydown', (event) => {
  if (document.querySelector('dialog[open]')) return;
  if (event.key === 'Escape' && state.picking) {
    stopPicking();
    event.preventDefault();
    return;
  }
  const target = event.target;
  // Text fields keep their keys; every other control leaves the page's keys to the page,
  // and lists take no letters at all, so a letter never picks an entry of a list that has the focus.
  if (target.closest?.('textarea, [contenteditable], input[type=text], input[type=number], input[type=search]')) return;
  const key = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
  if ((event.ctrlKey || event.metaKey) && key === 'z' && !event.shiftKey && !event.altKey) {
    undo();
    event.preventDefault();
    return;
  }
  if (target === sampleSelect && plain) {
    if (SAMPLE_MOVES[event.key]) {
      moveSampleChoice(SAMPLE_MOVES[event.key]);
      event.preventDefault();
      return;
    }
    if (event.key === 'Enter' && state.sampleChoice !== null) {
      chooseSample(state.sampleChoice);
      event.preventDefault();
      return;
    }
  }
  if (!plain) return;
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
  } else if (target.tagName === 'SELECT' && event.key.length === 1 && event.key !== ' ') {
    // A letter or digit no list takes.
  } else {
    return;
  }
  event.preventDefault();
});
document.addEventListener('keyup', (event) => {
  if (event.key === ' ') state.spaceHeld = false;
});

// --- what a cell reads as, and the warning by the map ------------------------------------

/** What the map reads a cell as: FLOOR, ORE or WALL_KIND (picture-reading.js). */
function cellKind(x, y) {
  const map = state.map;
  if (state.readKinds) return state.readKinds[y * map.width + x];
  const [r, g, b] = map.colourAt(x, y);
  if (r === 255 && g === 255 && b === 255) return FLOOR;
  return r === 0 && g === 0 && b === 0 ? ORE : WALL_KIND;
}

/** The picture options are offered for maps that came as pictures (files, samples, links of them). */
function optionsOffered() {
  return state.map !== null && state.map.kind !== 'generated';
}

/** Says by the map when the start, or the goal of a path search, is not floor: the cell, its colour, what it reads as. */
function updateWarning() {
  const map = state.map;
  const texts = [];
  const cells = [];
  if (map) {
    for (const which of state.lastSearch === 'path' ? ['start', 'goal'] : ['start']) {
      const cell = state[which];
      if (!cell || !map.inside(...cell)) continue;
      const kind = cellKind(...cell);
      if (kind === FLOOR) continue;
      const colour = map.colourAt(...cell);
      const clearance = state.reading?.clearance ?? 0;
      const ofColour = clearance > 0 ? colourKind(colour, state.reading) : kind;
      const needed = floorTolerance(colour);
      const floorAt = optionsOffered() && ofColour === WALL_KIND && needed <= MAX_TOLERANCE &&
        needed > (state.reading?.tolerance ?? 0) ? needed : null;
      texts.push(notFloorWords(which, cell, hex(colour), { kind, colourKind: ofColour, clearance, floorAt }));
      cells.push(which);
    }
  }
  const text = texts.join(' ');
  const box = $('map-warning');
  if ($('map-warning-text').textContent === text && box.hidden === (text === '')) return;
  $('map-warning-text').textContent = text;
  box.dataset.cells = cells.join(' ');
  box.hidden = text === '';
}

// --- the depth field ---------------------------------------------------------------------

const legendSearched = document.querySelector('.legend .swatch.searched').parentElement;
const legendSearchedText = legendSearched.lastChild;

/** What the depth field asked for now would be of: the map as it is, its reading, the start and the flood. */
function depthKey() {
  return `${state.mapId}:${state.mapVersion}:${readingText(state.reading)}:${state.start}:${state.depthKind}`;
}

/** Asks for the depth field of the map as it is, when it is on show and not up to date; one at a time. */
function wantDepth() {
  if (state.show !== 'depth' || !state.map || !state.start || state.failed) return;
  const key = depthKey();
  if (state.depth?.key === key || state.treeInflight) return;
  const id = ++state.treeSeq;
  state.treeInflight = { id, key };
  send({ type: 'tree', id, kind: state.depthKind, start: state.start });
  setTimeout(() => {
    if (state.treeInflight?.id === id) showDepthState();
  }, SEARCHING_NOTE_MS);
}

function treeArrived(data) {
  const asked = state.treeInflight;
  state.treeInflight = null;
  if (asked && data.id === asked.id && asked.key.startsWith(`${state.mapId}:`)) {
    if (data.type === 'error') {
      state.depth = { key: asked.key, kind: data.kind, problem: `${data.name}: ${data.message}` };
      view.setDepth(null);
    } else if (!data.depth) {
      state.depth = { key: asked.key, kind: data.kind, problem: data.problem };
      view.setDepth(null);
    } else {
      const { kind, start, depth, farthest, reached, ms, heat } = data;
      state.depth = { key: asked.key, kind, start, depth, farthest, reached, ms };
      view.setDepth(heat);
    }
    view.setTreePath(null);
    state.treePathAsked = null;
    showDepthState();
    if (state.treePathCell) pointDepthAt(state.treePathCell);
    refreshReadout();
  }
  wantDepth();
}

/** The depth of a cell in the field on show: -1 where not reached, null when no field is shown. */
function depthAt(x, y) {
  const field = state.show === 'depth' ? state.depth : null;
  if (!field?.depth || field.depth.length !== state.map.width * state.map.height) return null;
  return field.depth[y * state.map.width + x];
}

function depthLine() {
  const field = state.depth;
  if (!field) return 'working out the steps from the start…';
  if (field.problem) return 'no steps to show';
  // A finger has no pointer to follow and the bar under the map is hidden on a phone: the line names the cell tapped.
  const cell = state.treePathCell;
  const tapped = state.pointedByFinger && cell ? depthAt(cell.x, cell.y) : null;
  if (tapped !== null) return `${depthWords(field).line} · (${cell.x}, ${cell.y}): ${tapped >= 0 ? `${n(tapped)} steps` : 'not reached'}`;
  return depthWords(field).line;
}

/** The depth view's words, its key and the legend, as the field on show is. */
function showDepthState() {
  const field = state.depth;
  const on = state.show === 'depth';
  const working = state.treeInflight !== null;
  let summary;
  if (!field) summary = working ? 'Working out the steps from the start…' : '';
  else if (field.problem) summary = `The steps cannot be shown: ${field.problem}.`;
  else summary = depthWords(field).summary + (working ? ' Working out the steps of the change…' : '');
  $('depth-summary').textContent = summary;
  const shown = on && field?.depth;
  $('depth-key').hidden = !shown;
  if (shown) $('depth-key-far').textContent = `${n(field.farthest)} step${field.farthest === 1 ? '' : 's'}`;
  const panel = $('depth-view');
  panel.dataset.kind = field?.kind ?? '';
  panel.dataset.farthest = field?.depth ? String(field.farthest) : '';
  panel.dataset.reached = field?.depth ? String(field.reached) : '';
  panel.dataset.ready = String(Boolean(field?.depth) && field.key === depthKey());
  legendSearched.querySelector('.swatch').style.background = on ? rampGradient() : '';
  legendSearchedText.textContent = on ? 'steps' : 'searched';
  showMapResult();
}

/**
 * The depth view pointed at a cell (the mouse's, a finger's tap, the
 * keyboard's cursor), or at none: its steps in words and, for the path
 * search's flood, the path to it along the tree, asked of the worker one at a time.
 */
function pointDepthAt(cell) {
  if (state.show !== 'depth' || !state.map) return;
  const box = $('depth-cell');
  if (!cell || !state.map.inside(cell.x, cell.y)) {
    state.treePathCell = null;
    view.setTreePath(null);
    box.textContent = '';
    delete box.dataset.cell;
    delete box.dataset.depth;
    delete box.dataset.path;
    return;
  }
  state.treePathCell = cell;
  const depth = depthAt(cell.x, cell.y);
  if (depth === null) return;
  const kind = state.depth.kind;
  box.textContent = depthCellWords([cell.x, cell.y], depth, { kind, what: KIND_WORDS[cellKind(cell.x, cell.y)] });
  box.dataset.cell = `${cell.x},${cell.y}`;
  box.dataset.depth = String(depth);
  delete box.dataset.path;
  if (state.pointedByFinger) showMapResult();
  if (kind !== 'path' || depth < 0) {
    view.setTreePath(null);
    return;
  }
  if (!state.treePathAsked) askTreePath(cell);
}

function askTreePath(cell) {
  state.treePathAsked = { cell, key: state.depth.key };
  send({ type: 'tree-path', id: state.treeSeq, goal: [cell.x, cell.y] });
}

function treePathArrived({ goal, xy }) {
  const asked = state.treePathAsked;
  state.treePathAsked = null;
  const cell = state.treePathCell;
  if (!asked || !cell || state.show !== 'depth' || asked.key !== state.depth?.key) return;
  if (cell.x !== goal[0] || cell.y !== goal[1]) {
    pointDepthAt(cell); // the pointer moved on meanwhile: its own path
    return;
  }
  view.setTreePath(xy);
  const box = $('depth-cell');
  // The path's cells, for anyone checking what is drawn (the browser test does), on maps where it is short.
  if (xy && xy.length <= 2 * 5000) box.dataset.path = Array.from({ length: xy.length / 2 }, (_, i) => `${xy[2 * i]},${xy[2 * i + 1]}`).join(' ');
}

/** What the map shows of the search: 'order' (the player) or 'depth'. */
function setShow(mode) {
  state.show = mode;
  const depth = mode === 'depth';
  for (const radio of document.querySelectorAll('input[name=show]')) radio.checked = radio.value === mode;
  view.showDepth = depth;
  view.requestDraw();
  player.setInView(!depth);
  $('depth-view').hidden = !depth;
  if (depth) {
    if (state.shown && !state.shown.revealed) reveal();
    wantDepth();
  } else {
    view.setTreePath(null);
    state.treePathCell = null;
    // The order of the answer on show, when the player does not hold it.
    if (state.shown && player.trace?.id !== state.shown.request.id) runSearch(state.lastSearch);
  }
  showDepthState();
  refreshReadout();
}

// --- waypoints ---------------------------------------------------------------------------

/** The waypoints of the path on show, when they are shown and have come. */
function shownWaypoints() {
  const shown = state.shown;
  if (!state.showWaypoints || !shown?.revealed || shown.request.kind !== 'path' || !shown.output) return null;
  return state.waypoints?.id === shown.request.id ? state.waypoints.xy : null;
}

function showWaypoints() {
  const xy = shownWaypoints();
  view.setWaypoints(xy);
  const box = $('result-waypoints');
  box.hidden = !xy;
  box.textContent = xy ? waypointWords(xy).detail : '';
  $('result-more').hidden &&= !xy;
  showMapResult();
}

function waypointsArrived({ id, xy, problem }) {
  if (state.shown?.request.id !== id) return;
  if (!xy) {
    $('result-waypoints').hidden = false;
    $('result-waypoints').textContent = `The waypoints cannot be shown: ${problem}`;
    return;
  }
  state.waypoints = { id, xy };
  if (state.shown.revealed) showWaypoints();
}

function setShowWaypoints(on) {
  state.showWaypoints = on;
  const shown = state.shown;
  if (on && shown?.request.kind === 'path' && shown.output && state.waypoints?.id !== shown.request.id) {
    const xy = shown.output.slice();
    send({ type: 'waypoints', id: shown.request.id, xy }, [xy.buffer]);
  }
  showWaypoints();
}

// --- reading the picture -------------------------------------------------------------------

const readingState = { keys: [], busy: false, again: false, timer: 0 };

/** The controls set to a reading (null: everything off). */
function setReadingControls(reading) {
  $('tolerance').value = String(reading?.tolerance ?? 0);
  $('clearance').value = String(reading?.clearance ?? 0);
  readingState.keys = reading ? reading.keys.map((key) => ({ ...key, colour: [...key.colour] })) : [];
  showReadingControls();
}

function controlsReading() {
  return normalReading({
    tolerance: Number($('tolerance').value), clearance: Number($('clearance').value), keys: readingState.keys,
  });
}

function showReadingControls() {
  const tolerance = Number($('tolerance').value);
  const clearance = Number($('clearance').value);
  $('tolerance-value').textContent = String(tolerance);
  $('clearance-value').textContent = String(clearance);
  $('tolerance').setAttribute('aria-valuetext', tolerance === 0 ? '0, exact white only' : `${tolerance} from white or black`);
  $('clearance').setAttribute('aria-valuetext', clearance === 0 ? '0, an agent of one cell'
    : `${clearance}, an agent ${2 * clearance + 1} by ${2 * clearance + 1} cells`);
  $('reading-words').textContent = readingWords(controlsReading());
  $('reading-off').disabled = controlsReading() === null;
  const list = $('colour-keys');
  list.replaceChildren(...readingState.keys.map((key, index) => {
    const item = document.createElement('li');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = hex(key.colour);
    const words = document.createElement('span');
    words.textContent = `${hex(key.colour)} is ${key.kind}, ±`;
    const within = document.createElement('input');
    within.type = 'number';
    within.min = '0';
    within.max = '255';
    within.value = String(key.tolerance);
    within.setAttribute('aria-label', `How far a colour may lie from ${hex(key.colour)} and still read as ${key.kind}`);
    within.addEventListener('change', () => {
      key.tolerance = Math.max(0, Math.min(255, Math.round(Number(within.value) || 0)));
      within.value = String(key.tolerance);
      applyReading();
    });
    const remove = document.createElement('button');
    remove.type = 'button';
    remove.className = 'close';
    remove.textContent = '×';
    remove.setAttribute('aria-label', `Remove the key ${hex(key.colour)}`);
    remove.addEventListener('click', () => {
      readingState.keys.splice(index, 1);
      applyReading();
    });
    item.append(swatch, words, within, remove);
    return item;
  }));
  for (const id of ['pick-floor', 'pick-ore']) $(id).disabled = readingState.keys.length >= MAX_KEYS;
}

/**
 * Reads the map with the options the controls show: the worker places it
 * again, one reading at a time (a slider dragged across a large map asks for
 * the last position once the one before is read), and the search runs again.
 */
function applyReading() {
  clearTimeout(readingState.timer);
  showReadingControls();
  if (!state.map || !optionsOffered()) return;
  const next = controlsReading();
  if (sameReading(next, state.reading)) return;
  if (readingState.busy) {
    readingState.again = true;
    return;
  }
  state.reading = next;
  readingState.busy = true;
  send({ type: 'reading', reading: next });
  state.readingStale = false;
  describeMap();
  changed();
}

function readArrived({ mapId, kinds }) {
  readingState.busy = false;
  if (mapId !== state.mapId) return;
  state.readKinds = kinds && state.reading && kinds.length === state.map.width * state.map.height ? kinds : null;
  if (state.showRead) view.setReadView(true, state.readKinds);
  updateWarning();
  refreshReadout();
  if (state.shown?.revealed) {
    // The answer's words name what the goal reads as.
    state.shown.words = answerWords(state.shown.request, state.shown.output);
    showMapResult();
  }
  if (readingState.again) {
    readingState.again = false;
    applyReading();
  }
}

function startPicking(kind) {
  state.picking = kind;
  document.body.classList.add('picking-now');
  const hint = $('picking');
  hint.hidden = false;
  hint.textContent = `Click the map where it shows a colour that should read as ${kind}. Escape stops.`;
}

function stopPicking() {
  state.picking = null;
  document.body.classList.remove('picking-now');
  $('picking').hidden = true;
}

/** A colour key from the colour of a cell. */
function pickColour(cell) {
  const kind = state.picking;
  stopPicking();
  const colour = state.map.colourAt(cell.x, cell.y);
  const same = readingState.keys.find((key) => key.colour.every((v, i) => v === colour[i]));
  if (same) same.kind = kind;
  else if (readingState.keys.length < MAX_KEYS) readingState.keys.push({ colour, tolerance: KEY_TOLERANCE, kind });
  announce(`${hex(colour)} reads as ${kind} now.`);
  applyReading();
}

// --- the controls -------------------------------------------------------------------

for (const radio of document.querySelectorAll('input[name=tool]')) {
  radio.addEventListener('change', () => setTool(radio.value));
}

sampleSelect.append(new Option('(your own map)', '', false, false));
sampleSelect.options[0].disabled = true;
SAMPLES.forEach((sample, index) => sampleSelect.append(new Option(sample.label, String(index))));
sampleSelect.addEventListener('change', () => chooseSample(sampleSelect.value));
sampleSelect.addEventListener('blur', () => {
  if (state.sampleChoice === null) return;
  state.sampleChoice = null;
  sampleSelect.value = state.sampleValue;
  $('sample-hint').hidden = true;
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
$('share-save').addEventListener('click', saveMap);
$('export').addEventListener('click', exportPicture);
$('share').addEventListener('click', share);
$('share-copy').addEventListener('click', async () => {
  $('share-link').select();
  try {
    await navigator.clipboard.writeText($('share-link').value);
    $('share-text').textContent = $('share-text').textContent.replace(/^Your link/, 'Link copied');
  } catch {
    // Selected: the visitor copies it.
  }
});
for (const button of document.querySelectorAll('[data-close]')) {
  button.addEventListener('click', () => { $(button.dataset.close).hidden = true; });
}
$('undo').addEventListener('click', undo);
$('clear-walls').addEventListener('click', clearWalls);
$('run-path').addEventListener('click', () => runSearch('path', { animate: true }));
$('run-ore').addEventListener('click', () => runSearch('ore', { animate: true }));
$('zoom-in').addEventListener('click', () => view.zoomBy(1.5));
$('zoom-out').addEventListener('click', () => view.zoomBy(1 / 1.5));
$('zoom-fit').addEventListener('click', () => view.fit());
for (const radio of document.querySelectorAll('input[name=show]')) {
  radio.addEventListener('change', () => { if (radio.checked) setShow(radio.value); });
}
$('depth-kind').addEventListener('change', () => {
  state.depthKind = $('depth-kind').value;
  wantDepth();
  showDepthState();
});
$('show-waypoints').addEventListener('change', () => setShowWaypoints($('show-waypoints').checked));
for (const id of ['tolerance', 'clearance']) {
  // Dragged, the slider reads the map a moment after it stops; let go, at once.
  $(id).addEventListener('input', () => {
    showReadingControls();
    clearTimeout(readingState.timer);
    readingState.timer = setTimeout(applyReading, 150);
  });
  $(id).addEventListener('change', applyReading);
}
$('pick-floor').addEventListener('click', () => startPicking('floor'));
$('pick-ore').addEventListener('click', () => startPicking('ore'));
$('reading-off').addEventListener('click', () => {
  setReadingControls(null);
  applyReading();
});
$('show-read').addEventListener('change', () => {
  state.showRead = $('show-read').checked;
  if (state.map) view.setReadView(state.showRead, state.readKinds);
});
$('depth-key-ramp').style.background = rampGradient();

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

// A link pasted into the address bar of the open page.
window.addEventListener('hashchange', async () => {
  if (!readFragmentQuietly(location.hash)) return;
  if (await mayReplaceMap('the map of the link')) await openLink(location.hash);
});

function readFragmentQuietly(hash) {
  try {
    return readFragment(hash);
  } catch {
    return true; // a damaged link: openLink says what is wrong with it
  }
}

// A link opens its map; else the map of the last visit comes back; else the first sample opens.
(async () => {
  if (location.hash.length > 1 && (await openLink(location.hash))) return;
  if (await restoreSession()) return;
  await openSample(0);
})();
