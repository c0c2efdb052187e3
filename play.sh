#!/usr/bin/env bash
# Sets everything up and starts the game in a window (or says how to play headless).
#   ./play.sh --web [ADDRESS] [--https]   builds the page and serves it on http://ADDRESS:8000/
#                                          (127.0.0.1 by default; https with a certificate of its own)
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
if [ "${1:-}" = "--web" ]; then
  shift
  address=127.0.0.1
  tls=()
  for arg in "$@"; do
    if [ "$arg" = "--https" ]; then tls=(--https); else address="$arg"; fi
  done
  cmake --preset web >/dev/null
  cmake --build --preset web
  exec /usr/bin/python3 tools/serve.py --bind "$address" --port 8000 "${tls[@]}" build/web/site
fi
cmake --preset release >/dev/null
cmake --build --preset release --target playday
exec -a "$0" build/release/app/playday "$@"  # hints name the command as it was typed
