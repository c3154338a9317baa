#!/usr/bin/env bash
# Installs everything the project needs from Debian's packages. Idempotent:
# when everything is present it only checks and returns.
#   scripts/setup.sh            native build, tests, cross build
#   scripts/setup.sh --wine     also Wine (32-bit) for the Windows module's tests
# With KESTROVE_SETUP_DONE set (the test command sets it after its own set-up), it does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
# The test command sets the machine up once, then runs scripts that would each do it again.
[[ -n ${KESTROVE_SETUP_DONE:-} ]] && exit 0

want_wine=0
[[ "${1:-}" == "--wine" ]] && want_wine=1

packages=(build-essential cmake pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsqlite3-dev g++-mingw-w64-i686 mingw-w64-tools dpkg-dev
          clang libclang-rt-14-dev lld file zip binutils-mingw-w64-i686 python3 ccache ninja-build)
# The local service for Windows: a 64-bit program, with SQLite's amalgamation made by tclsh.
packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 tcl)
packages+=(libcli11-dev python3-pefile)  # kestrove-host's options; the PE checks
packages+=(libssl-dev openssl)           # https:// natively; the test certificates
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)

updated=0
apt_update() {
    if [[ $updated -eq 0 ]]; then
        "${sudo_cmd[@]}" apt-get update -qq
        updated=1
    fi
}

# The Debian archive's address as this machine's apt is configured (a mirror keeps working):
# the repository that serves bookworm's main component. apt knows it only after an update.
debian_archive_uri() {
    local uri
    uri=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(COMPONENT) $(TARGET_OF)' 2>/dev/null |
        awk '$2 == "bookworm" && $3 == "main" && $4 == "deb" { print $1; exit }')
    if [[ -z $uri ]]; then
        apt_update
        uri=$(apt-get indextargets --format '$(REPO_URI) $(CODENAME) $(COMPONENT) $(TARGET_OF)' 2>/dev/null |
            awk '$2 == "bookworm" && $3 == "main" && $4 == "deb" { print $1; exit }')
    fi
    if [[ -z $uri ]]; then
        echo "setup: apt has no source for Debian bookworm's main component; add one to /etc/apt/sources.list.d/" >&2
        return 1
    fi
    printf '%s\n' "${uri%/}"
}

# Adds one deb822 source for SUITE of the machine's own Debian archive, TYPE deb or deb-src.
add_debian_source() {
    local file=$1 type=$2 suite=$3 uri
    uri=$(debian_archive_uri) || exit 1
    printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$type" "$uri" "$suite" | "${sudo_cmd[@]}" tee "$file" >/dev/null
    echo "setup: added $type $suite from $uri to apt's sources ($file)"
    updated=0
}

if [[ ${#missing[@]} -gt 0 ]]; then
    echo "setup: installing ${missing[*]}"
    apt_update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The cross builds take what Linux gets from Debian's binary packages from Debian's source
# packages instead: cpp-httplib's header, which only the source package carries (every
# build uses that one header so that all behave alike), and SQLite for the Windows
# kestrove-devserver, whose amalgamation the cross build makes from these sources.
fetch_source() {  # fetch_source PACKAGE DIRECTORY FILE: DIRECTORY gets the package's tree
    local package=$1 directory=$2 file=$3 tree
    src_list=/etc/apt/sources.list.d/kestrove-deb-src.sources
    [[ -f $src_list ]] || add_debian_source "$src_list" deb-src bookworm
    apt_update
    # Unpacked beside its place, so that moving it there is one rename, never a partial copy.
    mkdir -p .deps
    fetch_work=$(mktemp -d .deps/fetch.XXXXXX)
    trap 'rm -rf "$fetch_work"' EXIT
    trap 'exit 130' INT TERM HUP  # so that an interrupted run leaves no folder behind
    (cd "$fetch_work" && apt-get source -qq "$package" >/dev/null 2>&1)
    tree=$(find "$fetch_work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    if [[ -z $tree || ! -f $tree/$file ]]; then
        echo "setup: could not fetch $file from Debian's $package source package" >&2
        exit 1
    fi
    rm -rf "$directory"
    mv "$tree" "$directory"
    rm -rf "$fetch_work"
}
# With the header, the library's own script that splits it into declarations and the rest,
# which the Linux builds compile once (cmake/httplib.cmake).
httplib_dir=.deps/httplib
if [[ ! -f $httplib_dir/httplib.h || ! -f $httplib_dir/split.py ]]; then
    fetch_source cpp-httplib .deps/cpp-httplib-source split.py
    mkdir -p "$httplib_dir"
    cp .deps/cpp-httplib-source/httplib.h .deps/cpp-httplib-source/split.py "$httplib_dir/"
    rm -rf .deps/cpp-httplib-source
    echo "setup: cpp-httplib header and split.py in $httplib_dir"
fi
if [[ ! -f .deps/sqlite3/main.mk ]]; then
    fetch_source sqlite3 .deps/sqlite3 main.mk
    echo "setup: SQLite's sources in .deps/sqlite3"
fi

# --- kestrove-devserver and the browser test of its dashboard --------------------------------
# Its option parser and its independent MD5; Debian's Chromium, Node.js where the machine has
# none, and playwright-core as tests/browser/package-lock.json pins it. Where the browser, Node.js
# or the npm package cannot be had, the browser test says so in one line and is skipped.
devserver_missing=()
for p in libcli11-dev nettle-dev; do
    dpkg -s "$p" >/dev/null 2>&1 || devserver_missing+=("$p")
done
if [[ ${#devserver_missing[@]} -gt 0 ]]; then
    echo "setup: installing ${devserver_missing[*]}"
    apt_update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${devserver_missing[@]}" >/dev/null
fi
browser_missing=()
command -v chromium >/dev/null 2>&1 || browser_missing+=(chromium)
command -v npm >/dev/null 2>&1 || browser_missing+=(nodejs npm)
if [[ ${#browser_missing[@]} -gt 0 ]]; then
    echo "setup: installing ${browser_missing[*]} for the browser test"
    apt_update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${browser_missing[@]}" >/dev/null ||
        echo "setup: could not install ${browser_missing[*]}; the browser test will be skipped"
fi
browser_modules=tests/browser/node_modules
if command -v npm >/dev/null 2>&1 &&
    [[ ! -f $browser_modules/.package-lock.json ||
        tests/browser/package-lock.json -nt $browser_modules/.package-lock.json ]]; then
    echo "setup: installing the browser test's npm packages (npm ci in tests/browser)"
    (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error >/dev/null) ||
        echo "setup: npm ci failed in tests/browser; the browser test will be skipped"
fi
# --- end of kestrove-devserver's part ---------------------------------------------------------

# --- Wine ---------------------------------------------------------------------------
# 32-bit Wine for the Windows module's tests, with 64-bit wine64 so that wineserver runs
# natively, and qemu-user from bookworm-backports: these machines' kernels run no 32-bit
# x86 code, so scripts/in-wine-namespace.sh has qemu-i386 run it (bookworm's own qemu 7.2
# is too slow for Wine and breaks its threads).
if [[ $want_wine -eq 1 ]]; then
    wine_packages=(wine wine32:i386 wine64)
    # Wine's TLS (WinHTTP's, through its schannel) is GnuTLS, only recommended by Wine; the
    # trusted roots it reads are the system's bundle.
    wine_packages+=(libgnutls30:i386 ca-certificates)
    wine_missing=()
    for p in "${wine_packages[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || wine_missing+=("$p")
    done
    if [[ ${#wine_missing[@]} -gt 0 ]]; then
        echo "setup: installing ${wine_missing[*]}"
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            "${sudo_cmd[@]}" dpkg --add-architecture i386
            updated=0
        fi
        apt_update
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
            "${wine_missing[@]}" >/dev/null
    fi
    if ! dpkg -s qemu-user 2>/dev/null | grep -q '^Version: 1:[1-9][0-9]'; then
        backports_list=/etc/apt/sources.list.d/kestrove-backports.sources
        if ! grep -rqs 'bookworm-backports' /etc/apt/sources.list /etc/apt/sources.list.d/; then
            add_debian_source "$backports_list" deb bookworm-backports
        fi
        echo "setup: installing qemu-user from bookworm-backports"
        apt_update
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 \
            -t bookworm-backports qemu-user >/dev/null
    fi
fi
# --- end of Wine --------------------------------------------------------------------------
