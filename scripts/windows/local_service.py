"""kestrove-devserver on the test port with the demo seed, that the Windows and the native
builds play against: the native one in memory, or the Windows one (under wine64) with its
store in a file."""

import json
import signal
import ssl
import subprocess
import time
import sys
import urllib.request

from results import RunStopped

# How a service whose certificate the module is meant to refuse is read by the suite.
UNCHECKED = "unchecked"


# How long a service under Wine may take to come up (the first start of a prefix's
# programs takes longest).
START_SECONDS = 60


class LocalService:
    """COMMAND starts the program; STORE are its options for the store (in memory unless
    given), SEED the seed as the program names it."""

    def __init__(self, command, seed, port, log_path, store=("--memory",)):
        self.command = list(command)
        self.seed = seed
        self.port = port
        self.log_path = log_path
        self.store = list(store)
        self.process = None
        self.url = None
        self.trusted = None

    def start(self, url, arguments=(), trusted=None):
        """Starts the service for base URL (stopping the one before). Over TLS the suite
        trusts the authority in the file TRUSTED, or nothing when it is UNCHECKED."""
        self.stop()
        self.url = url
        self.trusted = trusted
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(
                self.command + self.store + ["--seed", self.seed, "--host", "127.0.0.1",
                                             "--port", str(self.port), "--base-url", url] +
                list(arguments),
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline and self.process.poll() is None:
            if self._listening():
                return
            time.sleep(0.1)
        self.stop()
        raise RunStopped("kestrove-devserver did not come up on 127.0.0.1:%s "
                         "(is the port taken?)" % self.port, self.log())

    def stop(self, how=signal.SIGTERM):
        """Stops the service with the signal HOW; its exit status, None when none ran."""
        if self.process is None:
            return None
        self.process.send_signal(how)
        try:
            status = self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            status = self.process.wait()
        self.process = None
        return status

    def call(self, method, path):
        """The body of the service's answer to METHOD PATH."""
        if self.trusted == UNCHECKED:
            context = ssl._create_unverified_context()
        else:
            context = ssl.create_default_context(cafile=self.trusted) if self.trusted else None
        # The service takes changes only as JSON, even without a body.
        request = urllib.request.Request(self.url + path, method=method,
                                         data=b"" if method == "POST" else None,
                                         headers={"Content-Type": "application/json"}
                                         if method == "POST" else {})
        with urllib.request.urlopen(request, timeout=30, context=context) as answer:
            return answer.read().decode()

    def reset(self):
        """Back to the seed, as each game expects to find it. A service that cannot be
        reset fails the game that follows, which says more than this would."""
        try:
            self.call("POST", "/_dev/reset")
        except OSError as problem:
            print("wine-suite: the service could not be reset: %s" % problem, file=sys.stderr)

    def request_count(self):
        return len(json.loads(self.call("GET", "/_dev/requests"))["requests"])

    def log(self):
        """What the service printed, without the carriage returns of a Windows program."""
        with open(self.log_path, encoding="utf-8", errors="replace") as log:
            return log.read().replace("\r", "")

    def _listening(self):
        return "listening on" in self.log()
