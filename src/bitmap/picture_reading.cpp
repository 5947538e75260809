#include "bitmap/picture_reading.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

#include "bitmap/bmp24_file.h"
#include "bitmap/pixel_colours.h"
#include "common/checked_math.h"

namespace gridseek {
namespace {

bool Within(Colour a, Colour b, std::uint32_t tolerance) noexcept {
  const auto near = [tolerance](std::uint32_t p, std::uint32_t q) { return (p > q ? p - q : q - p) <= tolerance; };
  return near(RedOf(a), RedOf(b)) && near(GreenOf(a), GreenOf(b)) && near(BlueOf(a), BlueOf(b));
}

CellKind KindOf(Colour colour, const PictureReading& how) noexcept {
  for (const ColourKey& key : how.keys)
    if (Within(colour, key.colour, key.tolerance)) return key.kind;
  if (Within(colour, kWhite, how.tolerance)) return CellKind::floor;
  if (Within(colour, kBlack, how.tolerance)) return CellKind::ore;
  return CellKind::wall;
}

// Pictures are mostly runs of one colour: a pixel of the colour before it
// takes its kind without another look at the keys.
void Classify(std::span<const Colour> colours, const PictureReading& how, CellKind* kinds) noexcept {
  Colour previous = colours.empty() ? 0 : ~colours[0];
  CellKind kind = CellKind::wall;
  for (std::size_t x = 0; x < colours.size(); ++x) {
    if (colours[x] != previous) {
      previous = colours[x];
      kind = KindOf(previous, how);
    }
    kinds[x] = kind;
  }
}

// "Not seen yet" for the positions of the last ore and wall cells.
constexpr std::int64_t kNeverSeen = std::numeric_limits<std::int64_t>::min() / 2;
constexpr std::int32_t kNeverSeenRow = std::numeric_limits<std::int32_t>::min();

// Turns kinds[x], for x in [0, held), into the greatest kind of the cells
// [x - r, x + r] of the row: the running positions of the last ore and the
// last wall cell met up to x + r answer for the whole window, so the cost per
// cell does not depend on r. Cells of the picture from `held` to `width`
// (the file does not hold them) are ore; positions past the picture's edge
// are wall. Works in place: kinds[x] is written once every cell up to
// x + r has been read.
void SpreadAlongRow(CellKind* kinds, std::size_t held, std::int64_t width, std::int64_t r) noexcept {
  const auto heldCells = static_cast<std::int64_t>(held);
  std::int64_t lastOre = kNeverSeen, lastWall = kNeverSeen;
  std::int64_t next = 0;
  for (std::int64_t x = 0; x < heldCells; ++x) {
    const std::int64_t reach = x + r;
    for (const std::int64_t end = std::min(reach, heldCells - 1); next <= end; ++next) {
      const CellKind k = kinds[next];
      if (k == CellKind::ore) lastOre = next;
      else if (k == CellKind::wall) lastWall = next;
    }
    const std::int64_t from = x - r;
    const bool ore = lastOre >= from || (reach >= heldCells && heldCells < width);
    const bool wall = lastWall >= from || from < 0 || reach >= width;
    kinds[x] = ore ? CellKind::ore : wall ? CellKind::wall : CellKind::floor;
  }
}

void PutColour(std::uint8_t* px, Colour colour) noexcept {
  px[0] = static_cast<std::uint8_t>(BlueOf(colour));
  px[1] = static_cast<std::uint8_t>(GreenOf(colour));
  px[2] = static_cast<std::uint8_t>(RedOf(colour));
}

constexpr Colour kColourOfKind[3] = {kFloorColour, kWallColour, kOreColour};

// The file's share of the work: where the rows go, and what is written.
class ReadMapFile {
 public:
  ReadMapFile(ByteSequence& file, std::int32_t width, std::uint64_t storedRows) noexcept
      : pixels_(file.data() + kBmp24PixelOffset), size_(file.size() - kBmp24PixelOffset),
        width_(static_cast<std::size_t>(width)),
        rowSize_(static_cast<std::size_t>(Bmp24RowSize(static_cast<std::uint32_t>(width)))),
        storedRows_(static_cast<std::size_t>(storedRows)) {}

  // Writes the cells of the row `fromTop` rows below the top stored row,
  // `kindOf(x)` for each of the cells the file holds, and the row's padding.
  template <class KindOf>
  void WriteRow(std::size_t fromTop, KindOf kindOf) noexcept {
    const std::size_t at = (storedRows_ - 1 - fromTop) * rowSize_;
    const std::size_t bytes = std::min(rowSize_, size_ - at);
    std::uint8_t* row = pixels_ + at;
    const std::size_t cells = std::min(width_, bytes / 3);
    for (std::size_t x = 0; x < cells; ++x) PutColour(row + 3 * x, kColourOfKind[static_cast<unsigned>(kindOf(x))]);
    std::memset(row + 3 * cells, 0, bytes - 3 * cells);
  }

 private:
  std::uint8_t* pixels_;
  std::size_t size_;
  std::size_t width_;
  std::size_t rowSize_;
  std::size_t storedRows_;
};

// The cells of the picture the file that comes out holds: rows [top,
// height) in full but the top one, which holds `topRowCells`.
struct HeldCells {
  std::int64_t top = 0;
  std::int64_t rows = 0;
  std::uint64_t topRowCells = 0;
};

// Every cell of the picture, or, when black reads as ore, the cells the map
// holds: the others read black, ore, in the file as in the map. nullopt when
// the file holds no cell.
std::optional<HeldCells> CellsToHold(const PixelGeometry& geometry, bool blackIsOre) noexcept {
  if (geometry.width() <= 0 || geometry.height() <= 0) return std::nullopt;
  if (!blackIsOre) return HeldCells{0, geometry.height(), static_cast<std::uint64_t>(geometry.width())};
  // The rows a map holds are the lowest ones; each holds the whole width
  // but the top one, which may end early.
  const std::uint64_t storedRows = geometry.AddressableRows();
  if (storedRows == 0) return std::nullopt;
  const auto rows = static_cast<std::int64_t>(storedRows);
  return HeldCells{geometry.height() - rows, rows, geometry.AddressablePixelsInRow(storedRows - 1)};
}

}  // namespace

std::optional<ByteSequence> ReadPicture(const BmpView& map, const PictureReading& how) noexcept {
  const PixelGeometry& geometry = map.geometry;
  const std::optional<HeldCells> box = CellsToHold(geometry, KindOf(kBlack, how) == CellKind::ore);
  if (!box) {
    // One byte of pixel area, which holds no pixel: a file needs one to load.
    std::optional<ByteSequence> file = NewBmp24File(geometry.width(), geometry.height(), 1);
    if (file) file->data()[kBmp24PixelOffset] = 0;
    return file;
  }

  const std::int64_t width = geometry.width();
  const std::int64_t height = geometry.height();
  const std::int64_t rows = box->rows;
  const std::int64_t top = box->top;
  const std::uint64_t rowSize = Bmp24RowSize(static_cast<std::uint32_t>(width));
  const std::uint64_t topRowBytes =
      box->topRowCells == static_cast<std::uint64_t>(width) ? rowSize : 3 * box->topRowCells;
  const std::optional<std::uint64_t> lowerRowBytes = CheckedMul(static_cast<std::uint64_t>(rows - 1), rowSize);
  if (!lowerRowBytes || *lowerRowBytes > UINT64_MAX - topRowBytes) return std::nullopt;
  std::optional<ByteSequence> file = NewBmp24File(geometry.width(), geometry.height(), *lowerRowBytes + topRowBytes);
  if (!file) return std::nullopt;
  ReadMapFile out(*file, geometry.width(), static_cast<std::uint64_t>(rows));

  // Scratch for one row: its colours and kinds, and for each column the rows
  // of the last ore and the last wall the row pass has met.
  const auto held = static_cast<std::size_t>(rows == 1 ? box->topRowCells : static_cast<std::uint64_t>(width));
  const std::optional<std::uint64_t> scratchBytes = CheckedMul(held, 13);
  if (!scratchBytes || *scratchBytes > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  std::optional<ByteSequence> scratch = ByteSequence::TryAllocate(static_cast<std::size_t>(*scratchBytes));
  if (!scratch) return std::nullopt;
  auto* lastOreRow = reinterpret_cast<std::int32_t*>(scratch->data());
  std::int32_t* lastWallRow = lastOreRow + held;
  auto* colours = reinterpret_cast<Colour*>(lastWallRow + held);
  auto* kinds = reinterpret_cast<CellKind*>(colours + held);

  const auto readRow = [&](std::int64_t fromTop) {
    ReadRowColours(map, static_cast<std::int32_t>(top + fromTop), std::span(colours, held));
    Classify(std::span<const Colour>(colours, held), how, kinds);
  };

  if (how.clearance == 0) {
    for (std::int64_t j = 0; j < rows; ++j) {
      readRow(j);
      out.WriteRow(static_cast<std::size_t>(j), [&](std::size_t x) { return kinds[x]; });
    }
    return file;
  }

  // A square wider than the picture holds what one exactly as wide does:
  // the whole width, and positions past both edges.
  const std::int64_t rx = std::min<std::int64_t>(how.clearance, width);
  const std::int64_t ry = std::min<std::int64_t>(how.clearance, height);
  std::fill(lastOreRow, lastOreRow + held, kNeverSeenRow);
  std::fill(lastWallRow, lastWallRow + held, kNeverSeenRow);
  std::int64_t next = 0;  // the next row for the row pass
  for (std::int64_t j = 0; j < rows; ++j) {
    // Row j takes the greatest of the row pass's rows [j - ry, j + ry]: the
    // last ore and wall rows met up to j + ry answer for the whole window.
    for (const std::int64_t end = std::min(j + ry, rows - 1); next <= end; ++next) {
      readRow(next);
      SpreadAlongRow(kinds, held, width, rx);
      const auto row = static_cast<std::int32_t>(next);
      for (std::size_t x = 0; x < held; ++x) {
        if (kinds[x] == CellKind::ore) lastOreRow[x] = row;
        else if (kinds[x] == CellKind::wall) lastWallRow[x] = row;
      }
    }
    const std::int64_t from = j - ry;
    // Rows of the picture above `top` read black; rows past its top and
    // bottom edges are wall.
    const bool oreAbove = from < 0 && top > 0;
    const bool wallPastEdge = top + from < 0 || j + ry >= rows;
    out.WriteRow(static_cast<std::size_t>(j), [&](std::size_t x) {
      if (oreAbove || lastOreRow[x] >= from) return CellKind::ore;
      if (wallPastEdge || lastWallRow[x] >= from) return CellKind::wall;
      return CellKind::floor;
    });
  }
  return file;
}

}  // namespace gridseek
