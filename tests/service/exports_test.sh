#!/usr/bin/env bash
# The names Tarnwick.exe exports, the functions it imports from Brevlin and
# the run-time DLLs it imports.
set -uo pipefail
dump=$(i686-w64-mingw32-objdump -p "$1")
failures=0
exports=$(echo "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')
for name in _cJSON_Get_LongLong@12 _cJSON_CreateLongLong@8 _cJSON_AddLongLongToObject@16 \
            base_set_crash_handler2 cJSON_Parse@4 cJSON_Delete@4; do
  grep -qE "\] $name\$" <<<"$exports" || { echo "FAIL: export $name missing"; failures=$((failures + 1)); }
done
imports=$(echo "$dump" | awk '/DLL Name: Brevlin.dll/ {on=1; next} on && /^[[:space:]]*$/ {on=0} on && NF==3 {print $3}' | sort)
expected="QZAddUSBMonitor QZDeInit QZFirmWareDownLoad QZGetErrorString QZGetUSBPrinterList QZInit
QZPrinterClose QZPrinterOpenUSB QZReadDataFull QZRemoveUSBMonitor QZSetDelayTime QZWriteData"
expected=$(echo $expected | tr ' ' '\n' | sort)
[ "$imports" = "$expected" ] || { echo "FAIL: Brevlin imports differ:"; diff <(echo "$expected") <(echo "$imports"); failures=$((failures + 1)); }
# The C++ library stays static; the unwinder is the one Brevlin.dll loads, or
# Tarnwick's own exceptions would find no unwind tables.
grep -q 'DLL Name: libstdc++' <<< "$dump" &&
  { echo "FAIL: libstdc++ imported"; failures=$((failures + 1)); }
grep -q 'DLL Name: libgcc_s_dw2-1.dll' <<< "$dump" ||
  { echo "FAIL: libgcc_s_dw2-1.dll not imported"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "exports and imports as expected"
exit $failures
