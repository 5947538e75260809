#pragma once
// The benchmark's command line, shared by its tables.

#include <string>
#include <vector>

namespace bench {

struct Options {
  bool quick = false;
  bool csv = false;
  std::string library;                // the build that is timed (A in the A/B mode)
  std::string against;                // the A/B mode's B; empty: no A/B mode
  std::vector<std::string> tables;    // "whole", "short"
  std::vector<int> sizes;             // the whole-map table's and the A/B mode's
  std::vector<int> shortSizes;        // the short-question table's
  std::vector<std::string> maps;      // the whole-map table's and the A/B mode's
  double minSeconds = -1;
  int minReps = -1;
  bool cpuTime = false;
  bool peer = true;                   // libtcod beside the short questions
};

}  // namespace bench
