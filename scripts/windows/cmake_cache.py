#!/usr/bin/python3
"""Reads what a configured build tree's CMakeCache.txt holds.

  cmake_cache.py BUILD_DIR KEY    prints KEY's value (nothing when the key is absent)
"""

import os
import sys


def read(build_dir):
    """Every entry as {key: value}; the type after the colon is left out."""
    entries = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            line = line.rstrip("\n")
            if not line or line.startswith(("#", "//")):
                continue
            declaration, equals, value = line.partition("=")
            if equals:
                entries[declaration.partition(":")[0]] = value
    return entries


def value(build_dir, key):
    """KEY's value, or the empty text when the tree does not set it."""
    return read(build_dir).get(key, "")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: cmake_cache.py BUILD_DIR KEY")
    print(value(sys.argv[1], sys.argv[2]))
