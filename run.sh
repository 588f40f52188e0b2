#!/usr/bin/env bash
# Sets everything up (Debian packages, the static data export, the build, the
# universe database) and starts Corvane on the real universe.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$ROOT/scripts/setup.sh"
BIN="${CORVANE_BUILD_DIR:-$ROOT/build}/bin"
if [[ -x "$BIN/corvane" ]]; then
  exec "$BIN/corvane" "$@"
fi
# Until the desktop program is built, show what the universe holds.
exec "$BIN/corvane-cli" info
