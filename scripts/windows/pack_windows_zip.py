#!/usr/bin/env python3
"""Packs the Windows module as a game author installs it, or the developer kit.

  pack_windows_zip.py --module MFX --reference MD --install TXT --output-dir DIR
                      --version X.Y.Z --base-url URL --public-url URL [--strip TOOL]
                      [--devkit --devserver EXE --host EXE --seed JSON --game GAME
                       --kit-files DIR --guide MD --service-guide MD [--strip-64 TOOL]]

The archive mirrors a Fusion installation: the object for the editor's
Extensions folder and for the runtime's Data/Runtime folder (the same file),
the reference and a short installation text. Entries carry a fixed date so
that the same build packs to the same bytes, and every text (TEXT_SUFFIXES)
has the CR LF line ends of Windows' own tools (Notepad, cmd.exe).

The archive is DIR/KestroveGameAPI-X.Y.Z-windows.zip for a module built for
the public service. A module built for another address is no use to a
player, so its archive names the address, both in its file name
(KestroveGameAPI-X.Y.Z-windows-127.0.0.1-8080.zip) and in its INSTALL.txt.

With --devkit the archive is the developer kit for Windows,
DIR/KestroveGameAPI-X.Y.Z-windows-devkit.zip: the local service and its start
script, the demo's seed and game, kestrove-host.exe, a short README, the texts
in docs/ (the installation notes, the reference, the guide with its
troubleshooting tables, and the local service's own guide), and the module for
the local service in a folder named after its address, holding exactly what is
copied into Fusion (kit_entries says what goes where).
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

# The words of INSTALL.txt that say which service the module talks to, and where the
# folders to copy into Fusion are.
PUBLIC_SERVICE = "the public Kestrove service."
THIS_ARCHIVES_FOLDERS = "the folders Extensions and Data of this archive"

# The module as Fusion's editor and its runtime load it, in an archive or a kit's folder.
MODULE_ENTRIES = ("Extensions/KestroveGameAPI.mfx", "Data/Runtime/KestroveGameAPI.mfx")

# The kit's own texts, files of --kit-files; the kit's other files are named by options.
KIT_TEXTS = ("README-devkit.txt", "start-local-service.cmd")

# Entries that are texts, by the end of their names.
TEXT_SUFFIXES = (".txt", ".md", ".json", ".game", ".cmd")


def address_name(base_url):
    """The address as a file name holds it: 127.0.0.1-8080 for http://127.0.0.1:8080."""
    return re.sub(r"[^A-Za-z0-9.-]+", "-", re.sub(r"^http://", "", base_url))


def release_name(version):
    return "KestroveGameAPI-%s-windows.zip" % version


def archive_name(version, base_url, public_url):
    if base_url == public_url:
        return release_name(version)
    return "KestroveGameAPI-%s-windows-%s.zip" % (version, address_name(base_url))


def devkit_name(version):
    return "KestroveGameAPI-%s-windows-devkit.zip" % version


def local_module_folder(base_url):
    """The kit's folder of the module for BASE_URL, named after the address."""
    return "local-module-%s/" % address_name(base_url)


def windows_text(data):
    """Text with CR LF line ends, whichever ends it had."""
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def install_text_for(text, base_url, public_url, version, kit_folder=None):
    """INSTALL.txt as shipped, or None when it lacks the words to change: for a module
    built for another address than the public service's, the address and what to install
    before a game is built for players; in the kit, the folder of the module to copy."""
    changes = []
    if base_url != public_url:
        changes.append((PUBLIC_SERVICE, (
            "the service at %s, not the public Kestrove service (when that\n"
            "service runs on this machine and had to take another port, the port it\n"
            "took). Install the release archive, %s, in its place\n"
            "before you build a game for players." % (base_url, release_name(version)))))
    if kit_folder:
        changes.append((THIS_ARCHIVES_FOLDERS, "the folders Extensions and Data of the kit's\n"
                        "   folder " + kit_folder.rstrip("/")))
    for old, new in changes:
        if old.encode() not in text:
            return None
        text = text.replace(old.encode(), new.encode())
    return text


def entry(archive, name, data):
    if name.endswith(TEXT_SUFFIXES):
        data = windows_text(data)
    info = zipfile.ZipInfo(name, date_time=FIXED_DATE)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    archive.writestr(info, data)


def stripped(path, strip_tool):
    # Symbols and debug sections are nearly half the file (of a program, more) and mean
    # nothing to the loader; exports, relocations and resources stay as they are.
    if not strip_tool:
        return read(path)
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, os.path.basename(path))
        shutil.copyfile(path, copy)
        subprocess.run([strip_tool, "--strip-all", copy], check=True)
        return read(copy)


def installed_entries(module, reference_text, install_text):
    """The release archive's entries: the layout of a Fusion installation."""
    return dict({name: module for name in MODULE_ENTRIES},
                **{"INSTALL.txt": install_text, "docs/reference.md": reference_text})


def read(path):
    with open(path, "rb") as source:
        return source.read()


def kit_entries(options, module, install_text):
    """The developer kit's entries: its module's folder holds what is copied into Fusion,
    and docs/ what a game maker reads."""
    folder = local_module_folder(options.base_url)
    entries = {folder + name: module for name in MODULE_ENTRIES}
    for name in KIT_TEXTS:
        text = read(os.path.join(options.kit_files, name))
        entries[name] = text.replace(b"@VERSION@", options.version.encode())
    entries["kestrove-devserver.exe"] = stripped(options.devserver, options.strip_64)
    entries["kestrove-host.exe"] = stripped(options.host, options.strip)
    entries["seed-demo.json"] = read(options.seed)
    entries["demo.game"] = read(options.game)
    entries.update({"docs/INSTALL.txt": install_text,
                    "docs/reference.md": read(options.reference),
                    "docs/guide.md": read(options.guide),
                    "docs/devserver.md": read(options.service_guide)})
    return entries


def write_archive(output, entries):
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, data in entries.items():
            entry(archive, name, data)
    os.replace(partial, output)
    print("pack: %s" % output)


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module", required=True)
    parser.add_argument("--reference", required=True)
    parser.add_argument("--install", required=True)
    parser.add_argument("--output-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--base-url", required=True, help="the address the module talks to")
    parser.add_argument("--public-url", required=True, help="the public service's address")
    parser.add_argument("--strip", help="the mingw strip program of 32-bit files")
    kit = parser.add_argument_group("the developer kit")
    kit.add_argument("--devkit", action="store_true", help="pack the developer kit")
    kit.add_argument("--devserver", help="kestrove-devserver.exe (64-bit)")
    kit.add_argument("--host", help="kestrove-host.exe (32-bit)")
    kit.add_argument("--seed", help="the demo's seed")
    kit.add_argument("--game", help="the demo's game script")
    kit.add_argument("--kit-files", help="the folder of the kit's own texts")
    kit.add_argument("--guide", help="the guide to a whole game, with its troubleshooting "
                     "tables (docs/guide.md)")
    kit.add_argument("--service-guide", help="the local service's guide "
                     "(tools/devserver/README.md)")
    kit.add_argument("--strip-64", help="the mingw strip program of 64-bit files")
    options = parser.parse_args(arguments)

    needed = [options.module, options.reference, options.install]
    if options.devkit:
        needed += [options.devserver, options.host, options.seed, options.game,
                   options.guide, options.service_guide] + [
            os.path.join(options.kit_files or "", name) for name in KIT_TEXTS]
    for path in needed:
        if not path or not os.path.isfile(path):
            print("pack: %s is missing" % (path or "a file of the kit"), file=sys.stderr)
            return 1
    kit_folder = local_module_folder(options.base_url) if options.devkit else None
    install_text = install_text_for(read(options.install), options.base_url,
                                    options.public_url, options.version, kit_folder)
    if install_text is None:
        print("pack: %s does not say \"%s\" and \"%s\", which the packer changes" %
              (options.install, PUBLIC_SERVICE, THIS_ARCHIVES_FOLDERS), file=sys.stderr)
        return 1
    module = stripped(options.module, options.strip)

    os.makedirs(options.output_dir, exist_ok=True)
    if options.devkit:
        write_archive(os.path.join(options.output_dir, devkit_name(options.version)),
                      kit_entries(options, module, install_text))
    else:
        write_archive(os.path.join(options.output_dir, archive_name(
            options.version, options.base_url, options.public_url)),
            installed_entries(module, read(options.reference), install_text))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
