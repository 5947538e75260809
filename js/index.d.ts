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
 * const map = gs.placeMap(imageData);                  // copied into the module once
 * map.setPixels([5, 5, 6, 5], [0, 0, 0]);              // paints two cells black, in place
 * map.findPath([1, 1], [39, 29]);
 * const tree = map.searchTree([1, 1]);                 // depth and parent of every cell
 * tree.pathTo([39, 29]);                               // the same path, from the tree
 * map.dispose();
 */

/** A typed array of numbers (not of bigints). */
export type NumberArray =
  | Int8Array | Uint8Array | Uint8ClampedArray | Int16Array | Uint16Array | Int32Array | Uint32Array
  | Float32Array | Float64Array;

/**
 * A cell: [x, y], two integers, as an array or a typed array of length 2
 * (`Int32Array.of(x, y)`). Cells a search starts from or goes to must lie in
 * the map: 0 <= x < width and 0 <= y < height.
 */
export type Point = readonly [x: number, y: number] | NumberArray;

/**
 * Cells: an array of {@link Point}s, or their x, y pairs laid out flat
 * (`[x0, y0, x1, y1, ...]` or a typed array such as an Int32Array). A path
 * as findPath gives it is one.
 */
export type Points = readonly Point[] | readonly number[] | NumberArray;

/**
 * Path questions: an array of [start, goal] pairs of {@link Point}s, or
 * their numbers laid out flat (`[sx, sy, gx, gy, ...]`, or a typed array).
 */
export type PointPairs = ReadonlyArray<readonly [start: Point, goal: Point]> | readonly number[] | NumberArray;

/** Options of a path query on a placed map. */
export interface PathOptions {
  /**
   * When the goal cannot be reached, the path to the reached cell nearest
   * it: the least Chebyshev distance max(|x - gx|, |y - gy|), then the fewest
   * steps from the start, then the cell the search expands first. The start
   * counts as reached, so there is always a path; it ends at the goal
   * exactly when the goal is reachable. Off by default (null then).
   */
  nearest?: boolean;
}

/** The flood a search tree holds. */
export type TreeKind = 'path' | 'ore';

export interface TreeOptions {
  /**
   * 'path' (the default): the path search's flood, whose walks are exactly
   * findPath's paths. 'ore': the ore search's breadth-first flood over
   * floor, not stopped by ore, whose depths are the fewest eight-way steps.
   */
  kind?: TreeKind;
}

/** A colour with its own tolerance, read as floor or as ore ({@link PlaceOptions.keys}). */
export interface ColourKey {
  colour: readonly [r: number, g: number, b: number] | NumberArray;
  /** How far each channel may lie from the colour, 0 to 255; 0 by default. */
  tolerance?: number;
  kind: 'floor' | 'ore';
}

/**
 * How placeMap reads a picture (every option off by default: the exact
 * rule, white floor and black ore, and the map's bytes as they are). With
 * any option on, the placed map is the 24-bit BMP the library makes of the
 * picture: white floor, black ore, grey 0x808080 wall.
 */
export interface PlaceOptions {
  /**
   * 0 to 127: a pixel no key matches is floor when each of its channels lies
   * within this of white (255), ore when within this of black, else wall.
   * Screenshots, scaled or compressed pictures (JPEG) rarely hold exact white.
   */
  tolerance?: number;
  /** Colours read as floor or ore; the first key that matches a pixel wins. */
  keys?: readonly ColourKey[];
  /**
   * The radius r of an agent that covers (2r + 1) x (2r + 1) cells, 0 to
   * 65535: a cell is ore when that square around it holds ore, else wall
   * when it holds wall or reaches past the picture's edge, else floor.
   */
  clearance?: number;
}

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
 * - BMP file bytes (`Uint8Array`, `ArrayBuffer`, `SharedArrayBuffer` or any other view of bytes),
 *   handed to the library exactly as they are: "BM" header, a 40-byte or
 *   12-byte info header, uncompressed, 1, 4, 8, 16, 24 or 32 bits per pixel.
 *   Bytes that the library does not read as such a BMP (a PNG, a cut-off
 *   file, text, nothing) are a {@link MapError}. The map's size is the
 *   header's width and height; a map stored top row first (negative height)
 *   has as many rows as the height says, all of which the library reads as
 *   black; a map with a width or height of 0 has no cells.
 * - An {@link ImageDataLike} picture, written into the module's memory as a
 *   24-bit BMP ({@link toBmp}). Alpha is composed onto black as every
 *   gridseek host composes it: each channel c of a pixel of alpha a becomes
 *   round(c * a / 255), computed in integers as (c * a + 127) / 255, so an
 *   opaque pixel keeps its colour, a fully transparent one turns black, and
 *   white stays white (passable) at alpha 255 only. A picture of 0 x 0 (or
 *   0 x n) pixels is a map without cells.
 */
export type GridMap = ArrayBufferLike | ArrayBufferView | ImageDataLike;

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

/** One of the eight directions of the ore record. */
export interface Direction {
  /** The direction code, 1 to 8. */
  readonly code: 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8;
  /** The step from the cell to its neighbour in this direction. */
  readonly dx: -1 | 0 | 1;
  readonly dy: -1 | 0 | 1;
  /** Where the neighbour lies, as shown (y grows downward). */
  readonly side: Side;
}

/** The eight directions by code: `DIRECTIONS[code - 1]`. */
export const DIRECTIONS: readonly Direction[];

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

/**
 * Thrown for a map whose bytes the library does not read as a BMP file. The
 * message says why, from the library's own header check, e.g.
 * "gridseek: the map is not a BMP file the library reads: it is a PNG picture,
 * not a BMP file (convert it to BMP first)".
 */
export class MapError extends Error {
  constructor(message?: string, options?: { cause?: unknown });
  readonly name: 'MapError';
}

/** A path: the cells from the start to the goal, both included. */
export type Path = Array<[x: number, y: number]>;

/** The two searches of one loaded module, and maps placed in it. Calls are synchronous. */
export interface Gridseek {
  /**
   * Path search from `start` to `goal`: steps go to any of the eight
   * neighbours over white cells, and a diagonal step needs only its target
   * cell to be white. The start cell itself is not examined.
   *
   * The map is copied into the module's memory for this call. When calls
   * leave that memory larger than 64 MiB, the module instance is dropped once
   * the calling task has ended (calls back to back reuse it), so that the
   * memory goes back to the system once the instance is garbage-collected;
   * the next call runs in a fresh instance. For many searches of one map,
   * {@link Gridseek.placeMap} copies it once.
   *
   * @returns the cells from the start to the goal, both included, with exact
   *   coordinates on maps of any size; a goal equal to the start gives the
   *   start twice. `null` when the goal cannot be reached.
   * @throws {TypeError} when the map or a point has the wrong type.
   * @throws {MapError} when the bytes are not a BMP file the library reads.
   * @throws {RangeError} when a coordinate is not an integer in the 32-bit
   *   range, the start or the goal lies outside the map (the message names
   *   the cell and the map's size), or the map is too large for a call (more
   *   than 2147483647 bytes).
   * @throws {Error} "gridseek: out of memory: N bytes requested" when the
   *   module's memory cannot grow as far as the search needs. The next call
   *   runs in a fresh instance.
   */
  findPath(map: GridMap, start: Point, goal: Point): Path | null;

  /**
   * Ore search: floods breadth first from `start` over white cells until a
   * flooded cell has a neighbour that reads black; every position outside the
   * picture reads black too. The start cell itself is not examined.
   *
   * @returns the cell and where its black neighbour lies, or `null` when the
   *   flood runs out without finding one. The cell's coordinates are exact on
   *   maps of any size.
   * @throws {TypeError} as for {@link Gridseek.findPath}.
   * @throws {MapError} as for {@link Gridseek.findPath}.
   * @throws {RangeError} as for {@link Gridseek.findPath}.
   * @throws {Error} as for {@link Gridseek.findPath}.
   */
  findOre(map: GridMap, start: Point): OreResult | null;

  /**
   * Places a map in a module instance of its own, copied there once (a
   * picture becomes its 24-bit BMP, {@link toBmp}) and checked as the
   * searches check it, for many searches without a copy each. With picture
   * options, the map read by them ({@link PlaceOptions}).
   * @throws {TypeError} when the map or an option has the wrong type.
   * @throws {MapError} when the bytes are not a BMP file the library reads.
   * @throws {RangeError} when the map is too large for a call, or an option
   *   lies outside its range.
   * @throws {Error} when the module's memory cannot hold it.
   */
  placeMap(map: GridMap, options?: PlaceOptions): PlacedMap;

  /**
   * What the library makes of a map, without searching it: its size as the
   * searches see it, its depth, the library's notes on it (for example that
   * no cell of a 16-bit map reads as white), and whether the ore search's
   * marks read as ore on it (a palette whose entry nearest to red is black,
   * so the search stops beside its start).
   * @throws {TypeError} when the map has the wrong type.
   * @throws {MapError} when the bytes are not a BMP file the library reads.
   */
  describeMap(map: GridMap): MapDescription;
}

/** The result of {@link Gridseek.describeMap}. */
export interface MapDescription {
  readonly width: number;
  readonly height: number;
  readonly bitsPerPixel: number;
  readonly notes: readonly string[];
  readonly oreMarksReadBlack: boolean;
}

/** What a trace records of one search. */
export interface Trace<R> {
  /** The search's result, as findPath or findOre give it. */
  result: R;
  /** The cells in the order the search expanded them: x, y pairs, at most `limit` of them. */
  expanded: Int32Array;
  /** How many cells the search expanded, recorded or not. */
  total: number;
}

/**
 * The flood of one search from its start over a placed map
 * ({@link PlacedMap.searchTree}): for every cell, row by row from the top
 * (index y * width + x), its depth and the direction of its parent. Treat
 * the arrays as read-only: pathTo walks the tree as the search made it.
 */
export interface SearchTree {
  readonly kind: TreeKind;
  readonly start: readonly [x: number, y: number];
  readonly width: number;
  readonly height: number;
  /** Steps from the start: 0 at the start, -1 where the flood does not reach. */
  readonly depth: Int32Array;
  /**
   * The direction code 1 to 8 ({@link DIRECTIONS}) of the cell's parent as
   * seen from the cell; 0 at the start and where not reached.
   */
  readonly parentDirection: Uint8Array;
  /** How many cells the flood reached, the start included. */
  readonly reached: number;
  /**
   * The path from the start to `goal` along the parents: for a 'path' tree
   * exactly findPath(start, goal) of the map when the tree was made (the
   * start twice for the start itself; null where not reached).
   * @throws {RangeError} for a goal outside the map; {@link Error} once the map is disposed.
   */
  pathTo(goal: Point): Path | null;
}

/**
 * A map in the module's memory ({@link Gridseek.placeMap}), queried through
 * the search library (gridseek_search.h) with exact 32-bit coordinates. Its
 * searches give exactly what {@link Gridseek.findPath} and
 * {@link Gridseek.findOre} give on the same map, and throw the same errors
 * for the same arguments. Searches only read the map; setPixels paints it in
 * place, and the next query sees the change. Its memory stays with it until
 * dispose(); every use after that throws an Error. A query that needs more
 * memory than the module can have throws an Error ("gridseek: out of memory:
 * ..."), and the map keeps working.
 */
export interface PlacedMap {
  /** Width in cells, from the map's header (0 when the header's is negative). */
  readonly width: number;
  /** Height in cells: the header's, without its sign (a map stored top row first has a negative one). */
  readonly height: number;
  /** Bits per pixel: 1, 4, 8, 16, 24 or 32. */
  readonly bitsPerPixel: number;
  /**
   * What the library makes of the map beyond its cells, in words, e.g. "the
   * map has 16 bits per pixel: no cell reads as white, so none is passable".
   * Empty for an ordinary map.
   */
  readonly notes: readonly string[];

  /**
   * findPath of {@link Gridseek}; with `{nearest: true}`, an unreachable goal
   * gives the path to the reached cell nearest it ({@link PathOptions}).
   */
  findPath(start: Point, goal: Point, options?: PathOptions): Path | null;
  findOre(start: Point): OreResult | null;

  /**
   * One flood from `start` over everything it reaches: the depth and parent
   * direction of every cell, and the path to any of them
   * ({@link SearchTree.pathTo}). Costs about one findPath to the farthest cell.
   * @throws {RangeError} for a start outside the map; {@link Error} when the
   *   module's memory cannot hold the arrays (5 bytes a cell).
   */
  searchTree(start: Point, options?: TreeOptions): SearchTree;

  /**
   * The paths from one start to each goal, each the same as findPath's (null
   * where unreachable), for the cost of one flood to the farthest goal.
   * @throws {RangeError} for a start or goal outside the map (named by its index).
   */
  findPaths(start: Point, goals: Points): Array<Path | null>;

  /**
   * Many path questions at once: the same answers as findPath for each pair
   * in turn, with one call into the module.
   */
  findMany(pairs: PointPairs, options?: PathOptions): Array<Path | null>;

  /**
   * The few cells of a path an agent can walk straight between: the start,
   * the turning points and the goal. A straight walk from a to b steps along
   * the longer axis one cell at a time, the other coordinate rounded from the
   * exact line (halves away from a), over floor cells only. A path of one or
   * two cells is its own waypoints; null gives null.
   * @throws {RangeError} when consecutive cells are not neighbours.
   */
  waypoints(path: Points): Path;
  waypoints(path: null): null;

  /**
   * The map's BMP file as it is now, with every change painted (with picture
   * options, the 24-bit BMP they made), a copy.
   */
  bytes(): Uint8Array;

  /**
   * Paints cells in place, with the same colour: `xy` holds x, y pairs
   * (`[x0, y0, x1, y1, ...]`, an array or a typed array such as an
   * Int32Array), `rgb` is `[r, g, b]`, each 0 to 255. Works on 24- and 32-bit
   * maps (every picture is one); the fourth byte of a 32-bit pixel is left
   * as it is. Every cell is checked before any is painted.
   * @throws {TypeError} for another depth, or arguments of the wrong type.
   * @throws {RangeError} for a cell outside the map, one whose bytes the
   *   file does not hold (or does not read: a map stored top row first) or
   *   whose bytes lie in the file's headers, or a colour value outside 0..255.
   */
  setPixels(xy: ArrayLike<number>, rgb: readonly [r: number, g: number, b: number] | ArrayLike<number>): void;

  /**
   * The colour stored for a cell of a 24- or 32-bit map, `[r, g, b]`.
   * @throws {TypeError} for another depth; {@link RangeError} as for setPixels.
   */
  getPixel(x: number, y: number): [r: number, g: number, b: number];

  /**
   * findPath, recording the cells the search expanded in order (at most
   * `limit`, by default 4194304). Needs a module with the trace exports;
   * others throw an Error saying the trace is not available.
   */
  tracePath(start: Point, goal: Point, limit?: number): Trace<Path | null>;

  /** findOre, recording as {@link PlacedMap.tracePath} does. */
  traceOre(start: Point, limit?: number): Trace<OreResult | null>;

  /** Gives the map's memory back (the whole module instance it lives in). Calling it again does nothing. */
  dispose(): void;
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
 * the same way. A picture without pixels gets a pixel area of 4 zero bytes,
 * so that its file is a BMP the library reads (as a map without cells).
 * @example
 * const bmp = toBmp({ width: 2, height: 1, data: new Uint8ClampedArray([255, 255, 255, 255, 0, 0, 0, 255]) });
 * @throws {TypeError} for anything but a picture; {@link RangeError} for bad dimensions.
 */
export function toBmp(picture: ImageDataLike): Uint8Array;
