"""The games over TLS: the module built for https://localhost on the test port, whose TLS is
WinHTTP's, against the local service serving TLS with a certificate made for this run; and
certificates that the module must refuse."""

import os
import re
import subprocess
from dataclasses import dataclass

from local_service import UNCHECKED
from programs import ROOT, run_windows, windows_path
from wine_games import play_game
from work_files import differences, read_text

SYSTEM_BUNDLE = "/etc/ssl/certs/ca-certificates.crt"

# Windows reports the certificate's fault before the failure and the trace line names it;
# Wine 8 finds the same fault (its winhttp channel logs "cert verify failed: 12038" for
# another host) but reports every refused certificate as a failed secure channel (12157)
# alone, so there the trace line gives the general reason.
WINE_REFUSAL = "the secure connection could not be made"


@dataclass(frozen=True)
class Refusal:
    name: str
    label: str
    reason: str       # what the trace line says on Windows
    authority: str    # the folder of the run's work where the certificate was made
    host: str         # the host the certificate is for


REFUSALS = (
    Refusal("other-host", "a certificate for another host is refused under Wine",
            "the server's certificate is not for this host name", "authority", "other.example"),
    Refusal("untrusted", "a certificate of an authority nobody trusts is refused under Wine",
            "the server's certificate is not signed by a trusted authority", "untrusted",
            "localhost"),
)


def certificate(suite, authority, host):
    folder = suite.in_work(authority)
    return ["--tls-cert", os.path.join(folder, host + ".pem"),
            "--tls-key", os.path.join(folder, host + "-key.pem")]


def trust_the_run_authority(suite):
    """Wine takes the trusted roots from the system's bundle: a copy with the run's
    authority added is mounted over it in this namespace alone, so the machine's store is
    never changed and the authority is gone when the namespace ends, however the suite ends."""
    make = os.path.join(ROOT, "scripts", "make-dev-certificate.sh")
    bundle = suite.in_work("bundle.crt")
    log = ""
    for folder, host in (("authority", "localhost"), ("authority", "other.example"),
                         ("untrusted", "localhost")):
        made = subprocess.run([make, suite.in_work(folder), host], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        log += made.stderr
        if made.returncode != 0:
            return False, log
    with open(bundle, "wb") as out:
        for part in (SYSTEM_BUNDLE, suite.in_work("authority", "ca.pem")):
            with open(part, "rb") as source:
                out.write(source.read())
    mounted = subprocess.run(["mount", "--bind", bundle, SYSTEM_BUNDLE],
                             capture_output=True, text=True)
    return mounted.returncode == 0, log + mounted.stdout + mounted.stderr


def refused(suite, refusal):
    """The request fails as any exchange without an answer (its condition fires, the
    expressions find nothing, a trace line says why), and nothing reaches the service."""
    suite.service.start("https://localhost:%s" % suite.port,
                        certificate(suite, refusal.authority, refusal.host), trusted=UNCHECKED)
    game = suite.wine_file("refused-certificate.game")
    output = suite.in_work(refusal.name + ".out")
    status = run_windows(suite.host_exe, output,
                         ["--trace", "--module", windows_path(suite.tls_module),
                          windows_path(game)], cwd=suite.work)
    transcript = read_text(output)
    problems = "" if status == 0 else "exit status %d\n" % status
    problems += differences(
        read_text(suite.wine_file("refused-certificate.expected")),
        "".join(line for line in transcript.splitlines(keepends=True)
                if not line.startswith('{"trace"')),
        "refused-certificate.expected", output)
    said = r"the Time request got no answer: (%s|%s) \(WinHTTP error [0-9]+\)" % (
        re.escape(refusal.reason), re.escape(WINE_REFUSAL))
    if not re.search(said, transcript):
        problems += "no trace line says: the Time request got no answer: %s\n" % refusal.reason
    try:
        reached = suite.service.request_count() != 0
    except (OSError, ValueError, KeyError):
        reached = True
    if reached:
        problems += "a request reached the service\n"
    if problems:
        problems += "".join("transcript: " + line + "\n" for line in transcript.splitlines())
    suite.results.record(not problems, refusal.label, problems)


def run_all(suite):
    trusted, log = trust_the_run_authority(suite)
    suite.results.record(trusted, "the run's authority is trusted in this namespace alone", log)
    suite.service.start("https://localhost:%s" % suite.port,
                        certificate(suite, "authority", "localhost"),
                        trusted=suite.in_work("authority", "ca.pem"))
    # Every game that talks to the service (whose transcript holds an answer); the
    # transcript is the plain one.
    for game in suite.games:
        stem = game[:-len(".game")]
        if any(line.startswith('{"generated": ')
               for line in read_text(stem + ".expected").splitlines()):
            play_game(suite, game, suite.tls_module,
                      "%s over TLS under Wine equals %s.expected" % (game, stem), "-tls")
    for refusal in REFUSALS:
        refused(suite, refusal)
    suite.service.stop()
