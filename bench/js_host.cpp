// gridseek_bench_host: the native side of benchmarks driven from another
// runtime (js/bench/bench.mjs), so that both sides run on the same maps and
// their calls can alternate. Reads one command a line from stdin and answers
// each with one line on stdout:
//
//   map KIND SIZE DEPTH FILE   makes the benchmark map (maps.h), writes its BMP
//                              to FILE and one byte a cell (1 white, 0 not, rows
//                              from the top) to FILE.cells; answers
//                              "path SX SY GX GY" or "ore SX SY GX GY" (ore maps:
//                              G is the black pixel)
//   run                        one call of the export on that map; answers
//                              "MS BYTES HASH": wall-clock milliseconds of the
//                              call, result bytes, FNV-1a 64 of them in hex
//   load FILE                  makes the BMP file FILE the map; answers
//                              "ok BYTES"
//   repeat N path SX SY GX GY  N calls of 寻路 (or of 寻矿 from X Y) on that
//   repeat N ore X Y           map, back to back; answers "MS BYTES HASH" as
//                              run does, MS the mean time of a call
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gridseek.h"
#include "maps.h"

namespace {

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t h = 0xCBF29CE484222325u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001B3u;
  return h;
}

void Answer(double ms, std::intptr_t p, std::intptr_t q) {
  const auto* result = reinterpret_cast<const std::uint8_t*>(p);
  const auto n = static_cast<std::size_t>(q);
  std::printf("%.6f %zu %016llx\n", ms, n, static_cast<unsigned long long>(n == 0 ? Fnv1a(nullptr, 0) : Fnv1a(result, n)));
}

bool Write(const std::string& file, const void* data, std::size_t n) {
  std::ofstream out(file, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  return static_cast<bool>(out);
}

}  // namespace

int main() {
  bench::Map map;
  std::vector<std::uint8_t> image;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    in >> command;
    if (command == "map") {
      std::string kind, file;
      int size = 0, depth = 0;
      in >> kind >> size >> depth >> file;
      try {
        map = bench::MakeMap(kind, size);
        image = bench::EncodeBmp(map, depth);
      } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        std::fflush(stdout);
        continue;
      }
      std::vector<std::uint8_t> cells(map.cells.size());
      for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = map.cells[i] == bench::Cell::kWhite ? 1 : 0;
      if (!Write(file, image.data(), image.size()) || !Write(file + ".cells", cells.data(), cells.size())) {
        std::printf("error cannot write %s\n", file.c_str());
      } else {
        std::printf("%s %d %d %d %d\n", map.search == bench::Search::kPath ? "path" : "ore", map.startX, map.startY,
                    map.goalX, map.goalY);
      }
    } else if (command == "run") {
      std::intptr_t p = reinterpret_cast<std::intptr_t>(image.data());
      std::intptr_t q = static_cast<std::intptr_t>(image.size());
      const auto t0 = std::chrono::steady_clock::now();
      if (map.search == bench::Search::kPath) {
        寻路(&p, &q, map.startX, map.startY, map.goalX, map.goalY);
      } else {
        寻矿(&p, &q, map.startX, map.startY);
      }
      const auto t1 = std::chrono::steady_clock::now();
      Answer(std::chrono::duration<double, std::milli>(t1 - t0).count(), p, q);
    } else if (command == "load") {
      std::string file;
      in >> file;
      std::ifstream bmp(file, std::ios::binary);
      if (!bmp) {
        std::printf("error cannot read %s\n", file.c_str());
      } else {
        image.assign(std::istreambuf_iterator<char>(bmp), std::istreambuf_iterator<char>());
        std::printf("ok %zu\n", image.size());
      }
    } else if (command == "repeat") {
      long n = 0;
      std::string search;
      std::int32_t a = 0, b = 0, c = 0, d = 0;
      in >> n >> search >> a >> b;
      if (search == "path") in >> c >> d;
      if (!in || n < 1 || (search != "path" && search != "ore")) {
        std::printf("error usage: repeat N path SX SY GX GY | repeat N ore X Y\n");
      } else {
        std::intptr_t p = 0, q = 0;
        const auto t0 = std::chrono::steady_clock::now();
        for (long i = 0; i < n; ++i) {
          p = reinterpret_cast<std::intptr_t>(image.data());
          q = static_cast<std::intptr_t>(image.size());
          if (search == "path") {
            寻路(&p, &q, a, b, c, d);
          } else {
            寻矿(&p, &q, a, b);
          }
        }
        const auto t1 = std::chrono::steady_clock::now();
        Answer(std::chrono::duration<double, std::milli>(t1 - t0).count() / static_cast<double>(n), p, q);
      }
    } else {
      std::printf("error unknown command %s\n", command.c_str());
    }
    std::fflush(stdout);
  }
  return 0;
}
