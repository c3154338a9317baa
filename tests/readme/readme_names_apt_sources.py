#!/usr/bin/env python3
"""Checks that the README names every apt source that scripts/setup.sh may add to the
machine: its file, its type and its suite, in the paragraph of the README that names
scripts/setup.sh, and the folder they are written to.

    readme_names_apt_sources.py README SETUP

Fails, naming what is missing, so that a source added to the script cannot go unsaid."""

import os
import re
import sys

SOURCES_FOLDER = "/etc/apt/sources.list.d/"


def added_sources(setup):
    """(file name, type, suite) of each source the script writes: a call of
    add_debian_source "$VARIABLE" TYPE SUITE, with VARIABLE set to the file's path."""
    paths = dict(re.findall(r"^\s*(\w+)=(%s\S+\.sources)\s*$" % re.escape(SOURCES_FOLDER),
                            setup, re.MULTILINE))
    found = []
    for variable, kind, suite in re.findall(r'add_debian_source "\$(\w+)" (\S+) (\S+)', setup):
        if variable not in paths:
            raise SystemExit("%s is not set to a path under %s" % (variable, SOURCES_FOLDER))
        found.append((os.path.basename(paths[variable]), kind, suite))
    return found


def set_up_paragraph(readme):
    """The README's paragraph that names scripts/setup.sh as what installs the packages."""
    for paragraph in re.split(r"\n\s*\n", readme):
        if "`scripts/setup.sh`" in paragraph and "sources" in paragraph:
            return " ".join(paragraph.split())
    return ""


def main(arguments):
    readme_path, setup_path = arguments
    with open(readme_path, encoding="utf-8") as file:
        paragraph = set_up_paragraph(file.read())
    with open(setup_path, encoding="utf-8") as file:
        sources = added_sources(file.read())
    faults = []
    if not sources:
        faults.append("%s adds no apt source that this check can see" % setup_path)
    if not paragraph:
        faults.append("%s has no paragraph on the apt sources of scripts/setup.sh" % readme_path)
    elif SOURCES_FOLDER not in paragraph:
        faults.append("%s does not say the sources go to %s" % (readme_path, SOURCES_FOLDER))
    for name, kind, suite in sources:
        for word in (name, kind, suite):
            if paragraph and word not in paragraph:
                faults.append("%s does not name %s of the source %s" % (readme_path, word, name))
    for fault in faults:
        print(fault, file=sys.stderr)
    print("%d sources checked" % len(sources))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
