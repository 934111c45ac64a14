#!/usr/bin/env bash
# Builds the Debian package of Quorvane with CPack and prints the path of the .deb.
#   scripts/package.sh [BUILD-DIR]
# A new BUILD-DIR (default build/package) is configured as a Release build without the tests;
# an existing one keeps its settings (the test command packages its tested release build).
# Either way the programs are built for the prefix /usr, where the package installs them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
dir=${1:-build/package}
settings=(-DCMAKE_INSTALL_PREFIX=/usr)
if [ ! -f "$dir/CMakeCache.txt" ]; then
    settings+=(-DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF)
fi
cmake -S . -B "$dir" -G Ninja "${settings[@]}" >/dev/null
rm -f "$dir"/quorvane_*.deb
cmake --build "$dir" -j "${JOBS:-$(nproc)}" --target package >&2
ls "$dir"/quorvane_*.deb
