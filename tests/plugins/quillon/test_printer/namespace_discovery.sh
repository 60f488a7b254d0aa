#!/usr/bin/env bash
# Broadcast discovery against two test printers on 127.0.0.2 and 127.0.0.3,
# inside a private network namespace where a broadcast loops back on lo and
# goes nowhere else. Checks that both printers answer a receipt scan and a
# label scan (the asker holding port 6000 as the library's label scan does,
# without address reuse), that each serves the settings query on its own
# address port 9100, and that a printer cannot take port 6000 while the
# asker holds it.
#   namespace_discovery.sh BIN_DIR WINE_PREFIX STATE_DIR
# Exit 77 (skipped) when no namespace can be made here.
set -uo pipefail
bin=${1:?bin directory}
prefix=${2:?wine prefix}
state=${3:?state directory}

if [ "${IN_TEST_NAMESPACE:-}" != 1 ]; then
  if ! command -v ip >/dev/null || ! unshare -n true 2>/dev/null; then
    echo "SKIPPED: cannot make a private network namespace here (needs unshare -n and ip, as root)"
    exit 77
  fi
  mkdir -p "$state"
  # Wine makes sockets in its server, so the namespace needs a server of its
  # own: it gets one for a prefix of its own, a hard-linked copy of the tests'.
  if [ ! -f "$state/prefix/system.reg" ]; then
    rm -rf "$state/prefix"
    cp -al "$prefix" "$state/prefix" || { echo "cannot copy the Wine prefix"; exit 1; }
  fi
  IN_TEST_NAMESPACE=1 exec unshare -n bash "$0" "$@"
fi

export WINEPREFIX=$state/prefix WINEDEBUG=-all
fail() { echo "FAIL: $*"; exit 1; }
ip link set lo up
ip route add broadcast 255.255.255.255 dev lo src 127.0.0.1
ip route add 0.0.0.0/0 dev lo src 127.0.0.1
wineserver -p </dev/null >/dev/null 2>&1
trap 'for fd in "${feeds[@]}"; do eval "exec $fd>&-"; done; wait; wineserver -k </dev/null >/dev/null 2>&1' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

feeds=()
# start_printer NAME ADDRESS ARGS...: runs until its input (a fifo we hold) ends.
start_printer() {
  local name=$1 address=$2
  shift 2
  rm -f "$state/$name.in"
  mkfifo "$state/$name.in"
  wine "$bin/test-printer.exe" --tcp "$address:9100" --ip "$address" --sn "SN-$name" "$@" \
    <"$state/$name.in" >"$state/$name.out" 2>&1 &
  local fd
  exec {fd}>"$state/$name.in"
  feeds+=("$fd")
}
wait_ready() {
  for _ in $(seq 200); do
    grep -q '^ready' "$state/$1.out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "printer $1 did not start: $(cat "$state/$1.out")"
}

start_printer a 127.0.0.2 --udp-pos --udp-label
start_printer b 127.0.0.3 --udp-pos --udp-label --mask 255.255.0.0 --dhcp on
wait_ready a
wait_ready b

for kind in pos label; do
  out=$(wine "$bin/scan-probe.exe" $kind --timeout 1500 </dev/null | tr -d '\r')
  echo "$kind scan:"
  echo "$out"
  for address in 127.0.0.2 127.0.0.3; do
    grep -q "^reply [0-9.:]* 7[0-9] ${address}\\\\r\\\\nready\\\\r\\\\n" <<<"$out" || fail "$kind scan: no answer from $address"
  done
  [ "$(grep -c '^reply' <<<"$out")" = 2 ] || fail "$kind scan: not exactly two answers"
  if [ $kind = label ]; then
    grep -q '^bind failed 10048' <<<"$out" || fail "label scan: expected its bind of 6000 to fail while printers hold it"
  fi
done

# The settings query on each printer's own address.
settings() {
  exec 3<>"/dev/tcp/$1/9100" || return 1
  printf '\x12CER' >&3
  timeout 5 head -c 24 <&3 | od -An -tu1 | tr -s ' \n' ' '
  exec 3<&-
}
a=$(settings 127.0.0.2)
b=$(settings 127.0.0.3)
echo "settings a:$a"
echo "settings b:$b"
[ "$(cut -d' ' -f10-13 <<<"$a")" = "255 255 255 0" ] || fail "settings of a: wrong mask"
[ "$(cut -d' ' -f10-13 <<<"$b")" = "255 255 0 0" ] || fail "settings of b: wrong mask"
[ "$(cut -d' ' -f24 <<<"$b")" = "1" ] || fail "settings of b: DHCP flag not set"

# Close the printers, then hold 6000 without reuse: a printer cannot join.
for fd in "${feeds[@]}"; do eval "exec $fd>&-"; done
feeds=()
wait
wine "$bin/scan-probe.exe" label --timeout 4000 </dev/null >"$state/holder.out" 2>&1 &
sleep 1.5
wine "$bin/test-printer.exe" --no-tcp --udp-label </dev/null >"$state/late.out" 2>&1
code=$?
wait
echo "late printer: exit $code: $(cat "$state/late.out")"
[ $code = 1 ] && grep -q 'held by a socket without address reuse' "$state/late.out" ||
  fail "a printer started while the asker holds 6000 should fail to bind"
echo "PASS"
