// Compiled with tsc --strict against the installed package's declarations
// (scripts/suites/wasm.sh): the documented calls type-check, misuse does not.
import {
  loadGridseek, MapError, type Gridseek, type OreResult, type Path, type PlacedMap, type Point, type SearchTree, type Side,
  type Trace,
} from 'gridseek';
import { startWorker, type GridseekWorker, type RemoteMap, type RemoteSearchTree } from 'gridseek/worker';

export async function use(bmp: Uint8Array): Promise<number> {
  const gs: Gridseek = await loadGridseek({ wasm: new URL('https://example.org/gridseek.wasm') });
  const start: Point = [1, 1];
  const path: Array<[x: number, y: number]> | null = gs.findPath(bmp, start, [39, 29]);
  const picture = { width: 2, height: 1, data: new Uint8ClampedArray(8) };
  const ore: OreResult | null = gs.findOre(picture, [0, 0]);
  const side: Side | undefined = ore?.side;
  const code: 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | undefined = ore?.direction;
  // @ts-expect-error a point has two coordinates
  gs.findPath(bmp, [1, 2, 3], [0, 0]);
  // @ts-expect-error a map is bytes or a picture, not a file name
  gs.findOre('map.bmp', [0, 0]);
  // @ts-expect-error the options are an object
  await loadGridseek('gridseek.wasm');
  const placed: PlacedMap = gs.placeMap(bmp);
  const width: number = placed.width + placed.height + placed.bitsPerPixel;
  const notes: readonly string[] = placed.notes;
  placed.setPixels(new Int32Array([0, 0, 1, 1]), [0, 0, 0]);
  placed.setPixels([0, 0], [255, 255, 255]);
  const [r, g, b]: [number, number, number] = placed.getPixel(0, 0);
  const again: Array<[x: number, y: number]> | null = placed.findPath([0, 0], [1, 1]);
  const trace: Trace<OreResult | null> = placed.traceOre([0, 0], 1000);
  const expanded: Int32Array = trace.expanded;
  // Points as typed arrays, maps as ArrayBuffers.
  const typed: Point = Int32Array.of(1, 1);
  gs.findPath(bmp.buffer, typed, new Uint32Array([39, 29]));
  gs.findOre(new SharedArrayBuffer(64), [0, 0]);
  const options: PlacedMap = gs.placeMap(new ArrayBuffer(64), { tolerance: 8, clearance: 2, keys: [{ colour: [0, 200, 0], kind: 'floor' }] });
  options.dispose();
  const tree: SearchTree = placed.searchTree([1, 1], { kind: 'path' });
  const depth: Int32Array = tree.depth;
  const parents: Uint8Array = tree.parentDirection;
  const walked: Path | null = tree.pathTo(typed);
  const nearest: Path | null = placed.findPath(typed, [0, 0], { nearest: true });
  const many: Array<Path | null> = placed.findPaths([1, 1], [[39, 29], Int32Array.of(2, 2)]);
  const flat: Array<Path | null> = placed.findPaths([1, 1], new Int32Array([39, 29, 2, 2]));
  const batch: Array<Path | null> = placed.findMany([[[1, 1], [39, 29]], [typed, [2, 2]]], { nearest: true });
  const turns: Path = placed.waypoints(nearest ?? []);
  const none: null = placed.waypoints(null);
  const saved: Uint8Array = placed.bytes();
  // @ts-expect-error a tree is of the path or the ore search
  placed.searchTree([1, 1], { kind: 'flow' });
  // @ts-expect-error a colour key is floor or ore
  gs.placeMap(bmp, { keys: [{ colour: [0, 0, 0], kind: 'wall' }] });
  placed.dispose();
  // @ts-expect-error placed maps are searched without a map argument
  placed.findOre(bmp, [0, 0]);
  const gw: GridseekWorker = await startWorker({ wasm: new URL('https://example.org/gridseek.wasm') });
  const remote: RemoteMap = await gw.placeMap(bmp, { tolerance: 4 });
  const remoteTree: RemoteSearchTree = await remote.searchTree([1, 1]);
  const remotePath: Path | null = await remoteTree.pathTo([39, 29]);
  const remoteOre: OreResult | null = await gw.findOre(bmp, [1, 1]);
  await remote.dispose();
  await gw.terminate();
  try {
    gs.findPath(new Uint8Array(0), [0, 0], [0, 0]);
  } catch (error) {
    if (error instanceof MapError) return error.message.length;
  }
  return (path?.length ?? 0) + (side ? code ?? 0 : 0) + width + notes.length + r + g + b + (again?.length ?? 0) +
    trace.total + expanded.length + depth.length + parents.length + (walked?.length ?? 0) + many.length + flat.length +
    batch.length + turns.length + (none ?? []).length + saved.length + (remotePath?.length ?? 0) + (remoteOre?.x ?? 0);
}
