#!/usr/bin/env bash
# On demand (needs root and Debian's mirror; about a minute): installs the package into a fresh
# Debian 12 minbase root, where nothing but its declared dependencies can satisfy it, and starts
# the program there on an X server of the host until the first-use window shows.
#   tests/packaging/clean_root.sh build/orlemund-tavrelon_2.0_amd64.deb
set -euo pipefail
deb=$(realpath "$1")
command -v debootstrap >/dev/null || apt-get install -y --no-install-recommends debootstrap >/dev/null
root=$(mktemp -d /tmp/tavrelon-clean-root.XXXXXX)
display=:93
cleanup() {
  pkill -f "$root" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  for m in tmp/.X11-unix dev proc; do umount "$root/$m" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT

debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/"
mount --bind /proc "$root/proc"
mount --bind /dev "$root/dev"
chroot "$root" bash -c "export DEBIAN_FRONTEND=noninteractive; apt-get update -qq &&
  apt-get install -y -qq ./tmp/$(basename "$deb")" >/dev/null
version=$(chroot "$root" orlemund-tavrelon --version)
[ "$version" = "Orlemund Tavrelon $(dpkg-deb -f "$deb" Version)" ] || { echo "FAIL: $version"; exit 1; }

Xvfb $display -screen 0 1280x1024x24 >/dev/null 2>&1 & xvfb=$!
sleep 1
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
chroot "$root" env -i HOME=/root PATH=/usr/bin:/bin DISPLAY=$display orlemund-tavrelon \
  >"$root/tmp/out.log" 2>"$root/tmp/err.log" &
for _ in $(seq 40); do
  if DISPLAY=$display xdotool search --name "^Orlemund Tavrelon$" >/dev/null 2>&1; then
    [ -s "$root/tmp/err.log" ] && { echo "FAIL: stderr: $(cat "$root/tmp/err.log")"; exit 1; }
    echo "ok: installed into a clean root, $version, first use on screen, nothing on stderr"
    exit 0
  fi
  sleep 0.5
done
echo "FAIL: no first-use window; stderr: $(cat "$root/tmp/err.log")"
exit 1
