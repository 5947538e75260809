/*
 * Builds reproducible random BMP files for the library's tests. Each map picks a depth, a header
 * size and dimensions, then lays out open, black and wall cells. It turns those cells into pixel
 * values, either through a palette's matching entries or through direct colours. testbmp::Write
 * encodes the result, and some maps are then damaged. Every choice is drawn from one Rng in a
 * fixed order, so a seed from CaseSeed always reproduces the same map and description. Helper
 * functions pick coordinates, including extreme values, and list white cells read back through 位图.
 * They also scale the number of maps through an environment variable.
 */
#include "support/random_maps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "bitmap/bitmap.h"
#include "support/bmp_writer.h"

namespace testrandom {

std::uint64_t Rng::Next() {
  // The state only advances by a fixed constant. The output quality comes from the xor-shift and
  // multiply steps that mix the new state.
  state_ += 0x9E3779B97F4A7C15u;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

std::int32_t Rng::Between(std::int32_t lo, std::int32_t hi) {
  // The span is computed in 64 bits, so hi - lo + 1 cannot overflow int32. For lo = -5 and hi = 5
  // the span is 11 and the result is -5 + Below(11).
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo + 1);
  return static_cast<std::int32_t>(static_cast<std::int64_t>(lo) + Below(span));
}

std::uint64_t CaseSeed(std::uint64_t seed, std::uint64_t index) {
  // The seed and the case index are mixed into the start state. The first output is discarded and
  // the second returned, so a given pair always yields the same case seed.
  Rng rng(seed * 0x100000001B3u ^ index);
  rng.Next();
  return rng.Next();
}

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF;

enum class Kind : std::uint8_t { Open, Black, Wall };

// The logical layout: which cells are open, black or walls.
std::vector<Kind> Layout(Rng& rng, std::int32_t w, std::int32_t h, std::string& description) {
  const auto cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  std::vector<Kind> kinds(cells, Kind::Open);
  // Six styles; style 5 takes the default wall-line branch.
  const std::uint32_t style = rng.Below(6);
  // One roll per cell. With scatter(25, 3), rolls 0..24 give a wall, 25..27 give black and the
  // rest stay open.
  auto scatter = [&](std::uint32_t wallPercent, std::uint32_t blackPercent) {
    for (auto& k : kinds) {
      const std::uint32_t r = rng.Below(100);
      k = r < wallPercent ? Kind::Wall : r < wallPercent + blackPercent ? Kind::Black : Kind::Open;
    }
  };
  switch (style) {
    case 0: description += "open field"; scatter(4, 1); break;
    case 1: description += "scattered walls"; scatter(25, 3); break;
    case 2: description += "dense walls"; scatter(50, 2); break;
    case 3: description += "black dots"; scatter(10, 12); break;
    case 4: {  // a maze carved from a grid of walls
      description += "maze";
      std::fill(kinds.begin(), kinds.end(), Kind::Wall);
      auto at = [&](std::int32_t x, std::int32_t y) -> Kind& {
        return kinds[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      };
      if (w > 0 && h > 0) {
        // Depth-first carving from (0, 0) with an explicit stack. It steps two cells to a
        // still-walled cell and opens the cell between, so the passages run on even coordinates. A
        // cell is popped once no walled neighbour two steps away remains.
        std::vector<std::pair<std::int32_t, std::int32_t>> stack = {{0, 0}};
        at(0, 0) = Kind::Open;
        while (!stack.empty()) {
          const auto [x, y] = stack.back();
          std::pair<std::int32_t, std::int32_t> options[4];
          int n = 0;
          const std::int32_t d[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
          for (const auto& s : d) {
            const std::int32_t nx = x + s[0], ny = y + s[1];
            if (nx >= 0 && nx < w && ny >= 0 && ny < h && at(nx, ny) == Kind::Wall) options[n++] = {nx, ny};
          }
          if (n == 0) {
            stack.pop_back();
            continue;
          }
          const auto [nx, ny] = options[rng.Below(static_cast<std::uint32_t>(n))];
          at((x + nx) / 2, (y + ny) / 2) = Kind::Open;
          at(nx, ny) = Kind::Open;
          stack.push_back({nx, ny});
        }
        // Two random cells are then made black or open, so the maze may contain black targets.
        for (int i = 0; i < 2; ++i)
          at(rng.Between(0, w - 1), rng.Between(0, h - 1)) = rng.Percent(50) ? Kind::Black : Kind::Open;
      }
      break;
    }
    default: {  // a wall line with a gap or none, the rest open
      description += "wall line";
      if (w > 0 && h > 0) {
        const bool vertical = rng.Percent(50);
        const std::int32_t line = vertical ? rng.Between(0, w - 1) : rng.Between(0, h - 1);
        const std::int32_t length = vertical ? h : w;
        // A gap of -1 matches no index, so the line is unbroken.
        const std::int32_t gap = rng.Percent(50) ? rng.Between(0, length - 1) : -1;
        for (std::int32_t i = 0; i < length; ++i) {
          if (i == gap) continue;
          const std::int32_t x = vertical ? line : i, y = vertical ? i : line;
          kinds[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = Kind::Wall;
        }
      }
      break;
    }
  }
  // The frame overwrites the border after any style, including the maze passages that reach the
  // edge.
  if (rng.Percent(30)) {  // a frame of walls: the flood must find black inside
    description += ", framed";
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x)
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
          kinds[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = Kind::Wall;
  }
  return kinds;
}

std::uint32_t RandomColour(Rng& rng) {
  switch (rng.Below(6)) {
    case 0: return 0x808080;
    case 1: return kRed;
    // These two values differ from white by one in a single channel.
    case 2: return 0xFEFFFF;
    case 3: return 0xFFFFFE;
    case 4: return 0xC0C0C0;
    default: return static_cast<std::uint32_t>(rng.Next()) & 0xFFFFFF;
  }
}

// A colour table for a palette image, and which of its entries stand for
// open, black and wall cells (each list possibly empty).
struct PaletteChoice {
  std::vector<std::uint32_t> table;
  std::string name;
};

PaletteChoice ChoosePalette(Rng& rng, std::uint16_t bits, bool core) {
  const std::size_t full = std::size_t{1} << bits;
  PaletteChoice p;
  // A core header draws only cases 0..4.
  switch (rng.Below(core ? 5 : 9)) {
    case 0:
      p.name = "black, white";
      p.table = {kBlack, kWhite};
      break;
    case 1:
      p.name = "white, black";
      p.table = {kWhite, kBlack};
      break;
    case 2:  // pure red is nearer to black than to the wall colour: marks read black
      p.name = "light grey, white, black";
      p.table = {0xC0C0C0, kWhite, kBlack};
      break;
    case 3:  // marks read as red
      p.name = "white, black, grey, red";
      p.table = {kWhite, kBlack, 0x808080, kRed};
      break;
    case 4: {
      p.name = "random, with white and black";
      // A core header uses the depth's full size. Otherwise the size is 1 plus a draw bounded by
      // the smaller of full and 20.
      const std::size_t n = core ? full : 1 + rng.Below(static_cast<std::uint32_t>(std::min<std::size_t>(full, 20)));
      for (std::size_t i = 0; i < n; ++i) p.table.push_back(RandomColour(rng));
      p.table[rng.Below(static_cast<std::uint32_t>(n))] = kWhite;
      // The black entry may overwrite the white one just placed.
      if (rng.Percent(80)) p.table[rng.Below(static_cast<std::uint32_t>(n))] = kBlack;
      break;
    }
    case 5:  // every mark stays white
      p.name = "only white";
      p.table = {kWhite};
      break;
    case 6:  // only white and a grey: 0 and 255 both become grey
      p.name = "white, grey";
      p.table = {kWhite, 0x808080};
      break;
    case 7: {  // more entries than a pixel can index: the marks' nearest
               // entries lie beyond it, so the mark writes fail
      p.name = "oversized table";
      // The table extends one to four entries past full. The entry at index full and the last
      // entry are black or red, and neither can be reached by a pixel.
      const std::size_t n = full + 1 + rng.Below(4);
      for (std::size_t i = 0; i < n; ++i) p.table.push_back(0x808080);
      p.table[0] = kWhite;
      if (rng.Percent(50)) p.table[1] = 0x404040;
      p.table[full] = rng.Percent(50) ? kBlack : kRed;
      p.table[n - 1] = rng.Percent(50) ? kRed : kBlack;
      break;
    }
    default:  // a short table: pixel values beyond it have no entry
      p.name = "short table";
      p.table = {kWhite, kBlack, 0x808080};
      break;
  }
  if (core) {
    // The core header always has the depth's full table.
    while (p.table.size() < full) p.table.push_back(RandomColour(rng));
    p.table.resize(full);
  }
  return p;
}

std::vector<std::uint32_t> EntriesOf(const std::vector<std::uint32_t>& table, std::size_t limit,
                                     bool (*test)(std::uint32_t)) {
  std::vector<std::uint32_t> out;
  // Only indices below limit count, so every index returned fits in a pixel of that depth.
  for (std::size_t i = 0; i < table.size() && i < limit; ++i)
    if (test(table[i])) out.push_back(static_cast<std::uint32_t>(i));
  return out;
}

void Damage(Rng& rng, Bytes& file, bool core, std::string& description) {
  // Files shorter than 26 bytes are left as they are.
  if (file.size() < 26) return;
  // The roll sets the damage: 0..7 cuts the tail, 8..11 sets biPlanes, 12..13 negates the height
  // and 17..18 breaks the signature. 19..20 enlarges bfSize and 21..22 moves bfOffBits. For a core
  // header, rolls 12..13 fall through to the extra-bytes case, and rolls 23 and above leave the
  // file intact.
  const std::uint32_t roll = rng.Below(100);
  if (roll < 8) {
    // The cut is 1 plus a draw bounded by the smaller of a quarter of the file and 40. bfSize is
    // zeroed so that it no longer states the length.
    const std::size_t cut = 1 + rng.Below(static_cast<std::uint32_t>(std::min<std::size_t>(file.size() / 4, 40)));
    file.resize(file.size() - cut);
    testbmp::PutU32(file, testbmp::field::bfSize, 0);
    description += ", cut " + std::to_string(cut) + " bytes";
  } else if (roll < 12) {
    const std::uint16_t planes = rng.Percent(50) ? 0 : 2;
    testbmp::PutU16(file, core ? 22 : testbmp::field::biPlanes, planes);
    description += ", biPlanes " + std::to_string(planes);
  } else if (roll < 14 && !core) {
    const std::int32_t h = static_cast<std::int32_t>(testbmp::GetU32(file, testbmp::field::biHeight));
    testbmp::PutU32(file, testbmp::field::biHeight, static_cast<std::uint32_t>(-h));
    description += ", negative height";
  } else if (roll < 17) {
    const std::size_t extra = 1 + rng.Below(64);
    for (std::size_t i = 0; i < extra; ++i) file.push_back(static_cast<std::uint8_t>(rng.Next()));
    description += ", " + std::to_string(extra) + " extra bytes";
  } else if (roll < 19) {
    // XOR with 0x20 flips the letter case of either 'B' or 'M'.
    file[static_cast<std::size_t>(rng.Below(2))] ^= 0x20;
    description += ", not BM";
  } else if (roll < 21) {
    testbmp::PutU32(file, testbmp::field::bfSize, static_cast<std::uint32_t>(file.size() + 1));
    description += ", bfSize too large";
  } else if (roll < 23) {
    const auto off = testbmp::GetU32(file, testbmp::field::bfOffBits);
    // The offset either moves 1..4 bytes past its old value or is redrawn with the old value as
    // the bound.
    const std::uint32_t moved = rng.Percent(50) ? off + 1 + rng.Below(4) : rng.Below(off + 1);
    testbmp::PutU32(file, testbmp::field::bfOffBits, moved);
    description += ", bfOffBits " + std::to_string(moved);
  }
}

}  // namespace

namespace {

RandomMap MapOfSize(Rng& rng, std::uint16_t bits, bool core, std::int32_t w, std::int32_t h) {
  RandomMap map;
  map.width = w;
  map.height = h;
  map.description = std::to_string(w) + "x" + std::to_string(h) + ", " + std::to_string(bits) + " bits, " +
                    (core ? "12-byte header, " : "40-byte header, ");

  testbmp::Image image(w, h, bits);
  image.coreHeader = core;
  image.fourthByte = rng.Below(256);
  const std::vector<Kind> kinds = Layout(rng, w, h, map.description);
  // 70% of maps have no noise; the rest give up to 10 percent of their cells a random value.
  const std::uint32_t noise = rng.Percent(70) ? 0 : rng.Below(10);  // percent of cells with a random value

  if (bits <= 8) {
    const PaletteChoice palette = ChoosePalette(rng, bits, core);
    image.palette = palette.table;
    map.description += ", palette " + palette.name;
    const std::size_t reach = std::size_t{1} << bits;
    // White, black and wall entries are looked up only within the pixel's reach.
    const auto whites = EntriesOf(image.palette, reach, [](std::uint32_t c) { return c == kWhite; });
    const auto blacks = EntriesOf(image.palette, reach, [](std::uint32_t c) { return c == kBlack; });
    const auto walls = EntriesOf(image.palette, reach, [](std::uint32_t c) { return c != kWhite && c != kBlack; });
    auto pick = [&](const std::vector<std::uint32_t>& from) {
      // When a kind has no entry, for example black under "only white", its cells get any index
      // the pixel can hold.
      return from.empty() ? rng.Below(static_cast<std::uint32_t>(reach))
                          : from[rng.Below(static_cast<std::uint32_t>(from.size()))];
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (rng.Below(100) < noise) {
        image.pixels[i] = rng.Below(static_cast<std::uint32_t>(reach));
        continue;
      }
      image.pixels[i] = kinds[i] == Kind::Open ? pick(whites) : kinds[i] == Kind::Black ? pick(blacks) : pick(walls);
    }
  } else {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      std::uint32_t v = 0;
      if (bits == 16) {
        // Open 16-bit cells are 0x7FFF, with or without the top bit. Black cells are 0 or 0x8000,
        // and walls are any word.
        v = kinds[i] == Kind::Open   ? 0x7FFFu | (rng.Percent(50) ? 0x8000u : 0u)
            : kinds[i] == Kind::Black ? (rng.Percent(80) ? 0u : 0x8000u)
                                      : rng.Below(0x10000);
      } else {
        v = kinds[i] == Kind::Open ? kWhite : kinds[i] == Kind::Black ? kBlack : RandomColour(rng);
      }
      // Noise is applied after the kind is chosen, so it overrides open and black cells alike.
      if (rng.Below(100) < noise) v = bits == 16 ? rng.Below(0x10000) : RandomColour(rng);
      image.pixels[i] = v;
    }
  }

  map.file = testbmp::Write(image);
  // Only 8-bit maps with a core header are padded, in 70% of cases. Random bytes are appended
  // until the file reaches a length redrawn on each pass from 1046 upward.
  if (core && bits == 8 && rng.Percent(70)) {
    // A 12-byte header still needs 4 bytes per table entry in the file.
    while (map.file.size() < 1046 + rng.Below(8)) map.file.push_back(static_cast<std::uint8_t>(rng.Next()));
    map.description += ", padded";
  }
  // Damage works on the encoded bytes, so it can hit the headers, the table or the pixels.
  Damage(rng, map.file, core, map.description);
  return map;
}

// Six depths, matching the Below(6) draws in SmallMap.
constexpr std::uint16_t kDepths[] = {1, 4, 8, 16, 24, 32};

}  // namespace

RandomMap SmallMap(Rng& rng) {
  const std::uint16_t bits = kDepths[rng.Below(6)];
  const bool core = rng.Percent(20);
  // Sides are usually 1..14 and in 10% of maps up to 32. Each side is independently 0 in 4% of
  // maps.
  const std::int32_t most = rng.Percent(10) ? 32 : 14;
  const std::int32_t w = rng.Percent(4) ? 0 : rng.Between(1, most);
  const std::int32_t h = rng.Percent(4) ? 0 : rng.Between(1, most);
  return MapOfSize(rng, bits, core, w, h);
}

RandomMap TiledMap(Rng& rng) {
  // 16-bit maps have no white cell, so they would flood nothing.
  static constexpr std::uint16_t kFloodableDepths[] = {1, 4, 8, 24, 32};
  const std::uint16_t bits = kFloodableDepths[rng.Below(5)];
  const bool core = rng.Percent(20);
  RandomMap map = MapOfSize(rng, bits, core, rng.Between(1, 200), rng.Between(1, 60));
  // Only files over 200 bytes are cut, by up to half their length. This comes on top of any cut
  // from Damage.
  if (rng.Percent(10) && map.file.size() > 200) {
    // A pixel area that ends rows before the picture does.
    const std::size_t cut = 1 + rng.Below(static_cast<std::uint32_t>(map.file.size() / 2));
    map.file.resize(map.file.size() - cut);
    testbmp::PutU32(map.file, testbmp::field::bfSize, 0);
    map.description += ", cut " + std::to_string(cut) + " more bytes";
  }
  return map;
}

RandomMap RunsMap(Rng& rng) {
  // 8 appears twice, so half the draws give 8 bits. These maps always use a 40-byte header and are
  // never damaged.
  static constexpr std::uint16_t kDepths8to32[] = {8, 8, 24, 32};
  const std::uint16_t bits = kDepths8to32[rng.Below(4)];
  const std::int32_t w = rng.Between(1, 90);
  const std::int32_t h = rng.Between(1, 24);
  RandomMap map;
  map.width = w;
  map.height = h;
  map.description = std::to_string(w) + "x" + std::to_string(h) + ", " + std::to_string(bits) + " bits, ";
  std::vector<Kind> kinds = Layout(rng, w, h, map.description);
  // Blocks of one kind: long runs of white, black and wall pixels.
  const std::uint32_t blocks = rng.Percent(50) ? 1 + rng.Below(4) : 0;
  for (std::uint32_t b = 0; b < blocks; ++b) {
    // The draw from 0..2 maps in order onto Open, Black and Wall.
    const Kind kind = static_cast<Kind>(rng.Below(3));
    const std::int32_t left = rng.Between(0, w - 1), top = rng.Between(0, h - 1);
    const std::int32_t right = rng.Between(left, w - 1), bottom = rng.Between(top, h - 1);
    for (std::int32_t y = top; y <= bottom; ++y)
      for (std::int32_t x = left; x <= right; ++x)
        kinds[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = kind;
  }
  if (blocks != 0) map.description += ", " + std::to_string(blocks) + " blocks";
  testbmp::Image image(w, h, bits);
  image.fourthByte = rng.Below(256);
  const std::uint32_t noise = rng.Percent(70) ? 0 : rng.Below(20);

  // Direct-colour maps return here; only the 8-bit path below builds a colour table.
  if (bits == 24 || bits == 32) {
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      image.pixels[i] = rng.Below(100) < noise      ? RandomColour(rng)
                        : kinds[i] == Kind::Open  ? kWhite
                        : kinds[i] == Kind::Black ? kBlack
                                                  : RandomColour(rng);
    }
    map.file = testbmp::Write(image);
    return map;
  }

  // A table of 1..256 entries with 0..3 white and 0..3 black ones anywhere.
  const std::size_t entries = rng.Percent(50) ? 256 : 1 + rng.Below(256);
  std::vector<std::uint32_t> table(entries);
  for (auto& entry : table) entry = RandomColour(rng);
  const std::uint32_t whiteEntries = rng.Below(4), blackEntries = rng.Below(4);
  for (std::uint32_t i = 0; i < whiteEntries; ++i) table[rng.Below(static_cast<std::uint32_t>(entries))] = kWhite;
  for (std::uint32_t i = 0; i < blackEntries; ++i) table[rng.Below(static_cast<std::uint32_t>(entries))] = kBlack;
  map.description += ", table of " + std::to_string(entries) + " with " + std::to_string(whiteEntries) +
                     " white and " + std::to_string(blackEntries) + " black entries";

  const auto whites = EntriesOf(table, 256, [](std::uint32_t c) { return c == kWhite; });
  const auto walls = EntriesOf(table, 256, [](std::uint32_t c) { return c != kWhite && c != kBlack; });
  auto blacks = EntriesOf(table, 256, [](std::uint32_t c) { return c == kBlack; });
  // Indices past the table's end are treated as black, so black cells may use pixel values that
  // have no colour entry.
  for (std::size_t i = entries; i < 256; ++i) blacks.push_back(static_cast<std::uint32_t>(i));  // beyond the table
  const auto pick = [&](const std::vector<std::uint32_t>& from) {
    return from.empty() ? rng.Below(256) : from[rng.Below(static_cast<std::uint32_t>(from.size()))];
  };
  image.palette = table;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    image.pixels[i] = rng.Below(100) < noise        ? rng.Below(256)
                      : kinds[i] == Kind::Open   ? pick(whites)
                      : kinds[i] == Kind::Black  ? pick(blacks)
                                                 : pick(walls);
  }
  map.file = testbmp::Write(image);
  return map;
}

RandomMap BigMap(Rng& rng) {
  static constexpr std::uint16_t kFloodableDepths[] = {1, 4, 8, 24, 32};
  const std::uint16_t bits = kFloodableDepths[rng.Below(5)];
  // Large maps, 700..1300 by 700..1100, with a 12-byte header in 10% of them.
  return MapOfSize(rng, bits, rng.Percent(10), rng.Between(700, 1300), rng.Between(700, 1100));
}

RandomMap WideMap(Rng& rng) {
  RandomMap map;
  const std::uint16_t bits = rng.Percent(70) ? 1 : 4;
  const std::int32_t w = rng.Between(65530, 65545);
  const std::int32_t h = rng.Between(1, 3);
  map.width = w;
  map.height = h;
  testbmp::Image image(w, h, bits, 0);  // index 0: grey wall
  image.palette = {0x808080, kWhite, kBlack};
  // At 1 bit the table holds only grey and white, so index 2, black, is never written.
  if (bits == 1) image.palette.pop_back();
  // The open band starts at x 65525..65535 and ends before x 65536..65546, so it straddles the
  // 65535/65536 boundary.
  const std::int32_t from = rng.Between(65525, 65535), to = rng.Between(65536, 65546);
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = std::max(0, from); x < std::min(w, to); ++x)
      image.at(x, y) = rng.Percent(85) ? 1u : (bits == 4 && rng.Percent(50) ? 2u : 0u);
  map.description = std::to_string(w) + "x" + std::to_string(h) + ", " + std::to_string(bits) +
                    " bits, open from x=" + std::to_string(from) + " to " + std::to_string(to - 1);
  map.file = testbmp::Write(image);
  return map;
}

std::int32_t Coordinate(Rng& rng, std::int32_t extent) {
  static constexpr std::int32_t kExtremes[] = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 65535, 65536,
                                               65537,     -65536,        -65537,    32767,         32768, -32768,
                                               -32769,    -1};
  const std::uint32_t roll = rng.Below(100);
  // A map with zero extent never takes the in-range branch, because rolls below 75 fall into the
  // edge choices.
  if (roll < 75 && extent > 0) return rng.Between(0, extent - 1);
  if (roll < 90) {
    // These values sit just inside and just outside each end of the extent.
    const std::int32_t edges[] = {-1, 0, extent - 1, extent, extent + 1, -2};
    return edges[rng.Below(6)];
  }
  return kExtremes[rng.Below(sizeof kExtremes / sizeof kExtremes[0])];
}

CellList WhiteCells(const Bytes& file) {
  gridseek::位图 map;
  CellList cells;
  // A file that 载入数据 rejects has no white cells.
  if (!map.载入数据(file)) return cells;
  const std::int32_t w = map.Header().biWidth, h = map.Header().biHeight;
  // Only the first 16 rows are scanned, and a cell counts as white only when ReadPixel returns
  // exactly 0xFFFFFF.
  for (std::int32_t y = 0; y < h && y < 16; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      if (map.ReadPixel(x, y) == 0xFFFFFF) cells.push_back({x, y});
  return cells;
}

std::pair<std::int32_t, std::int32_t> Point(Rng& rng, const RandomMap& map, const CellList& whites) {
  // A known white cell is picked 45% of the time, so searches often start on a floodable cell.
  if (!whites.empty() && rng.Percent(45)) return whites[rng.Below(static_cast<std::uint32_t>(whites.size()))];
  return {Coordinate(rng, map.width), Coordinate(rng, map.height)};
}

int Maps(int perSeed) {
  // The scale is read once per process. A value that is missing, unparsable, non-finite or not
  // positive falls back to 1.
  static const double scale = [] {
    const char* text = std::getenv("GRIDSEEK_RANDOM_SCALE");
    if (text == nullptr) return 1.0;
    char* end = nullptr;
    const double s = std::strtod(text, &end);
    return end != text && std::isfinite(s) && s > 0 ? s : 1.0;
  }();
  const double maps = std::floor(perSeed * scale);
  // The count is floor(perSeed * scale), clamped to 1..INT_MAX. With perSeed 50, a scale of 0.5
  // gives 25, and 0.01 gives 0, raised to 1.
  return maps < 1 ? 1 : maps > INT_MAX ? INT_MAX : static_cast<int>(maps);
}

}  // namespace testrandom
