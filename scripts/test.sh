#!/usr/bin/env bash
# Sets the machine up, builds everything with the test programs and runs
# every test under Wine. Extra arguments go to ctest (for example -R Uri).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686

prefix=$root/build/wineprefix
bash scripts/wine-prefix.sh start "$prefix"
trap 'bash scripts/wine-prefix.sh stop "$prefix"' EXIT
# A test that fails is run once more: Wine, busy with eight test processes
# making windows in a fresh prefix, now and then stalls one of them. A real
# fault fails both times; the output shows every failed attempt, and the run
# ends by naming every test that passed only on its second attempt.
rc=0
# The summary reads this run's record only, never one left by an earlier run.
rm -f build/Testing/Temporary/LastTest.log
ctest --test-dir build --output-on-failure -j8 --timeout 300 --repeat until-pass:2 "$@" || rc=$?
bash scripts/retried-tests.sh build
exit $rc
