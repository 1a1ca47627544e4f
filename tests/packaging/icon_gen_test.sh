#!/usr/bin/env bash
# Draws the icons with the icon tool, offscreen, and checks that it writes each size as an RGBA
# PNG (the committed icons in packaging/icons are made this way).
# Usage: icon_gen_test.sh ICON_GEN CONTENT_DIR
set -euo pipefail
icon_gen=$1
content=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Mesa's driver is unloaded when the context closes, after which the leak check counts what it
# held as leaked without naming it; the tool's own code is checked by every other sanitizer.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 env -u DISPLAY -u WAYLAND_DISPLAY \
  "$icon_gen" "$content" "$out" >/dev/null
for size in 64 128 256 512; do
  file "$out/velmoro-$size.png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    { echo "not a $size px RGBA icon: $out/velmoro-$size.png" >&2; exit 1; }
done
