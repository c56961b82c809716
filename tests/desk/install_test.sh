#!/usr/bin/env bash
# `cmake --install` puts the program, its icon at 32 and 64 pixels and its
# desktop menu entry where desktops look for them.
#
# install_test.sh BUILDDIR    exit 0 passed, 1 failed
set -u
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$1" --prefix "$PREFIX" >/dev/null || fail "cmake --install failed"
[ -x "$PREFIX/bin/quarnel" ] || fail "no bin/quarnel"
for size in 32 64; do
  png=$PREFIX/share/icons/hicolor/${size}x$size/apps/quarnel.png
  [ -f "$png" ] || fail "no $size x $size icon"
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$dims" = "${size}x$size" ] || fail "the $size-pixel icon is $dims"
done
entry=$PREFIX/share/applications/quarnel.desktop
[ -f "$entry" ] || fail "no desktop entry"
for line in "Type=Application" "Exec=quarnel" "Icon=quarnel" "Name=Quarnel"; do
  grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
done
echo "PASS: program, icons and desktop entry installed"
