#!/usr/bin/python3
"""The checks of the Windows files (scripts/windows/) shown one good file of each kind and a
table of faulty ones, all made here: each faulty file must be caught by the check it is
for, and the good one must pass every check."""

import contextlib
import io
import os
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "..", "scripts", "windows")]

import archive_checks  # noqa: E402
import check_windows_module  # noqa: E402
import cmake_cache  # noqa: E402
import pack_windows_zip  # noqa: E402
import pe_fixture  # noqa: E402
from results import Results  # noqa: E402

RELEASE = "1.0.0"
DOCUMENT = b'// KestroveGameAPI\n{"Identifier": "KGAP"}'
GOOD_VERSION = {"OriginalFilename": "KestroveGameAPI.mfx", "FileVersion": RELEASE,
                "ProductVersion": RELEASE}
OBSERVER = ("KestroveHostObserve",)


def module_image(libraries=("kernel32.dll", "winhttp.dll"), exported=None, document=DOCUMENT,
                 version=None, **kinds):
    resource = {(16, 1): pe_fixture.version_resource(version or GOOD_VERSION)}
    if document is not None:
        resource[("EDIF", 102)] = document
    return pe_fixture.image(libraries=libraries, resource=resource,
                            exported=sorted(check_windows_module.EXPORTS)
                            if exported is None else exported, **kinds)


def renamed(names, old, new):
    return sorted(new if name == old else name for name in names)


def version_with(**changes):
    return dict(GOOD_VERSION, **changes)


GOOD_MODULE = module_image()

# (what is wrong, the module's bytes, the checks that must fail)
MODULES = (
    ("nothing", GOOD_MODULE, set()),
    ("a foreign import", module_image(libraries=("kernel32.dll", "libstdc++-6.dll")),
     {"imports"}),
    ("decorated exports",
     module_image(exported=renamed(check_windows_module.EXPORTS, "Initialize", "Initialize@8")),
     {"exports"}),
    ("a missing export", module_image(exported=sorted(check_windows_module.EXPORTS - {"Free"})),
     {"exports"}),
    ("an extra export", module_image(exported=sorted(check_windows_module.EXPORTS | {"Extra"})),
     {"exports"}),
    ("a 64-bit module", module_image(machine=pe_fixture.AMD64), {"image"}),
    ("a program, not a DLL", module_image(dll=False), {"image"}),
    # Nothing past the headers can be read, so the tables are missing as well.
    ("a file cut short after its headers", GOOD_MODULE[:pe_fixture.FILE_ALIGNMENT + 64],
     {"image", "exports", "document", "version"}),
    ("no PE file at all", b"MZ but nothing more", {"image"}),
    ("no document", module_image(document=None), {"document"}),
    ("a document that differs by one byte", module_image(document=DOCUMENT[:-1] + b"!"),
     {"document"}),
    ("no version block", pe_fixture.image(exported=sorted(check_windows_module.EXPORTS),
                                          resource={("EDIF", 102): DOCUMENT}), {"version"}),
    ("a version block of another release", module_image(version=version_with(
        FileVersion="0.9.0", ProductVersion="0.9.0")), {"version"}),
    ("a version block whose version only contains the release", module_image(
        version=version_with(FileVersion="11.0.0", ProductVersion="11.0.0")), {"version"}),
    ("a version block without the product version", module_image(
        version={"OriginalFilename": "KestroveGameAPI.mfx", "FileVersion": RELEASE}),
     {"version"}),
    ("a version block naming another file", module_image(
        version=version_with(OriginalFilename="Other.mfx")), {"version"}),
    ("an import of the shell, which finds this user's folders",
     module_image(libraries=("kernel32.dll", "shell32.dll")), {"reads nothing"}),
)


def program_image(machine=pe_fixture.I386, dll=False, libraries=("kernel32.dll",),
                  exported=OBSERVER):
    return pe_fixture.image(machine=machine, dll=dll, libraries=libraries, exported=exported)


# (what is wrong, the program's bytes, the machine it must be for, the checks that must fail)
PROGRAMS = (
    ("nothing", program_image(), "i386", set()),
    ("nothing, for a 64-bit program", program_image(machine=pe_fixture.AMD64), "amd64", set()),
    ("a DLL, not a program", program_image(dll=True), "i386", {"image"}),
    ("a 64-bit program", program_image(machine=pe_fixture.AMD64), "i386", {"image"}),
    ("a 32-bit program where a 64-bit one is wanted", program_image(), "amd64", {"image"}),
    ("the compiler's runtime as a DLL",
     program_image(libraries=("kernel32.dll", "libgcc_s_dw2-1.dll")), "i386", {"imports"}),
    ("a 64-bit program needing mingw's C++ library", program_image(
        machine=pe_fixture.AMD64, libraries=("kernel32.dll", "libstdc++-6.dll")), "amd64",
     {"imports"}),
    ("no observer among its exports", program_image(exported=("Other",)), "i386", {"exports"}),
)

GOOD_PROGRAM_VERSION = {"OriginalFilename": "kestrove-host.exe", "FileVersion": RELEASE,
                        "ProductVersion": RELEASE}

# (what is wrong, the version block of kestrove-host.exe or None, the checks that must fail)
PROGRAM_VERSIONS = (
    ("nothing", GOOD_PROGRAM_VERSION, set()),
    ("no version block", None, {"version"}),
    ("another program's name",
     dict(GOOD_PROGRAM_VERSION, OriginalFilename="kestrove-devserver.exe"), {"version"}),
    ("another release", dict(GOOD_PROGRAM_VERSION, FileVersion="1.0.1"), {"version"}),
)

KIT_URL = "http://127.0.0.1:8080"

# (what is wrong, the version block's description, whether the address check passes)
DESCRIPTIONS = (
    ("nothing", "Kestrove game-services API for Fusion, for " + KIT_URL, True),
    ("another address", "Kestrove game-services API for Fusion, for http://api.example", False),
    ("a longer address that begins with it",
     "Kestrove game-services API for Fusion, for " + KIT_URL + "0", False),
    ("no address", "Kestrove game-services API for Fusion", False),
    ("no description", None, False),
)


class Folder(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.addCleanup(self.work.cleanup)

    def write(self, name, data):
        path = os.path.join(self.work.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
        return path

    def failing(self, results):
        return {label for passed, label, _ in results if not passed}


class ModuleChecks(Folder):
    def test_each_faulty_module_fails_its_check_and_the_good_one_passes(self):
        document = self.write("KestroveGameAPI.json", DOCUMENT)
        for fault, data, failing in MODULES:
            with self.subTest(fault=fault):
                results = check_windows_module.check(self.write(fault, data), document, RELEASE)
                self.assertEqual(self.failing(results), failing,
                                 check_windows_module.report(results))

    def test_a_local_module_may_import_the_shell(self):
        results = check_windows_module.check(
            self.write("local", module_image(libraries=("kernel32.dll", "shell32.dll"))),
            self.write("KestroveGameAPI.json", DOCUMENT), RELEASE, local=True)
        self.assertEqual(self.failing(results), set(), check_windows_module.report(results))

    def test_an_unreadable_document_fails_the_document_check(self):
        results = check_windows_module.check(self.write("module", GOOD_MODULE),
                                             os.path.join(self.work.name, "missing.json"))
        self.assertEqual(self.failing(results), {"document"})

    def test_the_description_must_end_with_the_address(self):
        document = self.write("KestroveGameAPI.json", DOCUMENT)
        for fault, description, passes in DESCRIPTIONS:
            with self.subTest(fault=fault):
                version = dict(GOOD_VERSION)
                if description is not None:
                    version["FileDescription"] = description
                results = check_windows_module.check(
                    self.write(fault, module_image(version=version)), document, RELEASE,
                    KIT_URL)
                self.assertEqual(self.failing(results), set() if passes else {"address"},
                                 check_windows_module.report(results))

    def test_each_faulty_program_fails_its_check_and_the_good_one_passes(self):
        for fault, data, machine, failing in PROGRAMS:
            with self.subTest(fault=fault):
                results = check_windows_module.check_program(self.write(fault, data), machine,
                                                             OBSERVER)
                self.assertEqual(self.failing(results), failing,
                                 check_windows_module.report(results))

    def test_a_programs_version_block_names_it_and_the_release(self):
        for fault, version, failing in PROGRAM_VERSIONS:
            with self.subTest(fault=fault):
                resource = {(16, 1): pe_fixture.version_resource(version)} if version else None
                program = self.write(os.path.join(fault, "kestrove-host.exe"),
                                     pe_fixture.image(dll=False, exported=OBSERVER,
                                                      resource=resource))
                results = check_windows_module.check_program(program, "i386", OBSERVER, RELEASE)
                self.assertEqual(self.failing(results), failing,
                                 check_windows_module.report(results))


def replaced(name, old, new):
    """A change of an archive that replaces OLD by NEW in the entry NAME."""
    def change(entries):
        assert old in entries[name], (name, old)
        entries[name] = entries[name].replace(old, new)
    return change


class PackedFiles(Folder):
    """What the packer packs, and archives changed from what it packed."""
    PUBLIC_URL = "http://api.example"

    def setUp(self):
        super().setUp()
        self.module = self.write("module/KestroveGameAPI.mfx", GOOD_MODULE)
        self.reference = self.write("docs/reference.md", b"# Reference\n\nEvery action.\n")
        self.install = self.write(
            "docs/INSTALL.txt", b"Copy the folders Extensions and Data of this archive into "
            b"Fusion.\nThis object talks to the public Kestrove service.\n")

    def rewritten(self, archive, change):
        """A copy of ARCHIVE whose entries CHANGE turns into other ones ({name: bytes})."""
        with zipfile.ZipFile(archive) as source:
            entries = {name: source.read(name) for name in source.namelist()}
        change(entries)
        copy = os.path.join(self.work.name, "changed.zip")
        with zipfile.ZipFile(copy, "w") as target:
            for name, data in entries.items():
                target.writestr(name, data)
        return copy


class ArchiveChecks(PackedFiles):
    LOCAL_URL = "http://127.0.0.1:8080"

    def pack(self, base_url):
        """The archive as the packer makes it."""
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(pack_windows_zip.main([
                "--module", self.module, "--reference", self.reference,
                "--install", self.install, "--output-dir", os.path.join(self.work.name, "dist"),
                "--version", RELEASE, "--base-url", base_url,
                "--public-url", self.PUBLIC_URL]), 0)
        return os.path.join(self.work.name, "dist", pack_windows_zip.archive_name(
            RELEASE, base_url, self.PUBLIC_URL))

    def test_each_faulty_archive_is_caught_and_the_packed_one_passes(self):
        packed = self.pack(self.PUBLIC_URL)
        faults = (
            ("nothing", lambda entries: None, False),
            ("a missing file", lambda entries: entries.pop("docs/reference.md"), True),
            ("an extra file", lambda entries: entries.update({"notes.txt": b"x"}), True),
            ("a module only for the editor",
             lambda entries: entries.pop("Data/Runtime/KestroveGameAPI.mfx"), True),
            ("two different modules",
             lambda entries: entries.update({"Extensions/KestroveGameAPI.mfx": b"MZ"}), True),
            ("another reference", lambda entries: entries.update({"docs/reference.md": b"#"}),
             True),
            ("other installation notes",
             lambda entries: entries.update({"INSTALL.txt": b"Copy it.\r\n"}), True),
            ("installation notes with LF line ends", replaced("INSTALL.txt", b"\r\n", b"\n"),
             True),
            ("a reference with one LF line end", replaced("docs/reference.md", b"\r\n\r\n",
                                                          b"\r\n\n"), True),
        )
        for fault, change, caught in faults:
            with self.subTest(fault=fault):
                problems = archive_checks.installed_layout_problems(
                    self.rewritten(packed, change), self.reference, self.install)
                self.assertEqual(bool(problems), caught, problems)

    def test_a_file_that_is_no_archive_is_caught(self):
        broken = self.write("broken.zip", b"PK not really")
        self.assertTrue(archive_checks.installed_layout_problems(broken, self.reference,
                                                                 self.install))
        self.assertTrue(archive_checks.address_problems(broken, self.LOCAL_URL))
        self.assertIsNone(archive_checks.read_entry(broken, "INSTALL.txt"))

    def test_the_packed_module_is_read_from_the_runtime_folder(self):
        self.assertEqual(archive_checks.read_entry(
            self.pack(self.PUBLIC_URL), "Data/Runtime/KestroveGameAPI.mfx"), GOOD_MODULE)

    def test_only_an_archive_for_another_address_names_it(self):
        local = self.pack(self.LOCAL_URL)
        self.assertEqual(os.path.basename(local),
                         "KestroveGameAPI-%s-windows-127.0.0.1-8080.zip" % RELEASE)
        self.assertEqual(archive_checks.address_problems(local, self.LOCAL_URL), [])
        self.assertTrue(archive_checks.address_problems(self.pack(self.PUBLIC_URL),
                                                        self.LOCAL_URL))
        # What a game maker does before a game is built for players: install the release.
        self.assertIn(b"Install the release archive, KestroveGameAPI-%s-windows.zip, in its "
                      b"place" % RELEASE.encode(),
                      archive_checks.read_entry(local, "INSTALL.txt").replace(b"\r\n", b" "))


KIT_FILES = os.path.join(HERE, "..", "..", "tools", "devkit")
KIT_FOLDER = "local-module-127.0.0.1-8080/"
KIT_INSTALL = "docs/INSTALL.txt"


class DevkitChecks(PackedFiles):
    def setUp(self):
        super().setUp()
        self.devserver = self.write("kit/kestrove-devserver.exe",
                                    program_image(machine=pe_fixture.AMD64, exported=()))
        self.host = self.write("kit/kestrove-host.exe", program_image())
        # The project's files that the kit carries, where the project holds them.
        self.copies = {name: self.write(source, b"%s, line 1\nline 2\n" % name.encode())
                       for name, source in archive_checks.KIT_COPIES.items()}
        self.sources = archive_checks.KitSources(KIT_URL, root=self.work.name)

    def pack_kit(self):
        output = os.path.join(self.work.name, "dist")
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(pack_windows_zip.main([
                "--module", self.module, "--reference", self.copies["docs/reference.md"],
                "--install", self.install, "--output-dir", output, "--version", RELEASE,
                "--base-url", KIT_URL, "--public-url", self.PUBLIC_URL, "--devkit",
                "--devserver", self.devserver, "--host", self.host,
                "--seed", self.copies["seed-demo.json"], "--game", self.copies["demo.game"],
                "--guide", self.copies["docs/guide.md"],
                "--service-guide", self.copies["docs/devserver.md"],
                "--kit-files", KIT_FILES]), 0)
        return os.path.join(output, "KestroveGameAPI-%s-windows-devkit.zip" % RELEASE)

    def test_each_faulty_kit_is_caught_and_the_packed_one_passes(self):
        packed = self.pack_kit()
        cmd, readme = "start-local-service.cmd", "README-devkit.txt"
        faults = (
            ("nothing", lambda entries: None, False),
            ("no local service", lambda entries: entries.pop("kestrove-devserver.exe"), True),
            ("no troubleshooting tables", lambda entries: entries.pop("docs/guide.md"), True),
            ("an extra file", lambda entries: entries.update({"notes.txt": b"x"}), True),
            ("installation notes in the module's folder, to be copied into Fusion",
             lambda entries: entries.update({KIT_FOLDER + "INSTALL.txt": entries.pop(
                 KIT_INSTALL)}), True),
            ("the module at the top, not in its folder", lambda entries: entries.update(
                {"Extensions/KestroveGameAPI.mfx": entries.pop(
                    KIT_FOLDER + "Extensions/KestroveGameAPI.mfx")}), True),
            ("two different modules", lambda entries: entries.update(
                {KIT_FOLDER + "Extensions/KestroveGameAPI.mfx": b"MZ"}), True),
            ("another seed", lambda entries: entries.update({"seed-demo.json": b"{}\r\n"}),
             True),
            ("another demo game", lambda entries: entries.update({"demo.game": b"#\r\n"}), True),
            ("another service guide", replaced("docs/devserver.md", b"line 2", b"line 3"), True),
            ("a seed with LF line ends", replaced("seed-demo.json", b"\r\n", b"\n"), True),
            ("a demo game with one LF line end", replaced("demo.game", b"1\r\n", b"1\n"), True),
            ("a guide with LF line ends", replaced("docs/guide.md", b"\r\n", b"\n"), True),
            ("installation notes with LF line ends", replaced(KIT_INSTALL, b"\r\n", b"\n"),
             True),
            ("a start script with LF line ends", replaced(cmd, b"\r\n", b"\n"), True),
            ("a start script with one LF line end", replaced(cmd, b"setlocal\r\n",
                                                              b"setlocal\n"), True),
            ("a start script that names a port", replaced(
                cmd, b"--seed seed-demo.json", b"--seed seed-demo.json --port 8080"), True),
            ("a start script that passes nothing on", replaced(cmd, b" %*", b""), True),
            ("a start script whose own options come after the user's", replaced(
                cmd, b"--seed seed-demo.json --address-file \"%address%\" %*",
                b"%* --seed seed-demo.json --address-file \"%address%\""), True),
            ("a start script that waits for no address", replaced(
                cmd, b'--address-file "%address%"', b""), True),
            ("a start script without the seed", replaced(cmd, b"--seed seed-demo.json", b""),
             True),
            ("a start script that opens no dashboard", replaced(cmd, b"/_dev/", b"/"), True),
            ("a README with LF line ends", replaced(readme, b"\r\n", b"\n"), True),
            ("a README that does not name the module's folder",
             replaced(readme, KIT_FOLDER.rstrip("/").encode(), b"the folder"), True),
            ("a README that does not point to the service's guide",
             replaced(readme, b"docs\\devserver.md", b"the guide"), True),
            ("installation notes for the public service", lambda entries: entries.update(
                {KIT_INSTALL: b"the public Kestrove service\r\n"}), True),
        )
        for fault, change, caught in faults:
            with self.subTest(fault=fault):
                problems = archive_checks.devkit_layout_problems(
                    self.rewritten(packed, change), self.sources)
                self.assertEqual(bool(problems), caught, problems)

    def test_the_kit_names_its_version_the_release_archive_and_the_folder_to_copy(self):
        with zipfile.ZipFile(self.pack_kit()) as kit:
            readme = kit.read("README-devkit.txt").decode()
            install = kit.read(KIT_INSTALL).decode().replace("\r\n", " ")
        self.assertIn("KestroveGameAPI-%s-windows.zip" % RELEASE, readme)
        self.assertNotIn("@VERSION@", readme)
        self.assertIn("the folders Extensions and Data of the kit's    folder %s into" %
                      KIT_FOLDER.rstrip("/"), install)
        self.assertIn("Install the release archive, KestroveGameAPI-%s-windows.zip" % RELEASE,
                      install)

    def test_installation_notes_without_the_words_to_change_are_refused(self):
        self.write("docs/INSTALL.txt", b"This object talks to the public Kestrove service.\n")
        with contextlib.redirect_stderr(io.StringIO()) as said:
            self.assertEqual(pack_windows_zip.main([
                "--module", self.module, "--reference", self.reference, "--install",
                self.install, "--output-dir", self.work.name, "--version", RELEASE,
                "--base-url", KIT_URL, "--public-url", self.PUBLIC_URL, "--devkit",
                "--devserver", self.devserver, "--host", self.host] + [
                    "--%s=%s" % (option, self.copies[name]) for option, name in (
                        ("seed", "seed-demo.json"), ("game", "demo.game"),
                        ("guide", "docs/guide.md"), ("service-guide", "docs/devserver.md"))] +
                ["--kit-files", KIT_FILES]), 1)
        self.assertIn(pack_windows_zip.THIS_ARCHIVES_FOLDERS, said.getvalue())


class CacheReader(Folder):
    def test_values_are_read_without_their_types(self):
        build = os.path.dirname(self.write("build/CMakeCache.txt", (
            "# This is the CMakeCache file.\n"
            "//Loopback port of the local service\n"
            "KESTROVE_TEST_PORT:STRING=28650\n"
            "KESTROVE_PUBLIC_URL:INTERNAL=http://api.example/?a=b\n"
            "\n"
            "EMPTY:STRING=\n").encode()))
        for key, value in (("KESTROVE_TEST_PORT", "28650"),
                           ("KESTROVE_PUBLIC_URL", "http://api.example/?a=b"),
                           ("EMPTY", ""), ("ABSENT", ""), ("This is the CMakeCache file.", "")):
            with self.subTest(key=key):
                self.assertEqual(cmake_cache.value(build, key), value)


class ResultLines(unittest.TestCase):
    def test_failures_show_their_log_indented_and_the_summary_counts_both(self):
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            results = Results(log_limit=2)
            results.record(True, "first", "not shown")
            results.record(False, "second", "one\ntwo\nthree\n")
            status = results.summary("wine")
        self.assertEqual(printed.getvalue(), "windows: ok: first\nwindows: FAIL: second\n"
                                             "    one\n    two\nwine: 1 passed, 1 failed\n")
        self.assertEqual(status, 1)


if __name__ == "__main__":
    unittest.main()
