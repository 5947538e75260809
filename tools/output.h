#pragma once
// The tool's report of one search: lines for people, one JSON object for scripts.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "reading.h"
#include "results.h"

namespace gstool {

struct PathReport {
  std::string map;
  bool mapDecodes = true;
  Reading reading;
  Cell start, goal;
  bool reachesGoal = false;
  std::vector<Cell> cells;                    // to the goal, or with nearest to the nearest cell; empty: no path
  bool nearestAsked = false;
  std::optional<std::vector<Cell>> waypoints;  // when asked for
};

struct OreReport {
  std::string map;
  bool mapDecodes = true;
  Reading reading;
  Cell start;
  std::optional<OreHit> hit;
};

struct TreeReport {
  std::string map;
  bool mapDecodes = true;
  Reading reading;
  Cell start;
  bool oreFlood = false;
  std::uint64_t reached = 0;
  std::optional<Farthest> farthest;
};

void PrintPathText(std::ostream& out, const PathReport& report);
void PrintOreText(std::ostream& out, const OreReport& report);
void PrintTreeText(std::ostream& out, const TreeReport& report);
void PrintPathJson(std::ostream& out, const PathReport& report, const std::vector<std::string>& warnings);
void PrintOreJson(std::ostream& out, const OreReport& report, const std::vector<std::string>& warnings);
void PrintTreeJson(std::ostream& out, const TreeReport& report, const std::vector<std::string>& warnings);

std::string JsonString(const std::string& text);

// (x, y), as the text output writes a cell.
std::string CellText(Cell c);

// The Chebyshev distance max(|dx|, |dy|) between two cells.
std::uint32_t ChebyshevDistance(Cell a, Cell b);

}  // namespace gstool
