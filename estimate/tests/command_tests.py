#!/usr/bin/env python3
"""The estimate mode of the built samplers, as a user or a script runs it.

  command_tests.py GROUP --pathwalk P --deadwalk P

Groups:
  bad_arguments    every bad argument: one line naming the problem and the
                   usage on stderr, nothing on stdout, exit 2.
  shards           shards written as one checksummed JSON line, merged in
                   any order and compared with one run (same JSON apart from
                   the time); shards of another run, a missing or repeated
                   one, a file that is no shard, a damaged one, an endless
                   one: exit 2.
  summary          the JSON keys, the text summary, the trace CSV; the exact
                   count shown by the grid alone, even with every core busy.
  signals          SIGINT and SIGTERM during a long run: the summary of the
                   finished blocks, marked stopped early, exit 130 and 143; a
                   second SIGINT ends the program at once; both ignored from
                   the start leave it running.
  frontier         the frontier method: shards and jobs give the same sums
                   as one run, the merge refuses shards of another method or
                   K, the summary names the method and lies near the count.
  write_error      standard output on a full device: exit 74 with
                   "write error: ..." on stderr.
  terminal         on a pseudo-terminal: the progress bar on stderr, within
                   the window's width (80 columns where it reports none),
                   and the braille chart of the trace after the summary.
  parallel_shards  four shards through GNU parallel, merged, against a single
                   run; skipped (exit 77) when parallel is not installed.
  output_paths     the modes' output on a full non-blocking pipe (waited for,
                   nothing lost), with standard output or error closed (no
                   file takes its place), to a reader that has gone (exit 1,
                   quietly); a trace written point by point, left by a kill.
  held_terminal    two SIGTERMs while the terminal's output is held (Ctrl-S)
                   end the run at once; one SIGTERM gives the summary once
                   the output goes on (Ctrl-Q).
  untrusted_shards merge of files no run writes: sums beyond any run (with a
                   good checksum), a huge file, endless input: exit 2 naming
                   the file, in bounded memory; --partial merges some shards.
  threads          more threads asked for than the system starts: the run
                   goes on with those it has and says so.

Only the standard library is used.
"""

import argparse
import fcntl
import hashlib
import json
import os
import pty
import re
import resource
import select
import shutil
import signal
import subprocess
import struct
import sys
import termios
import tempfile
import time

SKIPPED = 77
# Generous: the suite also runs on builds with the sanitizers, many times slower.
TIMEOUT = 120.0
# Set by ctest: the sanitizer build checks memory, not statistics, and takes the small sizes.
SANITIZED = os.environ.get("GRIDPATHS_SANITIZED") == "1"
TIMING_KEYS = {"seconds", "trials_per_second", "shard_seconds", "longest_shard_seconds", "trials_per_shard_second"}
# What a merge adds to the summary of one run.
MERGE_KEYS = {"shards_merged", "shard_count", "partial"}
SUMMARY_KEYS = ["program", "grid", "method", "keep", "bias", "seed", "trials", "estimate", "standard_error",
                "relative_standard_error", "ci95", "effective_sample_size", "max_x", "max_x_share",
                "pareto_k", "reliable", "mean_length",
                "mean_free_space", "seconds", "trials_per_second", "stopped_early"]


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(program, *args, **kwargs):
    """Runs the program with the arguments and returns the completed process (text)."""
    kwargs.setdefault("timeout", TIMEOUT)
    return subprocess.run([program, *args], capture_output=True, text=True, **kwargs)


def wait_until(condition, what):
    """Returns once condition() holds, polling; fails after TIMEOUT (a backstop, not a delay)."""
    deadline = time.monotonic() + TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            raise Failure(f"no {what} within {TIMEOUT:.0f} s")
        time.sleep(0.01)


def process_status(process_id, field, tasks=False):
    """Returns the hexadecimal signal mask of /proc's status field (ORed over the threads when
    tasks), or None once the process has ended (a zombie has no more signals to handle)."""
    mask = 0
    folders = [f"/proc/{process_id}"]
    if tasks:
        folders += [f"/proc/{process_id}/task/{t}" for t in os.listdir(f"/proc/{process_id}/task")]
    try:
        for folder in folders:
            with open(f"{folder}/status") as f:
                lines = dict(line.rstrip("\n").split(":\t", 1) for line in f if ":\t" in line)
            if lines["State"].startswith(("Z", "X")):
                return None
            mask |= int(lines[field], 16)
    except (FileNotFoundError, ProcessLookupError):
        return None
    return mask


def bit(signal_number):
    return 1 << (signal_number - 1)


def wait_for_handler(process, sent):
    """Returns once the process catches the signal (its stop handler is set), failing if it ends first."""
    wait_until(lambda: process.poll() is not None or (process_status(process.pid, "SigCgt") or 0) & bit(sent),
               f"handler of signal {sent} in {process.args[0]}")
    check(process.poll() is None, f"{process.args[0]} ended before it caught signal {sent}: {process.returncode}")


def cpu_seconds(process_id):
    """Returns the processor time the process and its threads have used so far, 0 once it has ended."""
    try:
        with open(f"/proc/{process_id}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return 0.0
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def without_timing(summary):
    return {k: v for k, v in summary.items() if k not in TIMING_KEYS | MERGE_KEYS}


def bad_arguments(programs):
    cases = [
        (["estimate", "--trials", "1000", "--bias", "1"], "--bias"),
        (["estimate", "--trials", "1000", "--bias", "-1"], "--bias"),
        (["estimate", "--trials", "1000", "--bias", "nan"], "--bias"),
        (["estimate", "--trials", "1000", "--grid", "1x5"], "--grid"),
        (["estimate", "--trials", "1000", "--grid", "40x40"], "--grid"),
        (["estimate", "--trials", "1000", "--grid", "11"], "--grid"),
        (["estimate", "--trials", "0"], "--trials"),
        (["estimate", "--trials", "-3"], "--trials"),
        (["estimate", "--trials", "1.5"], "--trials"),
        (["estimate", "--trials", "1e19"], "--trials"),
        (["estimate"], "--trials"),
        (["estimate", "--trials", "1000", "--seed", "5", "--shard", "4/4"], "--shard"),
        (["estimate", "--trials", "1000", "--shard", "1/4"], "--seed"),
        (["estimate", "--trials", "1000", "--seed", "-1"], "--seed"),
        (["estimate", "--trials", "1000", "--jobs", "0"], "--jobs"),
        (["estimate", "--trials", "1000", "--seed", "5", "--shard", "0/2", "--trace", "t.csv"], "--trace"),
        (["estimate", "--trials", "1000", "--colour"], "--colour"),
        (["estimate", "--trials", "1000", "--method", "frontier", "--bias", "0.1"], "--bias"),
        (["estimate", "--trials", "1000", "--method", "frontier", "--bias", "0"], "--bias"),
        (["estimate", "--trials", "1000", "--method", "frontier", "--keep", "0"], "--keep"),
        (["estimate", "--trials", "1000", "--method", "frontier", "--keep", "1000001"], "--keep"),
        (["estimate", "--trials", "1000", "--method", "frontier", "--keep", "2.5"], "--keep"),
        (["estimate", "--trials", "1000", "--keep", "10"], "--keep"),
        (["estimate", "--trials", "1000", "--method", "sideways"], "--method"),
        (["estimate", "--trials", "1000", "--method"], "--method"),
        (["merge"], "files"),
        (["merge", "/no/such/shard.json"], "/no/such/shard.json"),
        (["sideways"], ""),
    ]
    for name, program in programs.items():
        for args, named in cases:
            result = run(program, *args)
            lines = result.stderr.splitlines()
            check(result.returncode == 2, f"{name} {args}: exit {result.returncode}, want 2")
            check(result.stdout == "", f"{name} {args}: wrote {result.stdout!r}")
            check(len(lines) >= 2 and lines[0].startswith(name + ": ") and named in lines[0]
                  and all(line.lower().startswith("usage: " + name) for line in lines[1:]), f"{name} {args}: stderr {result.stderr!r}")


def shards(programs):
    # Five blocks, so that each of four shards has one; the sanitizer build walks a smaller grid.
    grid = "4x4" if SANITIZED else "5x6"
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            base = ["estimate", "--grid", grid, "--bias", "0.2", "--trials", "300000", "--seed", "77"]
            files = []
            for k in range(4):
                result = run(program, *base, "--shard", f"{k}/4", "--jobs", "2")
                check(result.returncode == 0, f"{name} shard {k}: exit {result.returncode}: {result.stderr}")
                path = os.path.join(folder, f"{name}-{k}.json")
                with open(path, "w") as f:
                    f.write(result.stdout)
                files.append(path)
                # One JSON object on one line, sealed by the checksum of the rest of it.
                check(result.stdout.count("\n") == 1 and result.stdout.endswith("}\n")
                      and list(json.loads(result.stdout))[-1] == "sha256", f"{name} shard {k}: {result.stdout!r}")
            single = run(program, *base, "--json", "--jobs", "3")
            check(single.stdout.count("\n") == 1, f"{name}: the JSON summary is not one line: {single.stdout!r}")
            merged = run(program, "merge", "--json", *reversed(files))
            check(merged.returncode == 0, f"{name} merge: exit {merged.returncode}: {merged.stderr}")
            one, all_shards = json.loads(single.stdout), json.loads(merged.stdout)
            check(without_timing(one) == without_timing(all_shards),
                  f"{name}: merged {all_shards} differs from one run {one}")
            check((all_shards["shards_merged"], all_shards["shard_count"], all_shards["partial"]) == (4, 4, False)
                  and all_shards["longest_shard_seconds"] <= all_shards["shard_seconds"], f"{name}: {all_shards}")
            text_one = run(program, *base, "--jobs", "1").stdout
            text_merged = run(program, "merge", *files).stdout
            check(" shards added up, the longest " in text_merged and "trials/s per shard" in text_merged,
                  f"{name}: the merged time is not named the shards' time: {text_merged}")
            check(untimed(text_one) == untimed(text_merged), f"{name}: text differs:\n{text_one}\n{text_merged}")

            other_seed = run(program, *base[:-1], "78", "--shard", "3/4")
            other = os.path.join(folder, f"{name}-other.json")
            with open(other, "w") as f:
                f.write(other_seed.stdout)
            junk = os.path.join(folder, "junk.json")
            with open(junk, "w") as f:
                f.write("{ not json")
            # One digit of a sum changed on the way: the checksum no longer matches.
            damaged = os.path.join(folder, "damaged.json")
            with open(files[3]) as f:
                line = f.read()
            at = line.index('"sum_x":"') + len('"sum_x":"') + 2
            with open(damaged, "w") as f:
                f.write(line[:at] + ("1" if line[at] != "1" else "2") + line[at + 1:])
            for bad, named in [(files[:3] + [other], "another run"), (files[:3], "missing"),
                               (files + [files[1]], "twice"), (files[:3] + [junk], "junk.json"),
                               (files[:3] + [damaged], "damaged.json: not a shard file: the checksum does not match"),
                               (files[:3] + ["/dev/zero"], "/dev/zero: not a shard file: larger than")]:
                result = run(program, "merge", *bad)
                check(result.returncode == 2 and result.stdout == "" and named in result.stderr
                      and len(result.stderr.splitlines()) == 1,
                      f"{name} merge of {bad}: exit {result.returncode}, {result.stderr!r}")
        # A pathwalk shard is not deadwalk's.
        result = run(programs["deadwalk"], "merge", *[os.path.join(folder, f"pathwalk-{k}.json") for k in range(4)])
        check(result.returncode == 2 and "pathwalk" in result.stderr, f"cross merge: {result.stderr!r}")


def summary(programs):
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            trace = os.path.join(folder, "trace.csv")
            result = run(program, "estimate", "--trials", "1e5", "--grid", "4x4", "--seed", "3", "--json",
                         "--trace", trace)
            check(result.returncode == 0, f"{name}: exit {result.returncode}: {result.stderr}")
            data = json.loads(result.stdout)
            keys = list(SUMMARY_KEYS)
            if name == "deadwalk":
                keys.insert(keys.index("seconds"), "dead_end_share")
            exact = [k for k in ("exact", "ratio", "z") if k in data]
            check(list(data) == keys + exact and exact in ([], ["exact", "ratio", "z"]),
                  f"{name}: keys {list(data)}")
            check(data["grid"] == "4x4" and data["seed"] == 3 and data["trials"] == 100000
                  and data["stopped_early"] is False and len(data["ci95"]) == 2, f"{name}: {data}")
            with open(trace) as f:
                rows = f.read().splitlines()
            check(rows[0] == "trials,estimate,standard_error", f"{name}: trace header {rows[0]!r}")
            counts = [int(row.split(",")[0]) for row in rows[1:]]
            check(counts == [2 ** k for k in range(17)] + [100000], f"{name}: trace trials {counts}")
            check(float(rows[-1].split(",")[1]) == data["estimate"], f"{name}: trace end {rows[-1]}")

            text = run(program, "estimate", "--trials", "1e5", "--grid", "4x4", "--seed", "3").stdout
            check(text.startswith(f"{name} estimate: 4x4 grid, bias 0.1, seed 3\n"), f"{name}: {text}")
            check(("dead ends" in text) == (name == "deadwalk"), f"{name}: {text}")
            # Without --seed the seed comes from the clock and is printed.
            first = json.loads(run(program, "estimate", "--trials", "10", "--json").stdout)["seed"]
            second = json.loads(run(program, "estimate", "--trials", "10", "--json").stdout)["seed"]
            check(first != second, f"{name}: the clock gave the seed {first} twice")
    # Whether the exact count is shown depends on the grid alone: 13x13 has it even while
    # every core runs trials beside the count, as one shard merged alone has it. The count's
    # fixed work takes minutes under the sanitizers: that build checks the 13x13 count's
    # memory in the exact count's own tests instead.
    if SANITIZED:
        return
    program = programs["pathwalk"]
    cores = str(os.cpu_count() or 1)
    # A 13x13 trial takes tens of microseconds of CPU: 4e5 of them keep every core of a large
    # machine busy for about as long as the count, and take minutes on one busy core (hence the
    # longer backstop).
    busy = json.loads(run(program, "estimate", "--trials", "4e5", "--grid", "13x13", "--seed", "1", "--jobs", cores,
                          "--json", timeout=10 * TIMEOUT).stdout)
    check(busy.get("exact") == "64528039343270018963357185158482118", f"13x13 on {cores} jobs: {busy}")
    wide = json.loads(run(program, "estimate", "--trials", "1000", "--grid", "14x14", "--seed", "1", "--json").stdout)
    check("exact" not in wide, f"14x14 has an exact count: {wide}")


def long_run(program, *extra):
    """Starts an endless run on two jobs and returns it once it catches SIGINT and SIGTERM and its
    jobs have worked a while (so blocks are under way, however slow the build or busy the machine)."""
    # A stop waits for the blocks under way: the sanitizer build runs them on a smaller grid.
    grid = "5x5" if SANITIZED else "9x9"
    process = subprocess.Popen([program, "estimate", "--trials", "1e15", "--grid", grid, "--seed", "1",
                                "--jobs", "2", *extra], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wait_for_handler(process, signal.SIGINT)
    wait_for_handler(process, signal.SIGTERM)
    wait_until(lambda: process.poll() is not None or cpu_seconds(process.pid) >= 0.5, "half a second of work")
    return process


def signals(programs):
    for name, program in programs.items():
        for sent, status in [(signal.SIGINT, 130), (signal.SIGTERM, 143)]:
            process = long_run(program, "--json")
            process.send_signal(sent)
            out, err = process.communicate(timeout=TIMEOUT)
            check(process.returncode == status, f"{name} {sent!r}: exit {process.returncode}, want {status}: {err}")
            data = json.loads(out)
            check(data["stopped_early"] is True and data["trials"] > 0 and data["trials"] % 65536 == 0,
                  f"{name} {sent!r}: {data}")
        process = long_run(program)
        process.send_signal(signal.SIGINT)
        out, _ = process.communicate(timeout=TIMEOUT)
        check("STOPPED EARLY" in out and process.returncode == 130, f"{name}: text after SIGINT {out!r}")
    # Signals ignored from the start (a background job of a script, nohup) stay ignored.
    for name, program in programs.items():
        process = subprocess.Popen([program, "estimate", "--trials", "1e15", "--grid", "9x9", "--jobs", "2"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   preexec_fn=lambda: [signal.signal(s, signal.SIG_IGN)
                                                       for s in (signal.SIGINT, signal.SIGTERM)])
        # Both signals ignored: the run goes on working, and neither is ever caught.
        wait_until(lambda: process.poll() is not None or cpu_seconds(process.pid) >= 0.5, "half a second of work")
        process.send_signal(signal.SIGINT)
        process.send_signal(signal.SIGTERM)
        before = cpu_seconds(process.pid)
        wait_until(lambda: process.poll() is not None or cpu_seconds(process.pid) >= before + 0.5,
                   "half a second of work after the signals")
        running = process.poll() is None
        process.kill()
        process.communicate(timeout=TIMEOUT)
        check(running, f"{name}: ignored SIGINT and SIGTERM ended the run: exit {process.returncode}")
    # A second SIGINT ends the run at once, without a summary: one job's first block of 65536
    # pruned walks on 32x32 at bias 0.9 takes seconds, so the first SIGINT alone would still be
    # waiting for it when the second comes, once the first has been taken (no longer pending).
    program = programs["pathwalk"]
    process = subprocess.Popen([program, "estimate", "--trials", "1e15", "--grid", "32x32", "--bias", "0.9",
                                "--jobs", "1"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wait_for_handler(process, signal.SIGINT)
    # The first block is under way once the trials have worked a while: a stop before it would
    # leave no block to wait for.
    wait_until(lambda: process.poll() is not None or cpu_seconds(process.pid) >= 0.2, "the first block under way")
    process.send_signal(signal.SIGINT)
    wait_until(lambda: not ((process_status(process.pid, "ShdPnd") or 0) |
                            (process_status(process.pid, "SigPnd", tasks=True) or 0)) & bit(signal.SIGINT),
               "delivery of the first SIGINT")
    check(process.poll() is None, f"pathwalk ended at the first SIGINT: {process.returncode}")
    process.send_signal(signal.SIGINT)
    out, _ = process.communicate(timeout=TIMEOUT)
    check(process.returncode == -signal.SIGINT and out == "", f"second SIGINT: {process.returncode} {out!r}")


def write_error(programs):
    if not os.path.exists("/dev/full"):
        print("no /dev/full: write_error skipped")
        sys.exit(SKIPPED)
    for name, program in programs.items():
        with open("/dev/full", "w") as full:
            result = subprocess.run([program, "estimate", "--trials", "1000", "--grid", "3x3"], stdout=full,
                                    stderr=subprocess.PIPE, text=True, timeout=TIMEOUT)
        check(result.returncode == 74 and result.stderr == f"{name}: write error: No space left on device\n",
              f"{name}: exit {result.returncode}, {result.stderr!r}")
        result = run(program, "estimate", "--trials", "1000", "--trace", "/no/such/folder/t.csv")
        check(result.returncode == 74 and result.stderr.startswith(f"{name}: write error: /no/such/folder/t.csv: "),
              f"{name}: trace: exit {result.returncode}, {result.stderr!r}")


def read_until(fd, data, condition):
    """Returns data with what the pseudo-terminal shows after it, read until condition(data) holds or
    the output ends; fails after TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while not condition(data):
        check(time.monotonic() < deadline, f"the terminal showed no more within {TIMEOUT:.0f} s: {data[-400:]!r}")
        ready, _, _ = select.select([fd], [], [], 0.5)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            data += chunk
    return data


def read_all(fd, process_id, data=b""):
    """Returns what the pseudo-terminal shows (after data) until the process ends, and its exit status."""
    data = read_until(fd, data, lambda _: False)
    _, status = os.waitpid(process_id, 0)
    return data.decode("utf-8", "replace"), os.waitstatus_to_exitcode(status)


def terminal(programs):
    # A long run stopped by Ctrl-C once its bar shows an estimate (a block has finished): the time
    # the test takes does not depend on the build's speed, and the summary after the stop still
    # ends with the chart.
    bar_widths(programs)
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            trace = os.path.join(folder, "t.csv")
            process_id, fd = pty.fork()
            if process_id == 0:
                os.execv(program, [program, "estimate", "--trials", "1e12", "--grid", "7x7", "--seed", "2",
                                   "--jobs", "2", "--trace", trace])
            before = read_until(fd, b"", lambda data: b"  estimate " in data)
            os.kill(process_id, signal.SIGINT)
            shown, status = read_all(fd, process_id, before)
            check(status == 130, f"{name}: exit {status}: {shown}")
            check("% " in shown and " trials " in shown and "left" in shown and "\r\x1b[K" in shown,
                  f"{name}: no progress bar in {shown[:400]!r}")
            chart = shown[shown.index(f"{name} estimate:"):]
            check("STOPPED EARLY" in chart, f"{name}: no mark of the stop: {chart!r}")
            check(any(0x2801 <= ord(c) <= 0x28FF for c in chart) and "trials" in chart.splitlines()[-1],
                  f"{name}: no braille chart: {chart!r}")


def bar_widths(programs):
    """The progress bar fits the window, also one that reports no width (taken as 80 columns)."""
    for name, program in programs.items():
        for columns, room in ((30, 29), (0, 79)):
            process_id, fd = pty.fork()
            if process_id == 0:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
                os.execv(program, [program, "estimate", "--trials", "1e12", "--grid", "7x7", "--seed", "2",
                                   "--jobs", "2"])
            shown = read_until(fd, b"", lambda data: data.count(b"\x1b[K") >= 3)
            os.kill(process_id, signal.SIGINT)
            out, status = read_all(fd, process_id)
            os.close(fd)
            bars = [bar for bar in re.findall(r"\r([^\r\n]*?)\x1b\[K", shown.decode("utf-8", "replace") + out) if bar]
            check(bars and max(len(bar) for bar in bars) <= room,
                  f"{name}: bars wider than {room} columns in a window of {columns}: {bars[:3]!r}")


def parallel_shards(programs):
    if shutil.which("parallel") is None:
        print("GNU parallel is not installed: parallel_shards skipped")
        sys.exit(SKIPPED)
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            # Sixteen blocks, or five (each shard one at least) in the sanitizer build.
            trials = "3e5" if SANITIZED else "1e6"
            base = f"{program} estimate --grid 6x6 --trials {trials} --seed 2026 --jobs 2"
            command = ["parallel", "--will-cite", "--halt", "now,fail=1", "-j", "4",
                       f"{base} --shard {{}}/4 > {folder}/{name}-{{}}.json", ":::", "0", "1", "2", "3"]
            result = subprocess.run(command, capture_output=True, text=True, timeout=TIMEOUT)
            check(result.returncode == 0, f"{name}: parallel exit {result.returncode}: {result.stderr}")
            files = [f"{folder}/{name}-{k}.json" for k in range(4)]
            merged = json.loads(run(program, "merge", "--json", *files).stdout)
            single = json.loads(run(program, *base.split()[1:], "--json").stdout)
            check(without_timing(merged) == without_timing(single), f"{name}: {merged} != {single}")


def in_write_or_poll(process):
    """Returns whether the process has ended or its main thread waits in write, poll or ppoll."""
    if process.poll() is not None:
        return True
    try:
        with open(f"/proc/{process.pid}/syscall") as f:
            call = f.read().split()[0]
    except OSError:
        return process.poll() is not None
    return call in ("1", "7", "271")


def full_nonblocking_pipe():
    """Returns a pipe (read end, write end, bytes in it) filled to the brim, its write end non-blocking."""
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    filled = 0
    for size in (4096, 1):
        try:
            while True:
                filled += os.write(write_end, b"x" * size)
        except BlockingIOError:
            pass
    return read_end, write_end, filled


def read_to_end(fd):
    data = b""
    while chunk := os.read(fd, 65536):
        data += chunk
    return data


def untimed(text):
    """Returns the text without its time lines (of one run, or of the shards of a merge)."""
    return "".join(line for line in text.splitlines(True)
                   if not line.lstrip().startswith(("time", "shard time", "shard rate")))


def shard_files(program, folder, base, count):
    """Writes the shards of one run into the folder and returns their paths."""
    files = []
    for k in range(count):
        path = os.path.join(folder, f"shard-{k}.json")
        with open(path, "w") as f:
            subprocess.run([program, *base, "--shard", f"{k}/{count}"], stdout=f, check=True, timeout=TIMEOUT)
        files.append(path)
    return files


def output_paths(programs):
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            base = ["estimate", "--trials", "1e4", "--grid", "4x4", "--seed", "1"]
            trace = os.path.join(folder, "t.csv")
            files = shard_files(program, folder, base, 2)
            single = run(program, *base, "--jobs", "1").stdout
            cases = [
                (base + ["--shard", "0/2"], lambda out: out.count("\n") == 1 and '"shard":"0/2"' in out),
                (["merge", "--json", *files], lambda out: json.loads(out)["trials"] == 10000),
                (["count", "--grid", "3x3", "--json"], lambda out: out.count("\n") == 1 and '"3x3"' in out),
                (base + ["--trace", "/dev/stdout", "--jobs", "1"],
                 lambda out: out.startswith("trials,estimate,standard_error\n1,")
                 and untimed(out).endswith(untimed(single))),
            ]
            # A full pipe whose writer is non-blocking: the program waits for its reader.
            for args, complete in cases:
                read_end, write_end, filled = full_nonblocking_pipe()
                process = subprocess.Popen([program, *args], stdout=write_end, stderr=subprocess.PIPE)
                os.close(write_end)
                wait_until(lambda: in_write_or_poll(process), f"{name} {args} to write")
                out = read_to_end(read_end)[filled:].decode()
                os.close(read_end)
                err = process.stderr.read().decode()
                process.wait(timeout=TIMEOUT)
                check(process.returncode == 0 and err == "" and complete(out),
                      f"{name} {args} on a full non-blocking pipe: exit {process.returncode}, {err!r}, {out[:300]!r}")

            # A closed standard output is a write error; no file the program opens takes its place.
            closed_out = subprocess.run([program, *base, "--trace", trace], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True, timeout=TIMEOUT,
                                        preexec_fn=lambda: os.close(1))
            with open(trace) as f:
                traced = f.read()
            check(closed_out.returncode == 74 and closed_out.stderr == f"{name}: write error: Bad file descriptor\n"
                  and traced.startswith("trials,estimate,standard_error\n1,"),
                  f"{name} >&-: exit {closed_out.returncode}, {closed_out.stderr!r}, trace {traced[:80]!r}")
            closed_err = subprocess.run([program, *base, "--trace", trace, "--jobs", "1"], capture_output=True,
                                        text=True, timeout=TIMEOUT, preexec_fn=lambda: os.close(2))
            with open(trace) as f:
                traced = f.read()
            check(closed_err.returncode == 0 and untimed(closed_err.stdout) == untimed(single)
                  and traced.startswith("trials,estimate,standard_error\n1,"),
                  f"{name} 2>&-: exit {closed_err.returncode}, trace {traced[:80]!r}")

            # A reader that has gone, with SIGPIPE ignored: exit 1 and nothing said, as in the dialogue.
            for args in (base + ["--json"], ["merge", *files], ["count", "--grid", "3x3"], base + ["--shard", "1/2"]):
                read_end, write_end = os.pipe()
                os.close(read_end)
                process = subprocess.Popen([program, *args], stdout=write_end, stderr=subprocess.PIPE,
                                           preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                os.close(write_end)
                err = process.stderr.read()
                process.wait(timeout=TIMEOUT)
                check(process.returncode == 1 and err == b"", f"{name} {args} to a closed pipe: exit {process.returncode}, {err!r}")

            # The trace holds each point once it is reached: a run killed leaves those so far.
            process = subprocess.Popen([program, "estimate", "--trials", "1e12", "--grid", "7x7", "--seed", "2",
                                        "--jobs", "2", "--trace", trace], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)

            def rows():
                with open(trace) as f:
                    return f.read().splitlines()
            wait_until(lambda: len(rows()) >= 19 or process.poll() is not None, f"{name}: the trace to reach 2^17")
            process.kill()
            process.communicate(timeout=TIMEOUT)
            lines = rows()
            check(lines[0] == "trials,estimate,standard_error"
                  and [int(line.split(",")[0]) for line in lines[1:18]] == [2 ** k for k in range(17)],
                  f"{name}: trace of a killed run {lines[:20]}")
            check(run(program, "estimate", "--trials", "10", "--trace", "").returncode == 2, f"{name}: --trace ''")


def sealed(fields):
    """Returns the line of a shard file holding the fields, with its checksum made anew."""
    body = json.dumps(fields, separators=(",", ":"), ensure_ascii=False)
    return body[:-1] + ',"sha256":"' + hashlib.sha256(body.encode()).hexdigest() + '"}\n'


def untrusted_shards(programs):
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            base = ["estimate", "--trials", "3e5", "--grid", "5x5", "--seed", "9", "--jobs", "2"]
            files = shard_files(program, folder, base, 4)
            with open(files[1]) as f:
                fields = json.loads(f.read())
            fields.pop("sha256")
            overflow = os.path.join(folder, "overflow.json")
            with open(overflow, "w") as f:
                f.write(sealed({**fields, "sum_x": "f" * 1072}))
            huge = os.path.join(folder, "huge.json")
            with open(huge, "w") as f:
                f.write("[" * 50_000_000)
            for bad, named in [([files[0], overflow, *files[2:]], "overflow.json: not a shard file: contents that no run"),
                               ([huge, *files[1:]], "huge.json: not a shard file: larger than"),
                               ([*files, "/dev/zero"], "/dev/zero: not a shard file: larger than")]:
                process = subprocess.Popen([program, "merge", *bad], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                           text=True)
                out, err = process.communicate(timeout=TIMEOUT)
                check(process.returncode == 2 and out == "" and err.startswith(f"{name}: ") and named in err
                      and len(err.splitlines()) == 1, f"{name} merge {bad[-1]}: exit {process.returncode}, {err!r}")
            # However large the files, the merge reads no more than a bound of each.
            check(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss < 200 * 1024 or SANITIZED,
                  f"{name}: a merge took {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss} KiB")

            # Some shards of a run: refused, unless --partial; then the trials present, marked partial.
            some = [files[0], files[1], files[3]]
            refused = run(program, "merge", *some)
            check(refused.returncode == 2 and "shard 2/4 is missing" in refused.stderr and "--partial" in refused.stderr,
                  f"{name}: merge of 3 of 4: {refused.returncode} {refused.stderr!r}")
            partial = run(program, "merge", "--partial", "--json", *some)
            data = json.loads(partial.stdout)
            shard_trials = [json.loads(open(f).read())["trials_run"] for f in some]
            check(partial.returncode == 0 and data["partial"] is True and data["shards_merged"] == 3
                  and data["shard_count"] == 4 and data["trials"] == sum(shard_trials), f"{name}: partial {data}")
            text = run(program, "merge", "--partial", *some).stdout
            check(f"PARTIAL: 3 of 4 shards merged, {sum(shard_trials)} of 300000 trials" in text, f"{name}: {text}")


def signal_pending(pid, number):
    """Returns whether the signal is pending for the process (not yet handled)."""
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    mask = int(fields["SigPnd"], 16) | int(fields["ShdPnd"], 16)
    return bool(mask & (1 << (number - 1)))


def held_terminal(programs):
    for name, program in programs.items():
        for signals_sent in (2, 1):
            process_id, fd = pty.fork()
            if process_id == 0:
                os.execv(program, [program, "estimate", "--trials", "1e12", "--grid", "9x9", "--seed", "2",
                                   "--jobs", "2"])
            read_until(fd, b"", lambda data: b" trials " in data)
            os.write(fd, b"\x13")  # Ctrl-S: the terminal takes no more output
            for _ in range(signals_sent):
                os.kill(process_id, signal.SIGTERM)
                wait_until(lambda: not signal_pending(process_id, signal.SIGTERM), f"{name}: SIGTERM to be taken")
            if signals_sent == 2:
                # Ended at once, although nothing can be written.
                deadline = time.monotonic() + 30
                while True:
                    ended, status = os.waitpid(process_id, os.WNOHANG)
                    if ended:
                        break
                    if time.monotonic() > deadline:
                        os.kill(process_id, signal.SIGKILL)
                        os.write(fd, b"\x11")
                        os.waitpid(process_id, 0)
                        raise Failure(f"{name}: two SIGTERMs with the output held did not end the run")
                    time.sleep(0.01)
                check(os.waitstatus_to_exitcode(status) == -signal.SIGTERM, f"{name}: status {status}")
                os.write(fd, b"\x11")
            else:
                os.write(fd, b"\x11")  # Ctrl-Q: the summary comes
                out, status = read_all(fd, process_id)
                check(status == 143 and "STOPPED EARLY" in out, f"{name}: one SIGTERM, held: exit {status}: {out[-300:]!r}")
            os.close(fd)


def threads(programs):
    for name, program in programs.items():
        if SANITIZED:
            print("an AddressSanitizer build cannot run in a small address space: threads skipped")
            sys.exit(SKIPPED)
        limit = 1 << 30  # room for about a hundred threads' stacks, not for 4096
        result = subprocess.run([program, "estimate", "--trials", "1e5", "--grid", "4x4", "--seed", "3",
                                 "--jobs", "4096", "--json"], capture_output=True, text=True, timeout=TIMEOUT,
                                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        check(result.returncode == 0 and json.loads(result.stdout)["trials"] == 100000
              and result.stderr.startswith(f"{name}: the system started ") and "of the 4096 threads" in result.stderr,
              f"{name} --jobs 4096 in 1 GiB: exit {result.returncode}, {result.stderr!r}")
        one = json.loads(run(program, "estimate", "--trials", "1e5", "--grid", "4x4", "--seed", "3", "--jobs", "1",
                             "--json").stdout)
        check(without_timing(one) == without_timing(json.loads(result.stdout)), f"{name}: another result")


def frontier(programs):
    # 256 states in blocks of 256 runs: six blocks, of which 8x8 thins many cells. The sanitizer build (which
    # checks memory, not statistics) takes five blocks on 7x7, which thins cells too, in a third of the time.
    grid, trials, stopped_grid = ("7x7", 1100, "7x7") if SANITIZED else ("8x8", 1500, "9x9")
    with tempfile.TemporaryDirectory() as folder:
        for name, program in programs.items():
            base = ["estimate", "--method", "frontier", "--keep", "256", "--grid", grid, "--trials", str(trials),
                    "--seed", "31"]
            files = []
            for k in range(4):
                result = run(program, *base, "--shard", f"{k}/4", "--jobs", "2")
                check(result.returncode == 0, f"{name} shard {k}: exit {result.returncode}: {result.stderr}")
                shard = json.loads(result.stdout)
                check(shard["method"] == "frontier" and shard["keep"] == 256 and shard["block_trials"] == 256,
                      f"{name} shard {k}: {shard}")
                path = os.path.join(folder, f"{name}-{k}.json")
                with open(path, "w") as f:
                    f.write(result.stdout)
                files.append(path)
            trace = os.path.join(folder, "trace.csv")
            single = run(program, *base, "--json", "--jobs", "3", "--trace", trace)
            check(single.returncode == 0, f"{name}: exit {single.returncode}: {single.stderr}")
            with open(trace) as f:
                rows = f.read().splitlines()
            counts = [int(row.split(",")[0]) for row in rows[1:]]
            check(counts == [2 ** k for k in range(trials.bit_length())] + [trials], f"{name}: trace runs {counts}")
            merged = run(program, "merge", "--json", *reversed(files))
            check(merged.returncode == 0, f"{name} merge: exit {merged.returncode}: {merged.stderr}")
            one, all_shards = json.loads(single.stdout), json.loads(merged.stdout)
            check(without_timing(one) == without_timing(all_shards),
                  f"{name}: merged {all_shards} differs from one run {one}")
            check(one["method"] == "frontier" and one["keep"] == 256 and one["bias"] is None
                  and one["mean_length"] is None, f"{name}: {one}")
            # Unbiased: within five standard errors of the exact count, which the grid has.
            check("z" in one and abs(one["z"]) < 5 and one["relative_standard_error"] > 0, f"{name}: {one}")
            text = run(program, *base, "--jobs", "1").stdout
            check(text.startswith(f"{name} estimate: {grid} grid, frontier method keeping 256 states, seed 31\n")
                  and "mean length" not in text and "dead ends" not in text, f"{name}: {text}")
            merged_text = run(program, "merge", *files).stdout
            check(untimed(text) == untimed(merged_text), f"{name}: text differs:\n{text}\n{merged_text}")

            # Shards of another K, or of the walk, belong to another run.
            for other_args, named in [(base[:4] + ["257"] + base[5:], "keep 257 against 256"),
                                      (["estimate", "--grid", grid, "--trials", str(trials), "--seed", "31"],
                                       "method walk against frontier")]:
                other = run(program, *other_args, "--shard", "3/4")
                check(other.returncode == 0, f"{name} {other_args}: {other.stderr}")
                path = os.path.join(folder, f"{name}-other.json")
                with open(path, "w") as f:
                    f.write(other.stdout)
                result = run(program, "merge", *files[:3], path)
                check(result.returncode == 2 and result.stdout == "" and named in result.stderr,
                      f"{name} merge with {other_args}: exit {result.returncode}, {result.stderr!r}")

            # Ctrl-C once two blocks of 1024 runs are done (the trace then has its point at 2048):
            # the summary of the whole blocks run, marked stopped early, exit 130.
            trace = os.path.join(folder, f"{name}-stopped.csv")
            process = subprocess.Popen([program, "estimate", "--method", "frontier", "--keep", "64", "--grid", stopped_grid,
                                        "--trials", "1e12", "--seed", "4", "--jobs", "2", "--json", "--trace", trace],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

            def reached_2048():
                if process.poll() is not None:
                    return True
                with open(trace) as f:
                    return any(line.startswith("2048,") for line in f)
            wait_until(lambda: os.path.exists(trace) and reached_2048(), f"{name} run past 2048 runs")
            process.send_signal(signal.SIGINT)
            out, err = process.communicate(timeout=TIMEOUT)
            check(process.returncode == 130, f"{name} SIGINT: exit {process.returncode}: {err}")
            data = json.loads(out)
            check(data["stopped_early"] is True and data["trials"] >= 2048 and data["trials"] % 1024 == 0
                  and data["method"] == "frontier", f"{name} SIGINT: {data}")


GROUPS = {f.__name__: f for f in
          [bad_arguments, shards, summary, signals, frontier, write_error, terminal, parallel_shards, output_paths,
           held_terminal, threads, untrusted_shards]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--pathwalk", required=True)
    parser.add_argument("--deadwalk", required=True)
    args = parser.parse_args()
    os.chdir(tempfile.gettempdir())
    try:
        GROUPS[args.group]({"pathwalk": args.pathwalk, "deadwalk": args.deadwalk})
    except Failure as failure:
        print(f"FAILED: {failure}")
        sys.exit(1)
    print(f"{args.group}: passed")


if __name__ == "__main__":
    main()
