#!/usr/bin/env python3
"""Packs the Windows module as a game author installs it.

  pack_windows_zip.py --module MFX --reference MD --install TXT --output ZIP [--strip TOOL]

The archive mirrors a Fusion installation: the object for the editor's
Extensions folder and for the runtime's Data/Runtime folder (the same file),
the reference and a short installation text. Entries carry a fixed date so
that the same build packs to the same bytes.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

FIXED_DATE = (2024, 1, 1, 0, 0, 0)


def entry(archive, name, data):
    info = zipfile.ZipInfo(name, date_time=FIXED_DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def stripped_module(module_path, strip_tool):
    # Symbols and debug sections are nearly half the file and mean nothing
    # to the loader; exports, relocations and resources stay as they are.
    if not strip_tool:
        with open(module_path, "rb") as module:
            return module.read()
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, os.path.basename(module_path))
        shutil.copyfile(module_path, copy)
        subprocess.run([strip_tool, "--strip-all", copy], check=True)
        with open(copy, "rb") as module:
            return module.read()


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--install", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--strip", help="the mingw strip program")
    options = parser.parse_args(arguments)

    for needed in (options.module, options.reference, options.install):
        if not os.path.isfile(needed):
            print("pack: %s is missing" % needed, file=sys.stderr)
            return 1
    module = stripped_module(options.module, options.strip)
    with open(options.reference, "rb") as reference:
        reference_text = reference.read()
    with open(options.install, "rb") as install:
        install_text = install.read()

    os.makedirs(os.path.dirname(os.path.abspath(options.output)), exist_ok=True)
    partial = options.output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        entry(archive, "INSTALL.txt", install_text)
        entry(archive, "Extensions/KestroveGameAPI.mfx", module)
        entry(archive, "Data/Runtime/KestroveGameAPI.mfx", module)
        entry(archive, "docs/reference.md", reference_text)
    os.replace(partial, options.output)
    print("pack: %s" % options.output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
