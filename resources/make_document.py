#!/usr/bin/env python3
"""Makes the shipped definition document from its readable source.

The shipped form is the marker line the runtime's tools expect, then the same
JSON minified with its member order kept (the framework takes the root's last
member as the current language, so order is meaning). With --embed, also
writes a C++ source that carries those bytes as the module's resource "EDIF"
102 on systems without Windows resources.

With --local-url URL it is the document of a module built for a local
service at URL: the object's name and description, which the editor shows,
say so, so that a game maker sees which build is installed. Nothing that a
saved game relies on changes: the identifier, and every number, parameter and
property.
"""

import argparse
import json
import sys

MARKER = "//638536428026188047\n"
RESOURCE_TYPE = "EDIF"
RESOURCE_NUMBER = 102


def local_build(document, base_url):
    """The document of a build for the local service at BASE_URL."""
    about = list(document.values())[-1].setdefault("About", {})
    about["Name"] = "%s (LOCAL BUILD)" % about.get("Name", "")
    about["Description"] = (
        "A build for the local service at %s, for developing a game: it does not talk to "
        "the public Kestrove service. Install the release build before you build the game "
        "for players (kestrove-host check-install checks which build is installed)." % base_url)
    return document


def shipped_form(source_path, local_url=None):
    with open(source_path, encoding="utf-8") as source:
        # Plain dicts keep insertion order; duplicate names would be silently
        # merged, so refuse them instead.
        def no_duplicates(pairs):
            names = [name for name, _ in pairs]
            duplicates = sorted({name for name in names if names.count(name) > 1})
            if duplicates:
                raise ValueError("duplicate member names: " + ", ".join(duplicates))
            return dict(pairs)

        document = json.load(source, object_pairs_hook=no_duplicates)
    if local_url:
        document = local_build(document, local_url)
    text = json.dumps(document, separators=(",", ":"), ensure_ascii=False)
    return (MARKER + text).encode("utf-8")


def embedding_source(data):
    rows = []
    for start in range(0, len(data), 16):
        rows.append("    " + ", ".join("0x%02x" % byte for byte in data[start:start + 16]) + ",")
    return "\n".join([
        "// Made by resources/make_document.py from resources/kestrove.json; do not edit.",
        "#include \"platform/resources.h\"",
        "",
        "namespace {",
        "",
        "const unsigned char kDefinitionDocument[] = {",
        *rows,
        "};",
        "",
        "}  // namespace",
        "",
        "extern \"C\" const EmbeddedResource kestroveEmbeddedResources[] = {",
        "    {\"%s\", %d, kDefinitionDocument, sizeof kDefinitionDocument}," % (
            RESOURCE_TYPE, RESOURCE_NUMBER),
        "};",
        "extern \"C\" const std::size_t kestroveEmbeddedResourceCount =",
        "    sizeof kestroveEmbeddedResources / sizeof kestroveEmbeddedResources[0];",
        "",
    ])


def write(path, data):
    with open(path, "wb") as output:
        output.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", help="the readable document (resources/kestrove.json)")
    parser.add_argument("document", help="where to write the shipped document")
    parser.add_argument("--embed", metavar="CPP", help="also write the embedding C++ source")
    parser.add_argument("--local-url", metavar="URL",
                        help="the document of a module built for the local service at URL")
    arguments = parser.parse_args()
    try:
        data = shipped_form(arguments.source, arguments.local_url)
    except (OSError, ValueError) as error:
        print("make_document.py: %s: %s" % (arguments.source, error), file=sys.stderr)
        return 1
    write(arguments.document, data)
    if arguments.embed:
        write(arguments.embed, embedding_source(data).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
