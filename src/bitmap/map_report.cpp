/*
 * Turns a BMP file's bytes into what a user is told about them. ReportMap runs the same header
 * checks a load makes, and for a map that loads it derives notes from the pixel geometry about
 * cells that will not read as expected. DescribeMap writes either the reason a load fails or the
 * report, as lines of text. TextOut writes into a caller's fixed buffer that may be too small,
 * while counting the full length the text needs.
 */
#include "bitmap/map_report.h"

#include <cstring>

#include "bitmap/pixel_geometry.h"
#include "common/decimal_digits.h"
#include "common/little_endian.h"

namespace gridseek {
namespace {

// Appends text and numbers to a bounded buffer, counting what it would need.
class TextOut {
 public:
  // A capacity of 0 is allowed: then nothing is ever written to out.
  TextOut(char* out, std::size_t capacity) noexcept : out_(out), capacity_(capacity) {}

  TextOut& operator<<(const char* text) noexcept {
    for (; *text != '\0'; ++text) Put(*text);
    return *this;
  }
  TextOut& operator<<(std::uint64_t value) noexcept {
    for (const char digit : DecimalDigits(value)) Put(digit);
    return *this;
  }
  TextOut& operator<<(std::int64_t value) noexcept {
    if (value < 0) {
      Put('-');
      // Negates in unsigned arithmetic, so INT64_MIN prints as 9223372036854775808 without the
      // overflow that -value would give.
      return *this << (~static_cast<std::uint64_t>(value) + 1);
    }
    return *this << static_cast<std::uint64_t>(value);
  }

  std::size_t Finish() noexcept {
    // The terminator goes right after the text when it fits, else in the last byte. Example:
    // capacity 4 and text "abcdef" store "abc" and 0, and 6 is returned.
    if (capacity_ != 0) out_[length_ < capacity_ ? length_ : capacity_ - 1] = '\0';
    return length_;
  }

 private:
  void Put(char c) noexcept {
    // Stops one byte short of capacity, keeping room for the terminator.
    if (length_ + 1 < capacity_) out_[length_] = c;
    ++length_;
  }

  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

bool StartsWith(std::span<const std::uint8_t> file, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return file.size() >= n && std::memcmp(file.data(), prefix, n) == 0;
}

// Pictures people hand over instead of a BMP, named so they know what to do.
const char* OtherFormat(std::span<const std::uint8_t> file) {
  if (StartsWith(file, "\x89PNG")) return "a PNG picture";
  if (StartsWith(file, "\xFF\xD8\xFF")) return "a JPEG picture";
  if (StartsWith(file, "GIF8")) return "a GIF picture";
  // The size test is needed because StartsWith has only ensured 4 bytes, and "WEBP" lies at bytes
  // 8 to 11.
  if (StartsWith(file, "RIFF") && file.size() >= 12 && std::memcmp(file.data() + 8, "WEBP", 4) == 0)
    return "a WebP picture";
  return nullptr;
}

void DescribeProblem(std::span<const std::uint8_t> file, const BmpHeader& h, HeaderProblem problem, TextOut& out) {
  switch (problem) {
    case HeaderProblem::none: break;
    case HeaderProblem::tooShort:
      if (file.empty()) {
        out << "it is empty";
      } else {
        // Here the size is 1 to 53.
        out << "it is only " << std::uint64_t{file.size()} << " bytes long (a BMP file needs at least 54)";
      }
      break;
    case HeaderProblem::notBm:
      if (const char* other = OtherFormat(file)) {
        out << "it is " << other << ", not a BMP file (convert it to BMP first)";
      } else {
        out << "it does not start with \"BM\"";
      }
      break;
    case HeaderProblem::sizeBeyondLength:
      // bfSize is not kept in the header, so it is read again; the length check has already
      // ensured 54 bytes.
      out << "it is cut off: its header says " << std::uint64_t{ReadLittleEndian32(file.data() + 2)}
          << " bytes (bfSize), but only " << std::uint64_t{file.size()} << " are there";
      break;
    case HeaderProblem::unsupportedHeader:
      out << "its info header is " << std::uint64_t{h.info.biSize} << " bytes (only 40 and 12 are supported)";
      break;
    case HeaderProblem::unsupportedDepth:
      out << "it has " << std::uint64_t{h.info.biBitCount} << " bits per pixel (supported: 1, 4, 8, 16, 24, 32)";
      break;
    case HeaderProblem::tableBeyondFile:
      out << "its colour table (" << std::uint64_t{h.colourCount} << " entries) does not fit in the file";
      break;
    case HeaderProblem::noPixelBytes:
      out << "its bfOffBits (" << h.pixelOffset << ") leaves no pixel bytes";
      break;
    case HeaderProblem::compressed:
      out << "it is compressed (biCompression " << std::uint64_t{h.info.biCompression} << "; only 0 is supported)";
      break;
  }
}

}  // namespace

MapReport ReportMap(std::span<const std::uint8_t> file) noexcept {
  MapReport report;
  BmpHeader h;
  // Width, height and bit count are copied even on failure: they are what CheckBmpHeader read
  // before the failing check, or 0.
  report.problem = CheckBmpHeader(file, h);
  report.width = h.info.biWidth;
  report.height = h.info.biHeight;
  report.bitsPerPixel = h.info.biBitCount;
  if (report.problem != HeaderProblem::none) return report;

  const PixelGeometry geometry(h.info, h.pixelBytes);
  report.addressableRows = geometry.AddressableRows();
  if (h.info.biHeight < 0) report.Add(MapNote::topRowFirst);
  if (h.info.biWidth == 0 || h.info.biHeight == 0) report.Add(MapNote::noPixels);
  if (h.info.biBitCount == 16) report.Add(MapNote::sixteenBits);
  // Only for positive sides. The note is added when fewer rows than the height are addressable, or
  // when row height - 1 has fewer addressable pixels than the width.
  if (h.info.biWidth > 0 && h.info.biHeight > 0 &&
      (report.addressableRows < static_cast<std::uint64_t>(h.info.biHeight) ||
       geometry.AddressablePixelsInRow(static_cast<std::uint64_t>(h.info.biHeight) - 1) <
           static_cast<std::uint64_t>(h.info.biWidth)))
    report.Add(MapNote::shortPixelArea);
  return report;
}

std::size_t DescribeMap(std::span<const std::uint8_t> file, char* out, std::size_t capacity) noexcept {
  TextOut text(out, capacity);
  BmpHeader h;
  const HeaderProblem problem = CheckBmpHeader(file, h);
  // A failing map gets only the reason, with no "ok" line.
  if (problem != HeaderProblem::none) {
    DescribeProblem(file, h, problem, text);
    return text.Finish();
  }
  // Runs the header checks a second time, through ReportMap, to get the notes.
  const MapReport report = ReportMap(file);
  text << "ok " << std::int64_t{report.width} << " " << std::int64_t{report.height} << " "
       << std::uint64_t{report.bitsPerPixel};
  if (report.Has(MapNote::topRowFirst))
    text << "\nthe map is stored top row first (negative height): the library reads every cell as black";
  if (report.Has(MapNote::noPixels)) text << "\nthe map has no pixels: every cell reads as black";
  if (report.Has(MapNote::sixteenBits))
    text << "\nthe map has 16 bits per pixel: no cell reads as white, so none is passable";
  if (report.Has(MapNote::shortPixelArea))
    text << "\nthe file ends before its last pixel: the cells it does not hold read as black";
  return text.Finish();
}

}  // namespace gridseek
