#include "bitmap/picture_reading.h"

#include <algorithm>
#include <bit>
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

// The kind of a colour in a few table lookups, however many keys there are
// (up to kMostKeys). A colour matches a key when each of its channels does,
// so each channel value has a mask of the rules it matches: bit i for key i,
// then floor and ore by the tolerance, and the last bit, which every value
// has, for wall. The lowest bit of the three masks' intersection is the
// first rule that matches.
class KindTable {
 public:
  static constexpr std::size_t kMostKeys = 61;

  explicit KindTable(const PictureReading& how) noexcept {
    const std::size_t keys = how.keys.size();
    for (std::size_t i = 0; i < keys; ++i) AddRule(i, how.keys[i].colour, how.keys[i].tolerance, how.keys[i].kind);
    AddRule(keys, kWhite, how.tolerance, CellKind::floor);
    AddRule(keys + 1, kBlack, how.tolerance, CellKind::ore);
    AddRule(63, kBlack, 255, CellKind::wall);
  }

  CellKind Of(Colour c) const noexcept {
    const std::uint64_t rules = masks_[0][RedOf(c)] & masks_[1][GreenOf(c)] & masks_[2][BlueOf(c)];
    return kindOfRule_[std::countr_zero(rules)];
  }

 private:
  void AddRule(std::size_t rule, Colour colour, std::uint32_t tolerance, CellKind kind) noexcept {
    kindOfRule_[rule] = kind;
    const std::uint32_t channels[3] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (std::size_t c = 0; c < 3; ++c)
      for (std::uint32_t v = 0; v < 256; ++v)
        if ((v > channels[c] ? v - channels[c] : channels[c] - v) <= tolerance) masks_[c][v] |= std::uint64_t{1} << rule;
  }

  std::uint64_t masks_[3][256] = {};
  CellKind kindOfRule_[64] = {};
};

// Kinds of a row of colours: by the table, or, past its number of keys, by
// trying the keys in turn, once for each run of one colour.
void Classify(std::span<const Colour> colours, const PictureReading& how, const KindTable* table,
              CellKind* kinds) noexcept {
  if (table != nullptr) {
    for (std::size_t x = 0; x < colours.size(); ++x) kinds[x] = table->Of(colours[x]);
    return;
  }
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

// The greater of ore (given as 2) and wall (1), else floor (0).
CellKind Greatest(bool ore, bool wall) noexcept {
  return static_cast<CellKind>(std::max(2u * static_cast<unsigned>(ore), static_cast<unsigned>(wall)));
}

// Turns kinds[x], for x in [0, held), into the greatest kind of the cells
// [x - r, x + r] of the row: the running positions of the last ore and the
// last wall cell met up to x + r answer for the whole window, so the cost per
// cell does not depend on r. Cells of the picture from `held` to `width`
// (the file does not hold them) are ore; positions past the picture's edge
// are wall. Works in place: kinds[x] is written once cell x + r is met.
void SpreadAlongRow(CellKind* kinds, std::size_t held, std::int64_t width, std::int64_t r) noexcept {
  const auto cells = static_cast<std::int64_t>(held);
  std::int64_t lastOre = kNeverSeen, lastWall = kNeverSeen;
  const auto meet = [&](std::int64_t i) {
    const CellKind k = kinds[i];
    lastOre = k == CellKind::ore ? i : lastOre;
    lastWall = k == CellKind::wall ? i : lastWall;
  };
  for (std::int64_t i = 0; i < std::min(r, cells); ++i) meet(i);
  for (std::int64_t x = 0; x < cells; ++x) {
    const std::int64_t reach = x + r;
    if (reach < cells) meet(reach);
    const std::int64_t from = x - r;
    kinds[x] = Greatest(lastOre >= from || (reach >= cells && cells < width),
                        lastWall >= from || from < 0 || reach >= width);
  }
}

// The bytes of a cell of each kind (blue, green, red), and one more so that
// a cell can be stored with one 4-byte copy whose last byte the next cell's
// overwrites.
struct KindBytes {
  std::uint8_t bytes[4];
};
constexpr KindBytes BytesOf(Colour c) {
  return {{static_cast<std::uint8_t>(BlueOf(c)), static_cast<std::uint8_t>(GreenOf(c)),
           static_cast<std::uint8_t>(RedOf(c)), 0}};
}
constexpr KindBytes kBytesOfKind[3] = {BytesOf(kFloorColour), BytesOf(kWallColour), BytesOf(kOreColour)};
const std::uint8_t* BytesOfKind(CellKind kind) noexcept { return kBytesOfKind[static_cast<unsigned>(kind)].bytes; }

// The file's share of the work: where the rows go, and what is written.
class ReadMapFile {
 public:
  ReadMapFile(ByteSequence& file, std::int32_t width, std::uint64_t storedRows) noexcept
      : pixels_(file.data() + kBmp24PixelOffset), size_(file.size() - kBmp24PixelOffset),
        width_(static_cast<std::size_t>(width)),
        // A row size past the file's (a file of one row, cut short) is the
        // file's: it fits size_t where the row's own may not.
        rowSize_(static_cast<std::size_t>(
            std::min<std::uint64_t>(Bmp24RowSize(static_cast<std::uint32_t>(width)), size_))),
        storedRows_(static_cast<std::size_t>(storedRows)) {}

  // Writes the cells of the row `fromTop` rows below the top stored row,
  // `kindOf(x)` for each of the cells the file holds, and the row's padding.
  template <class KindOf>
  void WriteRow(std::size_t fromTop, KindOf kindOf) noexcept {
    const std::size_t at = (storedRows_ - 1 - fromTop) * rowSize_;
    const std::size_t bytes = std::min(rowSize_, size_ - at);
    std::uint8_t* row = pixels_ + at;
    const std::size_t cells = std::min(width_, bytes / 3);
    if (cells == 0) return;
    for (std::size_t x = 0; x + 1 < cells; ++x) std::memcpy(row + 3 * x, BytesOfKind(kindOf(x)), 4);
    std::memcpy(row + 3 * (cells - 1), BytesOfKind(kindOf(cells - 1)), 3);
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

  // Built on the stack only when it is used: 6 KiB.
  std::optional<KindTable> kindTable;
  if (how.keys.size() <= KindTable::kMostKeys) kindTable.emplace(how);
  const KindTable* table = kindTable ? &*kindTable : nullptr;

  const auto readRow = [&](std::int64_t fromTop) {
    ReadRowColours(map, static_cast<std::int32_t>(top + fromTop), std::span(colours, held));
    Classify(std::span<const Colour>(colours, held), how, table, kinds);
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
  // Row j takes the greatest of the row pass's rows [j - ry, j + ry]: the
  // last ore and wall rows met up to j + ry answer for the whole window.
  const auto meetRow = [&](std::int64_t q) {
    readRow(q);
    SpreadAlongRow(kinds, held, width, rx);
    const auto row = static_cast<std::int32_t>(q);
    for (std::size_t x = 0; x < held; ++x) {
      lastOreRow[x] = kinds[x] == CellKind::ore ? row : lastOreRow[x];
      lastWallRow[x] = kinds[x] == CellKind::wall ? row : lastWallRow[x];
    }
  };
  for (std::int64_t q = 0; q < std::min(ry, rows); ++q) meetRow(q);
  for (std::int64_t j = 0; j < rows; ++j) {
    if (j + ry < rows) meetRow(j + ry);
    const std::int64_t from = j - ry;
    // Rows of the picture above `top` read black; rows past its top and
    // bottom edges are wall.
    const bool oreAbove = from < 0 && top > 0;
    const bool wallPastEdge = top + from < 0 || j + ry >= rows;
    out.WriteRow(static_cast<std::size_t>(j), [&](std::size_t x) {
      return Greatest(oreAbove || lastOreRow[x] >= from, wallPastEdge || lastWallRow[x] >= from);
    });
  }
  return file;
}

}  // namespace gridseek
