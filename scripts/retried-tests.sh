#!/usr/bin/env bash
# Names the tests of the last ctest run that passed only when run again, with
# the output of their failed first attempt, so that an intermittent fault
# stays visible although the run as a whole passed.
#   retried-tests.sh <build dir>
# Reads <build dir>/Testing/Temporary/LastTest.log, which holds every
# attempt of a run made with --repeat until-pass:N.
set -euo pipefail
log=${1:?build directory}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0

# One pass finds the line range of each retried test's first attempt (a test
# may log tens of thousands of lines: no attempt's text is kept in memory),
# printed as "first last name".
ranges=$(awk '
  function finish(end) {
    if (name == "") return
    if (status == "failed" && !(name in first)) { first[name] = start " " end; order[++n] = name }
    else if (status == "passed" && (name in first)) retried[name] = 1
    name = ""; status = ""
  }
  /^[0-9]+\/[0-9]+ Testing: / {
    finish(NR - 1)
    name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); start = NR
  }
  name != "" && $0 == "Test Failed." { status = "failed" }
  name != "" && $0 == "Test Passed." { status = "passed" }
  END {
    finish(NR)
    for (i = 1; i <= n; ++i) if (order[i] in retried) print first[order[i]], order[i]
  }
' "$log")
[ -n "$ranges" ] || exit 0

printf '\n%d test(s) passed only on their second attempt; their first attempt:\n' "$(wc -l <<<"$ranges")"
names=()
while read -r from to name; do
  printf '\n==== %s (first attempt) ====\n' "$name"
  sed -n "${from},${to}p" "$log"
  names+=("$name")
done <<<"$ranges"
printf '\nRetried tests: %s \n' "${names[*]}"
