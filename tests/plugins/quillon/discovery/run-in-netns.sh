#!/usr/bin/env bash
# Runs the discovery scan tests inside a private network namespace, so that
# their broadcasts to 255.255.255.255 stay on its loopback interface.
#   run-in-netns.sh <wine prefix> <test program> [gtest arguments...]
# Run from the directory the test program should start in. Exit code 77 (a
# skipped test to ctest) when no namespace can be made here.
#
# Wine creates sockets in wineserver, not in the program, and a program joins
# the server of its prefix through a socket in the file system, which network
# namespaces do not separate: the prefix must be one that no server outside
# uses, and its server is started inside the namespace.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../../../scripts" && pwd)

if [ "${1:-}" != --inside ]; then
  if ! why=$(unshare -n true 2>&1); then
    echo "SKIPPED: a private network namespace cannot be made here (unshare -n: ${why:-refused});" \
         "the discovery scans broadcast and run nowhere else."
    exit 77
  fi
  exec unshare -n bash "$0" --inside "$@"
fi
shift
prefix=$(realpath -m "${1:?wine prefix}")
program=${2:?test program}
shift 2

# Loopback only; broadcasts and every other address go to lo and leave from
# 127.0.0.1 (lo's own address has host scope: without src they would carry
# 0.0.0.0, which no printer can answer).
ip link set lo up
ip route add broadcast 255.255.255.255 dev lo src 127.0.0.1
ip route add 0.0.0.0/0 dev lo src 127.0.0.1
others=$(ip -o link show | awk -F': ' '$2 != "lo" {print $2}')
if [ -n "$others" ]; then
  echo "FAILED: the namespace has interfaces besides lo: $others" >&2
  exit 1
fi

# A server left behind by an aborted run lives in another namespace: end it.
WINEPREFIX=$prefix WINEDEBUG=-all wineserver -k </dev/null >/dev/null 2>&1 || true
bash "$scripts/wine-prefix.sh" start "$prefix"
trap 'bash "$scripts/wine-prefix.sh" stop "$prefix"' EXIT

status=0
QUILLON_PRIVATE_NETWORK=1 WINEPREFIX=$prefix WINEDEBUG=-all wine "$program" "$@" </dev/null || status=$?
exit "$status"
