#!/usr/bin/env bash
# Checks the cross-built Windows files (scripts/build-windows.sh makes them):
# the module as built and as packed is a 32-bit DLL that needs only Windows'
# own libraries, exports the runtime's fifteen names (and its build information)
# undecorated, carries the shipped definition document as resource "EDIF" 102
# and the project's version in its version block; kestrove-host.exe
# runs without mingw's DLLs; the archive has the installed layout. The checker
# itself is shown faulty modules first, so that a check which passes
# everything cannot go unnoticed.
#   scripts/check-windows-module.sh [BUILD_DIR]    (default build/windows)
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/windows}
module=$build/module/KestroveGameAPI.mfx
document=$build/resources/KestroveGameAPI.json
host=$build/tools/host/kestrove-host.exe
version=$(sed -n 's/^KESTROVE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")
archive=dist/KestroveGameAPI-$version-windows.zip
checker=scripts/check_windows_module.py
# Debian's interpreter, which has Debian's python3-pefile, whatever python3
# comes first on the PATH.
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
record() {  # record RESULT LABEL [DETAIL FILE]
    if [[ $1 -eq 0 ]]; then
        passed=$((passed + 1))
        echo "windows: ok: $2"
    else
        failed=$((failed + 1))
        echo "windows: FAIL: $2"
        [[ -n ${3:-} && -s $3 ]] && sed 's/^/    /' "$3"
    fi
}

# --- the checker refuses what it must refuse -----------------------------------
cc=i686-w64-mingw32-gcc-posix
cxx=i686-w64-mingw32-g++-posix
cat >"$work/entry_points.c" <<'EOF'
#include <windows.h>
#define ENTRY(name, ...) __declspec(dllexport) int __stdcall name(__VA_ARGS__) { return 0; }
ENTRY(Initialize, void* a, int b) ENTRY(Free, void* a) ENTRY(LoadObject, void* a, void* b, void* c, int d)
ENTRY(UnloadObject, void* a, void* b, int c) ENTRY(GetInfos, int a)
ENTRY(GetRunObjectInfos, void* a, void* b) ENTRY(GetDependencies, void)
ENTRY(GetRunObjectDataSize, void* a, void* b) ENTRY(CreateRunObject, void* a, void* b, void* c)
ENTRY(DestroyRunObject, void* a, int b) ENTRY(HandleRunObject, void* a)
ENTRY(PauseRunObject, void* a) ENTRY(ContinueRunObject, void* a)
__declspec(dllexport) void DarkEdif_Invalid_Parameter(void) {}
EOF
cat >"$work/needs_libstdcxx.cpp" <<'EOF'
#include <string>
extern "C" __declspec(dllexport) int Size(const char* text) { return static_cast<int>(std::string(text).size()); }
EOF
# Without a definition file the stdcall names keep their decoration
# ("Initialize@8"); the C++ runtime linked as a DLL is a library players lack.
$cc -shared -o "$work/decorated.mfx" "$work/entry_points.c" 2>"$work/build.log" &&
    $cxx -shared -o "$work/libstdcxx.mfx" "$work/needs_libstdcxx.cpp" 2>>"$work/build.log"
record $? "faulty fixtures build" "$work/build.log"
expect_refusal() {  # expect_refusal LABEL MODULE DOCUMENT CHECK
    "$python" "$checker" "$2" --document "$3" >"$work/refusal.log" 2>&1
    local status=$?
    [[ $status -ne 0 ]] && grep -q "^FAIL: $4:" "$work/refusal.log"
    record $? "checker refuses $1" "$work/refusal.log"
}
expect_refusal "decorated exports" "$work/decorated.mfx" "$document" exports
expect_refusal "a module without the document" "$work/decorated.mfx" "$document" document
expect_refusal "an import of libstdc++" "$work/libstdcxx.mfx" "$document" imports
# One byte changed must be seen: a stale resource after a document edit.
python3 - "$document" "$work/changed.json" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[-2] ^= 0x01
open(sys.argv[2], "wb").write(bytes(data))
EOF
expect_refusal "a document that differs" "$module" "$work/changed.json" document
# A file cut short after its headers, as an interrupted copy leaves it.
head -c 4096 "$module" >"$work/truncated.mfx"
expect_refusal "a truncated module" "$work/truncated.mfx" "$document" image

# --- the module as built ------------------------------------------------------------
file -b "$module" >"$work/file.log" 2>&1
grep -q '^PE32 executable (DLL).*Intel 80386' "$work/file.log"
record $? "file(1) sees a PE32 DLL for Intel 80386" "$work/file.log"
"$python" "$checker" "$module" --document "$document" --version "$version" >"$work/module.log" 2>&1
record $? "built module: $(grep -c '^ok:' "$work/module.log") checks" "$work/module.log"

# --- the program that plays games under Wine -------------------------------------------
"$python" - "$host" >"$work/host.log" 2>&1 <<'EOF'
import sys
sys.path.insert(0, "scripts")
from check_windows_module import (exported_names, imported_libraries, is_pe32_i386,
                                  is_system_library, read_image)
image = read_image(sys.argv[1])
libraries = imported_libraries(image)
foreign = [name for name in libraries if not is_system_library(name)]
print("machine 0x%04x, PE32 %s, DLL %s, imports %s" % (
    image.FILE_HEADER.Machine, is_pe32_i386(image), image.is_dll(), ", ".join(libraries)))
# The module finds the host's observer among the program's exports; without
# it boxes and trace lines would never reach the transcripts.
exports = exported_names(image)
print("exports " + ", ".join(exports))
observed = "KestroveHostObserve" in exports
sys.exit(0 if is_pe32_i386(image) and not image.is_dll() and not foreign and observed else 1)
EOF
record $? "kestrove-host.exe: a 32-bit program needing only Windows' libraries, exporting its observer" \
    "$work/host.log"

# --- the archive as a game author unpacks it -------------------------------------------
python3 - "$archive" "$work/unpacked" >"$work/archive.log" 2>&1 <<'EOF'
import sys, zipfile
expected = {"INSTALL.txt", "Extensions/KestroveGameAPI.mfx", "Data/Runtime/KestroveGameAPI.mfx",
            "docs/reference.md"}
with zipfile.ZipFile(sys.argv[1]) as archive:
    names = set(archive.namelist())
    if names != expected:
        print("entries: " + ", ".join(sorted(names)))
        sys.exit(1)
    archive.extractall(sys.argv[2])
    if archive.read("Extensions/KestroveGameAPI.mfx") != archive.read(
            "Data/Runtime/KestroveGameAPI.mfx"):
        print("the two copies of the module differ")
        sys.exit(1)
    for name, source in (("docs/reference.md", "docs/reference.md"),
                         ("INSTALL.txt", "docs/INSTALL.txt")):
        if archive.read(name) != open(source, "rb").read():
            print(name + " differs from " + source)
            sys.exit(1)
EOF
record $? "archive holds the installed layout" "$work/archive.log"
if [[ -f $work/unpacked/Data/Runtime/KestroveGameAPI.mfx ]]; then
    "$python" "$checker" "$work/unpacked/Data/Runtime/KestroveGameAPI.mfx" --document "$document" \
        --version "$version" >"$work/packed.log" 2>&1
    record $? "packed module: $(grep -c '^ok:' "$work/packed.log") checks" "$work/packed.log"
fi

# An archive for another address than the public service's names it, in its
# file name and in its INSTALL.txt, so that nobody ships it by mistake.
public_url=$(sed -n 's/^KESTROVE_PUBLIC_URL:INTERNAL=//p' "$build/CMakeCache.txt")
python3 scripts/pack_windows_zip.py --module "$module" --base-url http://127.0.0.1:8080 \
    --public-url "$public_url" --version "$version" --reference docs/reference.md \
    --install docs/INSTALL.txt --output-dir "$work/local-dist" >"$work/local.log" 2>&1 &&
    python3 - "$work/local-dist/KestroveGameAPI-$version-windows-127.0.0.1-8080.zip" \
        >>"$work/local.log" 2>&1 <<'EOF'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    install = archive.read("INSTALL.txt").decode()
print(install[install.index("The service's address"):])
sys.exit(0 if "the service at http://127.0.0.1:8080, not the public" in install else 1)
EOF
record $? "an archive for http://127.0.0.1:8080 names it in its file name and INSTALL.txt" \
    "$work/local.log"

echo "windows: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
