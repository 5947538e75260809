/*
 * Turns the tool's argument list into an Options record and supplies the usage and help texts.
 * ParseArguments makes one pass over the words: words that are not options are kept as
 * positionals, and options are matched by name through small lambdas that take, check and store
 * their value, with the command-only options remembered on the side. After the pass it picks the
 * command from the first positional, refuses command-only options given to another command, checks
 * the number of positionals and parses the coordinates. Help and version end parsing before any
 * command is required.
 */
#include "arguments.h"

#include <cctype>
#include <charconv>
#include <filesystem>

#include "png_file.h"
#include "search_library.h"

namespace gstool {
namespace {

// A word such as "-5" is a negative coordinate, not an option. Only the second character is
// checked, so "-5x" is also kept as positional and is later refused by Coordinate.
bool LooksLikeNumber(const std::string& arg) {
  return arg.size() >= 2 && arg[0] == '-' && arg[1] >= '0' && arg[1] <= '9';
}

// Fills `error` with the whole int32 range and the quoted text when the text is not one whole
// integer, e.g. "X0 must be an integer from -2147483648 to 2147483647, not '1.5'".
bool Coordinate(const std::string& name, const std::string& text, std::int32_t& value, std::string& error) {
  if (ParseInt32(text, value)) return true;
  error = name + " must be an integer from -2147483648 to 2147483647, not '" + text + "'";
  return false;
}

// The extension with its dot, lowered byte by byte, so "Map.BMP" gives ".bmp". A name without an
// extension gives an empty string.
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// A picture's name must say the format it is written in.
bool PictureName(const std::string& option, const std::string& path, std::string& error) {
  // .bmp is always accepted and .png only when kPngSupported. The message follows the build. A
  // BMP-only build asks for .bmp. Otherwise both are offered and the refused extension is named
  // without its dot, e.g. "(the tool does not write jpg files)".
  const std::string extension = LowerExtension(path);
  if (extension == ".bmp" || (extension == ".png" && kPngSupported)) return true;
  if (!kPngSupported) {
    error = option + " " + path + ": this gridseek writes BMP pictures only; give the picture a name ending in .bmp";
  } else {
    error = option + " " + path + ": pictures are written as PNG or BMP files; give the picture a name ending in " +
            ".png or .bmp";
    if (!extension.empty()) error += " (the tool does not write " + extension.substr(1) + " files)";
  }
  return false;
}

// The options that belong to one command only.
bool CommandHasOption(Command command, const std::string& option) {
  // Only these three names are tied to a command. Every other option passes for any command.
  if (option == "--nearest" || option == "--waypoints") return command == Command::kPath;
  if (option == "--ore") return command == Command::kTree;
  return true;
}

// ParseArguments calls this only after a real command has been set, so the empty string for kNone
// never reaches a message.
const char* CommandName(Command command) {
  switch (command) {
    case Command::kPath: return "path";
    case Command::kOre: return "ore";
    case Command::kTree: return "tree";
    case Command::kNone: break;
  }
  return "";
}

}  // namespace

// A leading '+' is dropped here because std::from_chars takes '-' but not '+'. "+-5" is refused so
// that it cannot become -5. The whole text must be used up, so "12x" and "" fail, and values
// beyond int32 fail through the errc check. For example, "+42" gives 42.
bool ParseInt32(const std::string& text, std::int32_t& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first == last || *first == '-') return false;
  }
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last;
}

// Any name not ending in .bmp is written as PNG. PictureName has already limited names to .bmp or,
// in PNG builds, .png.
bool DrawsAsBmp(const std::string& path) { return LowerExtension(path) == ".bmp"; }

// Options are handled in the order given, so a repeated option keeps its last value (--scale 2
// --scale 4 gives 4), while colour keys accumulate. `error` is meaningful only when false is
// returned.
bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
  std::vector<std::string> positional;
  std::vector<std::string> commandOptions;  // given options that only some commands take
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The empty word, a lone "-", a negative number, any word not starting with '-', and every
    // word after "--" are all positional.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-" || LooksLikeNumber(arg)) {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    // Only words starting with "--" are split at '='. "-o=x" stays whole and ends as an unknown
    // option. An empty text after '=' is kept and later refused by takeValue.
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    // Without "=value", this takes the next word even when it starts with '-'. So "--draw --json"
    // stores "--json" as the picture name, which PictureName then refuses. It also advances `i` so
    // the loop skips the word it consumed.
    const auto takeValue = [&](std::string& into) {
      if (!hasValue) {
        if (i + 1 >= args.size()) {
          error = name + " needs a value";
          return false;
        }
        value = args[++i];
      }
      if (value.empty()) {
        error = name + " needs a non-empty value";
        return false;
      }
      into = value;
      return true;
    };
    // A flag given as "--json=1" is refused rather than ignored.
    const auto noValue = [&]() {
      if (!hasValue) return true;
      error = name + " takes no value";
      return false;
    };
    // Both bounds are inclusive. For example, "--scale 65" fails with "--scale must be an integer
    // from 1 to 64, not '65'".
    const auto integer = [&](std::int32_t& into, std::int32_t low, std::int32_t high) {
      std::string text;
      if (!takeValue(text)) return false;
      if (ParseInt32(text, into) && into >= low && into <= high) return true;
      error = name + " must be an integer from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
              text + "'";
      return false;
    };
    const auto flag = [&](bool& into) {
      if (!noValue()) return false;
      into = true;
      return true;
    };
    // `floor` tells ParseColourKey which kind of key to build. Keys are appended to
    // options.reading.keys in command-line order, floor and ore keys mixed in one list.
    const auto colourKey = [&](bool floor) {
      std::string text;
      if (!takeValue(text)) return false;
      ColourKey key;
      if (ParseColourKey(text, floor, key)) {
        options.reading.keys.push_back(key);
        return true;
      }
      error = name + " takes a colour RRGGBB (six hexadecimal digits) and, after a colon, a tolerance from 0 to " +
              std::to_string(kMaxKeyTolerance) + ", such as 96BEE6 or 96BEE6:16; not '" + text + "'";
      return false;
    };
    bool ok = true;
    if (name == "-h" || name == "--help") {
      ok = flag(options.help);
    } else if (name == "--version") {
      ok = flag(options.version);
    } else if (name == "--json") {
      ok = flag(options.json);
    } else if (name == "--nearest") {
      ok = flag(options.nearest);
    } else if (name == "--waypoints") {
      ok = flag(options.waypoints);
    } else if (name == "--ore") {
      ok = flag(options.oreFlood);
    } else if (name == "--draw" || name == "-o") {
      // takeValue stores the name before PictureName checks it. A refused name stays in
      // options.draw, but ParseArguments then returns false.
      ok = takeValue(options.draw) && PictureName(name, options.draw, error);
    } else if (name == "--show-map") {
      ok = takeValue(options.showMap) && PictureName(name, options.showMap, error);
    } else if (name == "--library") {
      ok = takeValue(options.library);
    } else if (name == "--scale") {
      ok = integer(options.scale, 1, 64);
    } else if (name == "--tolerance") {
      ok = integer(options.reading.tolerance, 0, kMaxTolerance);
    } else if (name == "--clearance") {
      ok = integer(options.reading.clearance, 0, kMaxClearance);
    } else if (name == "--floor-colour" || name == "--floor-color") {
      ok = colourKey(true);
    } else if (name == "--ore-colour" || name == "--ore-color") {
      ok = colourKey(false);
    } else {
      error = "unknown option " + name;
      return false;
    }
    if (!ok) return false;
    // Recorded only after the option was accepted. The check waits until the command word is
    // known, since options may come before it.
    if (name == "--nearest" || name == "--waypoints" || name == "--ore") commandOptions.push_back(name);
  }
  // Help and version need neither a command nor positionals, so "--help" followed by anything
  // still succeeds.
  if (options.help || options.version) return true;

  if (positional.empty()) {
    error = "no command given (path, ore or tree)";
    return false;
  }
  // Options may appear anywhere, so "--json path m.bmp 1 2 3 4" still has "path" as the first
  // positional.
  const std::string& command = positional[0];
  // The count includes the command word. For path that is the word, MAP and four coordinates, 6 in
  // all; for ore and tree it is the word, MAP, X and Y, 4 in all.
  std::size_t wanted = 0;
  if (command == "path") {
    options.command = Command::kPath;
    wanted = 6;
  } else if (command == "ore") {
    options.command = Command::kOre;
    wanted = 4;
  } else if (command == "tree") {
    options.command = Command::kTree;
    wanted = 4;
  } else {
    error = "unknown command '" + command + "' (expected path, ore or tree)";
    return false;
  }
  // Only the first misplaced option, in command-line order, is reported. The command named as its
  // owner follows from the option: --ore belongs to tree, the other two to path.
  for (const std::string& option : commandOptions) {
    if (CommandHasOption(options.command, option)) continue;
    error = option + " is an option of " + (option == "--ore" ? "tree" : "path") + ", not of " +
            CommandName(options.command);
    return false;
  }
  // The message counts positionals without the command word. For example, "ore m.bmp 3" gives "ore
  // takes MAP X Y (got 2 arguments)"; the singular is used only for exactly one.
  if (positional.size() != wanted) {
    error = command + (command == "path" ? " takes MAP X0 Y0 X1 Y1" : " takes MAP X Y") + " (got " +
            std::to_string(positional.size() - 1) + " argument" + (positional.size() == 2 ? "" : "s") + ")";
    return false;
  }
  options.map = positional[1];
  // The && stops at the first bad coordinate, so `error` names only that one. For ore and tree, X
  // and Y go into x0 and y0.
  if (options.command == Command::kPath) {
    return Coordinate("X0", positional[2], options.x0, error) && Coordinate("Y0", positional[3], options.y0, error) &&
           Coordinate("X1", positional[4], options.x1, error) && Coordinate("Y1", positional[5], options.y1, error);
  }
  return Coordinate("X", positional[2], options.x0, error) && Coordinate("Y", positional[3], options.y0, error);
}

// The picture name in the synopsis follows the build's PNG support.
std::string UsageText() {
  const std::string picture = kPngSupported ? "OUT.png" : "OUT.bmp";
  return "usage: gridseek path MAP X0 Y0 X1 Y1 [--nearest] [--waypoints] [reading] [output]\n"
         "       gridseek ore MAP X Y [reading] [output]\n"
         "       gridseek tree MAP X Y [--ore] [reading] [output]\n"
         "       gridseek --help\n"
         "reading: [--tolerance N] [--clearance R] [--floor-colour RRGGBB[:TOL]] [--ore-colour RRGGBB[:TOL]]\n"
         "output:  [--json] [--draw " + picture + "] [--show-map " + picture + "] [--scale N] [--library PATH]\n";
}

// The parts that depend on PNG support are built first and spliced in. The screenshot.png example
// appears only in PNG builds.
std::string HelpText() {
  const std::string maps =
      kPngSupported
          ? "MAP is a BMP file, handed to the library as it is, or a PNG file, decoded and handed\n"
            "over as a 24-bit BMP. "
          : "MAP is a BMP file, handed to the library as it is. This build reads BMP maps only\n"
            "and writes BMP pictures only: it has no PNG decoder. ";
  const std::string pictures =
      kPngSupported ? "                     (a PNG, or a 24-bit BMP when OUT ends in .bmp; other names\n"
                      "                     are refused)\n"
                    : "                     (a 24-bit BMP: OUT must end in .bmp)\n";
  const std::string picture = kPngSupported ? "png" : "bmp";
  return UsageText() +
         "\n"
         "Runs a search of the gridseek search library on a map and prints the result.\n"
         "\n"
         "Commands:\n"
         "  path MAP X0 Y0 X1 Y1  shortest path from cell (X0, Y0) to cell (X1, Y1), stepping to\n"
         "                        any of the eight neighbours over floor cells\n"
         "  ore MAP X Y           breadth-first flood from (X, Y) over floor cells to the first cell\n"
         "                        with an ore neighbour (outside the map reads black, as ore)\n"
         "  tree MAP X Y          the path search's flood from (X, Y) over every cell it reaches:\n"
         "                        how many, and the farthest; --draw shows each cell's depth\n"
         "\n" +
         maps +
         "Floor is a pixel that reads exactly white (#FFFFFF), ore one\n"
         "that reads exactly black; anything else is wall. x counts columns from the left, y rows\n"
         "from the top, both from 0; coordinates are exact 32-bit integers.\n"
         "\n"
         "Options of one command:\n"
         "  --nearest          path: when the goal cannot be reached, the path to the reached\n"
         "                     cell nearest it (least Chebyshev distance, then fewest steps)\n"
         "  --waypoints        path: also the start, turning points and goal an agent can walk\n"
         "                     straight between; --draw draws them\n"
         "  --ore              tree: the ore search's breadth-first flood instead\n"
         "\n"
         "Reading the picture (off by default: the exact rule above):\n"
         "  --tolerance N      floor within N of white in every channel, ore within N of black\n"
         "                     (0 to 127)\n"
         "  --clearance R      an agent of radius R: a cell is floor only when the (2R+1) x (2R+1)\n"
         "                     square around it holds no wall or ore and lies inside the map\n"
         "  --floor-colour RRGGBB[:TOL]  a colour that is floor, within TOL (0 to 255) in every\n"
         "                     channel; may be given more than once\n"
         "  --ore-colour RRGGBB[:TOL]    the same for ore; the first key that matches wins\n"
         "\n"
         "Output:\n"
         "  --json             print the result as one JSON object\n"
         "  --draw OUT         also write a picture of the map with the result drawn over it\n" +
         pictures +
         "  --show-map OUT     also write a picture of the map as read: floor white, wall grey,\n"
         "                     ore black, after the reading options\n"
         "  --scale N          pixels per cell in the pictures (1 to 64; default: fits ~1024 px)\n"
         "  --library PATH     use this build of the search library (" +
         SearchLibraryFileName() +
         ")\n"
         "  -h, --help         show this help\n"
         "  --version          show the tool's version\n"
         "\n"
         "Output: the path's length in cells and its cells, start first; or the ore cell (the\n"
         "flooded cell, not the black pixel), its direction code 1-8 and the side of the black\n"
         "pixel in words; or the flood's reached cells and its farthest depth. A start or goal\n"
         "that is not floor is warned about, with its colour.\n"
         "\n"
         "Exit codes: 0 found, 1 no path / no ore reachable / nothing reached,\n"
         "            2 bad command line, 3 map or picture file problem, 4 library problem.\n"
         "\n"
         "Examples:\n"
         "  gridseek path examples/maps/maze.bmp 1 1 39 29\n"
         "  gridseek path examples/maps/field.bmp 2 20 60 30 --waypoints --draw out/field." + picture + "\n"
         "  gridseek ore examples/maps/cave.bmp 6 16 --json\n"
         "  gridseek tree examples/maps/maze.bmp 1 1 --draw out/depth." + picture + "\n" +
         (kPngSupported ? "  gridseek path screenshot.png 10 10 200 150 --tolerance 8 --clearance 3 --nearest\n" : "");
}

}  // namespace gstool
