#pragma once

namespace gridseek {

// Where a search starts out: on a window around the cells it is asked about,
// rerun on the grid of the whole map when it leaves the window (what the
// exports do), or on the grid of the whole map at once. Both give the same
// result; they differ in the memory and time a search far from the start
// pays.
enum class SearchScope { windowFirst, wholeMap };

}  // namespace gridseek
