#!/usr/bin/env bash
# Start-up to the first window and memory at rest, the program against a minimal Qt window, on
# the X server in DISPLAY (bench/run-all gives it one of its own). Prints lines of
#   startup NAME SECONDS        (median of 5 starts: process start to its first visible window)
#   memory NAME RSS_KB PSS_KB   (3 s after the main window shows)
# Usage: bench/window_bench.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

now() { date +%s.%N; }
windows() { xdotool search --all --onlyvisible --pid "$1" --name '.+' 2>/dev/null || true; }
dialogs() {
  local w
  for w in $(windows "$1"); do
    xprop -id "$w" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id' && echo "$w"
  done
}
wait_for() { # command pid [except]: prints the first window the command lists that is not except
  local i w
  for ((i = 0; i < 600; i++)); do
    for w in $($1 "$2"); do [ "$w" != "${3:-}" ] && { echo "$w"; return 0; }; done
    sleep 0.05
  done
  return 1
}
focus() { xdotool windowfocus --sync "$1"; sleep 0.2; }

first_window_seconds() { # folder command...
  local folder=$1 t0 pid i
  shift
  t0=$(now)
  (cd "$folder" && exec "$@" >/dev/null 2>/dev/null) &
  pid=$!
  pids+=("$pid")
  for ((i = 0; i < 3000; i++)); do
    [ -n "$(windows "$pid")" ] && break
    sleep 0.005
  done
  awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.3f\n", b - a }'
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

fresh_folder() {
  local f
  f=$(mktemp -d -p "$work")
  cp -a "$build/fresh/." "$f/"
  echo "$f"
}

for name in tavrelon minimal_window; do
  exe=$build/tavrelon
  [ $name = minimal_window ] && exe=$build/bench/minimal_window
  for _ in 1 2 3 4 5; do first_window_seconds "$(fresh_folder)" "$exe"; done | median |
    sed "s/^/startup $name /"
done

memory() { # name pid
  sleep 3
  local rss pss
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$2/status" 2>/dev/null) || rss=-
  pss=$(awk '/^Pss:/ { print $2 }' "/proc/$2/smaps_rollup" 2>/dev/null) || pss=-
  echo "memory $1 ${rss:--} ${pss:--}"
}

# The program at its main window: a prepared profile and a database sealed with a known password.
folder=$(fresh_folder)
"$build/bench/salcrypt" enc Kestava "$folder/velkari.tk" "$folder/velkari.tk_sal"
rm "$folder/velkari.tk"
printf 'Bench User\n 1\n' >"$folder/kayttajatiedot"
"$build/bench/salcrypt" enc qWmoPexNuJ "$folder/kayttajatiedot" "$folder/kayttajatiedot_sal"
rm "$folder/kayttajatiedot"
(cd "$folder" && exec "$build/tavrelon" >/dev/null 2>&1) &
pid=$!
pids+=("$pid")
login=$(wait_for dialogs "$pid")
focus "$login"
xdotool type --delay 15 Kestava
xdotool key --delay 40 Tab space
aim=$(wait_for dialogs "$pid" "$login")
focus "$aim"
xdotool key space
memory tavrelon "$pid"
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true

(exec "$build/bench/minimal_window" >/dev/null 2>/dev/null) &
pid=$!
pids+=("$pid")
wait_for windows "$pid" >/dev/null
memory minimal_window "$pid"
