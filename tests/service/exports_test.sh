#!/usr/bin/env bash
# The names Tarnwick.exe exports, the functions it imports from Brevlin and
# the run-time DLLs it imports.
#   exports_test.sh <Tarnwick.exe> <libobs util header dir> <cJSON.h>
#                   <libobs util objects, joined by ":">
# Expected exports: every function that the util headers mark EXPORT and the
# util objects built into the program define; cJSON's API and the three
# 64-bit additions under the decorated standard-call names (_cJSON_Parse@4),
# never MinGW's undecorated form; base_set_crash_handler2; nothing else (no
# utility library or C++ run time).
set -uo pipefail
exe=$1 util_headers=$2 cjson_header=$3
IFS=: read -r -a util_objects <<<"$4"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

dump=$(i686-w64-mingw32-objdump -p "$exe")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/^[[:space:]]*\[ *[0-9]+\]/ {print $NF}' | sort)

# Names declared after EXPORT in the util headers, comments and preprocessor
# lines removed, declarations split at ";", "{" and "}".
declared=$(for h in "$util_headers"/*.h "$util_headers"/windows/*.h; do
    i686-w64-mingw32-gcc -fpreprocessed -dD -E -P -x c "$h" 2>/dev/null
  done | grep -v '^[[:space:]]*#' | tr '\n' ' ' | tr ';{}' '\n\n\n' |
  grep -E '(^|[^A-Za-z0-9_])EXPORT[[:space:]]' |
  sed -E 's/.*(^|[^A-Za-z0-9_])EXPORT[[:space:]]+//; s/\(.*//' |
  grep -oE '[A-Za-z_][A-Za-z0-9_]*[[:space:]]*$' | tr -d ' ' | sort -u)
defined=$(i686-w64-mingw32-nm -g --defined-only "${util_objects[@]}" | awk '$2 == "T" {print substr($3, 2)}' | sort -u)
util=$(comm -12 <(echo "$declared") <(echo "$defined"))
[ "$(wc -l <<<"$util")" -gt 100 ] || fail "only $(wc -l <<<"$util") util functions found: the derivation broke"

cjson=$( (grep -oE 'CJSON_PUBLIC\([^)]*\)[[:space:]]*\**[[:space:]]*cJSON_[A-Za-z0-9_]+\(' "$cjson_header" |
          grep -oE 'cJSON_[A-Za-z0-9_]+\($' | tr -d '('
          printf '%s\n' cJSON_Get_LongLong cJSON_CreateLongLong cJSON_AddLongLongToObject) | sort -u)
[ "$(wc -l <<<"$cjson")" -gt 70 ] || fail "only $(wc -l <<<"$cjson") cJSON functions found in $cjson_header"

missing=$(comm -23 <(echo "$util") <(echo "$exports"))
[ -z "$missing" ] || fail "util functions not exported ($(wc -l <<<"$missing")): $(echo $missing)"
for name in $cjson; do
  grep -qE "^_$name@[0-9]+\$" <<<"$exports" || fail "export _$name@<bytes> missing"
done
for name in _cJSON_Parse@4 _cJSON_Delete@4 _cJSON_CreateNumber@8 _cJSON_SetNumberHelper@12 \
            _cJSON_Get_LongLong@12 _cJSON_CreateLongLong@8 _cJSON_AddLongLongToObject@16 base_set_crash_handler2; do
  grep -qxF "$name" <<<"$exports" || fail "export $name missing"
done
unexpected=$(while read -r name; do
    grep -qxF "$name" <<<"$util" && continue
    [ "$name" = base_set_crash_handler2 ] && continue
    [[ $name =~ ^_(cJSON_[A-Za-z0-9_]+)@[0-9]+$ ]] && grep -qxF "${BASH_REMATCH[1]}" <<<"$cjson" && continue
    echo "$name"
  done <<<"$exports")
[ -z "$unexpected" ] || fail "unexpected exports ($(wc -l <<<"$unexpected")): $(echo $unexpected | cut -c1-400)"

imports=$(echo "$dump" | awk '/DLL Name: Brevlin.dll/ {on=1; next} on && /^[[:space:]]*$/ {on=0} on && NF==3 {print $3}' | sort)
expected="QZAddUSBMonitor QZDeInit QZFirmWareDownLoad QZGetErrorString QZGetUSBPrinterList QZInit
QZPrinterClose QZPrinterOpenUSB QZReadDataFull QZRemoveUSBMonitor QZSetDelayTime QZWriteData"
expected=$(echo $expected | tr ' ' '\n' | sort)
[ "$imports" = "$expected" ] || { fail "Brevlin imports differ:"; diff <(echo "$expected") <(echo "$imports"); }
kernel32=$(echo "$dump" | awk '/DLL Name: KERNEL32.dll/ {on=1; next} on && /^[[:space:]]*$/ {on=0} on && NF==3 {print $3}')
grep -qxF SetErrorMode <<<"$kernel32" || fail "SetErrorMode not imported"
# The C++ library stays static; the unwinder is the one Brevlin.dll loads, or
# Tarnwick's own exceptions would find no unwind tables.
grep -q 'DLL Name: libstdc++' <<< "$dump" && fail "libstdc++ imported"
grep -q 'DLL Name: libgcc_s_dw2-1.dll' <<< "$dump" || fail "libgcc_s_dw2-1.dll not imported"
[ $failures -eq 0 ] && echo "exports and imports as expected: $(wc -l <<<"$util") util functions" \
  "($(head -1 <<<"$util") to $(tail -1 <<<"$util")), $(wc -l <<<"$cjson") JSON functions"
exit $failures
