#!/usr/bin/env bash
# Sets everything up and starts the game in a window (or says how to play headless).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target playday
exec build/release/app/playday "$@"
