/**
 * gridseek off the main thread: the module loaded in a worker of its own, its
 * calls answered with promises, so that a long search never blocks a page.
 * In browsers a module `Worker`; in Node a `worker_threads` Worker, which
 * does not keep the process alive while no call waits for its answer.
 *
 * Calls run in the worker one at a time, in the order they are made. Every
 * answer is what the synchronous API gives (`index.d.ts`), and every error it
 * would throw rejects the promise with the same class (`TypeError`,
 * `RangeError`, {@link MapError}, `Error`) and message. Maps and arguments are
 * copied to the worker (structured clone); paths and arrays come back
 * transferred.
 *
 * @example
 * import { startWorker } from 'gridseek/worker';
 * const gw = await startWorker();
 * const map = await gw.placeMap(bmpBytes);
 * const tree = await map.searchTree([1, 1]);   // depth and parentDirection arrays, here
 * const path = await tree.pathTo([39, 29]);     // walked in the worker
 * await map.dispose();
 * await gw.terminate();
 */
import type {
  GridMap, MapDescription, OreResult, Path, PathOptions, PlaceOptions, Point, Points, TreeOptions, Trace, SearchTree, PointPairs,
} from './index.js';

export interface WorkerOptions {
  /**
   * Where the worker loads the module from, as `loadGridseek`'s `wasm` option
   * (a `URL` crosses as its text). By default `gridseek.wasm` beside the
   * package's files.
   */
  wasm?: URL | string | ArrayBuffer | ArrayBufferView | WebAssembly.Module;
  /**
   * The worker's script, by default `worker-thread.js` beside this file; for
   * bundlers or pages that serve it from elsewhere.
   */
  script?: URL | string;
}

/** A search tree whose parent directions stay in the worker for {@link RemoteSearchTree.pathTo}. */
export interface RemoteSearchTree extends Omit<SearchTree, 'pathTo'> {
  pathTo(goal: Point): Promise<Path | null>;
  /** Lets the worker drop the tree (the garbage collector's loss of this object does too). */
  dispose(): void;
}

/** A map placed in the worker's module: the calls of `PlacedMap`, answered with promises. */
export interface RemoteMap {
  readonly width: number;
  readonly height: number;
  readonly bitsPerPixel: number;
  readonly notes: readonly string[];
  findPath(start: Point, goal: Point, options?: PathOptions): Promise<Path | null>;
  findOre(start: Point): Promise<OreResult | null>;
  searchTree(start: Point, options?: TreeOptions): Promise<RemoteSearchTree>;
  findPaths(start: Point, goals: Points): Promise<Array<Path | null>>;
  findMany(pairs: PointPairs, options?: PathOptions): Promise<Array<Path | null>>;
  waypoints(path: Points): Promise<Path>;
  waypoints(path: null): Promise<null>;
  setPixels(xy: ArrayLike<number>, rgb: readonly [r: number, g: number, b: number] | ArrayLike<number>): Promise<void>;
  getPixel(x: number, y: number): Promise<[r: number, g: number, b: number]>;
  bytes(): Promise<Uint8Array>;
  tracePath(start: Point, goal: Point, limit?: number): Promise<Trace<Path | null>>;
  traceOre(start: Point, limit?: number): Promise<Trace<OreResult | null>>;
  /** Gives the map's memory in the worker back; later calls reject. */
  dispose(): Promise<void>;
}

/** The module in a worker. */
export interface GridseekWorker {
  findPath(map: GridMap, start: Point, goal: Point): Promise<Path | null>;
  findOre(map: GridMap, start: Point): Promise<OreResult | null>;
  describeMap(map: GridMap): Promise<MapDescription>;
  placeMap(map: GridMap, options?: PlaceOptions): Promise<RemoteMap>;
  /** Ends the worker; calls still waiting, and every later one, reject. */
  terminate(): Promise<void>;
}

/**
 * Starts a worker and loads the module in it.
 * @throws (rejects) when the worker cannot start or the module not load.
 */
export function startWorker(options?: WorkerOptions): Promise<GridseekWorker>;

export { MapError } from './index.js';
