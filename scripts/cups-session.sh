# Sourced by scripts/test and bench/print_bench.sh: a CUPS scheduler with two cups-pdf queues for
# the printing tests. `cups_session_start` starts cupsd (or adopts one that already runs), sets up
# the queues PDF (the default) and Office_Laser with cups-pdf's own PPD, and A4_PDF and Letter_PDF
# whose PPDs default to A4 and to Letter paper. Nothing else is set on any queue: each one's
# paper is its PPD's default, as on a user's machine. (A media-default set on one queue would
# make cupsd publish a "media" option for every queue.) It exports for the tests
#   ZORLPRINT_CUPS_SESSION=1   the queues are there
#   ZORLPRINT_PDF_DIR=DIR      where cups-pdf writes the printed PDFs
# `cups_session_stop` stops the scheduler if this session started it. When no session can be
# started (not root, cupsd missing or failing) nothing is exported and the tests that need
# CUPS report themselves skipped; the reason is printed here.
#
# Safe under `set -euo pipefail`, without stdin, and when started twice.

_cups_session_dir=${TAVRELON_CUPS_SESSION_DIR:-${TMPDIR:-/tmp}/tavrelon-cups-session}
_cups_session_pid=""

_cups_say() { echo "cups-session: $*" >&2; }

_cups_running() {
  local state
  state=$(timeout 10 lpstat -r 2>/dev/null) || true
  [[ $state == *"is running"* ]]
}

# The PID recorded by an earlier session, if that process is still a cupsd.
_cups_recorded_pid() {
  local pid
  pid=$(cat "$_cups_session_dir/cupsd.pid" 2>/dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] || return 1
  [[ $(cat "/proc/$pid/comm" 2>/dev/null) == cupsd ]] || return 1
  echo "$pid"
}

_cups_lpadmin() {
  timeout 30 lpadmin "$@" </dev/null >>"$_cups_session_dir/lpadmin.log" 2>&1
}

# cups-pdf's PPD with another default paper: the page size, region, imageable area and paper
# dimension all name it.
_cups_ppd_for() {
  local size=$1 out="$_cups_session_dir/cups-pdf-$1.ppd"
  sed -E "s/^\*Default(PageSize|PageRegion|ImageableArea|PaperDimension): .*/*Default\1: $size/" \
    /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >"$out" || return 1
  echo "$out"
}

# A queue with cups-pdf's PPD, or with the PPD file given as a third argument. A media-default
# left by an earlier session on a scheduler that kept running is removed.
_cups_add_queue() {
  local name=$1 description=$2 ppd=${3:-}
  local driver=(-m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd)
  [ -n "$ppd" ] && driver=(-P "$ppd")
  _cups_lpadmin -p "$name" -E -v cups-pdf:/ "${driver[@]}" -D "$description" \
    -o pdftops-renderer-default=pdftocairo &&
    _cups_lpadmin -p "$name" -R media-default
}

cups_session_start() {
  unset ZORLPRINT_CUPS_SESSION ZORLPRINT_PDF_DIR
  _cups_session_pid=""
  if [ "$(id -u)" != 0 ]; then
    _cups_say "not running as root; tests that print through CUPS will be skipped"
    return 0
  fi
  local tool
  for tool in /usr/sbin/cupsd lpadmin lpstat; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      _cups_say "$tool is not installed; tests that print through CUPS will be skipped"
      return 0
    fi
  done
  if [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
    _cups_say "the cups-pdf backend is not installed; tests that print through CUPS will be skipped"
    return 0
  fi
  mkdir -p "$_cups_session_dir"

  local pid
  if pid=$(_cups_recorded_pid); then
    # Left running by an earlier session that did not get to stop it: ours to stop now.
    _cups_session_pid=$pid
    _cups_say "adopting cupsd $pid left by an earlier session"
  elif _cups_running; then
    _cups_say "using the CUPS scheduler that is already running (it will be left running)"
  else
    /usr/sbin/cupsd -f </dev/null >"$_cups_session_dir/cupsd.log" 2>&1 &
    _cups_session_pid=$!
    echo "$_cups_session_pid" >"$_cups_session_dir/cupsd.pid"
  fi

  local i
  for ((i = 0; i < 100; i++)); do
    _cups_running && break
    if [ -n "$_cups_session_pid" ] && ! kill -0 "$_cups_session_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! _cups_running; then
    _cups_say "cupsd did not start; tests that print through CUPS will be skipped. Its log:"
    cat "$_cups_session_dir/cupsd.log" >&2 2>/dev/null || true
    cups_session_stop
    return 0
  fi

  : >"$_cups_session_dir/lpadmin.log"
  local a4_ppd letter_ppd
  if ! a4_ppd=$(_cups_ppd_for A4) || ! letter_ppd=$(_cups_ppd_for Letter) ||
    ! _cups_add_queue PDF "PDF printer" || ! _cups_add_queue Office_Laser "Office laser printer" ||
    ! _cups_add_queue A4_PDF "A4 PDF printer" "$a4_ppd" ||
    ! _cups_add_queue Letter_PDF "Letter PDF printer" "$letter_ppd" ||
    ! _cups_lpadmin -d PDF; then
    _cups_say "the print queues could not be set up; tests that print through CUPS will be skipped:"
    cat "$_cups_session_dir/lpadmin.log" >&2
    cups_session_stop
    return 0
  fi

  # cups-pdf writes into the home folder that the password database gives the job's user.
  local home
  home=$(getent passwd "$(id -un)" | cut -d: -f6) || true
  export ZORLPRINT_PDF_DIR="${home:-$HOME}/PDF"
  export ZORLPRINT_CUPS_SESSION=1
  _cups_say "cupsd is running with the queues PDF (default), Office_Laser, A4_PDF and Letter_PDF; PDFs go to $ZORLPRINT_PDF_DIR"
}

cups_session_stop() {
  unset ZORLPRINT_CUPS_SESSION ZORLPRINT_PDF_DIR
  local pid=$_cups_session_pid
  _cups_session_pid=""
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  local i
  for ((i = 0; i < 50; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then kill -9 "$pid" 2>/dev/null || true; fi
  wait "$pid" 2>/dev/null || true
  rm -f "$_cups_session_dir/cupsd.pid"
  return 0
}
