#!/usr/bin/env python3
"""The built programs in a pseudo-terminal and with a closed output.

Each group runs its cases and exits non-zero at the first that fails:

  terminal_tests.py GROUP --pathwalk P --deadwalk P --rotatour P --backtour P

Groups:
  signals_in_picture    Ctrl-C and SIGTERM while the picture is shown: the
                        terminal is given back (normal screen, cursor shown,
                        modes as they were) and the program ends by the signal.
  signals_during_batch  the same while a sampler's long batch runs.
  signal_at_picture_entry  SIGTERM the moment the picture opens, 25 times a
                        program: the terminal must come back every time.
  end_of_input_in_picture  Ctrl-D while the picture is shown: the terminal is
                        given back and the program ends with exit code 0.
  resize_in_picture     a resized window while the picture is shown: a new
                        frame at the new size, filled with the picture.
  closed_output         standard output closed early (program | head -c 200):
                        the program ends at once, with nothing on its error
                        output; started with standard input closed it ends
                        with 0, with standard output closed with 1, quietly.

Only the standard library is used: the terminal comes from pty.fork().
"""

import argparse
import contextlib
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

LEAVE_PICTURE = b"\x1b[?1049l"
ENTER_PICTURE = b"\x1b[?1049h"
SHOW_CURSOR = b"\x1b[?25h"
# Generous: the suite also runs on builds with the sanitizers, many times slower.
STEP_TIMEOUT = 60.0


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def set_window_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class TerminalProgram:
    """A program on the slave side of a pseudo-terminal; the test holds the master."""

    def __init__(self, path, rows=24, columns=80):
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment["TERM"] = "xterm"
        pid, fd = pty.fork()
        if pid == 0:
            try:
                set_window_size(0, rows, columns)
                os.execve(path, [path], environment)
            finally:
                os._exit(127)
        self.pid = pid
        self.fd = fd
        self.output = b""
        self.status = None
        self.modes_at_start = termios.tcgetattr(fd)

    def _read_some(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:  # the slave side is closed
            data = b""
        if not data:
            return None
        self.output += data
        return True

    def expect(self, pattern, start=0, timeout=STEP_TIMEOUT):
        """Waits until the output from start on holds pattern (bytes or a compiled regex); returns the match end."""
        deadline = time.monotonic() + timeout
        while True:
            if isinstance(pattern, bytes):
                at = self.output.find(pattern, start)
                if at >= 0:
                    return at + len(pattern)
            else:
                match = pattern.search(self.output, start)
                if match:
                    return match.end()
            left = deadline - time.monotonic()
            check(left > 0, "no %r within %.0f s; output ends %r" % (pattern, timeout, self.output[-300:]))
            if self._read_some(min(left, 0.2)) is None:
                raise Failure("the program ended before %r; output ends %r" % (pattern, self.output[-300:]))

    def quiet_for(self, seconds):
        """Reads for the given time; returns what came."""
        start = len(self.output)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self._read_some(deadline - time.monotonic()) is None:
                break
        return self.output[start:]

    def send(self, data):
        os.write(self.fd, data)

    def wait(self, timeout=STEP_TIMEOUT):
        """Reads the rest of the output and returns the wait status."""
        deadline = time.monotonic() + timeout
        while self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
                break
            check(time.monotonic() < deadline, "still running %.0f s after the end was asked for" % timeout)
            self._read_some(0.1)
        while self._read_some(0.1):
            pass
        return self.status

    def modes_now(self):
        return termios.tcgetattr(self.fd)

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        os.close(self.fd)


def check_given_back(program, since):
    """The terminal is back as it was: normal screen and cursor shown after since, the same modes."""
    after = program.output[since:]
    check(LEAVE_PICTURE in after, "the alternate screen was not left: %r" % after[-200:])
    check(SHOW_CURSOR in after, "the cursor was not shown again: %r" % after[-200:])
    check(program.output.rfind(ENTER_PICTURE) < program.output.rfind(LEAVE_PICTURE), "the picture was entered again")
    modes = program.modes_now()
    check(modes[3] & termios.ECHO, "echo is still off")
    check(modes[3] & termios.ICANON, "line editing is off")
    check(modes[:4] == program.modes_at_start[:4], "the terminal's modes differ from those at the start")


def check_ended_by(status, signal_number):
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal_number,
          "not ended by signal %d: wait status %#x" % (signal_number, status))


@contextlib.contextmanager
def running(case, path, **window):
    """Starts the program in a terminal for one case; a failure names the case; the program is always ended."""
    program = TerminalProgram(path, **window)
    try:
        yield program
    except Failure as failure:
        raise Failure("%s: %s" % (case, failure))
    finally:
        program.close()


def send_signal(program, how):
    """Ends the program by Ctrl-C typed at the terminal or by SIGTERM; returns the signal's number."""
    if how == "ctrl-c":
        program.send(b"\x03")  # the terminal sends SIGINT to the program
        return signal.SIGINT
    os.kill(program.pid, signal.SIGTERM)
    return signal.SIGTERM


# How each program reaches its picture: the answers, and the text after which the next answer is due.
def open_picture(name, program):
    """Answers the program's questions until it enters its picture; returns where the picture began."""
    if name == "rotatour":
        steps = [(b" Number of rows ", b"8\r"), (b"(should be even) ", b"8\r"), (b"(small integer) ", b"0\r"),
                 (b" times.", b"\r")]
    elif name == "backtour":
        steps = [(b"(-1 for exit):", b"0\r"), (b"down(integer)=", b"0\r")]
    else:
        steps = [(b"(should be < 1) ", b"0.5\r"), (b"(0 to exit) ", b"1\r"),
                 (re.compile(rb"continue|CR to see last path:"), b"\r")]
    at = 0
    for prompt, answer in steps:
        at = program.expect(prompt, at)
        program.send(answer)
    return program.expect(ENTER_PICTURE, at) - len(ENTER_PICTURE)


def show_picture(name, program):
    """Answers the program's questions until its first frame is on the screen; returns where the picture began."""
    begin = open_picture(name, program)
    # The first frame: its first row, then the cursor home once the rows are written.
    program.expect(b"\x1b[H", program.expect(b"\x1b[1;1H", begin))
    return begin


def signals_in_picture(paths):
    for name in ("rotatour", "backtour", "pathwalk", "deadwalk"):
        for how in ("ctrl-c", "sigterm"):
            case = "%s, %s in the picture" % (name, how)
            with running(case, paths[name]) as program:
                begin = show_picture(name, program)
                expected = send_signal(program, how)
                check_ended_by(program.wait(), expected)
                check_given_back(program, begin)
            print("ok:", case)


def signals_during_batch(paths):
    # Biases whose walks never turn away from the target: after a few records
    # the largest X is reached, and a batch of 2147483647 trials then runs on.
    biases = {"pathwalk": b"-1", "deadwalk": b"-3"}
    for name in ("pathwalk", "deadwalk"):
        for how in ("ctrl-c", "sigterm"):
            case = "%s, %s during a batch of 2147483647 trials" % (name, how)
            with running(case, paths[name]) as program:
                at = program.expect(b"(should be < 1) ")
                program.send(biases[name] + b"\r")
                report = re.compile(rb"continue|CR to see last path:")
                for attempt in range(200):
                    at = program.expect(b"(0 to exit) ", at)
                    program.send(b"2147483647\r")
                    came = program.quiet_for(0.5)
                    if not report.search(came):
                        break
                    # The batch ended at a record: look at the path and ask again.
                    at = program.expect(report, at)
                    program.send(b"\r")
                    at = program.expect(ENTER_PICTURE, at)
                    program.send(b"\r")
                    at = program.expect(LEAVE_PICTURE, at)
                else:
                    raise Failure("every batch ended at a record")
                since = len(program.output)
                check(program.output.rfind(ENTER_PICTURE) < program.output.rfind(LEAVE_PICTURE) or
                      ENTER_PICTURE not in program.output, "the picture is shown during the batch")
                expected = send_signal(program, how)
                check_ended_by(program.wait(), expected)
                check(b"Runtime error" not in program.output, "an error stop")
                check(ENTER_PICTURE not in program.output[since:], "the picture was entered at the signal")
                modes = program.modes_now()
                check(modes[:4] == program.modes_at_start[:4], "the terminal's modes differ from those at the start")
            print("ok: %s (after %d batches that ended at a record)" % (case, attempt))


def signal_at_picture_entry(paths):
    """A signal the moment the picture opens, many times over: the terminal must come back every time."""
    for name in ("backtour", "rotatour"):
        for attempt in range(25):
            case = "%s, SIGTERM as the picture opens (attempt %d)" % (name, attempt + 1)
            with running(case, paths[name]) as program:
                begin = open_picture(name, program)
                os.kill(program.pid, signal.SIGTERM)
                check_ended_by(program.wait(), signal.SIGTERM)
                check_given_back(program, begin)
        print("ok: %s, SIGTERM as the picture opens, 25 times" % name)


def end_of_input_in_picture(paths):
    for name in ("rotatour", "backtour", "pathwalk", "deadwalk"):
        case = "%s, Ctrl-D in the picture" % name
        with running(case, paths[name]) as program:
            begin = show_picture(name, program)
            # During the drawing Ctrl-D would be a key that finishes it; wait for the wait for Enter.
            program.quiet_for(0.5)
            program.send(b"\x04")  # at the start of a line: the end of input
            status = program.wait()
            check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "wait status %#x" % status)
            check_given_back(program, begin)
        print("ok:", case)


FRAME_ROW = re.compile(rb"\x1b\[(\d+);1H")


def last_frame(output):
    """Returns the rows of the last complete frame, as text, from its row 1 to the cursor's return home."""
    end = output.rfind(b"\x1b[H")
    begin = output.rfind(b"\x1b[1;1H", 0, end)
    check(begin >= 0 and end > begin, "no complete frame")
    parts = FRAME_ROW.split(output[begin:end])
    # parts: "", "1", row 1, "2", row 2, ...
    numbers = [int(n) for n in parts[1::2]]
    rows = [row.decode("utf-8") for row in parts[2::2]]
    check(numbers == list(range(1, len(rows) + 1)), "frame rows out of order: %r" % numbers[:5])
    return rows


def check_frame(rows, window_rows, window_columns):
    check(len(rows) == window_rows, "a frame of %d rows in a window of %d" % (len(rows), window_rows))
    widths = {len(row) for row in rows}
    # The last column stays empty so that no terminal wraps.
    check(widths == {window_columns - 1}, "frame rows %r wide in a window of %d columns" % (widths, window_columns))
    used = [r for r, row in enumerate(rows) if row.strip()]
    columns = [c for row in rows for c, ch in enumerate(row) if ch != " "]
    check(used and columns, "an empty frame")
    fills_height = used[0] == 0 and used[-1] == window_rows - 1
    fills_width = min(columns) == 0 and max(columns) == window_columns - 2
    check(fills_height or fills_width, "the picture does not fill the window: rows %d-%d, columns %d-%d" %
          (used[0], used[-1], min(columns), max(columns)))


def resize_in_picture(paths):
    for name in ("rotatour", "backtour", "pathwalk", "deadwalk"):
        case = "%s, a resized window in the picture" % name
        with running(case, paths[name], rows=24, columns=80) as program:
            begin = show_picture(name, program)
            # The drawing may still go on (it has no pauses at a slowness of 0); let it finish.
            program.quiet_for(0.5)
            check_frame(last_frame(program.output[begin:]), 24, 80)
            for rows, columns in ((40, 120), (12, 30)):
                since = len(program.output)
                set_window_size(program.fd, rows, columns)  # the terminal sends SIGWINCH
                program.expect(b"\x1b[%d;1H" % rows, since)
                program.expect(b"\x1b[H", since)
                program.quiet_for(0.3)
                check_frame(last_frame(program.output[since:]), rows, columns)
            program.send(b"\r")
            program.expect(LEAVE_PICTURE, begin)
            os.kill(program.pid, signal.SIGTERM)
            program.wait()
            check_given_back(program, begin)
        print("ok:", case)


# Input that keeps each program writing: many runs, so that 200 bytes come long before it ends.
def endless_input(name):
    if name == "rotatour":
        return b"6\n6\n0\n\n\ny\n" * 2000 + b"n\n"
    if name == "backtour":
        return b"0\n0\n\n\n" * 2000 + b"-1\n"
    return b"0.5\n" + b"1\n\n\n" * 2000 + b"0\n"


def closed_output(paths):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for name in ("pathwalk", "deadwalk", "rotatour", "backtour"):
        case = "%s | head -c 200" % name
        program = subprocess.Popen([paths[name]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment)
        head = subprocess.Popen(["head", "-c", "200"], stdin=program.stdout, stdout=subprocess.PIPE)
        program.stdout.close()  # head holds the only reading end

        def feed():
            try:
                program.stdin.write(endless_input(name))
                program.stdin.close()
            except (BrokenPipeError, OSError):
                pass

        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        try:
            shown, _ = head.communicate(timeout=STEP_TIMEOUT)
            closed = time.monotonic()
            check(len(shown) == 200, "head saw %d bytes" % len(shown))
            try:
                program.wait(timeout=10)
            except subprocess.TimeoutExpired:
                raise Failure("%s: still running 10 s after its output was closed" % case)
            took = time.monotonic() - closed
            errors = program.stderr.read()
            code = program.returncode
            check(code == -signal.SIGPIPE or code == 1, "%s: ended with %d, not by the closed pipe" % (case, code))
            check(errors == b"", "%s: wrote %d bytes to its error output: %r" % (case, len(errors), errors[:200]))
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            program.stderr.close()
        print("ok: %s (ended %.2f s after the output closed, status %d)" % (case, took, code))
        # Started with standard input or output closed: the end of input, or an output nobody reads.
        run = subprocess.run([paths[name]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=environment, preexec_fn=lambda: os.close(0), timeout=STEP_TIMEOUT)
        check(run.returncode == 0 and run.stdout and not run.stderr,
              "%s with standard input closed: status %d, %r" % (name, run.returncode, run.stderr[:200]))
        print("ok: %s started with standard input closed" % name)


GROUPS = {
    "signals_in_picture": signals_in_picture,
    "signals_during_batch": signals_during_batch,
    "signal_at_picture_entry": signal_at_picture_entry,
    "end_of_input_in_picture": end_of_input_in_picture,
    "resize_in_picture": resize_in_picture,
    "closed_output": closed_output,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    for name in ("pathwalk", "deadwalk", "rotatour", "backtour"):
        parser.add_argument("--" + name, required=True)
    arguments = parser.parse_args()
    paths = {name: getattr(arguments, name) for name in ("pathwalk", "deadwalk", "rotatour", "backtour")}
    try:
        GROUPS[arguments.group](paths)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
