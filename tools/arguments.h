#pragma once
// The command line of the gridseek tool.

#include <cstdint>
#include <string>
#include <vector>

#include "reading.h"

namespace gstool {

enum class Command { kNone, kPath, kOre, kTree };

struct Options {
  Command command = Command::kNone;
  std::string map;
  std::int32_t x0 = 0, y0 = 0;   // start (path, tree) or the ore search's cell
  std::int32_t x1 = 0, y1 = 0;   // goal (path only)
  bool json = false;
  bool nearest = false;          // path: an unreachable goal gives the path to the nearest reached cell
  bool waypoints = false;        // path: also the path's waypoints
  bool oreFlood = false;         // tree: the ore search's flood instead of the path search's
  Reading reading;               // how the picture is read
  std::string draw;              // picture of the result (.png or .bmp), empty for none
  std::string showMap;           // picture of the map as read (.png or .bmp), empty for none
  std::string library;           // empty: the default search
  std::int32_t scale = 0;        // pixels per cell in the drawing; 0 picks one
  bool help = false;
  bool version = false;
};

// Exit codes of the tool.
enum ExitCode : int {
  kExitFound = 0,
  kExitNotFound = 1,   // no path / no ore reachable / the flood reaches no cell of the picture
  kExitUsage = 2,      // bad command line
  kExitInput = 3,      // map unreadable, not an image, PNG undecodable, picture not written
  kExitLibrary = 4,    // library not loadable, or a query of it failed
};

// False with a message (without the program name) for a bad command line.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error);

// A whole decimal 32-bit signed integer, optional sign, nothing else.
bool ParseInt32(const std::string& text, std::int32_t& value);

// Whether a picture of this name is written as a BMP (it ends in .bmp, any
// case); otherwise it is a PNG (it ends in .png).
bool DrawsAsBmp(const std::string& path);

std::string UsageText();   // the synopsis lines
std::string HelpText();    // --help: synopsis, options, output, exit codes, examples

}  // namespace gstool
