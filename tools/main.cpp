// gridseek: runs a search of the gridseek search library on a map file.

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "arguments.h"
#include "bmp_file.h"
#include "cell_warnings.h"
#include "depth_drawing.h"
#include "drawing.h"
#include "map_loading.h"
#include "output.h"
#include "picture_files.h"
#include "search_library.h"
#include "searches.h"

namespace {

using namespace gstool;

// Prints the message with the tool's prefix and returns code, so callers can write return
// Fail(...).
int Fail(int code, const std::string& message) {
  std::cerr << "gridseek: " << message << "\n";
  return code;
}

std::unique_ptr<SearchLibrary> LoadLibrary(const Options& options, std::string& error) {
  // An explicit --library path is the only one tried.
  if (!options.library.empty()) return SearchLibrary::Open(options.library, error);
  const auto candidates = DefaultLibraryCandidates();
  std::string tried;
  for (const auto& candidate : candidates) {
    std::error_code ec;
    // The first candidate that exists is opened and its outcome returned, even when opening fails;
    // later candidates are not tried.
    if (std::filesystem::exists(candidate, ec)) return SearchLibrary::Open(candidate, error);
    // Only candidates that do not exist are listed in the error message.
    tried += "\n  " + candidate;
  }
  error = std::string("cannot find the gridseek search library (") + SearchLibraryFileName() + "); looked for:" +
          tried + "\nname one with --library PATH";
  return nullptr;
}

// Warnings, each told once: on standard error as they come, and kept for the JSON output.
class Warnings {
 public:
  // Linear scan over the stored warnings; a repeated message is neither printed nor stored again.
  void Add(const std::string& warning) {
    for (const auto& known : all_)
      if (known == warning) return;
    std::cerr << "gridseek: warning: " << warning << "\n";
    all_.push_back(warning);
  }
  void Add(const std::vector<std::string>& warnings) {
    for (const auto& w : warnings) Add(w);
  }
  const std::vector<std::string>& all() const { return all_; }

 private:
  std::vector<std::string> all_;
};

// Everything one run works on.
struct Session {
  // A reference, so the Options passed to Run must outlive the session.
  const Options& options;
  LoadedMap map;
  std::unique_ptr<SearchLibrary> library;
  std::unique_ptr<Searches> searches;
  std::unique_ptr<SearchMap> exact;   // the map by the exact rule: the pixels' own colours
  std::unique_ptr<SearchMap> read;    // the map as read under the options; null when they are off
  Warnings warnings;

  // The exact map is used when no read map was opened, which is the case when the reading is
  // exact.
  const SearchMap& searched() const { return read ? *read : *exact; }
  Cell start() const { return {options.x0, options.y0}; }
  Cell goal() const { return {options.x1, options.y1}; }
};

// The picture of the map the searches walk, for the heat map and --show-map.
std::optional<Raster> ReadPicture(const Session& s, const SearchMap& map) {
  // Returns an empty raster for a map the library does not decode.
  if (!s.map.decodes) return Raster();
  return ReadBmpPicture(map.Bytes());
}

// Warns about a start or goal that is not floor. Nothing is said on a map
// with no readable cell: the map's own warning says that every cell reads
// black there.
bool CheckCell(Session& s, CellRole role, Cell cell, std::string& error) {
  // Also skipped when the map does not decode.
  if (!s.map.decodes || !s.exact->HasCells()) return true;
  std::optional<std::string> warning;
  if (!NotFloorWarning(role, cell, *s.exact, s.searched(), s.options.reading, *s.searches, warning, error))
    return false;
  if (warning) s.warnings.Add(*warning);
  return true;
}

// Writes --draw's picture (made by `draw`) and --show-map's, on canvases with
// the same marks so that the two pictures line up. False after a message.
template <typename Draw>
bool WritePictures(Session& s, const std::vector<Cell>& marks, const std::vector<Cell>& ringed, Draw draw) {
  const Options& o = s.options;
  if (o.draw.empty() && o.showMap.empty()) return true;
  // A map that decodes but has no picture cannot be drawn; a map that does not decode is drawn
  // from an empty raster.
  const bool drawable = !s.map.decodes || s.map.picture.has_value();
  if (!drawable) {
    Fail(kExitInput, "the map is too large to draw");
    return false;
  }
  std::string error;
  if (!o.draw.empty()) {
    std::vector<std::string> notes;
    // draw receives the decoded picture, or an empty raster when there is none.
    const Raster picture = draw(s.map.picture ? *s.map.picture : Raster(), notes);
    s.warnings.Add(notes);
    if (!WritePicture(o.draw, picture, error)) {
      Fail(kExitInput, error);
      return false;
    }
  }
  if (!o.showMap.empty()) {
    // Read under the options, even when they are off, so the picture shows
    // the three kinds of cell the searches tell apart.
    std::unique_ptr<SearchMap> read = s.searches->OpenRead(s.map.bmp, o.reading, error);
    if (read == nullptr) {
      Fail(kExitLibrary, error);
      return false;
    }
    // The read map's bytes are decoded back into a picture whose cells are floor, ore or wall.
    const std::optional<Raster> kinds = ReadPicture(s, *read);
    std::vector<std::string> notes;
    const Raster picture = DrawReading(kinds ? *kinds : Raster(), marks, ringed, o.scale, notes);
    s.warnings.Add(notes);
    if (!WritePicture(o.showMap, picture, error)) {
      Fail(kExitInput, error);
      return false;
    }
  }
  return true;
}

int RunPath(Session& s) {
  const Options& o = s.options;
  std::string error;
  if (!CheckCell(s, CellRole::kStart, s.start(), error)) return Fail(kExitLibrary, error);
  // The goal is checked only when it differs from the start, so one cell is not checked twice.
  if (!(s.goal() == s.start()) && !CheckCell(s, CellRole::kGoal, s.goal(), error)) return Fail(kExitLibrary, error);
  // reachesGoal and cells start empty and are filled from the library's answer below.
  PathReport report{o.map, s.map.decodes, o.reading, s.start(), s.goal(), false, {}, o.nearest, std::nullopt};
  PathAnswer answer;
  if (!s.searches->Path(s.searched(), s.start(), s.goal(), o.nearest, answer, error)) return Fail(kExitLibrary, error);
  report.reachesGoal = answer.reachesGoal;
  report.cells = std::move(answer.cells);
  if (o.waypoints) {
    // The list is created whenever waypoints are asked for; it stays empty when the path has no
    // cells.
    report.waypoints.emplace();
    if (!report.cells.empty() && !s.searches->Waypoints(s.searched(), report.cells, *report.waypoints, error))
      return Fail(kExitLibrary, error);
  }
  // Uses the same marks DrawPath gives its canvas, so the --show-map picture lines up with the
  // --draw picture.
  std::vector<Cell> marks = report.cells;
  marks.push_back(report.start);
  marks.push_back(report.goal);
  const bool written = WritePictures(s, marks, {report.start, report.goal},
                                     [&](const Raster& map, std::vector<std::string>& notes) {
                                       return DrawPath(map, report, o.scale, notes);
                                     });
  // Any failure inside WritePictures has already been reported and ends the run with kExitInput.
  if (!written) return kExitInput;
  if (o.json) PrintPathJson(std::cout, report, s.warnings.all());
  else PrintPathText(std::cout, report);
  // The exit status tells whether the goal itself was reached, not just the nearest cell to it.
  return report.reachesGoal ? kExitFound : kExitNotFound;
}

int RunOre(Session& s) {
  const Options& o = s.options;
  std::string error;
  if (!CheckCell(s, CellRole::kStart, s.start(), error)) return Fail(kExitLibrary, error);
  OreReport report{o.map, s.map.decodes, o.reading, s.start(), std::nullopt};
  if (!s.searches->Ore(s.searched(), s.start(), report.hit, error)) return Fail(kExitLibrary, error);
  std::vector<Cell> marks{report.start};
  if (report.hit) {
    marks.push_back(report.hit->cell);
    // Both the hit cell and the ore pixel are marks, matching the marks DrawOre uses.
    marks.push_back(OrePixel(*report.hit));
  }
  const bool written = WritePictures(s, marks, {report.start},
                                     [&](const Raster& map, std::vector<std::string>& notes) {
                                       return DrawOre(map, report, o.scale, notes);
                                     });
  if (!written) return kExitInput;
  if (o.json) PrintOreJson(std::cout, report, s.warnings.all());
  else PrintOreText(std::cout, report);
  return report.hit ? kExitFound : kExitNotFound;
}

int RunTree(Session& s) {
  const Options& o = s.options;
  std::string error;
  if (!CheckCell(s, CellRole::kStart, s.start(), error)) return Fail(kExitLibrary, error);
  DepthField field;
  if (!s.searches->Tree(s.searched(), s.start(), o.oreFlood, field, error)) return Fail(kExitLibrary, error);
  TreeReport report{o.map, s.map.decodes, o.reading, s.start(), o.oreFlood, field.reached, FindFarthest(field)};
  std::optional<Raster> walked;
  // With a non-exact reading, the heat map's unreached cells come from the map the flood walked
  // rather than from the exact picture; if ReadPicture gives nothing, the exact picture is used.
  if (s.read != nullptr && !o.draw.empty()) walked = ReadPicture(s, *s.read);
  const bool written = WritePictures(s, {report.start}, {report.start},
                                     [&](const Raster& map, std::vector<std::string>& notes) {
                                       return DrawDepth(walked ? *walked : map, field, report.start, o.scale, notes);
                                     });
  if (!written) return kExitInput;
  if (o.json) PrintTreeJson(std::cout, report, s.warnings.all());
  else PrintTreeText(std::cout, report);
  // The run counts as found exactly when FindFarthest returned a value.
  return report.farthest ? kExitFound : kExitNotFound;
}

int Run(const Options& options) {
  // Only the options are set here; the map, library, searches and search maps are filled in below,
  // in that order.
  Session s{options, {}, nullptr, nullptr, nullptr, nullptr, {}};
  std::string error;
  if (!LoadMap(options.map, s.map, error)) return Fail(kExitInput, error);
  // Map warnings are printed before the library is loaded, so they appear even when loading fails.
  s.warnings.Add(s.map.warnings);

  s.library = LoadLibrary(options, error);
  if (s.library == nullptr) return Fail(kExitLibrary, error);
  s.searches = Searches::Start(*s.library, error);
  if (s.searches == nullptr) return Fail(kExitLibrary, error);
  // The exact map is always opened, because CheckCell compares against it even when a read map is
  // the one searched.
  s.exact = s.searches->OpenExact(s.map.bmp, error);
  if (s.exact == nullptr) return Fail(kExitLibrary, error);
  // A read map is opened only for a non-exact reading; otherwise searched() returns the exact map.
  if (!options.reading.Exact()) {
    s.read = s.searches->OpenRead(s.map.bmp, options.reading, error);
    if (s.read == nullptr) return Fail(kExitLibrary, error);
  }

  // Command::kNone leaves this status in place.
  int status = kExitLibrary;
  switch (options.command) {
    case Command::kPath: status = RunPath(s); break;
    case Command::kOre: status = RunOre(s); break;
    case Command::kTree: status = RunTree(s); break;
    case Command::kNone: break;
  }
  std::cout.flush();
  // The flush makes a failed write to standard output show in the stream state, which turns the
  // exit code into kExitInput.
  if (!std::cout) return Fail(kExitInput, "cannot write the result to standard output");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program name, when it is present.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Options options;
  std::string error;
  if (!ParseArguments(args, options, error)) {
    std::cerr << "gridseek: " << error << "\n" << UsageText() << "Try 'gridseek --help' for more.\n";
    return kExitUsage;
  }
  if (options.help) {
    std::cout << HelpText();
    return 0;
  }
  // Without GSTOOL_VERSION defined, --version prints nothing and still exits with 0.
  if (options.version) {
#ifdef GSTOOL_VERSION
    std::cout << "gridseek " << GSTOOL_VERSION << "\n";
#endif
    return 0;
  }
  return Run(options);
}
