"""Keeps a build tree's precompiled headers in step with the headers they were made from.

A package upgrade replaces system headers with files that carry the package's own time, older
than the tree's precompiled header: make and Ninja see nothing newer and keep it, and clang then
refuses it ("has been modified since the precompiled header was built"), while GCC would use the
old content. So each precompiled header's compilation records what it read (every input file's
size and time, and the compiler's), and before every build a check compares the record with the
files as they are now. Any difference rewrites a header that every precompiled header includes,
which the build tools see as changed, so the precompiled headers are made again.

    pch_inputs.py record RECORD -- COMPILER ARGS...   run the compilation, then write RECORD
    pch_inputs.py check STAMP RECORD=DIRECTORY...     rewrite STAMP when a precompiled header
                                                      in DIRECTORY is out of date by its RECORD
"""

import os
import shutil
import sys
import time

# Outputs of a compilation that makes a precompiled header (clang's and GCC's).
PRECOMPILED_SUFFIXES = (".pch", ".gch")


def argument_after(arguments, flag):
    """The value of `flag VALUE` in a compiler's arguments, or None."""
    for index, argument in enumerate(arguments[:-1]):
        if argument == flag:
            return arguments[index + 1]
    return None


def depfile_inputs(text):
    """The files a make-style dependency file names after its first target's colon."""
    text = text.replace("\\\r\n", " ").replace("\\\n", " ")
    _, _, prerequisites = text.partition(": ")
    inputs, word, escaped = [], "", False
    for character in prerequisites:
        if escaped:
            word += character
            escaped = False
        elif character == "\\":
            escaped = True
        elif character.isspace():
            if word:
                inputs.append(word)
            word = ""
        else:
            word += character
    if word:
        inputs.append(word)
    return inputs


def fingerprint(path):
    """What a change of `path` changes: its size and time (the file it links to, if a link)."""
    status = os.stat(path)
    return f"{status.st_mtime_ns} {status.st_size}"


def record(record_path, command):
    status = os.spawnvp(os.P_WAIT, command[0], command)
    output = argument_after(command, "-o")
    depfile = argument_after(command, "-MF")
    if status != 0 or not output or not output.endswith(PRECOMPILED_SUFFIXES) or not depfile:
        return status
    with open(depfile, encoding="utf-8", errors="surrogateescape") as dependencies:
        inputs = depfile_inputs(dependencies.read())
    compiler = os.path.realpath(shutil.which(command[0]) or command[0])
    lines = [f"{fingerprint(path)} {os.path.abspath(path)}" for path in [compiler, *inputs]]
    temporary = f"{record_path}.new"
    os.makedirs(os.path.dirname(record_path), exist_ok=True)
    with open(temporary, "w", encoding="utf-8", errors="surrogateescape") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(temporary, record_path)
    return status


def precompiled_headers(directory):
    """The precompiled headers a holder's DIRECTORY holds."""
    if not os.path.isdir(directory):
        return []
    return [os.path.join(directory, name) for name in os.listdir(directory)
            if name.endswith(PRECOMPILED_SUFFIXES)]


def first_change(record_path, directory):
    """Why the precompiled header of a holder is out of date, or None (also when it has not
    been made yet)."""
    try:
        with open(record_path, encoding="utf-8", errors="surrogateescape") as recorded:
            lines = recorded.read().splitlines()
    except FileNotFoundError:
        made = precompiled_headers(directory)
        return f"{made[0]} was made before its inputs were recorded" if made else None
    for line in lines:
        mtime, size, path = line.split(" ", 2)
        try:
            if fingerprint(path) != f"{mtime} {size}":
                return f"{path} changed"
        except OSError:
            return f"{path} is gone"
    return None


def check(stamp, holders):
    changes = []
    for holder in holders:
        record_path, _, directory = holder.partition("=")
        change = first_change(record_path, directory)
        if change:
            changes.append(change)
            # Gone, a holder that this build does not need is made again when one needs it,
            # rather than found out of date again by every build until then.
            for path in [record_path, *precompiled_headers(directory)]:
                if os.path.exists(path):
                    os.remove(path)
    if changes:
        with open(stamp, "w", encoding="utf-8", errors="surrogateescape") as out:
            # A new content each time: what hashes content (the compiler cache) must not take
            # the new stamp for an older one.
            out.write(f"// Precompiled headers made again at {time.time_ns()}: {changes[0]}\n")
    return 0


def main(arguments):
    if arguments[:1] == ["record"] and len(arguments) > 3 and arguments[2] == "--":
        return record(arguments[1], arguments[3:])
    if arguments[:1] == ["check"] and len(arguments) >= 2:
        return check(arguments[1], arguments[2:])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
