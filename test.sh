#!/usr/bin/env bash
# Sets everything up and runs the whole test suite: the optimised build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build, then the asset pack check and its tests,
# then the web page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
jobs=${PLAYDAY_JOBS:-$(nproc)}  # a shared machine may want fewer

cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --preset asan -j "$jobs"

/usr/bin/python3 tools/assetgen/assetgen.py --check
/usr/bin/python3 -m unittest discover -s tools/assetgen -p 'test_*.py'

# The page, in headless Chromium, against the optimised headless build.
cmake --preset web
cmake --build --preset web -j "$jobs"
node_dir=$(tools/web-setup.sh)
(cd tests/web && PATH="$node_dir:$PATH" node --test --test-concurrency=1)
