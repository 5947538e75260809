// gridseek_picture_demo: what a BMP picture reads as, and the waypoints of a
// searched path, computed by the library's own code, for the pictures of
// docs/map-format.md (scripts/make-reading-pictures.py draws them).
//
//   gridseek_picture_demo read IN.bmp OUT.bmp TOLERANCE CLEARANCE [--key RRGGBB TOLERANCE floor|ore|wall]...
//       writes the 24-bit map IN.bmp reads as to OUT.bmp
//   gridseek_picture_demo waypoints MAP.bmp SX SY GX GY
//       prints the path from (SX, SY) to (GX, GY) and its waypoints, one line
//       each: "path x,y x,y ...", "waypoints x,y ..."

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/bmp_view.h"
#include "bitmap/picture_reading.h"
#include "search/path_search.h"
#include "search/waypoints.h"

namespace {

// Reads the whole file as bytes; any open failure ends the program with status 1.
std::vector<std::uint8_t> ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", name);
    std::exit(1);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ViewBmp's bytes are held in file, so file must outlive the view.
gridseek::BmpView View(const std::vector<std::uint8_t>& file, const char* name) {
  const std::optional<gridseek::BmpView> view = gridseek::ViewBmp(file);
  if (!view) {
    std::fprintf(stderr, "%s is not a BMP file the library reads\n", name);
    std::exit(1);
  }
  return *view;
}

int Usage() {
  std::fprintf(stderr,
               "usage: gridseek_picture_demo read IN.bmp OUT.bmp TOLERANCE CLEARANCE [--key RRGGBB TOLERANCE KIND]...\n"
               "       gridseek_picture_demo waypoints MAP.bmp SX SY GX GY\n");
  return 2;
}

int Read(int argc, char** argv) {
  if (argc < 6) return Usage();
  const std::vector<std::uint8_t> file = ReadFile(argv[2]);
  const gridseek::BmpView view = View(file, argv[2]);
  std::vector<gridseek::ColourKey> keys;
  // Each key is four arguments, "--key RRGGBB TOLERANCE KIND", from argv[6] on; a short group or
  // any other word gives the usage text.
  for (int i = 6; i < argc; i += 4) {
    if (i + 3 >= argc || std::strcmp(argv[i], "--key") != 0) return Usage();
    // RRGGBB is parsed as hex and split into red, green and blue by shifting 16, 8 and 0 bits.
    const auto rgb = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 16));
    const std::string kind = argv[i + 3];
    keys.push_back({gridseek::ColourFromRgb(rgb >> 16, rgb >> 8, rgb),
                    static_cast<std::uint32_t>(std::atoi(argv[i + 2])),
                    kind == "floor" ? gridseek::CellKind::floor
                    : kind == "ore" ? gridseek::CellKind::ore
                                    : gridseek::CellKind::wall});
  }
  // TOLERANCE is argv[4] and CLEARANCE argv[5]; atoi gives 0 for text that is not a number.
  const gridseek::PictureReading how{keys, static_cast<std::uint32_t>(std::atoi(argv[4])),
                                     static_cast<std::uint32_t>(std::atoi(argv[5]))};
  const std::optional<gridseek::ByteSequence> read = gridseek::ReadPicture(view, how);
  if (!read) {
    std::fprintf(stderr, "out of memory\n");
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  // The stream state after the write decides the status: 0 on success, 1 otherwise.
  out.write(reinterpret_cast<const char*>(read->data()), static_cast<std::streamsize>(read->size()));
  return out ? 0 : 1;
}

// cells holds flat (x, y) pairs and count is the number of pairs.
void PrintCells(const char* name, const std::int32_t* cells, std::size_t count) {
  std::printf("%s", name);
  for (std::size_t i = 0; i < count; ++i) std::printf(" %d,%d", cells[2 * i], cells[2 * i + 1]);
  std::printf("\n");
}

int Waypoints(int argc, char** argv) {
  if (argc != 7) return Usage();
  const std::vector<std::uint8_t> file = ReadFile(argv[2]);
  const gridseek::BmpView view = View(file, argv[2]);
  const gridseek::ByteSequence record =
      gridseek::FindPath(file, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
  std::vector<std::int32_t> path;
  // Each four-byte record is x then y, each 16-bit little-endian: bytes 05 01 02 00 read as (261,
  // 2); a trailing group under four bytes is ignored.
  for (std::size_t at = 0; at + 4 <= record.size(); at += 4) {
    path.push_back(record.data()[at] | record.data()[at + 1] << 8);
    path.push_back(record.data()[at + 2] | record.data()[at + 3] << 8);
  }
  // Room for as many waypoints as path cells, the most there can be.
  std::vector<std::int32_t> waypoints(path.size());
  const std::optional<std::size_t> count =
      gridseek::FindWaypoints(gridseek::FloorCells(view), path, waypoints.data());
  PrintCells("path", path.data(), path.size() / 2);
  // With no count from FindWaypoints, only the word "waypoints" is printed and the status is still
  // 0.
  PrintCells("waypoints", waypoints.data(), count.value_or(0));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument picks the command; anything else gives usage and status 2.
  if (argc >= 2 && std::strcmp(argv[1], "read") == 0) return Read(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "waypoints") == 0) return Waypoints(argc, argv);
  return Usage();
}
