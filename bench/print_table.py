#!/usr/bin/env python3
"""Prints the benchmark table from the JSON files of the benchmark programs.

    print_table.py [--check] [--machine TEXT] RESULT.json...

Each row pairs one of our figures with the reference measured beside it in the
same run, and gives their ratio and the goal. Times are the medians of the
repetitions when there are several. With --check it prints nothing but the
benchmarks that failed or are missing, and exits 1 when there is any: the test
command's smoke run uses it to prove that every program runs, whatever the
times.
"""
import argparse
import json
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
MIB = 1 << 20
MD5SUM_FILE_MIB = 64


def base_name(run_name):
    for suffix in ("/manual_time", "/real_time"):
        if run_name.endswith(suffix):
            return run_name[: -len(suffix)]
    return run_name


def load(paths):
    """Benchmark name -> its median (or only) entry; and the names that failed."""
    chosen, failed = {}, []
    for path in paths:
        with open(path, encoding="utf-8") as file:
            report = json.load(file)
        for entry in report.get("benchmarks", []):
            name = base_name(entry.get("run_name", entry["name"]))
            if entry.get("error_occurred"):
                failed.append(f"{name}: {entry.get('error_message', 'failed')}")
                continue
            if entry.get("run_type") == "aggregate":
                if entry.get("aggregate_name") == "median":
                    chosen[name] = entry
            elif name not in chosen or chosen[name].get("run_type") != "aggregate":
                chosen[name] = entry
    return chosen, failed


def ns(entry):
    return entry["real_time"] * UNIT_NS[entry.get("time_unit", "ns")]


def show_time(value_ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if value_ns >= scale:
            return f"{value_ns / scale:.3g} {unit}"
    return f"{value_ns:.3g} ns"


def show_bytes(size):
    return f"{size / 1024:.0f} KB" if size < MIB else f"{size / MIB:.2f} MB"


class Table:
    def __init__(self, results):
        self.results = results
        self.rows = []
        self.notes = []
        self.missing = []

    def get(self, name):
        entry = self.results.get(name)
        if entry is None:
            self.missing.append(name)
        return entry

    def time_row(self, figure, ours, ours_name, reference, reference_name, goal, limit,
                 reference_scale=1.0, absolute_limit_ns=None):
        mine, theirs = self.get(ours_name), self.get(reference_name)
        if mine is None or theirs is None:
            return None
        ours_ns, reference_ns = ns(mine), ns(theirs) * reference_scale
        ratio = ours_ns / reference_ns
        met = ratio <= limit
        if absolute_limit_ns is not None:
            met = met and ours_ns < absolute_limit_ns
        self.rows.append([figure, f"{show_time(ours_ns)}" + (f" ({ours})" if ours else ""),
                          f"{show_time(reference_ns)} ({reference})", f"{ratio:.2f}", goal,
                          "yes" if met else "**no**"])
        return ratio

    def markdown(self, machine):
        lines = []
        if machine:
            lines += [machine, ""]
        lines.append("| Figure | Ours | Reference, measured beside it | Ratio | Goal | Met |")
        lines.append("|---|---|---|---|---|---|")
        lines += ["| " + " | ".join(row) + " |" for row in self.rows]
        if self.notes:
            lines.append("")
            lines += [f"{i}. {note}" for i, note in enumerate(self.notes, start=1)]
        return "\n".join(lines)


def build(results):
    table = Table(results)
    body_bytes = {table_id: (results.get(f"FirstRead/{table_id}") or {}).get("body_bytes", 0)
                  for table_id in (1, 2, 3)}

    table.time_row("Reading one field of the current answer (expression 25 through dispatch), "
                   f"{show_bytes(body_bytes[2])} score list", "one read after the first",
                   "ReadOneField", "a bare nlohmann parse of the same body, / 100",
                   "NlohmannParse/2", "<= 1", 1.0, reference_scale=0.01)
    hot = []
    for table_id in (1, 2, 3):
        table.time_row(f"First read after delivery (expression 21, which parses), "
                       f"{show_bytes(body_bytes[table_id])} body", "in the event",
                       f"FirstRead/{table_id}",
                       "a bare nlohmann parse of the same bytes, fetched the same way",
                       f"BareFirstParse/{table_id}", "<= 1.3", 1.3)
        first, loop = results.get(f"FirstRead/{table_id}"), results.get(f"NlohmannParse/{table_id}")
        if first and loop:
            hot.append(f"{show_bytes(body_bytes[table_id])} {ns(first) / ns(loop):.2f}")
    calls = (results.get("WholeList") or {}).get("expression_calls", 0)
    table.time_row("A whole 100-entry score list read in one event: per entry the count as the "
                   f"loop's test and the eight fields ({calls:.0f} expression calls)",
                   "in the event", "WholeList", "one bare parse, fetched the same way",
                   "BareFirstParse/2", "<= 2, and < 2 ms", 2.0, absolute_limit_ns=2e6)
    handler = table.get("HandleRunObject")
    empty = table.get("EmptyRoutine")
    if handler and empty:
        table.rows.append(["HandleRunObject with nothing queued",
                           f"{show_time(ns(handler))}",
                           f"{show_time(ns(empty))} (an empty function through the same "
                           "routine pointer)", f"{ns(handler) / ns(empty):.1f}",
                           "report; under 1 us", "yes" if ns(handler) < 1e3 else "**no**"])
    table.time_row("A request action's main-thread cost (action 3: dispatch, copies, "
                   "thread start)", "the action's call", "RequestAction",
                   "starting one empty std::thread", "StartEmptyThread", "<= 1.5", 1.5)
    table.time_row("One request's round trip to the loopback server, action 3 to condition 1",
                   "frames back to back", "RoundTrip",
                   "a bare cpp-httplib GET of the same path from one thread", "BareGet",
                   "<= 1.2", 1.2)
    table.time_row("1 000 requests in flight (action 3 a thousand times in one frame): wall "
                   "time until every condition came", "", "InFlight",
                   "1 000 bare GETs of the same path on 1 000 threads", "BareGetThreads",
                   "<= 1.2", 1.2)
    ours_memory, bare_memory = results.get("InFlight"), results.get("BareGetThreads")
    if ours_memory and bare_memory:
        table.rows.append(["1 000 requests in flight: growth of the peak resident memory, "
                           "per request",
                           f"{ours_memory['kb_per_request']:.0f} KB (peak "
                           f"{ours_memory['peak_rss_kb'] / 1024:.0f} MB)",
                           f"{bare_memory['kb_per_request']:.0f} KB (peak "
                           f"{bare_memory['peak_rss_kb'] / 1024:.0f} MB)",
                           f"{ours_memory['kb_per_request'] / max(bare_memory['kb_per_request'], 1e-9):.2f}",
                           "report", "-"])
    table.time_row("Initialize with the shipped document (find and read it, parse, "
                   "descriptors)", "", "InitializeModule", "nlohmann parsing the same JSON",
                   "NlohmannDocument", "<= 1", 1.0)
    md5, started, whole = (table.get("Md5OneMiB"), table.get("Md5sumProgram/0"),
                           table.get(f"Md5sumProgram/{MD5SUM_FILE_MIB}"))
    if md5 and started and whole:
        ours_rate = MIB / (ns(md5) / 1e9) / MIB
        md5sum_rate = MD5SUM_FILE_MIB / ((ns(whole) - ns(started)) / 1e9)
        ratio = ours_rate / md5sum_rate
        table.rows.append(["MD5 of 1 MiB, as throughput", f"{ours_rate:.0f} MiB/s",
                           f"{md5sum_rate:.0f} MiB/s (md5sum, see the last note)",
                           f"{ratio:.2f}", ">= 0.8", "yes" if ratio >= 0.8 else "**no**"])

    table.notes.append(
        "Loopback server: kestrove-bench-server (bench/bench_server.cpp), a minimal cpp-httplib "
        "server in a process of its own that answers from bodies made before it listens. The "
        "module is the native Linux build (Release) loaded through its exports by the stand-in "
        "runtime (tools/host), whose own work per call is counted with ours. Times are medians "
        "of the repetitions.")
    if hot:
        table.notes.append(
            "First reads: the reference parses the bytes just fetched by another thread that the "
            "main thread waited for, as the module meets them. Against nlohmann parsing the same "
            "bytes over and over in a hot loop the ratios are " + ", ".join(hot) + ".")
    breakdown = []
    no_thread, get_thread = results.get("ActionWithoutThread"), results.get("StartBareGetThread")
    if no_thread:
        breakdown.append(f"action 2 (dispatch and a text copy, no thread) takes "
                         f"{show_time(ns(no_thread))}")
    if get_thread:
        breakdown.append(f"starting a std::thread that does a bare GET, as a request thread goes "
                         f"straight to its work, takes {show_time(ns(get_thread))}")
    if breakdown:
        table.notes.append("Request action: " + "; ".join(breakdown) + ". Thread start on this "
                           "machine varies with what the new thread does at once and with the "
                           "other processor's load.")
    reader, nlohmann_document = results.get("ReadDocument"), results.get("NlohmannDocument")
    if reader and nlohmann_document:
        table.notes.append(
            f"Initialize: the framework's reader alone takes {show_time(ns(reader))} on the same "
            f"document, {ns(reader) / ns(nlohmann_document):.2f} of nlohmann's time; the rest of "
            f"Initialize looks for a copy of the document on disk beside the module and the "
            f"program (a file-system lookup for each place), takes the module's own copy and "
            f"builds the descriptors.")
    round_trip, own_thread = results.get("RoundTrip"), results.get("BareGetOwnThread")
    if round_trip and own_thread:
        table.notes.append(
            f"Round trip: the same bare GET on a std::thread of its own, joined, takes "
            f"{show_time(ns(own_thread))}; the module's round trip is "
            f"{ns(round_trip) / ns(own_thread):.2f} of that. Every request of the module runs on "
            f"a thread of its own, and on this machine a thread that goes straight to network "
            f"work costs far more than the GET's own client side.")
    if ours_memory:
        table.notes.append(
            "Load figures: each side runs in a process of its own; memory is the growth of the "
            "peak resident size over the size before the first run, divided by 1 000. Every "
            "answer was read with expression 2 in its event and was a success.")
    table.notes.append(
        f"md5sum runs as a program of its own, whose start-up alone costs more than 1 MiB: its "
        f"throughput is taken from a {MD5SUM_FILE_MIB} MiB file in the page cache, less its run "
        f"on an empty file (its start-up).")
    return table


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--machine", default="")
    parser.add_argument("results", nargs="+")
    args = parser.parse_args()
    results, failed = load(args.results)
    table = build(results)
    if args.check:
        problems = failed + [f"{name}: no result" for name in table.missing]
        for problem in problems:
            print(f"bench: {problem}", file=sys.stderr)
        return 1 if problems else 0
    print(table.markdown(args.machine))
    for problem in failed:
        print(f"bench: {problem}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
