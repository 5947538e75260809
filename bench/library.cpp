/*
 * Loads one build of the library with dlopen and resolves its two exports. The call helpers pass
 * the image address and size through two by-reference arguments, which the export overwrites with
 * its result's address and byte count. NowMs and Median serve the timing loops.
 */
#include "library.h"

#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

Library Load(const std::string& file) {
  Library lib;
  lib.file = file;
  // RTLD_NOW binds every symbol at load time, and RTLD_LOCAL keeps one build's symbols from
  // resolving references made by a build loaded later.
  lib.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib.handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  lib.path = reinterpret_cast<PathFn>(dlsym(lib.handle, kPathExport));
  lib.ore = reinterpret_cast<OreFn>(dlsym(lib.handle, kOreExport));
  if (lib.path == nullptr || lib.ore == nullptr) throw std::runtime_error("export missing in " + file);
  return lib;
}

Call CallPath(const Library& lib, const std::vector<std::uint8_t>& image, int startX, int startY, int goalX,
              int goalY) {
  Call c{reinterpret_cast<std::intptr_t>(image.data()), static_cast<std::intptr_t>(image.size())};
  lib.path(&c.p, &c.q, startX, startY, goalX, goalY);
  return c;
}

Call CallOre(const Library& lib, const std::vector<std::uint8_t>& image, int startX, int startY) {
  Call c{reinterpret_cast<std::intptr_t>(image.data()), static_cast<std::intptr_t>(image.size())};
  lib.ore(&c.p, &c.q, startX, startY);
  return c;
}

double NowMs(bool cpu) {
  timespec t{};
  clock_gettime(cpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // An even count averages the middle two values: {1, 2, 3, 4} gives 2.5. An empty list gives 0.
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace bench
