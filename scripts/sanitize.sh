#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own and runs the tests there. Any report fails the run.
#
#   scripts/sanitize.sh [ctest arguments...]
#
# The real universe is not imported here (the importer under the sanitizers
# takes minutes on the full export): the tests that read it run in the
# ordinary build; the importer's own tests on the small export run here.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${CORVANE_ASAN_BUILD_DIR:-$ROOT/build-asan}"
launcher=()
command -v ccache >/dev/null 2>&1 &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DCORVANE_SANITIZE=ON -DCORVANE_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j 2
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir "$BUILD" --output-on-failure -j 2 -E '(_real_|import_real_universe|tst_importsde)' "$@"
