#!/usr/bin/env bash
# The disk-full test, on a small tmpfs of its own (so it needs root; otherwise it is skipped
# with exit 77): a game started on a full disk plays with its stored progress and says the disk
# is full, loses nothing on disk, and saves again once there is space.
#
#   disk_full_test.sh VELMORO
set -euo pipefail
velmoro=$1
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "disk-full test skipped: it mounts a small tmpfs, which needs root"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoro-full-XXXXXX")
disk=$work/disk
mkdir -p "$disk"
if ! mount -t tmpfs -o size=1m tmpfs "$disk" 2>"$work/mount.err"; then
  echo "disk-full test skipped: cannot mount a tmpfs here: $(cat "$work/mount.err")"
  rm -rf "$work"
  exit 77
fi
trap 'umount "$disk"; rm -rf "$work"' EXIT
data=$disk/data

round() {  # round LEVEL EXTRA_SCRIPT_LINES...
  local level=$1
  shift
  { cat "$here/level_loop.script" | grep -v '^+0.2 quit'; printf '%s\n' "$@" quit; } >"$work/round.script"
  "$velmoro" --headless --data-dir "$data" --scene 2 --level "$level" --car 0 \
    --level-file "$here/straight_level.json" --script "$work/round.script" 2>"$work/err"
}
pref() { "$velmoro" prefs --data-dir "$data" get "$1"; }
check() {
  if ! eval "$1"; then
    echo "disk-full test: failed: $2" >&2
    cat "$work/err" >&2
    exit 1
  fi
}

round 3 "expect notice none"
check '[ "$(pref levels)" = 3 ]' "a first round with space saves its progress"
coins=$(pref coins)

# Fill the disk to the last byte.
dd if=/dev/zero of="$disk/fill" bs=4k >/dev/null 2>&1 || true
dd if=/dev/zero of="$disk/fill-small" bs=1 >/dev/null 2>&1 || true
check 'round 4 "expect notice \"Progress can'"'"'t be saved: the disk is full\""' \
  "a round on a full disk plays and shows the notice"
check 'grep -q "disk is full" "$work/err"' "the start on a full disk says the disk is full"
check '[ "$(pref levels)" = 3 ] && [ "$(pref coins)" = "$coins" ]' \
  "the stored progress is still there after the full-disk round"

rm -f "$disk/fill" "$disk/fill-small"
check 'round 6 "expect notice none"' "with space again a round saves without a notice"
check '[ "$(pref levels)" = 6 ] && [ "$(pref coins)" -gt "$coins" ]' \
  "the round after space returned saved its progress"
echo "disk-full test: passed"
