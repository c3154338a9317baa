#!/usr/bin/env python3
"""Checks that the script excerpts of docs/guide.md are the guide's game.

    check_guide.py GUIDE GAME

Every fenced block of GUIDE without a language whose first line is a script
statement (on, action, sleep, property, create) must be found in GAME as it
stands, line for line; an empty line or a line "..." in an excerpt may skip
lines of the game (its comments, or what the page leaves out).
Fails, naming the excerpt, when one is not, so that the page cannot drift
from the game that the tests play.
"""
import re
import sys

STATEMENTS = ("on ", "action ", "sleep ", "property ", "create")


def excerpts(guide):
    for match in re.finditer(r"^```\n(.*?)^```$", guide, re.MULTILINE | re.DOTALL):
        lines = match.group(1).splitlines()
        if lines and lines[0].startswith(STATEMENTS):
            yield guide.count("\n", 0, match.start()) + 1, lines


def pieces(lines):
    """The excerpt's runs of consecutive lines, split at its empty and "..." lines."""
    piece = []
    for line in lines + [""]:
        if line.strip() in ("", "..."):
            if piece:
                yield piece
            piece = []
        else:
            piece.append(line)


def found_in(lines, game):
    """Whether the runs of the excerpt stand in the game, whole lines, in this order.
    The game starts with a line break, so that every line follows one."""
    start = 0
    for piece in pieces(lines):
        text = "\n" + "\n".join(piece) + "\n"
        at = game.find(text, start)
        if at < 0:
            return False
        start = at + len(text) - 1
    return True


def main(arguments):
    guide_path, game_path = arguments
    with open(guide_path, encoding="utf-8") as file:
        guide = file.read()
    with open(game_path, encoding="utf-8") as file:
        game = "\n" + file.read()
    checked = 0
    faults = []
    for line_number, lines in excerpts(guide):
        checked += 1
        if not found_in(lines, game):
            faults.append(f"{guide_path}:{line_number}: the excerpt is not in {game_path}")
    if not checked:
        faults.append(f"{guide_path}: no script excerpts found")
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{checked} excerpts checked")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
