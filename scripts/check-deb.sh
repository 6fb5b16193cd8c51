#!/usr/bin/env bash
# `make check-deb`: installs the package built by `make deb` on this machine with apt, checks what
# it put in place, runs the installed program (its version, and the sample's first page exported
# headless as a PNG) and removes the package again unless it was installed before.
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 tanzaku_VERSION_ARCH.deb" >&2; exit 2; }
deb=$(realpath "$1")
fail() { echo "check-deb: $*" >&2; exit 1; }
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Another apt run on the machine holds the lock for a while; wait for it rather than fail.
apt() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"; }
installed() { dpkg-query -W -f='${Status}' tanzaku 2>/dev/null | grep -q "install ok installed"; }

# What the libraries do not name: the fonts the pages are set in, and the window's platform
# plugins (only recommended by Qt's own packages).
depends=$(dpkg-deb -f "$deb" Depends)
needed="fonts-ipafont-gothic fonts-ipafont-mincho libc6"
holds() { dpkg-deb -c "$deb" | awk -v file="./$1" '$6 == file { found = 1 } END { exit !found }'; }
if holds usr/bin/tanzaku-window; then
  needed+=" qt6-qpa-plugins libqt6widgets6"
fi
for package in $needed; do
  grep -qE "(^|, )$package( |,|$)" <<< "$depends" || fail "Depends lacks $package: $depends"
done

dir=$(mktemp -d)
installed && installed_before=yes || installed_before=no
cleanup() {
  rm -rf "$dir"
  if [ $installed_before = no ] && installed; then apt remove tanzaku > /dev/null; fi
}
trap cleanup EXIT
apt install "$deb" > "$dir/apt.log" 2>&1 ||
  { cat "$dir/apt.log"; fail "apt-get could not install $deb"; }

sample=/usr/share/doc/tanzaku/examples/tsuki-no-michi.txt
icons=/usr/share/icons/hicolor
for file in /usr/bin/tanzaku /usr/share/applications/tanzaku.desktop /usr/share/man/man1/tanzaku.1 \
  /usr/share/metainfo/jp.mikazuki.Tanzaku.metainfo.xml $icons/scalable/apps/tanzaku.svg \
  $icons/48x48/apps/tanzaku.png $sample; do
  dpkg -S "$file" > /dev/null 2>&1 || fail "the package does not hold $file"
done
if [ -x /usr/bin/tanzaku-window ]; then
  ! ldd /usr/bin/tanzaku-window | grep 'not found' || fail "tanzaku-window misses libraries"
  # The launcher runs the program without a window from beside it.
  [ -x /usr/bin/tanzaku-headless ] || fail "the package holds tanzaku-window but not tanzaku-headless"
  ! ldd /usr/bin/tanzaku-headless | grep 'not found' || fail "tanzaku-headless misses libraries"
fi

# No display, and a home and a runtime folder of its own outside the tree.
run() {
  (cd "$dir" && env -i PATH=/usr/bin:/bin HOME="$dir" XDG_RUNTIME_DIR="$dir" LANG=C.UTF-8 "$@")
}
version=$(dpkg-deb -f "$deb" Version)
said=$(run tanzaku --version)
[ "$said" = "tanzaku $version" ] || fail "tanzaku --version says '$said', the package is $version"

echo "shot $dir/first.png" | run tanzaku --headless --script - "$sample" > "$dir/run.log" 2>&1 ||
  { cat "$dir/run.log"; fail "the headless export failed"; }
[ "$(head -c 8 "$dir/first.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  { cat "$dir/run.log"; fail "no PNG was written"; }
# A page set in the fonts has ink on its paper.
[ "$(pngtopnm "$dir/first.png" | ppmhist -noheader | wc -l)" -gt 1 ] ||
  fail "the exported page is blank"
echo "ok: $(basename "$deb") installs; tanzaku $version from it exports the first page"
