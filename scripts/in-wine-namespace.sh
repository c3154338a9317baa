#!/usr/bin/env bash
# Runs COMMAND in a user namespace of its own whose binfmt_misc has qemu-i386 registered
# for 32-bit x86 ELF programs, so that 32-bit Wine runs on a kernel that runs no 32-bit
# code itself. Linux 6.7 and later give every user namespace its own binfmt_misc; the
# machine's own registrations are not touched.
#   scripts/in-wine-namespace.sh COMMAND [ARGS...]
#   scripts/in-wine-namespace.sh --check    exit 0 when it can run here; else one line on
#                                           standard error says why, and the status is 1
# The command's exit status is the script's; 125 with one line on standard error means
# the namespace could not be made.
set -uo pipefail

if [[ ${1:-} == --inside ]]; then
    shift
    # In the new namespace, as its root: a fresh binfmt_misc, mounted where programs look
    # for it; the mount is seen only in this mount namespace.
    mount_point=/proc/sys/fs/binfmt_misc
    if ! mount -t binfmt_misc binfmt_misc "$mount_point" 2>/dev/null; then
        echo "in-wine-namespace: this kernel gives no user namespace a binfmt_misc of its own" >&2
        exit 125
    fi
    qemu=$(command -v qemu-i386)
    # i386 ELF executables and shared objects; F opens the interpreter now, so that it
    # serves from any mount namespace.
    magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
    mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
    if ! printf ':kestrove-i386:M::%s:%s:%s:F' "$magic" "$mask" "$qemu" \
        >"$mount_point/register" 2>/dev/null; then
        echo "in-wine-namespace: qemu-i386 could not be registered for 32-bit programs" >&2
        exit 125
    fi
    export KESTROVE_WINE_NAMESPACE=1
    exec "$@"
fi

if ! command -v qemu-i386 >/dev/null 2>&1; then
    echo "in-wine-namespace: qemu-i386 is not installed (scripts/setup.sh --wine installs it)" >&2
    exit 125
fi
if ! command -v unshare >/dev/null 2>&1; then
    echo "in-wine-namespace: unshare is missing" >&2
    exit 125
fi
if [[ ${1:-} == --check ]]; then
    # A 32-bit x86 program of a few dozen bytes that only exits: it runs inside the
    # namespace exactly when Wine's 32-bit programs will.
    probe=$(mktemp)
    trap 'rm -f "$probe"' EXIT
    python3 - "$probe" <<'PYTHON'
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
PYTHON
    chmod +x "$probe"
    out=$(unshare --user --map-root-user --mount --fork "$0" --inside "$probe" 2>&1)
    status=$?
    if [[ $status -eq 125 || ( $status -ne 0 && -n $out ) ]]; then
        echo "$out" | tail -n 1 >&2
        exit 1
    elif [[ $status -ne 0 ]]; then
        echo "in-wine-namespace: qemu-i386 could not run a 32-bit program in the namespace" >&2
        exit 1
    fi
    exit 0
fi
if [[ $# -eq 0 ]]; then
    echo "usage: scripts/in-wine-namespace.sh COMMAND [ARGS...] | --check" >&2
    exit 2
fi
exec unshare --user --map-root-user --mount --fork "$0" --inside "$@"
