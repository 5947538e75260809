// The picture of one of the repository's sample BMPs in Node, as the browser
// shows it: 1-, 4-, 8- and 24-bit files stored bottom row first, with a
// 40-byte header (the samples are all of these).

export function readSampleBmp(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const offset = view.getUint32(10, true);
  const header = view.getUint32(14, true);
  const width = view.getInt32(18, true);
  const height = view.getInt32(22, true);
  const bits = view.getUint16(28, true);
  if (header !== 40 || height <= 0 || ![1, 4, 8, 24].includes(bits) || view.getUint32(30, true) !== 0) {
    throw new Error('not one of the sample BMPs');
  }
  const stride = Math.ceil((width * bits) / 32) * 4;
  const data = new Uint8ClampedArray(4 * width * height);
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      let r, g, b;
      if (bits === 24) {
        [b, g, r] = bytes.subarray(row + 3 * x, row + 3 * x + 3);
      } else {
        const bit = x * bits;
        const index = (bytes[row + (bit >> 3)] >> (8 - bits - (bit & 7))) & ((1 << bits) - 1);
        const entry = 14 + header + 4 * index;
        [b, g, r] = bytes.subarray(entry, entry + 3);
      }
      data.set([r, g, b, 255], 4 * (y * width + x));
    }
  }
  return { width, height, data };
}
