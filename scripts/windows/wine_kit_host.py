"""kestrove-host.exe as a game maker has it, in a folder whose name holds blanks and
non-ASCII letters: `check-install` tells a local build from the release one in a Fusion
folder made of the cross-built modules, `info` finds the kit's module beside the program
with no --module, a module named by such a path loads, a console shows such a path as it
is, and a file that cannot be written is named with the system's reason."""

import json
import os
import re
import shlex
import shutil
import subprocess

import cmake_cache
from programs import LAUNCHERS, TIME_LIMIT_SECONDS, run_windows, windows_path
from work_files import differences, read_text

MODULE = "KestroveGameAPI.mfx"
# Where the kit's module sits beside kestrove-host.exe (pack_windows_zip.py --devkit).
KIT_MODULE = os.path.join("local-module-127.0.0.1-8080", "Data", "Runtime", MODULE)


def place(module, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(module, path)


def fusion_folder(suite, name, extensions, runtime, under=None):
    """A Fusion installation NAME under a non-ASCII folder (UNDER, when given), holding the
    given modules."""
    folder = os.path.join(under or suite.in_work("Kestrové kit"), name)
    place(extensions, os.path.join(folder, "Extensions", MODULE))
    place(runtime, os.path.join(folder, "Data", "Runtime", MODULE))
    return folder


def check_install(suite, release, local, version, public_url, local_url, host=None,
                  under=None, where="in a non-ASCII folder"):
    """HOST (the build's kestrove-host.exe unless given) names each build installed in
    Fusion folders made UNDER a folder (fusion_folder's unless given)."""
    said = {"release": "the release build %s, for %s" % (version, public_url),
            "local": "a LOCAL build %s, for %s" % (version, local_url)}
    for name, runtime, status, last in (
            ("Fusion Développeur", release, 0,
             "ok: the release build is installed in both places of FOLDER.\n"),
            ("Fusion Local", local, 1,
             "warning: a build for a local service is installed in FOLDER; a game built now "
             "would not talk to the public Kestrove service. Copy the release archive's "
             "Extensions and Data folders into it before you build the game for players.\n")):
        folder = windows_path(fusion_folder(suite, name, release, runtime, under))
        expected = ("Extensions\\%s: %s\nData\\Runtime\\%s: %s\n" %
                    (MODULE, said["release"], MODULE,
                     said["release" if runtime == release else "local"]) +
                    last.replace("FOLDER", folder) + "exit status %d\n" % status)
        output = suite.in_work("check-install-%d" % status)
        got = run_windows(host or suite.host_exe, output, ["check-install", folder],
                          cwd=suite.work)
        actual = read_text(output) + "exit status %d\n" % got
        suite.results.record(actual == expected, "check-install tells %s %s" %
                             ("a local build" if status else "the release build", where),
                             differences(expected, actual, "expected", output) +
                             read_text(output + ".stderr"))


def info_in_the_kit(suite, local, local_url):
    """`info` with no --module, the program beside the kit's module folder; and the same
    module named by its absolute path, which holds non-ASCII letters."""
    kit = suite.in_work("Kestrové kit", "kit")
    os.makedirs(kit, exist_ok=True)
    program = os.path.join(kit, os.path.basename(suite.host_exe))
    shutil.copyfile(suite.host_exe, program)
    place(local, os.path.join(kit, KIT_MODULE))
    for label, arguments in (
            ("finds the kit's module with no --module", ["info"]),
            ("loads a module named by a non-ASCII path",
             ["info", "--module", windows_path(os.path.join(kit, KIT_MODULE))])):
        output = suite.in_work("info-%d" % len(arguments))
        status = run_windows(program, output, arguments, cwd=suite.work)
        log = read_text(output) + read_text(output + ".stderr")
        try:
            build = json.loads(read_text(output))["build"]
        except (ValueError, KeyError, TypeError):
            build = None
        suite.results.record(status == 0 and build is not None and
                             build.get("baseUrl") == local_url and build.get("local") is True,
                             "kestrove-host.exe info " + label, log)


def console_shows_utf8(suite, release):
    """A line naming a non-ASCII path, written to a console (a terminal that `script`
    gives Wine): the console shows UTF-8, not the bytes taken for the ANSI code page."""
    typescript = suite.in_work("console.typescript")
    command = LAUNCHERS["i386"] + [suite.host_exe, "--module", windows_path(release),
                                   "Développeur é.game"]
    subprocess.run(["script", "-qec", " ".join(shlex.quote(part) for part in command),
                    typescript], cwd=suite.work, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=TIME_LIMIT_SECONDS)
    with open(typescript, "rb") as shown:
        screen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown.read())
    wanted = "é.game".encode("utf-8")
    suite.results.record(wanted in screen and "Ã©".encode("utf-8") not in screen,
                         "kestrove-host.exe shows a non-ASCII path on a console as UTF-8",
                         screen.decode("utf-8", "replace"))


def unwritable_transcript(suite, release):
    """A transcript that cannot be written is named with the system's own words."""
    output = suite.in_work("unwritable")
    copy = windows_path(suite.in_work("Kestrové kit", "none")) + "\\copy.jsonl"
    game = suite.in_work("Kestrové kit", "game.game")
    with open(game, "w", encoding="utf-8") as script:
        script.write("create\n")
    status = run_windows(suite.host_exe, output, ["--module", windows_path(release),
                                                  "--transcript", copy, windows_path(game)],
                         cwd=suite.work)
    said = read_text(output + ".stderr").replace("\r", "")
    head = "kestrove-host: cannot write %s: " % copy
    reason = said[len(head):].strip() if said.startswith(head) else ""
    suite.results.record(status == 1 and reason != "" and not reason.startswith("error "),
                         "kestrove-host.exe names an unwritable transcript with the system's "
                         "reason", said)


def run_all(suite):
    windows = suite.windows_dir
    release = os.path.join(windows, "module", MODULE)
    local = os.path.join(windows, "devkit-module", MODULE)
    version = cmake_cache.value(windows, "KESTROVE_VERSION")
    local_url = cmake_cache.value(windows, "KESTROVE_DEVKIT_URL")
    check_install(suite, release, local, version,
                  cmake_cache.value(windows, "KESTROVE_BASE_URL"), local_url)
    info_in_the_kit(suite, local, local_url)
    console_shows_utf8(suite, release)
    unwritable_transcript(suite, release)
