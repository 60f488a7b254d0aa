#!/usr/bin/env bash
# Fetches Debian's gSOAP source (the version of the installed soapcpp2) and
# generates the JSON/XML-RPC value-tree code with soapcpp2, into a directory
# of the build tree. Nothing of gSOAP is kept in the repository.
#   deps-gsoap.sh <destination directory>
# Afterwards <destination>/src is the unpacked source and <destination>/gen
# holds soapStub.h, soapH.h and soapC.cpp. A destination that is complete for
# the installed version is left alone.
set -euo pipefail
dest=$(realpath -m "${1:?destination directory}")

command -v soapcpp2 >/dev/null || { echo "deps-gsoap.sh: soapcpp2 missing (run scripts/setup.sh)" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "deps-gsoap.sh: dpkg-source missing (run scripts/setup.sh)" >&2; exit 1; }
version=$(dpkg-query -W -f='${Version}' gsoap 2>/dev/null) ||
  { echo "deps-gsoap.sh: the gsoap package is not installed (run scripts/setup.sh)" >&2; exit 1; }

stamp=$dest/stamp
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$dest/gen/soapC.cpp" ]; then
  exit 0
fi

rm -rf "$dest"
mkdir -p "$dest/download" "$dest/gen"
# The source of exactly the installed version, so that the generator and the
# run-time library match.
log=$dest/download/apt.log
if ! (cd "$dest/download" && apt-get source -q "gsoap=$version") >"$log" 2>&1; then
  cat "$log" >&2
  echo "deps-gsoap.sh: apt-get source gsoap=$version failed (is the deb-src entry of scripts/setup.sh there?)" >&2
  exit 1
fi
src=$(find "$dest/download" -maxdepth 1 -mindepth 1 -type d -name 'gsoap-*' | head -n 1)
[ -n "$src" ] || { echo "deps-gsoap.sh: no unpacked source in $dest/download" >&2; exit 1; }
mv "$src" "$dest/src"

samples=$dest/src/gsoap/samples/xml-rpc-json
# -0 no SOAP bindings, -C client side and -S server side (the code serves
# both), -L no library stubs, -w no WSDL/schema, -x no sample messages.
soapcpp2 -0 -CS -L -w -x -I"$samples" -d "$dest/gen" "$samples/xml-rpc.h" >"$dest/gen/soapcpp2.log" 2>&1 ||
  { cat "$dest/gen/soapcpp2.log" >&2; exit 1; }

echo "$version" >"$stamp"
echo "deps-gsoap.sh: gSOAP $version source and value-tree code in $dest"
