#!/usr/bin/env bash
# Fails when the DLL imports a MinGW run-time library (libstdc++, libgcc,
# winpthread) or anything else outside Windows' own DLLs.
# Usage: check_imports.sh <objdump> <dll>
set -euo pipefail
objdump=$1
dll=$2
[ -f "$dll" ] || { echo "missing $dll (build the Brevlin target first)"; exit 1; }

imports=$("$objdump" -p "$dll" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | tr -d '\r')
if [ -z "$imports" ]; then
  echo "no imports found in $dll: objdump output not understood"
  exit 1
fi
echo "$dll imports:"
echo "$imports"

status=0
while read -r name; do
  lower=$(echo "$name" | tr 'A-Z' 'a-z')
  case "$lower" in
    lib*.dll|*pthread*|*gcc*|*stdc++*|*mingw*)
      echo "run-time DLL import: $name"
      status=1 ;;
  esac
done <<< "$imports"
grep -qix 'kernel32.dll' <<< "$imports" || { echo "KERNEL32.dll missing from the imports"; status=1; }
exit $status
