#!/usr/bin/env python3
"""A precompiled header made from a header that is then replaced by a package upgrade: other
content, an older time than the tree's files, which no build tool takes for a change. The next
build after an edit of the program must succeed and use the new content (clang refused the old
precompiled header, GCC would have used its old content).

    stale_precompiled_header_test.py SOURCE_DIR C++_COMPILER GENERATOR
"""

import os
import shutil
import subprocess
import sys
import tempfile

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pch_fixture")
# What dpkg gives a file it unpacks: the time the package was made, long before the build.
PACKAGE_TIME = 1577836800  # 2020-01-01


def run(command, **options):
    finished = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, **options)
    if finished.returncode != 0:
        raise SystemExit("%s failed:\n%s" % (" ".join(command), finished.stdout))
    return finished.stdout


def install_header(headers, value, mtime=None):
    path = os.path.join(headers, "fixture_value.h")
    temporary = path + ".new"
    with open(temporary, "w", encoding="utf-8") as header:
        header.write("#define FIXTURE_VALUE %d\n" % value)
    if mtime is not None:
        os.utime(temporary, (mtime, mtime))
    # As dpkg does: a new file renamed over the old one.
    os.replace(temporary, path)


def built_value(tree):
    run(["cmake", "--build", tree])
    return run([os.path.join(tree, "shows_value")]).strip()


def main(arguments):
    source_dir, compiler, generator = arguments
    with tempfile.TemporaryDirectory(prefix="stale-pch-") as work:
        headers, tree = os.path.join(work, "include"), os.path.join(work, "tree")
        sources = os.path.join(work, "sources")
        shutil.copytree(FIXTURE, sources)
        os.mkdir(headers)
        install_header(headers, 1)
        run(["cmake", "-S", sources, "-B", tree, "-G", generator,
             "-DCMAKE_CXX_COMPILER=" + compiler, "-DKESTROVE_SOURCE_DIR=" + source_dir,
             "-DFIXTURE_HEADERS=" + headers])
        faults = []
        steps = [("first build", 1, None),
                 ("same content, an older time", 1, PACKAGE_TIME),
                 ("other content, an older time", 2, PACKAGE_TIME - 86400)]
        for name, value, mtime in steps:
            if mtime is not None:
                install_header(headers, value, mtime)
                # The developer's own edit, which makes the build compile with the header.
                os.utime(os.path.join(sources, "main.cpp"))
            shown = built_value(tree)
            if shown != str(value):
                faults.append("%s: the program shows %s, not %d" % (name, shown, value))
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
