#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need, only those missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libsdl2-dev libx11-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev fonts-liberation
  openjdk-17-jdk-headless
  xvfb xauth
  clang libclang-rt-14-dev
  emscripten libstb-dev node-acorn chromium
  brotli openssl
)
# The page's test harness runs on Node.js with npm (a machine may bring its own).
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
if [ -f tools/assetgen/deps.txt ]; then
  while read -r p; do [ -n "$p" ] && packages+=("$p"); done < <(grep -v '^#' tools/assetgen/deps.txt)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
