// gridseek_native_results SEED MAPS: random maps and calls of both exports on
// each, with the built shared library's result of every call, written to
// stdout for a host that runs the same calls through another build of the
// library and must get the same bytes (js/test/native.test.js runs them
// through the WebAssembly module).
//
// gridseek_native_results --cases: the same stream for the case files of
// tests/cases/, one map per case with its one call and its expected bytes
// (js/test/cases.test.js). A case without an image has an empty file.
//
// The maps: MAPS small random maps of every depth, header kind, palette and
// damage (support/random_maps.h), one wide map per 200 of them (coordinates
// across the 16-bit boundary), and one medium map of 60 to 400 cells a side
// per 100 (long paths, queues that grow). All a pure function of SEED.
//
// Stream, numbers little-endian, per map:
//   u32 n, n bytes   description (text)
//   u32 n, n bytes   the BMP file
//   u32 n, n bytes   what the library makes of the file (DescribeMap's text)
//   u32 calls        then per call:
//     u8 kind          1 path search, 2 ore search
//     i32 x 4          start x, start y, goal x, goal y (ore search: 0, 0)
//     u32 n, n bytes   the result record (n = 0: the empty result)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/bmp_writer.h"
#include "support/case_file.h"
#include "support/library_handle.h"
#include "support/random_maps.h"
#include "support/result_stream.h"

namespace {

using teststream::PutBytes;
using teststream::PutReport;
using teststream::PutU32;
using testrandom::Bytes;
using testrandom::RandomMap;
using testrandom::Rng;

struct Call {
  std::uint8_t kind = 1;
  std::int32_t args[4] = {0, 0, 0, 0};
};

void PutCall(const Call& c, const Bytes& result) {
  std::fputc(c.kind, stdout);
  for (const std::int32_t a : c.args) PutU32(static_cast<std::uint32_t>(a));
  PutBytes(result.data(), result.size());
}

void Emit(const testlib::Library& lib, const RandomMap& map, const std::vector<Call>& calls) {
  PutBytes(map.description.data(), map.description.size());
  PutBytes(map.file.data(), map.file.size());
  PutReport(map.file);
  PutU32(static_cast<std::uint32_t>(calls.size()));
  for (const Call& c : calls) {
    PutCall(c, c.kind == 1 ? lib.FindPath(map.file, c.args[0], c.args[1], c.args[2], c.args[3])
                           : lib.FindOre(map.file, c.args[0], c.args[1]));
  }
}

int EmitCases() {
  for (const testcase::Case& c : testcase::LoadCases(testcase::DefaultCasesDir())) {
    const std::string description = c.name + " (" + c.file + ":" + std::to_string(c.line) + ")";
    PutBytes(description.data(), description.size());
    const Bytes image = c.noImage ? Bytes() : c.image;
    PutBytes(image.data(), image.size());
    PutReport(image);
    PutU32(1);
    Call call;
    call.kind = c.call == testcase::Case::Call::kPath ? 1 : 2;
    for (int i = 0; i < 4; ++i) call.args[i] = c.args[i];
    PutCall(call, c.expected);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

Call PathCall(std::pair<std::int32_t, std::int32_t> from, std::pair<std::int32_t, std::int32_t> to) {
  return {1, {from.first, from.second, to.first, to.second}};
}

Call OreCall(std::pair<std::int32_t, std::int32_t> from) { return {2, {from.first, from.second, 0, 0}}; }

// A map of 60 to 400 cells a side, 1, 8 or 24 bits: scattered walls and a few
// black cells, so that paths are long and the flood runs far.
RandomMap MediumMap(Rng& rng) {
  static constexpr std::uint16_t kDepths[] = {1, 8, 24};
  const std::uint16_t bits = kDepths[rng.Below(3)];
  const std::int32_t w = rng.Between(60, 400), h = rng.Between(60, 400);
  const std::uint32_t walls = rng.Below(40), blacks = rng.Percent(50) ? 0 : 1;
  testbmp::Image image(w, h, bits);
  if (bits == 1) image.palette = {0xFFFFFF, 0x808080};
  if (bits == 8) image.palette = {0xFFFFFF, 0x808080, 0x000000};
  const std::uint32_t white = bits == 24 ? 0xFFFFFFu : 0u, wall = bits == 24 ? 0x808080u : 1u,
                      black = bits == 24 ? 0u : bits == 8 ? 2u : 1u;
  for (auto& v : image.pixels) {
    const std::uint32_t r = rng.Below(100);
    v = r < walls ? wall : r < walls + blacks ? black : white;
  }
  RandomMap map;
  map.width = w;
  map.height = h;
  map.description = std::to_string(w) + "x" + std::to_string(h) + ", " + std::to_string(bits) + " bits, " +
                    std::to_string(walls) + "% walls, medium";
  map.file = testbmp::Write(image);
  return map;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--cases") return EmitCases();
  if (argc != 3) {
    std::fprintf(stderr, "usage: gridseek_native_results SEED MAPS | --cases\n");
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const int maps = std::atoi(argv[2]);
  const testlib::Library lib;

  for (int index = 0; index < maps; ++index) {
    Rng rng(testrandom::CaseSeed(seed, static_cast<std::uint64_t>(index)));
    const RandomMap map = testrandom::SmallMap(rng);
    const auto whites = testrandom::WhiteCells(map.file);
    std::vector<Call> calls;
    for (int query = 0; query < 2; ++query) {
      const auto from = testrandom::Point(rng, map, whites);
      calls.push_back(PathCall(from, rng.Percent(4) ? from : testrandom::Point(rng, map, whites)));
      calls.push_back(OreCall(Point(rng, map, whites)));
    }
    Emit(lib, map, calls);
  }
  for (int index = 0; index < maps / 200; ++index) {
    Rng rng(testrandom::CaseSeed(seed ^ 0xA11CE, static_cast<std::uint64_t>(index)));
    const RandomMap map = testrandom::WideMap(rng);
    std::vector<Call> calls;
    for (int query = 0; query < 4; ++query) {
      const std::pair from{rng.Between(65524, 65547), rng.Between(-1, map.height)};
      calls.push_back(PathCall(from, {rng.Between(65524, 65547), rng.Between(-1, map.height)}));
      calls.push_back(OreCall(from));
    }
    Emit(lib, map, calls);
  }
  for (int index = 0; index < maps / 100; ++index) {
    Rng rng(testrandom::CaseSeed(seed ^ 0x3ED1, static_cast<std::uint64_t>(index)));
    const RandomMap map = MediumMap(rng);
    std::vector<Call> calls;
    for (int query = 0; query < 3; ++query) {
      const std::pair from{rng.Between(0, map.width - 1), rng.Between(0, map.height - 1)};
      calls.push_back(PathCall(from, {rng.Between(0, map.width - 1), rng.Between(0, map.height - 1)}));
      calls.push_back(OreCall(from));
    }
    Emit(lib, map, calls);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
