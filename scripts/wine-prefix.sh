#!/usr/bin/env bash
# Prepares the Wine prefix the tests run in and keeps its server running
# (start), or stops the server (stop).
#   scripts/wine-prefix.sh start|stop [prefix]
# wineserver keeps the stderr of the process that started it; starting it
# here with every stream on /dev/null keeps ctest from waiting on it.
set -euo pipefail
action=${1:?start or stop}
export WINEPREFIX=${2:-${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix}}
export WINEDEBUG=-all

case "$action" in
  start)
    mkdir -p "$WINEPREFIX"
    wineserver -p </dev/null >/dev/null 2>&1 || true  # fails when already running
    if [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/.quillon-ready" ]; then
      wineboot -i </dev/null >/dev/null 2>&1
      # Hidden windows (the USB monitor) need a graphics driver; the null
      # driver works without a display.
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
      # The desktop process started by wineboot keeps the driver it found;
      # a new server starts it again with the null driver.
      wineserver -k </dev/null >/dev/null 2>&1 || true
      wineserver -w </dev/null >/dev/null 2>&1 || true
      wineserver -p </dev/null >/dev/null 2>&1 || true
      touch "$WINEPREFIX/.quillon-ready"
    fi
    wine cmd /c exit </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop [prefix]" >&2
    exit 2
    ;;
esac
