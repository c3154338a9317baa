"""What only Windows code does, each case compared with what the native build gives for it:
the credentials file, the file actions, an error box, the trace lines of a call, the
definition document on disk and in the module's resource, scripts refused for a number past
the end of the document, a local module following its service's address file (in the known
folder LocalAppData); and the language the test player takes from a game's string 720."""

import ast
import json
import os
import re
import shutil
import socket
import subprocess
import urllib.request
from dataclasses import dataclass

from local_service import LocalService
from programs import ROOT, run_native, run_windows, windows_path
from work_files import append, differences, differing_files, read_text


@dataclass(frozen=True)
class PlayedByBoth:
    """A game of tests/wine that both builds play, each in a fresh copy of its folder of
    files, against a freshly reset service; standard output and the lines of standard error
    (in any order: request threads write them) must be equal."""
    name: str
    label: str
    game: str
    files: str = None          # its folder of files in tests/wine/, if it has one
    empty_folders: tuple = ()  # made by the run, since git keeps no empty folder


PLAYED_BY_BOTH = (
    PlayedByBoth("credentials-lf", "the credentials file with lf line ends",
                 "credentials.game", "credentials-lf"),
    PlayedByBoth("credentials-crlf", "the credentials file with crlf line ends",
                 "credentials.game", "credentials-crlf"),
    PlayedByBoth("files", "the file actions (missing file, directory, CR LF, non-ASCII name)",
                 "file-actions.game", "file-actions", ("a directory",)),
)


def compare(suite, label, case, with_errors=False):
    """CASE.native and CASE.windows must be equal; WITH_ERRORS, the lines of their standard
    error streams too."""
    def sorted_lines(path):
        return "".join(line + "\n" for line in
                       sorted(read_text(path).replace("\r", "").splitlines()))

    log = differing_files(case + ".native", case + ".windows")
    if not log and with_errors:
        log = differences(sorted_lines(case + ".native.stderr"),
                          sorted_lines(case + ".windows.stderr"),
                          case + ".native.stderr", case + ".windows.stderr")
    suite.results.record(not log, label + ", as the native build", log)


def play_both(suite, case):
    game = suite.wine_file(case.game)
    output = suite.in_work(case.name)
    for build in ("native", "windows"):
        folder = "%s.%s.dir" % (output, build)
        shutil.rmtree(folder, ignore_errors=True)
        if case.files:
            shutil.copytree(suite.wine_file(case.files), folder)
        else:
            os.makedirs(folder)
        for empty in case.empty_folders:
            os.makedirs(os.path.join(folder, empty))
        suite.service.reset()
        if build == "native":
            status = run_native(suite.native_host, output + ".native",
                                ["--module", suite.native_module, game], cwd=folder)
        else:
            status = run_windows(suite.host_exe, output + ".windows",
                                 ["--module", windows_path(suite.module), windows_path(game)],
                                 cwd=folder)
        append("%s.%s" % (output, build), "exit status %d\n" % status)
    compare(suite, case.label, output, with_errors=True)


def document_variant(source, target, change):
    """The shipped document at SOURCE, as CHANGE leaves it, written to TARGET."""
    with open(source, "rb") as shipped:
        marker, _, text = shipped.read().partition(b"\n")
    root = json.loads(text)
    change(root)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(marker + b"\n" +
                  json.dumps(root, separators=(",", ":"), ensure_ascii=False).encode())


def marked_document(source, target, mark):
    """A copy of the document that tells itself apart by its identifier and its one
    dependency, which `kestrove-host info` shows."""
    def mark_it(root):
        root["Identifier"] = mark
        root["Dependencies"] = [mark + ".dat"]
    document_variant(source, target, mark_it)


def copy_into(program, folder, name=None):
    os.makedirs(folder, exist_ok=True)
    return shutil.copy(program, os.path.join(folder, name or os.path.basename(program)))


def error_box(suite):
    """A document beside the module that names a parameter type the framework does not
    know makes the module show an error box."""
    boxes = suite.in_work("boxes")
    game = suite.wine_file("error-box.game")

    def unknown_type(root):
        root["UK English"]["Actions"][30]["Parameters"][0][0] = "Bogus"
    modules = {}
    for build, module in (("native", suite.native_module), ("windows", suite.module)):
        document_variant(suite.document, os.path.join(boxes, build, "KestroveGameAPI.json"),
                         unknown_type)
        modules[build] = copy_into(module, os.path.join(boxes, build))
    run_native(suite.native_host, boxes + ".native",
               ["--module", modules["native"], game], cwd=boxes)
    run_windows(suite.host_exe, boxes + ".windows",
                ["--module", windows_path(modules["windows"]), windows_path(game)], cwd=boxes)
    if '"box"' not in read_text(boxes + ".windows"):
        append(boxes + ".windows", "no box was shown\n")
    # Standard error differs by design: the POSIX stand-in writes the box there as well.
    compare(suite, "an error box", boxes)


# Wine 8 writes each line as
#   0024:warn:seh:OutputDebugStringA "KestroveGameAPI Action ID 2 start.\n"
DEBUG_STRING = re.compile(r":OutputDebugStringA (\".*\")\s*$")


def trace_lines(suite):
    """The trace lines of a call, as Wine's debugger output channel carries them
    (OutputDebugString), against the native build's --trace lines."""
    traced = suite.in_work("traced")
    game = suite.wine_file("traced-call.game")
    run_native(suite.native_host, traced + ".all",
               ["--trace", "--module", suite.native_module, game], cwd=suite.work)
    native = ""
    for line in read_text(traced + ".all").splitlines():
        try:
            native += json.loads(line).get("trace", "")
        except ValueError:
            continue  # not a transcript line; the comparison shows what is missing
    with open(traced + ".native", "w", encoding="utf-8") as out:
        out.write(native)
    run_windows(suite.host_exe, traced + ".out",
                ["--module", windows_path(suite.module), windows_path(game)], cwd=suite.work,
                environment={"WINEDEBUG": "-all,warn+seh"})
    windows = ""
    for line in read_text(traced + ".out.stderr").splitlines():
        match = DEBUG_STRING.search(line)
        if match:
            windows += ast.literal_eval(match.group(1))
    if not native:
        windows += "the native build wrote no trace lines\n"
    with open(traced + ".windows", "w", encoding="utf-8") as out:
        out.write(windows)
    compare(suite, "the trace lines of a call on the debugger output", traced)


def info_both(suite, case, native_host, native_module, windows_host, windows_module,
              extra=()):
    """`info` of both builds into CASE.native and CASE.windows, each with its exit status."""
    status = run_native(native_host, case + ".native", ["info", "--module", native_module],
                        cwd=ROOT)
    append(case + ".native", "exit status %d\n" % status)
    status = run_windows(windows_host, case + ".windows",
                         ["info", "--module", windows_path(windows_module)] + list(extra),
                         cwd=ROOT)
    append(case + ".windows", "exit status %d\n" % status)


def expect_mark(case, mark, complaint):
    if mark not in read_text(case + ".windows"):
        append(case + ".windows", complaint + "\n")


def documents_beside(suite):
    """A module beside X.EN.json, X.FR.json and X.json: English wins for a program without
    string 720."""
    modules = {}
    for build, module in (("native", suite.native_module), ("windows", suite.module)):
        folder = suite.in_work("beside-" + build)
        for mark, name in (("ENEN", "KestroveGameAPI.EN.json"),
                           ("FRFR", "KestroveGameAPI.FR.json"), ("XJSN", "KestroveGameAPI.json")):
            marked_document(suite.document, os.path.join(folder, name), mark)
        modules[build] = copy_into(module, folder)
    case = suite.in_work("beside")
    info_both(suite, case, suite.native_host, modules["native"], suite.host_exe,
              modules["windows"])
    expect_mark(case, "ENEN", "X.EN.json was not read")
    compare(suite, "a module beside X.EN.json, X.FR.json and X.json reads X.EN.json", case)


def document_in_data_runtime(suite):
    """Only X.json, in the program's Data/Runtime folder."""
    copies = {}
    for build, host, module in (("native", suite.native_host, suite.native_module),
                                ("windows", suite.host_exe, suite.module)):
        application = suite.in_work("app-" + build)
        marked_document(suite.document,
                        os.path.join(application, "Data", "Runtime", "KestroveGameAPI.json"),
                        "DRDR")
        copies[build] = (copy_into(host, application),
                         copy_into(module, suite.in_work("alone-" + build)))
    case = suite.in_work("runtime")
    info_both(suite, case, *copies["native"], *copies["windows"])
    expect_mark(case, "DRDR", "Data/Runtime was not searched")
    compare(suite, "a module alone finds X.json in the program's Data/Runtime", case)


def document_from_resource(suite):
    """Nothing on disk beside the module or the program: the module's own resource EDIF 102,
    which must tell the runtime what the native build's embedded copy tells it."""
    case = suite.in_work("resource")
    info_both(suite, case, suite.native_host, suite.native_module, suite.host_exe, suite.module)
    compare(suite, "a module without a document on disk reads resource EDIF 102", case)


def test_player_language(suite):
    """The test player: a program named stdrt.exe in a folder ending in .tmp, given the
    game's path after /SF. The game file's string 720 is 1036, so the module takes French
    from the documents beside it (those of documents_beside); the path holds a blank so that
    the command line quotes it. Only Windows files carry string tables, so there is no
    native build to compare with."""
    player = copy_into(suite.host_exe, suite.in_work("player.tmp"), "stdrt.exe")
    game = os.path.join(suite.in_work("test games"), "g.mfa")
    os.makedirs(os.path.dirname(game))
    language = suite.in_work("language.o")
    built = subprocess.run(
        ["i686-w64-mingw32-windres", suite.wine_file("french-game.rc"), "-O", "coff",
         "-o", language],
        capture_output=True, text=True)
    if built.returncode == 0:
        built = subprocess.run(["i686-w64-mingw32-gcc-posix", "-shared", "-nostdlib",
                                "-Wl,-e,0", "-o", game, language],
                               capture_output=True, text=True)
    output = suite.in_work("player.out")
    log = built.stdout + built.stderr
    if built.returncode == 0:
        run_windows(player, output, ["info", "--module",
                                     windows_path(suite.in_work("beside-windows",
                                                                "KestroveGameAPI.mfx")),
                                     "/SF", windows_path(game)], cwd=ROOT)
        log = read_text(output)
    suite.results.record("FRFR" in log,
                         "the test player with /SF takes the language of the game's string 720",
                         log)


# A number one past the end of each list of the document, in a script that uses it as the
# game would: (what it names, the list in the document, the script around the number).
PAST_THE_END = (
    ("action", "Actions", "create\naction %d\n"),
    ("condition", "Conditions", "on %d\nend\n"),
    ("expression", "Expressions", "create\nexpr %d\n"),
)


def document_counts(document):
    """The number of entries of each list of the shipped document's language."""
    with open(document, "rb") as shipped:
        root = json.loads(shipped.read().partition(b"\n")[2])
    language = list(root.values())[-1]  # the language object comes last, as the module reads it
    return {name: len(language[name]) for _, name, _ in PAST_THE_END}


def numbers_past_the_end(suite):
    """The first number past the end of the document for an action, a condition and an
    expression: the script is refused before anything is played, with the same line and
    status by both builds. The numbers are the built document's, read at run time."""
    counts = document_counts(suite.document)
    for kind, name, script in PAST_THE_END:
        game = suite.in_work("past-the-end-%s.game" % kind)
        with open(game, "w", encoding="utf-8") as out:
            out.write(script % counts[name])
        case = suite.in_work("past-the-end-" + kind)
        status = run_native(suite.native_host, case + ".native",
                            ["--module", suite.native_module, game], cwd=suite.work)
        append(case + ".native", "exit status %d\n" % status)
        status = run_windows(suite.host_exe, case + ".windows",
                             ["--module", windows_path(suite.module), windows_path(game)],
                             cwd=suite.work)
        append(case + ".windows", "exit status %d\n" % status)
        if "is not in the module's document" not in read_text(case + ".windows"):
            append(case + ".windows", "the script was not refused for its number\n")
        compare(suite, "%s %d, one past the document's %d, is refused" %
                (kind, counts[name], counts[name]), case)


# The folder LocalAppData of each machine's prefix, asked once a run.
LOCAL_APP_DATA = {}


def windows_local_app_data(suite, machine="i386"):
    """The Unix path of the known folder LocalAppData of the Wine prefix of MACHINE's
    programs."""
    if machine not in LOCAL_APP_DATA:
        shown = suite.in_work("local-app-data-" + machine)
        run_windows("cmd", shown, ["/c", "winepath", "-u", "%LOCALAPPDATA%"], cwd=suite.work,
                    machine=machine)
        LOCAL_APP_DATA[machine] = read_text(shown).strip()
    return LOCAL_APP_DATA[machine]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def local_service_followed(suite):
    """A local build follows its local service to where this user's address file says it
    listens: natively the file is in XDG_STATE_HOME's kestrove/, on Windows in the known folder
    LocalAppData's Kestrove\\. A second service on a port of its own, signing as modules built
    for the test port do, must get the request of each build; the suite's service on the
    test port would answer the same."""
    name = "local-service-127.0.0.1-%s.txt" % suite.port
    game = suite.wine_file("followed-service.game")
    case = suite.in_work("followed")
    moved = LocalService([suite.native_devserver],
                         os.path.join(ROOT, "tools", "devserver", "seed-demo.json"), free_port(),
                         suite.in_work("moved-devserver.log"))
    moved.start("http://127.0.0.1:%s" % suite.port)
    files = []
    try:
        for build, folder in (("native", os.path.join(os.environ["XDG_STATE_HOME"], "kestrove")),
                              ("windows", os.path.join(windows_local_app_data(suite),
                                                       "Kestrove"))):
            os.makedirs(folder, exist_ok=True)
            files.append(os.path.join(folder, name))
            with open(files[-1], "w", encoding="ascii") as address:
                address.write("http://127.0.0.1:%d\n" % moved.port)
            if build == "native":
                status = run_native(suite.native_host, case + ".native",
                                    ["--module", suite.native_module, game], cwd=suite.work)
            else:
                status = run_windows(suite.host_exe, case + ".windows",
                                     ["--module", windows_path(suite.module), windows_path(game)],
                                     cwd=suite.work)
            append("%s.%s" % (case, build), "exit status %d\n" % status)
        # It signs for the test port's address, which its own requests would name.
        with urllib.request.urlopen("http://127.0.0.1:%d/_dev/requests" % moved.port,
                                    timeout=30) as answer:
            requests = len(json.loads(answer.read())["requests"])
        if requests != 2:
            append(case + ".windows", "the moved service got %d requests of 2\n" % requests)
    finally:
        for path in files:
            os.remove(path)
        moved.stop()
    compare(suite, "a local module follows its service's address file (Windows: in "
            "LocalAppData\\Kestrove)", case)


def run_all(suite):
    for case in PLAYED_BY_BOTH:
        play_both(suite, case)
    for check in (error_box, trace_lines, documents_beside, document_in_data_runtime,
                  document_from_resource, test_player_language, numbers_past_the_end,
                  local_service_followed):
        check(suite)
