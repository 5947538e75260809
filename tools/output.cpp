/*
 * Turns the three search reports into text lines for people or one JSON object for scripts. Every
 * JSON printer calls JsonHead first, which opens the object; then JsonReading and its own fields,
 * each written with a trailing comma; and JsonWarnings last, which writes the one field without a
 * comma and closes the object. Keeping that order keeps the JSON valid. Cells appear as (x, y) in
 * text and as [x, y] in JSON, both built by Bracketed.
 */
#include "output.h"

#include <algorithm>
#include <cstdio>

namespace gstool {
namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) about "(" + std::to_string(...).
std::string Bracketed(char open, Cell c, char close) {
  std::string s(1, open);
  s.append(std::to_string(c.x)).append(", ").append(std::to_string(c.y)).push_back(close);
  return s;
}
std::string JsonPair(Cell c) { return Bracketed('[', c, ']'); }

std::string JsonCells(const std::vector<Cell>& cells) {
  std::string s = "[";
  // The separator goes before every pair but the first: three cells give "[[1, 2], [3, 4], [5,
  // 6]]", and none gives "[]".
  for (std::size_t i = 0; i < cells.size(); ++i) s.append(i ? ", " : "").append(JsonPair(cells[i]));
  return s + "]";
}

// Eight cells a line keeps long lists readable.
void CellLines(std::ostream& out, const std::vector<Cell>& cells) {
  // The first cell of each group of eight is indented two spaces, and the eighth or the last cell
  // ends the line. Ten cells make a line of eight and a line of two; an empty list writes nothing.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    out << (i % 8 == 0 ? "  " : " ") << CellText(cells[i]);
    if (i % 8 == 7 || i + 1 == cells.size()) out << "\n";
  }
}

void JsonHead(std::ostream& out, const char* command, const std::string& map, bool mapDecodes, Cell start) {
  out << "{\n  \"command\": \"" << command << "\",\n  \"map\": " << JsonString(map)
      << ",\n  \"map_decodes\": " << (mapDecodes ? "true" : "false") << ",\n  \"start\": " << JsonPair(start) << ",\n";
}

// How the picture was read, when not by the exact rule.
void JsonReading(std::ostream& out, const Reading& reading) {
  // An exact reading writes no key, so scripts see "reading" only when keys, a tolerance or a
  // clearance were given.
  if (reading.Exact()) return;
  out << "  \"reading\": {\"tolerance\": " << reading.tolerance << ", \"clearance\": " << reading.clearance
      << ", \"keys\": [";
  for (std::size_t i = 0; i < reading.keys.size(); ++i) {
    const ColourKey& key = reading.keys[i];
    out << (i ? ", " : "") << "{\"kind\": \"" << (key.floor ? "floor" : "ore") << "\", \"colour\": \""
        << ColourText(key.colour) << "\", \"tolerance\": " << key.tolerance << "}";
  }
  out << "]},\n";
}

void JsonWarnings(std::ostream& out, const std::vector<std::string>& warnings) {
  out << "  \"warnings\": [";
  for (std::size_t i = 0; i < warnings.size(); ++i) out << (i ? ", " : "") << JsonString(warnings[i]);
  out << "]\n}\n";
}

const char* FloodName(bool oreFlood) { return oreFlood ? "ore flood" : "path search tree"; }

}  // namespace

std::string CellText(Cell c) { return Bracketed('(', c, ')'); }

std::uint32_t ChebyshevDistance(Cell a, Cell b) {
  const auto apart = [](std::int32_t p, std::int32_t q) {
    // The difference is taken in 64 bits so that two extreme int32 coordinates cannot overflow;
    // its magnitude, at most 2^32 - 1, fits the unsigned result. For (2, 3) and (5, -1) the result
    // is max(3, 4) = 4.
    const std::int64_t d = static_cast<std::int64_t>(p) - q;
    return static_cast<std::uint32_t>(d < 0 ? -d : d);
  };
  return std::max(apart(a.x, b.x), apart(a.y, b.y));
}

std::string JsonString(const std::string& text) {
  std::string s = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          s += buf;
        } else {
          s += ch;  // UTF-8 passes through
        }
    }
  }
  return s + "\"";
}

void PrintPathText(std::ostream& out, const PathReport& r) {
  const std::string question = "from " + CellText(r.start) + " to " + CellText(r.goal);
  if (r.reachesGoal) {
    out << "path " << question << ": " << r.cells.size() << " cells\n";
  } else {
    out << "no path " << question << "\n";
    // With no path and no cells nothing more is printed, not even the waypoints.
    if (r.cells.empty()) return;
    const Cell nearest = r.cells.back();
    const std::uint32_t distance = ChebyshevDistance(nearest, r.goal);
    out << "nearest reachable cell to the goal: " << CellText(nearest) << ", " << distance
        << (distance == 1 ? " cell" : " cells") << " from it; path to it: " << r.cells.size() << " cells\n";
  }
  CellLines(out, r.cells);
  // Text shows waypoints only when there are some, while the JSON writes the key whenever the
  // optional is set, even as an empty list.
  if (r.waypoints && !r.waypoints->empty()) {
    out << "waypoints: " << r.waypoints->size() << "\n";
    CellLines(out, *r.waypoints);
  }
}

void PrintOreText(std::ostream& out, const OreReport& r) {
  if (!r.hit) {
    out << "no ore reachable from " << CellText(r.start) << "\n";
    return;
  }
  out << "ore next to cell " << CellText(r.hit->cell) << ": direction " << r.hit->direction << " ("
      << FindDirection(r.hit->direction)->side << "), black pixel at " << CellText(OrePixel(*r.hit)) << "\n";
}

void PrintTreeText(std::ostream& out, const TreeReport& r) {
  out << FloodName(r.oreFlood) << " from " << CellText(r.start) << ": ";
  if (!r.farthest) {
    out << "no cell of the map reached\n";
    return;
  }
  // farthest->first is one of count cells at that depth; the rest are only counted, so a count of
  // three prints "(4, 7) and 2 more".
  out << r.reached << (r.reached == 1 ? " cell" : " cells") << " reached; the farthest, " << r.farthest->depth
      << (r.farthest->depth == 1 ? " step" : " steps") << " away: " << CellText(r.farthest->first);
  if (r.farthest->count > 1) out << " and " << r.farthest->count - 1 << " more";
  out << "\n";
}

void PrintPathJson(std::ostream& out, const PathReport& r, const std::vector<std::string>& warnings) {
  JsonHead(out, "path", r.map, r.mapDecodes, r.start);
  JsonReading(out, r.reading);
  out << "  \"goal\": " << JsonPair(r.goal) << ",\n  \"found\": " << (r.reachesGoal ? "true" : "false") << ",\n";
  // The nearest fields appear only when nearest was asked for, and are null when the goal was
  // reached or the path is empty.
  if (r.nearestAsked) {
    if (!r.reachesGoal && !r.cells.empty()) {
      out << "  \"nearest\": " << JsonPair(r.cells.back())
          << ",\n  \"nearest_distance\": " << ChebyshevDistance(r.cells.back(), r.goal) << ",\n";
    } else {
      out << "  \"nearest\": null,\n  \"nearest_distance\": null,\n";
    }
  }
  out << "  \"length\": " << r.cells.size() << ",\n  \"cells\": " << JsonCells(r.cells) << ",\n";
  if (r.waypoints) out << "  \"waypoints\": " << JsonCells(*r.waypoints) << ",\n";
  JsonWarnings(out, warnings);
}

void PrintOreJson(std::ostream& out, const OreReport& r, const std::vector<std::string>& warnings) {
  JsonHead(out, "ore", r.map, r.mapDecodes, r.start);
  JsonReading(out, r.reading);
  out << "  \"found\": " << (r.hit ? "true" : "false") << ",\n";
  if (r.hit) {
    out << "  \"cell\": " << JsonPair(r.hit->cell) << ",\n  \"direction\": " << r.hit->direction << ",\n  \"side\": \""
        << FindDirection(r.hit->direction)->side << "\",\n  \"ore\": " << JsonPair(OrePixel(*r.hit)) << ",\n";
  }
  JsonWarnings(out, warnings);
}

void PrintTreeJson(std::ostream& out, const TreeReport& r, const std::vector<std::string>& warnings) {
  JsonHead(out, "tree", r.map, r.mapDecodes, r.start);
  JsonReading(out, r.reading);
  out << "  \"flood\": \"" << (r.oreFlood ? "ore" : "path") << "\",\n  \"found\": " << (r.farthest ? "true" : "false")
      << ",\n  \"reached\": " << r.reached << ",\n";
  if (r.farthest) {
    out << "  \"farthest_depth\": " << r.farthest->depth << ",\n  \"farthest\": " << JsonPair(r.farthest->first)
        << ",\n  \"farthest_count\": " << r.farthest->count << ",\n";
  } else {
    // Without a farthest cell the keys stay present, as nulls and a zero count, so scripts find
    // the same fields either way.
    out << "  \"farthest_depth\": null,\n  \"farthest\": null,\n  \"farthest_count\": 0,\n";
  }
  JsonWarnings(out, warnings);
}

}  // namespace gstool
