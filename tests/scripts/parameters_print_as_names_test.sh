#!/usr/bin/env bash
# Every parameterised case prints its parameter readably, so that a failure's
# "where GetParam() = ..." names the case. A parameter type with no PrintTo
# shows as "N-byte object <..>" in the test list; each such line fails here.
# One listing per test program, run under Wine in the tests' prefix.
#   parameters_print_as_names_test.sh <directory of the programs> <wine prefix>
set -euo pipefail
bin=$(cd "${1:?directory of the test programs}" && pwd)
export WINEPREFIX=$(cd "${2:?wine prefix}" && pwd)
export WINEDEBUG=-all

programs=0
failed=0
while IFS= read -r -d '' program; do
  # A GoogleTest program carries the library's help text; other programs
  # in the directory (tools, demos, helpers) do not.
  grep -qa -e '--gtest_list_tests' "$program" || continue
  programs=$((programs + 1))
  name=${program#"$bin"/}
  if ! listing=$(cd "$(dirname "$program")" && wine "$program" --gtest_list_tests </dev/null 2>&1); then
    echo "FAIL: $name --gtest_list_tests did not finish:" >&2
    echo "$listing" >&2
    failed=1
    continue
  fi
  # A suite's line starts in the first column, its tests' lines are indented.
  bad=$(tr -d '\r' <<<"$listing" | awk -v name="$name" '
    /^[^ ]/ { suite = $1 }
    /^ / && /-byte object </ { sub(/^ +/, ""); print "FAIL: " name ": " suite $0 }')
  if [ -n "$bad" ]; then
    echo "$bad" >&2
    failed=1
  fi
  echo "$name: $(grep -c '^ ' <<<"$listing") tests listed"
done < <(find "$bin" -name '*.exe' -print0 | sort -z)

if [ "$programs" -eq 0 ]; then
  echo "FAIL: no GoogleTest program under $bin" >&2
  exit 1
fi
echo "$programs test programs listed"
exit "$failed"
