# The suites built with the cross compiler and run under Wine, and why each other one is
# not: scripts/wine-suite.sh prints every reason as one line.
set(windows_test_dirs platform diagnostics document descriptors properties dispatch exports
    extension services)
set(windows_skipped_suites
    "devserver: tests the local service, which is built for Linux only"
    "e2e: plays games with kestrove-host against the local service; scripts/wine-suite.sh plays the same games under Wine"
    "faults: needs the local service, which is built for Linux only"
    "load: needs the local service, which is built for Linux only"
    "host: starts kestrove-host and the local service as POSIX child processes"
    "reference: checks docs/ with Python, nothing of the module")
list(JOIN windows_skipped_suites "\n" windows_skipped_text)
file(WRITE "${CMAKE_BINARY_DIR}/tests/not-under-wine.txt" "${windows_skipped_text}\n")
