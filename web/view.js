// Draws the map on one canvas: the picture through an offscreen canvas of one
// pixel per cell (so a 2048 x 2048 map costs one drawImage a frame, not one
// element per cell), scaled and moved by zoom and pan, with the results drawn
// over it.

import { BLOCK, Blocks, TileLayer, rgbaWord } from './tile-layer.js';
import { FLOOR, ORE, WALL } from './picture-reading.js';

export const COLOURS = {
  background: '#d9dce3',
  frame: '#3a3d4a',
  hatch: '#5b5f70',
  grid: 'rgba(0, 0, 0, 0.12)',
  pathTint: [40, 90, 220, 150],
  pathLine: '#1d3fb0',
  start: '#19a64a',
  goal: '#d8282f',
  oreCell: [235, 90, 0, 235],
  ore: '#d100d1',
  // The first cell a search expanded; later ones fade towards the last. Teal stands apart from every
  // colour of the samples' walls (greys, browns, red, blue, green, black) and from white floor.
  exploredFirst: [0, 128, 150, 190],
  exploredLast: [90, 205, 220, 120],
  extent: '#045d6e',
  current: '#ff7a00',
  cursor: '#0b57d0',
  // The path to the cell under the pointer, over the depth field; the waypoints of the answer's path.
  treePath: '#ff7a00',
  waypoint: '#ffc400',
  waypointEdge: '#3a2a00',
};

// What each kind of cell of a read map is drawn as (picture-reading.js: floor, ore, wall).
const KIND_RGBA = [[255, 255, 255, 255], [0, 0, 0, 255], [128, 128, 128, 255]];

const MAX_SCALE = 64;
// The path's line is stroked in pieces of this many bends, and thin past PATH_BENDS_WIDE bends.
const PATH_PIECE = 256;
const PATH_BENDS_WIDE = 20000;
// A path's tint goes on its layer this many cells a task, so a path of a million cells never holds the page.
const TINT_PER_TASK = 1 << 16;

// The explored layer's colours, from the first cell (0) to the last (255), as RGBA words.
function exploredRamp() {
  const bytes = new Uint8ClampedArray(4 * 256);
  const first = COLOURS.exploredFirst, last = COLOURS.exploredLast;
  for (let i = 0; i < 256; i++) {
    for (let k = 0; k < 4; k++) bytes[4 * i + k] = Math.round(first[k] + ((last[k] - first[k]) * i) / 255);
  }
  return new Uint32Array(bytes.buffer);
}

export class MapView {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.map = null;
    this.base = null;          // Blocks of the picture, one pixel per cell
    this.overlay = null;       // TileLayer of the path's or the ore cell's tint
    this.explored = null;      // TileLayer of the cells a search expanded
    this.upload = 0;           // counts the pictures sent to the base blocks
    this.uploading = false;    // the picture is still on its way to them
    this.tinting = 0;          // counts the results whose tint goes on the overlay
    this.scale = 1;       // CSS pixels per cell
    this.originX = 0;     // CSS pixels from the canvas' left edge to the map's left edge
    this.originY = 0;
    this.markers = { start: null, goal: null };
    this.result = null;
    this.hover = null;
    this.cursor = null;        // the keyboard's cell
    this.showCursor = false;   // drawn while the map has the keyboard focus
    this.exploredCount = 0;    // cells drawn on the explored layer
    this.extent = null;        // {x0, y0, x1, y1}: the box around the cells drawn
    this.showExtent = false;   // the box is drawn while a search is being shown
    this.current = null;       // the cell the search expanded last, while it is being shown
    this.ramp = exploredRamp();
    this.depth = null;         // Blocks of the depth field's heat map, while it is shown
    this.depthUpload = 0;
    this.showDepth = false;    // the depth field is shown instead of the searched cells
    this.readBase = null;      // Blocks of what the map reads as (floor, ore, wall), while it is shown
    this.readUpload = 0;
    this.readKinds = null;     // the kinds it is drawn from, or null for the exact rule on the picture
    this.treePath = null;      // the path to the cell under the pointer, along the depth field's tree (x, y pairs)
    this.waypoints = null;     // the answer's waypoints (x, y pairs), while they are shown
    this.fitted = true;        // the map is fitted to the view: a resize fits it again
    this.framePending = false;
    this.onDraw = null;   // called at each frame, after the view has been set
    this.drawnCallbacks = []; // called once, after the next frame has been drawn
    this.hatch = this.makeHatch();
    new ResizeObserver(() => this.resize()).observe(canvas);
    this.resize();
  }

  makeHatch() {
    const tile = document.createElement('canvas');
    tile.width = tile.height = 8;
    const c = tile.getContext('2d');
    c.fillStyle = COLOURS.frame;
    c.fillRect(0, 0, 8, 8);
    c.strokeStyle = COLOURS.hatch;
    c.lineWidth = 2;
    c.beginPath();
    c.moveTo(-2, 10); c.lineTo(10, -2);
    c.moveTo(6, 10); c.lineTo(10, 6);
    c.moveTo(-2, 2); c.lineTo(2, -2);
    c.stroke();
    return this.context.createPattern(tile, 'repeat');
  }

  resize() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(this.canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(this.canvas.clientHeight * ratio));
    if (this.canvas.width !== width || this.canvas.height !== height) {
      const first = this.canvas.width <= 1;
      const before = this.size;
      this.canvas.width = width;
      this.canvas.height = height;
      this.size = { width: this.viewWidth, height: this.viewHeight };
      if (this.map && (first || this.fitted || !before)) {
        this.fit();
      } else if (this.map) {
        // What was at the centre of the view stays there.
        this.originX += (this.size.width - before.width) / 2;
        this.originY += (this.size.height - before.height) / 2;
      }
    }
    this.requestDraw();
  }

  setMap(map) {
    this.map = map;
    this.base = new Blocks(map.width, map.height);
    this.uploadPicture();
    this.overlay = new TileLayer(map.width, map.height);
    this.explored = new TileLayer(map.width, map.height);
    this.markers = { start: null, goal: null };
    this.result = null;
    this.clearExplored();
    this.depthUpload++;
    this.depth = null;
    this.readUpload++;
    this.readBase = null;
    this.readKinds = null;
    this.treePath = null;
    this.waypoints = null;
    this.cursor = null;
    this.fit();
  }

  /** Copies the picture to its blocks, a block a task (the map shows block by block). */
  uploadPicture() {
    const upload = ++this.upload;
    this.uploadBlocks(this.base, (rect) => this.base.put(this.map.picture, rect), () => upload === this.upload,
      (more) => { this.uploading = more; });
  }

  /**
   * Writes every block of `blocks` with put(rect), the first at once and
   * each other in a task of its own, while live() holds; progress(more) after each.
   */
  uploadBlocks(blocks, put, live, progress = () => {}) {
    const { width, height } = this.map;
    const block = (index) => {
      if (!live()) return;
      const x = (index % blocks.across) * BLOCK, y = Math.floor(index / blocks.across) * BLOCK;
      put({ x, y, w: Math.min(BLOCK, width - x), h: Math.min(BLOCK, height - y) });
      const more = index + 1 < blocks.canvases.length;
      progress(more);
      this.requestDraw();
      if (more) setTimeout(() => block(index + 1), 0);
    };
    block(0);
  }

  /** Copies a changed rectangle of the picture to the screen (the whole map without one). */
  mapChanged(rect) {
    const whole = { x: 0, y: 0, w: this.map.width, h: this.map.height };
    this.base.put(this.map.picture, rect ?? whole);
    if (this.readBase && !this.readKinds) this.putRead(rect ?? whole);
    this.requestDraw();
  }

  // --- the depth field and what the map reads as --------------------------------------

  /** The heat map of a depth field (RGBA bytes, a pixel a cell), or null for none; drawn while showDepth is set. */
  setDepth(heat) {
    const upload = ++this.depthUpload;
    if (!heat) {
      this.depth = null;
      this.requestDraw();
      return;
    }
    const blocks = new Blocks(this.map.width, this.map.height);
    const image = new ImageData(heat, this.map.width, this.map.height);
    this.depth = blocks;
    this.uploadBlocks(blocks, (rect) => blocks.put(image, rect), () => upload === this.depthUpload);
  }

  /**
   * Shows what the map reads as, floor white, ore black and wall grey, in
   * place of its picture: from `kinds` (a byte a cell) when the picture is
   * read with options, else by the exact rule from the picture. null hides it.
   */
  setReadView(show, kinds = null) {
    const upload = ++this.readUpload;
    if (!show) {
      this.readBase = null;
      this.readKinds = null;
      this.requestDraw();
      return;
    }
    this.readKinds = kinds;
    const blocks = new Blocks(this.map.width, this.map.height);
    this.readBase = blocks;
    this.uploadBlocks(blocks, (rect) => this.putRead(rect), () => upload === this.readUpload);
  }

  // Writes a rectangle of the read view.
  putRead({ x, y, w, h }) {
    if (w <= 0 || h <= 0) return;
    const { width, picture } = this.map;
    const kinds = this.readKinds;
    const image = new ImageData(w, h);
    const words = new Uint32Array(image.data.buffer);
    const colours = KIND_RGBA.map(rgbaWord);
    const source = picture.data;
    for (let row = 0, out = 0; row < h; row++) {
      for (let col = 0, i = (y + row) * width + x; col < w; col++, i++, out++) {
        let kind;
        if (kinds) {
          kind = kinds[i];
        } else {
          const r = source[4 * i], g = source[4 * i + 1], b = source[4 * i + 2];
          kind = r === 255 && g === 255 && b === 255 ? FLOOR : r === 0 && g === 0 && b === 0 ? ORE : WALL;
        }
        words[out] = colours[kind];
      }
    }
    this.readBase.putAt(image, x, y);
  }

  /** The path to the cell under the pointer, along the depth field's tree (x, y pairs), or null. */
  setTreePath(xy) {
    this.treePath = xy;
    this.requestDraw();
  }

  /** The answer's waypoints to draw (x, y pairs), or null. */
  setWaypoints(xy) {
    this.waypoints = xy;
    this.requestDraw();
  }

  setMarkers(markers) {
    this.markers = { ...markers };
    this.requestDraw();
  }

  /**
   * result: null, {kind: 'path', xy} (the cells as x, y pairs), or {kind: 'ore', cell: [x, y], ore: [x, y]}.
   * The path's and the ore cell's tint go into the overlay canvas once, here.
   */
  setResult(result) {
    if (result === this.result) return;
    this.result = result;
    this.overlay.clear();
    const tinting = ++this.tinting;
    const xy = result?.kind === 'path' ? result.xy : result?.kind === 'ore' ? result.cell : [];
    const tint = rgbaWord(result?.kind === 'ore' ? COLOURS.oreCell : COLOURS.pathTint);
    const chunk = (from) => {
      if (tinting !== this.tinting) return;
      const to = Math.min(xy.length, from + 2 * TINT_PER_TASK);
      for (let i = from; i < to; i += 2) if (this.map.inside(xy[i], xy[i + 1])) this.overlay.set(xy[i], xy[i + 1], tint);
      this.overlay.flush();
      this.requestDraw();
      if (to < xy.length) setTimeout(() => chunk(to), 0);
    };
    chunk(0);
  }

  setHover(cell) {
    this.hover = cell;
    this.requestDraw();
  }

  /** The keyboard's cell, and whether to draw it. */
  setCursor(cell, show = this.showCursor) {
    this.cursor = cell;
    this.showCursor = show;
    this.requestDraw();
  }

  // --- the cells a search expanded ---------------------------------------------

  clearExplored() {
    this.explored?.clear();
    this.exploredCount = 0;
    this.extent = null;
    this.current = null;
    this.requestDraw();
  }

  /**
   * Tints cells from..to-1 of `cells` (cell indexes y * width + x) as
   * expanded, the earlier in the order of all `count` cells the deeper, and
   * marks the last of them as the current cell when `current` is set. Only
   * the tiles the cells fall in are written to the layer, once per call.
   */
  addExplored(cells, from, to, { current = false, count = to } = {}) {
    const { width, height } = this.map;
    const area = width * height;
    const layer = this.explored;
    const ramp = this.ramp;
    const scale = 255 / Math.max(1, count - 1);
    let { x0, y0, x1, y1 } = this.extent ?? { x0: Infinity, y0: Infinity, x1: -1, y1: -1 };
    for (let i = from; i < to; i++) {
      const c = cells[i];
      if (c >= area) continue;
      const y = (c / width) | 0;
      const x = c - y * width;
      layer.set(x, y, ramp[(i * scale) | 0]);
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
    layer.flush();
    this.exploredCount += Math.max(0, to - from);
    if (x1 >= 0) this.extent = { x0, y0, x1, y1 };
    if (current && to > 0) {
      const c = cells[to - 1];
      this.current = [c % width, Math.floor(c / width)];
    } else {
      this.current = null;
    }
    this.requestDraw();
  }

  /** What is drawn, for a picture of it: the map's blocks, the explored layer, the result and the markers. */
  layers() {
    return {
      map: this.map, base: this.readBase ?? this.base, explored: this.showDepth ? null : this.explored,
      depth: this.showDepth ? this.depth : null, result: this.result, markers: this.markers,
      waypoints: this.result?.kind === 'path' ? this.waypoints : null,
    };
  }

  // --- zoom and pan -----------------------------------------------------------

  get viewWidth() { return this.canvas.clientWidth; }
  get viewHeight() { return this.canvas.clientHeight; }

  fitScale() {
    if (!this.map) return 1;
    const margin = Math.min(24, Math.max(4, Math.min(this.viewWidth, this.viewHeight) / 40));
    return Math.min(MAX_SCALE, Math.max(1e-3, Math.min(
      (this.viewWidth - 2 * margin) / this.map.width, (this.viewHeight - 2 * margin) / this.map.height)));
  }

  /** The whole map in view, centred. */
  fit() {
    if (!this.map) return;
    this.scale = this.fitScale();
    this.originX = (this.viewWidth - this.map.width * this.scale) / 2;
    this.originY = (this.viewHeight - this.map.height * this.scale) / 2;
    this.fitted = true;
    this.requestDraw();
  }

  /** Zooms by `factor` keeping the point (px, py), in CSS pixels of the canvas, where it is. */
  zoomAt(px, py, factor) {
    const least = Math.min(this.fitScale(), 1) / 4;
    const scale = Math.min(MAX_SCALE, Math.max(least, this.scale * factor));
    this.originX = px - ((px - this.originX) * scale) / this.scale;
    this.originY = py - ((py - this.originY) * scale) / this.scale;
    this.scale = scale;
    this.fitted = false;
    this.requestDraw();
  }

  zoomBy(factor) {
    this.zoomAt(this.viewWidth / 2, this.viewHeight / 2, factor);
  }

  panBy(dx, dy) {
    this.originX += dx;
    this.originY += dy;
    this.fitted = false;
    this.requestDraw();
  }

  /** Moves the map as little as needed to bring a cell into view. */
  ensureVisible([x, y]) {
    const s = this.scale;
    const pad = Math.min(s, 12, this.viewWidth / 4, this.viewHeight / 4);
    const left = this.originX + x * s, top = this.originY + y * s;
    let dx = 0, dy = 0;
    if (left < pad) dx = pad - left;
    else if (left + s > this.viewWidth - pad) dx = this.viewWidth - pad - (left + s);
    if (top < pad) dy = pad - top;
    else if (top + s > this.viewHeight - pad) dy = this.viewHeight - pad - (top + s);
    if (dx !== 0 || dy !== 0) this.panBy(dx, dy);
  }

  /** The cell under a point given in client coordinates (may lie outside the map). */
  cellAt(clientX, clientY) {
    const box = this.canvas.getBoundingClientRect();
    return {
      x: Math.floor((clientX - box.left - this.originX) / this.scale),
      y: Math.floor((clientY - box.top - this.originY) / this.scale),
    };
  }

  // --- drawing ----------------------------------------------------------------

  /** Calls `callback` once the next frame has been drawn. */
  whenDrawn(callback) {
    this.drawnCallbacks.push(callback);
    this.requestDraw();
  }

  /**
   * Writes where the view stands and what it shows into the canvas' data-view
   * attribute, for anyone who needs to aim at a cell (the browser test does).
   */
  publish() {
    this.canvas.dataset.view = JSON.stringify({
      scale: this.scale, originX: this.originX, originY: this.originY, fitted: this.fitted,
      result: this.result?.kind ?? null, cursor: this.showCursor ? this.cursor : null,
      start: this.markers.start, goal: this.markers.goal, explored: this.exploredCount, uploading: this.uploading,
      depth: this.showDepth && this.depth !== null, read: this.readBase !== null,
      treePath: this.showDepth && this.treePath ? this.treePath.length / 2 : 0,
      waypoints: this.waypoints && this.result?.kind === 'path' ? this.waypoints.length / 2 : 0,
    });
  }

  requestDraw() {
    this.publish();
    if (this.framePending) return;
    this.framePending = true;
    requestAnimationFrame(() => {
      this.framePending = false;
      this.draw();
      for (const callback of this.drawnCallbacks.splice(0)) callback();
    });
  }

  draw() {
    const c = this.context;
    const ratio = this.canvas.width / Math.max(1, this.viewWidth);
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    c.fillStyle = COLOURS.background;
    c.fillRect(0, 0, this.viewWidth, this.viewHeight);
    this.publish();
    this.onDraw?.();
    if (!this.map) return;
    const s = this.scale;
    const { width, height } = this.map;
    const ox = this.originX, oy = this.originY;

    // The outside of the map reads black to the library: a hatched frame.
    const frame = Math.max(s, 4);
    c.fillStyle = this.hatch;
    c.fillRect(ox - frame, oy - frame, width * s + 2 * frame, height * s + 2 * frame);

    // Zoomed out, the picture is filtered (with mipmaps: a maze's one-cell corridors would shimmer without).
    c.imageSmoothingEnabled = s < 1;
    c.imageSmoothingQuality = 'medium';
    (this.readBase ?? this.base).draw(c, ox, oy, s);
    if (this.showDepth) {
      // The depth field takes the place of the searched cells, and the path shows as its line.
      this.depth?.draw(c, ox, oy, s);
      if (this.result?.kind === 'ore') this.overlay.draw(c, ox, oy, s);
    } else {
      this.explored.draw(c, ox, oy, s);
      this.overlay.draw(c, ox, oy, s);
    }
    c.imageSmoothingEnabled = true;

    if (s >= 8) this.drawGrid(s, ox, oy, width, height);
    if (this.result?.kind === 'path') this.drawPathLine(this.result.xy);
    if (this.showDepth && this.treePath) this.drawTreePath(this.treePath);
    if (this.waypoints && this.result?.kind === 'path') this.drawWaypoints(this.waypoints);
    if (this.markers.start) this.drawDisc(this.markers.start, COLOURS.start, 'S');
    if (this.markers.goal) this.drawDisc(this.markers.goal, COLOURS.goal, 'G');
    if (this.result?.kind === 'ore') this.drawOre(this.result);
    if (this.showExtent && this.extent) this.drawExtent(this.extent);
    if (this.current) this.drawCurrent(this.current);
    if (this.hover && this.map.inside(this.hover.x, this.hover.y) && s >= 3) this.drawHover(this.hover);
    if (this.showCursor && this.cursor) {
      this.drawBox(this.cursor, '#fff', 5);
      this.drawBox(this.cursor, COLOURS.cursor, 2.5);
    }
  }

  /** The box around the cells drawn so far: dashed, so a search far out on a large map is seen. */
  drawExtent({ x0, y0, x1, y1 }) {
    const c = this.context;
    const s = this.scale;
    const pad = 2;
    const left = this.originX + x0 * s - pad, top = this.originY + y0 * s - pad;
    const w = Math.max((x1 - x0 + 1) * s + 2 * pad, 6), h = Math.max((y1 - y0 + 1) * s + 2 * pad, 6);
    c.save();
    c.lineWidth = 3;
    c.strokeStyle = 'rgba(255, 255, 255, 0.85)';
    c.strokeRect(left, top, w, h);
    c.setLineDash([6, 4]);
    c.lineWidth = 1.5;
    c.strokeStyle = COLOURS.extent;
    c.strokeRect(left, top, w, h);
    c.restore();
  }

  /** The newest cell of a search being shown: a round orange ring, at least 14 pixels across. */
  drawCurrent(cell) {
    const c = this.context;
    const [cx, cy] = this.centre(cell);
    const radius = Math.max(this.scale * 0.55, 7);
    c.beginPath();
    c.arc(cx, cy, radius, 0, 2 * Math.PI);
    c.lineWidth = 4.5;
    c.strokeStyle = '#fff';
    c.stroke();
    c.lineWidth = 2.5;
    c.strokeStyle = COLOURS.current;
    c.stroke();
  }

  /** The cell under the mouse: a thin square, dark inside a white edge, of the cell's own size. */
  drawHover({ x, y }) {
    const c = this.context;
    const s = this.scale;
    const left = this.originX + x * s, top = this.originY + y * s;
    c.lineWidth = 1;
    c.strokeStyle = 'rgba(255, 255, 255, 0.95)';
    c.strokeRect(left + 0.5, top + 0.5, s - 1, s - 1);
    c.strokeStyle = 'rgba(20, 24, 40, 0.9)';
    c.strokeRect(left + 1.5, top + 1.5, Math.max(s - 3, 0), Math.max(s - 3, 0));
  }

  // A box around a cell, at least 8 CSS pixels wide however far out the view is.
  drawBox([x, y], colour, width) {
    const c = this.context;
    const s = this.scale;
    const size = Math.max(s, 8);
    const left = this.originX + (x + 0.5) * s - size / 2, top = this.originY + (y + 0.5) * s - size / 2;
    c.strokeStyle = colour;
    c.lineWidth = width;
    c.strokeRect(left - width / 2, top - width / 2, size + width, size + width);
  }

  drawGrid(s, ox, oy, width, height) {
    const c = this.context;
    const firstX = Math.max(0, Math.floor(-ox / s)), lastX = Math.min(width, Math.ceil((this.viewWidth - ox) / s));
    const firstY = Math.max(0, Math.floor(-oy / s)), lastY = Math.min(height, Math.ceil((this.viewHeight - oy) / s));
    c.strokeStyle = COLOURS.grid;
    c.lineWidth = 1;
    c.beginPath();
    for (let x = firstX; x <= lastX; x++) {
      const px = Math.round(ox + x * s) + 0.5;
      c.moveTo(px, oy + firstY * s);
      c.lineTo(px, oy + lastY * s);
    }
    for (let y = firstY; y <= lastY; y++) {
      const py = Math.round(oy + y * s) + 0.5;
      c.moveTo(ox + firstX * s, py);
      c.lineTo(ox + lastX * s, py);
    }
    c.stroke();
  }

  centre([x, y]) {
    return [this.originX + (x + 0.5) * this.scale, this.originY + (y + 0.5) * this.scale];
  }

  /**
   * A line through the path's cell centres. Zoomed out, where the tint is too
   * small to see, it is what shows the path. Points closer than a pixel to
   * the last one drawn are skipped, and the line is drawn once for each view
   * (zoom, pan, size) and kept: a path through a large maze still has a
   * hundred thousand bends on the screen. Stroking them as one line costs
   * seconds (every overlap of a wide line is worked out), so the line goes in
   * short pieces, and past PATH_BENDS_WIDE bends as a thin line.
   */
  drawPathLine(xy) {
    if (xy.length < 4) return;
    const c = this.context;
    const key = `${this.scale} ${this.originX} ${this.originY} ${this.canvas.width} ${this.canvas.height} ${this.showDepth}`;
    let cache = this.pathCache;
    if (!cache || cache.xy !== xy || cache.key !== key) {
      cache = this.pathCache = { xy, key, canvas: this.pathCache?.canvas ?? document.createElement('canvas') };
      cache.canvas.width = this.canvas.width;
      cache.canvas.height = this.canvas.height;
      const p = cache.canvas.getContext('2d');
      p.setTransform(c.getTransform());
      this.strokePath(p, xy);
    }
    c.save();
    c.setTransform(1, 0, 0, 1, 0, 0);
    c.drawImage(cache.canvas, 0, 0);
    c.restore();
  }

  /** The path along the depth field's tree to the cell under the pointer: orange, edged in white. */
  drawTreePath(xy) {
    const c = this.context;
    if (xy.length < 4) return;
    c.save();
    this.strokePath(c, xy, { colour: COLOURS.treePath, casing: true });
    c.restore();
  }

  /** The waypoints: yellow rings on the path, joined by the straight lines an agent walks. */
  drawWaypoints(xy) {
    const c = this.context;
    const s = this.scale;
    const count = xy.length / 2;
    // Past a few thousand the rings would hide the map: the line alone shows them.
    const rings = count <= 4000;
    c.save();
    c.setLineDash([Math.max(4, s / 2), Math.max(3, s / 3)]);
    c.lineWidth = 1.5;
    c.strokeStyle = COLOURS.waypointEdge;
    c.beginPath();
    for (let i = 0; i < count; i++) {
      const [px, py] = this.centre([xy[2 * i], xy[2 * i + 1]]);
      if (i === 0) c.moveTo(px, py);
      else c.lineTo(px, py);
    }
    c.stroke();
    c.setLineDash([]);
    if (rings) {
      const radius = Math.max(3.5, Math.min(s * 0.3, 9));
      for (let i = 0; i < count; i++) {
        const [px, py] = this.centre([xy[2 * i], xy[2 * i + 1]]);
        c.beginPath();
        c.arc(px, py, radius, 0, 2 * Math.PI);
        c.fillStyle = COLOURS.waypoint;
        c.fill();
        c.lineWidth = 1.5;
        c.strokeStyle = COLOURS.waypointEdge;
        c.stroke();
      }
    }
    c.restore();
  }

  strokePath(c, xy, { colour = COLOURS.pathLine, casing = this.showDepth } = {}) {
    const s = this.scale;
    const ox = this.originX + 0.5 * s, oy = this.originY + 0.5 * s;
    const points = [ox + xy[0] * s, oy + xy[1] * s];
    const last = xy.length / 2 - 1;
    for (let i = 1; i <= last; i++) {
      const px = ox + xy[2 * i] * s, py = oy + xy[2 * i + 1] * s;
      if (i < last && Math.abs(px - points.at(-2)) < 1 && Math.abs(py - points.at(-1)) < 1) continue;
      points.push(px, py);
    }
    const bends = points.length / 2;
    const width = bends > PATH_BENDS_WIDE ? 1 : Math.min(4, Math.max(2, s / 6));
    c.lineJoin = 'round';
    c.lineCap = 'round';
    // Over the depth field's colours a white edge keeps the line apart from them.
    const passes = casing ? [['#fff', width + 3], [colour, width]] : [[colour, width]];
    for (const [strokeStyle, lineWidth] of passes) {
      c.strokeStyle = strokeStyle;
      c.lineWidth = lineWidth;
      for (let from = 0; from < points.length - 2; from += 2 * PATH_PIECE) {
        c.beginPath();
        c.moveTo(points[from], points[from + 1]);
        for (let i = from + 2; i < Math.min(points.length, from + 2 * PATH_PIECE + 2); i += 2) c.lineTo(points[i], points[i + 1]);
        c.stroke();
      }
    }
  }

  drawDisc(cell, colour, letter) {
    const c = this.context;
    const [cx, cy] = this.centre(cell);
    const radius = Math.max(this.scale * 0.42, 5);
    c.beginPath();
    c.arc(cx, cy, radius, 0, 2 * Math.PI);
    c.fillStyle = colour;
    c.fill();
    c.lineWidth = 1.5;
    c.strokeStyle = '#fff';
    c.stroke();
    if (radius >= 7) {
      c.fillStyle = '#fff';
      c.font = `bold ${Math.round(radius * 1.1)}px system-ui, sans-serif`;
      c.textAlign = 'center';
      c.textBaseline = 'middle';
      c.fillText(letter, cx, cy + radius * 0.05);
    }
  }

  /** The ore: the black pixel outlined, an arrow from the reported cell to it. */
  drawOre({ cell, ore }) {
    const c = this.context;
    const s = this.scale;
    const [ax, ay] = this.centre(cell);
    const [bx, by] = this.centre(ore);
    const start = this.markers.start;
    if (start && start[0] === cell[0] && start[1] === cell[1]) {
      // The reported cell is the start: ring the disc that covers it.
      c.beginPath();
      c.arc(ax, ay, Math.max(s * 0.42, 5) + 3, 0, 2 * Math.PI);
      c.strokeStyle = `rgb(${COLOURS.oreCell.slice(0, 3).join(', ')})`;
      c.lineWidth = 3;
      c.stroke();
    }
    c.strokeStyle = COLOURS.ore;
    c.fillStyle = COLOURS.ore;
    c.lineWidth = Math.max(2, Math.min(4, s / 8));
    const px = this.originX + ore[0] * s, py = this.originY + ore[1] * s;
    c.strokeRect(px + c.lineWidth / 2, py + c.lineWidth / 2, Math.max(s - c.lineWidth, 1), Math.max(s - c.lineWidth, 1));
    if (s < 6) {
      // Too small to see: ring the spot.
      c.beginPath();
      c.arc(bx, by, 10, 0, 2 * Math.PI);
      c.stroke();
      return;
    }
    const angle = Math.atan2(by - ay, bx - ax);
    const head = Math.max(5, s * 0.35);
    const tipX = bx - Math.cos(angle) * s * 0.15, tipY = by - Math.sin(angle) * s * 0.15;
    c.beginPath();
    c.moveTo(ax, ay);
    c.lineTo(tipX - Math.cos(angle) * head * 0.8, tipY - Math.sin(angle) * head * 0.8);
    c.stroke();
    c.beginPath();
    c.moveTo(tipX, tipY);
    c.lineTo(tipX - head * Math.cos(angle - 0.45), tipY - head * Math.sin(angle - 0.45));
    c.lineTo(tipX - head * Math.cos(angle + 0.45), tipY - head * Math.sin(angle + 0.45));
    c.closePath();
    c.fill();
  }
}
