/*
 * Wraps libtcod's A* as a peer built from a BMP image, in two builds chosen by
 * GRIDSEEK_BENCH_TCOD. With libtcod, the constructor reads the image's header at fixed offsets,
 * marks each white pixel transparent and walkable in a TCOD_map, then makes the path object once;
 * Steps reuses that object for each question. Without it, Available() is false and constructing a
 * peer throws.
 */
#include "peer_tcod.h"

#include <stdexcept>

#ifdef GRIDSEEK_BENCH_TCOD
#include <libtcod/fov.h>
#include <libtcod/path.h>
#endif

namespace bench {

#ifdef GRIDSEEK_BENCH_TCOD

namespace {
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
}  // namespace

struct TcodPeer::State {
  TCOD_map_t map = nullptr;
  TCOD_path_t path = nullptr;
};

bool TcodPeer::Available() { return true; }

TcodPeer::TcodPeer(const std::vector<std::uint8_t>& image) : state_(new State) {
  // The benchmark's own images: 40-byte header, bottom-up rows, 24 bits or 8 bits
  // with a 256-entry palette.
  const std::uint8_t* bmp = image.data();
  const std::size_t offBits = U32(bmp + 10);
  const int w = static_cast<int>(U32(bmp + 18));
  const int h = static_cast<int>(U32(bmp + 22));
  // The bit depth is the 16-bit little-endian field at offset 28.
  const unsigned depth = static_cast<unsigned>(bmp[28]) | static_cast<unsigned>(bmp[29]) << 8;
  const std::size_t rowBytes = (static_cast<std::size_t>(w) * depth + 31) / 32 * 4;
  // For depth 8, a pixel is white when its palette entry is 0xFF in all three channels; in
  // EncodeBmp's palette only index 1 is.
  bool whiteIndex[256] = {};
  if (depth == 8) {
    const std::uint8_t* palette = bmp + 14 + 40;
    for (std::size_t i = 0; i < 256; ++i) {
      whiteIndex[i] = palette[4 * i] == 0xFF && palette[4 * i + 1] == 0xFF && palette[4 * i + 2] == 0xFF;
    }
  } else if (depth != 24) {
    throw std::invalid_argument("libtcod peer: depth must be 24 or 8");
  }

  state_->map = TCOD_map_new(w, h);
  if (state_->map == nullptr) throw std::runtime_error("TCOD_map_new failed");
  for (int y = 0; y < h; ++y) {
    // File rows are bottom-up, so map row y is file row h - 1 - y.
    const std::uint8_t* row = bmp + offBits + static_cast<std::size_t>(h - 1 - y) * rowBytes;
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(x);
      const bool white = depth == 8 ? whiteIndex[row[i]]
                                    : row[3 * i] == 0xFF && row[3 * i + 1] == 0xFF && row[3 * i + 2] == 0xFF;
      TCOD_map_set_properties(state_->map, x, y, white, white);
    }
  }
  state_->path = TCOD_path_new_using_map(state_->map, 1.0f);
  if (state_->path == nullptr) {
    // The destructor does not run when the constructor throws, so the map is freed here.
    TCOD_map_delete(state_->map);
    throw std::runtime_error("TCOD_path_new_using_map failed");
  }
}

TcodPeer::~TcodPeer() {
  if (state_ == nullptr) return;
  TCOD_path_delete(state_->path);
  TCOD_map_delete(state_->map);
}

int TcodPeer::Steps(int startX, int startY, int goalX, int goalY) {
  if (!TCOD_path_compute(state_->path, startX, startY, goalX, goalY)) return -1;
  return TCOD_path_size(state_->path);
}

#else  // built without libtcod

struct TcodPeer::State {};

bool TcodPeer::Available() { return false; }

// This build throws rather than make a peer with no libtcod state.
TcodPeer::TcodPeer(const std::vector<std::uint8_t>&) {
  throw std::logic_error("the benchmark was built without libtcod");
}

TcodPeer::~TcodPeer() = default;

int TcodPeer::Steps(int, int, int, int) { return -1; }

#endif

}  // namespace bench
