#!/usr/bin/env bash
# The installed program and the Debian package, tried as a person would after installing:
# `cmake --install` into a temporary prefix, then from there the version, a console build
# of the demo as a stand-alone .exe (which needs the installed Windows reader, found beside
# the installed program), the same build in its window (opened by the windows module beside
# the installed program), the installed reader checking that output and the installed
# manual, and the desktop and AppStream files validated; then `scripts/package.sh`, the
# package unpacked with dpkg-deb -x and its quobel run, and lintian on it (no error, no
# warning). BUILD is the build folder (the first argument).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
export QUOBEL_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data"
unset QUOBEL_HOME
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --no-sandbox" QT_LOGGING_RULES="qt.webenginecontext=false"

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
for f in bin/quobel bin/qbkview lib/quobel/quobel lib/quobel/quobel-windows.so lib/quobel/qbkview \
    lib/quobel/QbkView.exe \
    lib/quobel/Branding/qmark.gif lib/quobel/HELP.QBK lib/quobel/HILFE.QBK \
    share/applications/quobel.desktop share/applications/qbkview.desktop \
    share/mime/packages/quobel.xml share/metainfo/io.github.quobel.Quobel.metainfo.xml \
    share/icons/hicolor/48x48/apps/quobel.png share/icons/hicolor/scalable/apps/quobel.svg \
    share/man/man1/quobel.1.gz share/man/man1/qbkview.1.gz share/doc/quobel/copyright; do
    [ -e "$prefix/$f" ] || fail "cmake --install did not install $f"
done
[ "$("$prefix/bin/quobel" --version)" = "quobel 1.4" ] || fail "installed quobel --version"
echo "ok: installed into $prefix, quobel --version"

# A console build of the demo into a stand-alone .exe: the installed Windows reader in front.
"$prefix/bin/quobel" --set StartFile="$root/examples/demo/site/index.htm" OutputFile="$work/demo.exe" \
    OutputType=0 "$work/demo.qbp" >/dev/null
"$prefix/bin/quobel" /c "$work/demo.qbp" --console >/dev/null
reader_size=$(stat -c %s "$prefix/lib/quobel/QbkView.exe")
cmp -n "$reader_size" "$prefix/lib/quobel/QbkView.exe" "$work/demo.exe" ||
    fail "the output does not begin with the installed Windows reader"
title=$("$prefix/bin/qbkview" --check "$work/demo.exe" 2>/dev/null)
[ "$title" = "Quobel demo - Home" ] || fail "installed qbkview --check of the output printed '$title'"
echo "ok: a stand-alone build with the installed reader, checked by the installed qbkview"
# Without --console the build runs in its window, which the windows module beside the
# installed program opens.
rm -f "$work/demo.exe"
timeout 120 "$prefix/bin/quobel" /c "$work/demo.qbp" >/dev/null 2>&1 || fail "windowed build"
[ -s "$work/demo.exe" ] || fail "the windowed build wrote no output"
echo "ok: a windowed build through the installed windows module"
# The manual Help opens: the installed reader reads it from the installed program folder.
title=$("$prefix/bin/qbkview" --check "$prefix/lib/quobel/HELP.QBK" 2>/dev/null)
[ -n "$title" ] || fail "the installed manual cannot be read"
echo "ok: the installed manual opens ($title)"

desktop-file-validate "$prefix"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.xml >/dev/null || fail "appstreamcli validate"
man -l "$prefix/share/man/man1/quobel.1.gz" >/dev/null 2>&1 || fail "man quobel.1"
echo "ok: desktop entries, AppStream data and man pages valid"

# The package.
deb=$("$root/scripts/package.sh" "$build" "$work/package")
dpkg-deb -x "$deb" "$work/unpacked"
[ "$("$work/unpacked/usr/bin/quobel" --version)" = "quobel 1.4" ] || fail "packaged quobel --version"
dpkg-deb -f "$deb" Depends | grep -q "libqt6webenginecore6" || fail "computed dependencies missing"
report=$(lintian "$deb" 2>/dev/null || true)
if printf '%s\n' "$report" | grep -E '^[EW]: '; then fail "lintian reports errors or warnings"; fi
echo "ok: $(basename "$deb") unpacked and run, lintian clean"
echo "1 passed, 0 failed"
