/*
 * Parses colour keys given on the command line, and turns a reading back into words and into the
 * flat triples the search library takes. Colours are held in the library's 0x00BBGGRR order
 * throughout, so ParseColourKey swaps red and blue on the way in and ColourText swaps them back on
 * the way out.
 */
#include "reading.h"

#include <charconv>
#include <cstdio>

#include "gridseek_search.h"

namespace gstool {

bool ParseColourKey(const std::string& text, bool floor, ColourKey& key) {
  // A leading '#' is skipped; an empty text leaves an empty hex part and is refused below.
  std::size_t at = text.size() > 0 && text[0] == '#' ? 1 : 0;
  const std::size_t colon = text.find(':', at);
  const std::string hex = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
  if (hex.size() != 6) return false;
  std::uint32_t rgb = 0;
  for (const char c : hex) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else return false;
    rgb = rgb << 4 | digit;
  }
  std::uint32_t tolerance = 0;
  if (colon != std::string::npos) {
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, tolerance);
    // from_chars takes only decimal digits for an unsigned value, so an empty tolerance, a sign,
    // trailing text, an overflow or a value above 255 is refused.
    if (first == last || ec != std::errc() || end != last || tolerance > kMaxKeyTolerance) return false;
  }
  // RRGGBB as written; the library's colours are 0x00BBGGRR.
  key.colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
  key.tolerance = tolerance;
  key.floor = floor;
  return true;
}

std::string ColourText(std::uint32_t colour) {
  char text[8];
  // The low byte is written first, so the colour parsed from "96BEE6", held as 0xE6BE96, prints
  // back as #96BEE6.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
  return text;
}

namespace {

std::string RuleText(const Reading& reading, bool floor) {
  std::string rule;
  for (const ColourKey& key : reading.keys) {
    if (key.floor != floor) continue;
    rule += (rule.empty() ? "" : " or ") + ColourText(key.colour);
    if (key.tolerance > 0) rule += " within " + std::to_string(key.tolerance);
  }
  // Keys of the other kind are skipped. The rule against white or black always ends the text,
  // joined by " or " when a key came first.
  rule += rule.empty() ? "" : " or ";
  if (reading.tolerance == 0) rule += floor ? "exactly white, #FFFFFF" : "exactly black, #000000";
  else rule += "within " + std::to_string(reading.tolerance) + (floor ? " of white" : " of black");
  return rule;
}

}  // namespace

std::string FloorRuleText(const Reading& reading) { return RuleText(reading, true); }
std::string OreRuleText(const Reading& reading) { return RuleText(reading, false); }

// Three values per key, in the keys' order; an empty key list gives an empty vector.
std::vector<std::uint32_t> KeyTriples(const Reading& reading) {
  std::vector<std::uint32_t> triples;
  for (const ColourKey& key : reading.keys) {
    triples.push_back(key.colour);
    triples.push_back(key.tolerance);
    triples.push_back(key.floor ? GRIDSEEK_FLOOR : GRIDSEEK_ORE);
  }
  return triples;
}

}  // namespace gstool
