#pragma once
// The benchmark's command line, shared by its tables.

#include <string>
#include <vector>

namespace bench {

struct Options {
  bool quick = false;
  bool csv = false;
  std::string library;                // the build that is timed
  std::vector<std::string> tables;    // "whole", "short"
  std::vector<int> sizes;             // the whole-map table's
  std::vector<int> shortSizes;        // the short-question table's
  std::vector<std::string> maps;      // the whole-map table's
  double minSeconds = -1;
  int minReps = -1;
  bool cpuTime = false;
  bool peer = true;                   // libtcod beside the short questions
};

}  // namespace bench
