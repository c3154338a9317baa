#!/usr/bin/env python3
"""Packs the Windows module as a game author installs it.

  pack_windows_zip.py --module MFX --reference MD --install TXT --output-dir DIR
                      --version X.Y.Z --base-url URL --public-url URL [--strip TOOL]

The archive mirrors a Fusion installation: the object for the editor's
Extensions folder and for the runtime's Data/Runtime folder (the same file),
the reference and a short installation text. Entries carry a fixed date so
that the same build packs to the same bytes.

The archive is DIR/KestroveGameAPI-X.Y.Z-windows.zip for a module built for
the public service. A module built for another address is no use to a
player, so its archive names the address, both in its file name
(KestroveGameAPI-X.Y.Z-windows-127.0.0.1-8080.zip) and in its INSTALL.txt.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

FIXED_DATE = (2024, 1, 1, 0, 0, 0)

# The sentence of INSTALL.txt that says which service the module talks to.
PUBLIC_SERVICE = "the public Kestrove service"


def archive_name(version, base_url, public_url):
    name = "KestroveGameAPI-%s-windows" % version
    if base_url != public_url:
        address = re.sub(r"^http://", "", base_url)
        name += "-" + re.sub(r"[^A-Za-z0-9.-]+", "-", address)
    return name + ".zip"


def install_text_for(text, base_url, public_url):
    """INSTALL.txt as shipped, or None when it lacks the sentence to change."""
    if base_url == public_url:
        return text
    if PUBLIC_SERVICE.encode() not in text:
        return None
    return text.replace(PUBLIC_SERVICE.encode(), (
        "the service at %s, not the public Kestrove service; build the\n"
        "object again for the public service before you ship a game" % base_url).encode())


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
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--base-url", required=True, help="the address the module talks to")
    parser.add_argument("--public-url", required=True, help="the public service's address")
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
        install_text = install_text_for(install.read(), options.base_url, options.public_url)
    if install_text is None:
        print("pack: %s does not say \"%s\", which names the address" %
              (options.install, PUBLIC_SERVICE), file=sys.stderr)
        return 1

    os.makedirs(options.output_dir, exist_ok=True)
    output = os.path.join(options.output_dir,
                          archive_name(options.version, options.base_url, options.public_url))
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        entry(archive, "INSTALL.txt", install_text)
        entry(archive, "Extensions/KestroveGameAPI.mfx", module)
        entry(archive, "Data/Runtime/KestroveGameAPI.mfx", module)
        entry(archive, "docs/reference.md", reference_text)
    os.replace(partial, output)
    print("pack: %s" % output)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
