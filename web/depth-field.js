// The depth field of a flood as a heat map: each reached cell coloured by how
// many steps it lies from the start, from bright yellow at the start to deep
// purple at the farthest cell (a viridis ramp, whose every colour stands
// apart from white floor, grey wall and black ore). Cells the flood does not
// reach stay clear, so the map shows through.
//
// Works in the page, in workers and in Node (the browser test checks the
// saved picture against it).

// Viridis, from the far end (purple) to the start (yellow), at even steps.
const STOPS = [
  [72, 36, 117], [65, 68, 135], [53, 95, 141], [42, 120, 142], [33, 145, 140],
  [34, 168, 132], [68, 191, 112], [122, 209, 81], [189, 223, 38], [253, 231, 37],
];

/** The 256 colours of the key as R, G, B triples: index 0 is the start, 255 the farthest cell. */
export const DEPTH_RAMP = (() => {
  const ramp = new Uint8Array(3 * 256);
  const last = STOPS.length - 1;
  for (let i = 0; i < 256; i++) {
    const t = ((255 - i) / 255) * last;
    const k = Math.min(last - 1, Math.floor(t));
    const f = t - k;
    for (let c = 0; c < 3; c++) ramp[3 * i + c] = Math.round(STOPS[k][c] + (STOPS[k + 1][c] - STOPS[k][c]) * f);
  }
  return ramp;
})();

/** The key's index (0..255) of a depth of 0..farthest steps. */
export function depthIndex(depth, farthest) {
  return farthest === 0 ? 0 : Math.floor((depth * 255) / farthest);
}

/** The colour [r, g, b] a cell `depth` steps from the start is drawn in. */
export function depthColour(depth, farthest) {
  const i = 3 * depthIndex(depth, farthest);
  return [DEPTH_RAMP[i], DEPTH_RAMP[i + 1], DEPTH_RAMP[i + 2]];
}

/** The CSS gradient of the key, from the start (left) to the farthest cell (right). */
export function rampGradient() {
  const stops = [];
  for (let i = 0; i <= 255; i += 51) stops.push(`rgb(${DEPTH_RAMP.subarray(3 * i, 3 * i + 3).join(', ')}) ${((i / 255) * 100).toFixed(0)}%`);
  return `linear-gradient(90deg, ${stops.join(', ')})`;
}

/** {farthest, reached}: the greatest depth, and how many cells hold one (-1 is not reached). */
export function depthSummary(depth) {
  let farthest = 0;
  let reached = 0;
  for (let i = 0; i < depth.length; i++) {
    const d = depth[i];
    if (d < 0) continue;
    reached++;
    if (d > farthest) farthest = d;
  }
  return { farthest, reached };
}

/** The heat map as RGBA bytes, one pixel a cell: opaque where reached, clear elsewhere. */
export function heatPicture(depth, farthest) {
  const rgba = new Uint8ClampedArray(4 * depth.length);
  const words = new Uint32Array(rgba.buffer);
  const table = new Uint32Array(256);
  const bytes = new Uint8Array(table.buffer);
  for (let i = 0; i < 256; i++) bytes.set([DEPTH_RAMP[3 * i], DEPTH_RAMP[3 * i + 1], DEPTH_RAMP[3 * i + 2], 255], 4 * i);
  const scale = farthest === 0 ? 0 : 255 / farthest;
  for (let i = 0; i < depth.length; i++) {
    const d = depth[i];
    if (d < 0) continue;
    // The same index as depthIndex, with a multiplication for the division, put right where it rounds off.
    let k = Math.floor(d * scale);
    if (farthest > 0) {
      if (k < 255 && (k + 1) * farthest <= d * 255) k++;
      else if (k > 0 && k * farthest > d * 255) k--;
    }
    words[i] = table[k];
  }
  return rgba;
}
