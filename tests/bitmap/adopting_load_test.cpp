// The adopting load (which takes over the file's storage) answers every
// read and write exactly as the copying load does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_files.h"

namespace bitmaptest {
namespace {

// Holds every depth pattern and partial-area case, one-field changes to a 2 x 2 24-bit file
// (bfOffBits at offset 10, biSize at 14), and files such as the empty one, so the two loads must
// also agree on whether loading succeeds.
std::vector<std::pair<std::string, Bytes>> Corpus() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const DepthCase& d : kAllDepths) files.emplace_back(Describe(d), PatternFile(d));
  for (PartialCase& c : PartialAreas()) files.emplace_back(c.name, std::move(c.file));
  files.emplace_back("2x2 24-bit", TwoByTwo24());
  files.emplace_back("bfOffBits 0", With32(TwoByTwo24(), 10, 0));
  files.emplace_back("bfOffBits 14", With32(TwoByTwo24(), 10, 14));
  files.emplace_back("negative height", With32(TwoByTwo24(), testbmp::field::biHeight, 0xFFFFFFFEu));
  files.emplace_back("compressed", With32(TwoByTwo24(), testbmp::field::biCompression, 1));
  files.emplace_back("header 108", With32(TwoByTwo24(), 14, 108));
  files.emplace_back("53 bytes", Truncated(TwoByTwo24(), 53));
  files.emplace_back("empty", Bytes());
  {
    testbmp::Image image(2, 1, 8);
    image.palette = {0x000000, 0xFFFFFF};
    // Index 7 points past the two-entry colour table.
    image.at(1, 0) = 7;
    files.emplace_back("index beyond the table", testbmp::Write(image));
  }
  return files;
}

}  // namespace

TEST(BitmapAdoptingLoad, AnswersExactlyAsTheCopyingLoad) {
  for (const auto& [name, file] : Corpus()) {
    SCOPED_TRACE(name);
    位图 copied;
    位图 adopted;
    const bool a = copied.载入数据(View(file));
    const bool b = adopted.载入数据(ToSequence(file));
    ASSERT_EQ(a, b);
    EXPECT_EQ(Text(copied), Text(adopted));
    // At most 8 x 8 picture cells are checked, with a margin of two outside every edge; a map that
    // failed to load still gets a 2 x 2 range, so its reads and writes are compared too.
    const std::int32_t w = a ? std::min(copied.Header().biWidth, 8) : 2;
    const std::int32_t h = a ? std::min(copied.Header().biHeight, 8) : 2;
    const auto compare = [&](const char* when) {
      SCOPED_TRACE(when);
      for (std::int32_t y = -2; y < h + 2; ++y) {
        for (std::int32_t x = -2; x < w + 2; ++x) {
          ASSERT_EQ(copied.ReadPixel(x, y), adopted.ReadPixel(x, y)) << "(" << x << ", " << y << ")";
          ASSERT_EQ(Text(copied), Text(adopted));
        }
      }
    };
    compare("before writing");
    for (std::int32_t y = -1; y < h + 1; ++y) {
      for (std::int32_t x = -1; x < w + 1; ++x) {
        // Writes start one cell outside the picture and alternate two colours in a checkerboard,
        // comparing each result and the text after every write.
        const Colour c = (x + y) % 2 == 0 ? 0xFFFFFFu : 255u;
        ASSERT_EQ(copied.WritePixel(x, y, c), adopted.WritePixel(x, y, c));
        ASSERT_EQ(Text(copied), Text(adopted));
      }
    }
    compare("after writing");
  }
}

}  // namespace bitmaptest
