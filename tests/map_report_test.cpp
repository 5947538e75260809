// The map report in words, as hosts show and parse it: the line for each
// reason a map does not load, "ok WIDTH HEIGHT BITS" and a line per note for
// one that loads, the note bits, and the text cut at the buffer's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bitmap/map_report.h"
#include "support/bmp_writer.h"

namespace {

using testbmp::Bytes;

// Asks DescribeMap twice: first with no buffer to learn the text's length, then with a buffer one
// byte longer, pre-filled with '?'. It expects the same length back and a terminator in the last
// byte. For "ok 2 2 24" the length is 9, so the buffer holds 10.
std::string Described(const Bytes& file) {
  const std::size_t length = gridseek::DescribeMap(file, nullptr, 0);
  std::string text(length + 1, '?');
  EXPECT_EQ(gridseek::DescribeMap(file, text.data(), text.size()), length);
  EXPECT_EQ(text.back(), '\0');
  text.pop_back();
  return text;
}

// 54 header bytes plus two rows of 6 pixel bytes, each padded to 8, make 70 bytes. The bfSize and
// bfOffBits cases below rely on that total.
Bytes TwoByTwo24() { return testbmp::Write(testbmp::Image(2, 2, 24, 0xFFFFFF)); }

// Takes the file by value, so each case edits its own fresh copy. Offsets 2, 10 and 14 are the
// standard BMP positions of bfSize, bfOffBits and the info header size.
Bytes With32(Bytes b, std::size_t at, std::uint32_t v) {
  testbmp::PutU32(b, at, v);
  return b;
}

// notes is the bit set that ReportMap is expected to put in MapReport::notes.
struct Case {
  std::string name;
  std::function<Bytes()> file;
  std::string text;
  std::uint32_t notes;
};

// Each note starts with a newline so that it forms its own line after "ok ...". The bits are 1 for
// top row first, 2 for no pixels, 4 for 16 bits and 8 for a short pixel area; combined cases
// expect sums such as 3 and 12.
const std::string kTopRowFirst =
    "\nthe map is stored top row first (negative height): the library reads every cell as black";
const std::string kNoPixels = "\nthe map has no pixels: every cell reads as black";
const std::string kSixteenBits = "\nthe map has 16 bits per pixel: no cell reads as white, so none is passable";
const std::string kShortPixelArea = "\nthe file ends before its last pixel: the cells it does not hold read as black";

TEST(MapReport, WordsAndNotesForEachKindOfMap) {
  const std::vector<Case> cases = {
      {"empty", [] { return Bytes(); }, "it is empty", 0},
      {"10 bytes", [] { return Bytes(10, 'B'); }, "it is only 10 bytes long (a BMP file needs at least 54)", 0},
      {"PNG",
       [] {
         // 60 bytes, more than the 54 a BMP needs, so only the signature separates this file from
         // a BMP.
         Bytes b(60, 0);
         const char signature[] = "\x89PNG\r\n\x1A\n";
         for (std::size_t i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(signature[i]);
         return b;
       },
       "it is a PNG picture, not a BMP file (convert it to BMP first)", 0},
      {"no BM", [] { return Bytes(60, 'x'); }, "it does not start with \"BM\"", 0},
      {"bfSize beyond the length", [] { return With32(TwoByTwo24(), 2, 71); },
       "it is cut off: its header says 71 bytes (bfSize), but only 70 are there", 0},
      {"108-byte header", [] { return With32(TwoByTwo24(), 14, 108); },
       "its info header is 108 bytes (only 40 and 12 are supported)", 0},
      {"2 bits",
       [] {
         Bytes b = TwoByTwo24();
         testbmp::PutU16(b, testbmp::field::biBitCount, 2);
         return b;
       },
       "it has 2 bits per pixel (supported: 1, 4, 8, 16, 24, 32)", 0},
      {"table beyond the file", [] { return With32(TwoByTwo24(), testbmp::field::biClrUsed, 256); },
       "its colour table (256 entries) does not fit in the file", 0},
      {"bfOffBits at the end", [] { return With32(TwoByTwo24(), 10, 70); }, "its bfOffBits (70) leaves no pixel bytes",
       0},
      {"compressed", [] { return With32(TwoByTwo24(), testbmp::field::biCompression, 1); },
       "it is compressed (biCompression 1; only 0 is supported)", 0},
      {"2 x 2, 24 bits", TwoByTwo24, "ok 2 2 24", 0},
      {"negative height", [] { return With32(TwoByTwo24(), testbmp::field::biHeight, static_cast<std::uint32_t>(-2)); },
       "ok 2 -2 24" + kTopRowFirst, 1},
      {"width -2^31", [] { return With32(TwoByTwo24(), testbmp::field::biWidth, 0x80000000u); },
       "ok -2147483648 2 24", 0},
      {"width 0", [] { return With32(TwoByTwo24(), testbmp::field::biWidth, 0); }, "ok 0 2 24" + kNoPixels, 2},
      {"negative height, width 0",
       [] { return With32(With32(TwoByTwo24(), testbmp::field::biHeight, static_cast<std::uint32_t>(-2)),
                       testbmp::field::biWidth, 0);
       },
       "ok 0 -2 24" + kTopRowFirst + kNoPixels, 3},
      {"16 bits", [] { return testbmp::Write(testbmp::Image(1, 1, 16)); }, "ok 1 1 16" + kSixteenBits, 4},
      {"cut in the last row",
       [] {
         // bfSize 0 keeps the cut from being reported as a bfSize mismatch. Resizing from 70 to 66
         // leaves 12 pixel bytes: the first row's 8 and 4 of the last row.
         Bytes b = With32(TwoByTwo24(), 2, 0);
         b.resize(66);
         return b;
       },
       "ok 2 2 24" + kShortPixelArea, 8},
      {"16 bits, cut in the last row",
       [] {
         // A 2-pixel row at 16 bits is 4 bytes with no padding, so dropping one byte cuts into the
         // last pixel.
         Bytes b = With32(testbmp::Write(testbmp::Image(2, 2, 16)), 2, 0);
         b.resize(b.size() - 1);
         return b;
       },
       "ok 2 2 16" + kSixteenBits + kShortPixelArea, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.file();
    EXPECT_EQ(Described(file), c.text);
    const gridseek::MapReport report = gridseek::ReportMap(file);
    // The structured report and the text must agree: no problem exactly when the text starts with
    // "ok ".
    EXPECT_EQ(report.problem == gridseek::HeaderProblem::none, c.text.starts_with("ok "));
    EXPECT_EQ(report.notes, c.notes);
  }
}

TEST(MapReport, TextIsCutAtTheBufferAndItsWholeLengthReturned) {
  const Bytes file = testbmp::Write(testbmp::Image(1, 1, 16));
  const std::string whole = "ok 1 1 16" + kSixteenBits;
  // Capacities 9 and 10 straddle the 9 characters of "ok 1 1 16"; whole.size() + 1 is an exact
  // fit, and capacity 1 leaves room only for the terminator.
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{2}, std::size_t{9}, std::size_t{10}, whole.size(),
                                     whole.size() + 1, whole.size() + 2}) {
    SCOPED_TRACE(capacity);
    std::string buffer(capacity + 1, '#');
    EXPECT_EQ(gridseek::DescribeMap(file, buffer.data(), capacity), whole.size());
    // For capacity 10, kept is 9: "ok 1 1 16", then '\0' at index 9. For whole.size() + 2, two '#'
    // must survive after the terminator.
    const std::size_t kept = std::min(capacity - 1, whole.size());
    EXPECT_EQ(buffer.substr(0, kept), whole.substr(0, kept));
    EXPECT_EQ(buffer[kept], '\0');
    EXPECT_EQ(buffer.substr(kept + 1), std::string(capacity - kept, '#'));  // nothing written past the terminator
  }
  // Even with no buffer, the return value is the whole length, which is what Described relies on.
  EXPECT_EQ(gridseek::DescribeMap(file, nullptr, 0), whole.size());
}

}  // namespace
