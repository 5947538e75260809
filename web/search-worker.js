// The playground's searches, off the page's main thread. This worker owns
// the library's module and the map the searches run on, kept resident in the
// module's memory: the page sends it the map once, then only the cells a
// stroke or an undo changed, so a search after a change reads the map where
// it already lies.
//
// Messages in (all in order; a search sees every change sent before it):
//   {type: 'load', file?, picture?}    a new map: a BMP file's bytes, or an RGBA picture
//   {type: 'picture', picture}         search this picture (a 24-bit BMP of it) from now on
//   {type: 'file'}                     search the loaded file's own bytes again
//   {type: 'paint', xy, rgb}           cells (x, y pairs) painted one colour
//   {type: 'restore', xy, colours}     cells given back their colours (R, G, B per cell)
//   {type: 'search', id, kind, start, goal, trace, traceLimit}
//   {type: 'describe', id, bytes}      what the library makes of a BMP file's bytes
// Messages out:
//   {type: 'ready', resident}          the module loaded; whether the package keeps maps resident
//   {type: 'failed', message}          the module did not load
//   {type: 'result', id, kind, output, ms, resident, traceable}
//                                      (a path's output: its cells as x, y pairs in an Int32Array)
//   {type: 'trace', id, cells, total, width}   the cells the search expanded, in order, as
//                                      cell indexes y * width + x (cells null, with the problem if
//                                      any, when there is no order to show)
//   {type: 'error', id, kind, name, message}
//   {type: 'described', id, report}    the answer to describe (see map-report.js)

import { bmp24PixelOffset } from '../js/bmp.js';
import { loadGridseek, toBmp } from '../js/index.js';
import { reportBmp } from './map-report.js';

let gs = null;
let file = null;     // the loaded BMP file's bytes, or null
let placed = null;   // the map the searches read: the package's resident map or a stand-in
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
  if (typeof gs.placeMap === 'function') {
    try {
      placed = gs.placeMap(map);
      placed.resident = true;
      return;
    } catch (error) {
      if (error?.name !== 'MapError') throw error;
    }
  }
  placed = new HandedOver(ArrayBuffer.isView(map) ? map : toBmp(map));
}

function paint(xy, rgb) {
  if (xy.length > 0) placed.setPixels(xy, rgb);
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

function search({ id, kind, start, goal, trace, traceLimit }) {
  let output;
  const started = performance.now();
  try {
    output = kind === 'path' ? placed.findPath(start, goal) : placed.findOre(start);
  } catch (error) {
    postMessage({ type: 'error', id, kind, name: error.name, message: error.message });
    return;
  }
  const ms = performance.now() - started;
  traceable &&= typeof placed.tracePath === 'function';
  if (kind === 'path' && output) {
    // A path through a large maze has a million cells: one array, not a million, crosses to the page.
    const xy = new Int32Array(2 * output.length);
    output.forEach(([x, y], i) => { xy[2 * i] = x; xy[2 * i + 1] = y; });
    postMessage({ type: 'result', id, kind, output: xy, ms, resident: placed.resident, traceable }, [xy.buffer]);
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

// (x, y) pairs as cell indexes: half the memory, for the millions of cells of a search across a large map.
function cellIndexes(xy, width) {
  const cells = new Uint32Array(xy.length / 2);
  for (let i = 0; i < cells.length; i++) cells[i] = xy[2 * i + 1] * width + xy[2 * i];
  return cells;
}

const handlers = {
  load(message) {
    file = message.file ?? null;
    place(file ?? message.picture);
  },
  picture(message) { place(message.picture); },
  file() { place(file); },
  paint(message) { paint(message.xy, message.rgb); },
  restore(message) { restore(message.xy, message.colours); },
  search,
  describe({ id, bytes }) { postMessage({ type: 'described', id, report: reportBmp(gs, bytes) }); },
};

const queue = [];
let loaded = false;

function handle(message) {
  try {
    handlers[message.type](message);
  } catch (error) {
    postMessage({ type: 'error', id: message.id ?? null, kind: message.kind ?? null, name: error.name,
      message: error.message });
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
