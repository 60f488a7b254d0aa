#!/usr/bin/env bash
# retried-tests.sh names exactly the tests that failed and then passed, with
# their first attempt's output; tests that passed at once or failed twice are
# not named as retried.
set -euo pipefail
script=${1:?retried-tests.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/Testing/Temporary"

attempt() {  # name, status (Passed/Failed), output line
  cat <<BLOCK
1/3 Testing: $1
1/3 Test: $1
Command: "wine" "t.exe" "--gtest_filter=$1"
Output:
----------------------------------------------------------
$3
<end of output>
Test time =   0.10 sec
----------------------------------------------------------
Test $2.
"$1" end time: Dec 13 03:33 UTC
----------------------------------------------------------

BLOCK
}

fail() { echo "FAIL: $*" >&2; exit 1; }

{
  attempt Steady.Passes Passed "steady output"
  attempt Flaky.Once Failed "first attempt crashed"
  attempt Broken.Twice Failed "broken one"
  attempt Flaky.Once Passed "second attempt fine"
  attempt Broken.Twice Failed "broken two"
} >"$work/Testing/Temporary/LastTest.log"

out=$(bash "$script" "$work")
grep -q "^1 test(s) passed only on their second attempt" <<<"$out" || fail "count line missing: $out"
grep -q "^==== Flaky.Once (first attempt) ====" <<<"$out" || fail "Flaky.Once not named"
grep -q "first attempt crashed" <<<"$out" || fail "first attempt output missing"
! grep -q "second attempt fine" <<<"$out" || fail "second attempt output shown"
! grep -q "Broken.Twice\|Steady.Passes" <<<"$out" || fail "a test that did not pass on retry is named"
grep -q "^Retried tests: Flaky.Once $" <<<"$out" || fail "summary line wrong"

# A first attempt of many lines (a test that logs every byte it reads) is
# printed whole, at once.
{
  attempt Chatty.Once Failed "$(for i in $(seq 100000); do echo "log line $i of a long first attempt"; done)"
  attempt Chatty.Once Passed "fine"
} >"$work/Testing/Temporary/LastTest.log"
out=$(bash "$script" "$work")
grep -q "^log line 100000 of a long first attempt$" <<<"$out" || fail "long first attempt not printed whole"
grep -q "^Retried tests: Chatty.Once $" <<<"$out" || fail "long attempt: summary line wrong"

# A run without retries prints nothing.
attempt Steady.Passes Passed "steady" >"$work/Testing/Temporary/LastTest.log"
[ -z "$(bash "$script" "$work")" ] || fail "output for a run without retries"
echo "retried-tests.sh: ok"
