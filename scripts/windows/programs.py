"""The programs of the Windows build, and running them and their native twins.

A program the checks look at and the Wine suite runs is one entry of PROGRAMS; the kind of
Wine that starts it is its machine's entry of LAUNCHERS.
"""

import os
import subprocess
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Each program gets this long (its 32-bit code is emulated under Wine) before it is stopped.
TIME_LIMIT_SECONDS = 300


@dataclass(frozen=True)
class WindowsProgram:
    path: str            # in the Windows build tree
    machine: str         # a key of check_windows_module.MACHINES and of LAUNCHERS
    exports: tuple = ()  # the names other files look up among its exports
    purpose: str = ""    # what its check says of it

    @property
    def label(self):
        return "%s: %s" % (os.path.basename(self.path), self.purpose)


# The module finds the host's observer among the program's exports; without it boxes and
# trace lines would never reach the transcripts.
HOST = WindowsProgram(
    "tools/host/kestrove-host.exe", "i386", ("KestroveHostObserve",),
    "a 32-bit program needing only Windows' libraries, exporting its observer")

PROGRAMS = (HOST,)

LAUNCHERS = {
    "i386": [os.path.join(ROOT, "scripts", "wine-program.sh")],
}


def windows_path(path):
    """A Unix path as Windows programs under Wine name it (drive Z: is /)."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def run_windows(program, output, arguments, cwd, machine="i386", environment=None):
    """Runs PROGRAM under Wine in CWD; OUTPUT receives its standard output, OUTPUT.stderr
    its standard error. The exit status, 124 when the time ran out.

    Windows programs write their lines in text mode; OUTPUT holds them without the
    carriage returns, which JSON strings never hold unescaped.
    """
    status = _run(["timeout", str(TIME_LIMIT_SECONDS)] + LAUNCHERS[machine] +
                  [program] + list(arguments), output + ".raw", output + ".stderr", cwd,
                  environment)
    with open(output + ".raw", "rb") as raw, open(output, "wb") as plain:
        plain.write(raw.read().replace(b"\r", b""))
    return status


def run_native(program, output, arguments, cwd):
    """Runs the Linux PROGRAM as run_windows runs a Windows one."""
    return _run(["timeout", str(TIME_LIMIT_SECONDS), program] + list(arguments),
                output, output + ".stderr", cwd, None)


def _run(command, output, errors, cwd, environment):
    with open(output, "wb") as out, open(errors, "wb") as err:
        return subprocess.run(command, stdout=out, stderr=err, cwd=cwd,
                              stdin=subprocess.DEVNULL,
                              env=dict(os.environ, **(environment or {}))).returncode

