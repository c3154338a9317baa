"""The files a run of the Wine suite writes and compares."""

import difflib


def read_text(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return source.read()


def append(path, text):
    with open(path, "a", encoding="utf-8") as out:
        out.write(text)


def differences(expected, actual, expected_name, actual_name):
    """The unified difference of two texts, empty when they are equal."""
    if expected == actual:
        return ""
    lines = difflib.unified_diff(expected.splitlines(keepends=True),
                                 actual.splitlines(keepends=True), expected_name, actual_name)
    return "".join(line if line.endswith("\n") else line + "\n" for line in lines)


def differing_files(expected_path, actual_path):
    """The difference of two files, empty when their bytes are equal."""
    with open(expected_path, "rb") as expected, open(actual_path, "rb") as actual:
        if expected.read() == actual.read():
            return ""
    return differences(read_text(expected_path), read_text(actual_path),
                       expected_path, actual_path) or "the files differ in bytes that are not text"
