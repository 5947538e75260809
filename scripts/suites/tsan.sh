#!/usr/bin/env bash
# Data-race suite: builds the search library's sources and the threads test
# program (tests/threads/search_threads.cpp) with clang -fsanitize=thread in
# build/tsan, then runs it: many threads on shared maps, each with its own
# searcher (paths, nearest cells, ore, trees, many goals), and batches over
# several searchers from several threads, every answer compared with a
# serial run. Fails on any difference and on any report of ThreadSanitizer,
# and when a race put there on purpose (one searcher shared by two threads)
# goes unseen.
#
# GRIDSEEK_TSAN_THREADS and GRIDSEEK_TSAN_ROUNDS size the run (default 4
# query threads, 1 round).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/tsan
threads=${GRIDSEEK_TSAN_THREADS:-4}
rounds=${GRIDSEEK_TSAN_ROUNDS:-1}

# The program links the library's objects statically: a shared library
# would need the sanitizer runtime, which only an executable links.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DGRIDSEEK_WERROR="${GRIDSEEK_WERROR:-ON}" \
  -DGRIDSEEK_BUILD_TESTS=ON -DGRIDSEEK_BUILD_TOOLS=OFF -DGRIDSEEK_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target gridseek_search_threads

options="halt_on_error=1 exitcode=66 second_deadlock_stack=1 history_size=4"

# First a race on purpose (two threads, one searcher): the sanitizer must
# see it inside the library, else the build is not instrumented and the real
# run below would prove nothing.
canary=$build/shared_searcher.log
if TSAN_OPTIONS="$options" "$build/tests/gridseek_search_threads" --shared-searcher >"$canary" 2>&1 ||
    ! grep -q "ThreadSanitizer: data race" "$canary" || ! grep -q "src/search/" "$canary"; then
  tail -40 "$canary"
  echo "--- ThreadSanitizer did not see the race of one searcher shared by two threads (log: $canary)"
  exit 1
fi
echo "--- the race of one searcher shared by two threads is seen"

# halt_on_error: the first report ends the run with exitcode, so a race
# fails the suite even when every answer came out right.
log=$build/search_threads.log
if TSAN_OPTIONS="$options" "$build/tests/gridseek_search_threads" "$threads" "$rounds" >"$log" 2>&1; then
  cat "$log"
  if grep -q "ThreadSanitizer" "$log"; then
    echo "--- ThreadSanitizer reported (see $log)"
    exit 1
  fi
else
  status=$?
  tail -80 "$log"
  echo "--- search threads FAILED with status $status under ThreadSanitizer (log: $log)"
  exit 1
fi
