#!/usr/bin/env bash
# The real 32-bit Windows build under Wine, its 32-bit code run by qemu-i386 in a
# namespace of its own (scripts/in-wine-namespace.sh):
#   1. every game script of the end-to-end suite (examples/*.game, tests/e2e/*.game) played
#      by kestrove-host.exe with KestroveGameAPI.mfx against the native kestrove-devserver
#      on loopback, each transcript equal to the expected one the native tests also read;
#   2. the module's Windows paths, files, boxes and trace lines, each compared with what the
#      native build gives for the same case;
#   3. the same games over TLS (the module built for https://, with WinHTTP) against the
#      devserver serving TLS with a certificate made for the run, and certificates that must
#      be refused;
#   4. the GoogleTest programs built with the cross compiler, through CTest.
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
devserver_pid=
export WINEPREFIX=$root/build/windows/wine-prefix
cleanup() {
    stop_service
    timeout 60 wineserver -k >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

wine_program=$root/scripts/wine-program.sh
# One wineboot per prefix; one wineserver for the whole run.
timeout 900 "$wine_program" cmd /c exit >"$work/boot.log" 2>&1 ||
    skip "Wine cannot start programs here ($(tail -n 1 "$work/boot.log"))"
wineserver -p >/dev/null 2>&1

# --- what the suite plays ----------------------------------------------------------------
scripts/build-windows.sh --e2e --tests --no-pack >"$work/build.log" 2>&1 || {
    cat "$work/build.log"
    echo "windows: FAIL: the cross build failed"
    exit 1
}
host_exe=$root/build/windows/tools/host/kestrove-host.exe
module=$root/build/windows/e2e-module/KestroveGameAPI.mfx
document=$root/build/windows/resources/KestroveGameAPI.json
native_host=$root/$native/tools/host/kestrove-host
native_module=$root/$native/e2e-module/KestroveGameAPI.mfx
devserver=$root/$native/tools/devserver/kestrove-devserver
seed=tools/devserver/seed-demo.json
port=$(sed -n 's/^KESTROVE_TEST_PORT:STRING=//p' build/windows/CMakeCache.txt)
native_port=$(sed -n 's/^KESTROVE_TEST_PORT:STRING=//p' "$native/CMakeCache.txt")
for program in "$devserver" "$native_host" "$native_module"; do
    if [[ ! -f $program ]]; then
        echo "windows: FAIL: $program is missing; build the native tree first"
        exit 1
    fi
done
if [[ $port != "$native_port" ]]; then
    echo "windows: FAIL: the Windows build talks to port $port, the native one to $native_port"
    exit 1
fi

passed=0
failed=0
record() { # record RESULT LABEL [LOG]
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

# The local service on the test port, in memory with the demo seed: start_service BASE_URL
# [ARGS...] starts it (stopping the one before), service_call METHOD PATH asks it; it is set
# back to its seed before each game. Over TLS, the authority in $service_ca is trusted;
# "unchecked" reads a service whose certificate the module is meant to refuse.
service_url=
service_ca=
start_service() {
    stop_service
    service_url=$1
    shift
    "$devserver" --memory --seed "$seed" --host 127.0.0.1 --port "$port" \
        --base-url "$service_url" "$@" >"$work/devserver.log" 2>&1 &
    devserver_pid=$!
    for _ in $(seq 100); do
        grep -q 'listening on' "$work/devserver.log" && break
        sleep 0.1
    done
    grep -q 'listening on' "$work/devserver.log" || {
        cat "$work/devserver.log"
        echo "windows: FAIL: kestrove-devserver did not come up on 127.0.0.1:$port (is the port taken?)"
        exit 1
    }
}
stop_service() {
    if [[ -n $devserver_pid ]]; then
        kill -TERM "$devserver_pid" 2>/dev/null
        wait "$devserver_pid" 2>/dev/null
        devserver_pid=
    fi
}
service_call() { # service_call METHOD PATH: the answer's body on standard output
    python3 -c 'import ssl, sys, urllib.request
method, url, ca = sys.argv[1:]
if ca == "unchecked":
    context = ssl._create_unverified_context()
else:
    context = ssl.create_default_context(cafile=ca) if ca else None
body = b"" if method == "POST" else None
request = urllib.request.Request(url, data=body, method=method)
sys.stdout.write(urllib.request.urlopen(request, timeout=30, context=context).read().decode())' \
        "$1" "$service_url$2" "$service_ca"
}
reset_service() {
    service_call POST /_dev/reset >/dev/null
}
start_service "http://127.0.0.1:$port"

# kestrove-host.exe writes its lines in text mode; the transcripts are compared
# without the carriage returns, which JSON strings never hold unescaped.
run_windows() { # run_windows PROGRAM OUTPUT ARGS...
    local program=$1 output=$2
    shift 2
    timeout 300 "$wine_program" "$program" "$@" >"$output.raw" 2>"$output.stderr"
    local status=$?
    tr -d '\r' <"$output.raw" >"$output"
    return $status
}
run_native() { # run_native PROGRAM OUTPUT ARGS...
    local program=$1 output=$2
    shift 2
    timeout 300 "$program" "$@" >"$output" 2>"$output.stderr"
}

# --- 1. the end-to-end games ---------------------------------------------------------------
# Each game has its expected transcript beside it, as the native tests read them. A game
# whose first line is "# options: --trace" is played with --trace.
games=()
for game in examples/*.game tests/e2e/*.game; do
    [[ -f $game && -f ${game%.game}.expected ]] && games+=("$game")
done
[[ ${#games[@]} -gt 0 ]] || record 1 "no game scripts with expected transcripts were found"
play_game() { # play_game GAME MODULE LABEL NAME_SUFFIX
    local game=$1 with_module=$2 label=$3
    local name expected options script status want
    name=$(basename "${game%.game}")$4
    expected=${game%.game}.expected
    options=()
    [[ $(head -n 1 "$game") == "# options: --trace" ]] && options=(--trace)
    script=$(windows_path "$game")
    reset_service
    # Every game starts in a directory of its own, as a freshly unpacked game does.
    mkdir -p "$work/play-$name"
    (cd "$work/play-$name" && run_windows "$host_exe" "$work/$name.out" \
        --module "$(windows_path "$with_module")" "${options[@]}" "$script")
    status=$?
    # A transcript that ends in an error line is the host's refusal of the
    # script, with exit status 1; any other ends with status 0.
    want=0
    tail -n 1 "$expected" | grep -q '^{"error"' && want=1
    if diff -u "$expected" "$work/$name.out" >"$work/$name.log" && [[ $status -eq $want ]]; then
        record 0 "$label"
    else
        {
            echo "exit status $status, expected $want"
            sed 's/^/stderr: /' "$work/$name.out.stderr"
        } >>"$work/$name.log"
        record 1 "$label" "$work/$name.log"
    fi
}
for game in "${games[@]}"; do
    play_game "$game" "$module" "$game under Wine equals ${game%.game}.expected" ""
done

# --- 2. Windows paths, files, boxes and trace lines against the native build --------------
# compare LABEL CASE [--stderr]: CASE.native and CASE.windows must be equal, and with
# --stderr the lines of their standard error streams too (in any order: request threads
# write them).
compare() {
    local label=$1 case=$2
    {
        diff -u "$case.native" "$case.windows" &&
            if [[ ${3:-} == --stderr ]]; then
                diff -u <(tr -d '\r' <"$case.native.stderr" | sort) \
                    <(tr -d '\r' <"$case.windows.stderr" | sort)
            fi
    } >"$case.diff" 2>&1
    record $? "$label, as the native build" "$case.diff"
}

# play_both CASE SCRIPT_TEXT [FILES_DIR]: the script played by both builds, each in a
# fresh copy of FILES_DIR as its working directory, against a freshly reset service.
play_both() {
    local case=$work/$1 script=$2 files=${3:-}
    for build in native windows; do
        rm -rf "$case.$build.dir"
        mkdir -p "$case.$build.dir"
        [[ -n $files ]] && cp -a "$files/." "$case.$build.dir/"
        printf '%s' "$script" >"$case.game"
        reset_service
        if [[ $build == native ]]; then
            (cd "$case.$build.dir" && run_native "$native_host" "$case.native" \
                --module "$native_module" "$case.game")
        else
            (cd "$case.$build.dir" && run_windows "$host_exe" "$case.windows" \
                --module "$(windows_path "$module")" "$(windows_path "$case.game")")
        fi
        echo "exit status $?" >>"$case.$build"
    done
}

# The credentials file in the game's folder, with LF and with CR LF line ends.
for ends in lf crlf; do
    folder=$work/credentials-$ends
    mkdir -p "$folder"
    line_end=$'\n'
    [[ $ends == crlf ]] && line_end=$'\r\n'
    printf "Kestrove credentials${line_end}Alice${line_end}alice-token${line_end}" \
        >"$folder/.ks-credentials"
    play_both "credentials-$ends" 'property "Game ID" "1"
property "Private Key" "demo-private-key"
create
on 0
    expr 2
    expr 4
    expr 5
end
action 1
wait 0
' "$folder"
    compare "the credentials file with $ends line ends" "$work/credentials-$ends" --stderr
done

# The file actions: values from a missing file, a directory, a file with CR LF, a file
# with a non-ASCII name; each stored value is read back. Those that cannot be opened send
# nothing and write one line on the standard error stream.
folder=$work/files
mkdir -p "$folder/a directory"
printf 'line one\r\nline two\r\n' >"$folder/crlf.txt"
printf 'caf\xc3\xa9 value' >"$folder/caf"$'\xc3\xa9'".txt"
play_both files 'property "Game ID" "1"
property "Private Key" "demo-private-key"
create
on 24
    expr 2
end
on 13
    expr 2
    expr 42
end
action 31 "missing" "no such file.txt"
action 31 "directory" "a directory"
frame 3
action 31 "crlf" "crlf.txt"
wait 24
action 20 "crlf"
wait 13
action 31 "named" "caf\u00e9.txt"
wait 24
action 20 "named"
wait 13
' "$folder"
compare "the file actions (missing file, directory, CR LF, non-ASCII name)" "$work/files" --stderr

# An error box: a document beside the module that names a parameter type the framework
# does not know.
boxes=$work/boxes
python3 - "$document" "$boxes" <<'EOF'
import json, os, sys
source, target = sys.argv[1:]
data = open(source, "rb").read()
marker, _, text = data.partition(b"\n")
root = json.loads(text)
root["UK English"]["Actions"][30]["Parameters"][0][0] = "Bogus"
for build in ("native", "windows"):
    os.makedirs(os.path.join(target, build), exist_ok=True)
    with open(os.path.join(target, build, "KestroveGameAPI.json"), "wb") as out:
        out.write(marker + b"\n" + json.dumps(root, separators=(",", ":")).encode())
EOF
cp "$native_module" "$boxes/native/"
cp "$module" "$boxes/windows/"
printf 'property "Game ID" "1"\ncreate\nexpr 56\n' >"$boxes/game.game"
(cd "$boxes" && run_native "$native_host" "$boxes.native" \
    --module "$boxes/native/KestroveGameAPI.mfx" "$boxes/game.game")
(cd "$boxes" && run_windows "$host_exe" "$boxes.windows" \
    --module "$(windows_path "$boxes/windows/KestroveGameAPI.mfx")" "$(windows_path "$boxes/game.game")")
grep -q '"box"' "$boxes.windows" || echo "no box was shown" >>"$boxes.windows"
# (Standard error differs by design: the POSIX stand-in writes the box there as well.)
compare "an error box" "$boxes"

# The trace lines of a call, as Wine's debugger output channel carries them
# (OutputDebugString), against the native build's --trace lines.
traced=$work/traced
printf 'create\naction 2 "Gary"\nexpr 6\n' >"$traced.game"
(cd "$work" && run_native "$native_host" "$traced.all" --trace \
    --module "$native_module" "$traced.game")
python3 -c 'import json, sys
for line in open(sys.argv[1]):
    entry = json.loads(line)
    if "trace" in entry:
        sys.stdout.write(entry["trace"])' "$traced.all" >"$traced.native"
: >"$traced.native.stderr"
(cd "$work" && WINEDEBUG=-all,warn+seh run_windows "$host_exe" "$traced.out" \
    --module "$(windows_path "$module")" "$(windows_path "$traced.game")")
# Wine 8 writes each line as: 0024:warn:seh:OutputDebugStringA "KestroveGameAPI Action ID 2 start.\n"
python3 -c 'import ast, re, sys
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    match = re.search(r":OutputDebugStringA (\".*\")\s*$", line)
    if match:
        sys.stdout.write(ast.literal_eval(match.group(1)))' \
    "$traced.out.stderr" >"$traced.windows"
: >"$traced.windows.stderr"
[[ -s $traced.native ]] || echo "the native build wrote no trace lines" >>"$traced.windows"
compare "the trace lines of a call on the debugger output" "$traced"

# The document on disk. Copies of the shipped document that tell themselves apart by their
# identifier and their one dependency, which `kestrove-host info` shows.
make_document() { # make_document MARK PATH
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

# info_both CASE NATIVE_HOST NATIVE_MODULE WINDOWS_HOST WINDOWS_MODULE [ARGS...]
info_both() {
    local case=$work/$1
    run_native "$2" "$case.native" info --module "$3"
    echo "exit status $?" >>"$case.native"
    local windows_host=$4 windows_module=$5
    shift 5
    run_windows "$windows_host" "$case.windows" info --module "$(windows_path "$windows_module")" "$@"
    echo "exit status $?" >>"$case.windows"
}

# A module beside X.EN.json, X.FR.json and X.json: English wins for a program without
# string 720.
for build in native windows; do
    mkdir -p "$work/beside-$build"
    make_document ENEN "$work/beside-$build/KestroveGameAPI.EN.json"
    make_document FRFR "$work/beside-$build/KestroveGameAPI.FR.json"
    make_document XJSN "$work/beside-$build/KestroveGameAPI.json"
done
cp "$native_module" "$work/beside-native/"
cp "$module" "$work/beside-windows/"
info_both beside "$native_host" "$work/beside-native/KestroveGameAPI.mfx" \
    "$host_exe" "$work/beside-windows/KestroveGameAPI.mfx"
grep -q ENEN "$work/beside.windows" || echo "X.EN.json was not read" >>"$work/beside.windows"
compare "a module beside X.EN.json, X.FR.json and X.json reads X.EN.json" "$work/beside"

# Only X.json, in the program's Data/Runtime folder.
for build in native windows; do
    mkdir -p "$work/app-$build/Data/Runtime" "$work/alone-$build"
    make_document DRDR "$work/app-$build/Data/Runtime/KestroveGameAPI.json"
done
cp "$native_host" "$work/app-native/"
cp "$host_exe" "$work/app-windows/"
cp "$native_module" "$work/alone-native/"
cp "$module" "$work/alone-windows/"
info_both runtime "$work/app-native/kestrove-host" "$work/alone-native/KestroveGameAPI.mfx" \
    "$work/app-windows/kestrove-host.exe" "$work/alone-windows/KestroveGameAPI.mfx"
grep -q DRDR "$work/runtime.windows" || echo "Data/Runtime was not searched" >>"$work/runtime.windows"
compare "a module alone finds X.json in the program's Data/Runtime" "$work/runtime"

# Nothing on disk beside the module or the program: the module's own resource EDIF 102,
# which must tell the runtime what the native build's embedded copy tells it.
info_both resource "$native_host" "$native_module" "$host_exe" "$module"
compare "a module without a document on disk reads resource EDIF 102" "$work/resource"

# The test player: a program named stdrt.exe in a folder ending in .tmp, given the game's
# path after /SF. The game file's string 720 is 1036, so the module takes French; the path
# holds a blank so that the command line quotes it. (Only Windows files carry string
# tables, so there is no native build to compare with.)
player=$work/player.tmp
games_dir="$work/test games"
mkdir -p "$player" "$games_dir"
cp "$host_exe" "$player/stdrt.exe"
printf 'STRINGTABLE\nBEGIN\n    720, "1036"\nEND\n' >"$work/language.rc"
i686-w64-mingw32-windres "$work/language.rc" -O coff -o "$work/language.o" &&
    i686-w64-mingw32-gcc-posix -shared -nostdlib -Wl,-e,0 -o "$games_dir/g.mfa" \
        "$work/language.o" >"$work/player.out" 2>&1 &&
    run_windows "$player/stdrt.exe" "$work/player.out" info \
        --module "$(windows_path "$work/beside-windows/KestroveGameAPI.mfx")" \
        /SF "$(windows_path "$games_dir/g.mfa")"
grep -q FRFR "$work/player.out"
record $? "the test player with /SF takes the language of the game's string 720" "$work/player.out"

# --- 3. the games over TLS -------------------------------------------------------------------
# The module built for https://localhost on the test port, whose TLS is WinHTTP's, plays every
# game that talks to the service (whose transcript holds an answer) against the local service
# serving TLS with a certificate made for this run; the transcript is the plain one. Wine takes
# the trusted roots from the system's bundle: a copy with the run's authority added is mounted
# over it in this namespace alone, so the machine's store is never changed and the authority
# is gone when the namespace ends, however the suite ends.
tls_module=$root/build/windows/e2e-tls-module/KestroveGameAPI.mfx
authority=$work/authority
bundle=/etc/ssl/certs/ca-certificates.crt
scripts/make-dev-certificate.sh "$authority" localhost >/dev/null &&
    scripts/make-dev-certificate.sh "$authority" other.example >/dev/null &&
    scripts/make-dev-certificate.sh "$work/untrusted" localhost >/dev/null &&
    cat "$bundle" "$authority/ca.pem" >"$work/bundle.crt" &&
    mount --bind "$work/bundle.crt" "$bundle"
record $? "the run's authority is trusted in this namespace alone"
service_ca=$authority/ca.pem
start_service "https://localhost:$port" \
    --tls-cert "$authority/localhost.pem" --tls-key "$authority/localhost-key.pem"
for game in "${games[@]}"; do
    grep -q '^{"generated": ' "${game%.game}.expected" || continue
    play_game "$game" "$tls_module" "$game over TLS under Wine equals ${game%.game}.expected" -tls
done

# A certificate that must be refused: the request fails as any exchange without an answer
# (its condition fires, the expressions find nothing, a trace line says why), and nothing
# reaches the service. Windows reports the certificate's fault before the failure and the
# trace line names it; Wine 8 finds the same fault (its winhttp channel logs "cert verify
# failed: 12038" for another host) but reports every refused certificate as a failed secure
# channel (12157) alone, so there the trace line gives the general reason.
wine_refusal="the secure connection could not be made"
service_ca=unchecked
refused_transcript='{"generated": 30}
{"generated": 31}
{"condition": 30, "result": true}
{"expr": 1, "args": [], "value": "Time"}
{"expr": 2, "args": [], "value": ""}
{"expr": 0, "args": [], "value": ""}'
printf 'property "Game ID" "1"\nproperty "Private Key" "demo-private-key"\ncreate\non 30\n    expr 1\n    expr 2\n    expr 0\nend\naction 37\nwait 30\n' \
    >"$work/refused.game"
refused() { # refused CASE LABEL REASON CERTIFICATE KEY
    local case=$work/$1 status
    start_service "https://localhost:$port" --tls-cert "$4" --tls-key "$5"
    (cd "$work" && run_windows "$host_exe" "$case.out" --trace \
        --module "$(windows_path "$tls_module")" "$(windows_path "$work/refused.game")")
    status=$?
    {
        [[ $status -eq 0 ]] || echo "exit status $status"
        diff -u <(echo "$refused_transcript") <(grep -v '^{"trace"' "$case.out")
        grep -Eq "the Time request got no answer: ($3|$wine_refusal) \(WinHTTP error [0-9]+\)" \
            "$case.out" || echo "no trace line says: the Time request got no answer: $3"
        service_call GET /_dev/requests |
            python3 -c 'import json, sys; sys.exit(len(json.load(sys.stdin)["requests"]))' ||
            echo "a request reached the service"
    } >"$case.log" 2>&1
    [[ ! -s $case.log ]]
    status=$?
    [[ $status -ne 0 ]] && sed 's/^/transcript: /' "$case.out" >>"$case.log"
    record $status "$2" "$case.log"
}
refused other-host "a certificate for another host is refused under Wine" \
    "the server's certificate is not for this host name" \
    "$authority/other.example.pem" "$authority/other.example-key.pem"
refused untrusted "a certificate of an authority nobody trusts is refused under Wine" \
    "the server's certificate is not signed by a trusted authority" \
    "$work/untrusted/localhost.pem" "$work/untrusted/localhost-key.pem"
stop_service

# --- 4. the GoogleTest programs of the cross build -------------------------------------------
while IFS= read -r reason; do
    [[ -n $reason ]] && echo "windows: not under Wine: $reason"
done <build/windows/tests/not-under-wine.txt
ctest --test-dir build/windows --output-on-failure -j 2 >"$work/ctest.log" 2>&1
status=$?
grep -E '^ *[0-9]+/[0-9]+ Test|tests passed' "$work/ctest.log" | sed 's/^/    /'
grep -E '^\[  FAILED  \]|Failure$|^ +(Which is|Expected|Value of|Actual)' "$work/ctest.log" >"$work/ctest.failures"
record $status "the GoogleTest programs under Wine (CTest)" "$work/ctest.failures"

echo "wine: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
