#!/usr/bin/env bash
# Fetches the Debian source packages the service program builds in (libobs
# util from obs-studio, cJSON from cjson) into a directory of the build tree,
# and applies the project's own cJSON patch. Nothing of it is committed.
#   fetch-sources.sh <destination>
# Prints nothing on success when everything is there already.
set -euo pipefail
dest=${1:?destination directory}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dest"
cd "$dest"

fetch() {  # package, directory glob the source unpacks into
  local package=$1 pattern=$2
  if ! compgen -G "$pattern" >/dev/null; then
    apt-get source -qq "$package" >fetch-"$package".log 2>&1 || {
      cat fetch-"$package".log >&2
      echo "fetch-sources.sh: apt-get source $package failed (is a deb-src entry configured? run scripts/setup.sh)" >&2
      exit 1
    }
  fi
}

fetch obs-studio 'obs-studio-29.*/libobs/util/platform.c'
fetch cjson 'cjson-1.7.15/cJSON.c'

# The patched copy is rebuilt whenever the patch changes.
stamp=$(sha256sum "$here/cjson-int64.patch" | cut -c1-16)
if [ ! -f "cjson-patched/.applied-$stamp" ]; then
  rm -rf cjson-patched
  mkdir cjson-patched
  cp cjson-1.7.15/cJSON.c cjson-1.7.15/cJSON.h cjson-patched/
  (cd cjson-patched && patch -p1 -s < "$here/cjson-int64.patch")
  touch "cjson-patched/.applied-$stamp"
fi

ln -sfn "$(compgen -G 'obs-studio-29.*/libobs/util/platform.c' | head -1 | sed 's#/libobs/util/platform.c##')" obs-studio
