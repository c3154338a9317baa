#!/usr/bin/env python3
"""Checks that the layers of the tree point down only, by the #include lines of
every source file:

    platform <- sdk/document <- sdk <- extension <- services <- module
    md5 (alone) <- extension;  tools/host and tools/devserver on top

A file may include its own room and the rooms listed for it; windows.h only in
platform/windows. Prints each offending line and fails when there is one.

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
    "tools/devserver": {"platform", "md5"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def room_of(path):
    """The longest room name that `path` (relative, with /) lies in, or None."""
    best = None
    for room in MAY_INCLUDE:
        if path == room or path.startswith(room + "/"):
            if best is None or len(room) > len(best):
                best = room
    return best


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
        in_windows_platform = relative.startswith("platform/windows/")
        for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            bracket, target = match.groups()
            if bracket == "<":
                # The tools as well as the module: what needs Windows' own
                # calls goes behind the platform seam.
                if target.lower() == "windows.h" and not in_windows_platform:
                    faults.append(f"{relative}:{number}: windows.h outside platform/windows")
                continue
            target_room = room_of(target)
            if target_room is None or target_room == room:
                continue
            if target_room not in MAY_INCLUDE[room]:
                faults.append(f"{relative}:{number}: {room}/ includes {target}")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
