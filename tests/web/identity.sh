#!/usr/bin/env bash
# The same match on every build: the native simulator and the WebAssembly one (under node) must
# print the same bytes for the same seeds, levels and bots, and each must verify the replays the
# other recorded. Builds nothing: run it after `make` (build/targetshot-sim) and `make web`
# (build-web/targetshot-sim.js).
#
#   tests/web/identity.sh            every case
#   tests/web/identity.sh --quick    one case per level, for a fast look
#
# NATIVE_SIM and WEB_SIM override the two simulators, NODE the node binary.
# Exit status 0 only when every pair of outputs is byte-identical and every replay verified.
set -u

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
native="${NATIVE_SIM:-$root/build/targetshot-sim}"
web="${WEB_SIM:-$root/build-web/targetshot-sim.js}"
node="${NODE:-node}"
quick=0
[ "${1:-}" = "--quick" ] && quick=1

fail() { echo "identity: $*" >&2; exit 2; }
[ -x "$native" ] || fail "no native simulator at $native (make)"
[ -f "$web" ] || fail "no web simulator at $web (make web)"
command -v "$node" > /dev/null || fail "no node ($node)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run_native() { "$native" "$@"; }
# This emscripten's loader breaks on node's built-in fetch.
run_web() { "$node" --no-experimental-fetch "$web" "$@"; }

# Where two outputs first part: the line and the bytes around the first difference in each.
show_difference() {
  local a="$1" b="$2" first line column
  first="$(cmp "$a" "$b" 2> /dev/null | head -n 1)"
  echo "    $first"
  [ -n "$first" ] || return
  if [[ "$first" =~ byte\ ([0-9]+),\ line\ ([0-9]+) ]]; then
    line="${BASH_REMATCH[2]}"
    column=$(("${BASH_REMATCH[1]}" - $(head -n $((line - 1)) "$a" | wc -c)))
    local from=$((column > 60 ? column - 60 : 1))
    echo "    native: ...$(sed -n "${line}p" "$a" | cut -c "${from}-$((column + 60))")..."
    echo "    web:    ...$(sed -n "${line}p" "$b" | cut -c "${from}-$((column + 60))")..."
  else
    echo "    (one output is a prefix of the other)"
  fi
}

seeds=(1 7 42 0xdeadbeef)
levels=(10 11 12)
bots=(steady quick wild)
extras=("--boosters random")
# A few more paths through the match: the cash flag, tapping the boost machine, every booster, a
# different engine seed (spawning rigs draw from it).
more=("--seed-case 3 --level 11 --bot quick --cash --spin tap --boosters all"
      "--seed-case 1 --level 12 --bot steady --spin tap --boosters none --engine-seed 12345"
      "--seed-case 2 --level 10 --bot wild --cash --boosters random --engine-seed 0xfeedface")
matches=3
if [ "$quick" = 1 ]; then
  seeds=(42)
  bots=(steady)
  more=()
fi

cases=()
for seed in "${seeds[@]}"; do
  for level in "${levels[@]}"; do
    for bot in "${bots[@]}"; do
      cases+=("--tournament-seed $seed --level $level --bot $bot ${extras[0]}")
    done
  done
done
for m in "${more[@]}"; do
  # --seed-case N picks the Nth seed of the list, so the extra cases stay readable.
  n="$(sed -E 's/.*--seed-case ([0-9]+).*/\1/' <<< "$m")"
  cases+=("--tournament-seed ${seeds[$((n % ${#seeds[@]}))]} $(sed -E 's/--seed-case [0-9]+ //' <<< "$m")")
done

total=${#cases[@]}
identical=0
failed=0
native_replays=()
web_replays=()
index=0
for c in "${cases[@]}"; do
  index=$((index + 1))
  dir="$work/case$index"
  mkdir -p "$dir/native" "$dir/web"
  read -r -a args <<< "$c"
  run_native "${args[@]}" --matches "$matches" --json --record "$dir/native/" > "$dir/native.json" 2> "$dir/native.err"
  native_status=$?
  run_web "${args[@]}" --matches "$matches" --json --record "$dir/web/" > "$dir/web.json" 2> "$dir/web.err"
  web_status=$?
  if [ "$native_status" != 0 ] || [ "$web_status" != 0 ]; then
    echo "FAIL  $c: exit status native $native_status, web $web_status"
    tail -n 3 "$dir/native.err" "$dir/web.err" | sed 's/^/    /'
    failed=$((failed + 1))
  elif [ ! -s "$dir/native.json" ]; then
    echo "FAIL  $c: no output"
    failed=$((failed + 1))
  elif cmp -s "$dir/native.json" "$dir/web.json"; then
    identical=$((identical + 1))
    echo "same  $c ($(wc -l < "$dir/native.json") matches, $(wc -c < "$dir/native.json") bytes)"
  else
    echo "DIFF  $c"
    show_difference "$dir/native.json" "$dir/web.json"
    failed=$((failed + 1))
  fi
  for f in "$dir"/native/*.tsreplay; do [ -e "$f" ] && native_replays+=("$f"); done
  for f in "$dir"/web/*.tsreplay; do [ -e "$f" ] && web_replays+=("$f"); done
done

# Each build plays the other's replays back and checks the scores and match states. (The files
# themselves differ: their headers name the build that wrote them and keep wall-clock times.)
verify() {
  local who="$1"
  shift
  local out="$work/verify-$who.txt"
  [ "$#" -gt 0 ] || { echo 0; return; }
  if [ "$who" = web ]; then run_web --verify "$@" > "$out" 2>&1; else run_native --verify "$@" > "$out" 2>&1; fi
  grep -c ', verified' "$out" || true
}
web_verified="$(verify web "${native_replays[@]}")"
native_verified="$(verify native "${web_replays[@]}")"
if [ "$web_verified" != "${#native_replays[@]}" ] || [ "${#native_replays[@]}" = 0 ]; then
  echo "FAIL  the web build verified $web_verified of ${#native_replays[@]} native replays"
  grep -v ', verified' "$work/verify-web.txt" 2> /dev/null | head -n 5 | sed 's/^/    /'
  failed=$((failed + 1))
fi
if [ "$native_verified" != "${#web_replays[@]}" ] || [ "${#web_replays[@]}" = 0 ]; then
  echo "FAIL  the native build verified $native_verified of ${#web_replays[@]} web replays"
  grep -v ', verified' "$work/verify-native.txt" 2> /dev/null | head -n 5 | sed 's/^/    /'
  failed=$((failed + 1))
fi

status=OK
[ "$failed" = 0 ] || status=FAILED
echo "identity: $identical/$total cases byte-identical ($((total * matches)) matches each way);" \
  "replays verified: web $web_verified/${#native_replays[@]} native-recorded," \
  "native $native_verified/${#web_replays[@]} web-recorded; $status"
[ "$failed" = 0 ]
