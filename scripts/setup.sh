# Sourced by ./run and ./run-tests: installs the Debian packages the project needs when
# they are missing (apt-get update once, only then), and configures and builds a tree.

QUOBEL_PACKAGES=(cmake ninja-build g++ pkg-config libzip-dev libdeflate-dev zlib1g-dev libgtest-dev zip unzip pigz
    python3 qt6-base-dev qt6-webengine-dev libgl-dev fonts-liberation adwaita-icon-theme shared-mime-info
    clang libclang-rt-14-dev qt6-translations-l10n xvfb openbox x11-utils xdotool libsqlite3-dev clang-format-14
    mingw-w64)

# What the tests need besides: the browsers that open web books, Wine, which runs the
# Windows reader, and the tools that check the package, from Debian's packages.
QUOBEL_TEST_PACKAGES=(chromium firefox-esr webkit2gtk-driver wine wine64 file
    dpkg-dev lintian desktop-file-utils appstream man-db)

# quobel_install_missing [more packages...]: installs what of the project's packages (and
# of the given ones) is missing.
quobel_install_missing() {
    local missing=()
    for p in "${QUOBEL_PACKAGES[@]}" "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >&2
}

# The web-book tests' node packages (puppeteer-core and selenium-webdriver, which bring no
# browser of their own), from the npm registry as the lock file names them.
quobel_install_web_test_tools() {
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq nodejs npm >&2
    fi
    if [ ! -f tests/web/node_modules/.package-lock.json ] ||
        [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
        (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) >&2
    fi
}

export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

# quobel_build DIR [cmake options...]: configures once, then builds.
quobel_build() {
    local dir="$1"
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        # ccache, where a developer has it, lets several checkouts share their compilations.
        local launcher=()
        command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >"$dir.configure.log" 2>&1 \
            || { cat "$dir.configure.log" >&2; return 1; }
    fi
    cmake --build "$dir" -- -j"$(nproc)" >"$dir.build.log" 2>&1 || { tail -50 "$dir.build.log" >&2; return 1; }
}
