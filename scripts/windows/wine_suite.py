#!/usr/bin/python3
"""Runs stages of the Wine tests that compare the Windows build with the native one or check
it as Windows shows it; CTest runs each stage as a test of the cross tree
(tests/wine/CMakeLists.txt), inside the namespace where Wine runs.

  wine_suite.py [--native-build DIR] STAGE...

Stages, run in the order given:
  as-native the module's Windows paths, files, boxes and trace lines against the native build
  local-service
            kestrove-devserver.exe (64-bit, under wine64): its dashboard, console lines and
            command line as the native program's, its store kept
  devserver-start
            kestrove-devserver.exe's start: one server per store file whatever name opens
            it, only a file as a store, and its console (a path past ASCII, Ctrl+C)
  tls-refusals
            certificates that the module built for https:// must refuse
  kit-host  kestrove-host.exe in a non-ASCII folder: check-install, the kit's default module
  kit-journey
            the packed kit unpacked under a profile folder past ASCII, port 8080 held: its
            start script's service on a free port, the demo played through the kit's
            module there, check-install of the kit
One "windows: ok/FAIL" line per case, then "wine: N passed, M failed".
"""

import argparse
import os
import resource
import signal
import sys
import tempfile
import time

import cmake_cache
import wine_as_native
import wine_devserver_start
import wine_kit_host
import wine_kit_journey
import wine_local_service
import wine_tls
from local_service import LocalService
from programs import HOST, ROOT
from results import Results, RunStopped

STAGES = {"as-native": wine_as_native.run_all, "local-service": wine_local_service.run_all,
          "devserver-start": wine_devserver_start.run_all, "tls-refusals": wine_tls.run_all,
          "kit-host": wine_kit_host.run_all, "kit-journey": wine_kit_journey.run_all}


class Suite:
    """What every stage uses: the programs of both builds, the local service, the results."""

    def __init__(self, native_dir, work):
        self.work = work
        self.wine_files = os.path.join(ROOT, "tests", "wine")
        self.windows_dir = os.path.join(ROOT, "build", "windows")
        self.host_exe = os.path.join(self.windows_dir, HOST.path)
        self.module = os.path.join(self.windows_dir, "e2e-module", "KestroveGameAPI.mfx")
        self.tls_module = os.path.join(self.windows_dir, "e2e-tls-module", "KestroveGameAPI.mfx")
        self.document = os.path.join(self.windows_dir, "resources", "KestroveGameAPI.json")
        native = os.path.join(ROOT, native_dir)
        self.native_host = os.path.join(native, "tools", "host", "kestrove-host")
        # The native end-to-end test program, which plays every game with a player the
        # environment names (tests/support/game_player.h).
        self.native_games = os.path.join(native, "tests", "e2e", "e2e_game_test")
        self.native_module = os.path.join(native, "e2e-module", "KestroveGameAPI.mfx")
        devserver = os.path.join(native, "tools", "devserver", "kestrove-devserver")

        self.port = cmake_cache.value(self.windows_dir, "KESTROVE_TEST_PORT")
        native_port = cmake_cache.value(native, "KESTROVE_TEST_PORT")
        for program in (devserver, self.native_host, self.native_module):
            if not os.path.isfile(program):
                raise RunStopped("%s is missing; build the native tree first" % program)
        if self.port != native_port:
            raise RunStopped("the Windows build talks to port %s, the native one to %s" %
                             (self.port, native_port))

        self.results = Results(log_limit=60)
        self.native_devserver = devserver
        self.service = LocalService([devserver],
                                    os.path.join(ROOT, "tools", "devserver", "seed-demo.json"),
                                    self.port, self.in_work("devserver.log"))

    def in_work(self, *names):
        return os.path.join(self.work, *names)

    def wine_file(self, name):
        """A file of the cases in tests/wine/."""
        return os.path.join(self.wine_files, name)


def processor_seconds():
    """User and system time of this process and of every process it has waited for."""
    own, children = (resource.getrusage(who) for who in
                     (resource.RUSAGE_SELF, resource.RUSAGE_CHILDREN))
    return own.ru_utime + own.ru_stime + children.ru_utime + children.ru_stime


def timed(name, stage, suite):
    """Runs STAGE and says what it took, so that the cost of each stage of the suite can be
    read from its log (Wine's server, started once for the run, is not counted)."""
    wall, processor = time.monotonic(), processor_seconds()
    try:
        stage(suite)
    finally:
        print("wine: stage %s took %.0f s wall, %.0f s processor" %
              (name, time.monotonic() - wall, processor_seconds() - processor), flush=True)


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--native-build", default="build/native")
    parser.add_argument("stages", nargs="+", choices=sorted(STAGES))
    options = parser.parse_args(arguments)
    # Interrupted, the run still stops the service it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    os.chdir(ROOT)
    with tempfile.TemporaryDirectory() as work:
        # The native local modules read this user's state folder: the run's own, never the
        # user's.
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "state")
        suite = None
        try:
            suite = Suite(options.native_build, work)
            suite.service.start("http://127.0.0.1:%s" % suite.port)
            for stage in options.stages:
                timed(stage, STAGES[stage], suite)
        except RunStopped as stopped:
            return stopped.report()
        finally:
            if suite is not None:
                suite.service.stop()
    return suite.results.summary("wine")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
