#!/usr/bin/env bash
# The real 32-bit Windows build under Wine, its 32-bit code run by qemu-i386 in a namespace
# of its own (scripts/in-wine-namespace.sh): the cross tree's CTest tests, run there.
#   - the GoogleTest programs built with the cross compiler;
#   - every game of the end-to-end suite played by kestrove-host.exe with KestroveGameAPI.mfx,
#     through the native end-to-end test program, against the native local service (plainly
#     and over TLS, WinHTTP's) and against kestrove-devserver.exe under wine64;
#   - the module's Windows paths, files, boxes and trace lines compared with the native build,
#     the local service for Windows, certificates that must be refused, kestrove-host.exe in a
#     folder past ASCII, and the packed developer kit (dist/, scripts/build-windows.sh
#     --kit-only) as a game maker unpacks and starts it with port 8080 taken
#     (tests/wine/CMakeLists.txt, scripts/windows/wine_suite.py).
#   scripts/wine-suite.sh [CTEST OPTIONS...]   for example -R wine_games
# The trees must be built: build/native (its programs and tests), and build/windows and
# build/windows64 by scripts/build-windows.sh --e2e --tests.
# Where Wine cannot run it says why in one line and skips, or fails when CI is set.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

skip() {
    if [[ -n ${CI:-} ]]; then
        echo "windows: FAIL: $1; under CI the Wine suite must run"
        exit 1
    fi
    echo "windows: $1; skipping the Wine suite"
    exit 0
}

# --- outside the namespace: install, ask whether it can run, enter it ---------------------
if [[ -z ${KESTROVE_WINE_NAMESPACE:-} ]]; then
    log=$(mktemp)
    scripts/setup.sh --wine >"$log" 2>&1 || skip "Wine could not be installed ($(tail -n 1 "$log"))"
    rm -f "$log"
    reason=$(scripts/in-wine-namespace.sh --check 2>&1) || skip "${reason#in-wine-namespace: }"
    exec scripts/in-wine-namespace.sh "$0" "$@"
fi

for built in build/native/tests/e2e/e2e_game_test build/windows/e2e-module/KestroveGameAPI.mfx \
    build/windows64/tools/devserver/kestrove-devserver.exe; do
    if [[ ! -f $built ]]; then
        echo "windows: FAIL: $built is missing; build the native tree and then" \
            "scripts/build-windows.sh --e2e --tests"
        exit 1
    fi
done

work=$(mktemp -d)
export WINEPREFIX=$root/build/windows/wine-prefix
# The 64-bit programs' prefix (scripts/wine64-program.sh).
prefix64=$root/build/windows64/wine-prefix
cleanup() {
    timeout 60 wineserver -k >/dev/null 2>&1
    WINEPREFIX=$prefix64 timeout 60 wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# One wineboot per prefix; one wineserver per prefix for the whole run.
timeout 900 scripts/wine-program.sh cmd /c exit >"$work/boot.log" 2>&1 ||
    skip "Wine cannot start programs here ($(tail -n 1 "$work/boot.log"))"
wineserver -p >/dev/null 2>&1
timeout 900 scripts/wine64-program.sh cmd /c exit >"$work/boot64.log" 2>&1 ||
    skip "wine64 cannot start programs here ($(tail -n 1 "$work/boot64.log"))"
WINEPREFIX=$prefix64 wineserver -p >/dev/null 2>&1

# The suites that cannot run there, each with its reason, as the cross build lists them.
sed -e '/^$/d' -e 's/^/windows: not under Wine: /' build/windows/tests/not-under-wine.txt
ctest --test-dir build/windows --output-on-failure -j 2 "$@"
