#!/usr/bin/env bash
# Runs a Windows program under 32-bit Wine, in the namespace where qemu-i386 runs Wine's
# 32-bit code (scripts/in-wine-namespace.sh), entered here unless the caller is inside it.
# CTest runs the cross build's test programs through it (CMAKE_CROSSCOMPILING_EMULATOR),
# and scripts/wine-suite.sh runs every program through it.
#   scripts/wine-program.sh PROGRAM [ARGS...]
# The Wine prefix is $WINEPREFIX, or build/windows/wine-prefix; it is made on first use.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ -z ${KESTROVE_WINE_NAMESPACE:-} ]]; then
    exec "$root/scripts/in-wine-namespace.sh" "$0" "$@"
fi

export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine-prefix} WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No display: windows fail to open instead of waiting, and Wine offers no downloads of its
# Mono and Gecko add-ons. Wine takes the C locale for US English, whose ANSI code page is
# 1252, on any machine whatever its language; its UTF-8 form makes Wine read the Unix
# file names as UTF-8, so that a non-ASCII name on disk is the same name on both sides.
export WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    if ! timeout 600 wine wineboot --init >/dev/null 2>&1; then
        echo "wine-program: Wine could not make its prefix in $WINEPREFIX" >&2
        exit 125
    fi
fi
exec wine "$@"
