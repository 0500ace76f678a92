#!/usr/bin/env bash
# Launch to first frame, paired against the floor: the game started as a player starts it, told to
# draw one frame, write it as a PNG and exit, timed as a whole process, in turn with a bare SDL +
# OpenGL ES program (bench/launch/bare_window.cpp) that opens the same kind of window, clears it,
# writes a PNG and exits. The two alternate run by run, so a machine that speeds up or slows down
# moves both; the ratio is taken pair by pair and its median printed.
#
#   bench/launch.sh GAME BARE [RUNS] [-- GAME_ARGS...]
#     GAME  the built game (build/targetshot)      BARE  the built bare program
#     RUNS  timed pairs (default 20), after two warm-up pairs that fill the shader and file caches
#
# Unless the caller chose drivers, both get SDL's offscreen video driver (Mesa's software
# rasteriser) and the dummy audio driver; Mesa's shader cache goes in a scratch folder that the
# warm-up fills, so the timed runs start warm as a player's second launch does. The game keeps its
# own caches (its synthesised sounds among them) where it always does: the warm-up fills them too.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
game=$1
bare=$2
shift 2
runs=20
if [[ $# -gt 0 && $1 != "--" ]]; then
  runs=$1
  shift
fi
[[ $# -gt 0 && $1 == "--" ]] && shift
for exe in "$game" "$bare"; do
  [[ -x $exe ]] || { echo "launch.sh: $exe is not an executable" >&2; exit 2; }
done
[[ $runs =~ ^[0-9]+$ && $runs -ge 1 ]] || { echo "launch.sh: RUNS must be a whole number of at least 1" >&2; exit 2; }

scratch=$(mktemp -d -t launch-bench.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export MESA_SHADER_CACHE_DIR=${MESA_SHADER_CACHE_DIR:-$scratch/mesa-shader-cache}

game_cmd=("$game" --screenshot "$scratch/game.png" --frames 1 --store "$scratch/store.sqlite" "$@")
bare_cmd=("$bare" "$scratch/bare.png")

# One whole process, wall-clock seconds on stdout; a failed run or a missing picture stops the bench.
time_one() {
  local picture=$1
  shift
  rm -f "$picture"
  local start end
  start=$(date +%s%N)
  if ! "$@" >"$scratch/out.txt" 2>&1; then
    echo "launch.sh: '$*' failed:" >&2
    cat "$scratch/out.txt" >&2
    exit 1
  fi
  end=$(date +%s%N)
  [[ -s $picture ]] || { echo "launch.sh: '$*' wrote no picture" >&2; exit 1; }
  echo "$(( (end - start) / 1000 ))"
}

for _ in 1 2; do
  time_one "$scratch/game.png" "${game_cmd[@]}" >/dev/null
  time_one "$scratch/bare.png" "${bare_cmd[@]}" >/dev/null
done

pairs=$scratch/pairs.txt
: >"$pairs"
for ((i = 0; i < runs; ++i)); do
  g=$(time_one "$scratch/game.png" "${game_cmd[@]}")
  b=$(time_one "$scratch/bare.png" "${bare_cmd[@]}")
  echo "$g $b" >>"$pairs"
done

# Medians of each column and of the pairwise ratio (microseconds in, milliseconds out).
awk -v runs="$runs" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { g[NR] = $1; b[NR] = $2; r[NR] = $1 / $2; gs[NR] = $1; bs[NR] = $2; rs[NR] = r[NR] }
  END {
    mg = median(gs, NR); mb = median(bs, NR); mr = median(rs, NR)
    lo = hi = r[1]; for (i = 2; i <= NR; ++i) { if (r[i] < lo) lo = r[i]; if (r[i] > hi) hi = r[i] }
    printf "launch to first frame, whole process, median of %d pairs\n", runs
    printf "  game  %8.1f ms\n", mg / 1000
    printf "  bare  %8.1f ms\n", mb / 1000
    printf "  ratio %8.2f x   (pairwise, min %.2f, max %.2f)\n", mr, lo, hi
  }' "$pairs"
