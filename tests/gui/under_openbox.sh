#!/usr/bin/env bash
# Runs window test classes on a virtual X display (Xvfb) under the openbox window manager,
# where stacking and focus are decided as on a desktop. Exits 77 (skipped) only when Xvfb,
# openbox, xprop or xdotool are not installed.
#   under_openbox.sh GUI_TESTS CLASS [QTest options]
set -uo pipefail
tests="$1"; shift
for tool in Xvfb openbox xprop xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/setup.sh installs xvfb, openbox, x11-utils, xdotool)"
        exit 77
    fi
done
tmp=$(mktemp -d)
# Xvfb picks a free display itself and writes its number when it is ready.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 & xvfb=$!
wm=
trap 'kill $wm $xvfb 2>/dev/null; wait $wm $xvfb 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -1 "$tmp/display")
openbox >/dev/null 2>&1 & wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "openbox did not start on $DISPLAY"; exit 1; }
QT_QPA_PLATFORM=xcb "$tests" "$@"
