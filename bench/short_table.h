#pragma once
// The short-question table: searches that explore a few hundred cells of maps
// up to 16384 squared, with what each call commits, against a whole-map search on
// the same image and against libtcod's A* (peer_tcod.h).

#include "library.h"
#include "options.h"

namespace bench {

// Prints the table and its summary; answers the number of wrong results.
int RunShortTable(const Library& lib, const Options& o);

}  // namespace bench
