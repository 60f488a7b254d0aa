#!/usr/bin/env bash
# Runs the printer demo against the project's test printer on loopback:
# starts test-printer.exe on a free 127.0.0.1 port, runs printer-demo.exe
# against it, then ends the printer (by closing its standard input).
#   scripts/run-demo.sh [build directory]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bin=$build/bin
prefix=$build/wineprefix
export WINEPREFIX=$prefix WINEDEBUG=-all

bash "$root/scripts/wine-prefix.sh" start "$prefix"
work=$(mktemp -d)
trap 'exec 3>&- 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# The printer serves until its standard input ends; fd 3 keeps it open.
mkfifo "$work/stdin"
cd "$bin"
wine test-printer.exe --tcp 127.0.0.1:0 --value 'labels=shipping.lbl,address.lbl\0' \
  <"$work/stdin" >"$work/printer.out" 2>&1 &
exec 3>"$work/stdin"

port=
for _ in $(seq 1 300); do
  port=$(sed -n 's/.*ready tcp=\([0-9]*\).*/\1/p' "$work/printer.out" | head -n1)
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "run-demo.sh: the test printer did not start:" >&2
  cat "$work/printer.out" >&2
  exit 1
fi
echo "Test printer listening on 127.0.0.1:$port"
echo
wine printer-demo.exe 127.0.0.1 "$port" | tr -d '\r'
