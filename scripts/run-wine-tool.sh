#!/usr/bin/env bash
# Runs one of the project's Windows tools under Wine during the build.
#   scripts/run-wine-tool.sh <prefix> <program.exe> [arguments...]
# Unix paths in the arguments reach the program through Wine's drive Z:.
# wineserver keeps the streams of the process that starts it: the tool's
# output goes to a file, never to the build's pipe, so the build does not
# wait on a server that stays behind; the file is shown afterwards.
set -euo pipefail
export WINEPREFIX=$(realpath -m "${1:?prefix}")
shift
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
output=$(mktemp)
trap 'rm -f "$output"' EXIT
status=0
wine "$@" </dev/null >"$output" 2>&1 || status=$?
tr -d '\r' <"$output"
exit "$status"
