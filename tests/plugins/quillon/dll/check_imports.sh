#!/usr/bin/env bash
# Fails when the DLL imports a MinGW run-time library other than the two
# that ship beside it (libgcc_s_dw2-1.dll, so that exceptions can reach a
# plug-in host, and libwinpthread-1.dll, which that one needs), or both of
# them are not there.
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
    libgcc_s_dw2-1.dll|libwinpthread-1.dll)
      ;;
    lib*.dll|*pthread*|*gcc*|*stdc++*|*mingw*)
      echo "run-time DLL import: $name"
      status=1 ;;
  esac
done <<< "$imports"
grep -qix 'kernel32.dll' <<< "$imports" || { echo "KERNEL32.dll missing from the imports"; status=1; }
# The shared unwinder is what lets a host catch metaCall's exceptions.
grep -qix 'libgcc_s_dw2-1.dll' <<< "$imports" || { echo "libgcc_s_dw2-1.dll missing from the imports"; status=1; }
# Both must be found beside the DLL.
dir=$(dirname "$dll")
for shipped in libgcc_s_dw2-1.dll libwinpthread-1.dll; do
  [ -f "$dir/$shipped" ] || { echo "$shipped missing beside $dll"; status=1; }
done
exit $status
