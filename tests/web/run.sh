#!/usr/bin/env bash
# Runs one of the browser tests (node's test runner; webbook.test.mjs by default) under a
# virtual display, which WebKitGTK and Wine's message boxes need; Chromium and Firefox run
# headless. QUOBEL names the quobel program to build with.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -d node_modules/puppeteer-core ] || [ ! -d node_modules/selenium-webdriver ]; then
    echo "tests/web: puppeteer-core and selenium-webdriver are missing; ./run-tests installs them (npm ci in tests/web)" >&2
    exit 1
fi
tests="${1:-webbook.test.mjs}"
for program in node chromium firefox-esr WebKitWebDriver xvfb-run xdotool; do
    command -v "$program" >/dev/null || { echo "tests/web: $program is missing; ./run-tests installs it" >&2; exit 1; }
done
if [ "$tests" = windows.test.mjs ]; then
    for program in wine wineboot x86_64-w64-mingw32-objdump file; do
        command -v "$program" >/dev/null || { echo "tests/web: $program is missing; ./run-tests installs it" >&2; exit 1; }
    done
fi
exec xvfb-run -a --server-args="-screen 0 1280x1024x24" node --test --test-concurrency=1 "$tests"
