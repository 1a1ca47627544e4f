#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks the desktop entry, the AppStream data and the
# icons there, and plays the installed game headless from the intro to the menu and into a
# level, with its content found beside the executable.
# Usage: installed_game_test.sh BUILD_DIR
set -euo pipefail
build=$1
id=org.velmoro.Velmoro
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
for size in 64 128 256 512; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    { echo "not a $size px RGBA icon: $icon" >&2; exit 1; }
done

cat >"$scratch/play.script" <<'SCRIPT'
wait-scene MainMenu
+0.5 tap Canvas/Garage/Select
tap Canvas/LevelWindow/Window/Scroll/Levels/0
wait-scene GamePlay
+1 expect active HUD/TopBar/PauseButton
quit
SCRIPT
(cd "$scratch" && env -u VELMORO_CONTENT "$prefix/bin/velmoro" --headless --data-dir "$scratch/data" \
  --script "$scratch/play.script")
grep -q "^content from $prefix/share/velmoro\$" "$scratch/data/velmoro.log" ||
  { echo "the installed game did not play its installed content:" >&2; cat "$scratch/data/velmoro.log" >&2; exit 1; }
echo "installed game: entry, metadata, icons and a headless run into a level are fine"
