"""The GoogleTest programs built with the cross compiler, each run under Wine by CTest
(CMAKE_CROSSCOMPILING_EMULATOR is scripts/wine-program.sh)."""

import os
import re
import subprocess

from work_files import read_text

SHOWN = re.compile(r"^ *[0-9]+/[0-9]+ Test|tests passed")
FAILURE = re.compile(r"^\[  FAILED  \]|Failure$|^ +(Which is|Expected|Value of|Actual)")


def run_all(suite):
    # The suites that cannot run there, each with its reason, as the cross build lists them.
    skipped = os.path.join(suite.windows_dir, "tests", "not-under-wine.txt")
    for reason in read_text(skipped).splitlines() if os.path.isfile(skipped) else []:
        if reason:
            print("windows: not under Wine: " + reason)
    with open(suite.in_work("ctest.log"), "wb") as log:
        status = subprocess.run(
            ["ctest", "--test-dir", suite.windows_dir, "--output-on-failure", "-j", "2"],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL).returncode
    lines = read_text(suite.in_work("ctest.log")).splitlines()
    print("".join("    " + line + "\n" for line in lines if SHOWN.search(line)), end="")
    suite.results.record(status == 0, "the GoogleTest programs under Wine (CTest)",
                         "\n".join(line for line in lines if FAILURE.search(line)))
