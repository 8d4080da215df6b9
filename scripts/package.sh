#!/usr/bin/env bash
# Makes the Debian binary package quobel_VERSION-1_ARCH.deb of the build in BUILD (default
# build/) into OUT (default the current folder): installs the build with `cmake --install
# --strip` into a staging root under /usr, computes the dependencies with dpkg-shlibdeps,
# adds the Debian changelog, copyright and md5sums, and builds it with dpkg-deb.
# Prints the package's path.
set -euo pipefail
root_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root_dir/build}" && pwd)"
out="$(mkdir -p "${2:-.}" && cd "${2:-.}" && pwd)"
version=$(sed -n 's/^project(Quobel VERSION \([0-9.]*\).*/\1/p' "$root_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
package="quobel_${version}-1_${arch}.deb"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage="$work/root"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >/dev/null
gzip -9 -n -c "$root_dir/packaging/changelog" >"$stage/usr/share/doc/quobel/changelog.Debian.gz"
install -D -m 0644 "$root_dir/packaging/lintian/quobel" "$stage/usr/share/lintian/overrides/quobel"
# Debian wants the copyright file in its machine-readable form.
{
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: Quobel"
    echo
    echo "Files: *"
    echo "Copyright: 2026 The Quobel developers"
    echo "License: Expat"
    sed -n '3,$p' "$root_dir/LICENSE" | sed 's/^$/./; s/^/ /'
} >"$stage/usr/share/doc/quobel/copyright"
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f ! -perm -u+x -exec chmod 0644 {} +

# Dependencies of the programs, as dpkg-shlibdeps works them out from the libraries they use;
# besides, Qt loads its platform plugin (qt6-qpa-plugins) at run time, which no linker sees,
# and links and documents are opened with xdg-open.
mkdir -p "$work/src/debian"
printf 'Source: quobel\n\nPackage: quobel\nArchitecture: any\n' >"$work/src/debian/control"
programs=()
for p in "$stage"/usr/lib/quobel/*; do
    [ -f "$p" ] && head -c 4 "$p" | grep -q ELF && programs+=("$p")
done
depends=$(cd "$work/src" && dpkg-shlibdeps -O "${programs[@]}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')

mkdir -p "$stage/DEBIAN"
cat >"$stage/DEBIAN/control" <<CONTROL
Package: quobel
Version: ${version}-1
Architecture: ${arch}
Maintainer: The Quobel developers <developers@quobel.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: ${depends}, qt6-qpa-plugins, xdg-utils
Recommends: qt6-translations-l10n, fonts-liberation, shared-mime-info, desktop-file-utils
Section: web
Priority: optional
Homepage: https://quobel.org/
Description: turn a folder of HTML pages into one self-contained book
 Quobel follows every page, style sheet and image reachable from a start
 page and packs them into one file: a book for its reader (qbkview), a
 stand-alone Windows program, or a web page that any browser opens
 offline. The book carries its presentation options: reader window, bars,
 restrictions, passwords, full-text search and one of twelve languages.
 .
 Projects are edited in a main window with a live preview, an options
 dialog and a wizard, and built unattended with "quobel /c project.qbp".
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$out/$package" >/dev/null
echo "$out/$package"
