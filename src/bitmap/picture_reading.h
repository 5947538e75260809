#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bitmap/bmp_view.h"
#include "common/byte_sequence.h"
#include "common/colour.h"

namespace gridseek {

// Reading a real picture (a screenshot, a scan, a JPEG) as a map: each cell
// made exactly floor, ore or wall after rules that forgive near colours and
// keep an agent wider than a cell off the walls, so that the searches, which
// keep their exact rule, walk what the picture means.

// What a cell is, in the order the clearance square takes the greatest of.
enum class CellKind : std::uint8_t { floor = 0, wall = 1, ore = 2 };

// What a read cell of each kind holds in the map that comes out.
inline constexpr Colour kFloorColour = kWhite;
inline constexpr Colour kOreColour = kBlack;
inline constexpr Colour kWallColour = 0x808080;

// A colour that stands for a kind of cell: a pixel whose red, green and blue
// each lie within `tolerance` of the key's is of that kind. Bits 24-31 of
// the colour are ignored.
struct ColourKey {
  Colour colour = kWhite;
  std::uint32_t tolerance = 0;
  CellKind kind = CellKind::floor;
};

struct PictureReading {
  // Tried in order; the first key that matches a pixel gives its kind.
  std::span<const ColourKey> keys;
  // A pixel no key matches is floor when each channel lies within this of
  // 255, ore when each lies within it of 0, and wall otherwise. 0 is the
  // exact rule (white floor, black ore); above 127 the two ranges overlap and
  // floor wins.
  std::uint32_t tolerance = 0;
  // The radius r of the agent, which covers the (2r + 1) x (2r + 1) cells
  // around the one it stands on. A cell reads as ore when that square holds
  // an ore pixel, else as wall when it holds a wall pixel or reaches past the
  // picture's edge, else as floor. 0: the agent is one cell.
  std::uint32_t clearance = 0;
};

// The map `map` reads as under `how`: a 24-bit BMP file of the map's width
// and height (as its header states them) whose every cell is kFloorColour,
// kOreColour or kWallColour. Pixels are classified by the colour they read as
// (bitmap/pixel_colours.h): positions of the picture that the map does not
// hold (past a short pixel area) read black.
//
// Where black reads as ore (always, unless a key or a tolerance above 254
// makes it something else), a cell the map does not hold is ore under every
// clearance, and a cell the file does not hold reads black, ore, as well: the
// file then holds exactly the cells the map holds, its rows stored bottom row
// first and its pixel area ending, in cells, where the map's does. Its size
// is so bounded by the map's, whatever the map's header claims. Otherwise the
// file holds every cell of the picture.
//
// A map with no cell (width or height 0 or negative, which includes rows
// stored top row first), or one that holds none while black reads as ore,
// gives the headers and one zero byte of pixel area, which holds no pixel: a
// file that reads black everywhere, as the map does.
//
// Cost: a pass along the rows and one down the columns, O(1) a cell whatever
// the clearance; besides the file, 13 bytes a column. nullopt only when
// storage cannot be had.
std::optional<ByteSequence> ReadPicture(const BmpView& map, const PictureReading& how) noexcept;

}  // namespace gridseek
