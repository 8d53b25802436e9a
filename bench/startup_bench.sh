#!/usr/bin/env bash
# Start-up time and peak memory of the game against the floor program (the least any Qt program
# showing this window must spend), on a private Xvfb display, in two environments: with a session
# bus of its own (as on a desktop) and without any (a bare X session, a forwarded display).
#
#   bash bench/startup_bench.sh [RUNS]      # RUNS rounds, 11 unless given
#
# The build directory is build unless BUILD_DIR names another. Each round starts every program
# once in each environment, in turn: the game, the floor, and sgt-fifteen where it is installed
# (a yardstick from outside: another small puzzle on another toolkit). One unmeasured start of
# each comes first. Every start gets a new empty HOME, so the game neither finds nor leaves a
# saved game. A start is timed from the exec until the window is mapped and its centre pixel is
# painted; the peak resident memory (VmHWM) is read 300 ms later, then the program is killed,
# and with it whatever it left running (a session bus started for it, found by its HOME).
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
if ! command -v dbus-daemon >/dev/null; then
  echo "startup_bench: dbus-daemon is needed for the environment with a session bus" >&2
  exit 2
fi

game=$build/window/quendal-puzzle
floor=$build/bench/floor
probe=$build/bench/startup_probe
sgt=
if [ -x /usr/games/sgt-fifteen ]; then
  sgt=/usr/games/sgt-fifteen
fi

work=$(mktemp -d)
xvfb_pid=
bus_pid=
cleanup() {
  if [ -n "$bus_pid" ]; then
    kill "$bus_pid" 2>/dev/null || true
  fi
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

# The session bus of the first environment: a private daemon, as a desktop session runs one.
bus_address=$(dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=3 \
  3>"$work/bus.pid")
bus_pid=$(cat "$work/bus.pid")

# reap HOME: ends what a start left running, all of which inherited its HOME, so that every start
# finds the environment as bare as the first; prints how many there were.
reap() {
  local pids
  pids=$(grep -lzx "HOME=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true)
  if [ -n "$pids" ]; then
    # shellcheck disable=SC2086  # one argument per process id
    kill $pids 2>/dev/null || true
  fi
  echo "$pids" | grep -c . || true
}

# measure ENVIRONMENT NAME PROGRAM: one start, its line appended to $work/ENVIRONMENT.NAME with
# the count of processes it left behind as a fifth field.
measure() {
  local environment=$1 name=$2 program=$3 home line
  home=$(mktemp -d "$work/home.XXXXXX")
  if [ "$environment" = bus ]; then
    line=$(DBUS_SESSION_BUS_ADDRESS=$bus_address HOME=$home "$probe" "$program")
  else
    line=$(env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" "$probe" "$program")
  fi
  echo "$line $(reap "$home")" >>"$work/$environment.$name"
  rm -rf "$home"
}

programs=(game floor)
declare -A path=([game]=$game [floor]=$floor)
if [ -n "$sgt" ]; then
  programs+=(sgt)
  path[sgt]=$sgt
fi
environments=(bus nobus)

for environment in "${environments[@]}"; do
  for name in "${programs[@]}"; do
    measure "$environment" warmup "${path[$name]}"
  done
done
for _ in $(seq "$runs"); do
  for environment in "${environments[@]}"; do
    for name in "${programs[@]}"; do
      measure "$environment" "$name" "${path[$name]}"
    done
  done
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

# median FILE: the median of a column of numbers.
median() {
  sort -g "$1" | awk '
    { v[NR] = $1 }
    END { printf "%.3f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One line of a table: label, decimals, then the median, min and max of one program and of the
# floor.
row() {
  local d=$2
  printf "%-30s %9.${d}f (%5.${d}f-%5.${d}f) %9.${d}f (%5.${d}f-%5.${d}f) %7.3f\n" \
    "$1" "$3" "$4" "$5" "$6" "$7" "$8" "$(awk "BEGIN { print $3 / $6 }")"
}

declare -A title=([bus]="with a session bus" [nobus]="without a session bus")
declare -A label=([game]=game [sgt]=sgt-fifteen)
for environment in "${environments[@]}"; do
  echo "== ${title[$environment]}: $runs rounds (median, min-max)"
  base=$work/$environment
  for name in "${programs[@]}"; do
    [ "$name" = floor ] && continue
    printf '%-30s %22s %22s %7s\n' "" "${label[$name]}" "floor" "ratio"
    fields=("exec to painted window, ms" "exec to mapped window, ms" "peak resident memory, KiB"
      "processor time to paint, ms")
    for field in 1 2 4 3; do
      decimals=1
      [ "$field" = 3 ] && decimals=0
      read -r a a_min a_max <<<"$(summary "$base.$name" "$field")"
      read -r f f_min f_max <<<"$(summary "$base.floor" "$field")"
      row "${fields[$((field - 1))]}" "$decimals" "$a" "$a_min" "$a_max" "$f" "$f_min" "$f_max"
    done
    # Both programs of a round ran moments apart, under the same load of the machine.
    paste -d' ' <(cut -d' ' -f1 "$base.$name") <(cut -d' ' -f1 "$base.floor") |
      awk '{ printf "%.3f\n", $1 / $2 }' >"$base.$name.ratios"
    echo "painted / floor's, per round:  $(tr '\n' ' ' <"$base.$name.ratios")"
    echo "median of the per-round ratios: $(median "$base.$name.ratios")"
    echo "processes left running after a start: $(awk '{ s += $5 } END { print s }' \
      "$base.$name") (floor: $(awk '{ s += $5 } END { print s }' "$base.floor"))"
  done
  if [ -n "$sgt" ]; then
    paste -d' ' <(cut -d' ' -f1 "$base.game") <(cut -d' ' -f1 "$base.sgt") |
      awk '{ printf "%.3f\n", $1 / $2 }' >"$base.game.sgt"
    echo "game / sgt-fifteen painted, median of the per-round ratios: $(median "$base.game.sgt")"
  fi
  echo
done
