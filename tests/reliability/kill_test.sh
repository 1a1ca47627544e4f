#!/usr/bin/env bash
# The kill test: the game plays a level loop in a fresh data folder and is SIGKILLed at random
# moments; after each kill the store must open as it was left (no damage) and hold at least
# what the analytics log says happened: the time of every completed level, the coins of every
# completion, and "levels" for every level the player went on from.
#
#   kill_test.sh VELMORO [KILLS] [SEED]
set -euo pipefail
velmoro=$1
kills=${2:-1000}
RANDOM=${3:-$$}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoro-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT
data=$work/data
finished=0
summary="nothing played"

# The first loss ends the series: what was acknowledged stays in the log, so a loss would be
# found again after every later kill.
fail() {
  echo "kill test: after kill $1: $2" >&2
  echo "kill test: $1 kills, lost after kill $1; at the end $summary" >&2
  exit 1
}

# The store's value of a key, or nothing; fails the check when opening it reported anything.
check_store() {
  local kill=$1 out err
  if ! out=$("$velmoro" prefs --data-dir "$data" list 2>"$work/err"); then
    fail "$kill" "the store did not open: $(cat "$work/err")"
    return
  fi
  if [ -s "$work/err" ]; then fail "$kill" "opening the store said: $(cat "$work/err")"; fi
  local coins levels floor went_on completed
  coins=$(grep -o '"coins":{"type":"int","value":-\?[0-9]*' <<<"$out" | grep -o -- '-\?[0-9]*$' || echo 0)
  levels=$(grep -o '"levels":{"type":"int","value":[0-9]*' <<<"$out" | grep -o '[0-9]*$' || echo 0)
  [ -f "$data/analytics.jsonl" ] || return 0
  # One pass over the events: the coins the completions paid at least, the highest level gone
  # on from (a completion followed by the next level's start in the same round), and the levels
  # completed. Only whole lines count: the last one may have been cut by the kill.
  read -r floor went_on completed < <(awk -F'[":,{}]+' '
    /^# round/ { previous = "" }
    /}$/ {
      name = ""; index_ = ""
      for (i = 1; i < NF; ++i) {
        if ($i == "name") name = $(i + 1)
        if ($i == "level_index") index_ = $(i + 1) + 0
      }
      if (name == "level_complete") { floor += 25 + 5 * index_; done[index_] = 1 }
      if (name == "level_start" && previous == "level_complete:" (index_ - 1) && index_ - 1 > went_on) went_on = index_ - 1
      previous = name ":" index_
    }
    END {
      list = ""
      for (l in done) list = list (list == "" ? "" : ",") l
      print floor + 0, went_on + 0, (list == "" ? "-" : list)
    }' "$data/analytics.jsonl")
  local level
  for level in ${completed//,/ }; do
    [ "$level" = - ] && continue
    grep -q "\"level$((level - 1))\":" <<<"$out" ||
      fail "$kill" "level $level was completed but its time is not stored"
  done
  summary="coins $coins (at least $floor), levels $levels (at least $went_on)"
  [ "$coins" -ge "$floor" ] || fail "$kill" "coins $coins, below the $floor the completions paid"
  [ "$levels" -ge "$went_on" ] || fail "$kill" "levels $levels, below the $went_on gone on from"
}

for ((kill = 1; kill <= kills; ++kill)); do
  # Each round's events after a line of their own (after a line the kill may have cut short).
  mkdir -p "$data"
  printf '\n# round %d\n' "$kill" >>"$data/analytics.jsonl"
  level=$((2 + RANDOM % 20))
  [ $((level % 5)) -eq 0 ] && level=$((level + 1))  # every fifth level asks for a rating instead
  "$velmoro" --headless --data-dir "$data" --scene 2 --level "$level" --car 0 \
    --level-file "$here/straight_level.json" --script "$here/level_loop.script" \
    >/dev/null 2>&1 &
  pid=$!
  # Anywhere in a round: at start-up, while driving, at the finish's writes, at the scene load.
  sleep "$((RANDOM % 3)).$(printf '%03d' $((RANDOM % 1000)))"
  if kill -KILL "$pid" 2>/dev/null; then
    wait "$pid" 2>/dev/null || true
  else
    # The round ended before its kill: it must have played to its end.
    code=0
    wait "$pid" || code=$?
    [ "$code" -eq 0 ] || fail "$kill" "the round ended by itself with exit code $code"
    finished=$((finished + 1))
  fi
  check_store "$kill"
done
echo "kill test: $kills kills ($finished rounds ended before their kill), nothing lost; at the end $summary"
