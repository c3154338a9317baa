"""kestrove-devserver.exe's start where its code is Windows' own (under wine64): one server
per store file whatever name opens it (a symbolic or a hard link), nothing but a file taken
as a store, a refused start leaving the folder as it was; and its console, which shows a
path past ASCII as written and, after Ctrl+C through a start script, says where the store
is kept."""

import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import termios
import threading
import time

from programs import DEVSERVER, LAUNCHERS, ROOT, run_windows, windows_path
from work_files import read_text

SEED = os.path.join(ROOT, "tools", "devserver", "seed-demo.json")
# Generous guards on a loaded machine; a start under wine64 takes a second or two.
START_SECONDS = 60
STOP_SECONDS = 60

# Other names for a held store, and what else is no store: (what --db gives, what the
# refusal says). The links are made beside the store; "folder" is a folder there.
REFUSED = (
    ("symbolic.sqlite", "another kestrove-devserver holds the store symbolic.sqlite; stop it"),
    ("hard.sqlite", "another kestrove-devserver holds the store hard.sqlite; stop it"),
    ("NUL", "--db NUL names a device, not a store file"),
    ("folder", "--db folder names a folder, not a store file"),
)

# Wine's console on a terminal moves the cursor with escape sequences, one column for a blank.
CURSOR_FORWARD = b"\x1b[1C"
ESCAPE = re.compile(rb"\x1b\[[0-9;?]*[a-zA-Z]")


def listing(folder):
    """Every name under FOLDER, links as themselves, with the size of each file."""
    names = set()
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            size = "" if os.path.islink(path) or os.path.isdir(path) else \
                " %d bytes" % os.path.getsize(path)
            names.add(os.path.relpath(path, folder) + size)
    return names


def start_server(suite, folder, log):
    """kestrove-devserver.exe on a free port with its store in FOLDER, once it listens."""
    with open(log, "wb") as out:
        server = subprocess.Popen(
            LAUNCHERS[DEVSERVER.machine] +
            [DEVSERVER.built(suite.windows_dir), "--port", "0", "--db", "store.sqlite",
             "--seed", windows_path(SEED)],
            stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=folder)
    deadline = time.monotonic() + START_SECONDS
    while "listening on" not in read_text(log) and server.poll() is None and \
            time.monotonic() < deadline:
        time.sleep(0.1)
    return server


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        return process.wait(timeout=STOP_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.wait()


def other_names_are_refused(suite):
    """A second server on another name of the held store, or on what is no file, exits with
    the reason and makes nothing."""
    folder = suite.in_work("held-store")
    os.makedirs(os.path.join(folder, "folder"), exist_ok=True)
    server = start_server(suite, folder, suite.in_work("held-store.log"))
    try:
        if "listening on" not in read_text(suite.in_work("held-store.log")):
            suite.results.record(False, "kestrove-devserver.exe holds its store",
                                 read_text(suite.in_work("held-store.log")))
            return
        store = os.path.join(folder, "store.sqlite")
        os.symlink("store.sqlite", os.path.join(folder, "symbolic.sqlite"))
        os.link(store, os.path.join(folder, "hard.sqlite"))
        for name, refusal in REFUSED:
            before = listing(folder)
            output = suite.in_work("refused-" + name)
            status = run_windows(DEVSERVER.built(suite.windows_dir), output,
                                 ["--port", "0", "--db", name, "--seed", windows_path(SEED),
                                  "--reseed"], cwd=folder, machine=DEVSERVER.machine)
            errors = read_text(output + ".stderr")
            log = "" if status == 1 else "exit status %d, expected 1\n" % status
            if refusal not in errors:
                log += "the refusal does not say: %s\n%s" % (refusal, errors)
            made = listing(folder) ^ before
            if made:
                log += "the folder changed: %s\n" % ", ".join(sorted(made))
            suite.results.record(not log, "kestrove-devserver.exe refuses --db %s beside a "
                                 "held store.sqlite" % name, log + read_text(output))
    finally:
        stop(server)


def on_a_console(command, cwd, ready, meanwhile=None, environment=None):
    """What COMMAND shows on a console (a terminal, which Wine makes the program's console)
    once it has printed READY and been given Ctrl+C, until every program of the console has
    ended; with its exit status. MEANWHILE, when given, is called on a thread of its own with
    what the console has shown once READY shows, and Ctrl+C waits for it to return; the
    console is read all the while. ENVIRONMENT is added to this process's for COMMAND."""
    terminal, program_side = pty.openpty()
    # Wide enough that no line of the program's wraps.
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 1000, 0, 0))
    program = subprocess.Popen(command, stdin=program_side, stdout=program_side,
                               stderr=program_side, cwd=cwd, process_group=0,
                               env=dict(os.environ, **(environment or {})))
    os.close(program_side)
    shown, stopped_at, beside = b"", None, None
    deadline = time.monotonic() + START_SECONDS
    while time.monotonic() < deadline or (beside is not None and beside.is_alive()):
        readable = select.select([terminal], [], [], 0.2)[0]
        try:
            piece = os.read(terminal, 4096) if readable else b""
        except OSError:
            break  # the program and its console have ended
        if readable and not piece:
            break
        shown += piece
        if stopped_at is None and ready in as_text(shown):
            if meanwhile is not None and beside is None:
                beside = threading.Thread(target=meanwhile, args=(as_text(shown),))
                beside.start()
            if beside is None or not beside.is_alive():
                # A terminal's Ctrl+C, which Wine gives each program of the console.
                os.killpg(program.pid, signal.SIGINT)
                stopped_at = time.monotonic()
                deadline = stopped_at + STOP_SECONDS
    if beside is not None:
        beside.join()
    if program.poll() is None:
        os.killpg(program.pid, signal.SIGKILL)
    os.close(terminal)
    return as_text(shown), program.wait()


def as_text(shown):
    shown = ESCAPE.sub(b"", shown.replace(CURSOR_FORWARD, b" ").replace(b"\r", b""))
    return shown.decode("utf-8", "replace")


def console_shows_the_kit_folder(suite):
    """Started by a script in a kit folder whose name holds a letter past ASCII, as under a
    profile such as C:\\Users\\José, the console reads the folder's name as written; Ctrl+C
    then ends the service, which says that it kept the store."""
    folder = suite.in_work("Kestrov\u00e9 kit")
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "start.cmd")
    with open(script, "w", newline="\r\n", encoding="ascii") as out:
        out.write("@echo off\ncd /d \"%%~dp0\"\n\"%s\" --port 0 --db kit.sqlite --seed \"%s\"\n" %
                  (windows_path(DEVSERVER.built(suite.windows_dir)), windows_path(SEED)))
    made = "made a new store in %s\n" % windows_path(os.path.join(folder, "kit.sqlite"))
    shown, status = on_a_console(LAUNCHERS[DEVSERVER.machine] +
                                 ["cmd", "/c", windows_path(script)], folder, made)
    log = "" if status == 0 else "exit status %s after Ctrl+C, expected 0\n" % status
    if made not in shown:
        log += "no line: %s" % made
    if "stopped; the store is kept in kit.sqlite" not in shown:
        log += "no line after Ctrl+C: stopped; the store is kept in kit.sqlite\n"
    suite.results.record(not log, "kestrove-devserver.exe's console shows a kit folder named "
                         "with a letter past ASCII, and the store kept after Ctrl+C",
                         log + "the console showed:\n" + shown)


def run_all(suite):
    other_names_are_refused(suite)
    console_shows_the_kit_folder(suite)
