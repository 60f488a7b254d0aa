#!/usr/bin/env bash
# Main job: sets the machine up, builds the deliverables for 32-bit Windows,
# lists what was built with the functions each one exports, and runs the
# printer demo against the project's test printer on loopback.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake --preset mingw-i686 >/dev/null
# The deliverables, their tools and the demo; the test programs are built by
# test.sh.
cmake --build --preset mingw-i686 --target Brevlin sdkconfig-tool test-printer printer-demo

echo
echo "Built:"
for f in build/bin/Brevlin.dll build/bin/*.exe; do
  [ -f "$f" ] || continue
  case "$f" in *_tests.exe|*_test.exe) continue ;; esac
  size=$(stat -c %s "$f")
  exports=$(i686-w64-mingw32-objdump -p "$f" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{n++} t&&/^$/{t=0} END{print n+0}')
  printf '  %-32s %9d bytes  %3d exports\n' "$f" "$size" "$exports"
done | sort

echo
echo "Demo: printer-demo.exe against test-printer.exe"
bash scripts/run-demo.sh "$root/build"
