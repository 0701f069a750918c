#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop expects to find there,
# and that the portal's service files are installed too.
# Usage: check-install.sh BUILD_DIR SCRATCH_DIR APP_ID "ICON_SIZES"
set -eu
build=$1 prefix=$2 id=$3 sizes=$4

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
# A destination that ignores the prefix would write into the machine itself.
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || { echo "installed outside the prefix: $outside"; exit 1; }

test -x "$prefix/bin/tankrusch" || { echo "no program in bin/"; exit 1; }
test -s "$prefix/share/man/man6/tankrusch.6" || { echo "no manual page tankrusch(6)"; exit 1; }
for f in sbin/tankrusch-portal share/man/man8/tankrusch-portal.8 lib/systemd/system/tankrusch-portal.service \
  etc/default/tankrusch-portal; do
  test -s "$prefix/$f" || { echo "the portal's $f is missing"; exit 1; }
done

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || { echo "wrong categories"; exit 1; }
grep -qx "Icon=$id" "$desktop" || { echo "wrong icon name"; exit 1; }
grep -qx 'Exec=/.*/tankrusch' "$desktop" || { echo "the command is not the installed path"; exit 1; }

[ -n "$sizes" ] || { echo "no icon sizes in the resources"; exit 1; }
for px in $sizes; do
  icon="$prefix/share/icons/hicolor/${px}x${px}/apps/$id.png"
  test -s "$icon" || { echo "missing $icon"; exit 1; }
done

appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$id.metainfo.xml"
echo "installed files are valid"
