#!/usr/bin/env bash
# Prints one 1,000-page text twice through the same cups-pdf queue, in one run: through the
# print library (zorlprint: layout and rendering in the library, then the queue) and with lp (the
# queue's own text filter). For each: seconds until the job is handed over, seconds until the
# queue has written its PDF, and the pages that PDF has.
# Usage: bench/print_bench.sh [BUILD_DIR]      (default: build; runs as root, like the tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
zorlprint=$build/zorlprint
[ -x "$zorlprint" ] || { echo "print_bench: $zorlprint is missing; build first" >&2; exit 1; }

work=$(mktemp -d)
source "$root/scripts/cups-session.sh"
cups_session_start
trap 'cups_session_stop; rm -rf "$work"' EXIT
[ -n "${ZORLPRINT_CUPS_SESSION:-}" ] || { echo "print_bench: no CUPS session" >&2; exit 1; }
queue=PDF

# 57 lines of 11-point Times New Roman fit an A4 page within one-inch margins: 1,000 pages.
stem=printbench$$
text=$work/$stem.txt
seq -f 'Line %06g: Äiti öljyä Åland € 100 — the quick brown fox jumps over the lazy dog' 1 57000 >"$text"

now() { date +%s.%N; }

# The newest PDF for job titles containing $1, once the queue has nothing pending.
wait_for_pdf() {
  local pattern=$1 i f
  for ((i = 0; i < 6000; i++)); do
    if [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then
      f=$(ls -t "$ZORLPRINT_PDF_DIR"/*"$pattern"*.pdf 2>/dev/null | head -1) || true
      if [ -n "$f" ]; then echo "$f"; return 0; fi
    fi
    sleep 0.1
  done
  echo "print_bench: no PDF for $pattern after 10 minutes" >&2
  return 1
}

measure() { # label title-pattern command...
  local label=$1 pattern=$2 t0 t1 t2 pdf pages
  shift 2
  t0=$(now)
  "$@" >/dev/null 2>&1
  t1=$(now)
  pdf=$(wait_for_pdf "$pattern")
  t2=$(now)
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  awk -v l="$label" -v a="$t0" -v b="$t1" -v c="$t2" -v p="$pages" 'BEGIN {
    printf "%-34s %8.2f s %10.2f s %7d %9.1f\n", l, b - a, c - a, p, p / (c - a) }'
  rm -f "$pdf"
}

echo "$(wc -l <"$text") lines, $(du -h "$text" | cut -f1) of UTF-8 text; queue $queue (cups-pdf)"
printf '%-34s %10s %12s %7s %9s\n' "" "handed over" "PDF written" "pages" "pages/s"
cp "$text" "$work/${stem}_lib.txt"
cp "$text" "$work/${stem}_lp.txt"
measure "zorlprint (print library)" "${stem}_lib" "$zorlprint" --printer "$queue" "$work/${stem}_lib.txt"
measure "lp (CUPS text filter)" "${stem}_lp" lp -d "$queue" -t "${stem}_lp.txt" "$work/${stem}_lp.txt"
