#!/usr/bin/env bash
# Sets the machine up, builds everything with the test programs and runs
# every test under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686

prefix=$root/build/wineprefix
bash scripts/wine-prefix.sh start "$prefix"
trap 'bash scripts/wine-prefix.sh stop "$prefix"' EXIT
ctest --preset mingw-i686 "$@"
