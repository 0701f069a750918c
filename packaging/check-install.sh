#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop expects to find there.
# Usage: check-install.sh BUILD_DIR SCRATCH_DIR APP_ID "ICON_SIZES"
set -eu
build=$1 prefix=$2 id=$3 sizes=$4

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

test -x "$prefix/bin/tankrusch" || { echo "no program in bin/"; exit 1; }

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || { echo "wrong categories"; exit 1; }
grep -qx "Icon=$id" "$desktop" || { echo "wrong icon name"; exit 1; }

[ -n "$sizes" ] || { echo "no icon sizes in the resources"; exit 1; }
for px in $sizes; do
  icon="$prefix/share/icons/hicolor/${px}x${px}/apps/$id.png"
  test -s "$icon" || { echo "missing $icon"; exit 1; }
done

appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"
echo "installed files are valid"
