// Compiled with tsc --strict against the installed package's declarations
// (scripts/suites/wasm.sh): the documented calls type-check, misuse does not.
import { loadGridseek, MapError, type Gridseek, type OreResult, type PlacedMap, type Point, type Side, type Trace } from 'gridseek';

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
  placed.dispose();
  // @ts-expect-error placed maps are searched without a map argument
  placed.findOre(bmp, [0, 0]);
  try {
    gs.findPath(new Uint8Array(0), [0, 0], [0, 0]);
  } catch (error) {
    if (error instanceof MapError) return error.message.length;
  }
  return (path?.length ?? 0) + (side ? code ?? 0 : 0) + width + notes.length + r + g + b + (again?.length ?? 0) +
    trace.total + expanded.length;
}
