// The search library's words: every status code and its text, the version,
// and gridseek_describe_map's buffer handling (length, cut, terminating 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gridseek.h"
#include "gridseek_search.h"
#include "support/bmp_writer.h"

namespace {

struct StatusText {
  int status;
  const char* text;
};

// Hosts show these texts to their users.
const StatusText kStatusTexts[] = {
    {GRIDSEEK_OK, "ok"},
    {GRIDSEEK_NOT_FOUND, "not found"},
    {GRIDSEEK_NEAREST_ONLY, "the goal cannot be reached: the path leads to the reached cell nearest it"},
    {GRIDSEEK_MAP_TOO_SHORT, "the map is too short to be a BMP file"},
    {GRIDSEEK_MAP_NOT_BMP, "the map does not start with \"BM\""},
    {GRIDSEEK_MAP_CUT_OFF, "the map is cut off: its header says it is longer"},
    {GRIDSEEK_MAP_UNSUPPORTED_HEADER, "the map's info header is not 40 or 12 bytes"},
    {GRIDSEEK_MAP_UNSUPPORTED_DEPTH, "the map's bits per pixel are not 1, 4, 8, 16, 24 or 32"},
    {GRIDSEEK_MAP_TABLE_BEYOND_FILE, "the map's colour table does not fit in it"},
    {GRIDSEEK_MAP_NO_PIXEL_BYTES, "the map has no pixel bytes"},
    {GRIDSEEK_MAP_COMPRESSED, "the map is compressed"},
    {GRIDSEEK_INVALID_ARGUMENT, "invalid argument"},
    {GRIDSEEK_OUTSIDE_MAP, "the position is outside the map"},
    {GRIDSEEK_NOT_STORABLE, "the map's palette cannot store that colour"},
    {GRIDSEEK_BROKEN_TREE, "the parent directions do not lead back to the start"},
    {GRIDSEEK_OUT_OF_MEMORY, "out of memory"},
};

// Each listed code must give a non-null text equal to the table's, differ from every other code's
// text, and come back as the same pointer on a second call.
TEST(SearchLibraryStatus, EveryStatusHasItsOwnText) {
  std::set<std::string> seen;
  for (const StatusText& entry : kStatusTexts) {
    SCOPED_TRACE(entry.status);
    const char* text = gridseek_status_text(entry.status);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, entry.text);
    // insert's second member is false when the text is already in the set, so two codes sharing
    // one text fail here.
    EXPECT_TRUE(seen.insert(text).second) << "two statuses share the text " << text;
    // The same static text every time.
    EXPECT_EQ(gridseek_status_text(entry.status), text);
  }
}

TEST(SearchLibraryStatus, AnswersAreBelowTenAndFailuresFromTenOn) {
  for (const StatusText& entry : kStatusTexts) {
    const bool answer = entry.status == GRIDSEEK_OK || entry.status == GRIDSEEK_NOT_FOUND ||
                        entry.status == GRIDSEEK_NEAREST_ONLY;
    // Only OK, NOT_FOUND and NEAREST_ONLY may be below 10; every other listed code must be 10 or
    // more.
    EXPECT_EQ(entry.status < 10, answer) << entry.status;
  }
}

TEST(SearchLibraryStatus, CodesNotListedAreUnknown) {
  // Values around and between the listed codes, plus both int extremes; each must get the fallback
  // text.
  for (const int status : {-1, 3, 9, 18, 19, 24, 29, 31, 100, INT_MIN, INT_MAX}) {
    EXPECT_STREQ(gridseek_status_text(status), "unknown status") << status;
  }
}

TEST(SearchLibraryStatus, VersionIsTheTwoExportLibrarys) {
  EXPECT_STREQ(gridseek_version(), GRIDSEEK_VERSION_STRING);
}

// The first call, with no buffer, asks only for the length; the second, with length + 1 bytes,
// must return that same length and end the text with a 0 at index length.
std::string Describe(const testbmp::Bytes& file) {
  const std::size_t length = gridseek_describe_map(file.data(), file.size(), nullptr, 0);
  // Filled with 0x7F so that a missing terminator shows up as a wrong byte instead of a stray 0.
  std::vector<char> text(length + 1, '\x7F');
  EXPECT_EQ(gridseek_describe_map(file.data(), file.size(), text.data(), text.size()), length);
  EXPECT_EQ(text[length], '\0');
  return std::string(text.data());
}

TEST(SearchLibraryDescribeMap, LoadingMapGivesOkWidthHeightBits) {
  const testbmp::Bytes file = testbmp::Write(testbmp::Image(7, 3, 24, 0xFFFFFF));
  EXPECT_EQ(Describe(file), "ok 7 3 24");
  // rfind(prefix, 0) == 0 checks only that the text begins with the ok line, so the note after the
  // newline may read anything.
  EXPECT_EQ(Describe(testbmp::Write(testbmp::Image(7, 3, 16))).rfind("ok 7 3 16\n", 0), 0u)
      << "a 16-bit map has a note on its own line";
}

// Every capacity from 0 to past the text: the whole length is answered,
// at most capacity - 1 bytes and a 0 are written, nothing past them.
TEST(SearchLibraryDescribeMap, ShortBufferGetsThePrefixAndTheWholeLength) {
  const std::vector<testbmp::Bytes> files = {
      testbmp::Write(testbmp::Image(7, 3, 16)),   // ok line and a note
      testbmp::Bytes{'B', 'M'},                   // too short
      testbmp::Bytes(60, 0),                      // not BM
  };
  for (const testbmp::Bytes& file : files) {
    const std::string whole = Describe(file);
    ASSERT_FALSE(whole.empty());
    // Runs to two past the text's length, so capacities of exactly length + 1 and larger are
    // covered too.
    for (std::size_t capacity = 0; capacity <= whole.size() + 2; ++capacity) {
      SCOPED_TRACE(testing::Message() << whole << " capacity " << capacity);
      // Larger than any capacity tried, so the bytes past the capacity can be checked as
      // untouched.
      std::vector<char> buffer(whole.size() + 8, '\x7F');
      EXPECT_EQ(gridseek_describe_map(file.data(), file.size(), buffer.data(), capacity), whole.size());
      // Example, for a 2-byte text: capacity 0 writes nothing, 1 writes only the 0, 2 writes one
      // character and the 0, and 3 or more write both characters and the 0.
      const std::size_t written = capacity == 0 ? 0 : std::min(capacity - 1, whole.size());
      EXPECT_EQ(std::string(buffer.data(), written), whole.substr(0, written));
      if (capacity > 0) {
        EXPECT_EQ(buffer[written], '\0');
      }
      // Every byte from the capacity on must still be 0x7F: the call may not write past the room
      // it was given.
      for (std::size_t i = capacity; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x7F') << "byte " << i;
    }
  }
}

TEST(SearchLibraryDescribeMap, NullBytesOfNoSizeIsTheEmptyFile) {
  // A null pointer with size 0 counts as an empty file and must still give some text.
  const std::size_t length = gridseek_describe_map(nullptr, 0, nullptr, 0);
  EXPECT_GT(length, 0u);
  const testbmp::Bytes empty;
  EXPECT_EQ(Describe(empty).size(), length);
  char one = 'x';
  // Capacity 1 holds only the terminator, so the one byte becomes 0 while the whole length is
  // still returned.
  EXPECT_EQ(gridseek_describe_map(nullptr, 0, &one, 1), length);
  EXPECT_EQ(one, '\0');
}

}  // namespace
