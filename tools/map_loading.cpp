/*
 * Loads a map file into a LoadedMap for the rest of the tool. The file is read whole. A PNG is
 * decoded into BMP bytes and counted as decoding. A BMP is checked with the library's own header
 * report, and the library's description of the map is turned into warnings. The BMP bytes,
 * whatever the source, end up in map.bmp, and a picture is decoded only for maps the library
 * reads.
 */
#include "map_loading.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "bitmap/map_report.h"
#include "bmp_file.h"
#include "png_file.h"

namespace gstool {
namespace {

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  // exists with an error code returns false on failure, and that case is also reported as no such
  // file.
  if (!std::filesystem::exists(path, ec)) {
    error = path + ": no such file";
    return false;
  }
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": is a directory, not a map file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  // Reads the whole file; istreambuf_iterator keeps every byte, whitespace included, as it is.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = path + ": read error";
    return false;
  }
  return true;
}

// The library's map report in its own words, one line each (see
// gridseek::DescribeMap).
std::vector<std::string> DescribeLines(std::span<const std::uint8_t> file) {
  // The first call, with no buffer, gives the text's length; the extra byte holds the terminating
  // null that the second call writes.
  std::vector<char> text(gridseek::DescribeMap(file, nullptr, 0) + 1);
  gridseek::DescribeMap(file, text.data(), text.size());
  std::vector<std::string> lines;
  std::string line;
  for (const char* c = text.data(); *c != '\0'; ++c) {
    if (*c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    } else {
      line += *c;
    }
  }
  // The last piece is always kept, so text that ends in a newline adds an empty final line.
  lines.push_back(std::move(line));
  return lines;
}

}  // namespace

bool LoadMap(const std::string& path, LoadedMap& map, std::string& error) {
  std::vector<std::uint8_t> file;
  if (!ReadFile(path, file, error)) return false;

  // A PNG is recognised by its signature before the BMP check, and its decoded BMP is taken as
  // readable without the library's header check.
  if (HasPngSignature(file)) {
    std::vector<std::uint8_t> bmp;
    if (!DecodePng(file, bmp, map.warnings, error)) {
      error = path + ": " + error;
      return false;
    }
    map.format = LoadedMap::Format::kPng;
    map.decodes = true;
    map.picture = ReadBmpPicture(bmp);
    map.bmp = std::move(bmp);
    return true;
  }

  // Any file that is not a PNG must begin with the bytes BM.
  if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
    error = path + ": not a map image (neither a BMP nor a PNG file)";
    return false;
  }
  map.format = LoadedMap::Format::kBmp;
  // Whether the library reads the map, and what about it a user should know,
  // from the library's own header check and map report.
  const std::span<const std::uint8_t> bytes(file);
  map.decodes = gridseek::ReportMap(bytes).problem == gridseek::HeaderProblem::none;
  std::vector<std::string> lines = DescribeLines(bytes);
  if (!map.decodes) {
    std::string problem;
    // All the report lines are joined with "; " into a single warning.
    for (const auto& line : lines) problem += (problem.empty() ? "" : "; ") + line;
    map.warnings.push_back("the map is not a BMP file the library reads: " + problem +
                           "; it is passed on anyway, and every cell reads as black");
  } else {
    // The first line is "ok WIDTH HEIGHT BITS"; the notes follow.
    map.warnings.assign(std::make_move_iterator(lines.begin() + 1), std::make_move_iterator(lines.end()));
  }
  // No picture is made for a map the library does not decode, so WritePictures then draws from an
  // empty raster.
  if (map.decodes) map.picture = ReadBmpPicture(file);
  map.bmp = std::move(file);
  return true;
}

}  // namespace gstool
