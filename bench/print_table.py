#!/usr/bin/env python3
"""Prints the benchmark table from the JSON files of the benchmark programs.

    print_table.py [--check] [--machine TEXT] NAME-ROUND.json...

Each row pairs one of our figures with the reference measured beside it, in
the same process where both come from one program, and gives their ratio and
the goal. A file's round is the number after the last "-" of its name; within
a round a benchmark's time is the median of its repetitions. The times shown
are the medians over the rounds, and the ratio is the median of the rounds'
ratios, with their range when there are several rounds.

With --check it prints nothing but the benchmarks that failed or are missing,
and exits 1 when there is any: the test command's smoke run uses it to prove
that every program runs, whatever the times.
"""
import argparse
import json
import os
import statistics
import sys

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
MIB = 1 << 20
MD5SUM_FILE_MIB = 64


def base_name(run_name):
    """The benchmark's name and arguments, without the options of its run."""
    kept = [part for part in run_name.split("/")
            if part not in ("manual_time", "real_time") and not part.startswith("iterations:")]
    return "/".join(kept)


def round_of(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return stem.rsplit("-", 1)[1] if "-" in stem else "1"


def load(paths):
    """{round: {benchmark name: its median (or only) entry}}; and the failures."""
    rounds, failed = {}, []
    for path in paths:
        with open(path, encoding="utf-8") as file:
            report = json.load(file)
        chosen = rounds.setdefault(round_of(path), {})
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
    return rounds, failed


def ns(entry):
    return entry["real_time"] * UNIT_NS[entry.get("time_unit", "ns")]


def show_time(value_ns):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if value_ns >= scale:
            return f"{value_ns / scale:.3g} {unit}"
    return f"{value_ns:.3g} ns"


def show_bytes(size):
    return f"{size / 1024:.0f} KB" if size < MIB else f"{size / MIB:.2f} MB"


def show_ratio(ratios, digits=2):
    middle = f"{statistics.median(ratios):.{digits}f}"
    if len(ratios) < 2:
        return middle
    return f"{middle} ({min(ratios):.{digits}f}-{max(ratios):.{digits}f})"


class Table:
    def __init__(self, rounds):
        self.rounds = rounds
        self.rows = []
        self.notes = []
        self.missing = set()

    def values(self, name, measure=ns):
        """The figure in every round that has it; a name no round has is missing."""
        found = [measure(results[name]) for results in self.rounds.values() if name in results]
        if not found:
            self.missing.add(name)
        return found

    def pairs(self, ours, reference, measure=ns):
        """(ours, reference) of every round that has both."""
        return [(measure(results[ours]), measure(results[reference]))
                for results in self.rounds.values() if ours in results and reference in results]

    def median(self, name, measure=ns):
        found = self.values(name, measure)
        return statistics.median(found) if found else None

    def counter(self, name, key):
        for results in self.rounds.values():
            if name in results and key in results[name]:
                return results[name][key]
        return 0

    def time_row(self, figure, ours_name, reference, reference_name, goal, limit,
                 reference_scale=1.0, absolute_limit_ns=None, ours=""):
        mine = self.median(ours_name)
        theirs = self.median(reference_name)
        pairs = self.pairs(ours_name, reference_name)
        if mine is None or theirs is None or not pairs:
            return
        ratios = [a / (b * reference_scale) for a, b in pairs]
        met = statistics.median(ratios) <= limit
        if absolute_limit_ns is not None:
            met = met and mine < absolute_limit_ns
        self.rows.append([figure, show_time(mine) + (f" ({ours})" if ours else ""),
                          f"{show_time(theirs * reference_scale)} ({reference})",
                          show_ratio(ratios), goal, "yes" if met else "**no**"])

    def markdown(self, machine):
        lines = [machine, ""] if machine else []
        lines.append("| Figure | Ours | Reference, measured beside it | Ratio | Goal | Met |")
        lines.append("|---|---|---|---|---|---|")
        lines += ["| " + " | ".join(row) + " |" for row in self.rows]
        if self.notes:
            lines.append("")
            lines += [f"{i}. {note}" for i, note in enumerate(self.notes, start=1)]
        return "\n".join(lines)


FRAME_BUDGET_US = 16600 * 0.01


def busy_frame_row(table):
    """The worst frame of a game keeping 100 requests in flight, against 1 % of a frame."""
    worst = table.values("BusyFrames", lambda entry: entry["worst_frame_us"])
    p99 = table.values("BusyFrames", lambda entry: entry["p99_frame_us"])
    if not worst:
        return
    worst_cpu = table.values("BusyFrames", lambda entry: entry.get("worst_frame_cpu_us", 0))
    p99_cpu = table.values("BusyFrames", lambda entry: entry.get("p99_frame_cpu_us", 0))
    ratios = [value / FRAME_BUDGET_US for value in worst]
    p99_ratios = [value / FRAME_BUDGET_US for value in p99]
    table.rows.append(["The worst frame while 100 requests are in flight and their answers "
                       "arrive over many frames (HandleRunObject and the actions; the events do "
                       "nothing else)",
                       f"{statistics.median(worst):.0f} us worst, {statistics.median(p99):.0f} "
                       "us at the 99th percentile (on the processor: "
                       f"{statistics.median(worst_cpu):.0f} us worst, "
                       f"{statistics.median(p99_cpu):.0f} us at the 99th percentile)",
                       f"{FRAME_BUDGET_US:.0f} us (1 % of a 16.6 ms frame)",
                       f"{show_ratio(ratios)} (99th percentile {show_ratio(p99_ratios)})",
                       "<= 1; 99th percentile <= 0.3",
                       "yes" if statistics.median(ratios) <= 1
                       and statistics.median(p99_ratios) <= 0.3 else "**no**"])


def trace_row(table):
    """A dispatched call with its trace lines made, beside the same call without them."""
    traced, plain = table.median("TracedCall"), table.median("ReadOneField")
    pairs = table.pairs("TracedCall", "ReadOneField")
    if traced is None or plain is None or not pairs:
        return
    lines = table.counter("TracedCall", "trace_lines_per_call")
    traced_allocations = table.counter("TracedCall", "allocations_per_call")
    plain_allocations = table.counter("ReadOneField", "allocations_per_call")
    extra = traced_allocations - plain_allocations
    table.rows.append([f"A dispatched call's trace lines ({lines:.0f} per call; expression 25)",
                       f"{show_time(traced)}, {traced_allocations:.2f} heap allocations per call",
                       f"{show_time(plain)}, {plain_allocations:.2f} (the same call with nothing "
                       "formatted)", show_ratio([a / b for a, b in pairs]),
                       "report; no heap allocation per call",
                       "yes" if abs(extra) < 0.01 else f"**no** ({extra:+.2f} per call)"])


def add_rows(table):
    sizes = {table_id: table.counter(f"FirstRead/{table_id}", "body_bytes")
             for table_id in (1, 2, 3)}

    table.time_row("Reading one field of the current answer (expression 25 through dispatch), "
                   f"{show_bytes(sizes[2])} score list", "ReadOneField",
                   "a bare nlohmann parse of the same body, / 100", "NlohmannParse/2", "<= 1",
                   1.0, reference_scale=0.01, ours="a read after the first")
    for table_id in (1, 2, 3):
        table.time_row(f"First read after delivery (expression 21, which parses), "
                       f"{show_bytes(sizes[table_id])} body", f"FirstRead/{table_id}",
                       "a bare nlohmann parse of the same bytes, fetched the same way",
                       f"BareFirstParse/{table_id}", "<= 1.3", 1.3, ours="in the event")
    calls = table.counter("WholeList", "expression_calls")
    table.time_row("A whole 100-entry score list read in one event: per entry the count as the "
                   f"loop's test and the eight fields ({calls:.0f} expression calls)",
                   "WholeList", "one bare parse of the body, fetched the same way",
                   "BareFirstParse/2", "<= 1.5", 1.5, ours="in the event")
    table.time_row("One expression call through dispatch, no parse (expression 25 on a parsed "
                   "answer)", "ReadOneField", "a direct call of the member, "
                   "Extension::GetScoreText", "DirectMemberCall", "<= 3", 3.0)
    trace_row(table)

    handler, empty = table.median("HandleRunObject"), table.median("EmptyRoutine")
    pairs = table.pairs("HandleRunObject", "EmptyRoutine")
    if handler is not None and empty is not None and pairs:
        table.rows.append(["HandleRunObject with nothing queued", show_time(handler),
                           f"{show_time(empty)} (an empty function through the same routine "
                           "pointer)", show_ratio([a / b for a, b in pairs], 1),
                           "report; under 1 us", "yes" if handler < 1e3 else "**no**"])
    deliver, thousand_empty = table.median("DeliverThousand"), table.median("EmptyRoutine")
    if deliver is not None and thousand_empty is not None:
        ratios = [d / (e * 1000) for d, e in zip(table.values("DeliverThousand"),
                                                 table.values("EmptyRoutine"))]
        table.rows.append(["Delivering 1 000 answers queued for one frame (empty events)",
                           show_time(deliver), f"{show_time(thousand_empty * 1000)} (1 000 calls "
                           "of an empty function through the same routine pointer)",
                           show_ratio(ratios, 0), "report, and under 1 ms in all",
                           "yes" if deliver < 1e6 else "**no**"])
    busy_frame_row(table)
    table.time_row("A request action's main-thread cost (action 3: dispatch, copies, "
                   "hand-over to a request thread)", "RequestAction",
                   "starting an empty std::thread", "StartEmptyThread", "<= 0.3", 0.3)
    table.time_row("One request's round trip to the loopback server, action 3 to condition 1",
                   "RoundTrip", "the same bare cpp-httplib GET on a std::thread of its own, "
                   "joined", "BareGetOwnThread", "<= 1.0", 1.0, ours="frames back to back")
    table.time_row("1 000 requests in flight (action 3 a thousand times in one frame): wall "
                   "time until every condition came", "InFlight",
                   "1 000 bare GETs of the same path on 1 000 threads", "BareGetThreads",
                   "<= 1.0", 1.0)

    def per_request(entry):
        return entry["kb_per_request"]

    def peak(entry):
        return entry["peak_rss_kb"] / 1024

    ours_kb, bare_kb = table.median("InFlight", per_request), table.median("BareGetThreads",
                                                                          per_request)
    if ours_kb is not None and bare_kb is not None:
        table.rows.append(["1 000 requests in flight: growth of the peak resident memory, "
                           "per request",
                           f"{ours_kb:.0f} KB (peak {table.median('InFlight', peak):.0f} MB)",
                           f"{bare_kb:.0f} KB (peak {table.median('BareGetThreads', peak):.0f} "
                           "MB)", f"{ours_kb / max(bare_kb, 1e-9):.2f}", "report", "-"])
    ours_space = table.median("InFlight", lambda entry: entry["address_kb_per_request"])
    bare_space = table.median("BareGetThreads", lambda entry: entry["address_kb_per_request"])
    if ours_space is not None and bare_space is not None:
        table.rows.append(["Address space reserved per request in flight, 1 000 in flight "
                           "(growth of the peak, per request)", f"{ours_space:.0f} KB",
                           f"{bare_space:.0f} KB (1 000 bare GETs on 1 000 std::threads, for "
                           "comparison)", f"{ours_space / max(bare_space, 1e-9):.2f}",
                           "<= 300 KB per request", "yes" if ours_space <= 300 else "**no**"])
    table.time_row("Initialize with the shipped document (find and read it, parse, "
                   "descriptors)", "InitializeModule", "nlohmann parsing the same JSON",
                   "NlohmannDocument", "<= 1", 1.0)

    def md5_rate(results):
        return MIB / (ns(results["Md5OneMiB"]) / 1e9) / MIB

    def md5sum_rate(results):
        hashing = ns(results[f"Md5sumProgram/{MD5SUM_FILE_MIB}"]) - ns(results["Md5sumProgram/0"])
        return MD5SUM_FILE_MIB / (hashing / 1e9)

    needed = ("Md5OneMiB", "Md5sumProgram/0", f"Md5sumProgram/{MD5SUM_FILE_MIB}")
    md5_rounds = [results for results in table.rounds.values()
                  if all(name in results for name in needed)]
    if md5_rounds:
        ours_rates = [md5_rate(results) for results in md5_rounds]
        md5sum_rates = [md5sum_rate(results) for results in md5_rounds]
        ratios = [a / b for a, b in zip(ours_rates, md5sum_rates)]
        table.rows.append(["MD5 of 1 MiB, as throughput",
                           f"{statistics.median(ours_rates):.0f} MiB/s",
                           f"{statistics.median(md5sum_rates):.0f} MiB/s (md5sum, see the last "
                           "note)", show_ratio(ratios), ">= 0.8",
                           "yes" if statistics.median(ratios) >= 0.8 else "**no**"])
    else:
        table.missing.update(needed)


def add_notes(table):
    rounds = len(table.rounds)
    table.notes.append(
        "Loopback server: kestrove-bench-server (bench/bench_server.cpp), a minimal cpp-httplib "
        "server in a process of its own that answers from bodies made before it listens. The "
        "module is the native Linux build (Release) loaded through its exports by the stand-in "
        "runtime (tools/host), whose own work per call is counted with ours. "
        f"Each program ran in {rounds} process{'es' if rounds != 1 else ''}; times are medians, "
        "the ratio is the median of the processes' ratios with their range in brackets.")
    hot = []
    for table_id in (1, 2, 3):
        pairs = table.pairs(f"FirstRead/{table_id}", f"NlohmannParse/{table_id}")
        if pairs:
            size = show_bytes(table.counter(f"FirstRead/{table_id}", "body_bytes"))
            hot.append(f"{size} {show_ratio([a / b for a, b in pairs])}")
    whole = table.pairs("WholeList", "NlohmannParse/2")
    if whole:
        hot.append(f"and the whole list {show_ratio([a / b for a, b in whole])}")
    if hot:
        table.notes.append(
            "First reads and the whole list: the reference parses the bytes just fetched by "
            "another thread that the main thread waited for, as the module meets them. Against "
            "nlohmann parsing the same bytes over and over in a hot loop the ratios are " +
            ", ".join(hot) + ".")
    action2, get_thread = table.median("ActionWithoutThread"), table.median("StartBareGetThread")
    if action2 is not None and get_thread is not None:
        table.notes.append(
            f"Request action: action 2 (dispatch and a text copy, no request) takes "
            f"{show_time(action2)}; starting a std::thread that does the same bare GET takes "
            f"{show_time(get_thread)}. The rest of a request action is composing and signing "
            f"the request and handing it to a request thread: the one that waits awake after "
            f"its last request when the action comes soon after it (as here, each action "
            f"following the last answer), otherwise a wake of a sleeping one.")
    one_thread = table.median("BareGet")
    pairs = table.pairs("RoundTrip", "BareGet")
    if one_thread is not None and pairs:
        table.notes.append(
            f"Round trip: the same bare GET made from one thread, without a thread of its own, "
            f"takes {show_time(one_thread)}; the module's round trip is "
            f"{show_ratio([a / b for a, b in pairs])} of that.")
    reader = table.median("ReadDocument")
    pairs = table.pairs("ReadDocument", "NlohmannDocument")
    if reader is not None and pairs:
        table.notes.append(
            f"Initialize: the framework's reader alone takes {show_time(reader)} on the same "
            f"document, {show_ratio([a / b for a, b in pairs])} of nlohmann's time; the rest of "
            f"Initialize looks for a copy of the document on disk beside the module and the "
            f"program (a file-system lookup for each place), takes the module's own copy and "
            f"builds the descriptors.")
    if table.median("InFlight", lambda entry: entry["kb_per_request"]) is not None:
        table.notes.append(
            "Load figures: each side runs in a process of its own; memory is the growth of the "
            "peak resident size over the size before the first run, divided by 1 000. Every "
            "answer was read with expression 2 in its event and was a success. The address space "
            "is the growth of the process's peak virtual size (VmPeak) over its size before the "
            "run, divided by 1 000.")
    if table.values("BusyFrames", lambda entry: entry["frames"]):
        table.notes.append(
            "Busy frames: one request started a frame until 100 are in flight, each held two "
            "seconds by the server, every answer's event starting the next, until 300 answers; "
            "frames 16.6 ms apart. A frame's time is the handler's call (deliveries, events, and "
            "the actions they start) and the frame's own action; "
            f"{table.median('BusyFrames', lambda entry: entry['frames']):.0f} frames per run, "
            f"median frame {table.median('BusyFrames', lambda entry: entry['median_frame_us']):.0f}"
            " us. Threads of the process: "
            f"{table.median('BusyFrames', lambda entry: entry.get('threads_before', 0)):.0f} "
            "before the run, "
            f"{table.median('BusyFrames', lambda entry: entry.get('threads_10s_after', 0)):.0f} "
            "10 s after the last answer.")
    table.notes.append(
        f"md5sum runs as a program of its own, whose start-up alone costs more than 1 MiB: its "
        f"throughput is taken from a {MD5SUM_FILE_MIB} MiB file in the page cache, less its run "
        f"on an empty file (its start-up).")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--machine", default="")
    parser.add_argument("results", nargs="+")
    args = parser.parse_args()
    rounds, failed = load(args.results)
    table = Table(rounds)
    add_rows(table)
    add_notes(table)
    problems = failed + [f"{name}: no result" for name in sorted(table.missing)]
    if args.check:
        for problem in problems:
            print(f"bench: {problem}", file=sys.stderr)
        return 1 if problems else 0
    print(table.markdown(args.machine))
    for problem in problems:
        print(f"bench: {problem}", file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
