#!/bin/sh
# Runs a test on an X server of its own (Xvfb picks a free display); skipped, exit 77, where the
# machine has no Xvfb, xdotool or xprop.
for tool in Xvfb xdotool xprop; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
i=0
until [ -s "$work/display" ]; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 $xvfb 2>/dev/null; then
    cat "$work/xvfb.log" >&2; rm -rf "$work"; echo "SKIP: Xvfb did not start"; exit 77
  fi
  sleep 0.1
done
DISPLAY=:$(cat "$work/display") "$@"
rc=$?
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
rm -rf "$work"
exit $rc
