#!/usr/bin/python3
"""Checks the cross-built Windows files of BUILD_DIR, one "windows: ok/FAIL" line each.

  check_windows_build.py BUILD_DIR STAGE...

Stages, run in the order given:
  refusals       the checker is shown faulty modules first, so that a check which passes
                 everything cannot go unnoticed
  module         the module as built
  programs       the programs of the build (programs.PROGRAMS)
  archive        the release archive in dist/, and the module packed in it
  local-archive  an archive packed for another address than the public service's
  devkit         the developer kit in dist/: its layout and texts, its programs and the
                 module for the kit's local service in it
"""

import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile
import traceback

import archive_checks
import check_windows_module
import cmake_cache
import pack_windows_zip
from programs import HOST, PROGRAMS, ROOT
from results import Results

FIXTURES = os.path.join(ROOT, "tests", "windows_checks")
CC = "i686-w64-mingw32-gcc-posix"
CXX = "i686-w64-mingw32-g++-posix"
LOCAL_URL = "http://127.0.0.1:8080"


class Build:
    def __init__(self, build_dir, work):
        self.dir = build_dir
        self.work = work
        self.module = os.path.join(build_dir, "module", "KestroveGameAPI.mfx")
        self.document = os.path.join(build_dir, "resources", "KestroveGameAPI.json")
        # The kit's module is a local build, whose document says so.
        self.devkit_document = os.path.join(build_dir, "resources", "KestroveGameAPI_devkit",
                                            "KestroveGameAPI.json")
        cache = cmake_cache.read(build_dir)
        self.version = cache.get("KESTROVE_VERSION", "")
        self.public_url = cache.get("KESTROVE_PUBLIC_URL", "")
        self.base_url = cache.get("KESTROVE_BASE_URL", "")
        self.devkit_url = cache.get("KESTROVE_DEVKIT_URL", "")
        self.archive = os.path.join(ROOT, "dist",
                                    "KestroveGameAPI-%s-windows.zip" % self.version)
        self.devkit = os.path.join(ROOT, "dist", pack_windows_zip.devkit_name(self.version))

    def in_work(self, name):
        return os.path.join(self.work, name)


def record_module(results, label, module_path, build, base_url, document=None, local=False):
    """The checks of a module; its document is the release's unless DOCUMENT names
    another (a local build's names it so in the editor)."""
    checks = check_windows_module.check(module_path, document or build.document, build.version,
                                        base_url, local)
    results.record(all(passed for passed, _, _ in checks),
                   "%s: %d checks" % (label, sum(1 for passed, _, _ in checks if passed)),
                   check_windows_module.report(checks))


def refusals(build, results):
    decorated, libstdcxx = build.in_work("decorated.mfx"), build.in_work("libstdcxx.mfx")
    log = ""
    for compiler, output, source in ((CC, decorated, "decorated_entry_points.c"),
                                     (CXX, libstdcxx, "needs_libstdcxx.cpp")):
        compiled = subprocess.run([compiler, "-shared", "-o", output,
                                   os.path.join(FIXTURES, source)], capture_output=True, text=True)
        log += compiled.stdout + compiled.stderr
        if compiled.returncode != 0:
            break
    results.record(compiled.returncode == 0, "faulty fixtures build", log)

    # One byte changed must be seen: a stale resource after a document edit.
    changed = build.in_work("changed.json")
    with open(build.document, "rb") as source:
        data = bytearray(source.read())
    data[-2] ^= 0x01
    with open(changed, "wb") as out:
        out.write(data)
    # A file cut short after its headers, as an interrupted copy leaves it.
    truncated = build.in_work("truncated.mfx")
    with open(build.module, "rb") as source, open(truncated, "wb") as out:
        out.write(source.read(4096))

    for label, module, document, failing in (
            ("decorated exports", decorated, build.document, "exports"),
            ("a module without the document", decorated, build.document, "document"),
            ("an import of libstdc++", libstdcxx, build.document, "imports"),
            ("a document that differs", build.module, changed, "document"),
            ("a truncated module", truncated, build.document, "image")):
        checks = check_windows_module.check(module, document)
        results.record(any(not passed and name == failing for passed, name, _ in checks),
                       "checker refuses " + label, check_windows_module.report(checks))


def module(build, results):
    described = subprocess.run(["file", "-b", build.module], capture_output=True, text=True)
    results.record(re.match(r"PE32 executable \(DLL\).*Intel 80386", described.stdout) is not None,
                   "file(1) sees a PE32 DLL for Intel 80386",
                   described.stdout + described.stderr)
    record_module(results, "built module", build.module, build, build.base_url)


def programs(build, results):
    for program in PROGRAMS:
        checks = check_windows_module.check_program(
            program.built(build.dir), program.machine, program.exports, build.version)
        results.record(all(passed for passed, _, _ in checks), program.label,
                       check_windows_module.report(checks))


def archive(build, results):
    problems = archive_checks.installed_layout_problems(
        build.archive, os.path.join(ROOT, "docs", "reference.md"),
        os.path.join(ROOT, "docs", "INSTALL.txt"))
    results.record(not problems, "archive holds the installed layout", "\n".join(problems))
    packed = archive_checks.read_entry(build.archive, "Data/Runtime/KestroveGameAPI.mfx")
    if packed is not None:
        record_module(results, "packed module",
                      unpacked_entry(build, "KestroveGameAPI.mfx", packed), build,
                      build.base_url)


def unpacked_entry(build, name, data):
    path = build.in_work(name)
    with open(path, "wb") as out:
        out.write(data)
    return path


def devkit(build, results):
    problems = archive_checks.devkit_layout_problems(
        build.devkit, archive_checks.KitSources(build.devkit_url, ROOT))
    results.record(not problems, "%s holds the kit's files" % os.path.basename(build.devkit),
                   "\n".join(problems))
    module_entry = archive_checks.local_module_folder(build.devkit_url) + \
        archive_checks.MODULE_ENTRIES[1]
    packed = archive_checks.read_entry(build.devkit, module_entry)
    if packed is not None:
        record_module(results, "the kit's module, for %s" % build.devkit_url,
                      unpacked_entry(build, "kit-KestroveGameAPI.mfx", packed), build,
                      build.devkit_url, build.devkit_document, local=True)
    for name, machine in archive_checks.KIT_PROGRAMS.items():
        packed = archive_checks.read_entry(build.devkit, name)
        if packed is None:
            continue  # the layout's check names it
        exports = HOST.exports if name == os.path.basename(HOST.path) else ()
        checks = check_windows_module.check_program(unpacked_entry(build, name, packed),
                                                    machine, exports, build.version)
        results.record(all(passed for passed, _, _ in checks), "the kit's " + name,
                        check_windows_module.report(checks))


def local_archive(build, results):
    output_dir = build.in_work("local-dist")
    log = io.StringIO()
    with contextlib.redirect_stdout(log), contextlib.redirect_stderr(log):
        packed = pack_windows_zip.main([
            "--module", build.module, "--base-url", LOCAL_URL,
            "--public-url", build.public_url, "--version", build.version,
            "--reference", os.path.join(ROOT, "docs", "reference.md"),
            "--install", os.path.join(ROOT, "docs", "INSTALL.txt"),
            "--output-dir", output_dir])
    # The address in the file name, as a game author sees it before opening the archive.
    named = os.path.join(output_dir,
                         "KestroveGameAPI-%s-windows-127.0.0.1-8080.zip" % build.version)
    problems = (archive_checks.address_problems(named, LOCAL_URL) if packed == 0 else
                ["packing failed"])
    results.record(not problems,
                   "an archive for %s names it in its file name and INSTALL.txt" % LOCAL_URL,
                   log.getvalue() + "\n".join(problems))


STAGES = {"refusals": refusals, "module": module, "programs": programs,
          "archive": archive, "local-archive": local_archive, "devkit": devkit}


def main(arguments):
    if len(arguments) < 2 or any(stage not in STAGES for stage in arguments[1:]):
        print(__doc__, file=sys.stderr)
        return 2
    results = Results()
    with tempfile.TemporaryDirectory() as work:
        build = Build(arguments[0], work)
        for stage in arguments[1:]:
            try:
                STAGES[stage](build, results)
            except OSError:
                results.record(False, "the %s checks could not run" % stage,
                               traceback.format_exc())
    return results.summary("windows")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
