#!/usr/bin/env bash
# Report benchmarks, run as root like the tests, through a cups-pdf queue.
#
#   bench/report_bench.sh [BUILD_DIR]
#       In one run, side by side: the plan report of a target with 200 control tools with long
#       principles (about 1,000 pages) from the Print button, and lp of the same text; the
#       schedule report with 52 and with 1,000 actions. For each: seconds from the button (or
#       from calling lp) until CUPS accepted the job, until the queue had written its PDF, and
#       the pages of that PDF.
#   bench/report_bench.sh --job plan|lp|schedule52|schedule1000 [BUILD_DIR]
#       One of those jobs on the queue PDF of a running session, returning once the queue has
#       written the PDF (which it then removes): one end-to-end job, for an outside timer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
queue=PDF
tools=200

mode=side-by-side
if [ "${1:-}" = --job ]; then
  mode=job
  job=$2
  shift 2
fi
build=${1:-$root/build}
front=$build/bench_reports
[ -x "$front" ] || { echo "report_bench: $front is missing; build first" >&2; exit 1; }

now() { date +%s.%N; }
pdf_dir() { echo "${ZORLPRINT_PDF_DIR:-$(getent passwd "$(id -un)" | cut -d: -f6)/PDF}"; }

# The PDF of a job title containing $1, written after the file $2, once the queue is idle.
wait_for_pdf() {
  local pattern=$1 since=$2 i f
  for ((i = 0; i < 12000; i++)); do
    if [ -z "$(lpstat -o "$queue" 2>/dev/null)" ]; then
      f=$(find "$(pdf_dir)" -maxdepth 1 -name "*$pattern*.pdf" -newer "$since" 2>/dev/null |
        head -1) || true
      if [ -n "$f" ]; then echo "$f"; return 0; fi
    fi
    sleep 0.05
  done
  echo "report_bench: no PDF for $pattern after 10 minutes" >&2
  return 1
}

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
trap cleanup EXIT

# Runs one job: prints "<seconds to accepted> <seconds to PDF> <pages>".
run_job() { # plan|lp|scheduleN
  local job=$1 start out button accepted pdf done_at pages
  touch "$work/since"
  sleep 0.01
  case $job in
  plan | schedule*)
    if [ "$job" = plan ]; then
      out=$("$front" plan "$tools")
      pattern=tulostus
    else
      out=$("$front" schedule "${job#schedule}")
      pattern=Bench_target
    fi
    button=$(awk '{ print $2 }' <<<"$out")
    accepted=$(awk '{ print $4 }' <<<"$out")
    ;;
  lp)
    [ -f "$work/plan.txt" ] || "$front" plan "$tools" "$work/plan.txt" >/dev/null
    button=$(now)
    lp -d "$queue" -t "reportbench$$" "$work/plan.txt" >/dev/null
    accepted=$(awk -v a="$button" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    pattern=reportbench$$
    ;;
  *) echo "report_bench: unknown job $job" >&2; return 2 ;;
  esac
  pdf=$(wait_for_pdf "$pattern" "$work/since")
  done_at=$(now)
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ { print $2 }')
  rm -f "$pdf"
  awk -v a="$accepted" -v b="$button" -v c="$done_at" -v p="$pages" \
    'BEGIN { printf "%.2f %.2f %d\n", a, c - b, p }'
}

if [ "$mode" = job ]; then
  # lp needs the report's text first; that is not part of the job.
  if [ "$job" = lp ]; then "$front" plan "$tools" "$work/plan.txt" >/dev/null; fi
  run_job "$job" >/dev/null
  exit 0
fi

source "$root/scripts/cups-session.sh"
cups_session_start
trap 'cups_session_stop; cleanup' EXIT
[ -n "${ZORLPRINT_CUPS_SESSION:-}" ] || { echo "report_bench: no CUPS session" >&2; exit 1; }

"$front" plan "$tools" "$work/plan.txt" >/dev/null
echo "plan of $tools control tools: $(du -h "$work/plan.txt" | cut -f1) of text; queue $queue (cups-pdf)"
printf '%-34s %12s %12s %7s\n' "" "accepted" "PDF written" "pages"
row() { # label job
  read -r a w p < <(run_job "$2")
  printf '%-34s %10.2f s %10.2f s %7d\n' "$1" "$a" "$w" "$p"
}
row "plan report, Print button" plan
row "lp of the same text" lp
row "schedule report, 52 actions" schedule52
row "schedule report, 1,000 actions" schedule1000
