#!/usr/bin/env bash
# The web page's tools beyond the Debian packages of setup.sh: the test harness's
# playwright-core from npm (it drives Debian's chromium and never downloads a browser).
set -euo pipefail
cd "$(dirname "$0")/../tests/web"
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
