#!/usr/bin/env bash
# Cross-compiles the real 32-bit Windows module KestroveGameAPI.mfx and
# kestrove-host.exe with Debian's mingw-w64 (posix threads) and packs
# dist/KestroveGameAPI-windows.zip as a game author installs it.
#   scripts/build-windows.sh [--e2e] [--tests] [--no-pack]
#     --e2e      also the modules that talk to the local service on loopback
#                (base URL http://127.0.0.1:$KESTROVE_TEST_PORT, default 28650),
#                in build/windows/e2e-module/, and over TLS
#                (https://localhost:$KESTROVE_TEST_PORT) in build/windows/e2e-tls-module/
#     --tests    also the GoogleTest programs that run under Wine (never packed)
#     --no-pack  leave dist/ alone
# The shipped module's base URL is KESTROVE_BASE_URL from the environment, or
# the project's default when unset.
set -euo pipefail
cd "$(dirname "$0")/.."

want_e2e=0
want_tests=0
want_pack=1
for argument in "$@"; do
    case $argument in
    --e2e) want_e2e=1 ;;
    --tests) want_tests=1 ;;
    --no-pack) want_pack=0 ;;
    *)
        echo "usage: scripts/build-windows.sh [--e2e] [--tests] [--no-pack]" >&2
        exit 2
        ;;
    esac
done

scripts/setup.sh

build=build/windows
configure=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
           # The test programs are targets of their own, built only when asked for.
           -DKESTROVE_TESTS=ON
           # The programs carry the compiler's runtime inside, as the module does,
           # so that they run on a Windows (or Wine) without mingw's DLLs.
           "-DCMAKE_EXE_LINKER_FLAGS=-static -static-libgcc -static-libstdc++")
[[ -n ${KESTROVE_BASE_URL:-} ]] && configure+=("-DKESTROVE_BASE_URL=$KESTROVE_BASE_URL")
[[ -n ${KESTROVE_TEST_PORT:-} ]] && configure+=("-DKESTROVE_TEST_PORT=$KESTROVE_TEST_PORT")
cmake -S . -B "$build" -G "Unix Makefiles" "${configure[@]}" >/dev/null

targets=(KestroveGameAPI kestrove-host)
[[ $want_e2e -eq 1 ]] && targets+=(KestroveGameAPI_e2e KestroveGameAPI_e2e_tls)
[[ $want_tests -eq 1 ]] && targets+=(kestrove_windows_tests)
cmake --build "$build" -j 2 --target "${targets[@]}"

if [[ $want_pack -eq 1 ]]; then
    python3 scripts/pack_windows_zip.py --module "$build/module/KestroveGameAPI.mfx" \
        --strip i686-w64-mingw32-strip --reference docs/reference.md \
        --install docs/INSTALL.txt --output dist/KestroveGameAPI-windows.zip
fi
