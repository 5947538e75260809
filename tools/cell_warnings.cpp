/*
 * Explains why a start or goal cell is not floor in the map the search uses. It returns early when
 * that cell reads floor. Otherwise it goes back to the original picture's pixel to find the cause:
 * the cell lies outside the map, its colour classifies as wall or ore, or it is floor whose
 * clearance square fails. False is returned only when Classify fails, with its message in `error`.
 */
#include "cell_warnings.h"

#include "output.h"

namespace gstool {
namespace {

// Values of the searched map: white is floor, 0 is ore, and any other value counts as wall.
constexpr std::uint32_t kFloor = 0xFFFFFF;
constexpr std::uint32_t kOre = 0;

const char* KindName(std::uint32_t readsAs) {
  if (readsAs == kFloor) return "floor";
  return readsAs == kOre ? "ore" : "wall";
}

}  // namespace

bool NotFloorWarning(CellRole role, Cell cell, const SearchMap& picture, const SearchMap& searched,
                     const Reading& reading, const Searches& searches, std::optional<std::string>& warning,
                     std::string& error) {
  warning.reset();
  // A cell outside the searched map gives no value, which is never equal to kFloor, so such a cell
  // goes on to be explained.
  if (searched.Pixel(cell) == kFloor) return true;
  std::string text = std::string(role == CellRole::kStart ? "the start " : "the goal ") + CellText(cell);
  const std::optional<std::uint32_t> colour = picture.Pixel(cell);
  if (!colour) {
    text += " is not floor: it lies outside the map (" + std::to_string(picture.width()) + " x " +
            std::to_string(picture.height()) + "), where every position reads black (#000000), as ore";
  } else {
    std::uint32_t readsAs = 0;
    if (!searches.Classify(*colour, reading, readsAs, error)) return false;
    if (readsAs != kFloor) {
      text += " is not floor: its pixel reads " + ColourText(*colour) + ", which is " + KindName(readsAs) + " (" +
              (readsAs == kOre ? "ore is " + OreRuleText(reading) : "floor is " + FloorRuleText(reading)) + ")";
    } else {
      // The side is computed in 64 bits so that 2R+1 cannot overflow. For example, clearance 3
      // gives a 7 x 7 square.
      const std::int64_t side = 2 * static_cast<std::int64_t>(reading.clearance) + 1;
      text += " is not floor for an agent of clearance " + std::to_string(reading.clearance) + ": its pixel reads " +
              ColourText(*colour) + ", floor, but the " + std::to_string(side) + " x " + std::to_string(side) +
              " square around it " +
              (searched.Pixel(cell) == kOre ? "holds ore" : "holds wall or reaches past the map's edge");
    }
  }
  // A start outside floor still runs the search, while a goal outside floor cannot be reached, so
  // the endings differ.
  text += role == CellRole::kStart ? "; the search starts there all the same and steps only onto floor"
                                   : "; no path can end there";
  warning = std::move(text);
  return true;
}

}  // namespace gstool
