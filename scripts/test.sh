#!/usr/bin/env bash
# Builds gridseek and runs every test suite: the normal build, the ASan+UBSan
# build, and each further suite that has a script in scripts/suites/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" --if-missing

jobs=$(nproc)
passed=0
failed=0
failed_names=()
# Each suite's output is also kept in build/suite-logs, so the end of the run
# can repeat what a failed suite printed last: a log read from its tail shows
# the cause, not only the count.
logs=build/suite-logs
mkdir -p "$logs"
run_suite() {
  local name=$1; shift
  local began=$SECONDS
  echo "=== suite: $name"
  if "$@" 2>&1 | tee "$logs/$name.log"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1)); failed_names+=("$name"); echo "=== suite FAILED: $name"
  fi
  echo "=== suite $name took $((SECONDS - began)) s"
}

native_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs" &&
    ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite release native_suite build/release
# No benchmarks under the sanitizers: the release build compiles them and the bench suite runs one.
run_suite sanitize native_suite build/sanitize -DGRIDSEEK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDSEEK_BUILD_BENCH=OFF
for suite in "$root"/scripts/suites/*.sh; do
  [[ -e "$suite" ]] || continue
  run_suite "$(basename "$suite" .sh)" bash "$suite"
done

for name in "${failed_names[@]}"; do
  echo "=== suite $name FAILED; its last 60 lines:"
  tail -n 60 "$logs/$name.log"
done
echo "suites: $passed passed, $failed failed${failed_names:+ (${failed_names[*]})}"
[[ $failed -eq 0 ]]
