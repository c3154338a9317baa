"""Game scripts played by kestrove-host.exe under Wine, each transcript equal to the
expected one beside the game, which the native end-to-end tests compare with too."""

import os

from programs import run_windows, windows_path
from work_files import differences, read_text

TRACED = "# options: --trace"


def play_game(suite, game, module, label, name_suffix=""):
    """Plays GAME with MODULE against the local service, freshly reset."""
    stem = game[:-len(".game")]
    name = os.path.basename(stem) + name_suffix
    expected = read_text(stem + ".expected")
    options = ["--trace"] if read_text(game).split("\n", 1)[0] == TRACED else []
    # As in the native end-to-end tests: the transcripts hold no times, and a game's pauses need
    # not last their real time.
    options += ["--sleep-limit", "100"]
    suite.service.reset()
    # Every game starts in a folder of its own, as a freshly unpacked game does.
    folder = suite.in_work("play-" + name)
    os.makedirs(folder, exist_ok=True)
    output = suite.in_work(name + ".out")
    status = run_windows(suite.host_exe, output,
                         ["--module", windows_path(module)] + options + [windows_path(game)],
                         cwd=folder)
    # A transcript that ends in an error line is the host's refusal of the script, with
    # exit status 1; any other ends with status 0.
    lines = expected.splitlines()
    wanted = 1 if lines and lines[-1].startswith('{"error"') else 0
    log = differences(expected, read_text(output), stem + ".expected", output)
    if not log and status == wanted:
        suite.results.record(True, label)
        return
    log += "exit status %d, expected %d\n" % (status, wanted)
    log += "".join("stderr: " + line + "\n"
                   for line in read_text(output + ".stderr").splitlines())
    suite.results.record(False, label, log)


def play_all(suite):
    if not suite.games:
        suite.results.record(False, "no game scripts with expected transcripts were found")
    for game in suite.games:
        play_game(suite, game, suite.module, "%s under Wine equals %s.expected" %
                  (game, game[:-len(".game")]))
