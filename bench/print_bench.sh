#!/usr/bin/env bash
# Printing benchmarks, run as root like the tests.
#
#   bench/print_bench.sh [BUILD_DIR]
#       One 1,000-page text printed twice through the same cups-pdf queue, in one run: through the
#       print library (zorlprint) and with lp (the queue's own text filter). For each: seconds
#       until the job is handed over, seconds until the queue has written its PDF, the pages of
#       that PDF and the size of the job CUPS spooled.
#   bench/print_bench.sh --memory [BUILD_DIR]
#       Peak memory (/usr/bin/time -v) of zorlprint laying out a 219 MB text of short lines and a
#       23 MB text without a line break, into a PDF file (--output), so that no queue is involved.
#   bench/print_bench.sh --job zorlprint|lp FILE [BUILD_DIR]
#       Prints FILE one way on the queue PDF of a running session and returns once the queue has
#       written the PDF (which it then removes): one end-to-end job, for an outside timer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
queue=PDF

mode=side-by-side
case "${1:-}" in
--memory) mode=memory; shift ;;
--job) mode=job; how=$2; job_file=$3; shift 3 ;;
esac
build=${1:-$root/build}
zorlprint=$build/zorlprint
[ -x "$zorlprint" ] || { echo "print_bench: $zorlprint is missing; build first" >&2; exit 1; }

now() { date +%s.%N; }

pdf_dir() { echo "${ZORLPRINT_PDF_DIR:-$(getent passwd "$(id -un)" | cut -d: -f6)/PDF}"; }

# The newest PDF for job titles containing $1, once the queue has nothing pending.
wait_for_pdf() {
  local pattern=$1 i f
  for ((i = 0; i < 6000; i++)); do
    if [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then
      f=$(ls -t "$(pdf_dir)"/*"$pattern"*.pdf 2>/dev/null | head -1) || true
      if [ -n "$f" ]; then echo "$f"; return 0; fi
    fi
    sleep 0.05
  done
  echo "print_bench: no PDF for $pattern after 5 minutes" >&2
  return 1
}

print_one() { # zorlprint|lp FILE
  local how=$1 file=$2 stem
  stem=$(basename "$file")
  case $how in
  zorlprint) "$zorlprint" --printer "$queue" "$file" >/dev/null ;;
  lp) lp -d "$queue" -t "$stem" "$file" >/dev/null ;;
  *) echo "print_bench: --job zorlprint or --job lp" >&2; return 2 ;;
  esac
}

if [ "$mode" = job ]; then
  # A copy under a name of its own, so that the PDF found is this job's.
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  copy=$tmp/bench$$_$how.txt
  cp "$job_file" "$copy"
  print_one "$how" "$copy"
  rm -f "$(wait_for_pdf "bench$$_$how")"
  exit 0
fi

work=$(mktemp -d)
if [ "$mode" = memory ]; then
  trap 'rm -rf "$work"' EXIT
  # 2.7 million lines of 81 bytes: 219 MB.
  seq -f 'Line %08g: Äiti öljyä Åland € 100 — the quick brown fox jumps over the dog' 1 2700000 \
    >"$work/big.txt"
  # 23 MB of words and no line break at all.
  (set +o pipefail; yes 'one paragraph without any line break goes on and on' |
    head -c 23000000 | tr '\n' ' ') >"$work/paragraph.txt"
  printf '%-34s %9s %9s %8s %10s\n' "" "size" "seconds" "pages" "peak RSS"
  for f in big paragraph; do
    /usr/bin/time -v -o "$work/$f.time" "$zorlprint" --output "$work/$f.pdf" "$work/$f.txt"
    awk -v l="zorlprint --output ($f.txt)" -v size="$(du -h "$work/$f.txt" | cut -f1)" \
      -v pages="$(pdfinfo "$work/$f.pdf" | awk '/^Pages:/ { print $2 }')" '
      /Elapsed \(wall clock\)/ { n = split($NF, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i] }
      /Maximum resident set size/ { kb = $NF }
      END { printf "%-34s %9s %9.1f %8d %7.0f MB\n", l, size, s, pages, kb / 1024 }' "$work/$f.time"
    rm -f "$work/$f.pdf"
  done
  exit 0
fi

source "$root/scripts/cups-session.sh"
cups_session_start
trap 'cups_session_stop; rm -rf "$work"' EXIT
[ -n "${ZORLPRINT_CUPS_SESSION:-}" ] || { echo "print_bench: no CUPS session" >&2; exit 1; }

# 57 lines of 11-point Times New Roman fit an A4 page within one-inch margins: 1,000 pages.
stem=printbench$$
text=$work/$stem.txt
seq -f 'Line %06g: Äiti öljyä Åland € 100 — the quick brown fox jumps over the lazy dog' 1 57000 >"$text"

# Size of the newest completed job of the queue, as CUPS spooled it.
spooled_kb() {
  lpstat -W completed -o "$queue" 2>/dev/null |
    awk '{ split($1, id, "-"); if (id[2] + 0 > best) { best = id[2] + 0; size = $3 } }
         END { printf "%.0f", size / 1024 }'
}

measure() { # label how file
  local label=$1 how=$2 file=$3 t0 t1 t2 pdf pages
  t0=$(now)
  print_one "$how" "$file"
  t1=$(now)
  pdf=$(wait_for_pdf "$(basename "$file" .txt)")
  t2=$(now)
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  awk -v l="$label" -v a="$t0" -v b="$t1" -v c="$t2" -v p="$pages" -v k="$(spooled_kb)" 'BEGIN {
    printf "%-28s %10.2f s %10.2f s %7d %9.1f %8d KB\n", l, b - a, c - a, p, p / (c - a), k }'
  rm -f "$pdf"
}

echo "$(wc -l <"$text") lines, $(du -h "$text" | cut -f1) of UTF-8 text; queue $queue (cups-pdf)"
printf '%-28s %12s %12s %7s %9s %11s\n' "" "handed over" "PDF written" "pages" "pages/s" "spooled"
cp "$text" "$work/${stem}_lib.txt"
cp "$text" "$work/${stem}_lp.txt"
measure "zorlprint (print library)" zorlprint "$work/${stem}_lib.txt"
measure "lp (CUPS text filter)" lp "$work/${stem}_lp.txt"
