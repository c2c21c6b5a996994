#!/usr/bin/env python3
"""The count mode of the built pathwalk and deadwalk in a pseudo-terminal.

  count_terminal_tests.py --pathwalk P --deadwalk P

Cases:
  a long count shows its progress line on the terminal and ends at once,
  with no count, at Ctrl-C (status 130) or SIGTERM (status 143); with SIGINT ignored from the
  start, Ctrl-C leaves it counting; a short count writes only its two lines,
  no progress line.

Only the standard library is used: the terminal comes from pty.fork().
"""

import argparse
import os
import pty
import re
import select
import signal
import sys
import time

# Generous: the suite also runs on builds with the sanitizers, many times slower.
WAIT_SECONDS = 60.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class TerminalRun:
    """A program on the slave side of a pseudo-terminal; the test holds the master."""

    def __init__(self, path, arguments, ignored=()):
        pid, fd = pty.fork()
        if pid == 0:
            try:
                for number in ignored:
                    signal.signal(number, signal.SIG_IGN)
                os.execv(path, [path] + arguments)
            finally:
                os._exit(127)
        self.pid, self.fd, self.output, self.status = pid, fd, b"", None

    def read_until(self, pattern, seconds):
        """Reads until the output matches the pattern; returns the match."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            match = re.search(pattern, self.output)
            if match:
                return match
            if not self._read(0.1):
                break
        raise Failure(f"no {pattern!r} within {seconds} s in {self.output[-300:]!r}")

    def wait(self, seconds):
        """Reads to the end and returns the exit status (128 + signal when signalled)."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                while self._read(0.05):
                    pass
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 128 + os.WTERMSIG(status)
            self._read(0.05)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        raise Failure(f"still running after {seconds} s: {self.output[-300:]!r}")

    def _read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.output += data
        return bool(data)


def long_count_shows_progress_and_ends_at_ctrl_c(programs):
    # Ctrl-C typed at the terminal, and SIGTERM: each stops the count at once with its status.
    for stop, want in ((lambda run: os.write(run.fd, b"\x03"), 130),
                       (lambda run: os.kill(run.pid, signal.SIGTERM), 128 + signal.SIGTERM)):
        run = TerminalRun(programs["pathwalk"], ["count", "--grid", "15x15", "--jobs", "2"])
        match = run.read_until(
            rb"\rpathwalk count 15x15: cell (\d+) of 225, (\d+) states, [0-9.]+[KMG] held[^\r\n]*\x1b\[K",
            WAIT_SECONDS)
        check(int(match.group(1)) < 225, "progress past the last cell")
        stop(run)
        # Ended by the stop, not by the count's end: the status and the missing count say so, however
        # long a busy machine takes to end it.
        status = run.wait(WAIT_SECONDS)
        check(status == want, f"exit status {status} after the stop, want {want}")
        check(re.search(rb"^\d{20}", run.output, re.M) is None, f"a count after the stop: {run.output[-200:]!r}")
        check(run.output.endswith(b"\r\x1b[K"), f"progress line not erased: {run.output[-120:]!r}")


def ignored_interrupt_leaves_the_count_running(programs):
    run = TerminalRun(programs["deadwalk"], ["count", "--grid", "15x15", "--jobs", "1"], ignored=(signal.SIGINT,))
    run.read_until(rb"cell \d+ of 225", WAIT_SECONDS)
    os.write(run.fd, b"\x03")
    os.kill(run.pid, signal.SIGINT)
    run.output = b""
    run.read_until(rb"cell \d+ of 225", WAIT_SECONDS)  # still counting
    done, _ = os.waitpid(run.pid, os.WNOHANG)
    check(done == 0, "an ignored SIGINT ended the count")
    os.kill(run.pid, signal.SIGKILL)
    check(run.wait(WAIT_SECONDS) == 128 + signal.SIGKILL, "not ended by SIGKILL")


def short_count_writes_only_its_lines(programs):
    run = TerminalRun(programs["deadwalk"], ["count", "--grid", "6x6"])
    status = run.wait(WAIT_SECONDS)
    check(status == 0, f"exit status {status}")
    lines = run.output.split(b"\r\n")
    check(len(lines) == 3 and lines[2] == b"", f"not two lines: {run.output!r}")
    check(re.fullmatch(rb"\d+", lines[0]) is not None, f"first line {lines[0]!r}")
    check(lines[1].startswith(b"about ") and b"\x1b" not in run.output and b"cell" not in run.output,
          f"progress on a short count: {run.output!r}")


CASES = [long_count_shows_progress_and_ends_at_ctrl_c, ignored_interrupt_leaves_the_count_running,
         short_count_writes_only_its_lines]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pathwalk", required=True)
    parser.add_argument("--deadwalk", required=True)
    programs = vars(parser.parse_args())
    failed = 0
    for case in CASES:
        try:
            case(programs)
            print(f"ok {case.__name__}")
        except Failure as failure:
            failed += 1
            print(f"FAILED {case.__name__}: {failure}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
