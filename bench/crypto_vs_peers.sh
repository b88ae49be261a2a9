#!/usr/bin/env bash
# Encrypts and decrypts one file of random bytes (100 MB unless told) with our component
# (salcrypt, the database's key cost), gpg --symmetric -z 0 and age, in one run, and prints
# seconds and MB/s for each.
# Usage: bench/crypto_vs_peers.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
megabytes=${2:-100}
command -v gpg >/dev/null && command -v age >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends gnupg age >/dev/null; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c "${megabytes}000000" /dev/urandom >"$work/plain"
export GNUPGHOME="$work/gnupg"; mkdir -m 700 "$GNUPGHOME"
age-keygen -o "$work/age.key" 2>/dev/null
recipient=$(grep -o 'age1[0-9a-z]*' "$work/age.key")

run() { # label command...
  local t0 t1
  sync; t0=$(date +%s.%N); "${@:2}"; t1=$(date +%s.%N)
  awk -v l="$1" -v a="$t0" -v b="$t1" -v mb="$megabytes" 'BEGIN { s = b - a; printf "%-28s %7.3f s %8.1f MB/s\n", l, s, mb / s }'
}
run "tavrelon encrypt" "$build/bench/salcrypt" enc Password "$work/plain" "$work/plain.sal"
run "tavrelon decrypt" "$build/bench/salcrypt" dec Password "$work/plain.sal" "$work/back.sal"
run "gpg --symmetric -z 0" gpg --batch --yes --quiet --pinentry-mode loopback --passphrase Password --symmetric -z 0 -o "$work/plain.gpg" "$work/plain"
run "gpg --decrypt" gpg --batch --yes --quiet --pinentry-mode loopback --passphrase Password -o "$work/back.gpg" --decrypt "$work/plain.gpg"
run "age -r (X25519)" age -r "$recipient" -o "$work/plain.age" "$work/plain"
run "age -d" age -d -i "$work/age.key" -o "$work/back.age" "$work/plain.age"
cmp -s "$work/plain" "$work/back.sal" && cmp -s "$work/plain" "$work/back.gpg" && cmp -s "$work/plain" "$work/back.age" && echo "all three round trips byte-identical"
