#!/usr/bin/env bash
# On demand, not part of ctest (needs root and Debian's mirror). Each check runs in a fresh
# Debian 12 minbase root, the state of a new container:
#
#   tests/packaging/clean_root.sh build/orlemund-tavrelon_2.0_amd64.deb
#     installs the package, where nothing but its declared dependencies can satisfy it, and starts
#     the program on an X server until the first-use window shows (a few minutes).
#   tests/packaging/clean_root.sh --readme
#     adds git and nothing else, clones this checkout's HEAD and runs the README's two commands:
#     scripts/test, then scripts/run under xvfb-run until the first-use window shows. This is the
#     proof that scripts/deps.sh lists everything; the whole build runs there (long on two cores).
#     TAVRELON_CCACHE_DIR=DIR lends that build a compiler cache, which only saves time.
#
# The log of the root's commands is kept in $TMPDIR/tavrelon-clean-root.log.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=package
if [ "${1:-}" = --readme ]; then
  mode=readme
else
  [ -f "${1:-}" ] || { echo "usage: $0 PACKAGE.deb | --readme" >&2; exit 2; }
  deb=$(realpath "$1")
fi
[ "$(id -u)" = 0 ] || { echo "needs root (debootstrap, chroot)" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
command -v debootstrap >/dev/null ||
  { apt-get update -qq && apt-get install -y -qq --no-install-recommends debootstrap >/dev/null; }

log=${TMPDIR:-/tmp}/tavrelon-clean-root.log
: >"$log"
root=$(mktemp -d "${TMPDIR:-/tmp}/tavrelon-clean-root.XXXXXX")
# mktemp makes the folder 0700: a root that only root may enter, where services that drop to
# their own user (cupsd's helpers run as lp) cannot start their programs.
chmod 755 "$root"
started=$SECONDS
cleanup() {
  # Only processes whose root is this folder, then the mounts; the removal never crosses into a
  # folder that is still mounted.
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  sleep 1
  local m
  for m in $(awk -v r="$root/" 'index($2, r) == 1 {print $2}' /proc/mounts | sort -r); do
    umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
  done
  if awk -v r="$root/" 'index($2, r) == 1 {found = 1} END {exit !found}' /proc/mounts; then
    echo "left $root in place: something is still mounted under it" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

in_root() {
  chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
}

echo "debootstrap (minbase, bookworm) into $root"
debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >>"$log" 2>&1
cp /etc/resolv.conf "$root/etc/"
mount --bind /proc "$root/proc"
mount --bind /sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
in_root apt-get update -qq >>"$log" 2>&1

if [ $mode = readme ]; then
  in_root apt-get install -y -qq git >>"$log" 2>&1
  src=$(git -C "$here" rev-parse --show-toplevel)
  commit=$(git -C "$src" rev-parse HEAD)
  [ -z "$(git -C "$src" status --porcelain --untracked-files=no)" ] ||
    echo "note: uncommitted changes are not part of the check; it runs $commit"
  # The same path as on most checkouts under /work keeps a lent compiler cache useful.
  mkdir -p "$root/work"
  git clone -q --no-hardlinks "$src" "$root/work/src"
  git -C "$root/work/src" checkout -q --detach "$commit"
  cache=()
  if [ -n "${TAVRELON_CCACHE_DIR:-}" ]; then
    mkdir -p "$root/ccache"
    mount --bind "$TAVRELON_CCACHE_DIR" "$root/ccache"
    cache=(CCACHE_DIR=/ccache CCACHE_BASEDIR=/work CCACHE_NOHASHDIR=1)
  fi
  echo "scripts/test in the root (log: $log)"
  if ! in_root "${cache[@]}" bash -c 'cd /work/src && scripts/test' >>"$log" 2>&1; then
    tail -40 "$log"
    echo "FAIL: scripts/test on a fresh Debian 12 root ($((SECONDS - started)) s)"
    exit 1
  fi
  grep -E "tests passed|tests failed" "$log" | tail -1
  # scripts/run waits in the first-use window; the check ends it once the window shows.
  echo "scripts/run under xvfb-run in the root"
  in_root "${cache[@]}" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    cd /work/src
    scripts/run >/tmp/run.out 2>/tmp/run.err & run=$!
    for _ in $(seq 600); do
      if xdotool search --name "^Orlemund Tavrelon$" >/dev/null 2>&1; then
        kill $run; wait $run 2>/dev/null
        exit 0
      fi
      kill -0 $run 2>/dev/null || break
      sleep 0.5
    done
    kill $run 2>/dev/null
    exit 1' >>"$log" 2>&1 || {
    echo "FAIL: scripts/run showed no first-use window; stderr: $(cat "$root/tmp/run.err")"
    exit 1
  }
  [ -s "$root/tmp/run.err" ] && echo "scripts/run's standard error: $(cat "$root/tmp/run.err")"
  echo "ok: scripts/test and scripts/run pass on a fresh Debian 12 root with git only" \
    "($((SECONDS - started)) s)"
  exit 0
fi

cp "$deb" "$root/tmp/"
in_root apt-get install -y -qq "./tmp/$(basename "$deb")" >>"$log" 2>&1
version=$(in_root orlemund-tavrelon --version)
[ "$version" = "Orlemund Tavrelon $(dpkg-deb -f "$deb" Version)" ] || { echo "FAIL: $version"; exit 1; }

# An X server of the host on a free display, its socket lent to the root.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$root/tmp/display" 2>/dev/null & xvfb=$!
for _ in $(seq 100); do [ -s "$root/tmp/display" ] && break; sleep 0.1; done
display=:$(cat "$root/tmp/display")
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
in_root DISPLAY=$display orlemund-tavrelon >"$root/tmp/out.log" 2>"$root/tmp/err.log" &
for _ in $(seq 40); do
  if DISPLAY=$display xdotool search --name "^Orlemund Tavrelon$" >/dev/null 2>&1; then
    [ -s "$root/tmp/err.log" ] && { echo "FAIL: stderr: $(cat "$root/tmp/err.log")"; exit 1; }
    echo "ok: installed into a clean root, $version, first use on screen, nothing on stderr" \
      "($((SECONDS - started)) s)"
    exit 0
  fi
  sleep 0.5
done
echo "FAIL: no first-use window; stderr: $(cat "$root/tmp/err.log")"
exit 1
