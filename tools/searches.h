#pragma once
// The tool's questions to the search library: maps opened from the map
// file's bytes, and the path, ore, tree and waypoint queries of one searcher.
// Every answer is in exact 32-bit coordinates. A failure of the library
// (running out of memory, say) comes back as false with a message.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reading.h"
#include "results.h"
#include "search_library.h"

namespace gstool {

// A map of the search library, closed with it.
class SearchMap {
 public:
  SearchMap(const SearchFunctions& functions, gridseek_map* map);
  ~SearchMap();
  SearchMap(const SearchMap&) = delete;
  SearchMap& operator=(const SearchMap&) = delete;

  const gridseek_map* get() const { return map_; }
  // The size as the header says (a negative height: rows stored top row first).
  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  bool HasCells() const { return width_ > 0 && height_ > 0; }
  // The colour the cell reads as (0x00BBGGRR); nullopt outside the picture.
  std::optional<std::uint32_t> Pixel(Cell cell) const;
  // A copy of the map's BMP bytes.
  std::vector<std::uint8_t> Bytes() const;

 private:
  const SearchFunctions& functions_;
  gridseek_map* map_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

struct PathAnswer {
  bool reachesGoal = false;
  std::vector<Cell> cells;   // the path, start first; empty: no path
};

class Searches {
 public:
  // Null with a message when the library cannot make a searcher.
  static std::unique_ptr<Searches> Start(const SearchLibrary& library, std::string& error);
  ~Searches();
  Searches(const Searches&) = delete;
  Searches& operator=(const Searches&) = delete;

  // The map as its bytes read by the exact rule, borrowing them (they must
  // outlive the map). Bytes the library does not decode give a map with no
  // cell, where every position reads black, as the library's two exports
  // read such bytes.
  std::unique_ptr<SearchMap> OpenExact(const std::vector<std::uint8_t>& bmp, std::string& error) const;
  // The map as read under `reading` (gridseek_map_open_read): every cell
  // floor (white), ore (black) or wall (grey).
  std::unique_ptr<SearchMap> OpenRead(const std::vector<std::uint8_t>& bmp, const Reading& reading,
                                      std::string& error) const;
  // What one colour reads as under `reading` without its clearance: white
  // for floor, black for ore, grey for wall.
  bool Classify(std::uint32_t colour, const Reading& reading, std::uint32_t& readsAs, std::string& error) const;

  // With `nearest`, an unreachable goal gives the path to the reached cell
  // nearest it (reachesGoal false, cells not empty).
  bool Path(const SearchMap& map, Cell start, Cell goal, bool nearest, PathAnswer& answer, std::string& error);
  bool Ore(const SearchMap& map, Cell start, std::optional<OreHit>& hit, std::string& error);
  // The path search's flood, or with `oreFlood` the ore search's
  // breadth-first flood, over every cell it reaches.
  bool Tree(const SearchMap& map, Cell start, bool oreFlood, DepthField& field, std::string& error);
  bool Waypoints(const SearchMap& map, const std::vector<Cell>& path, std::vector<Cell>& waypoints,
                 std::string& error) const;

 private:
  Searches(const SearchFunctions& functions, gridseek_searcher* searcher) : f_(functions), searcher_(searcher) {}
  std::string Failure(const std::string& what, int status) const;

  const SearchFunctions& f_;
  gridseek_searcher* searcher_;
};

}  // namespace gstool
