"""The developer kit's journey as a game maker makes it: the packed kit unpacked into
C:\\users\\Game Maker\\Desktop\\Kestrové kit while another program holds port 8080;
start-local-service.cmd on a console starts the service, which takes a free port and
says so, and opens the dashboard there; kestrove-host.exe, named by its absolute path,
plays the kit's demo.game (named so too) through the kit's module, its default, against
that service, every answer a success; check-install of the kit tells the kit's module
from the release one; and Ctrl+C stops the service, which takes its address back.

The 32-bit and the 64-bit programs run in Wine prefixes of their own, where Windows has
one profile: for the journey both prefixes get the profile folder Game Maker, and the
32-bit one's LocalAppData\\Kestrove is the 64-bit one's, where the service writes the
address it listens on."""

import contextlib
import os
import re
import socket
import threading
import zipfile

import cmake_cache
import pack_windows_zip
import wine_as_native
import wine_devserver_start
import wine_kit_host
from programs import DEVSERVER, LAUNCHERS, ROOT, run_windows
from work_files import differences, read_text

# The port of the kit's local service, which the module is built for and another program
# holds during the journey.
KIT_PORT = 8080
PREFIXES = {"i386": os.environ.get("WINEPREFIX",
                                   os.path.join(ROOT, "build", "windows", "wine-prefix")),
            "amd64": os.path.join(ROOT, "build", "windows64", "wine-prefix")}
PROFILE = "Game Maker"
KIT_FOLDER = ("Desktop", "Kestrov\u00e9 kit")
FOLLOWED = "port %d on 127.0.0.1 is in use: listening on http://127.0.0.1:%%s instead; " \
           "local modules built for http://127.0.0.1:%d follow it" % (KIT_PORT, KIT_PORT)
LISTENING = re.compile(r"kestrove-devserver listening on http://127\.0\.0\.1:([0-9]+)")
# Printed once the service serves, whichever port it took.
SERVING = "in a browser to watch the requests and the store"
ADDRESS_FILE = "local-service-127.0.0.1-%d.txt" % KIT_PORT
# What the script's dashboard opener hands the system's browser (xdg-open reads BROWSER)
# is written to this file of the work folder instead.
BROWSER = """#!/bin/sh
printf '%s\\n' "$1" >> "$(dirname "$0")/opened.txt"
"""


class OtherProgram:
    """Holds 127.0.0.1:PORT, answering every connection by closing it, as another program
    listening there would refuse what it does not understand. A port some other program
    holds already is left to it."""

    def __init__(self, port):
        self.listener = socket.socket()
        try:
            self.listener.bind(("127.0.0.1", port))
        except OSError:
            self.listener.close()
            self.listener = None
            return
        self.listener.listen()
        self.thread = threading.Thread(target=self._refuse, daemon=True)
        self.thread.start()

    def _refuse(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        if self.listener is not None:
            self.listener.shutdown(socket.SHUT_RDWR)
            self.listener.close()
            self.thread.join()


@contextlib.contextmanager
def linked(link, target):
    """LINK names TARGET until the block ends; what LINK named before is set aside."""
    aside = link + ".aside"
    if os.path.islink(link):
        os.remove(link)  # an earlier run's, cut short
    elif os.path.lexists(link):
        os.rename(link, aside)
    os.symlink(target, link)
    try:
        yield
    finally:
        os.remove(link)
        if os.path.lexists(aside):
            os.rename(aside, link)


def unpacked_kit(suite, profile):
    """The kit of dist/ unpacked into the profile's Desktop, or why it cannot be."""
    windows = suite.windows_dir
    archive = os.path.join(ROOT, "dist", pack_windows_zip.devkit_name(
        cmake_cache.value(windows, "KESTROVE_VERSION")))
    built = [os.path.join(windows, "devkit-module", wine_kit_host.MODULE), suite.host_exe,
             DEVSERVER.built(windows)]
    newer = [path for path in built if not os.path.isfile(archive) or
             os.path.getmtime(archive) < os.path.getmtime(path)]
    if newer:
        return None, "%s is missing or older than %s: scripts/build-windows.sh --kit-only " \
            "packs it" % (archive, ", ".join(newer))
    kit = os.path.join(profile, *KIT_FOLDER)
    with zipfile.ZipFile(archive) as packed:
        packed.extractall(kit)
    return kit, ""


def journey(suite, kit, kit_windows, address_file):
    """Starts the kit's service through its script while port 8080 is held, and plays the
    demo while it serves: what went wrong, and what the console showed."""
    opener = suite.in_work("browser.sh")
    with open(opener, "w", encoding="ascii") as out:
        out.write(BROWSER)
    os.chmod(opener, 0o755)
    played = {}

    def play(shown):
        listening = LISTENING.search(shown)
        played["port"] = listening.group(1) if listening else None
        played["address"] = read_text(address_file) if os.path.isfile(address_file) else ""
        output = suite.in_work("journey-demo")
        played["status"] = run_windows(
            kit_windows + "\\kestrove-host.exe", output,
            ["--sleep-limit", "100", kit_windows + "\\demo.game"], cwd=suite.work)
        played["transcript"] = read_text(output)
        played["errors"] = read_text(output + ".stderr")

    shown, status = wine_devserver_start.on_a_console(
        LAUNCHERS[DEVSERVER.machine] + ["cmd", "/c", kit_windows + "\\start-local-service.cmd"],
        kit, SERVING, play, {"BROWSER": opener})
    if "port" not in played:
        return ["the service did not start"], shown
    port = played["port"]
    problems = []
    if port == str(KIT_PORT) or FOLLOWED % port not in shown:
        problems.append("the service did not say it took a free port: " + FOLLOWED % port)
    if played["address"] != "http://127.0.0.1:%s\n" % port:
        problems.append("while it served, %s held %r" % (address_file, played["address"]))
    if played["status"] != 0:
        problems.append("kestrove-host.exe: exit status %d\n%s" % (played["status"],
                                                                    played["errors"]))
    opened = suite.in_work("opened.txt")
    if not os.path.isfile(opened) or read_text(opened) != "http://127.0.0.1:%s/_dev/\n" % port:
        problems.append("the script did not open the dashboard on port %s" % port)
    if status != 0 or os.path.exists(address_file):
        problems.append("after Ctrl+C: exit status %d, and %s" % (
            status, "the address file left behind" if os.path.exists(address_file)
            else "the address file removed"))
    # Last, as it may be long.
    expected = os.path.join(ROOT, "examples", "demo.expected")
    transcript = differences(read_text(expected), played["transcript"], expected,
                             "the kit's demo")
    if transcript:
        problems.append(transcript)
    return problems, shown


def run_all(suite):
    profile = suite.in_work("users", PROFILE)
    kit, problem = unpacked_kit(suite, profile)
    label = "the kit under C:\\users\\%s\\%s with port %d held: the service takes a free " \
        "port, the demo plays through the kit's module, every answer a success" % (
            PROFILE, "\\".join(KIT_FOLDER), KIT_PORT)
    if kit is None:
        suite.results.record(False, label, problem)
        return
    # One profile for both prefixes: the folder Game Maker, and the service's address
    # where the 32-bit module looks for it.
    app_data = {machine: wine_as_native.windows_local_app_data(suite, machine)
                for machine in PREFIXES}
    os.makedirs(os.path.join(app_data["amd64"], "Kestrove"), exist_ok=True)
    kit_windows = "C:\\users\\%s\\%s" % (PROFILE, "\\".join(KIT_FOLDER))
    other = OtherProgram(KIT_PORT)
    try:
        with contextlib.ExitStack() as links:
            for prefix in PREFIXES.values():
                links.enter_context(linked(os.path.join(prefix, "drive_c", "users", PROFILE),
                                           profile))
            links.enter_context(linked(os.path.join(app_data["i386"], "Kestrove"),
                                       os.path.join(app_data["amd64"], "Kestrove")))
            problems, shown = journey(suite, kit, kit_windows,
                                      os.path.join(app_data["amd64"], "Kestrove", ADDRESS_FILE))
            suite.results.record(not problems, label, "\n".join(problems) +
                                 "\nthe console showed:\n" + shown)
            windows = suite.windows_dir
            wine_kit_host.check_install(
                suite, os.path.join(windows, "module", wine_kit_host.MODULE),
                os.path.join(kit, wine_kit_host.KIT_MODULE),
                cmake_cache.value(windows, "KESTROVE_VERSION"),
                cmake_cache.value(windows, "KESTROVE_BASE_URL"),
                cmake_cache.value(windows, "KESTROVE_DEVKIT_URL"),
                host=os.path.join(kit, "kestrove-host.exe"), under=profile,
                where="from the unpacked kit")
    finally:
        other.close()
