#!/usr/bin/env bash
# Takes docs/main-window.png: the main window with the demo project's start page in the
# preview, and docs/reader.png: the reader showing the demo's book, on a virtual X display
# (Xvfb), with fresh settings so nothing of the user's shows.
# Then the README's pictures of the options dialog (one per tab) and two wizard pages, and
# the manual's pictures, help/en/img/*.png and help/de/img/*.png: every window in English
# and in German (tools/HelpShots.cpp), and the reader with its page list and find bar
# (scripts/reader-screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
QUOBEL_PACKAGES+=(xvfb x11-utils imagemagick)
quobel_install_missing
./run demo >/dev/null
out="${1:-docs/main-window.png}"
reader_out="${2:-docs/reader.png}"
tmp=$(mktemp -d)
trap 'kill $app $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
display=:77
Xvfb $display -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display QUOBEL_CONFIG_DIR="$tmp/config" XDG_DATA_HOME="$tmp/data"
# shoot TITLE PICTURE COMMAND...: starts COMMAND, waits for its window (the engine needs a few
# seconds for its first page), saves the window as PICTURE and ends the program.
shoot() {
    local title="$1" picture="$2"
    shift 2
    "$@" >>"$tmp/log" 2>&1 &
    app=$!
    for _ in $(seq 1 40); do
        sleep 0.5
        xwininfo -root -tree 2>/dev/null | grep -q "\"$title\"" && break
    done
    sleep 4
    import -window "$title" "$picture"
    echo "wrote $picture"
    kill $app 2>/dev/null || true
    wait $app 2>/dev/null || true
}

shoot "Quobel - demo.qbp" "$out" build/quobel demo-out/demo.qbp

# The same window in German: the stored interface language, in a settings folder of its own.
mkdir -p "$tmp/config-de"
printf '; Quobel settings, HKEY_LOCAL_MACHINE\n\n[SOFTWARE\\\\ORVANTO\\\\QUOBEL]\n"Language"="Deutsch"\n' \
    >"$tmp/config-de/HKEY_LOCAL_MACHINE.reg"
QUOBEL_CONFIG_DIR="$tmp/config-de" shoot "Quobel - demo.qbp" "$(dirname "$out")/main-window-de.png" \
    build/quobel demo-out/demo.qbp

shoot "Quobel demo - Home" "$reader_out" build/qbkview demo-out/demo.qbk

cmake --build build --target editor_shots >/dev/null
build/tests/editor_shots demo-out/demo.qbp "$(dirname "$out")" >>"$tmp/log" 2>&1
echo "wrote $(dirname "$out")/options-*.png and wizard-*.png"

ninja -C build help_shots >/dev/null
for lang in en de; do
    mkdir -p "help/$lang/img"
    QUOBEL_HOME="$PWD/build" build/help_shots demo-out/demo.qbp "$PWD/examples/demo/site/index.htm" \
        "help/$lang/img" "$lang" 2>>"$tmp/log"
done

# The reader with its list of pages and the find bar, in English and German.
scripts/reader-screenshot.sh
