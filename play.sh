#!/usr/bin/env bash
# Sets everything up and starts the game in a window (or says how to play headless).
#   ./play.sh --web [ADDRESS]   builds the page and serves it on http://ADDRESS:8000/ (127.0.0.1 by default)
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
if [ "${1:-}" = "--web" ]; then
  address="${2:-127.0.0.1}"
  cmake --preset web >/dev/null
  cmake --build --preset web
  echo "playday: the page is served on http://${address}:8000/ (Ctrl-C stops it)"
  exec /usr/bin/python3 -m http.server 8000 --bind "$address" --directory build/web/site
fi
cmake --preset release >/dev/null
cmake --build --preset release --target playday
exec -a "$0" build/release/app/playday "$@"  # hints name the command as it was typed
