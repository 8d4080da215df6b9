#!/usr/bin/env bash
# Takes docs/reader-reading.png and docs/reader-reading-de.png: the reader on the demo's book
# with the list of pages (F9) and the find bar (Ctrl+F, a word typed, F3 pressed), in English
# and in a German build of the same book. Runs on a virtual X display (Xvfb) with openbox, so
# that the keys xdotool types reach the window as a person's would; fresh settings, so that
# nothing of the user's shows. scripts/screenshot.sh runs it after its own pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
QUOBEL_PACKAGES+=(xvfb x11-utils imagemagick openbox xdotool)
quobel_install_missing
[ -f demo-out/demo.qbk ] || ./run demo >/dev/null
tmp=$(mktemp -d)
display=:78
Xvfb $display -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
DISPLAY=$display openbox >/dev/null 2>&1 &
wm=$!
trap 'kill ${app:-} $wm $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
export DISPLAY=$display QUOBEL_CONFIG_DIR="$tmp/config" XDG_DATA_HOME="$tmp/data"

# The German book: the demo built again with the book language German.
build/quobel --set StartFile="$PWD/examples/demo/site/index.htm" OutputFile="$tmp/demo-de.qbk" \
    OutputType=1 OutputLanguage=1 BrandMarkFile="$PWD/build/Branding/qmark.gif" \
    "$tmp/demo-de.qbp" >/dev/null
build/quobel /c "$tmp/demo-de.qbp" --console >/dev/null

# shoot BOOK WORD PICTURE: opens BOOK, shows the page list, finds WORD, saves the window.
shoot() {
    local book="$1" word="$2" picture="$3" title="Quobel demo - Home" window=""
    build/qbkview "$book" >>"$tmp/log" 2>&1 &
    app=$!
    for _ in $(seq 1 40); do
        sleep 0.5
        window=$(xdotool search --name "^$title\$" 2>/dev/null | head -1) && [ -n "$window" ] && break
    done
    sleep 3
    xdotool windowactivate --sync "$window" key F9
    sleep 1
    xdotool key ctrl+f
    sleep 0.5
    xdotool type --delay 60 "$word"
    xdotool key F3
    sleep 2
    import -window "$window" "$picture"
    echo "wrote $picture"
    kill $app 2>/dev/null || true
    wait $app 2>/dev/null || true
}

shoot demo-out/demo.qbk "the" docs/reader-reading.png
shoot "$tmp/demo-de.qbk" "the" docs/reader-reading-de.png
