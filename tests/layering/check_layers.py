#!/usr/bin/env python3
"""Checks that the layers of the tree point down only, by the #include lines of
every source file:

    platform <- sdk/document <- sdk <- extension <- services <- module
    md5 (alone) <- extension;  tools/host and tools/devserver on top

    tools/devserver in parts:  base <- store <- api, dev <- server;
    digest <- api (the MD5 of the signature check)

A file may include its own room and the rooms listed for it; windows.h only in
platform/windows, and in the local service's Windows sides (NAME_windows.cpp of
its parts). In tools/devserver, the outside libraries stay in their parts (no
HTTP in the store, nettle and CNG only in digest), and nothing includes the
module's md5/: the local service checks signatures with an MD5 of its own, so
that a fault in the module's digest shows as invalid signatures instead of
being repeated on both sides. Prints each offending line and fails when there
is one.

    check_layers.py SOURCE_DIR
"""
import pathlib
import re
import sys

# Room -> the rooms its files may include besides their own.
MAY_INCLUDE = {
    "platform": set(),
    "md5": set(),
    "sdk/document": {"platform"},
    "sdk": {"platform", "sdk/document"},
    "extension": {"platform", "md5", "sdk", "sdk/document"},
    "services": {"platform", "md5", "sdk", "sdk/document", "extension"},
    "module": {"platform", "sdk", "extension", "services"},
    # The tools read the document and drive the module through its exports;
    # neither needs the client.
    "tools/host": {"platform", "sdk", "sdk/document"},
    # The parts of kestrove-devserver: the store knows no HTTP, the API no
    # dashboard. A file outside the parts includes none of them.
    "tools/devserver": set(),
    "tools/devserver/base": set(),
    "tools/devserver/digest": set(),
    "tools/devserver/store": {"platform", "tools/devserver/base"},
    "tools/devserver/api": {
        "platform", "tools/devserver/base", "tools/devserver/digest", "tools/devserver/store"},
    "tools/devserver/dev": {"platform", "tools/devserver/base", "tools/devserver/store"},
    "tools/devserver/server": {
        "platform", "tools/devserver/base", "tools/devserver/store", "tools/devserver/api",
        "tools/devserver/dev"},
}

# Outside libraries of the local service, by the header (or folder of
# headers) that names them, with the parts that may include them.
DEVSERVER_LIBRARIES = {
    "httplib.h": {"tools/devserver/dev", "tools/devserver/server"},
    "sqlite3.h": {"tools/devserver/store"},
    "nettle/": {"tools/devserver/digest"},
    "bcrypt.h": {"tools/devserver/digest"},
}


def may_include_windows_h(relative):
    """The module's seam to Windows, and each system side of the local service's parts."""
    return relative.startswith("platform/windows/") or (
        relative.startswith("tools/devserver/") and relative.endswith("_windows.cpp"))

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(path):
    """The longest room name that `path` (relative, with /) lies in, or None."""
    best = None
    for room in MAY_INCLUDE:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


def devserver_fault(room, target):
    """Why a part of tools/devserver may not include `target`, or None."""
    if not room.startswith("tools/devserver"):
        return None
    if target.startswith("md5/"):
        return (f"{room}/ includes {target}: the local service checks signatures with "
                "nettle's MD5 (tools/devserver/digest), never with the module's own")
    for library, parts in DEVSERVER_LIBRARIES.items():
        named = target.startswith(library) if library.endswith("/") else target == library
        if named and room not in parts:
            return f"{room}/ includes <{target}>, which only {', '.join(sorted(parts))} may"
    return None


def include_fault(relative, room, bracket, target):
    """Why the file `relative` of `room` may not include `target`, or None."""
    if fault := devserver_fault(room, target):
        return fault
    if bracket == "<":
        # The tools as well as the module: what needs Windows' own calls goes
        # behind the platform seam, or a Windows side of the local service.
        if target.lower() == "windows.h" and not may_include_windows_h(relative):
            return "windows.h outside platform/windows and the local service's Windows sides"
        return None
    target_room = room_of(target)
    if target_room is None or target_room == room or target_room in MAY_INCLUDE[room]:
        return None
    return f"{room}/ includes {target}"


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    faults = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        room = room_of(relative)
        if room is None:
            continue
        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                fault = include_fault(relative, room, *match.groups())
                if fault:
                    faults.append(f"{relative}:{number}: {fault}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
