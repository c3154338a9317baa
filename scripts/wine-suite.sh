#!/usr/bin/env bash
# The real 32-bit Windows build under Wine, its 32-bit code run by qemu-i386 in a
# namespace of its own (scripts/in-wine-namespace.sh):
#   1. every game script of the end-to-end suite (examples/*.game, tests/e2e/*.game) played
#      by kestrove-host.exe with KestroveGameAPI.mfx against the native kestrove-devserver
#      on loopback, each transcript equal to the expected one the native tests also read;
#   2. the module's Windows paths, files, boxes and trace lines, each compared with what the
#      native build gives for the same case;
#   2b. the local service for Windows, kestrove-devserver.exe under wine64: every game again
#      against it, its dashboard, console lines and command line as the native program's,
#      its store kept across Ctrl+C and a restart;
#   2c. kestrove-devserver.exe's start: one server per store file whatever name (a link)
#      opens it, only a file as a store, its console showing a path past ASCII and the
#      store kept after Ctrl+C through a start script;
#   3. the same games over TLS (the module built for https://, with WinHTTP) against the
#      devserver serving TLS with a certificate made for the run, and certificates that must
#      be refused;
#   3b. kestrove-host.exe in a folder named with non-ASCII letters: check-install tells the
#      kit's local module from the release one, info finds the kit's module, and a console
#      shows a non-ASCII path as UTF-8;
#   3c. the packed developer kit (dist/, scripts/build-windows.sh --kit-only) as a game
#      maker unpacks it under C:\users\Game Maker\Desktop\Kestrové kit with port 8080
#      held: start-local-service.cmd's service on a free port, the demo played through the
#      kit's module against it, check-install of the kit;
#   4. the GoogleTest programs built with the cross compiler, through CTest.
# The cases are scripts/windows/wine_suite.py and the files of tests/wine/.
#   scripts/wine-suite.sh [--native-build DIR]   (default build/native; it must hold
#                                                kestrove-host and kestrove-devserver)
# Where Wine cannot run it says why in one line and skips, or fails when CI is set.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

native=build/native
while [[ $# -gt 0 ]]; do
    case $1 in
    --native-build)
        native=$2
        shift 2
        ;;
    *)
        echo "usage: scripts/wine-suite.sh [--native-build DIR]" >&2
        exit 2
        ;;
    esac
done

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
    exec scripts/in-wine-namespace.sh "$0" --native-build "$native"
fi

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

# --- what the suite plays ----------------------------------------------------------------
scripts/build-windows.sh --e2e --tests --no-pack >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    echo "windows: FAIL: the cross build failed"
    exit 1
}

# --- the cases, stage by stage ------------------------------------------------------------
/usr/bin/python3 scripts/windows/wine_suite.py --native-build "$native" games as-native \
    local-service devserver-start tls kit-host kit-journey gtest
