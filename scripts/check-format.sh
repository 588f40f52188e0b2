#!/usr/bin/env bash
# Fails when a C++ source under src, tools, tests, bench or fuzz differs from
# what clang-format makes of it (the repository's .clang-format); lists them.
# Cheap: run it before anything is built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$FORMAT" >/dev/null; then
  echo "check-format: $FORMAT not found (set CLANG_FORMAT)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- src tools tests bench fuzz | grep -E '\.(c|cc|cpp|h|hpp)$')
failed=()
for f in "${files[@]}"; do
  if ! "$FORMAT" --dry-run -Werror "$f" >/dev/null 2>&1; then
    failed+=("$f")
  fi
done
if ((${#failed[@]})); then
  echo "check-format: ${#failed[@]} file(s) need clang-format -i:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
