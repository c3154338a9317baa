#!/usr/bin/env bash
# Cross-compiles the real 32-bit Windows module KestroveGameAPI.mfx and
# kestrove-host.exe with Debian's mingw-w64 (posix threads), and the 64-bit
# kestrove-devserver.exe in a tree of its own (build/windows64), and packs
# dist/KestroveGameAPI-VERSION-windows.zip as a game author installs it and
# dist/KestroveGameAPI-VERSION-windows-devkit.zip, the developer kit: the local
# service, kestrove-host.exe and the module built for the kit's local service.
#   scripts/build-windows.sh [-j N] [--local-url URL] [--e2e] [--tests] [--no-pack]
#                            [--no-kit | --kit-only]
#     -j N             compile N files at once (default: the number of processors)
#     --local-url URL  also the module that talks to the service at URL (for example
#                      your kestrove-devserver, http://127.0.0.1:8080), in
#                      build/windows/local-module/, packed into an archive of its own
#                      that names the address
#     --e2e            also the modules that talk to the local service on loopback
#                      (base URL http://127.0.0.1:$KESTROVE_TEST_PORT, default 28650),
#                      in build/windows/e2e-module/, and over TLS
#                      (https://localhost:$KESTROVE_TEST_PORT) in build/windows/e2e-tls-module/
#     --tests          also the GoogleTest programs that run under Wine (never packed)
#     --no-pack        leave dist/ alone
#     --no-kit         not the developer kit (its 64-bit tree, its module, its archive)
#     --kit-only       only the developer kit, whatever else is asked for
# The shipped module's base URL is KESTROVE_BASE_URL from the environment, or
# the public service's when unset; an archive for another address names it.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/build-windows.sh [-j N] [--local-url URL] [--e2e] [--tests] [--no-pack]" \
        "[--no-kit | --kit-only]" >&2
    exit 2
}

jobs=$(nproc)
local_url=
want_e2e=0
want_tests=0
want_pack=1
# What is built: the module and its archives, the developer kit, or both.
want_module=1
want_kit=1
while [[ $# -gt 0 ]]; do
    case $1 in
    -j)
        [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage
        jobs=$2
        shift
        ;;
    -j[1-9]*)
        [[ ${1#-j} =~ ^[0-9]+$ ]] || usage
        jobs=${1#-j}
        ;;
    --local-url)
        [[ $# -ge 2 ]] || usage
        local_url=$2
        shift
        ;;
    --e2e) want_e2e=1 ;;
    --tests) want_tests=1 ;;
    --no-pack) want_pack=0 ;;
    --no-kit) want_kit=0 ;;
    --kit-only) want_module=0 ;;
    *) usage ;;
    esac
    shift
done

scripts/setup.sh

# The trees are the presets windows and windows64 (CMakePresets.json): Release, the programs
# carrying the compiler's runtime inside as the module does, so that they run on a Windows
# (or Wine) without mingw's DLLs; the test programs are targets of their own, built only
# when asked for.
build=build/windows
# Set every time, so that a local module of an earlier run is not built again.
configure=("-DKESTROVE_LOCAL_URL=$local_url")
[[ -n ${KESTROVE_BASE_URL:-} ]] && configure+=("-DKESTROVE_BASE_URL=$KESTROVE_BASE_URL")
[[ -n ${KESTROVE_TEST_PORT:-} ]] && configure+=("-DKESTROVE_TEST_PORT=$KESTROVE_TEST_PORT")
cmake --preset windows "${configure[@]}" >/dev/null

targets=(kestrove-host)
if [[ $want_module -eq 1 ]]; then
    targets+=(KestroveGameAPI)
    [[ -n $local_url ]] && targets+=(KestroveGameAPI_local)
    [[ $want_e2e -eq 1 ]] && targets+=(KestroveGameAPI_e2e KestroveGameAPI_e2e_tls)
    [[ $want_tests -eq 1 ]] && targets+=(kestrove_windows_tests)
fi
[[ $want_kit -eq 1 ]] && targets+=(KestroveGameAPI_devkit)
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

# The local service for Windows: a 64-bit program, as a developer's Windows runs it natively.
# The tree builds that one program, so precompiled headers would save nothing there (GCC
# spends its time optimising, not reading headers: with them the tree took a quarter longer).
# -O2 rather than -O3: a service on the game maker's own machine gains nothing from the
# rest, and SQLite and the HTTP files compile in 10 to 15 % less time.
build64=build/windows64
if [[ $want_kit -eq 1 ]]; then
    cmake --preset windows64 >/dev/null
    cmake --build --preset windows64 -j "$jobs"
fi

cached() { /usr/bin/python3 scripts/windows/cmake_cache.py "$build" "$1"; }
pack() {  # pack MODULE BASE_URL [OPTIONS...]
    /usr/bin/python3 scripts/windows/pack_windows_zip.py --module "$1" --base-url "$2" \
        --public-url "$(cached KESTROVE_PUBLIC_URL)" --version "$(cached KESTROVE_VERSION)" \
        --strip i686-w64-mingw32-strip --reference docs/reference.md \
        --install docs/INSTALL.txt --output-dir dist "${@:3}"
}
if [[ $want_pack -eq 1 && $want_module -eq 1 ]]; then
    pack "$build/module/KestroveGameAPI.mfx" "$(cached KESTROVE_BASE_URL)"
    [[ -n $local_url ]] && pack "$build/local-module/KestroveGameAPI.mfx" "$local_url"
fi
if [[ $want_pack -eq 1 && $want_kit -eq 1 ]]; then
    pack "$build/devkit-module/KestroveGameAPI.mfx" "$(cached KESTROVE_DEVKIT_URL)" --devkit \
        --devserver "$build64/tools/devserver/kestrove-devserver.exe" \
        --strip-64 x86_64-w64-mingw32-strip --host "$build/tools/host/kestrove-host.exe" \
        --seed tools/devserver/seed-demo.json --game examples/demo.game --kit-files tools/devkit \
        --guide docs/guide.md --service-guide tools/devserver/README.md
fi
exit 0
