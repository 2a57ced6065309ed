#!/usr/bin/env bash
# Sets everything up and runs the whole test suite:
#   0. the layer check: no room of source/ includes one of a higher layer;
#   1. the optimised build: unit, real-host and window tests (under a virtual display), and
#      the benchmarks, which print their figures against references measured in the same run;
#   2. clang with AddressSanitizer and UBSan: the whole suite again, plus a bounded fuzz run;
#   3. clang with ThreadSanitizer: the engine and analysis tests, which run several threads.
# Exits non-zero when anything fails.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

"$here/scripts/setup.sh"

run_ctest() {
    local folder=$1
    shift
    xvfb-run -a -s "-screen 0 1920x1200x24" ctest --test-dir "$folder" --output-on-failure "$@"
}

# Tests are named after their programs, so a label selects the targets to build as well.
targets_with_label() {
    ctest --test-dir "$1" -N -L "$2" | awk '/Test +#/ { print $3 }'
}

echo "== layers"
"$here/scripts/check-layers.sh"

echo "== optimised build"
"$here/scripts/build.sh" release
run_ctest build/release -LE benchmark
run_ctest build/release -L benchmark --verbose

echo "== AddressSanitizer + UBSan build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$here/scripts/build.sh" asan
run_ctest build/asan -LE benchmark

echo "== ThreadSanitizer build"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp
"$here/scripts/build.sh" tsan QuenlarEngineTests
mapfile -t tsan_targets < <(targets_with_label build/tsan engine)
"$here/scripts/build.sh" tsan "${tsan_targets[@]}"
run_ctest build/tsan -L engine

echo "== all tests passed"
