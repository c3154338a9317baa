"""Checks of the release archive as a game author unpacks it into a Fusion installation,
and of the developer kit as a game maker unpacks it on Windows.

Each check gives the list of what is wrong, empty when the archive passes.
"""

import re
import zipfile
from dataclasses import dataclass

from pack_windows_zip import local_module_folder

MODULE_ENTRIES = ("Extensions/KestroveGameAPI.mfx", "Data/Runtime/KestroveGameAPI.mfx")

# The developer kit: its files at the top, and its module's folder laid out as the release
# archive is, under a name that says which address the module talks to.
KIT_PROGRAMS = {"kestrove-devserver.exe": "amd64", "kestrove-host.exe": "i386"}
KIT_TEXTS = ("README-devkit.txt", "start-local-service.cmd")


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


def address_problems(archive_path, base_url, folder=""):
    """An archive of a module built for another address than the public service's says so
    in its INSTALL.txt (in FOLDER of the archive), so that nobody ships it by mistake."""
    try:
        with zipfile.ZipFile(archive_path) as archive:
            install = archive.read(folder + "INSTALL.txt").decode()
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
    seed: str       # paths of the files the kit carries unchanged
    game: str
    reference: str


def kit_entry_names(base_url):
    folder = local_module_folder(base_url)
    return ({folder + "INSTALL.txt", folder + "docs/reference.md"} |
            {folder + name for name in MODULE_ENTRIES} | set(KIT_PROGRAMS) | set(KIT_TEXTS) |
            {"seed-demo.json", "demo.game"})


def windows_text_problems(name, data):
    """A text for Windows programs (cmd.exe, Notepad): every line ends with CR LF."""
    if re.search(rb"(?<!\r)\n", data) or not data.endswith(b"\r\n"):
        return ["%s has a line that does not end with CR LF" % name]
    return []


# The port kestrove-devserver tries when it is given none.
SERVICE_DEFAULT_PORT = "8080"


def start_script_problems(script, base_url):
    """The start script runs the kit's service with the demo's seed on the port it tries by
    default (the kit's module's, which the module follows when the service leaves it for a
    free one), passes its own arguments on, and opens the dashboard where the service says
    it listens."""
    port = re.search(r":([0-9]+)$", base_url)
    problems = []
    if (port.group(1) if port else "80") != SERVICE_DEFAULT_PORT:
        problems.append("the kit's module talks to %s, but its service listens on port %s" %
                        (base_url, SERVICE_DEFAULT_PORT))
    text = script.decode("latin-1")
    command = next((line for line in text.splitlines()
                    if line.startswith("kestrove-devserver.exe ")), "")
    wanted = ("--seed seed-demo.json", "--address-file", "%*")
    problems += ["start-local-service.cmd does not run kestrove-devserver.exe with " + part
                 for part in wanted if part not in command]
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
            for name, source in (("seed-demo.json", sources.seed), ("demo.game", sources.game),
                                 (folder + "docs/reference.md", sources.reference)):
                with open(source, "rb") as original:
                    if archive.read(name) != original.read():
                        problems.append(name + " differs from " + source)
            for name in KIT_TEXTS:
                problems += windows_text_problems(name, archive.read(name))
            problems += start_script_problems(archive.read("start-local-service.cmd"),
                                              sources.base_url)
            readme = archive.read("README-devkit.txt").decode("utf-8", "replace")
            for part in (folder.rstrip("/"), sources.base_url):
                if part not in readme:
                    problems.append("README-devkit.txt does not name " + part)
    except (OSError, KeyError, zipfile.BadZipFile) as problem:
        return ["%s: %s" % (archive_path, problem)]
    return problems + address_problems(archive_path, sources.base_url, folder)
