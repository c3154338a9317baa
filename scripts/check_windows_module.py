#!/usr/bin/python3
"""Checks a built KestroveGameAPI.mfx as the Fusion runtime and Windows will see it.

  check_windows_module.py MODULE --document SHIPPED_JSON [--version X.Y.Z]

One line per check ("ok: ..." or "FAIL: ..."); exit status 1 when any fails.
A module that passes here loads on a bare Windows: it is a 32-bit DLL, needs
no library that Windows lacks, offers the runtime its entry points by their
plain names and carries the definition document the framework reads.

The PE file is read with Debian's python3-pefile, installed for Debian's own
interpreter (/usr/bin/python3) whatever python3 comes first on the PATH.
"""

import argparse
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

DOCUMENT_TYPE = "EDIF"
DOCUMENT_NUMBER = 102
VERSION_NUMBER = 1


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


def is_pe32_i386(image):
    return (image.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"] and
            image.OPTIONAL_HEADER.Magic == pefile.OPTIONAL_HEADER_MAGIC_PE)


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


# --- the checks ---------------------------------------------------------------------

def check(module_path, document_path, release=None):
    """Yields (passed, label, detail) for every check."""
    try:
        image = read_image(module_path)
    except (OSError, pefile.PEFormatError) as problem:
        yield False, "image", "%s: %s" % (module_path, problem)
        return

    # pefile reads what it can of a damaged file and says what it could not;
    # the loader would refuse such a file.
    damage = image.get_warnings()
    pe32_dll = is_pe32_i386(image) and image.is_dll()
    yield (pe32_dll and not damage, "image",
           "damaged: " + "; ".join(damage[:3]) if damage else
           "PE32 DLL for Intel 80386" if pe32_dll else
           "machine 0x%04x, optional header 0x%04x, DLL flag %s" %
           (image.FILE_HEADER.Machine, image.OPTIONAL_HEADER.Magic, image.is_dll()))

    libraries = imported_libraries(image)
    foreign = [name for name in libraries if not is_system_library(name)]
    yield (not foreign, "imports",
           "only system libraries: " + ", ".join(libraries) if not foreign else
           "libraries Windows does not ship: " + ", ".join(foreign))

    names = exported_names(image)
    duplicates = sorted({name for name in names if names.count(name) > 1})
    missing = sorted(EXPORTS - set(names))
    extra = sorted(set(names) - EXPORTS)
    exports_ok = not (duplicates or missing or extra)
    detail = "the %d entry points, undecorated" % len(EXPORTS)
    if not exports_ok:
        detail = "; ".join(part for part in (
            "missing " + ", ".join(missing) if missing else "",
            "unexpected " + ", ".join(extra) if extra else "",
            "duplicated " + ", ".join(duplicates) if duplicates else "") if part)
    yield exports_ok, "exports", detail

    try:
        with open(document_path, "rb") as shipped:
            expected = shipped.read()
    except OSError as problem:
        yield False, "document", "cannot read %s: %s" % (document_path, problem)
        return
    found = resources(image)
    embedded = found.get((DOCUMENT_TYPE, DOCUMENT_NUMBER))
    if embedded is None:
        yield False, "document", "no resource %s %d" % (DOCUMENT_TYPE, DOCUMENT_NUMBER)
    elif len(embedded) != 1 or embedded[0] != expected:
        yield (False, "document", "resource %s %d differs from %s (%d bytes against %d)" %
               (DOCUMENT_TYPE, DOCUMENT_NUMBER, document_path, len(embedded[0]), len(expected)))
    else:
        yield (True, "document", "resource %s %d equals the shipped document (%d bytes)" %
               (DOCUMENT_TYPE, DOCUMENT_NUMBER, len(expected)))

    version = found.get((pefile.RESOURCE_TYPE["RT_VERSION"], VERSION_NUMBER))
    wanted = ["KestroveGameAPI.mfx"] + ([release] if release else [])
    label = "version block naming " + " and ".join(wanted)
    named = version is not None and all(
        text.encode("utf-16-le") in version[0] for text in wanted)
    yield named, "version", label if named else "no " + label


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module")
    parser.add_argument("--document", required=True, help="the shipped definition document")
    parser.add_argument("--version", help="the release the version block must name")
    options = parser.parse_args(arguments)
    failed = 0
    for passed, label, detail in check(options.module, options.document, options.version):
        print("%s: %s: %s" % ("ok" if passed else "FAIL", label, detail))
        failed += 0 if passed else 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
