// Opening maps: the status of each header problem (the same through a copy,
// a borrow, a picture reading and the map report), maps that open without a
// cell, and what a copied and a borrowed map do with the caller's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gridseek_search.h"
#include "support/bmp_writer.h"
#include "support/case_name.h"
#include "support/search_library.h"

namespace {

using testbmp::Bytes;
using testbmp::GetU32;
using testbmp::PutU16;
using testbmp::PutU32;
namespace field = testbmp::field;

// A 6 x 5 24-bit map with a way round a wall and one ore cell.
Bytes Map24() {
  // Rows run top row first as text: the wall covers x 1 to 4 of row 1 and the ore is at (2, 3),
  // the same cells Map8 sets by index.
  return testbmp::Write(testbmp::FromText({
      "......",
      ".####.",
      "......",
      "..B...",
      "......",
  }));
}

// The same cells at 8 bits with a four-entry table (biClrUsed 4).
Bytes Map8() {
  // Every cell starts at index 1, which is white in the table below.
  testbmp::Image image(6, 5, 8, 1);
  // Index 3 (red) is in the table but no cell uses it, so the map carries a four-entry table that
  // is only partly used.
  image.palette = {0x000000, 0xFFFFFF, 0x808080, 0x0000FF};
  for (std::int32_t x = 1; x < 5; ++x) image.at(x, 1) = 2;
  // Index 0 is black, which a picture reading without keys takes as ore.
  image.at(2, 3) = 0;
  return testbmp::Write(image);
}

// The same kind of map with the 12-byte core header, whose bit count sits at offset 24; that is
// why the "12-byte header, 3 bits" case writes there directly rather than through
// field::biBitCount.
Bytes CoreMap24() {
  testbmp::Image image = testbmp::FromText({"....", ".#B.", "...."});
  image.coreHeader = true;
  return testbmp::Write(image);
}

// A base map, one change to its bytes, and the status that every way of opening must give for the
// result.
struct HeaderCase {
  const char* what;
  Bytes (*base)();
  // The change works on the file in place before any open; an empty lambda keeps the map as
  // written.
  std::function<void(Bytes&)> change;
  int expected;
};

// Lets gtest show a failing case by its description instead of dumping the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.what; }

// Where a case has two problems, its status shows which check comes first. Length comes before
// signature, and signature before bfSize against the real length. That comes before header size,
// header size before depth, and pixel offset before compression. A bfSize of 0 or below the length
// is accepted; only one past the bytes is cut off. For "table just fits", (size - 54) / 4 is the
// most 4-byte entries after the 54 header bytes. With biClrUsed 0 at 8 bits, the full 256-entry
// table of 1024 bytes is implied, and that exceeds the file.
const HeaderCase kHeaderCases[] = {
    {"the map as written", Map24, [](Bytes&) {}, GRIDSEEK_OK},
    {"8-bit map as written", Map8, [](Bytes&) {}, GRIDSEEK_OK},
    {"12-byte header as written", CoreMap24, [](Bytes&) {}, GRIDSEEK_OK},
    {"no bytes", Map24, [](Bytes& b) { b.clear(); }, GRIDSEEK_MAP_TOO_SHORT},
    {"53 bytes", Map24, [](Bytes& b) { b.resize(53); }, GRIDSEEK_MAP_TOO_SHORT},
    {"53 bytes, not BM either", Map24, [](Bytes& b) { b.resize(53), b[0] = 'M'; }, GRIDSEEK_MAP_TOO_SHORT},
    {"MB", Map24, [](Bytes& b) { std::swap(b[0], b[1]); }, GRIDSEEK_MAP_NOT_BMP},
    {"bm", Map24, [](Bytes& b) { b[0] = 'b', b[1] = 'm'; }, GRIDSEEK_MAP_NOT_BMP},
    {"not BM and cut off", Map24,
     [](Bytes& b) { b[1] = 'A', PutU32(b, field::bfSize, static_cast<std::uint32_t>(b.size() + 1)); },
     GRIDSEEK_MAP_NOT_BMP},
    {"bfSize one past the bytes", Map24,
     [](Bytes& b) { PutU32(b, field::bfSize, static_cast<std::uint32_t>(b.size() + 1)); }, GRIDSEEK_MAP_CUT_OFF},
    {"bfSize 0xFFFFFFFF", Map24, [](Bytes& b) { PutU32(b, field::bfSize, 0xFFFFFFFF); }, GRIDSEEK_MAP_CUT_OFF},
    {"the last byte cut off", Map24, [](Bytes& b) { b.pop_back(); }, GRIDSEEK_MAP_CUT_OFF},
    {"bfSize 0", Map24, [](Bytes& b) { PutU32(b, field::bfSize, 0); }, GRIDSEEK_OK},
    {"bfSize below the bytes", Map24, [](Bytes& b) { PutU32(b, field::bfSize, 54); }, GRIDSEEK_OK},
    {"cut off with a bad header", Map24,
     [](Bytes& b) { PutU32(b, field::bfSize, 0xFFFF), PutU32(b, field::biSize, 108); }, GRIDSEEK_MAP_CUT_OFF},
    {"info header 0 bytes", Map24, [](Bytes& b) { PutU32(b, field::biSize, 0); }, GRIDSEEK_MAP_UNSUPPORTED_HEADER},
    {"info header 41 bytes", Map24, [](Bytes& b) { PutU32(b, field::biSize, 41); },
     GRIDSEEK_MAP_UNSUPPORTED_HEADER},
    {"info header 108 bytes", Map24, [](Bytes& b) { PutU32(b, field::biSize, 108); },
     GRIDSEEK_MAP_UNSUPPORTED_HEADER},
    {"info header 124 bytes", Map24, [](Bytes& b) { PutU32(b, field::biSize, 124); },
     GRIDSEEK_MAP_UNSUPPORTED_HEADER},
    {"bad header and bad depth", Map24, [](Bytes& b) { PutU32(b, field::biSize, 64), PutU16(b, field::biBitCount, 3); },
     GRIDSEEK_MAP_UNSUPPORTED_HEADER},
    {"0 bits", Map24, [](Bytes& b) { PutU16(b, field::biBitCount, 0); }, GRIDSEEK_MAP_UNSUPPORTED_DEPTH},
    {"2 bits", Map24, [](Bytes& b) { PutU16(b, field::biBitCount, 2); }, GRIDSEEK_MAP_UNSUPPORTED_DEPTH},
    {"5 bits", Map24, [](Bytes& b) { PutU16(b, field::biBitCount, 5); }, GRIDSEEK_MAP_UNSUPPORTED_DEPTH},
    {"48 bits", Map24, [](Bytes& b) { PutU16(b, field::biBitCount, 48); }, GRIDSEEK_MAP_UNSUPPORTED_DEPTH},
    {"12-byte header, 3 bits", CoreMap24, [](Bytes& b) { PutU16(b, 24, 3); }, GRIDSEEK_MAP_UNSUPPORTED_DEPTH},
    {"biClrUsed 2^30", Map24, [](Bytes& b) { PutU32(b, field::biClrUsed, 1u << 30); },
     GRIDSEEK_MAP_TABLE_BEYOND_FILE},
    {"biClrUsed 0xFFFFFFFF", Map24, [](Bytes& b) { PutU32(b, field::biClrUsed, 0xFFFFFFFF); },
     GRIDSEEK_MAP_TABLE_BEYOND_FILE},
    {"8-bit map with the full table implied", Map8, [](Bytes& b) { PutU32(b, field::biClrUsed, 0); },
     GRIDSEEK_MAP_TABLE_BEYOND_FILE},
    {"table just fits", Map24,
     [](Bytes& b) { PutU32(b, field::biClrUsed, static_cast<std::uint32_t>((b.size() - 54) / 4)); }, GRIDSEEK_OK},
    {"table one entry past", Map24,
     [](Bytes& b) { PutU32(b, field::biClrUsed, static_cast<std::uint32_t>((b.size() - 54) / 4 + 1)); },
     GRIDSEEK_MAP_TABLE_BEYOND_FILE},
    {"bfOffBits at the end", Map24,
     [](Bytes& b) { PutU32(b, field::bfOffBits, static_cast<std::uint32_t>(b.size())); },
     GRIDSEEK_MAP_NO_PIXEL_BYTES},
    {"bfOffBits 0xFFFFFFFF", Map24, [](Bytes& b) { PutU32(b, field::bfOffBits, 0xFFFFFFFF); },
     GRIDSEEK_MAP_NO_PIXEL_BYTES},
    {"bfOffBits at the last byte", Map24,
     [](Bytes& b) { PutU32(b, field::bfOffBits, static_cast<std::uint32_t>(b.size() - 1)); }, GRIDSEEK_OK},
    {"bfOffBits 0", Map24, [](Bytes& b) { PutU32(b, field::bfOffBits, 0); }, GRIDSEEK_OK},
    {"no pixel bytes and compressed", Map24,
     [](Bytes& b) { PutU32(b, field::bfOffBits, 0xFFFFFFFF), PutU32(b, field::biCompression, 1); },
     GRIDSEEK_MAP_NO_PIXEL_BYTES},
    {"run-length 8", Map8, [](Bytes& b) { PutU32(b, field::biCompression, 1); }, GRIDSEEK_MAP_COMPRESSED},
    {"bit fields", Map24, [](Bytes& b) { PutU32(b, field::biCompression, 3); }, GRIDSEEK_MAP_COMPRESSED},
    {"compression 0xFFFFFFFF", Map24, [](Bytes& b) { PutU32(b, field::biCompression, 0xFFFFFFFF); },
     GRIDSEEK_MAP_COMPRESSED},
    {"width 0", Map24, [](Bytes& b) { PutU32(b, field::biWidth, 0); }, GRIDSEEK_OK},
    {"height 0", Map24, [](Bytes& b) { PutU32(b, field::biHeight, 0); }, GRIDSEEK_OK},
    {"rows top row first", Map24, [](Bytes& b) { PutU32(b, field::biHeight, static_cast<std::uint32_t>(-5)); },
     GRIDSEEK_OK},
    {"0 planes", Map24, [](Bytes& b) { PutU16(b, field::biPlanes, 0); }, GRIDSEEK_OK},
    {"a picture far larger than its pixel area", Map24, [](Bytes& b) { PutU32(b, field::biHeight, 0x7FFFFFFF); },
     GRIDSEEK_OK},
};

// The fixture holds no state; each case is taken from GetParam.
class SearchLibraryMapOpen : public testing::TestWithParam<HeaderCase> {};

// Every way of opening gives the header's status, and a null map with it.
TEST_P(SearchLibraryMapOpen, EveryWayOfOpeningGivesTheHeadersStatus) {
  const HeaderCase& c = GetParam();
  Bytes file = c.base();
  c.change(file);
  // Runs one way of opening and checks three things: the status, that the map is null exactly when
  // the status is an error, and that a map that did open is closed.
  const auto open = [&](const char* how, const std::function<int(gridseek_map**)>& call) {
    // A non-null dummy that is never dereferenced, so the check below shows that a refused open
    // writes null rather than leaving the out-pointer untouched.
    gridseek_map* map = reinterpret_cast<gridseek_map*>(std::uintptr_t{0x40});
    const int status = call(&map);
    // gridseek_status_text puts the status's words in the failure message.
    EXPECT_EQ(status, c.expected) << how << ": " << gridseek_status_text(status);
    EXPECT_EQ(map == nullptr, status != GRIDSEEK_OK) << how;
    if (status == GRIDSEEK_OK) gridseek_map_close(map);
  };
  // An empty vector's data() may or may not be null, so the "no bytes" case passes an explicit
  // null pointer with size 0.
  const void* bytes = file.empty() ? nullptr : file.data();
  open("copy", [&](gridseek_map** m) { return gridseek_map_open(bytes, file.size(), GRIDSEEK_MAP_COPY, m); });
  // Borrow is tried only with real bytes; the copy and read paths still get the null pointer.
  if (bytes != nullptr) {
    open("borrow", [&](gridseek_map** m) { return gridseek_map_open(file.data(), file.size(), GRIDSEEK_MAP_BORROW, m); });
  }
  // No keys, tolerance 0 and clearance 0: the exact rule.
  open("open_read", [&](gridseek_map** m) { return gridseek_map_open_read(bytes, file.size(), nullptr, 0, 0, 0, m); });
  open("open_read with options", [&](gridseek_map** m) {
    // A key is three words (colour, tolerance, kind): here, red within 3 in every channel reads as
    // ore.
    const std::uint32_t key[3] = {0x0000FF, 3, GRIDSEEK_ORE};
    // One key, tolerance 20 and clearance 1 are all valid options, so only the header can make
    // this open fail.
    return gridseek_map_open_read(bytes, file.size(), key, 1, 20, 1, m);
  });

  char text[200];
  // The report's status is not checked; its text must begin with "ok " exactly when the case is
  // expected to open.
  gridseek_describe_map(bytes, file.size(), text, sizeof text);
  EXPECT_EQ(std::strncmp(text, "ok ", 3) == 0, c.expected == GRIDSEEK_OK) << text;
}

INSTANTIATE_TEST_SUITE_P(Headers, SearchLibraryMapOpen, testing::ValuesIn(kHeaderCases),
                         testcase::NameOf<HeaderCase>);

// ---------------------------------------------------------------------------
// Maps that open without a readable cell: every position reads black, as a
// map that does not load does for the two exports.

struct CellessCase {
  const char* what;
  std::function<void(Bytes&)> change;
  // The start is (0, 0). The picture keeps width 6 and height 5 when planes are 0 or the pixel
  // area is short, so the start is counted. With width or height 0, or a negative height, the
  // stated size has no cell.
  std::uint64_t reachedFromOrigin;  // the start counts when it lies in the picture
};

void PrintTo(const CellessCase& c, std::ostream* out) { *out << c.what; }

// Each change here opens with GRIDSEEK_OK in kHeaderCases, yet leaves no pixel that can be read.
const CellessCase kCellessCases[] = {
    {"width 0", [](Bytes& b) { PutU32(b, field::biWidth, 0); }, 0},
    {"height 0", [](Bytes& b) { PutU32(b, field::biHeight, 0); }, 0},
    {"rows top row first", [](Bytes& b) { PutU32(b, field::biHeight, static_cast<std::uint32_t>(-5)); }, 0},
    {"0 planes", [](Bytes& b) { PutU16(b, field::biPlanes, 0); }, 1},
    {"pixel area of two bytes", [](Bytes& b) { PutU32(b, field::bfOffBits, static_cast<std::uint32_t>(b.size() - 2)); },
     1},
};

class SearchLibraryCellessMap : public testing::TestWithParam<CellessCase> {};

TEST_P(SearchLibraryCellessMap, ReadsBlackEverywhereAndStillAnswers) {
  const CellessCase& c = GetParam();
  Bytes file = Map24();
  c.change(file);
  // A copy of the borrowed bytes, to show below that refused writes changed nothing in them.
  const Bytes before = file;
  testsearch::Map map(file, GRIDSEEK_MAP_BORROW);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  testsearch::Searcher searcher;

  // Two corners and the ore cell of the 6 x 5 map as written, and one position left of it; all are
  // refused alike.
  for (const auto& [x, y] : std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {5, 4}, {2, 3}, {-1, 0}}) {
    // Seeded with a non-zero colour, so the check shows that a refused read still writes black.
    std::uint32_t colour = 0x123456;
    EXPECT_EQ(gridseek_map_get_pixel(map.get(), x, y, &colour), GRIDSEEK_OUTSIDE_MAP);
    EXPECT_EQ(colour, 0u);
    EXPECT_EQ(gridseek_map_set_pixel(map.get(), x, y, 0xFFFFFF), GRIDSEEK_OUTSIDE_MAP);
  }
  EXPECT_EQ(file, before) << "a refused write changed the bytes";

  using testsearch::Cells;
  // With no cells, a search from the start to itself still succeeds.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 0, 0), std::make_pair(GRIDSEEK_OK, Cells{{0, 0}, {0, 0}}));
  // Every other goal is unreachable.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 1, 0), std::make_pair(GRIDSEEK_NOT_FOUND, Cells{}));
  // With GRIDSEEK_NEAREST, the start comes back as the nearest cell, with the status that marks it
  // as not the goal.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 1, 0, GRIDSEEK_NEAREST),
            std::make_pair(GRIDSEEK_NEAREST_ONLY, Cells{{0, 0}, {0, 0}}));
  // The first neighbour (lower left) reads black.
  std::int32_t hit[3] = {9, 9, 9};
  // hit is seeded with 9s, so the check shows that all three slots are written.
  EXPECT_EQ(gridseek_find_ore(searcher.get(), map.get(), 3, 2, hit), GRIDSEEK_OK);
  EXPECT_EQ(std::vector<std::int32_t>(hit, hit + 3), (std::vector<std::int32_t>{3, 2, 1}));

  // Arrays for the picture as the header states it, which may have no cell.
  std::int32_t width = 0, height = 0;
  // The reported size is the header's, and it may be 0 or negative; the bit count is not asked
  // for.
  gridseek_map_size(map.get(), &width, &height, nullptr);
  // A non-positive side gives 0 cells. The product is taken in size_t, so large sides cannot
  // overflow int.
  const std::size_t cells = width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
  // One guard element past the cells, with values the search would never write there.
  std::vector<std::int32_t> depth(cells + 1, 777);
  std::vector<std::uint8_t> parent(cells + 1, 99);
  std::uint64_t reached = 99;
  EXPECT_EQ(gridseek_search_tree(searcher.get(), map.get(), 0, 0, GRIDSEEK_TREE_PATH, depth.data(), parent.data(),
                                 &reached),
            GRIDSEEK_OK);
  EXPECT_EQ(reached, c.reachedFromOrigin);
  for (std::size_t i = 0; i < cells; ++i) {
    // Only the start has depth 0, the others -1; parent is 0 for every cell.
    EXPECT_EQ(depth[i], i == 0 ? 0 : -1) << i;
    EXPECT_EQ(parent[i], 0) << i;
  }
  EXPECT_EQ(depth[cells], 777) << "a write past the picture's cells";
  EXPECT_EQ(parent[cells], 99) << "a write past the picture's cells";
}

INSTANTIATE_TEST_SUITE_P(Maps, SearchLibraryCellessMap, testing::ValuesIn(kCellessCases),
                         testcase::NameOf<CellessCase>);

// ---------------------------------------------------------------------------
// Copy and borrow

// A corridor closed by one wall cell, (2, 0), whose bytes the caller can reach.
Bytes Corridor() { return testbmp::Write(testbmp::FromText({"..#.."})); }
// Cell (2, 0) is 3 bytes per 24-bit pixel times x = 2 past the pixel data. The picture has one
// row, so that row starts at bfOffBits.
std::size_t WallByte(const Bytes& file) { return GetU32(file, field::bfOffBits) + 3 * 2; }

TEST(SearchLibraryMapBorrow, TheMapReadsAndWritesTheCallersBytes) {
  Bytes file = Corridor();
  testsearch::Map map(file, GRIDSEEK_MAP_BORROW);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  std::size_t size = 0;
  // A borrowed map hands back the caller's own pointer and length.
  EXPECT_EQ(gridseek_map_bytes(map.get(), &size), file.data());
  EXPECT_EQ(size, file.size());
  testsearch::Searcher searcher;
  // The wall at (2, 0) closes the only row.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 4, 0).first, GRIDSEEK_NOT_FOUND);

  // The caller opens the wall between queries: the next query walks through.
  const std::size_t wall = WallByte(file);
  // Writing white into the caller's bytes opens the wall; the borrowed map sees it with no further
  // call.
  std::memset(file.data() + wall, 0xFF, 3);
  // The path from (0, 0) to (4, 0) holds all five cells of the row.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 4, 0).second.size(), 5u);
  std::uint32_t colour = 0;
  EXPECT_EQ(gridseek_map_get_pixel(map.get(), 2, 0, &colour), GRIDSEEK_OK);
  EXPECT_EQ(colour, 0xFFFFFFu);

  // The map closes it again in the caller's bytes, blue 0x12 green 0x34 red 0x56.
  EXPECT_EQ(gridseek_map_set_pixel(map.get(), 2, 0, 0x123456), GRIDSEEK_OK);
  EXPECT_EQ(file[wall], 0x12);
  EXPECT_EQ(file[wall + 1], 0x34);
  EXPECT_EQ(file[wall + 2], 0x56);
  // A colour that is not white blocks again under the map's rule.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 4, 0).first, GRIDSEEK_NOT_FOUND);
}

TEST(SearchLibraryMapCopy, TheMapKeepsItsOwnBytes) {
  // Held through unique_ptr, so the caller's bytes can be freed while the map is still in use.
  auto file = std::make_unique<Bytes>(Corridor());
  const Bytes original = *file;
  testsearch::Map map(*file, GRIDSEEK_MAP_COPY);
  ASSERT_EQ(map.status(), GRIDSEEK_OK);
  std::size_t size = 0;
  const std::uint8_t* own = gridseek_map_bytes(map.get(), &size);
  // The copy has its own storage, equal to the file at open time.
  EXPECT_NE(own, file->data());
  EXPECT_EQ(Bytes(own, own + size), original);

  // The caller's changes are not seen, and the map's are not the caller's.
  const std::size_t wall = WallByte(*file);
  // The wall opens only in the caller's bytes.
  std::memset(file->data() + wall, 0xFF, 3);
  testsearch::Searcher searcher;
  // The copy still holds the wall, so no path is found.
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 4, 0).first, GRIDSEEK_NOT_FOUND);
  EXPECT_EQ(gridseek_map_set_pixel(map.get(), 1, 0, 0), GRIDSEEK_OK);
  // Cell (1, 0) is white in the caller's file; it stays 0xFF after the copy writes black there.
  EXPECT_EQ((*file)[wall - 3], 0xFF) << "the copy wrote to the caller's bytes";

  // The caller's bytes may go at once.
  file.reset();
  // Both cells are written white in the copy after the caller's buffer is gone: (1, 0) again, and
  // the wall at (2, 0).
  EXPECT_EQ(gridseek_map_set_pixel(map.get(), 1, 0, 0xFFFFFF), GRIDSEEK_OK);
  EXPECT_EQ(gridseek_map_set_pixel(map.get(), 2, 0, 0xFFFFFF), GRIDSEEK_OK);
  EXPECT_EQ(searcher.FindPath(map, 0, 0, 4, 0).second.size(), 5u);
  // Writes do not change the length of the copy's bytes.
  EXPECT_EQ(map.CurrentBytes().size(), original.size());
}

// Two maps of one file, one borrowing it and one copying it, go their own ways.
TEST(SearchLibraryMapCopy, ACopyAndABorrowOfOneFileAreIndependent) {
  Bytes file = Corridor();
  testsearch::Map borrowed(file, GRIDSEEK_MAP_BORROW);
  // The copy is taken before the borrowed map writes, so it keeps the wall; taken after the write,
  // it would copy the open cell.
  testsearch::Map copied(file, GRIDSEEK_MAP_COPY);
  // The write goes into the file itself, through the borrowed map.
  ASSERT_EQ(gridseek_map_set_pixel(borrowed.get(), 2, 0, 0xFFFFFF), GRIDSEEK_OK);
  testsearch::Searcher searcher;
  EXPECT_EQ(searcher.FindPath(borrowed, 0, 0, 4, 0).first, GRIDSEEK_OK);
  EXPECT_EQ(searcher.FindPath(copied, 0, 0, 4, 0).first, GRIDSEEK_NOT_FOUND);
}

}  // namespace

// ---------------------------------------------------------------------------
// The notes a map carries: each from the smallest header change that causes
// it, none on an ordinary map.

Bytes BlackAndWhite1() {
  // A 6 x 3 1-bit map, white but for one black cell at (2, 1).
  testbmp::Image image(6, 3, 1, 1);
  image.palette = {0x000000, 0xFFFFFF};
  image.at(2, 1) = 0;
  return testbmp::Write(image);
}

// A 4 x 3 16-bit map with every cell set to 0x7FFF.
Bytes Map16() { return testbmp::Write(testbmp::Image(4, 3, 16, 0x7FFF)); }

struct NotesCase {
  const char* what;
  Bytes (*base)();
  std::function<void(Bytes&)> change;
  // The bits of the GRIDSEEK_NOTE_ values the map must report, 0 for none.
  std::uint32_t notes;
};

void PrintTo(const NotesCase& c, std::ostream* out) { *out << c.what; }

// Each case differs from an ordinary map by one header field or by its base map. A height of 6
// with five rows of bytes still opens, and it is noted as a short pixel area.
const NotesCase kNotesCases[] = {
    {"24-bit map as written", Map24, [](Bytes&) {}, 0},
    {"8-bit map with a red entry", Map8, [](Bytes&) {}, 0},
    {"12-byte header", CoreMap24, [](Bytes&) {}, 0},
    {"rows top row first", Map24, [](Bytes& b) { PutU32(b, field::biHeight, static_cast<std::uint32_t>(-5)); },
     GRIDSEEK_NOTE_TOP_ROW_FIRST},
    {"width 0", Map24, [](Bytes& b) { PutU32(b, field::biWidth, 0); }, GRIDSEEK_NOTE_NO_CELLS},
    {"height 0", Map24, [](Bytes& b) { PutU32(b, field::biHeight, 0); }, GRIDSEEK_NOTE_NO_CELLS},
    {"16 bits", Map16, [](Bytes&) {}, GRIDSEEK_NOTE_SIXTEEN_BITS},
    {"pixel area of two bytes", Map24,
     [](Bytes& b) { PutU32(b, field::bfOffBits, static_cast<std::uint32_t>(b.size() - 2)); },
     GRIDSEEK_NOTE_SHORT_PIXEL_AREA},
    {"height past the pixel area", Map24, [](Bytes& b) { PutU32(b, field::biHeight, 6); },
     GRIDSEEK_NOTE_SHORT_PIXEL_AREA},
    {"black and white palette: black is nearest red", BlackAndWhite1, [](Bytes&) {},
     GRIDSEEK_NOTE_ORE_MARKS_READ_BLACK},
};

class SearchLibraryMapNotes : public testing::TestWithParam<NotesCase> {};

TEST_P(SearchLibraryMapNotes, EachHeaderGivesItsNotes) {
  const NotesCase& c = GetParam();
  Bytes file = c.base();
  c.change(file);
  for (const unsigned how : {GRIDSEEK_MAP_COPY, GRIDSEEK_MAP_BORROW}) {
    // Declared before the map, so the borrowed bytes outlive it; each mode gets its own copy of
    // the file.
    Bytes bytes = file;
    testsearch::Map map(bytes, how);
    ASSERT_EQ(map.status(), GRIDSEEK_OK);
    // Notes depend on the header alone, so copy and borrow must agree.
    EXPECT_EQ(gridseek_map_notes(map.get()), c.notes) << (how == GRIDSEEK_MAP_COPY ? "copy" : "borrow");
  }
}

INSTANTIATE_TEST_SUITE_P(Headers, SearchLibraryMapNotes, testing::ValuesIn(kNotesCases), testcase::NameOf<NotesCase>);

// A null map is answered with 0 notes rather than refused.
TEST(SearchLibraryMapNotes, NoMapHasNoNotes) { EXPECT_EQ(gridseek_map_notes(nullptr), 0u); }
