#!/bin/sh
# Runs a test on the display it is given under a window manager (openbox), as a desktop user has
# one: windows get frames, focus and sizes from it. Skipped, exit 77, where openbox is missing.
command -v openbox >/dev/null 2>&1 || { echo "SKIP: openbox is missing"; exit 77; }
command -v xprop >/dev/null 2>&1 || { echo "SKIP: xprop is missing"; exit 77; }
log=$(mktemp)
openbox --sm-disable >"$log" 2>&1 &
wm=$!
# The window manager is there once it names itself on the root window.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1))
  if [ $i -gt 400 ] || ! kill -0 $wm 2>/dev/null; then
    cat "$log" >&2; rm -f "$log"; kill $wm 2>/dev/null
    echo "openbox did not start" >&2; exit 1
  fi
  sleep 0.05
done
"$@"
rc=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
rm -f "$log"
exit $rc
