// The map's pixels on canvases, one canvas pixel per cell.
//
// Blocks: the map's area as canvases of BLOCK x BLOCK cells, each made when
// it is first written. A browser makes a canvas's memory when it is first
// drawn on; for one 4096 x 4096 canvas that is 64 MiB in one go, which holds
// the page for a tenth of a second or more. Blocks spread it out. Zoomed far
// out, each block is drawn from a copy PREVIEW times smaller, made again only
// after the block changed: scaling millions of cells down at every frame
// would cost the page most of a frame's time.
//
// TileLayer: a see-through layer over the map held as the 64 x 64 tiles that
// have something on them. Only those tiles are made and written to the
// blocks, so a path across a 4096 x 4096 map or the first cells of a search
// cost what they cover, not the whole map.

export const BLOCK = 1024;
export const TILE = 64;
const PREVIEW = 4;
// Below this many pixels a cell the previews are drawn.
const PREVIEW_BELOW = 0.5;

export class Blocks {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.across = Math.ceil(width / BLOCK);
    this.down = Math.ceil(height / BLOCK);
    this.canvases = new Array(this.across * this.down).fill(null);
    this.previews = new Array(this.canvases.length).fill(null);
    this.stale = new Uint8Array(this.canvases.length); // changed since its preview was made
  }

  /** The 2D context of the block holding cell (x, y), made when first asked for. */
  contextAt(x, y) {
    const index = Math.floor(y / BLOCK) * this.across + Math.floor(x / BLOCK);
    let canvas = this.canvases[index];
    if (!canvas) {
      canvas = document.createElement('canvas');
      canvas.width = Math.min(BLOCK, this.width - (x - (x % BLOCK)));
      canvas.height = Math.min(BLOCK, this.height - (y - (y % BLOCK)));
      this.canvases[index] = canvas;
    }
    this.stale[index] = 1;
    return canvas.getContext('2d');
  }

  #preview(index) {
    const canvas = this.canvases[index];
    let preview = this.previews[index];
    if (!preview) {
      preview = document.createElement('canvas');
      preview.width = Math.ceil(canvas.width / PREVIEW);
      preview.height = Math.ceil(canvas.height / PREVIEW);
      this.previews[index] = preview;
      this.stale[index] = 1;
    }
    if (this.stale[index]) {
      const c = preview.getContext('2d');
      c.clearRect(0, 0, preview.width, preview.height);
      c.imageSmoothingEnabled = true;
      c.imageSmoothingQuality = 'medium';
      c.drawImage(canvas, 0, 0, preview.width, preview.height);
      this.stale[index] = 0;
    }
    return preview;
  }

  /**
   * Puts the rectangle (x, y, w, h) of `picture` (ImageData of the whole map)
   * on the blocks it covers.
   */
  put(picture, { x, y, w, h }) {
    for (let by = Math.floor(y / BLOCK); by * BLOCK < y + h; by++) {
      for (let bx = Math.floor(x / BLOCK); bx * BLOCK < x + w; bx++) {
        const left = Math.max(x, bx * BLOCK), top = Math.max(y, by * BLOCK);
        const right = Math.min(x + w, (bx + 1) * BLOCK), bottom = Math.min(y + h, (by + 1) * BLOCK);
        this.contextAt(left, top).putImageData(picture, -bx * BLOCK, -by * BLOCK, left, top, right - left, bottom - top);
      }
    }
  }

  /** Puts `image`, a picture of part of the map whose top left cell is (x, y), on the blocks it covers. */
  putAt(image, x, y) {
    const w = image.width, h = image.height;
    for (let by = Math.floor(y / BLOCK); by * BLOCK < y + h; by++) {
      for (let bx = Math.floor(x / BLOCK); bx * BLOCK < x + w; bx++) {
        const left = Math.max(x, bx * BLOCK), top = Math.max(y, by * BLOCK);
        const right = Math.min(x + w, (bx + 1) * BLOCK), bottom = Math.min(y + h, (by + 1) * BLOCK);
        this.contextAt(left, top).putImageData(image, x - bx * BLOCK, y - by * BLOCK, left - x, top - y, right - left, bottom - top);
      }
    }
  }

  /** Draws the blocks made so far onto a 2D context, the map's top left at (left, top), `scale` pixels a cell. */
  draw(context, left, top, scale) {
    const small = scale < PREVIEW_BELOW && this.width * this.height > BLOCK * BLOCK;
    this.canvases.forEach((canvas, index) => {
      if (!canvas) return;
      const bx = index % this.across, by = Math.floor(index / this.across);
      context.drawImage(small ? this.#preview(index) : canvas, left + bx * BLOCK * scale, top + by * BLOCK * scale,
        canvas.width * scale, canvas.height * scale);
    });
  }
}

export class TileLayer {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.across = Math.ceil(width / TILE);
    this.blocks = new Blocks(width, height);
    this.tiles = [];   // by tile index: {image, words, dirty}
    this.dirty = [];   // tile indexes written since the last flush
    this.used = 0;     // tiles made
  }

  get empty() {
    return this.used === 0;
  }

  /** Sets cell (x, y) to an RGBA word (as a Uint32Array over RGBA bytes reads it). */
  set(x, y, word) {
    const index = (y >> 6) * this.across + (x >> 6);
    let tile = this.tiles[index];
    if (tile === undefined) {
      const image = new ImageData(Math.min(TILE, this.width - (x & ~63)), Math.min(TILE, this.height - (y & ~63)));
      tile = { image, words: new Uint32Array(image.data.buffer), dirty: false };
      this.tiles[index] = tile;
      this.used++;
    }
    tile.words[(y & 63) * tile.image.width + (x & 63)] = word;
    if (!tile.dirty) {
      tile.dirty = true;
      this.dirty.push(index);
    }
  }

  #origin(index) {
    return [(index % this.across) * TILE, Math.floor(index / this.across) * TILE];
  }

  /** Writes the tiles set since the last flush to their blocks. */
  flush() {
    for (const index of this.dirty) {
      const tile = this.tiles[index];
      tile.dirty = false;
      const [x, y] = this.#origin(index);
      this.blocks.contextAt(x, y).putImageData(tile.image, x % BLOCK, y % BLOCK);
    }
    this.dirty = [];
  }

  /** Takes everything off the layer: the tiles in use are cleared, one by one. */
  clear() {
    if (this.used === 0) return;
    this.tiles.forEach((tile, index) => {
      const [x, y] = this.#origin(index);
      this.blocks.contextAt(x, y).clearRect(x % BLOCK, y % BLOCK, tile.image.width, tile.image.height);
    });
    this.tiles = [];
    this.dirty = [];
    this.used = 0;
  }

  draw(context, left, top, scale) {
    if (this.used > 0) this.blocks.draw(context, left, top, scale);
  }
}

/** The RGBA word for [r, g, b, a], as TileLayer.set takes it. */
export function rgbaWord([r, g, b, a]) {
  return new Uint32Array(Uint8ClampedArray.of(r, g, b, a).buffer)[0];
}
