#!/usr/bin/python3
"""Checks a built KestroveGameAPI.mfx as the Fusion runtime and Windows will see it.

  check_windows_module.py MODULE --document SHIPPED_JSON [--version X.Y.Z] [--base-url URL]
                          [--local]

One line per check ("ok: ..." or "FAIL: ..."); exit status 1 when any fails.
A module that passes here loads on a bare Windows: it is a 32-bit DLL, needs
no library that Windows lacks, offers the runtime its entry points by their
plain names and carries the definition document the framework reads.

The PE file is read with Debian's python3-pefile, installed for Debian's own
interpreter (/usr/bin/python3) whatever python3 comes first on the PATH.
"""

import argparse
import os
import sys

import pefile

EXPORTS = {
    "DllMain", "Initialize", "Free", "LoadObject", "UnloadObject", "GetInfos",
    "GetRunObjectInfos", "GetDependencies", "GetRunObjectDataSize", "CreateRunObject",
    "DestroyRunObject", "HandleRunObject", "PauseRunObject", "ContinueRunObject",
    "DarkEdif_Invalid_Parameter",
    # Not the runtime's: kestrove-host's info reads the module's version and address here.
    "KestroveBuildInfo",
}

# Libraries every Windows has. The compiler's own runtime (libstdc++-6,
# libgcc_s_*, libwinpthread-1) is deliberately absent: a game's players do not
# have it, so the module must carry it inside.
SYSTEM_LIBRARIES = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll",
    "oleaut32.dll", "shlwapi.dll", "ws2_32.dll", "mswsock.dll", "wsock32.dll", "crypt32.dll",
    "bcrypt.dll", "secur32.dll", "iphlpapi.dll", "dnsapi.dll", "ntdll.dll", "msvcrt.dll",
    "ucrtbase.dll", "version.dll", "winmm.dll", "rpcrt4.dll", "comctl32.dll", "comdlg32.dll",
    "winhttp.dll",  # the system's HTTP client, which carries https:// on Windows
}

# What finds this user's folders (the known folder LocalAppData), where a local build reads
# where its local service listens. The release module reads no setting of the machine it runs
# on, so it imports none of it.
USER_FOLDER_LIBRARIES = {"shell32.dll"}

MODULE_NAME = "KestroveGameAPI.mfx"
DOCUMENT_TYPE = "EDIF"
DOCUMENT_NUMBER = 102

# The processors a file is built for: the machine field and the optional header's magic
# that go together, and how the checks name them.
MACHINES = {
    "i386": (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"], pefile.OPTIONAL_HEADER_MAGIC_PE,
             "PE32", "Intel 80386"),
    "amd64": (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"],
              pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS, "PE32+", "x86-64"),
}


def is_system_library(name):
    lowered = name.lower()
    return lowered in SYSTEM_LIBRARIES or lowered.startswith("api-ms-win-")


# --- what the loader and the runtime see, read with pefile ------------------------

def read_image(path):
    """The image with the tables the checks read; raises OSError or pefile.PEFormatError."""
    image = pefile.PE(path, fast_load=True)
    image.parse_data_directories(directories=[
        pefile.DIRECTORY_ENTRY[name] for name in (
            "IMAGE_DIRECTORY_ENTRY_EXPORT", "IMAGE_DIRECTORY_ENTRY_IMPORT",
            "IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT", "IMAGE_DIRECTORY_ENTRY_RESOURCE")])
    return image


def is_built_for(image, machine):
    number, magic = MACHINES[machine][:2]
    return image.FILE_HEADER.Machine == number and image.OPTIONAL_HEADER.Magic == magic


def exported_names(image):
    directory = getattr(image, "DIRECTORY_ENTRY_EXPORT", None)
    if directory is None:
        return []
    return [symbol.name.decode("latin-1") for symbol in directory.symbols if symbol.name]


def imported_libraries(image):
    """Names of the libraries the loader must find, plain imports first."""
    entries = (getattr(image, "DIRECTORY_ENTRY_IMPORT", []) +
               getattr(image, "DIRECTORY_ENTRY_DELAY_IMPORT", []))
    return [entry.dll.decode("latin-1") for entry in entries]


def resources(image):
    """Every resource as {(type, name): [bytes per language]}.

    Types and names are ints for numbered entries and texts for named ones,
    as the resource tree stores them.
    """
    def key(entry):
        return str(entry.name) if entry.name is not None else entry.id

    def below(node):
        directory = getattr(node, "directory", None)
        return directory.entries if directory is not None else []

    root = getattr(image, "DIRECTORY_ENTRY_RESOURCE", None)
    found = {}
    for kind in root.entries if root is not None else []:
        for name in below(kind):
            for language in below(name):
                data = getattr(language, "data", None)
                if data is not None:
                    found.setdefault((key(kind), key(name)), []).append(
                        image.get_data(data.struct.OffsetToData, data.struct.Size))
    return found


# --- the checks: each gives (passed, label, detail) -----------------------------------

def check_image(image, machine="i386", dll=True):
    # pefile reads what it can of a damaged file and says what it could not;
    # the loader would refuse such a file.
    damage = image.get_warnings()
    kind = "%s %s for %s" % (MACHINES[machine][2], "DLL" if dll else "program",
                             MACHINES[machine][3])
    built_right = is_built_for(image, machine) and image.is_dll() == dll
    return (built_right and not damage, "image",
            "damaged: " + "; ".join(damage[:3]) if damage else
            kind if built_right else
            "machine 0x%04x, optional header 0x%04x, DLL flag %s, expected %s" %
            (image.FILE_HEADER.Machine, image.OPTIONAL_HEADER.Magic, image.is_dll(), kind))


def check_imports(image):
    libraries = imported_libraries(image)
    foreign = [name for name in libraries if not is_system_library(name)]
    return (not foreign, "imports",
            "only system libraries: " + ", ".join(libraries) if not foreign else
            "libraries Windows does not ship: " + ", ".join(foreign))


def check_reads_nothing(image):
    found = [name for name in imported_libraries(image)
             if name.lower() in USER_FOLDER_LIBRARIES]
    return (not found, "reads nothing",
            "imports nothing that finds this user's folders" if not found else
            "imports %s, which finds this user's folders" % ", ".join(found))


def check_exports(image, wanted=EXPORTS):
    """Exactly the WANTED names, each once and by its plain name."""
    names = exported_names(image)
    duplicates = sorted({name for name in names if names.count(name) > 1})
    missing = sorted(set(wanted) - set(names))
    extra = sorted(set(names) - set(wanted))
    if not (duplicates or missing or extra):
        return True, "exports", "the %d entry points, undecorated" % len(wanted)
    return False, "exports", "; ".join(part for part in (
        "missing " + ", ".join(missing) if missing else "",
        "unexpected " + ", ".join(extra) if extra else "",
        "duplicated " + ", ".join(duplicates) if duplicates else "") if part)


def check_exports_include(image, wanted):
    """At least the WANTED names: what other files look up in a program."""
    names = exported_names(image)
    missing = sorted(set(wanted) - set(names))
    return (not missing, "exports",
            "exports " + ", ".join(names) if not missing else "missing " + ", ".join(missing))


def check_document(image, document_path):
    try:
        with open(document_path, "rb") as shipped:
            expected = shipped.read()
    except OSError as problem:
        return False, "document", "cannot read %s: %s" % (document_path, problem)
    embedded = resources(image).get((DOCUMENT_TYPE, DOCUMENT_NUMBER))
    if embedded is None:
        return False, "document", "no resource %s %d" % (DOCUMENT_TYPE, DOCUMENT_NUMBER)
    if len(embedded) != 1 or embedded[0] != expected:
        return (False, "document", "resource %s %d differs from %s (%d bytes against %d)" %
                (DOCUMENT_TYPE, DOCUMENT_NUMBER, document_path, len(embedded[0]), len(expected)))
    return (True, "document", "resource %s %d equals the shipped document (%d bytes)" %
            (DOCUMENT_TYPE, DOCUMENT_NUMBER, len(expected)))


def version_strings(image):
    """The string tables of the version block, {name: text}."""
    found = {}
    for file_info in getattr(image, "FileInfo", []):
        for block in file_info:
            for table in getattr(block, "StringTable", []):
                for name, text in table.entries.items():
                    found[name.decode("utf-8", "replace")] = text.decode("utf-8", "replace")
    return found


def check_version(image, release=None, name=MODULE_NAME):
    """The version block names the file (NAME) and, when given, the release, field by field:
    a version that merely contains the release ("11.0.0") is another one."""
    wanted = {"OriginalFilename": name}
    if release:
        wanted.update(FileVersion=release, ProductVersion=release)
    found = version_strings(image)
    wrong = ["%s %s" % (name, '"%s"' % found[name] if name in found else "missing")
             for name, text in wanted.items() if found.get(name) != text]
    label = "version block naming " + " and ".join([name] + ([release] if release else []))
    return not wrong, "version", "no %s (%s)" % (label, ", ".join(wrong)) if wrong else label


def check_address(image, base_url):
    """The version block's description names the address the module talks to, so that a
    module for a local service can be told apart from the public one once installed: all
    of them are KestroveGameAPI.mfx."""
    described = version_strings(image).get("FileDescription")
    named = described is not None and described.endswith(" for " + base_url)
    return (named, "address",
            "the description names %s" % base_url if named else
            "the description %s does not end with \"for %s\"" %
            ('"%s"' % described if described is not None else "is missing and", base_url))


def opened(path):
    """(image, None), or (None, the failed image check) when the file is no PE image."""
    try:
        return read_image(path), None
    except (OSError, pefile.PEFormatError) as problem:
        return None, (False, "image", "%s: %s" % (path, problem))


def check(module_path, document_path, release=None, base_url=None, local=False):
    """Every check of the module, in order; the address one when BASE_URL is given. A LOCAL
    module, built for a local service, may read where that service listens."""
    image, unreadable = opened(module_path)
    if image is None:
        return [unreadable]
    checks = [check_image(image), check_imports(image), check_exports(image),
              check_document(image, document_path), check_version(image, release)]
    if not local:
        checks.append(check_reads_nothing(image))
    if base_url is not None:
        checks.append(check_address(image, base_url))
    return checks


def check_program(path, machine, exports=(), release=None):
    """A program that runs on a bare Windows: built for MACHINE, needing only Windows'
    libraries, and exporting at least EXPORTS; with RELEASE, carrying a version block that
    names it (by its file name) and the release."""
    image, unreadable = opened(path)
    if image is None:
        return [unreadable]
    checks = [check_image(image, machine, dll=False), check_imports(image),
              check_exports_include(image, exports)]
    if release is not None:
        checks.append(check_version(image, release, os.path.basename(path)))
    return checks


def report(results):
    """The checks as "ok: LABEL: DETAIL" / "FAIL: LABEL: DETAIL" lines."""
    return "".join("%s: %s: %s\n" % ("ok" if passed else "FAIL", label, detail)
                   for passed, label, detail in results)


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module")
    parser.add_argument("--document", required=True, help="the shipped definition document")
    parser.add_argument("--version", help="the release the version block must name")
    parser.add_argument("--base-url", help="the address the version block must name")
    parser.add_argument("--local", action="store_true",
                        help="a module built for a local service, which may read its address")
    options = parser.parse_args(arguments)
    results = check(options.module, options.document, options.version, options.base_url,
                    options.local)
    print(report(results), end="")
    return 0 if all(passed for passed, _, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
