#!/usr/bin/env bash
# `cmake --install` puts the program, its menu launcher, its icons at every
# size desktops ask for (and a scalable one) and its desktop menu entry where
# desktops look for them.
#
# install_test.sh BUILDDIR    exit 0 passed, 1 failed
set -u
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$1" --prefix "$PREFIX" >/dev/null || fail "cmake --install failed"
[ -x "$PREFIX/bin/quarnel" ] || fail "no bin/quarnel"
[ -x "$PREFIX/bin/quarnel-launch" ] || fail "no bin/quarnel-launch beside it"
for size in 16 24 32 48 64 128 256; do
  png=$PREFIX/share/icons/hicolor/${size}x$size/apps/quarnel.png
  [ -f "$png" ] || fail "no $size x $size icon"
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$dims" = "${size}x$size" ] || fail "the $size-pixel icon is $dims"
done
svg=$PREFIX/share/icons/hicolor/scalable/apps/quarnel.svg
grep -q '<svg .*viewBox="0 0 32 32"' "$svg" 2>/dev/null || fail "no scalable icon of the 32 drawn pixels"
entry=$PREFIX/share/applications/quarnel.desktop
[ -f "$entry" ] || fail "no desktop entry"
for line in "Type=Application" "Exec=quarnel-launch" "Icon=quarnel" "Name=Quarnel"; do
  grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
done
# The launcher's folder for each XDG_DATA_HOME, with a stand-in program beside
# a copy of it that tells the folder it was given.
mkdir -p "$PREFIX/fake/bin" "$PREFIX/home"
cp "$PREFIX/bin/quarnel-launch" "$PREFIX/fake/bin/"
printf '#!/bin/sh\necho "$@"\n' >"$PREFIX/fake/bin/quarnel"
chmod +x "$PREFIX/fake/bin/quarnel"
while IFS='|' read -r xdg want; do
  if [ "$xdg" = "-" ]; then
    got=$(env -u XDG_DATA_HOME HOME="$PREFIX/home" PATH="$PREFIX/fake/bin:$PATH" quarnel-launch --game ffight)
  else
    got=$(XDG_DATA_HOME="$xdg" HOME="$PREFIX/home" PATH="$PREFIX/fake/bin:$PATH" quarnel-launch --game ffight)
  fi
  [ "$got" = "--folder $want --game ffight" ] || fail "XDG_DATA_HOME '$xdg': the launcher gave '$got'"
  [ -d "$want" ] || fail "XDG_DATA_HOME '$xdg': $want was not made"
done <<EOF2
-|$PREFIX/home/.local/share/quarnel
|$PREFIX/home/.local/share/quarnel
relative/data|$PREFIX/home/.local/share/quarnel
$PREFIX/xdg|$PREFIX/xdg/quarnel
EOF2
echo "PASS: program, launcher, icons and desktop entry installed; the launcher's folder follows XDG_DATA_HOME"
