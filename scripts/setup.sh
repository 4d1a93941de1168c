#!/usr/bin/env bash
# Installs every Debian package the suite needs to build, test and run. Safe to run again:
# when everything is present it only checks and returns.
set -euo pipefail

packages=(
  g++ clang cmake ninja-build pkg-config git clang-format ccache
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev qt6-webengine-dev
  libsqlite3-dev sqlite3 zlib1g-dev libcurl4-openssl-dev libssl-dev libhidapi-dev libcups2-dev
  libxcb1-dev libgtest-dev libgmock-dev libbenchmark-dev python3-lxml
  xvfb xauth poppler-utils openbox
  xdotool desktop-file-utils appstream lintian devscripts libxcb1-dev
  x11-apps x11-utils imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
