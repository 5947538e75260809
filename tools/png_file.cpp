#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "bitmap/bmp24_writer.h"
#include "bmp_file.h"

namespace gstool {

const bool kPngSupported = true;

namespace {

// A channel value c under alpha a (both 0..255), composed onto black:
// c * a / 255 rounded to the nearest integer. 255 is odd, so no value lies
// halfway and integer arithmetic gives it exactly. An opaque pixel keeps its
// colour, a transparent one turns black.
constexpr std::uint32_t OntoBlack(std::uint32_t c, std::uint32_t a) { return (c * a + 127) / 255; }

// What libpng reads from and reports to. Plain data only: libpng leaves an
// error by longjmp, which must not pass over a destructor.
struct PngStream {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  char error[256];
  static constexpr int kWarningsKept = 4;
  char warnings[kWarningsKept][256];
  int warningCount;
};

void ReadBytes(png_structp png, png_bytep out, std::size_t length) {
  auto* stream = static_cast<PngStream*>(png_get_io_ptr(png));
  if (length > stream->size - stream->at) png_error(png, "the file ends early");
  std::memcpy(out, stream->data + stream->at, length);
  stream->at += length;
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* stream = static_cast<PngStream*>(png_get_error_ptr(png));
  std::snprintf(stream->error, sizeof stream->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
  auto* stream = static_cast<PngStream*>(png_get_error_ptr(png));
  if (stream->warningCount < PngStream::kWarningsKept)
    std::snprintf(stream->warnings[stream->warningCount], sizeof stream->warnings[0], "%s", message);
  ++stream->warningCount;
}

struct PngLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int passes = 1;
  std::size_t rowBytes = 0;
  // A palette picture's rows hold one index a byte, which the palette turns
  // into RGBA here, so that an index beyond it is caught; every other
  // picture's rows hold 8-bit RGBA.
  bool indexed = false;
  int paletteSize = 0;
  std::uint8_t palette[256][4] = {};
};

// Reads the chunks before the pixels and sets libpng to hand out rows of
// samples as stored, expanded to 8-bit RGBA as PNG defines it: grey of any
// depth and tRNS expand (tRNS matched against the stored sample, before the
// 16-bit reduction), 16-bit samples keep their high byte, a pixel without
// alpha gets 255; palette entries take their alpha from tRNS, 255 past its
// end. No gamma or background transform is set, and every ancillary chunk
// but tRNS is skipped. False after an error.
bool ReadHeader(png_structp png, png_infop info, PngLayout* layout) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_benign_errors(png, 0);  // a damaged file is refused, not patched up
  // The size is checked against kMaxPngSide after the header, with a message of our own.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  layout->width = png_get_image_width(png, info);
  layout->height = png_get_image_height(png, info);
  layout->indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (layout->indexed) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
    layout->paletteSize = count;
    for (int i = 0; i < count && i < 256; ++i) {
      layout->palette[i][0] = entries[i].red;
      layout->palette[i][1] = entries[i].green;
      layout->palette[i][2] = entries[i].blue;
      layout->palette[i][3] = i < alphaCount ? alphas[i] : 255;
    }
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  layout->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout->rowBytes = png_get_rowbytes(png, info);
  return true;
}

// Where the composed map goes: the BMP, and the picture when there is one.
struct MapTarget {
  gridseek::Bmp24Writer* bmp;
  Raster* picture;
};

// Composes one decoded row onto black into the map. False, with the message
// in stream.error, for a palette index beyond the palette.
bool ComposeRow(const PngLayout& layout, const std::uint8_t* row, png_uint_32 y, const MapTarget& map,
                PngStream& stream) {
  for (png_uint_32 x = 0; x < layout.width; ++x) {
    const std::uint8_t* rgba = nullptr;
    if (layout.indexed) {
      const int index = row[x];
      if (index >= layout.paletteSize) {
        std::snprintf(stream.error, sizeof stream.error, "pixel (%u, %u) has palette index %d, beyond the %d entries",
                      static_cast<unsigned>(x), static_cast<unsigned>(y), index, layout.paletteSize);
        return false;
      }
      rgba = layout.palette[index];
    } else {
      rgba = row + 4 * std::size_t{x};
    }
    const std::uint32_t a = rgba[3];
    const Rgb composed{static_cast<std::uint8_t>(OntoBlack(rgba[0], a)),
                       static_cast<std::uint8_t>(OntoBlack(rgba[1], a)),
                       static_cast<std::uint8_t>(OntoBlack(rgba[2], a))};
    const auto cx = static_cast<std::int32_t>(x);
    const auto cy = static_cast<std::int32_t>(y);
    map.bmp->Set(cx, cy, gridseek::ColourFromRgb(composed.r, composed.g, composed.b));
    if (map.picture != nullptr) map.picture->Set(cx, cy, composed);
  }
  return true;
}

// Reads every pass of the rows, then the chunks after them. With one pass
// each row is composed as it comes, in the one row of `rows`; an interlaced
// picture is gathered whole in `rows` first.
void ReadRows(png_structp png, const PngLayout& layout, std::uint8_t* rows, const MapTarget& map, PngStream& stream) {
  const bool whole = layout.passes > 1;
  for (int pass = 0; pass < layout.passes; ++pass) {
    for (png_uint_32 y = 0; y < layout.height; ++y) {
      std::uint8_t* row = whole ? rows + std::size_t{y} * layout.rowBytes : rows;
      png_read_row(png, row, nullptr);
      if (!whole && !ComposeRow(layout, row, y, map, stream)) png_longjmp(png, 1);
    }
  }
  png_read_end(png, nullptr);
}

// ReadRows, false after an error.
bool ReadPixels(png_structp png, const PngLayout& layout, std::uint8_t* rows, const MapTarget& map,
                PngStream& stream) {
  if (setjmp(png_jmpbuf(png))) return false;
  ReadRows(png, layout, rows, map, stream);
  return true;
}

// Destroys libpng's structures on every way out of DecodePng.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngReader() {
    if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
  }
};

}  // namespace

bool HasPngSignature(const std::vector<std::uint8_t>& file) {
  return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0;
}

bool DecodePng(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>& bmp, std::optional<Raster>& picture,
               std::vector<std::string>& warnings, std::string& error) {
  PngStream stream{};
  stream.data = file.data();
  stream.size = file.size();
  const auto failed = [&] {
    error = std::string("cannot decode the PNG: ") + (stream.error[0] != '\0' ? stream.error : "out of memory");
    return false;
  };
  PngReader reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &stream, OnError, OnWarning);
  if (reader.png == nullptr) return failed();
  reader.info = png_create_info_struct(reader.png);
  if (reader.info == nullptr) return failed();
  png_set_read_fn(reader.png, &stream, ReadBytes);

  PngLayout layout;
  if (!ReadHeader(reader.png, reader.info, &layout)) return failed();
  const std::string size = std::to_string(layout.width) + " x " + std::to_string(layout.height) + " pixels";
  if (layout.width > kMaxPngSide || layout.height > kMaxPngSide) {
    error = "the PNG is " + size + "; at most " + std::to_string(kMaxPngSide) + " on a side is supported";
    return false;
  }
  if (layout.rowBytes == 0 || layout.rowBytes != (layout.indexed ? 1 : 4) * std::size_t{layout.width}) {
    error = "cannot decode the PNG: its rows do not decode to 8-bit samples";
    return false;
  }
  try {
    const auto width = static_cast<std::int32_t>(layout.width);
    const auto height = static_cast<std::int32_t>(layout.height);
    gridseek::Bmp24Writer writer(width, height);
    std::optional<Raster> drawn;
    if (width <= kMaxDrawnSide && height <= kMaxDrawnSide) drawn.emplace(width, height);
    const MapTarget map{&writer, drawn ? &*drawn : nullptr};
    const std::uint64_t rowsKept = layout.passes > 1 ? layout.height : 1;
    if (rowsKept > std::numeric_limits<std::size_t>::max() / layout.rowBytes) throw std::length_error("rows");
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(rowsKept) * layout.rowBytes);
    if (!ReadPixels(reader.png, layout, rows.data(), map, stream)) return failed();
    if (layout.passes > 1) {
      for (png_uint_32 y = 0; y < layout.height; ++y)
        if (!ComposeRow(layout, rows.data() + std::size_t{y} * layout.rowBytes, y, map, stream)) return failed();
    }
    bmp = writer.Take();
    picture = std::move(drawn);
  } catch (const std::bad_alloc&) {
    error = "the PNG is " + size + ": not enough memory to decode it";
    return false;
  } catch (const std::length_error&) {
    error = "the PNG is " + size + ": not enough memory to decode it";
    return false;
  }
  for (int i = 0; i < stream.warningCount && i < PngStream::kWarningsKept; ++i)
    warnings.push_back(std::string("the PNG decoder warns: ") + stream.warnings[i]);
  if (stream.warningCount > PngStream::kWarningsKept)
    warnings.push_back("the PNG decoder warns " + std::to_string(stream.warningCount - PngStream::kWarningsKept) +
                       " times more");
  return true;
}

bool WritePng(const std::string& path, const Raster& picture, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width());
  image.height = static_cast<png_uint_32>(picture.height());
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path.c_str(), 0, picture.data(), 0, nullptr) == 0) {
    error = "cannot write " + path + ": " + image.message;
    return false;
  }
  return true;
}

}  // namespace gstool
