"""The local service for Windows: kestrove-devserver.exe under wine64 (its 64-bit code runs
natively), with the demo seed and its store in a file under a Windows path (a folder named
with a letter past ASCII): every game played against it by kestrove-host.exe with the
32-bit module, its dashboard, console lines and command line as the native program's, and
a store kept across a stop and a restart."""

import os
import re
import shutil
import signal
import subprocess

from local_service import LocalService
from programs import DEVSERVER, HOST, LAUNCHERS, ROOT, run_native, run_windows, windows_path
from work_files import append, differences, read_text

SEED = os.path.join(ROOT, "tools", "devserver", "seed-demo.json")
DEMO = os.path.join("examples", "demo.game")
# The clock time that starts each request line; the rest of the line must be the same.
CLOCK = re.compile(r"^[0-9]{2}:[0-9]{2}:[0-9]{2} ", re.MULTILINE)
# What a restart with a store of its own says of the seed.
SEED_SKIPPED = "already holds a store, so the seed"


def windows_store(suite):
    """The Windows service's store: a file in a folder whose name holds a blank and a letter
    past ASCII, as a Windows user's folder may."""
    folder = suite.in_work("kit st\u00f6re")
    os.makedirs(folder, exist_ok=True)
    return windows_path(os.path.join(folder, "devserver.sqlite"))


def windows_service(suite):
    """kestrove-devserver.exe with its store in windows_store."""
    return LocalService(LAUNCHERS[DEVSERVER.machine] + [DEVSERVER.built(suite.windows_dir)],
                        windows_path(SEED), suite.port, suite.in_work("devserver-windows.log"),
                        store=["--db", windows_store(suite)])


def console_lines_of_demo(suite, service, url):
    """What SERVICE, freshly started, prints while the demo game is played against it."""
    service.start(url)
    run_windows(suite.host_exe, suite.in_work("console-demo.out"),
                ["--module", windows_path(suite.module), windows_path(DEMO)], cwd=suite.work)
    return CLOCK.sub("HH:MM:SS ", service.log())


def command_line_as_native(suite):
    """--help, --version and a mistake on the command line: the same text and status."""
    for name, arguments in (("help", ["--help"]), ("version", ["--version"]),
                            ("mistake", ["--port", "http"])):
        case = suite.in_work("devserver-" + name)
        status = run_native(suite.native_devserver, case + ".native", arguments, cwd=suite.work)
        append(case + ".native", read_text(case + ".native.stderr") + "exit status %d\n" % status)
        status = run_windows(DEVSERVER.built(suite.windows_dir), case + ".windows", arguments,
                             cwd=suite.work, machine=DEVSERVER.machine)
        errors = read_text(case + ".windows.stderr").replace("\r", "")
        append(case + ".windows", errors + "exit status %d\n" % status)
        log = differences(read_text(case + ".native"), read_text(case + ".windows"),
                          case + ".native", case + ".windows")
        suite.results.record(not log, "kestrove-devserver.exe %s reads as natively" %
                             " ".join(arguments), log)


def restart_keeps_the_store(suite, service, url):
    """Ctrl+C ends the service cleanly; started again on the same file, it says that it
    keeps the store instead of loading the seed, and exports the same store."""
    before = service.call("GET", "/_dev/seed")
    status = service.stop(signal.SIGINT)  # Wine gives the program a Ctrl+C
    service.start(url)
    after = service.call("GET", "/_dev/seed")
    log = "" if status == 0 else "exit status %s after Ctrl+C, expected 0\n" % status
    if SEED_SKIPPED not in service.log():
        log += "the restart did not say that the store was kept:\n" + service.log()
    log += differences(before, after, "the store before the stop", "after the restart")
    suite.results.record(not log, "kestrove-devserver.exe keeps its store across Ctrl+C and "
                         "a restart", log)


def dashboard_in_a_browser(suite):
    """The browser test of the dashboard, with kestrove-devserver.exe in place of the
    native program; skipped, saying so, where the native tree has no browser test."""
    node = shutil.which("node")
    script = os.path.join(ROOT, "tests", "browser", "dashboard_test.mjs")
    if node is None:
        print("windows: not run: the dashboard in a browser against kestrove-devserver.exe "
              "(node is not installed)")
        return
    starter = suite.in_work("devserver-exe.sh")
    with open(starter, "w", encoding="utf-8") as out:
        out.write("#!/bin/sh\nexec %s \"$@\"\n" % " ".join(
            "'%s'" % part for part in LAUNCHERS[DEVSERVER.machine] +
            [DEVSERVER.built(suite.windows_dir)]))
    os.chmod(starter, 0o755)
    artefacts = suite.in_work("browser")
    os.makedirs(artefacts, exist_ok=True)
    ran = subprocess.run(
        [node, script, "devserver=" + starter, "host=" + suite.native_host,
         "module=" + suite.native_module, "seed=" + SEED, "game=" + os.path.join(ROOT, DEMO),
         "port=" + suite.port, "artefacts=" + artefacts],
        capture_output=True, text=True, timeout=600, stdin=subprocess.DEVNULL)
    if ran.returncode == 77:
        print("windows: not run: the dashboard in a browser against kestrove-devserver.exe (%s)"
              % (ran.stdout + ran.stderr).strip().splitlines()[-1])
        return
    suite.results.record(ran.returncode == 0,
                         "the dashboard in a browser against kestrove-devserver.exe",
                         ran.stdout + ran.stderr)


def every_game(suite, url):
    """Every game of the end-to-end suite, played by the native end-to-end test program with
    kestrove-host.exe and the 32-bit module against the running service, reset to its seed
    before each (plain HTTP: the Windows service serves no TLS)."""
    player = {"KESTROVE_GAME_LAUNCHER": LAUNCHERS[HOST.machine][0],
              "KESTROVE_GAME_HOST": suite.host_exe, "KESTROVE_GAME_MODULE": suite.module,
              "KESTROVE_GAME_SERVICE_URL": url}
    played = subprocess.run([suite.native_games, "--gtest_filter=Games/GameTranscript.*"],
                            capture_output=True, text=True, stdin=subprocess.DEVNULL,
                            env=dict(os.environ, **player))
    suite.results.record(played.returncode == 0,
                         "every game against kestrove-devserver.exe equals its .expected",
                         played.stdout[-6000:] + played.stderr[-2000:])


def run_all(suite):
    url = "http://127.0.0.1:%s" % suite.port
    native = suite.service
    page = native.call("GET", "/_dev/")
    native_lines = console_lines_of_demo(suite, native, url)
    native.stop()

    service = windows_service(suite)
    windows_lines = console_lines_of_demo(suite, service, url)
    # The native service keeps its store in memory; this one made a file, and says where.
    made = "kestrove-devserver: made a new store in %s\n" % windows_store(suite)
    if made in windows_lines:
        windows_lines = windows_lines.replace(made, "", 1)
    else:
        windows_lines += "(no line: %s)" % made
    suite.results.record(windows_lines == native_lines,
                         "kestrove-devserver.exe's console lines of %s read as natively" % DEMO,
                         differences(native_lines, windows_lines, "native", "windows"))
    suite.results.record(service.call("GET", "/_dev/") == page,
                         "kestrove-devserver.exe serves the native program's dashboard page")
    try:
        every_game(suite, url)
        restart_keeps_the_store(suite, service, url)
    finally:
        service.stop()
    command_line_as_native(suite)
    dashboard_in_a_browser(suite)
    native.start(url)
