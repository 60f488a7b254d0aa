#!/usr/bin/env bash
# Writes the module-definition file that exports the program's standard-call
# JSON API (cJSON's and the 64-bit additions) under the names the Windows
# compiler gives such functions: a leading underscore, the name, "@" and the
# bytes of its arguments (_cJSON_Parse@4). MinGW's own form (cJSON_Parse@4)
# is not exported, so the table has one convention.
#   decorated-exports.sh <nm> <output .def> <object files...>
set -euo pipefail
nm=$1 out=$2
shift 2
names=$("$nm" -g --defined-only "$@" |
  awk '$2 == "T" && $3 ~ /^_cJSON_[A-Za-z0-9_]+@[0-9]+$/ {print substr($3, 2)}' | sort -u)
[ -n "$names" ] || { echo "decorated-exports.sh: no cJSON functions in $*" >&2; exit 1; }
{
  echo "EXPORTS"
  for name in $names; do echo "  _$name = $name"; done
} > "$out.tmp"
mv "$out.tmp" "$out"
