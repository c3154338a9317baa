#!/usr/bin/env python3
"""The README's commands as a person runs them, one after another in one clone.

    readme_commands.py trees SOURCE_DIR
        No two of the build trees that README.md's and docs/guide.md's command blocks, the
        scripts and CMakePresets.json configure is the same directory with other settings
        (generator, compiler, cache variables): one of them would stop the other ("Does not
        match the generator used previously") or silently build something else.
    readme_commands.py play SOURCE_DIR SCRATCH
        Plays the block of "Developing a game against the local service": configures and
        builds as it says (the test command's own tree, which the check above holds to the
        same settings, so that here they find it up to date), starts the service, plays the
        game against it through the module built for it, every answer a success, and stops
        the service. The service and the game run with SCRATCH as their home.
"""

import json
import os
import re
import shlex
import signal
import subprocess
import sys

DOCUMENTS = ["README.md", "docs/guide.md"]
DEV_SECTION = "## Developing a game against the local service"
# What CMake makes of a tree that names neither (the GNU compilers on Debian).
DEFAULT_GENERATOR = "Unix Makefiles"
DEFAULT_COMPILER = "c++"


# --- commands ---------------------------------------------------------------------------------

def code_blocks(markdown):
    """The shell blocks of a Markdown text, in order, each as (its first line's number, its
    text)."""
    return [(markdown.count("\n", 0, match.start(1)) + 1, match.group(1))
            for match in re.finditer(r"^\s*```(?:sh|bash)\n(.*?)^\s*```", markdown,
                                     re.MULTILINE | re.DOTALL)]


def shell_lines(text):
    """The lines of a shell text as the shell reads them: continuation lines joined; each as
    (its line's index, the text)."""
    lines, joined = text.split("\n"), []
    number = 0
    while number < len(lines):
        start, line = number, lines[number]
        while line.rstrip().endswith("\\") and number + 1 < len(lines):
            number += 1
            line = line.rstrip()[:-1] + " " + lines[number].strip()
        number += 1
        joined.append((start, line))
    return joined


def commands(text, first_line=1):
    """The commands of a shell text: continuation lines joined, comments dropped, each command
    of a line (split at && and ;) as (words, line number, counted from `first_line`). Words
    keep their variables."""
    found = []
    for start, line in shell_lines(text):
        try:
            words = shlex.split(line, comments=True, posix=True)
        except ValueError:
            continue
        command = []
        for word in words + [";"]:
            if word in ("&&", ";", "||", "|"):
                if command:
                    found.append((command, first_line + start))
                command = []
            else:
                command.append(word)
    return found


def literal_assignments(text):
    """name -> [(line number, value)] for each `name=value` whose value holds no expansion."""
    assignments = {}
    for number, line in enumerate(text.split("\n"), 1):
        match = re.match(r"\s*(\w+)=(\S+)\s*(#.*)?$", line)
        if match and "$" not in match.group(2):
            assignments.setdefault(match.group(1), []).append((number, match.group(2)))
    return assignments


def resolve(word, assignments, line):
    """A word with its $NAME or ${NAME} replaced by the last literal value before `line`;
    None when it holds an expansion that cannot be resolved so."""
    def value_of(match):
        name = match.group(1) or match.group(2)
        before = [value for number, value in assignments.get(name, []) if number < line]
        if not before:
            raise LookupError(name)
        return before[-1]
    try:
        return re.sub(r"\$\{(\w+)\}|\$(\w+)", value_of, word)
    except LookupError:
        return None


# --- build trees ------------------------------------------------------------------------------

class Claim:
    """One configuration of a build tree: where it is, who makes it, and with what."""

    def __init__(self, origin, directory, generator, compiler, variables):
        self.origin = origin
        self.directory = os.path.normpath(directory)
        self.settings = {"generator": generator, "compiler": compiler, **variables}

    def differences(self, other):
        names = sorted(set(self.settings) | set(other.settings))
        return ["%s: %s against %s" % (name, self.settings.get(name, "(not set)"),
                                        other.settings.get(name, "(not set)"))
                for name in names if self.settings.get(name) != other.settings.get(name)]


def presets(source_dir):
    """name -> (directory, generator, compiler, cache variables) of every configure preset,
    with what it inherits."""
    with open(os.path.join(source_dir, "CMakePresets.json"), encoding="utf-8") as file:
        declared = {preset["name"]: preset for preset in json.load(file)["configurePresets"]}

    def merge(into, preset):
        for key, value in preset.items():
            if isinstance(value, dict):
                into.setdefault(key, {}).update(value)
            else:
                into[key] = value

    def flattened(name):
        parents = declared[name].get("inherits", [])
        merged = {"cacheVariables": {}, "environment": {}}
        # The first parent named wins over the later ones, and the preset over all of them.
        for parent in reversed([parents] if isinstance(parents, str) else parents):
            merge(merged, flattened(parent))
        merge(merged, declared[name])
        return merged

    found = {}
    for name, preset in declared.items():
        if preset.get("hidden"):
            continue
        merged = flattened(name)
        directory = merged["binaryDir"].replace("${sourceDir}/", "")
        variables = dict(merged["cacheVariables"])
        if "toolchainFile" in merged:
            variables["CMAKE_TOOLCHAIN_FILE"] = merged["toolchainFile"].replace("${sourceDir}/", "")
        found[name] = (directory, merged.get("generator", DEFAULT_GENERATOR),
                       merged["environment"].get("CXX", DEFAULT_COMPILER), variables)
    return found


def configure_claim(words, origin, known_presets, assignments, line):
    """The Claim of a `cmake` command that configures a tree, or None for any other command
    (and for one whose tree or preset a variable names that cannot be resolved)."""
    environment = {}
    while words and re.match(r"^\w+=", words[0]):
        name, _, value = words[0].partition("=")
        environment[name] = value
        words = words[1:]
    if not words or os.path.basename(words[0]) != "cmake":
        return None
    arguments = [resolve(word, assignments, line) for word in words[1:]]
    if any(flag in arguments for flag in ("--build", "-E", "-P", "--install", "--workflow")):
        return None
    options = {}
    variables = {}
    index = 0
    while index < len(arguments):
        argument = arguments[index]
        following = arguments[index + 1] if index + 1 < len(arguments) else None
        if argument in ("--preset", "-B", "-S", "-G") and following is not None:
            options[argument] = following
            index += 2
            continue
        if argument is not None and argument.startswith("--preset="):
            options["--preset"] = argument.partition("=")[2]
        elif argument is not None and argument.startswith("-D"):
            name, _, value = argument[2:].partition("=")
            variables[name.split(":")[0]] = value
        index += 1
    if options.get("--preset") is None and options.get("-B") is None:
        return None
    if "--preset" in options:
        if options["--preset"] not in known_presets:
            return None
        directory, generator, compiler, preset_variables = known_presets[options["--preset"]]
        variables = {**preset_variables, **variables}
    else:
        directory, generator, compiler = None, DEFAULT_GENERATOR, DEFAULT_COMPILER
    directory = options.get("-B") or directory
    generator = options.get("-G") or generator
    compiler = variables.pop("CMAKE_CXX_COMPILER", environment.get("CXX", compiler))
    return Claim(origin, directory, generator, compiler, variables)


def claims(source_dir):
    known = presets(source_dir)
    found = [Claim("CMakePresets.json: " + name, *settings) for name, settings in known.items()]
    texts = []
    for document in DOCUMENTS:
        with open(os.path.join(source_dir, document), encoding="utf-8") as file:
            for first_line, block in code_blocks(file.read()):
                texts.append((document, block, first_line, {}))
    scripts = os.path.join(source_dir, "scripts")
    for name in sorted(os.listdir(scripts)):
        if name.endswith(".sh"):
            with open(os.path.join(scripts, name), encoding="utf-8") as file:
                text = file.read()
            texts.append(("scripts/" + name, text, 1, literal_assignments(text)))
    for origin, text, first_line, assignments in texts:
        for words, line in commands(text, first_line):
            claim = configure_claim(words, "%s:%d" % (origin, line), known, assignments, line)
            if claim and claim.directory:
                found.append(claim)
    return found


def check_trees(source_dir):
    found = claims(source_dir)
    faults = []
    for index, claim in enumerate(found):
        for other in found[index + 1:]:
            if claim.directory == other.directory and claim.differences(other):
                faults.append("%s and %s both configure %s, differently: %s" % (
                    claim.origin, other.origin, claim.directory,
                    "; ".join(claim.differences(other))))
    for fault in faults:
        print(fault, file=sys.stderr)
    print("%d configurations of %d trees checked" % (
        len(found), len({claim.directory for claim in found})))
    return 1 if faults else 0


# --- the development block, played --------------------------------------------------------

def dev_block(source_dir):
    with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    section = readme.partition(DEV_SECTION)[2]
    blocks = code_blocks(section)
    if not blocks:
        raise SystemExit("README.md has no command block under %r" % DEV_SECTION)
    return [line for _, line in shell_lines(blocks[0][1]) if commands(line)]


def play_dev_block(source_dir, scratch):
    os.makedirs(scratch, exist_ok=True)
    environment = dict(os.environ, HOME=scratch, XDG_STATE_HOME=os.path.join(scratch, "state"))
    service = None
    faults = []
    try:
        for line in dev_block(source_dir):
            program = os.path.basename(commands(line)[0][0][0])
            if program == "setup.sh":
                continue  # the packages: the test command's own set-up
            if program == "kestrove-devserver":
                service = subprocess.Popen(["bash", "-c", "exec " + line], cwd=source_dir,
                                           env=environment, text=True,
                                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
                line = service.stdout.readline()
                if "listening on" not in line:
                    raise SystemExit("the service did not start: %s%s" % (
                        line, service.stdout.read()))
                continue
            finished = subprocess.run(["bash", "-c", line], cwd=source_dir, env=environment,
                                      text=True, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT)
            if finished.returncode != 0:
                raise SystemExit("%s failed:\n%s" % (line, finished.stdout[-4000:]))
            if program == "kestrove-host":
                faults += answer_faults(finished.stdout)
    finally:
        if service:
            service.send_signal(signal.SIGINT)
            said, _ = service.communicate(timeout=60)
            if "stopped" not in said:
                faults.append("the service did not say it stopped:\n" + said)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


def answer_faults(transcript):
    """What is wrong with the answers of a readable transcript: none, or one not a success."""
    verdicts = re.findall(r"""^\s*The answer's "success"\s+expr 2\s+= (.*)$""", transcript,
                          re.MULTILINE)
    if not verdicts:
        return ["the game got no answer:\n" + transcript]
    return ["an answer was not a success (%s):\n%s" % (verdict, transcript)
            for verdict in verdicts if verdict != '"true"'][:1]


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "trees":
        return check_trees(arguments[1])
    if len(arguments) == 3 and arguments[0] == "play":
        return play_dev_block(arguments[1], arguments[2])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
