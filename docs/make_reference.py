#!/usr/bin/env python3
"""Writes docs/reference.md from the definition document (resources/kestrove.json),
the request and expression descriptions of the code and docs/reference-table.json.

    make_reference.py DOCUMENT TABLE REQUEST_PROGRAM OUTPUT [--compare COMMITTED]

REQUEST_PROGRAM is kestrove-request-table, which prints every request's
description (services/requests.h) and every expression's (services/expressions.h)
as JSON: what each action that sends a request sends, its path, its answer kind
and its condition, and the kind and place in the answer each expression reads,
come from there. The table adds what the code cannot say: the actions without a
request, a note on what an authentication sends, the value of each expression
that reads no place in an answer and a note on the few that rework what they
read. The conditions are named by the document; one that no request fires is
marked so.

With --compare, also compares OUTPUT with COMMITTED and fails, showing the
difference, when they differ. Fails as well when an action or expression of the
document is described nowhere, or twice, so that the reference cannot fall
behind the document or the code.
"""
import difflib
import json
import subprocess
import sys

HEADER = """\
# KestroveGameAPI reference

<!-- Made by docs/make_reference.py from resources/kestrove.json, the request
     and expression descriptions in services/requests.h and
     services/expressions.h, and docs/reference-table.json; edit those and
     rebuild, not this file. -->

KestroveGameAPI is a runtime object for Fusion games ("Kestrove API" in the
editor) that talks to the Kestrove game-services web API. A game calls its
actions, tests its conditions and reads its expressions by number; this page
lists them all.

## Installing the object

1. Close Fusion.
2. Copy `KestroveGameAPI.mfx` into both `Extensions\\` and `Data\\Runtime\\` of the
   Fusion installation folder (the release archive holds it in that layout; both
   copies are the same file). The object carries its definition and its C++
   runtime inside; it needs no other file.
3. Start Fusion and insert the "Kestrove API" object into a frame.

The address of the service is fixed when the object is built (the public
service for release builds; a build tree configured with `KESTROVE_LOCAL_URL`
also builds one for a local service such as kestrove-devserver).
`kestrove-host info` shows the address and the version a module was built with.

## Properties

| Property | Type | What it holds |
|---|---|---|
| Game ID | text | the game's ID at the service; sent with every request (action 38 changes it at run time) |
| Private Key | text | the game's private key; signs every request and is never sent (action 39 changes it) |

## The credentials file

Action 1 signs the player in from the file `.ks-credentials` in the game's
working directory: three text lines, the first ignored, the second the user
name, the third the user token (a line ends at LF or CR LF). The file is read
afresh on every call and never written. Without the file, action 1 sends the
identity stored before (empty before any sign-in).

## How a request answers

Every action that sends a request returns at once; the request runs on a
thread of its own. Its answer arrives at a later frame, becomes the object's
current answer and fires the action's condition; the events of that condition
read the answer with expressions. Expressions read the answer that is current
when they are evaluated, so read them in the condition's events.

A request always answers, also when the service refuses it or cannot be
reached: read expression 2 ("success") and expression 3 ("message") in every
event. "success" is "true" or "false" as the service said, or empty when the
request got no answer (the service could not be reached, the time ran out, the
connection broke) or the answer had no "success"; treat anything but "true" as
a failure.

Condition {any} ("Any request finished") is fired while the runtime tests the
answer's own condition ({others}), once for each such test. A game therefore
sees condition {any} only for requests whose own condition has an event: an event
on condition {any} alone, with no event on the request's own condition, never
fires.

## A typical game

1. Start of the game: set the player's identity and sign in, with action 0
   (name and token) or action 1 (the credentials file); on condition 0, check
   expression 2.
2. Open the player's session with action 5 (condition 2).
3. While the game runs, ping the session about every 30 seconds with action 6
   or 7 (condition 3), so that the service keeps it open. Action 7 also sends
   the player's status: "active" while the player plays, "idle" while the game
   waits (a pause or a menu).
4. Use the services: scores (10, 11, 12, 13, 14, 40), trophies (15 to 19),
   the data store (20 to 29, 31, 32, 34, 35), friends (36), the server's clock
   (37).
5. End of the game: close the session with action 9 (condition 5).
"""


def load(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def cell(text):
    return str(text).replace("|", "\\|").replace("\n", " ")


def parameters(entry):
    params = entry.get("Parameters", [])
    if not params:
        return "none"
    return "; ".join(f"{p[1]} ({p[0]})" if len(p) > 1 else p[0] for p in params)


def number_list(numbers):
    """1, 2, 3, 5 -> "1 to 3, 5"."""
    numbers = sorted(numbers)
    runs = []
    for n in numbers:
        if runs and n == runs[-1][1] + 1:
            runs[-1][1] = n
        else:
            runs.append([n, n])
    parts = []
    for first, last in runs:
        if first == last:
            parts.append(str(first))
        elif last == first + 1:
            parts.append(f"{first}, {last}")
        else:
            parts.append(f"{first} to {last}")
    return ", ".join(parts) if parts else "none"


def parameter_phrases(parameters):
    """The query parameters as the reference names them, in order; a run of
    integers left out for -1 shares one remark."""
    phrases = []
    i = 0
    while i < len(parameters):
        parameter = parameters[i]
        rule = parameter["rule"]
        if rule == "integer_unless_minus_one":
            run = [parameter["name"]]
            while i + len(run) < len(parameters) and parameters[i + len(run)]["rule"] == rule:
                run.append(parameters[i + len(run)]["name"])
            remark = "(each left out for -1)" if len(run) > 1 else "(left out for -1)"
            phrases.append(", ".join(run) + " " + remark)
            i += len(run)
            continue
        if rule == "text_unless_empty":
            phrases.append(parameter["name"] + " (left out when empty)")
        elif rule == "file_content":
            phrases.append(parameter["name"] + " (the file's whole content)")
        elif rule == "fixed":
            phrases.append(parameter["name"] + "=" + parameter["value"])
        else:
            phrases.append(parameter["name"])
        i += 1
    return phrases


def sends(request, note):
    """What a request sends after game_id, from its description; `note` says
    where an identity that the request stores first comes from."""
    identity = request["identity"]
    phrases = parameter_phrases(request["parameters"])
    if identity == "player":
        head = "username, user_token" + (": " + note if note else " (the stored identity)")
        return ", ".join([head] + phrases)
    if identity == "guest":
        return ", ".join(["guest (the stored guest name)"] + phrases)
    if identity == "player_or_guest":
        return ("username, user_token when both are stored, else guest when a guest name is "
                "stored; " + ", ".join(phrases))
    return ", ".join(phrases) or "nothing more"


def by_number(descriptions, key, what):
    """The descriptions of the code by their number; two of one number fail."""
    described = {}
    for description in descriptions:
        if description[key] in described:
            raise SystemExit(f"{what} {description[key]} has two descriptions")
        described[description[key]] = description
    return described


def action_rows(count, requests, table):
    """Each action's row: from its request's description, or from the table
    for an action without a request."""
    described = by_number(requests, "action", "action")
    rows = {}
    faults = []
    for number in range(count):
        entry = table["actions"].get(str(number))
        request = described.pop(number, None)
        if request is None:
            if entry is None or "sends" not in entry:
                faults.append(f"action {number} is described nowhere")
                continue
            rows[number] = {"path": None, "sends": entry["sends"], "answer": None,
                            "condition": None}
        else:
            if entry is not None and "sends" in entry:
                faults.append(f"action {number} is described twice")
            note = entry.get("note") if entry else None
            rows[number] = {"path": request["path"], "sends": sends(request, note),
                            "answer": request["answer"], "condition": request["condition"]}
    faults += [f"action {n} of the code is not in the document" for n in sorted(described)]
    if faults:
        raise SystemExit("; ".join(faults))
    return rows


def expression_rows(count, expressions, table):
    """Each expression's row: what it reads and its value, from its
    description in the code; the table gives the value of one that reads no
    place in an answer, and a note to append to another's."""
    described = by_number(expressions, "number", "expression")
    rows = {}
    faults = []
    for number in range(count):
        entry = table["expressions"].get(str(number), {})
        expression = described.pop(number, None)
        if expression is None:
            faults.append(f"expression {number} of the document is not in the code")
            continue
        place = place_read(expression)
        if (place is None) == ("value" not in entry):
            faults.append(f"expression {number} is described "
                          + ("twice" if place is not None else "nowhere"))
            continue
        rows[number] = {"reads": expression["reads"],
                        "value": entry["value"] if place is None else place + entry.get("note", "")}
    faults += [f"expression {n} of the code is not in the document" for n in sorted(described)]
    if faults:
        raise SystemExit("; ".join(faults))
    return rows


def place_read(expression):
    """Where in the answer an expression reads, or None for one that reads no
    place of it."""
    path = " → ".join(["response"] + ([expression["list"]] if expression["list"] else []))
    if expression["list"] and not expression["key"]:
        return "number of " + path
    if not expression["key"]:
        return None
    index = " → [index]" if expression["list"] else ""
    return f"{path}{index} → {expression['key']}"


def make(document, table, code):
    language = list(document.values())[-1]
    actions = language.get("Actions", [])
    conditions = language.get("Conditions", [])
    expressions = language.get("Expressions", [])
    kinds = code["answer_kinds"]
    any_condition = code["any_request_condition"]
    rows = action_rows(len(actions), code["requests"], table)
    expression_values = expression_rows(len(expressions), code["expressions"], table)

    readers = {}
    for number, expression in expression_values.items():
        if expression["reads"] not in ("stored", "any"):
            readers.setdefault(expression["reads"], []).append(number)
    fired_by = {}
    for number, action in rows.items():
        if action["condition"] is not None:
            fired_by.setdefault(action["condition"], []).append(number)

    others = [n for n in range(len(conditions)) if n != any_condition]
    out = [HEADER.format(any=any_condition, others=number_list(others))]
    any_readers = [n for n, e in expression_values.items() if e["reads"] == "any"]
    out.append("## Actions\n")
    out.append(f"{len(actions)} actions. Every request goes to `/api/game/v1_2/PATH?game_id=...`"
               " with the pieces listed (texts percent-encoded) and a signature; expressions"
               f" {number_list(any_readers)} read any answer, the ones named here read this"
               " answer's members.\n")
    out.append("| # | Action | Parameters | Request path | Sends after game_id | Answer kind"
               " | Condition | Read with expressions |")
    out.append("|---|---|---|---|---|---|---|---|")
    for number, entry in enumerate(actions):
        row = rows[number]
        answer = row["answer"]
        out.append("| " + " | ".join(cell(c) for c in [
            number,
            entry.get("Description", ""),
            parameters(entry),
            f"`{row['path']}`" if row["path"] else "no request",
            row["sends"],
            f"{answer} ({kinds[answer]})" if answer else "none",
            row["condition"] if row["condition"] is not None else "none",
            number_list(readers.get(answer, [])) if answer else "none",
        ]) + " |")

    out.append("\n## Conditions\n")
    out.append(f"{len(conditions)} conditions, all triggered: each comes when an answer"
               " arrives (at a frame), never on its own.\n")
    out.append("| # | Condition | Fired by actions | Answer kind |")
    out.append("|---|---|---|---|")
    for number, entry in enumerate(conditions):
        meaning = entry.get("Description", "")
        actions_firing = fired_by.get(number, [])
        answer_kinds = sorted({rows[a]["answer"] for a in actions_firing})
        if number == any_condition:
            meaning += (": comes while the game tests the answer's own condition"
                        f" ({number_list(others)}), once for each such test")
            fired, kind = "any request (with its own condition tested)", "any"
        else:
            fired = number_list(actions_firing)
            if not actions_firing:
                meaning += ": no request fires it"
            kind = ", ".join(f"{k} ({kinds[k]})" for k in answer_kinds) or "none"
        out.append(f"| {number} | {cell(meaning)} | {cell(fired)} | {cell(kind)} |")

    out.append("\n## Expressions\n")
    out.append(f"{len(expressions)} expressions. One that reads an answer of another kind than"
               " its own, an index outside its list or a member that is missing gives the empty"
               " text or 0.\n")
    out.append("| # | Expression | Parameters | Returns | Reads answers of kind | Value |")
    out.append("|---|---|---|---|---|---|")
    for number, entry in enumerate(expressions):
        row = expression_values[number]
        reads = row["reads"]
        if reads == "stored":
            reads = "none (stored text)"
        elif reads != "any":
            reads = f"{reads} ({kinds[reads]})"
        out.append("| " + " | ".join(cell(c) for c in [
            number, entry.get("Description", ""), parameters(entry),
            entry.get("Returns", ""), reads, row["value"]]) + " |")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) not in (5, 7) or (len(argv) == 7 and argv[5] != "--compare"):
        print(__doc__, file=sys.stderr)
        return 2
    code = json.loads(subprocess.run([argv[3]], check=True, capture_output=True,
                                     encoding="utf-8").stdout)
    text = make(load(argv[1]), load(argv[2]), code)
    with open(argv[4], "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    if len(argv) == 7:
        with open(argv[6], encoding="utf-8") as committed:
            current = committed.read()
        if current != text:
            sys.stdout.writelines(difflib.unified_diff(
                current.splitlines(True), text.splitlines(True), argv[6], argv[4]))
            print(f"\n{argv[6]} is out of date; copy {argv[4]} over it.")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
