#!/usr/bin/env bash
# Memory-error and leak suite: the unit tests (and the fuzz replays over the
# seed corpus, and the C host) under valgrind memcheck, built in
# build/valgrind as Release with debug information. Fails on any memcheck
# error and on any definite or indirect leak; the unit tests include unloading
# the library (dlclose) while it still holds a result.
#
# GRIDSEEK_VALGRIND_FILTER sets a gtest filter (default: every test; the
# whole suite takes about 6 minutes on 2 cores, the unit tests in one shard
# per core).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/valgrind
filter=${GRIDSEEK_VALGRIND_FILTER:-"*"}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DCMAKE_C_FLAGS=-g \
  -DGRIDSEEK_BUILD_BENCH=OFF -DGRIDSEEK_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect
  --errors-for-leak-kinds=definite,indirect --child-silent-after-fork=yes --quiet)

status=0
# Each program's own output goes to a log; memcheck reports go to stderr.
run() {
  local log=$build/valgrind-$(basename "$1")${GTEST_SHARD_INDEX:+-$GTEST_SHARD_INDEX}.log
  echo "--- valgrind: $*"
  if ! "${memcheck[@]}" "$@" >"$log"; then
    tail -40 "$log"
    echo "--- FAILED under valgrind: $* (program output in $log)"
    return 1
  fi
  tail -3 "$log"
}

# The unit tests in one shard per core, side by side (gtest's sharding: each
# test runs in exactly one shard).
shards=$(nproc)
declare -a pids
for ((shard = 0; shard < shards; ++shard)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
    run "$build/tests/gridseek_tests" --gtest_filter="$filter" --gtest_brief=1 >"$build/valgrind-shard-$shard.out" 2>&1 &
  pids[shard]=$!
done
for ((shard = 0; shard < shards; ++shard)); do
  wait "${pids[shard]}" || status=1
  echo "--- shard $((shard + 1)) of $shards"
  cat "$build/valgrind-shard-$shard.out"
done
run "$build/tests/gridseek_fuzz_replay_exports" "$root/fuzz/regressions/exports" "$build/fuzz-corpus/exports" ||
  status=1
run "$build/tests/gridseek_fuzz_replay_bitmap" "$root/fuzz/regressions/bitmap" "$build/fuzz-corpus/bitmap" || status=1
run "$build/tests/gridseek_fuzz_replay_search_library" "$root/fuzz/regressions/search_library" \
  "$build/fuzz-corpus/search_library" || status=1
if [[ -x "$build/tests/gridseek_c_host" ]]; then
  run "$build/tests/gridseek_c_host" "$build/src/libgridseek.so" || status=1
fi
exit $status
