#!/usr/bin/env bash
# Plays the game scripts with the real Windows build under Wine: kestrove-host.exe
# loads KestroveGameAPI.mfx with LoadLibrary and talks to kestrove-devserver,
# which runs natively on loopback. The scripts and expected transcripts are the
# ones the native end-to-end tests use, so the two builds must answer alike.
# Then the module's search for its document and the test player's command line,
# with real Windows paths.
#   scripts/wine-suite.sh [--native-build DIR]   (default build/native; it must
#                                                hold kestrove-devserver)
# Skips, with one line saying why, where Wine cannot run 32-bit programs.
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
    echo "windows: $1; skipping the Wine suite"
    exit 0
}

work=$(mktemp -d)
devserver_pid=
stop_devserver() {
    if [[ -n $devserver_pid ]]; then
        kill -TERM "$devserver_pid" 2>/dev/null
        wait "$devserver_pid" 2>/dev/null
        devserver_pid=
    fi
}

cleanup() {
    stop_devserver
    [[ -n ${WINEPREFIX:-} ]] && timeout 30 wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# --- can this machine run Wine at all? ------------------------------------------------
# Wine's 32-bit loader is a 32-bit ELF program; a kernel without 32-bit support
# refuses it. Asking with a few dozen bytes takes no time, where installing
# Wine first would take minutes.
python3 - "$work/elf32" <<'EOF'
import struct, sys
code = bytes([0xB8, 1, 0, 0, 0, 0x31, 0xDB, 0xCD, 0x80])  # exit(0) by int 0x80
base, header, program = 0x08048000, 52, 32
ident = b"\x7fELF" + bytes([1, 1, 1, 0]) + bytes(8)
elf = ident + struct.pack("<HHIIIIIHHHHHH", 2, 3, 1, base + header + program, header, 0, 0,
                          header, program, 1, 0, 0, 0)
size = header + program + len(code)
elf += struct.pack("<IIIIIIII", 1, 0, base, base, size, size, 5, 0x1000) + code
with open(sys.argv[1], "wb") as out:
    out.write(elf)
EOF
chmod +x "$work/elf32"
timeout 10 "$work/elf32" >/dev/null 2>&1 || skip "Wine cannot run 32-bit programs on this machine"

scripts/setup.sh --wine >"$work/setup.log" 2>&1 || skip "Wine could not be installed ($(tail -n 1 "$work/setup.log"))"

export WINEPREFIX=$root/build/windows/wine-prefix WINEARCH=win32 WINEDEBUG=-all
# No display: windows fail to open instead of waiting, and Wine offers no
# downloads of its Mono and Gecko add-ons. Wine takes the C locale for US
# English, whose ANSI code page is 1252, on any machine whatever its language.
export WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C LC_ALL=C
unset DISPLAY WAYLAND_DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    timeout 600 wine wineboot --init >"$work/wineboot.log" 2>&1 ||
        skip "Wine could not make its prefix in $WINEPREFIX"
fi
timeout 120 wine cmd /c exit >/dev/null 2>&1 || skip "Wine cannot start programs here"

# --- what the suite plays ----------------------------------------------------------------
scripts/build-windows.sh --e2e --no-pack >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    echo "windows: the cross build failed"
    exit 1
}
host_exe=$root/build/windows/tools/host/kestrove-host.exe
module=$root/build/windows/e2e-module/KestroveGameAPI.mfx
document=$root/build/windows/resources/KestroveGameAPI.json
devserver=$native/tools/devserver/kestrove-devserver
seed=tools/devserver/seed-demo.json
port=$(sed -n 's/^KESTROVE_TEST_PORT:STRING=//p' build/windows/CMakeCache.txt)
if [[ ! -x $devserver ]]; then
    echo "windows: $devserver is missing; build the native tree first"
    exit 1
fi

passed=0
failed=0
record() {  # record RESULT LABEL [LOG]
    if [[ $1 -eq 0 ]]; then
        passed=$((passed + 1))
        echo "windows: ok: $2"
    else
        failed=$((failed + 1))
        echo "windows: FAIL: $2"
        [[ -n ${3:-} && -s $3 ]] && sed 's/^/    /' "$3" | head -n 60
    fi
}

# A Unix path as Windows programs under Wine name it (drive Z: is /).
windows_path() {
    local absolute
    absolute=$(realpath -m "$1")
    printf 'Z:%s' "${absolute//\//\\}"
}

start_devserver() {
    "$devserver" --memory --seed "$seed" --host 127.0.0.1 --port "$port" \
        --base-url "http://127.0.0.1:$port" >"$work/devserver.log" 2>&1 &
    devserver_pid=$!
    for _ in $(seq 100); do
        grep -q 'listening on' "$work/devserver.log" && return 0
        kill -0 "$devserver_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "kestrove-devserver did not come up on 127.0.0.1:$port (is the port taken?)" \
        >>"$work/devserver.log"
    stop_devserver
    return 1
}

# kestrove-host.exe writes its lines in text mode; the transcripts are compared
# without the carriage returns, which JSON strings never hold unescaped.
run_host() {  # run_host PROGRAM OUTPUT ARGS...
    local program=$1 output=$2
    shift 2
    timeout 300 wine "$program" "$@" >"$output.raw" 2>"$output.stderr"
    local status=$?
    tr -d '\r' <"$output.raw" >"$output"
    return $status
}

# --- the end-to-end games ------------------------------------------------------------------
# Each game has its expected transcript beside it, as the native tests read them.
games=()
for game in examples/*.game tests/e2e/*.game; do
    [[ -f $game && -f ${game%.game}.expected ]] && games+=("$game")
done
[[ ${#games[@]} -gt 0 ]] || record 1 "no game scripts with expected transcripts were found"
for game in "${games[@]}"; do
    name=$(basename "${game%.game}")
    log=$work/$name.log
    : >"$log"
    if ! start_devserver; then
        record 1 "$game: local service" "$work/devserver.log"
        continue
    fi
    # Every game starts in a directory of its own, as a freshly unpacked game does.
    mkdir -p "$work/play-$name"
    script=$(windows_path "$game")
    (cd "$work/play-$name" && run_host "$host_exe" "$work/$name.out" \
        --module "$(windows_path "$module")" "$script")
    status=$?
    stop_devserver
    expected=${game%.game}.expected
    # A transcript that ends in an error line is the host's refusal of the
    # script, with exit status 1; any other ends with status 0.
    want=0
    tail -n 1 "$expected" | grep -q '^{"error"' && want=1
    if diff -u "$expected" "$work/$name.out" >"$log" && [[ $status -eq $want ]]; then
        record 0 "$game under Wine equals ${expected}"
    else
        {
            echo "exit status $status, expected $want"
            sed 's/^/stderr: /' "$work/$name.out.stderr"
        } >>"$log"
        record 1 "$game under Wine equals ${expected}" "$log"
    fi
done

# Trace lines reach the host through the debugger-output seam, in a game that
# plays to its end.
traced=
for game in "${games[@]}"; do
    tail -n 1 "${game%.game}.expected" | grep -q '^{"error"' || {
        traced=$game
        break
    }
done
if [[ -n $traced ]] && start_devserver; then
    script=$(windows_path "$traced")
    (cd "$work" && run_host "$host_exe" "$work/traced.out" --trace \
        --module "$(windows_path "$module")" "$script")
    stop_devserver
    grep -q '"trace": *"KestroveGameAPI Action ID [0-9]* start\.\\n"' "$work/traced.out"
    record $? "trace lines under Wine" "$work/traced.out"
fi

# --- the document on disk and the test player ----------------------------------------------
# Copies of the shipped document that tell themselves apart by their identifier
# and their one dependency, which `kestrove-host info` shows.
make_document() {  # make_document MARK PATH
    python3 - "$document" "$1" "$2" <<'EOF'
import json, sys
source, mark, target = sys.argv[1:]
data = open(source, "rb").read()
marker, _, text = data.partition(b"\n")
root = json.loads(text)
root["Identifier"] = mark
root["Dependencies"] = [mark + ".dat"]
with open(target, "wb") as out:
    out.write(marker + b"\n" + json.dumps(root, separators=(",", ":"), ensure_ascii=False).encode())
EOF
}

# A module beside X.EN.json, X.FR.json and X.json: English wins for a program
# without string 720.
beside=$work/beside
mkdir -p "$beside"
cp "$module" "$beside/KestroveGameAPI.mfx"
make_document ENEN "$beside/KestroveGameAPI.EN.json"
make_document FRFR "$beside/KestroveGameAPI.FR.json"
make_document XJSN "$beside/KestroveGameAPI.json"
run_host "$host_exe" "$work/beside.out" info --module "$(windows_path "$beside/KestroveGameAPI.mfx")"
grep -q 'ENEN' "$work/beside.out" && ! grep -q 'XJSN\|FRFR' "$work/beside.out" &&
    grep -q 'KestroveGameAPI\.json' "$work/beside.out"
record $? "module beside X.EN.json and X.json reads X.EN.json" "$work/beside.out"

# Only X.json, in the program's Data/Runtime directory.
app=$work/app
mkdir -p "$app/Data/Runtime" "$work/alone"
cp "$host_exe" "$app/kestrove-host.exe"
cp "$module" "$work/alone/KestroveGameAPI.mfx"
make_document DRDR "$app/Data/Runtime/KestroveGameAPI.json"
run_host "$app/kestrove-host.exe" "$work/runtime.out" info \
    --module "$(windows_path "$work/alone/KestroveGameAPI.mfx")"
grep -q 'DRDR' "$work/runtime.out"
record $? "module alone finds X.json in the program's Data/Runtime" "$work/runtime.out"

# Nothing on disk beside the module or the program: the module's own resource,
# which must tell the runtime what the native build's embedded copy tells it.
run_host "$host_exe" "$work/resource.out" info --module "$(windows_path "$module")"
"$native/tools/host/kestrove-host" info --module "$native/module/KestroveGameAPI.mfx" \
    >"$work/resource.native" 2>/dev/null
diff -u "$work/resource.native" "$work/resource.out" >"$work/resource.diff"
record $? "module without a document on disk reads resource EDIF 102 as the native one does" \
    "$work/resource.diff"

# The test player: a program named stdrt.exe in a folder ending in .tmp, given
# the game's path after /SF. The game file's string 720 is 1036, so the module
# takes French; the path holds a blank so that the command line quotes it.
player=$work/player.tmp
games_dir="$work/test games"
mkdir -p "$player" "$games_dir"
cp "$host_exe" "$player/stdrt.exe"
cat >"$work/language.rc" <<'EOF'
STRINGTABLE
BEGIN
    720, "1036"
END
EOF
i686-w64-mingw32-windres "$work/language.rc" -O coff -o "$work/language.o" &&
    i686-w64-mingw32-gcc-posix -shared -nostdlib -Wl,-e,0 -o "$games_dir/g.mfa" \
        "$work/language.o" >"$work/player.out" 2>&1 &&
    run_host "$player/stdrt.exe" "$work/player.out" info \
        --module "$(windows_path "$beside/KestroveGameAPI.mfx")" /SF "$(windows_path "$games_dir/g.mfa")"
grep -q 'FRFR' "$work/player.out"
record $? "test player with /SF takes the language of the game's string 720" "$work/player.out"

echo "wine: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
