#!/usr/bin/env bash
# Makes a fresh Debian 12 machine (run as root) able to build and test the
# project: i386 multiarch for Wine, the MinGW-w64 cross compilers, Wine, the
# build tools and the source-package entry later builds use. Idempotent: a
# machine that already has everything is left alone within seconds.
set -euo pipefail

need_update=0
packages=(
  g++-mingw-w64-i686 wine wine32:i386 wine64
  cmake ninja-build googletest libboost-dev gsoap dpkg-dev patch
  socat iproute2 util-linux
)

if [ "$(id -u)" -ne 0 ]; then
  echo "setup.sh: must run as root (it installs packages)" >&2
  exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

# Source packages (gSOAP, cJSON, libobs) are built from Debian's sources.
src_list=/etc/apt/sources.list.d/project-deb-src.sources
if [ ! -f "$src_list" ]; then
  mirror=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  mirror=${mirror:-http://deb.debian.org/debian}
  cat > "$src_list" <<SRC
Types: deb-src
URIs: $mirror
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  # Package lists without i386 entries cannot offer wine32.
  if [ -z "$(ls /var/lib/apt/lists 2>/dev/null | grep -i i386 || true)" ]; then
    need_update=1
  fi
  log=$(mktemp)
  echo "setup.sh: installing ${missing[*]}"
  if ! { [ $need_update -eq 0 ] || apt-get update -qq; } >"$log" 2>&1 ||
     ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  rm -f "$log"
elif [ $need_update -eq 1 ]; then
  apt-get update -qq
fi

echo "setup.sh: build and test tools are installed"
