#!/usr/bin/env python3
"""Times the stages of the test command and prints where the time went.

    stage_clock.py run LOG NAME -- COMMAND...   runs COMMAND, appends its times to LOG
    stage_clock.py table LOG                     prints one table of every stage in LOG

A stage's processor time is what COMMAND and every process it waited for used (user and
system), so a stage that runs beside another one is charged only for its own work. The
wall column is each stage's own; stages that overlap make the sum of the walls larger
than the run's wall time, which the table gives from the first start to the last end.
"""

import json
import os
import resource
import subprocess
import sys
import time


def run(log_path, name, command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.time()
    try:
        status = subprocess.call(command)
    except OSError as error:
        print(f"stage {name}: {error}", file=sys.stderr)
        status = 127
    end = time.time()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    record = {
        "name": name,
        "start": start,
        "end": end,
        "user": after.ru_utime - before.ru_utime,
        "system": after.ru_stime - before.ru_stime,
        "status": status,
    }
    with open(log_path, "a", encoding="utf-8") as log:
        log.write(json.dumps(record) + "\n")
    return status


def minutes(seconds):
    whole = int(round(seconds))
    return f"{whole // 60}:{whole % 60:02d}"


def table(log_path):
    try:
        with open(log_path, encoding="utf-8") as log:
            stages = [json.loads(line) for line in log if line.strip()]
    except FileNotFoundError:
        stages = []
    if not stages:
        print("stages: none ran")
        return 0
    rows = [("stage", "wall", "user", "system", "processor", "result")]
    for stage in stages:
        processor = stage["user"] + stage["system"]
        rows.append((stage["name"], minutes(stage["end"] - stage["start"]),
                     minutes(stage["user"]), minutes(stage["system"]), minutes(processor),
                     "ok" if stage["status"] == 0 else f"failed ({stage['status']})"))
    user = sum(stage["user"] for stage in stages)
    system = sum(stage["system"] for stage in stages)
    wall = max(stage["end"] for stage in stages) - min(stage["start"] for stage in stages)
    rows.append(("all stages", minutes(wall), minutes(user), minutes(system),
                 minutes(user + system), ""))
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    print("== where the time went (minutes:seconds; wall overlaps where stages ran side by side)")
    for index, row in enumerate(rows):
        cells = [row[0].ljust(widths[0])] + [cell.rjust(width)
                                             for cell, width in zip(row[1:5], widths[1:5])]
        print("  " + "  ".join(cells) + "  " + row[5])
        if index == 0 or index == len(rows) - 2:
            print("  " + "  ".join("-" * width for width in widths[:5]))
    return 0


def main(argv):
    if len(argv) >= 5 and argv[1] == "run" and argv[4] == "--" and len(argv) > 5:
        return run(argv[2], argv[3], argv[5:])
    if len(argv) == 3 and argv[1] == "table":
        return table(argv[2])
    print("usage:\n" + "\n".join(__doc__.splitlines()[2:4]), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
