"""Certificates that the module built for https://localhost on the test port (whose TLS is
WinHTTP's) must refuse, and the trust of an authority made for the run, in the Wine
namespace alone (the games over TLS use it too: tests/wine/CMakeLists.txt).

    wine_tls.py trust FOLDER   makes an authority and a certificate for localhost in FOLDER
                               and trusts the authority in this namespace
"""

import os
import re
import subprocess
from dataclasses import dataclass

import sys

from local_service import UNCHECKED
from programs import ROOT, run_windows, windows_path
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


def make_certificates(folder, hosts):
    """An authority in FOLDER (the same for every call on it) and a certificate for each of
    HOSTS; what went wrong, or ""."""
    make = os.path.join(ROOT, "scripts", "make-dev-certificate.sh")
    for host in hosts:
        made = subprocess.run([make, folder, host], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
        if made.returncode != 0:
            return made.stderr or "make-dev-certificate.sh %s %s failed" % (folder, host)
    return ""


def trust(authority, bundle):
    """Wine takes the trusted roots from the system's bundle: a copy with AUTHORITY added
    (written to BUNDLE) is mounted over it in this namespace alone, so the machine's store
    is never changed and the authority is gone when the namespace ends, however the run
    ends. What went wrong, or ""."""
    with open(bundle, "wb") as out:
        for part in (SYSTEM_BUNDLE, authority):
            with open(part, "rb") as source:
                out.write(source.read())
    mounted = subprocess.run(["mount", "--bind", bundle, SYSTEM_BUNDLE],
                             capture_output=True, text=True)
    return "" if mounted.returncode == 0 else mounted.stdout + mounted.stderr


def trust_the_run_authority(suite):
    """The refusals' own authority (and a second, untrusted one)."""
    log = make_certificates(suite.in_work("authority"), ("localhost", "other.example"))
    log = log or make_certificates(suite.in_work("untrusted"), ("localhost",))
    log = log or trust(suite.in_work("authority", "ca.pem"), suite.in_work("bundle.crt"))
    return not log, log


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
    for refusal in REFUSALS:
        refused(suite, refusal)
    suite.service.stop()


def main(arguments):
    if len(arguments) != 2 or arguments[0] != "trust":
        print(__doc__, file=sys.stderr)
        return 2
    folder = arguments[1]
    log = make_certificates(folder, ("localhost",))
    log = log or trust(os.path.join(folder, "ca.pem"), os.path.join(folder, "bundle.crt"))
    print(log, end="", file=sys.stderr)
    return 1 if log else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
