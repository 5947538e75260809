// The playground's searches, off the page's main thread. This worker owns
// the library's module and the map the searches run on, kept resident in the
// module's memory: the page sends it the map once, then only the cells a
// stroke or an undo changed, so a search after a change reads the map where
// it already lies.
//
// Messages in (all in order; a search sees every change sent before it):
//   {type: 'load', mapId, file?, picture?, reading?}
//                                      a new map: a BMP file's bytes, or an RGBA picture, read
//                                      with the picture options `reading` (picture-reading.js)
//   {type: 'picture', picture}         search this picture (a 24-bit BMP of it) from now on
//   {type: 'file'}                     search the loaded file's own bytes again
//   {type: 'reading', reading}         read the map with these picture options (null: exactly)
//   {type: 'paint', xy, rgb}           cells (x, y pairs) painted one colour (only while the map
//                                      is read exactly: a read map takes whole pictures)
//   {type: 'restore', xy, colours}     cells given back their colours (R, G, B per cell)
//   {type: 'search', id, kind, start, goal, trace, traceLimit, waypoints}
//   {type: 'waypoints', id, xy}        the waypoints of a path (x, y pairs)
//   {type: 'tree', id, kind, start}    the depth field of a flood from the start
//   {type: 'tree-path', id, goal}      the path to a cell along the last tree's parents
//   {type: 'describe', id, bytes}      what the library makes of a BMP file's bytes
// Messages out:
//   {type: 'ready', resident}          the module loaded; whether the package keeps maps resident
//   {type: 'failed', message}          the module did not load
//   {type: 'result', id, kind, output, ms, resident, traceable}
//                                      (a path's output: its cells as x, y pairs in an Int32Array)
//   {type: 'trace', id, cells, total, width}   the cells the search expanded, in order, as
//                                      cell indexes y * width + x (cells null, with the problem if
//                                      any, when there is no order to show)
//   {type: 'waypoints', id, xy}        a path's waypoints, x, y pairs (also after a search asked for them)
//   {type: 'read', mapId, kinds, width}  after each placement of a map read with picture options:
//                                      what each cell reads as (picture-reading.js: FLOOR, ORE,
//                                      WALL, a byte a cell); kinds null when it is read exactly
//   {type: 'tree', id, kind, start, depth, heat, farthest, reached, ms}
//                                      the depth of every cell (Int32Array, -1 not reached) and
//                                      its heat map (RGBA, depth-field.js); depth null and a
//                                      problem when there is none
//   {type: 'tree-path', id, goal, xy}  the path to the goal along the tree (xy null: not reached,
//                                      or the map changed since the tree)
//   {type: 'error', request, id, kind, name, message}   a message of type `request` failed
//   {type: 'described', id, report}    the answer to describe (see map-report.js)

import { bmp24PixelOffset } from '../js/bmp.js';
import { loadGridseek, toBmp } from '../js/index.js';
import { reportBmp } from './map-report.js';
import { depthSummary, heatPicture } from './depth-field.js';
import { kindsOfReadBmp, placeOptions } from './picture-reading.js';

let gs = null;
let file = null;     // the loaded BMP file's bytes, or null
let mapId = 0;       // the page's number of the loaded map
let source = null;   // while picture options are on: what the map is read from (a file's bytes or a picture)
let reading = null;  // the picture options the map is read with, or null
let placed = null;   // the map the searches read: the package's resident map or a stand-in
let tree = null;     // the last search tree, while the map is as it was made from
let traceable = true; // whether this build of the module reports the order of a search

// Where the package has no resident maps, or refuses bytes that do not
// decode (the searches still take them: they read as all black), the map
// is kept here and handed over whole on every call.
class HandedOver {
  constructor(bytes) {
    this.bytes = bytes;
    this.resident = false;
  }

  findPath(start, goal) { return gs.findPath(this.bytes, start, goal); }
  findOre(start) { return gs.findOre(this.bytes, start); }

  // Writes cells of a 24-bit BMP that toBmp made.
  setPixels(xy, [r, g, b]) {
    const view = new DataView(this.bytes.buffer, this.bytes.byteOffset);
    const width = view.getInt32(18, true), height = view.getInt32(22, true);
    for (let i = 0; i < xy.length; i += 2) {
      const at = bmp24PixelOffset(width, height, xy[i], xy[i + 1]);
      this.bytes[at] = b;
      this.bytes[at + 1] = g;
      this.bytes[at + 2] = r;
    }
  }

  dispose() { this.bytes = null; }
}

function place(map) {
  placed?.dispose();
  placed = null;
  tree = null;
  source = reading ? map : null;
  try {
    placeRead(map);
  } finally {
    postRead();
  }
}

function placeRead(map) {
  if (typeof gs.placeMap === 'function') {
    try {
      placed = reading ? gs.placeMap(map, placeOptions(reading)) : gs.placeMap(map);
      placed.resident = true;
      return;
    } catch (error) {
      if (error?.name !== 'MapError') throw error;
    }
  }
  placed = new HandedOver(ArrayBuffer.isView(map) ? map : toBmp(map));
}

// What the page needs to know of a read map: the kind of each cell.
function postRead() {
  if (!reading || !placed?.resident) {
    postMessage({ type: 'read', mapId, kinds: null, width: 0 });
    return;
  }
  const kinds = kindsOfReadBmp(placed.bytes());
  postMessage({ type: 'read', mapId, kinds, width: placed.width }, [kinds.buffer]);
}

function setReading(next) {
  // Read exactly, the placed map is the map with every change: that is what the options read from.
  const from = reading ? source : placed && (placed.resident ? placed.bytes() : placed.bytes);
  reading = next;
  if (from) place(from);
}

function paint(xy, rgb) {
  if (xy.length === 0) return;
  tree = null;
  placed.setPixels(xy, rgb);
}

// Cells of many colours: one call per colour.
function restore(xy, colours) {
  const byColour = new Map();
  for (let i = 0, c = 0; i < xy.length; i += 2, c += 3) {
    const key = (colours[c] << 16) | (colours[c + 1] << 8) | colours[c + 2];
    let list = byColour.get(key);
    if (!list) byColour.set(key, (list = []));
    list.push(xy[i], xy[i + 1]);
  }
  for (const [key, list] of byColour) paint(Int32Array.from(list), [key >> 16, (key >> 8) & 255, key & 255]);
}

function search({ id, kind, start, goal, trace, traceLimit, waypoints }) {
  let output;
  const started = performance.now();
  try {
    output = kind === 'path' ? placed.findPath(start, goal) : placed.findOre(start);
  } catch (error) {
    postMessage({ type: 'error', request: 'search', id, kind, name: error.name, message: error.message });
    return;
  }
  const ms = performance.now() - started;
  traceable &&= typeof placed.tracePath === 'function';
  if (kind === 'path' && output) {
    // A path through a large maze has a million cells: one array, not a million, crosses to the page.
    const xy = new Int32Array(2 * output.length);
    output.forEach(([x, y], i) => { xy[2 * i] = x; xy[2 * i + 1] = y; });
    postMessage({ type: 'result', id, kind, output: xy, ms, resident: placed.resident, traceable }, [xy.buffer]);
    if (waypoints) postWaypoints(id, output);
  } else {
    postMessage({ type: 'result', id, kind, output, ms, resident: placed.resident, traceable });
  }
  if (!trace || !traceable) return;
  let traced;
  try {
    traced = kind === 'path' ? placed.tracePath(start, goal, traceLimit) : placed.traceOre(start, traceLimit);
  } catch (error) {
    // A module built without the order of its searches gives the page results only.
    if (/not available in this module/.test(error.message)) traceable = false;
    postMessage({ type: 'trace', id, kind, cells: null, total: 0, problem: traceable ? error.message : null });
    return;
  }
  const cells = cellIndexes(traced.expanded, placed.width);
  postMessage({ type: 'trace', id, kind, cells, total: traced.total, width: placed.width }, [cells.buffer]);
}

function postWaypoints(id, path) {
  let points;
  try {
    if (typeof placed.waypoints !== 'function') throw new Error('the library does not read this map');
    points = placed.waypoints(path);
  } catch (error) {
    postMessage({ type: 'waypoints', id, xy: null, problem: error.message });
    return;
  }
  const xy = new Int32Array(2 * points.length);
  points.forEach(([x, y], i) => { xy[2 * i] = x; xy[2 * i + 1] = y; });
  postMessage({ type: 'waypoints', id, xy }, [xy.buffer]);
}

function searchTree({ id, kind, start }) {
  tree = null;
  if (typeof placed.searchTree !== 'function') {
    postMessage({ type: 'tree', id, kind, start, depth: null,
      problem: 'the library does not read this map, so it has no flood to show' });
    return;
  }
  const started = performance.now();
  const made = placed.searchTree(start, { kind });
  const ms = performance.now() - started;
  const { farthest, reached } = depthSummary(made.depth);
  const heat = heatPicture(made.depth, farthest);
  // The page takes the depths; the tree keeps its parents, which is all a walk needs.
  const depth = made.depth;
  tree = made;
  postMessage({ type: 'tree', id, kind, start, depth, heat, farthest, reached, ms, width: made.width },
    [depth.buffer, heat.buffer]);
}

function treePath({ id, goal }) {
  let xy = null;
  if (tree && tree.kind === 'path') {
    const path = tree.pathTo(goal);
    if (path) {
      xy = new Int32Array(2 * path.length);
      path.forEach(([x, y], i) => { xy[2 * i] = x; xy[2 * i + 1] = y; });
    }
  }
  postMessage({ type: 'tree-path', id, goal, xy }, xy ? [xy.buffer] : []);
}

// (x, y) pairs as cell indexes: half the memory, for the millions of cells of a search across a large map.
function cellIndexes(xy, width) {
  const cells = new Uint32Array(xy.length / 2);
  for (let i = 0; i < cells.length; i++) cells[i] = xy[2 * i + 1] * width + xy[2 * i];
  return cells;
}

const handlers = {
  load(message) {
    file = message.file ?? null;
    mapId = message.mapId ?? 0;
    reading = message.reading ?? null;
    place(file ?? message.picture);
  },
  picture(message) { place(message.picture); },
  file() { place(file); },
  reading(message) { setReading(message.reading); },
  paint(message) { paint(message.xy, message.rgb); },
  restore(message) { restore(message.xy, message.colours); },
  search,
  waypoints({ id, xy }) { postWaypoints(id, xy); },
  tree: searchTree,
  'tree-path': treePath,
  describe({ id, bytes }) { postMessage({ type: 'described', id, report: reportBmp(gs, bytes) }); },
};

const queue = [];
let loaded = false;

function handle(message) {
  try {
    handlers[message.type](message);
  } catch (error) {
    postMessage({ type: 'error', request: message.type, id: message.id ?? null, kind: message.kind ?? null,
      name: error.name, message: error.message });
  }
}

onmessage = ({ data }) => {
  if (loaded) handle(data);
  else queue.push(data);
};

loadGridseek()
  .then((library) => {
    gs = library;
    loaded = true;
    postMessage({ type: 'ready', resident: typeof gs.placeMap === 'function' });
    for (const message of queue.splice(0)) handle(message);
  })
  .catch((error) => postMessage({ type: 'failed', message: error.message }));
