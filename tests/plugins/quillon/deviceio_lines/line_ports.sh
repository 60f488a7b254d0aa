#!/usr/bin/env bash
# Serial and parallel ports for the line-port tests, made of what Linux has:
#   start PREFIX STATE_DIR   socat pseudo-terminal pairs mapped as COM ports
#                            (pair i joins COM(21+2i) and COM(22+2i)), and
#                            LPT5..LPT9 mapped to empty files
#   stop PREFIX STATE_DIR    ends the socat processes, removes the mappings
# The tests lease pairs and LPT ports among themselves (see port_lease.h),
# so their processes may run in parallel.
set -euo pipefail
action=${1:?start or stop}
prefix=${2:?wine prefix}
state=${3:?state directory}
pairs=8
first_com=21
lpts=(5 6 7 8 9)
dosdevices=$prefix/dosdevices

stop() {
  if [ -f "$state/socat.pids" ]; then
    while read -r pid; do
      kill "$pid" 2>/dev/null || true
    done <"$state/socat.pids"
    rm -f "$state/socat.pids"
  fi
  for ((i = 0; i < pairs; i++)); do
    rm -f "$dosdevices/com$((first_com + 2 * i))" "$dosdevices/com$((first_com + 2 * i + 1))"
  done
  for n in "${lpts[@]}"; do rm -f "$dosdevices/lpt$n"; done
}

start() {
  command -v socat >/dev/null || { echo "line_ports.sh: socat is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  [ -d "$dosdevices" ] || { echo "line_ports.sh: no Wine prefix at $prefix" >&2; exit 1; }
  stop
  rm -rf "$state"
  mkdir -p "$state"
  for ((i = 0; i < pairs; i++)); do
    a=$state/pair$i-a
    b=$state/pair$i-b
    # Detached, with no stream of ctest's left open: ctest waits for those.
    setsid socat -d "pty,raw,echo=0,link=$a" "pty,raw,echo=0,link=$b" </dev/null >/dev/null 2>&1 &
    echo $! >>"$state/socat.pids"
  done
  for ((i = 0; i < pairs; i++)); do
    a=$state/pair$i-a
    b=$state/pair$i-b
    for _ in $(seq 100); do
      [ -e "$a" ] && [ -e "$b" ] && break
      sleep 0.05
    done
    [ -e "$a" ] && [ -e "$b" ] || { echo "line_ports.sh: socat pair $i did not come up" >&2; exit 1; }
    ln -sfn "$a" "$dosdevices/com$((first_com + 2 * i))"
    ln -sfn "$b" "$dosdevices/com$((first_com + 2 * i + 1))"
  done
  for n in "${lpts[@]}"; do
    : >"$state/lpt$n.out"
    ln -sfn "$state/lpt$n.out" "$dosdevices/lpt$n"
  done
}

case "$action" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: $0 start|stop PREFIX STATE_DIR" >&2; exit 2 ;;
esac
