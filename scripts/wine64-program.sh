#!/usr/bin/env bash
# Runs a 64-bit Windows program (kestrove-devserver.exe) under wine64. Its code runs
# natively, so no namespace is needed; a 64-bit program needs a 64-bit prefix, which is
# its own, apart from the 32-bit one of scripts/wine-program.sh.
#   scripts/wine64-program.sh PROGRAM [ARGS...]
# The Wine prefix is build/windows64/wine-prefix; it is made on first use. The program
# is the process that runs this script (exec), so that a signal sent to it reaches the
# program: Wine turns SIGINT into the program's Ctrl+C.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

export WINEPREFIX=$root/build/windows64/wine-prefix WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# As in scripts/wine-program.sh: no display, no offer of Wine's add-ons, UTF-8 file names.
export WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
wine64=/usr/lib/wine/wine64
if [[ ! -x $wine64 ]]; then
    echo "wine64-program: $wine64 is missing (scripts/setup.sh --wine installs wine64)" >&2
    exit 125
fi
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # Outside the 32-bit namespace the prefix's 32-bit helpers cannot start; the
    # 64-bit prefix is made all the same.
    if ! timeout 600 "$wine64" wineboot --init >/dev/null 2>&1; then
        echo "wine64-program: Wine could not make its prefix in $WINEPREFIX" >&2
        exit 125
    fi
fi
exec "$wine64" "$@"
