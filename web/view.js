// Draws the map on one canvas: the picture through an offscreen canvas of one
// pixel per cell (so a 2048 x 2048 map costs one drawImage a frame, not one
// element per cell), scaled and moved by zoom and pan, with the results drawn
// over it.

const COLOURS = {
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
  exploredFirst: [238, 128, 0, 150], // the first cell a search expanded; later ones fade towards
  exploredLast: [255, 222, 140, 130], // the last
  current: '#b35900',
  cursor: '#0b57d0',
};

const MAX_SCALE = 64;
const LAYER_TILE = 64; // the explored cells' layer is written in tiles of this side

export class MapView {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d');
    this.map = null;
    this.base = null;
    this.overlay = null;
    this.scale = 1;       // CSS pixels per cell
    this.originX = 0;     // CSS pixels from the canvas' left edge to the map's left edge
    this.originY = 0;
    this.markers = { start: null, goal: null };
    this.result = null;
    this.hover = null;
    this.cursor = null;        // the keyboard's cell
    this.showCursor = false;   // drawn while the map has the keyboard focus
    this.explored = null;      // canvas of the cells a search expanded, one pixel per cell
    this.exploredTiles = new Map();
    this.current = null;       // the cell the search expanded last, while it is being shown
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
    this.base = document.createElement('canvas');
    this.base.width = map.width;
    this.base.height = map.height;
    this.base.getContext('2d').putImageData(map.picture, 0, 0);
    this.overlay = document.createElement('canvas');
    this.overlay.width = map.width;
    this.overlay.height = map.height;
    this.markers = { start: null, goal: null };
    this.result = null;
    this.clearExplored();
    this.cursor = null;
    this.fit();
  }

  /** Copies a changed rectangle of the picture to the screen (the whole map without one). */
  mapChanged(rect) {
    const r = rect ?? { x: 0, y: 0, w: this.map.width, h: this.map.height };
    this.base.getContext('2d').putImageData(this.map.picture, 0, 0, r.x, r.y, r.w, r.h);
    this.requestDraw();
  }

  setMarkers(markers) {
    this.markers = { ...markers };
    this.requestDraw();
  }

  /**
   * result: null, {kind: 'path', cells}, or {kind: 'ore', cell: [x, y], ore: [x, y]}.
   * The path's and the ore cell's tint go into the overlay canvas once, here.
   */
  setResult(result) {
    this.result = result;
    const context = this.overlay.getContext('2d');
    context.clearRect(0, 0, this.overlay.width, this.overlay.height);
    const cells = result?.kind === 'path' ? result.cells : result?.kind === 'ore' ? [result.cell] : [];
    const tint = result?.kind === 'ore' ? COLOURS.oreCell : COLOURS.pathTint;
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    for (const [x, y] of cells) {
      if (!this.map.inside(x, y)) continue;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y);
      x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
    if (x1 >= 0) {
      const w = x1 - x0 + 1, h = y1 - y0 + 1;
      const tinted = new ImageData(w, h);
      for (const [x, y] of cells) {
        if (this.map.inside(x, y)) tinted.data.set(tint, 4 * ((y - y0) * w + (x - x0)));
      }
      context.putImageData(tinted, x0, y0);
    }
    this.requestDraw();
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
    this.exploredTiles = new Map();
    this.current = null;
    if (this.explored) {
      this.explored.getContext('2d').clearRect(0, 0, this.explored.width, this.explored.height);
    } else if (this.map) {
      this.explored = document.createElement('canvas');
    }
    if (this.map && this.explored && (this.explored.width !== this.map.width || this.explored.height !== this.map.height)) {
      this.explored.width = this.map.width;
      this.explored.height = this.map.height;
    }
    this.requestDraw();
  }

  /**
   * Tints cells from..to-1 of `xy` (x, y pairs) as expanded, the earlier in
   * the order of all `count` cells the deeper, and marks the last of them as
   * the current cell when `current` is set. Only the tiles the cells fall in
   * are written to the layer.
   */
  addExplored(xy, from, to, { current = false, count = to } = {}) {
    if (!this.explored) this.clearExplored();
    const across = Math.ceil(this.map.width / LAYER_TILE);
    const dirty = new Set();
    const first = COLOURS.exploredFirst, last = COLOURS.exploredLast;
    const span = Math.max(1, count - 1);
    for (let i = from; i < to; i++) {
      const x = xy[2 * i], y = xy[2 * i + 1];
      if (!this.map.inside(x, y)) continue;
      const tx = Math.floor(x / LAYER_TILE), ty = Math.floor(y / LAYER_TILE);
      const index = ty * across + tx;
      let tile = this.exploredTiles.get(index);
      if (!tile) {
        tile = new ImageData(Math.min(LAYER_TILE, this.map.width - tx * LAYER_TILE),
          Math.min(LAYER_TILE, this.map.height - ty * LAYER_TILE));
        this.exploredTiles.set(index, tile);
      }
      const at = 4 * ((y - ty * LAYER_TILE) * tile.width + (x - tx * LAYER_TILE));
      const t = i / span;
      for (let k = 0; k < 4; k++) tile.data[at + k] = first[k] + (last[k] - first[k]) * t;
      dirty.add(index);
    }
    const context = this.explored.getContext('2d');
    for (const index of dirty) {
      context.putImageData(this.exploredTiles.get(index), (index % across) * LAYER_TILE,
        Math.floor(index / across) * LAYER_TILE);
    }
    this.current = current && to > 0 ? [xy[2 * (to - 1)], xy[2 * (to - 1) + 1]] : null;
    this.requestDraw();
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
      start: this.markers.start, goal: this.markers.goal,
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

    c.imageSmoothingEnabled = s < 1;
    c.drawImage(this.base, ox, oy, width * s, height * s);
    if (this.explored && this.exploredTiles.size > 0) c.drawImage(this.explored, ox, oy, width * s, height * s);
    c.drawImage(this.overlay, ox, oy, width * s, height * s);
    c.imageSmoothingEnabled = true;

    if (s >= 8) this.drawGrid(s, ox, oy, width, height);
    if (this.result?.kind === 'path') this.drawPathLine(this.result.cells);
    if (this.markers.start) this.drawDisc(this.markers.start, COLOURS.start, 'S');
    if (this.markers.goal) this.drawDisc(this.markers.goal, COLOURS.goal, 'G');
    if (this.result?.kind === 'ore') this.drawOre(this.result);
    if (this.current) this.drawBox(this.current, COLOURS.current, 2);
    if (this.hover && this.map.inside(this.hover.x, this.hover.y) && s >= 3) {
      c.strokeStyle = 'rgba(255, 170, 0, 0.9)';
      c.lineWidth = 1.5;
      c.strokeRect(ox + this.hover.x * s + 0.75, oy + this.hover.y * s + 0.75, s - 1.5, s - 1.5);
    }
    if (this.showCursor && this.cursor) {
      this.drawBox(this.cursor, '#fff', 5);
      this.drawBox(this.cursor, COLOURS.cursor, 2.5);
    }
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
   * small to see, it is what shows the path; points closer than a pixel to
   * the last one drawn are skipped, so a long path costs one pass, not a
   * segment per cell.
   */
  drawPathLine(cells) {
    if (cells.length < 2) return;
    const c = this.context;
    const s = this.scale;
    const ox = this.originX + 0.5 * s, oy = this.originY + 0.5 * s;
    c.strokeStyle = COLOURS.pathLine;
    c.lineWidth = Math.min(4, Math.max(2, s / 6));
    c.lineJoin = 'round';
    c.lineCap = 'round';
    c.beginPath();
    let lastX = ox + cells[0][0] * s, lastY = oy + cells[0][1] * s;
    c.moveTo(lastX, lastY);
    const last = cells.length - 1;
    for (let i = 1; i <= last; i++) {
      const px = ox + cells[i][0] * s, py = oy + cells[i][1] * s;
      if (i < last && Math.abs(px - lastX) < 1 && Math.abs(py - lastY) < 1) continue;
      c.lineTo(px, py);
      lastX = px;
      lastY = py;
    }
    c.stroke();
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
