// 24-bit BMP files, written in one place: the package's pictures (toBmp and
// the maps handed to the searches), and the tests, benchmarks and playground
// of this source tree.
//
// The file: a 14-byte file header and a 40-byte BITMAPINFOHEADER, then rows
// of blue, green, red bytes, bottom row first, each padded with zeros to a
// multiple of 4 bytes. A picture without pixels gets a pixel area of 4 zero
// bytes, so that its file is still a BMP the library reads (as a map without
// cells).

/** The bytes before the pixels: the file header and the info header. */
export const BMP_HEADER_BYTES = 54;

const EMPTY_PIXEL_AREA = 4;

/** The bytes of one row of a 24-bit BMP `width` pixels wide, padding included. */
export function bmp24RowSize(width) {
  return Math.ceil((3 * width) / 4) * 4;
}

/** The length of the 24-bit BMP file of a `width` x `height` picture. */
export function bmp24Length(width, height) {
  return BMP_HEADER_BYTES + Math.max(bmp24RowSize(width) * height, EMPTY_PIXEL_AREA);
}

/**
 * The offset in a 24-bit BMP file written here of the blue byte of pixel
 * (x, y), y counted from the top; green and red follow it.
 */
export function bmp24PixelOffset(width, height, x, y) {
  return BMP_HEADER_BYTES + (height - 1 - y) * bmp24RowSize(width) + 3 * x;
}

/**
 * A channel value c of a pixel of alpha a (both 0..255) composed onto black:
 * round(c * a / 255), in integers. An opaque pixel keeps its colour, a fully
 * transparent one is black, and white stays white at alpha 255 only.
 */
export function composeOntoBlack(c, a) {
  return ((c * a + 127) / 255) | 0;
}

function writeHeaders(target, width, height) {
  const header = new DataView(target.buffer, target.byteOffset, BMP_HEADER_BYTES);
  header.setUint8(0, 0x42); // 'B'
  header.setUint8(1, 0x4d); // 'M'
  header.setUint32(2, target.length, true); // bfSize
  header.setUint32(6, 0, true); // reserved
  header.setUint32(10, BMP_HEADER_BYTES, true); // bfOffBits
  header.setUint32(14, 40, true); // biSize
  header.setInt32(18, width, true);
  header.setInt32(22, height, true); // positive: rows stored bottom row first
  header.setUint16(26, 1, true); // biPlanes
  header.setUint16(28, 24, true); // biBitCount
  header.setUint32(30, 0, true); // biCompression: none
  header.setUint32(34, bmp24RowSize(width) * height, true); // biSizeImage
  header.setInt32(38, 0, true); // pixels per metre, across
  header.setInt32(42, 0, true); // and down
  header.setUint32(46, 0, true); // biClrUsed
  header.setUint32(50, 0, true); // biClrImportant
}

function checkTarget(target, width, height) {
  const length = bmp24Length(width, height);
  if (target.length !== length) {
    throw new RangeError(`gridseek: a ${width} x ${height} 24-bit BMP takes ${length} bytes, not ${target.length}`);
  }
}

/**
 * Writes the 24-bit BMP of a picture of RGBA bytes (row by row from the top)
 * into `target`, which must be exactly bmp24Length(width, height) bytes long;
 * every byte of it is written. Alpha is composed onto black (composeOntoBlack).
 */
export function writeBmp24(target, width, height, rgba) {
  checkTarget(target, width, height);
  writeHeaders(target, width, height);
  const rowSize = bmp24RowSize(width);
  const padding = rowSize - 3 * width;
  for (let y = 0; y < height; ++y) {
    let out = BMP_HEADER_BYTES + (height - 1 - y) * rowSize;
    let i = 4 * y * width;
    for (let x = 0; x < width; ++x, i += 4, out += 3) {
      const a = rgba[i + 3];
      if (a === 255) {
        target[out] = rgba[i + 2];
        target[out + 1] = rgba[i + 1];
        target[out + 2] = rgba[i];
      } else {
        target[out] = composeOntoBlack(rgba[i + 2], a);
        target[out + 1] = composeOntoBlack(rgba[i + 1], a);
        target[out + 2] = composeOntoBlack(rgba[i], a);
      }
    }
    for (let k = 0; k < padding; ++k) target[out + k] = 0;
  }
  target.fill(0, BMP_HEADER_BYTES + rowSize * height);
}

/**
 * A new 24-bit BMP of `width` x `height` pixels, every one of colour
 * [r, g, b]; written without a picture in between, for maps too big to hold
 * twice.
 */
export function solidBmp24(width, height, [r, g, b]) {
  const bytes = new Uint8Array(bmp24Length(width, height));
  writeHeaders(bytes, width, height);
  const rowSize = bmp24RowSize(width);
  if (height > 0 && width > 0) {
    const row = bytes.subarray(BMP_HEADER_BYTES, BMP_HEADER_BYTES + rowSize);
    for (let x = 0; x < width; ++x) row.set([b, g, r], 3 * x);
    for (let y = 1; y < height; ++y) bytes.copyWithin(BMP_HEADER_BYTES + y * rowSize, BMP_HEADER_BYTES, BMP_HEADER_BYTES + rowSize);
  }
  return bytes;
}
