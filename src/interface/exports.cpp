// The library's whole outer surface: two entry points that read the caller's
// image through *p and *q, run their search and hand the result back through
// p and q.
#include <cstdint>

#define GRIDSEEK_API __attribute__((visibility("default")))
#if defined(_WIN32)
#undef GRIDSEEK_API
#define GRIDSEEK_API
#endif
#include "gridseek.h"

#include "interface/caller_image.h"
#include "interface/result_buffer.h"
#include "search/ore_search.h"
#include "search/path_search.h"

extern "C" {

GRIDSEEK_API void GRIDSEEK_CALL 寻路(intptr_t* p, intptr_t* q, int32_t startX, int32_t startY,
                                       int32_t goalX, int32_t goalY) {
  if (p == nullptr || q == nullptr) return;
  // The search reads the caller's image (or the previous result, passed
  // back) before the result buffer is replaced.
  gridseek::HandBackResult(p, q, gridseek::FindPath(gridseek::ViewCallerImage(*p, *q), startX, startY, goalX, goalY));
}

GRIDSEEK_API void GRIDSEEK_CALL 寻矿(intptr_t* p, intptr_t* q, int32_t x, int32_t y) {
  if (p == nullptr || q == nullptr) return;
  gridseek::HandBackResult(p, q, gridseek::FindOre(gridseek::ViewCallerImage(*p, *q), x, y));
}

}  // extern "C"
