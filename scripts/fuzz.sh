#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in a build folder of their
# own and runs each from its seed corpus for a bounded time. Any crash,
# sanitizer report, failed check, time-out or memory blow-up fails the run;
# the input that caused it is kept in <build>/findings/.
#
#   scripts/fuzz.sh [seconds per target, default 60] [more libFuzzer options...]
#   e.g. a long local run:
#   ASAN_OPTIONS=malloc_context_size=2 scripts/fuzz.sh 0 -runs=10000000 -purge_allocator_interval=60
# On a long run two sanitizer costs grow until they take most of the time:
# every allocation's full stack goes into a table that only grows (short
# stacks keep it small; a finding is kept either way and replays with full
# ones), and past half of -rss_limit_mb libFuzzer purges the allocator every
# second (once a minute is enough).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${CORVANE_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
SECONDS_EACH="${1:-60}"
shift || true
launcher=()
command -v ccache >/dev/null 2>&1 &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build "$BUILD" -j 2
mkdir -p "$BUILD/findings"
# The targets write each input to a scratch file: memory is quicker than a disk.
[[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]] && export TMPDIR=/dev/shm
for target in gamelog inifile colors lists updateanswer regioncentral bridgetext criteria; do
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  corpus="$BUILD/corpus/$target"
  mkdir -p "$corpus"
  log="$BUILD/fuzz_$target.log"
  echo "[fuzz] $target for ${SECONDS_EACH}s"
  if ! "$BUILD/bin/fuzz_$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$BUILD/findings/$target-" "$@" \
      "$corpus" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "[fuzz] $target: finding kept in $BUILD/findings/" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units)' "$log" | sed "s/^/[fuzz] $target: /"
done
