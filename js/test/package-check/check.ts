// Compiled with tsc --strict against the installed package's declarations
// (scripts/suites/wasm.sh): the documented calls type-check, misuse does not.
import { loadGridseek, type Gridseek, type OreResult, type Point, type Side } from 'gridseek';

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
  return (path?.length ?? 0) + (side ? code ?? 0 : 0);
}
