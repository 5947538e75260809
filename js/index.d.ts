/**
 * gridseek: exact eight-way path and ore searches on grid maps, the gridseek
 * library compiled to WebAssembly. Works in Node 18 or later and in current
 * browsers; no runtime dependencies.
 *
 * Each pixel of the map is a cell; x counts columns from the left, y rows
 * from the top, both from 0. A cell is passable when it is exactly white
 * (#FFFFFF); everything outside the picture reads black.
 *
 * @example
 * import { loadGridseek } from 'gridseek';
 * const gs = await loadGridseek();
 * const path = gs.findPath(bmpBytes, [1, 1], [39, 29]); // [[1, 1], [2, 1], ..., [39, 29]] or null
 * const ore = gs.findOre(imageData, [6, 16]);          // {x, y, direction, side, ore: [x, y]} or null
 */

/** A cell: [x, y]. Inputs are integers from -2147483648 to 2147483647. */
export type Point = readonly [x: number, y: number];

/**
 * A picture of RGBA bytes, as a canvas `ImageData` holds it: `width * height`
 * pixels, row by row from the top, 4 bytes each (red, green, blue, alpha).
 */
export interface ImageDataLike {
  readonly width: number;
  readonly height: number;
  readonly data: Uint8ClampedArray | Uint8Array;
}

/**
 * A map for either search:
 *
 * - BMP file bytes (`Uint8Array`, `ArrayBuffer` or any other view of bytes),
 *   handed to the library exactly as they are: "BM" header, a 40-byte or
 *   12-byte info header, uncompressed, 1, 4, 8, 16, 24 or 32 bits per pixel.
 *   Bytes that do not decode are still searched: every cell then reads black.
 * - An {@link ImageDataLike} picture, written into the module's memory as a
 *   24-bit BMP ({@link toBmp}). Alpha is composed onto black as the
 *   command-line tool composes a PNG's: in linear light, so an opaque pixel
 *   keeps its colour, a fully transparent one turns black, and white stays
 *   white (passable) at alpha 255 and 254 only.
 */
export type GridMap = ArrayBuffer | ArrayBufferView | ImageDataLike;

/** Where the black pixel lies from the cell, by direction code 1 to 8. */
export type Side =
  | 'lower left'
  | 'below'
  | 'lower right'
  | 'right'
  | 'upper right'
  | 'above'
  | 'upper left'
  | 'left';

/** The result of {@link Gridseek.findOre}. */
export interface OreResult {
  /** x of the flooded cell next to the ore (not the black pixel itself). */
  x: number;
  /** y of that cell. */
  y: number;
  /**
   * Direction code of the black pixel from the cell: 1 (x−1, y+1), 2 (x, y+1),
   * 3 (x+1, y+1), 4 (x+1, y), 5 (x+1, y−1), 6 (x, y−1), 7 (x−1, y−1), 8 (x−1, y).
   */
  direction: 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8;
  /** The direction in words, as the command-line tool prints it. */
  side: Side;
  /** The black pixel: the cell moved one step in `direction`. */
  ore: [x: number, y: number];
}

/** The two searches of one loaded module. Calls are synchronous. */
export interface Gridseek {
  /**
   * Path search from `start` to `goal`: steps go to any of the eight
   * neighbours over white cells, and a diagonal step needs only its target
   * cell to be white. The start cell itself is not examined and may lie
   * anywhere, outside the picture too.
   *
   * Coordinates in the result are the library's 16-bit words read as signed
   * numbers: exact from -32768 to 32767, the low 16 bits of the coordinate
   * beyond that.
   *
   * @returns the cells from the start to the goal, both included; a goal
   *   equal to the start gives the start twice. `null` when the goal cannot be
   *   reached.
   * @throws {TypeError} when the map or a point has the wrong type.
   * @throws {RangeError} when a coordinate is not an integer in the 32-bit
   *   range, or the map is too large for a call (more than 2147483647 bytes).
   * @throws {Error} "gridseek: out of memory: N bytes requested" when the
   *   module's memory cannot grow as far as the search needs. The next call
   *   runs in a fresh instance.
   */
  findPath(map: GridMap, start: Point, goal: Point): Array<[x: number, y: number]> | null;

  /**
   * Ore search: floods breadth first from `start` over white cells until a
   * flooded cell has a neighbour that reads black; every position outside the
   * picture reads black too. The start cell itself is not examined.
   *
   * @returns the cell and where its black neighbour lies, or `null` when the
   *   flood runs out without finding one.
   * @throws {TypeError} as for {@link Gridseek.findPath}.
   * @throws {RangeError} as for {@link Gridseek.findPath}.
   * @throws {Error} as for {@link Gridseek.findPath}.
   */
  findOre(map: GridMap, start: Point): OreResult | null;
}

export interface LoadOptions {
  /**
   * Where the module comes from: a `URL`, a string (a URL, resolved against
   * the document in browsers; in Node also a file path), the module's bytes,
   * or a compiled `WebAssembly.Module`. By default `gridseek.wasm` beside this
   * file: fetched in browsers, read from disk in Node.
   */
  wasm?: URL | string | ArrayBuffer | ArrayBufferView | WebAssembly.Module;
}

/**
 * Loads and instantiates the WebAssembly module.
 * @throws {TypeError} when `options` or `options.wasm` has the wrong type.
 */
export function loadGridseek(options?: LoadOptions): Promise<Gridseek>;

/**
 * The BMP file a picture is searched as: a 24-bit BMP with a 40-byte header,
 * rows stored bottom row first, alpha composed onto black as described under
 * {@link GridMap}. Handing these bytes to a search gives the same result as
 * handing it the picture; saving them gives a file any gridseek host reads
 * the same way.
 * @example
 * const bmp = toBmp({ width: 2, height: 1, data: new Uint8ClampedArray([255, 255, 255, 255, 0, 0, 0, 255]) });
 * @throws {TypeError} for anything but a picture; {@link RangeError} for bad dimensions.
 */
export function toBmp(picture: ImageDataLike): Uint8Array;
