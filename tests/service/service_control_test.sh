#!/usr/bin/env bash
# Service control under Wine's service manager, through the program's own
# command line, in a Wine prefix of its own: install (the registered command
# is the quoted path of a program in a directory whose name has a blank),
# start, stop, restart, uninstall, the log lines of each, the version option,
# and a start without option from a command line.
#   service_control_test.sh <bin directory> <prefix>
set -uo pipefail
# grep -q reads a here-string, not a pipe: with pipefail, a writer cut off
# by grep leaving early would count as a failure.
bin=$1
export WINEPREFIX=$(realpath -m "$2")
export WINEDEBUG=-all
name=r84tSrv
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
w() { wine "$@" </dev/null 2>/dev/null | tr -d '\r'; }
state() { w sc query "$name" | awk '/STATE/ {print $4}'; }
wait_state() {  # state, seconds
  for _ in $(seq 1 $(($2 * 4))); do [ "$(state)" = "$1" ] && return 0; sleep 0.25; done
  return 1
}

# The prefix and its server; stdio on /dev/null so that no reader waits for
# the server (see the toolchain notes).
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/.service-ready" ]; then
  wineboot -i </dev/null >/dev/null 2>&1
  # The USB monitor's hidden window needs the null graphics driver, which
  # the desktop process takes up only when the server starts anew.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wineserver -k </dev/null >/dev/null 2>&1; wineserver -w </dev/null >/dev/null 2>&1
  wineserver -p </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.service-ready"
fi
trap 'wineserver -k </dev/null >/dev/null 2>&1' EXIT

# A service left by an aborted run was started when the prefix booted.
if grep -q STATE <<<"$(w sc query "$name")"; then
  w sc stop "$name" >/dev/null; wait_state STOPPED 10
  w sc delete "$name" >/dev/null
fi

dir="$WINEPREFIX/drive_c/Tarnwick Test"
rm -rf "$dir" "$WINEPREFIX/drive_c/Tarnwick.exe" "$WINEPREFIX/drive_c/decoy-ran.txt"
mkdir -p "$dir"
cp "$bin/Tarnwick.exe" "$bin/Brevlin.dll" "$bin/libgcc_s_dw2-1.dll" "$bin/libwinpthread-1.dll" "$dir/"
cp "$bin/service-tests/ServiceDecoy.exe" "$WINEPREFIX/drive_c/Tarnwick.exe"
exe='C:\Tarnwick Test\Tarnwick.exe'
# Each step reads the log lines written since its mark. Every process start
# opens the file of its hour, so a step's lines may go into a new file, and
# files of earlier hours need not sort before it: a mark notes each file's
# size, and a step's lines are what the files gained since.
logdir="$dir/log/Tarnwick"
declare -A marked
logfiles() {  # oldest first: by date, then by the hour as a number
  (cd "$logdir" 2>/dev/null && ls r84tSrv_*.log 2>/dev/null | sort -t_ -k2,2 -k3,3n)
}
mark() {
  marked=()
  local f
  for f in $(logfiles); do marked[$f]=$(stat -c %s "$logdir/$f"); done
}
since() {
  local f
  for f in $(logfiles); do tail -c +$((${marked[$f]:-0} + 1)) "$logdir/$f"; done | tr -d '\r'
}
# An installation keeps the logs of earlier days and hours: some of them
# list after this run's file, and they hold the lines this test looks for.
mkdir -p "$logdir"
hour=$(date +%-H)
for stamp in "$(date -d yesterday +%F)_23" "$(date +%F)_$(( (hour + 9) % 24 ))" "$(date +%F)_$(( (hour + 23) % 24 ))"; do
  printf '[01/01/2001 00:00:00.000]  Thread Id: 1, %b\r\n' \
    "LLInfo\t\t:================== Program starting =====================" "LLInfo\t\t:Version:1.0.0.5" \
    "LLError\t\t:error: 1063" "LLInfo\t\t:================= Service Stop ============================" \
    >"$logdir/r84tSrv_$stamp.log"
done

# The service writes from a process of its own: give its lines a moment.
expect_log() {
  for _ in $(seq 1 40); do grep -qF -- "$1" <<<"$(since)" && return 0; sleep 0.25; done
  fail "log line missing: $1"
}

# Version: only the version, the service untouched, no log line.
mark
out=$(w "$exe" -v -stop)
[ "$out" = "1.0.0.5" ] || fail "-v printed '$out'"
[ -z "$(since)" ] || fail "-v wrote log lines"

# Install: registered with its path in quotes, and running.
mark
w "$exe" -install >/dev/null
wait_state RUNNING 15 || fail "not RUNNING after -install (state $(state))"
image=$(w reg query "HKLM\\System\\CurrentControlSet\\Services\\$name" /v ImagePath | awk -F'REG_[A-Z_]*[[:space:]]+' '/ImagePath/ {print $2}')
[ "$image" = "\"$exe\"" ] || fail "registered command is [$image], not the quoted path"
[ ! -e "$WINEPREFIX/drive_c/decoy-ran.txt" ] || fail "C:\\Tarnwick.exe ran in place of the service"
# The installed-service test found nothing installed first.
expect_log "getServiceStatus ::OpenService r84tSrv Failed : error: "
expect_log " == RegisterService == "
expect_log " == StartService_ == "
expect_log "================= Service Start ============================"
expect_log "Service Status : SERVICE_START_PENDING"
expect_log "Service Status : SERVICE_RUNNING"
expect_log "task thread count = "

# Stop.
mark
w "$exe" -stop >/dev/null
wait_state STOPPED 15 || fail "not STOPPED after -stop (state $(state))"
expect_log " == StopService == "
expect_log "Service Status : SERVICE_STOPPED"
expect_log "================= Service Stop ============================"
expect_log "====================== Program ending =========================="

# Start, then restart: running again, the restart logged.
w "$exe" -start >/dev/null
wait_state RUNNING 15 || fail "not RUNNING after -start (state $(state))"
# Starting a running service is refused.
mark
w "$exe" -start >/dev/null
expect_log "StartService_ Failed, This service has not been stopped. "
mark
w "$exe" -restart >/dev/null
wait_state RUNNING 15 || fail "not RUNNING after -restart (state $(state))"
expect_log " == ReStartService == "

# Uninstall: stopped and gone.
mark
w "$exe" -uninstall >/dev/null
expect_log " == UnRegisterService == "
for _ in $(seq 1 40); do grep -q STATE <<<"$(w sc query "$name")" || break; sleep 0.25; done
! grep -q STATE <<<"$(w sc query "$name")" || fail "service still installed after -uninstall"

# No option, from a command line: the dispatcher refuses, the program ends
# with 0 and says so in its log. A stop of the removed service fails and
# then behaves the same way.
mark
wine "$exe" </dev/null >/dev/null 2>/dev/null
code=$?
[ $code -eq 0 ] || fail "start without option ended with $code"
[ "$(since | grep -c "Program starting")" -eq 1 ] || fail "no one starting line for the run without option"
expect_log "Version:1.0.0.5"
grep -q 'LLError.*:error: ' <<<"$(since)" || fail "no error line of the refused dispatcher"
grep -qF "================= Service Stop" <<<"$(since | tail -2 | head -1)" || fail "the run without option does not end with its stop lines"

[ $failures -eq 0 ] && echo "service control: all checks passed"
exit $failures
