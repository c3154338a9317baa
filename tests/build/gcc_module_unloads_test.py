#!/usr/bin/env python3
"""The module built by GCC unloads, as the one built by clang does: a GCC tree of its own (kept
in the development tree's build directory, so that a second run builds only what changed)
builds the module, and kestrove-host plays an instance's life with it and must see the line
the module writes as it unloads.

    gcc_module_unloads_test.py SOURCE_DIR SCRATCH_TREE KESTROVE_HOST
"""

import os
import subprocess
import sys
import tempfile

UNLOAD_LINE = "Edif::SDK::~SDK() call."


def run(command, **options):
    finished = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, **options)
    if finished.returncode != 0:
        raise SystemExit("%s failed:\n%s" % (" ".join(command), finished.stdout[-4000:]))
    return finished.stdout


def main(arguments):
    source_dir, tree, host = arguments
    run(["cmake", "-S", source_dir, "-B", tree, "-G", "Ninja", "-DCMAKE_C_COMPILER=gcc",
         "-DCMAKE_CXX_COMPILER=g++", "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0",
         "-DKESTROVE_TESTS=OFF"])
    run(["cmake", "--build", tree, "--target", "KestroveGameAPI"])
    with tempfile.TemporaryDirectory(prefix="gcc-module-") as work:
        script = os.path.join(work, "life.game")
        with open(script, "w", encoding="utf-8") as game:
            game.write("create\ndestroy\n")
        transcript = run([host, "--trace", "--module",
                          os.path.join(tree, "module", "KestroveGameAPI.mfx"), script])
    if UNLOAD_LINE not in transcript:
        print("the GCC-built module did not unload: no %r in\n%s" % (UNLOAD_LINE, transcript),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
