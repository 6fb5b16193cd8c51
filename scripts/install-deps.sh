#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the reader need, when any is missing.
# With --bench, also the programs `make bench` measures the reader against.
set -euo pipefail

packages=(
  build-essential cmake pkg-config dpkg-dev file
  clang libclang-rt-14-dev
  libsqlite3-dev sqlite3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev libpng-dev libzip-dev
  libjpeg62-turbo-dev
  qt6-base-dev libxcb1-dev
  qt6-translations-l10n librsvg2-bin appstream
  xvfb xauth xdotool x11-apps netpbm
  fonts-ipafont-gothic fonts-ipafont-mincho
)
[ "${1:-}" = "--bench" ] && packages+=(aobook chromium)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
