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

awk '
  function finish() {
    if (name == "") return
    if (status == "failed" && !(name in first)) { first[name] = block; order[++n] = name }
    else if (status == "passed" && (name in first)) retried[name] = 1
    name = ""; block = ""; status = ""
  }
  /^[0-9]+\/[0-9]+ Testing: / { finish(); name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name) }
  name != "" {
    block = block $0 "\n"
    if ($0 == "Test Failed.") status = "failed"
    if ($0 == "Test Passed.") status = "passed"
  }
  END {
    finish()
    count = 0
    for (i = 1; i <= n; ++i) if (order[i] in retried) ++count
    if (count == 0) exit
    printf "\n%d test(s) passed only on their second attempt; their first attempt:\n", count
    for (i = 1; i <= n; ++i) {
      if (!(order[i] in retried)) continue
      printf "\n==== %s (first attempt) ====\n%s", order[i], first[order[i]]
    }
    printf "\nRetried tests: "
    for (i = 1; i <= n; ++i) if (order[i] in retried) printf "%s ", order[i]
    printf "\n"
  }
' "$log"
