#!/usr/bin/env bash
# Installs the Debian packages that zorvik's build and tests need.
# Idempotent: packages already present are not touched, and apt is only
# consulted when something is missing. Nothing is downloaded from elsewhere.
set -euo pipefail

packages=(
  build-essential
  cmake
  pkg-config
  clang
  libclang-rt-14-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libyaml-cpp-dev
  libcli11-dev
  zlib1g-dev
  libpng-dev
  libjpeg62-turbo-dev
  libfreetype-dev
  fonts-dejavu-core
  lua5.4
  libsdl2-dev
  libepoxy-dev
  libegl-mesa0
  libgl1-mesa-dri
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
