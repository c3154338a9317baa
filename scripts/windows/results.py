"""The results of a run of checks, printed as they come and summed up at the end."""


class Results:
    """Prints "windows: ok: LABEL" or "windows: FAIL: LABEL" followed by the failure's log,
    indented; at most LOG_LIMIT lines of it when one is given."""

    def __init__(self, log_limit=None):
        self.passed = 0
        self.failed = 0
        self.log_limit = log_limit

    def record(self, passed, label, log=""):
        if passed:
            self.passed += 1
            print("windows: ok: " + label, flush=True)
            return
        self.failed += 1
        print("windows: FAIL: " + label)
        lines = log.splitlines()
        for line in lines if self.log_limit is None else lines[:self.log_limit]:
            print("    " + line)
        print(end="", flush=True)

    def summary(self, name):
        """Prints "NAME: N passed, M failed"; the exit status of the run."""
        print("%s: %d passed, %d failed" % (name, self.passed, self.failed), flush=True)
        return 1 if self.failed else 0


class RunStopped(Exception):
    """What leaves the run unable to go on: the runner prints LOG, then
    "windows: FAIL: MESSAGE", and ends with status 1."""

    def __init__(self, message, log=""):
        super().__init__(message)
        self.message = message
        self.log = log

    def report(self):
        print(self.log, end="" if self.log.endswith("\n") or not self.log else "\n")
        print("windows: FAIL: " + self.message, flush=True)
        return 1
