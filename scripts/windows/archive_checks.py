"""Checks of the release archive as a game author unpacks it into a Fusion installation,
and of the developer kit as a game maker unpacks it on Windows.

Each check gives the list of what is wrong, empty when the archive passes.
"""

import os
import re
import zipfile
from dataclasses import dataclass

from pack_windows_zip import KIT_TEXTS, MODULE_ENTRIES, TEXT_SUFFIXES, local_module_folder

# The developer kit: its files at the top, its texts to read in docs/, and its module's
# folder, under a name that says which address the module talks to, holding what is copied
# into Fusion.
KIT_PROGRAMS = {"kestrove-devserver.exe": "amd64", "kestrove-host.exe": "i386"}
# The kit's entries that are the project's files (relative to its folder) with Windows'
# line ends.
KIT_COPIES = {"seed-demo.json": "tools/devserver/seed-demo.json",
              "demo.game": "examples/demo.game",
              "docs/reference.md": "docs/reference.md",
              "docs/guide.md": "docs/guide.md",
              "docs/devserver.md": "tools/devserver/README.md"}
KIT_INSTALL = "docs/INSTALL.txt"
# What README-devkit.txt must point to: the texts of docs/.
KIT_DOCUMENTS = tuple(sorted(name for name in set(KIT_COPIES) | {KIT_INSTALL}
                             if name.startswith("docs/")))


def same_text(packed, source_path):
    """Whether PACKED is the text of the file SOURCE_PATH, whatever their line ends."""
    with open(source_path, "rb") as source:
        return packed.replace(b"\r\n", b"\n") == source.read().replace(b"\r\n", b"\n")


def is_windows_text(data):
    """Whether every line of DATA ends with CR LF, as Windows' own tools (cmd.exe, Notepad)
    read lines."""
    return data.endswith(b"\r\n") and not re.search(rb"(?<!\r)\n", data)


def windows_text_problems(archive):
    """Every text of the archive is a Windows text."""
    texts = [name for name in sorted(archive.namelist()) if name.endswith(TEXT_SUFFIXES)]
    return ["%s has a line that does not end with CR LF" % name for name in texts
            if not is_windows_text(archive.read(name))]


def installed_layout_problems(archive_path, reference_path, install_path):
    """The module for the editor and for the runtime (the same file), the reference and
    the installation notes as the tree holds them, as Windows texts, and nothing else."""
    copies = {"docs/reference.md": reference_path, "INSTALL.txt": install_path}
    try:
        with zipfile.ZipFile(archive_path) as archive:
            names = set(archive.namelist())
            if names != set(MODULE_ENTRIES) | set(copies):
                return ["entries: " + ", ".join(sorted(names))]
            problems = []
            if len({archive.read(name) for name in MODULE_ENTRIES}) != 1:
                problems.append("the two copies of the module differ")
            problems += [name + " differs from " + source for name, source in copies.items()
                         if not same_text(archive.read(name), source)]
            return problems + windows_text_problems(archive)
    except (OSError, zipfile.BadZipFile) as problem:
        return ["%s: %s" % (archive_path, problem)]


def address_problems(archive_path, base_url, install_name="INSTALL.txt"):
    """An archive of a module built for another address than the public service's says so
    in its installation notes (INSTALL_NAME), so that nobody ships it by mistake."""
    try:
        with zipfile.ZipFile(archive_path) as archive:
            install = archive.read(install_name).decode()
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


@dataclass(frozen=True)
class KitSources:
    """What the kit's files are made from."""
    base_url: str   # the address of the kit's local service and of its module
    root: str       # the project's folder, which holds the files of KIT_COPIES


def kit_entry_names(base_url):
    folder = local_module_folder(base_url)
    return ({folder + name for name in MODULE_ENTRIES} | set(KIT_PROGRAMS) | set(KIT_TEXTS) |
            set(KIT_COPIES) | {KIT_INSTALL})


# The port kestrove-devserver tries when it is given none.
SERVICE_DEFAULT_PORT = "8080"


def start_script_problems(script, base_url):
    """The start script runs the kit's service with the demo's seed on the port it tries by
    default (the kit's module's, which the module follows when the service leaves it for a
    free one), passes its own arguments on after its options, and opens the dashboard
    where the service says it listens."""
    port = re.search(r":([0-9]+)$", base_url)
    problems = []
    if (port.group(1) if port else "80") != SERVICE_DEFAULT_PORT:
        problems.append("the kit's module talks to %s, but its service listens on port %s" %
                        (base_url, SERVICE_DEFAULT_PORT))
    text = script.decode("latin-1")
    command = next((line for line in text.splitlines()
                    if line.startswith("kestrove-devserver.exe ")), "")
    wanted = ("--seed seed-demo.json", "--address-file")
    problems += ["start-local-service.cmd does not run kestrove-devserver.exe with " + part
                 for part in wanted if part not in command]
    # The service takes the last --db or --seed given: a user's options win when they
    # come after the script's own.
    if not command.rstrip().endswith(" %*"):
        problems.append("start-local-service.cmd does not end kestrove-devserver.exe's "
                        "options with its own arguments (%*)")
    if "--port" in command or "--try-port" in command:
        problems.append("start-local-service.cmd names a port, which --port given to it meets")
    if "/_dev/" not in text:
        problems.append("start-local-service.cmd does not open the dashboard")
    return problems


def devkit_layout_problems(archive_path, sources):
    """The kit's entries, each as it must be; the programs and the module inside it are
    PE files, for check_windows_module."""
    folder = local_module_folder(sources.base_url)
    try:
        with zipfile.ZipFile(archive_path) as archive:
            names = set(archive.namelist())
            wanted = kit_entry_names(sources.base_url)
            if names != wanted:
                return ["entries missing: " + ", ".join(sorted(wanted - names)) if wanted - names
                        else "entries not in the kit: " + ", ".join(sorted(names - wanted))]
            problems = []
            if len({archive.read(folder + name) for name in MODULE_ENTRIES}) != 1:
                problems.append("the two copies of the module differ")
            problems += ["%s differs from %s" % (name, source)
                         for name, source in KIT_COPIES.items()
                         if not same_text(archive.read(name),
                                          os.path.join(sources.root, source))]
            problems += windows_text_problems(archive)
            problems += start_script_problems(archive.read("start-local-service.cmd"),
                                              sources.base_url)
            readme = archive.read("README-devkit.txt").decode("utf-8", "replace")
            named = [folder.rstrip("/"), sources.base_url] + [
                document.replace("/", "\\") for document in KIT_DOCUMENTS]
            problems += ["README-devkit.txt does not name " + part for part in named
                         if part not in readme]
    except (OSError, KeyError, zipfile.BadZipFile) as problem:
        return ["%s: %s" % (archive_path, problem)]
    return problems + address_problems(archive_path, sources.base_url, KIT_INSTALL)
