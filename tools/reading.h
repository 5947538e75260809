#pragma once
// How the tool reads a picture as a map: colour keys, a tolerance and an
// agent's clearance, handed to the search library's gridseek_map_open_read.
// With none of them the map is read by the exact rule (floor exactly white,
// ore exactly black).

#include <cstdint>
#include <string>
#include <vector>

namespace gstool {

struct ColourKey {
  std::uint32_t colour = 0;      // 0x00BBGGRR, as the library takes colours
  std::uint32_t tolerance = 0;   // 0..255, in every channel
  bool floor = true;             // floor, else ore
  friend bool operator==(const ColourKey&, const ColourKey&) = default;
};

struct Reading {
  std::vector<ColourKey> keys;   // the first that matches wins
  std::int32_t tolerance = 0;    // 0..127
  std::int32_t clearance = 0;    // 0..65535
  bool Exact() const { return keys.empty() && tolerance == 0 && clearance == 0; }
};

inline constexpr std::int32_t kMaxTolerance = 127;
inline constexpr std::int32_t kMaxClearance = 65535;
inline constexpr std::uint32_t kMaxKeyTolerance = 255;

// A key written RRGGBB or RRGGBB:TOL (hexadecimal colour, optionally after
// '#'; decimal tolerance, 0 when left out). False for anything else.
bool ParseColourKey(const std::string& text, bool floor, ColourKey& key);

// A colour as #RRGGBB.
std::string ColourText(std::uint32_t colour);

// What is floor (or ore) under a reading before clearance, in words:
// "exactly white, #FFFFFF", "within 12 of white", "#96BEE6 within 16 or
// within 12 of white", ...; "exactly black, #000000", ... for ore.
std::string FloorRuleText(const Reading& reading);
std::string OreRuleText(const Reading& reading);

// The keys as the library takes them: (colour, tolerance, kind) triples.
std::vector<std::uint32_t> KeyTriples(const Reading& reading);

}  // namespace gstool
