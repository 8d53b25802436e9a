#!/usr/bin/env bash
# Start-up time and peak memory of the game against the floor program (the least any Qt program
# showing this window must spend), on a private Xvfb display.
#
#   bash bench/startup_bench.sh [RUNS]      # RUNS of each program, 11 unless given
#
# The build directory is build unless BUILD_DIR names another. The two programs start in turn,
# game then floor, after one unmeasured start of each; every start of the game gets a new empty
# HOME, so it neither finds nor leaves a saved game. A start is timed from the exec until the
# window is mapped and its centre pixel is painted; the peak resident memory (VmHWM) is read
# 300 ms later, then the program is killed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-11}
build=${BUILD_DIR:-build}
if ((runs < 7)); then
  echo "startup_bench: at least 7 runs of each program are needed for a median" >&2
  exit 2
fi

if ! command -v Xvfb >/dev/null; then
  bash scripts/install-deps.sh
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target quendal-puzzle floor startup_probe >/dev/null

game=$build/window/quendal-puzzle
floor=$build/bench/floor
probe=$build/bench/startup_probe

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# A black root window, so an unpainted window is told from a painted one.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "startup_bench: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi

export DISPLAY=:$(head -n1 "$work/display")
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY SESSION_MANAGER
mkdir -m 700 "$XDG_RUNTIME_DIR"

# measure NAME PROGRAM: one start, its line appended to $work/NAME.
measure() {
  local name=$1 program=$2 home
  home=$(mktemp -d "$work/home.XXXXXX")
  HOME=$home "$probe" "$program" >>"$work/$name"
  rm -rf "$home"
}

measure warmup "$game"
measure warmup "$floor"
for _ in $(seq "$runs"); do
  measure game "$game"
  measure floor "$floor"
done

# summary FILE FIELD: median, min and max of one column.
summary() {
  cut -d' ' -f"$2" "$1" | sort -g | awk '
    { v[NR] = $1 }
    END {
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.2f %.2f %.2f\n", m, v[1], v[NR]
    }'
}

read -r gp gp_min gp_max <<<"$(summary "$work/game" 1)"
read -r fp fp_min fp_max <<<"$(summary "$work/floor" 1)"
read -r gmap gmap_min gmap_max <<<"$(summary "$work/game" 2)"
read -r fmap fmap_min fmap_max <<<"$(summary "$work/floor" 2)"
read -r gm gm_min gm_max <<<"$(summary "$work/game" 3)"
read -r fm fm_min fm_max <<<"$(summary "$work/floor" 3)"
read -r gc gc_min gc_max <<<"$(summary "$work/game" 4)"
read -r fc fc_min fc_max <<<"$(summary "$work/floor" 4)"

echo "$runs starts of each, alternating (median, min-max)"
printf '%-28s %22s %22s %7s\n' "" "game" "floor" "ratio"
# One line of the table: label, decimals, then game median, min, max and floor median, min, max.
row() {
  local d=$2
  printf "%-28s %9.${d}f (%5.${d}f-%5.${d}f) %9.${d}f (%5.${d}f-%5.${d}f) %7.3f\n" \
    "$1" "$3" "$4" "$5" "$6" "$7" "$8" "$(awk "BEGIN { print $3 / $6 }")"
}
row "exec to painted window, ms" 1 "$gp" "$gp_min" "$gp_max" "$fp" "$fp_min" "$fp_max"
row "exec to mapped window, ms" 1 "$gmap" "$gmap_min" "$gmap_max" "$fmap" "$fmap_min" "$fmap_max"
row "processor time to paint, ms" 1 "$gc" "$gc_min" "$gc_max" "$fc" "$fc_min" "$fc_max"
row "peak resident memory, KiB" 0 "$gm" "$gm_min" "$gm_max" "$fm" "$fm_min" "$fm_max"
