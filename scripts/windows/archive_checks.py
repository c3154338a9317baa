"""Checks of the release archive as a game author unpacks it into a Fusion installation.

Each check gives the list of what is wrong, empty when the archive passes.
"""

import zipfile

MODULE_ENTRIES = ("Extensions/KestroveGameAPI.mfx", "Data/Runtime/KestroveGameAPI.mfx")


def installed_layout_problems(archive_path, reference_path, install_path):
    """The module for the editor and for the runtime (the same file), the reference and
    the installation notes as the tree holds them, and nothing else."""
    copies = {"docs/reference.md": reference_path, "INSTALL.txt": install_path}
    try:
        with zipfile.ZipFile(archive_path) as archive:
            names = set(archive.namelist())
            if names != set(MODULE_ENTRIES) | set(copies):
                return ["entries: " + ", ".join(sorted(names))]
            problems = []
            if len({archive.read(name) for name in MODULE_ENTRIES}) != 1:
                problems.append("the two copies of the module differ")
            for name, source in copies.items():
                with open(source, "rb") as original:
                    if archive.read(name) != original.read():
                        problems.append(name + " differs from " + source)
            return problems
    except (OSError, zipfile.BadZipFile) as problem:
        return ["%s: %s" % (archive_path, problem)]


def address_problems(archive_path, base_url):
    """An archive of a module built for another address than the public service's says so
    in its INSTALL.txt, so that nobody ships it by mistake."""
    try:
        with zipfile.ZipFile(archive_path) as archive:
            install = archive.read("INSTALL.txt").decode()
    except (OSError, KeyError, UnicodeDecodeError, zipfile.BadZipFile) as problem:
        return ["%s: %s" % (archive_path, problem)]
    if "the service at %s, not the public" % base_url in install:
        return []
    return ["INSTALL.txt does not name %s:" % base_url, install]


def read_entry(archive_path, name):
    """One entry's bytes, or None when the archive cannot be read or lacks it."""
    try:
        with zipfile.ZipFile(archive_path) as archive:
            return archive.read(name)
    except (OSError, KeyError, zipfile.BadZipFile):
        return None
