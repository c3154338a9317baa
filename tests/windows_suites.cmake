# The suites built with the cross compiler and run under Wine, and why each other one is
# not: scripts/wine-suite.sh prints every reason as one line. (tests/wine holds the games
# and the comparisons with the native build, played under Wine by the native tree's
# programs.)
set(windows_test_dirs platform sdk extension services wine)
set(windows_skipped_suites
    "devserver: tests the local service, which is built for Linux only"
    "e2e: starts kestrove-host and the local service as POSIX child processes (tests/wine plays its games with kestrove-host.exe under Wine)"
    "faults: needs the local service, which is built for Linux only"
    "load: needs the local service, which is built for Linux only"
    "host: starts kestrove-host and the local service as POSIX child processes"
    "reference: checks docs/ with Python, nothing of the module")
# Test cases whose expectations hold only on POSIX, by program.
set(windows_excluded_platform_text_conversion_test
    Cases/Utf8ToWideTest.Converts/OverlongThreeBytes Cases/Utf8ToWideTest.Converts/EncodedSurrogate
    Cases/Utf8ToWideTest.Converts/AboveUnicode Cases/WideToAnsiTest.ConvertsToWindows1252/UnassignedByte
    Cases/Utf8ToWideTest.ConvertsIntoABufferThatFits/OverlongThreeBytes
    Cases/Utf8ToWideTest.ConvertsIntoABufferThatFits/EncodedSurrogate
    Cases/Utf8ToWideTest.ConvertsIntoABufferThatFits/AboveUnicode)
set(windows_excluded_diagnostics_test
    ErrorBoxTest.CaptionCarriesTheObjectsName Cases/ErrorBoxLengthTest.TextMustFitTheBox/Longest
    Cases/ErrorBoxLengthTest.TextMustFitTheBox/LongestInTwoByteCharacters)
set(windows_excluded_services_composition_test FileOnDisk.ReadsBytesAboveAsciiAndUtf8Names)
set(windows_excluded_extension_delivery_test
    BoundedDestruction.AServiceThatTakesNoConnectionHoldsItOnlyForTheBound)
list(APPEND windows_skipped_suites
    "platform_text_conversion_test: 7 cases pin the POSIX stand-in's conversions, and Windows' own converter gives fewer U+FFFD for overlong and surrogate sequences and maps U+0081 to byte 0x81"
    "diagnostics_test: 3 cases expect the box's OK (1), but without a display Wine's MessageBoxW gives -1 (the boxes' captions and texts are checked)"
    "extension_delivery_test: 1 case: under Wine, shutting a socket down does not end a connection attempt that is still waiting, so destruction against a listener that drops connections waits for the system's own give-up (about 130 s)"
    "services_composition_test: 1 case names its file in UTF-8 through the narrow C library, which Windows reads as ANSI (the Wine suite's file actions cover a non-ASCII name)")
list(JOIN windows_skipped_suites "\n" windows_skipped_text)
file(WRITE "${CMAKE_BINARY_DIR}/tests/not-under-wine.txt" "${windows_skipped_text}\n")
