#pragma once
// The peer for many short questions: libtcod's A* (TCOD_path_compute on a
// TCOD_map), eight-way with a diagonal step costing as much as a straight one, so
// that its path length counts steps as the library's does. Its map is built once
// from a BMP image (one TCOD_map_set_properties a pixel, walkable where the pixel
// is white) together with its path object; then questions are asked of it.
//
// Built in only when CMake finds libtcod (Debian: libtcod-dev); otherwise
// Available() is false and the benchmark leaves the peer's columns out.

#include <cstdint>
#include <memory>
#include <vector>

namespace bench {

class TcodPeer {
 public:
  static bool Available();

  // The map and path object for the image (a BMP as EncodeBmp writes it).
  explicit TcodPeer(const std::vector<std::uint8_t>& image);
  ~TcodPeer();
  TcodPeer(const TcodPeer&) = delete;
  TcodPeer& operator=(const TcodPeer&) = delete;

  // Computes a path from start to goal; answers its steps (cells after the start),
  // or -1 when libtcod finds none.
  int Steps(int startX, int startY, int goalX, int goalY);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bench
