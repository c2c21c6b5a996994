#!/usr/bin/env python3
"""The built programs in a terminal, with awkward streams and with awkward displays.

Each group runs its cases and exits non-zero at the first that fails (77:
skipped, for want of tmux or Xvfb):

  terminal_tests.py GROUP --pathwalk P --deadwalk P --rotatour P --backtour P

Groups:
  signals_in_picture    Ctrl-C and SIGTERM while the picture is shown: the
                        terminal is given back (normal screen, cursor shown,
                        modes as they were) and the program ends by the signal.
  signals_during_batch  the same while a sampler's long batch runs (Ctrl-C
                        twice: the second once the first has ended the batch).
  batch_stop            Ctrl-C once in a batch at a terminal: the batch's
                        report for the trials so far, and the dialogue goes
                        on; Ctrl-C at a question, or with answers from a
                        pipe, ends the program.
  signal_at_picture_entry  SIGTERM the moment the picture opens, 25 times a
                        program: the terminal must come back every time.
  ending_signals        every other signal that ends a program, the same way.
  ignored_signals       signals ignored at the start stay ignored (nohup, a
                        background job of a script, SIGPIPE ignored).
  held_terminal         SIGTERM while the terminal's output is held (Ctrl-S):
                        the program still ends at once, its modes given back.
  end_of_input_in_picture  Ctrl-D while the picture waits for Enter: the
                        terminal is given back and the program ends with 0.
  resize_in_picture     a resized window while the picture is shown: a new
                        frame at the new size, filled with the picture.
  any_window_size       huge, tiny and empty windows: the frame is capped at
                        320 by 120 cells and centred; no cells, no frame.
  no_stale_cells        (tmux) after a resize the screen is exactly what a
                        program started at that size shows.
  suspend_and_resume    (tmux, bash) Ctrl-Z in the picture gives the terminal
                        back, fg takes it again and redraws it whole; Ctrl-Z
                        during a long batch: the rate leaves out the stop (the
                        time the line counts as run is at most the time since
                        the batch began less the stop, at any load).
  key_finishes_drawing  a key without Enter finishes a slow drawing and is
                        used up; the picture stays until Enter. Answers from a
                        pipe are never used up by the drawing.
  text_before_work      a batch's first line is on the screen before its work.
  piped_picture         output piped, answers typed: the text picture comes
                        before the wait for the Enter that leaves it.
  end_of_input_at_question  Ctrl-D at a question (or answers from a pipe that
                        end) with output on the terminal: the program ends with
                        0 after a line end.
  picture_hint          a dim hint on the bottom row below the picture ("any
                        key: finish drawing" while a slow drawing pauses, then
                        "Enter: back"); none where the picture fills the height.
  ascii_picture         LANG=C: the terminal picture in ' .:#', the same cells
                        as the braille one.
  closed_output         standard output closed early (program | head -c 200):
                        the program ends at once, with nothing on its error
                        output; started with standard input closed it ends
                        with 0.
  nonblocking_streams   non-blocking output to a slow reader loses nothing;
                        waiting on a non-blocking input uses no processor.
  write_errors          output to /dev/full, or closed: "<name>: write error: ..." on
                        standard error and status 74.
  silent_display        a display that takes the connection and never answers:
                        the picture falls back to the terminal in seconds.
  lost_display          (Xvfb) the display killed during the picture: the
                        picture goes on on the terminal, and the dialogue too.

Besides the standard library: tmux and Xvfb, where the groups above name them.
"""

import argparse
import contextlib
import ctypes
import fcntl
import os
import pty
import re
import resource
import select
import shutil
import socket
import signal
import struct
import subprocess
import sys
import tempfile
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


# The system calls a program waits in, by their numbers on this machine's architecture.
SYSTEM_CALLS = {
    "x86_64": {0: "read", 1: "write", 7: "poll", 20: "writev", 35: "nanosleep", 230: "clock_nanosleep", 271: "ppoll"},
    "aarch64": {63: "read", 64: "write", 66: "writev", 73: "ppoll", 101: "nanosleep", 115: "clock_nanosleep"},
}[os.uname().machine]
POLLIN, POLLOUT = 0x1, 0x4


def process_state(pid):
    """Returns the process's state letter from /proc (S sleeping, T stopped, Z ended, ...), or None once it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def system_call(pid):
    """Returns the system call the process sleeps in, as (name, arguments), or None while it runs or once it is gone."""
    try:
        with open("/proc/%d/syscall" % pid) as call:
            fields = call.read().split()
    except OSError:
        return None
    if len(fields) < 7 or not fields[0].isdigit():
        return None  # "running", or between calls
    return SYSTEM_CALLS.get(int(fields[0]), fields[0]), [int(field, 16) for field in fields[1:7]]


def polled(pid, arguments):
    """Returns the descriptor and the events of a poll of one descriptor, read from the process's memory."""
    if arguments[1] != 1:
        return None, 0
    try:
        with open("/proc/%d/mem" % pid, "rb") as memory:
            memory.seek(arguments[0])
            fd, events, _ = struct.unpack("ihh", memory.read(8))
    except OSError:
        return None, 0
    return fd, events


def as_int(register):
    """Returns an int argument of a system call as the signed number it is."""
    register &= 0xFFFFFFFF
    return register - (1 << 32) if register >= 1 << 31 else register


def waits_for_input(pid, endless=False):
    """Whether the process sleeps waiting for its standard input: in read, or polling it for input (with no
    time limit, when endless). A drawing's pauses sleep in nanosleep and look at the keys with a poll that
    does not wait, so a drawing that goes on never looks like this."""
    if process_state(pid) != "S":
        return False
    call = system_call(pid)
    if call is None:
        return False
    name, arguments = call
    if name == "read":
        return arguments[0] == 0 and not endless
    if name not in ("poll", "ppoll"):
        return False
    fd, events = polled(pid, arguments)
    if fd != 0 or events & POLLIN == 0:
        return False
    if name == "poll":  # the time limit in milliseconds, -1 for none
        timeout = as_int(arguments[2])
        return timeout < 0 or (timeout > 0 and not endless)
    return arguments[2] == 0 or not endless  # ppoll: no time limit given


def waits_to_write(pid):
    """Whether the process sleeps with output that its standard output does not take: in write, or polling it."""
    call = system_call(pid) if process_state(pid) == "S" else None
    if call is None:
        return False
    name, arguments = call
    if name in ("write", "writev"):
        return arguments[0] == 1
    if name in ("poll", "ppoll"):
        fd, events = polled(pid, arguments)
        return fd == 1 and events & POLLOUT != 0
    return False


def pauses(pid):
    """Whether the process sleeps in a pause of a drawing."""
    call = system_call(pid) if process_state(pid) == "S" else None
    return call is not None and call[0] in ("nanosleep", "clock_nanosleep")


def bytes_written(pid):
    """Returns how many bytes the process has written so far, to any descriptor."""
    with open("/proc/%d/io" % pid) as io:
        for line in io:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


def wait_until(condition, what, timeout=STEP_TIMEOUT):
    """Returns once condition() holds, looking again and again; fails after the timeout (a backstop, not a delay)."""
    deadline = time.monotonic() + timeout
    while not condition():
        check(time.monotonic() < deadline, "no %s within %.0f s" % (what, timeout))
        time.sleep(0.01)


def set_window_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class TerminalProgram:
    """A program on the slave side of a pseudo-terminal; the test holds the master."""

    def __init__(self, path, rows=24, columns=80, display=None, ignored=(), stdin=None, locale=None):
        """display: the DISPLAY to give; ignored: signals ignored at the start; stdin: a descriptor for standard
        input; locale: the LANG to give, with LC_ALL and LC_CTYPE unset."""
        environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        environment["TERM"] = "xterm"
        if locale is not None:
            environment = {k: v for k, v in environment.items() if k not in ("LC_ALL", "LC_CTYPE")}
            environment["LANG"] = locale
        if display is not None:
            environment["DISPLAY"] = display
        pid, fd = pty.fork()
        if pid == 0:
            try:
                set_window_size(0, rows, columns)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # as a shell starts it; Python ignores it
                for number in ignored:
                    signal.signal(number, signal.SIG_IGN)
                if stdin is not None:
                    os.dup2(stdin, 0)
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

    def wait_for_state(self, state, what, timeout=STEP_TIMEOUT):
        """Reads the output until state(pid) holds with all that the program wrote read; returns where the
        output stood before. The timeout is only a backstop."""
        start = len(self.output)
        deadline = time.monotonic() + timeout
        while True:
            if state(self.pid):
                # It wrote all this before it began to wait: read it, and look again.
                while self._read_some(0):
                    pass
                if state(self.pid):
                    return start
            check(time.monotonic() < deadline, "no %s within %.0f s; output ends %r" % (what, timeout, self.output[-300:]))
            if self._read_some(0.01) is None and process_state(self.pid) in (None, "Z"):
                raise Failure("the program ended before %s; output ends %r" % (what, self.output[-300:]))

    def wait_for_input(self, timeout=STEP_TIMEOUT):
        """Reads the output until the program waits for input with all it wrote read: a drawing at full speed
        is done, a question or the wait for Enter is on the screen."""
        return self.wait_for_state(waits_for_input, "wait for input", timeout)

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


@contextlib.contextmanager
def piped_answers(answers):
    """Yields the read end of a pipe that holds the answers and then ends; closes it afterwards."""
    read_end, write_end = os.pipe()
    os.write(write_end, answers)
    os.close(write_end)
    try:
        yield read_end
    finally:
        os.close(read_end)


def check_exited(status, code=0):
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == code, "wait status %#x" % status)


def check_ended_by(status, signal_number):
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal_number,
          "not ended by signal %d: wait status %#x" % (signal_number, status))


@contextlib.contextmanager
def for_case(case, resource):
    """Yields the started program or terminal for one case; a failure names the case; it is always closed."""
    try:
        yield resource
    except Failure as failure:
        raise Failure("%s: %s" % (case, failure))
    finally:
        resource.close()


def running(case, path, **window):
    """Starts the program in a terminal for one case."""
    return for_case(case, TerminalProgram(path, **window))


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


# Biases whose walks never turn away from the target: after a few records the
# largest X is reached, and a batch of 2147483647 trials then runs on.
LONG_BATCH_BIASES = {"pathwalk": b"-1", "deadwalk": b"-3"}
BATCH_REPORT = re.compile(rb"continue|CR to see last path:")


def batch_runs_on(program, since):
    """Waits for what the batch begun after since shows first: its report (it ended at a record; returns False) or
    its progress line, which comes once it has run for a second (returns True)."""
    program.expect(re.compile(BATCH_REPORT.pattern + b"|" + PROGRESS_BYTES.pattern), since)
    report = BATCH_REPORT.search(program.output, since)
    progress = PROGRESS_BYTES.search(program.output, since)
    return progress is not None and (report is None or progress.start() < report.start())


def reach_long_batch(name, program):
    """Answers the sampler's questions until a batch of 2147483647 trials runs on; returns how many ended at a record."""
    at = program.expect(b"(should be < 1) ")
    program.send(LONG_BATCH_BIASES[name] + b"\r")
    for attempt in range(200):
        at = program.expect(b"(0 to exit) ", at)
        program.send(b"2147483647\r")
        if batch_runs_on(program, at):
            return attempt
        # The batch ended at a record: look at the path and ask again.
        at = program.expect(BATCH_REPORT, at)
        program.send(b"\r")
        at = program.expect(ENTER_PICTURE, at)
        program.send(b"\r")
        at = program.expect(LEAVE_PICTURE, at)
    raise Failure("every batch ended at a record")


def signals_during_batch(paths):
    for name in ("pathwalk", "deadwalk"):
        for how in ("ctrl-c twice", "sigterm"):
            case = "%s, %s during a batch of 2147483647 trials" % (name, how)
            with running(case, paths[name]) as program:
                attempt = reach_long_batch(name, program)
                since = len(program.output)
                check(program.output.rfind(ENTER_PICTURE) < program.output.rfind(LEAVE_PICTURE) or
                      ENTER_PICTURE not in program.output, "the picture is shown during the batch")
                if how == "sigterm":
                    expected = send_signal(program, how)
                else:
                    # The first Ctrl-C asks the batch to end; the second ends the program. Two sent at once
                    # could come as one signal: the second waits until the first has ended the batch.
                    program.send(b"\x03")
                    program.expect(NO_LARGER[name], since)
                    program.send(b"\x03")
                    expected = signal.SIGINT
                check_ended_by(program.wait(), expected)
                check(b"Runtime error" not in program.output, "an error stop")
                check(ENTER_PICTURE not in program.output[since:], "the picture was entered at the signal")
                modes = program.modes_now()
                check(modes[:4] == program.modes_at_start[:4], "the terminal's modes differ from those at the start")
            print("ok: %s (after %d batches that ended at a record)" % (case, attempt))


NO_LARGER = {"pathwalk": b"NO LARGER X FOUND\r", "deadwalk": b"NO LARGER X FOUND.\r"}
COUNT_LINE = re.compile(rb"Count=(\d+)")


def batch_stop(paths):
    """Ctrl-C in a batch at a terminal ends the batch with its report, and the dialogue goes on."""
    for name in ("pathwalk", "deadwalk"):
        case = "%s, Ctrl-C during a batch of 2147483647 trials" % name
        with running(case, paths[name]) as program:
            reach_long_batch(name, program)
            since = len(program.output)
            at = program.expect(b"Ctrl-C: stop the batch", since)
            done = int(PROGRESS_BYTES.findall(program.output[since:])[-1][0])
            program.send(b"\x03")
            at = program.expect(NO_LARGER[name], at)
            # The report's lines may come in more than one read: its whole count is waited for.
            program.expect(re.compile(COUNT_LINE.pattern + rb"\D"), at)
            count = COUNT_LINE.search(program.output, at)
            check(count and int(count.group(1)) >= done, "the report counts %r trials, the line showed %d" %
                  (count and count.group(1), done))
            caret = program.output.rfind(b"^C", 0, at)
            check(caret < 0 or b"\r\x1b[K" in program.output[caret:at], "the echoed ^C stays before the report")
            program.expect(BATCH_REPORT, at)
            program.wait_for_input()
            check(program.status is None and os.waitpid(program.pid, os.WNOHANG)[0] == 0, "the program ended")
            # The report's path, then the next batch's question, as after any batch.
            program.send(b"\r")
            at = program.expect(ENTER_PICTURE, at)
            program.send(b"\r")
            at = program.expect(LEAVE_PICTURE, at)
            at = program.expect(b"(0 to exit) ", at)
            program.send(b"0\r")
            status = program.wait()
            check_exited(status)
            check(program.modes_now()[:4] == program.modes_at_start[:4], "the terminal's modes differ")
        print("ok: %s (report after %s trials)" % (case, count.group(1).decode()))
    for name in ("pathwalk", "deadwalk"):
        case = "%s, Ctrl-C at the question for the trials" % name
        with running(case, paths[name]) as program:
            at = program.expect(b"(should be < 1) ")
            program.send(b"0.5\r")
            program.expect(b"(0 to exit) ", at)
            program.send(b"\x03")
            check_ended_by(program.wait(), signal.SIGINT)
        print("ok:", case)
    # Answers from a pipe: a batch that runs on, then Ctrl-C at the terminal ends the program.
    case = "pathwalk, answers from a pipe, Ctrl-C during a long batch"
    read_end, write_end = os.pipe()
    os.write(write_end, b"-1\n" + b"2147483647\n\n\n" * 200)
    try:
        with running(case, paths["pathwalk"], stdin=read_end) as program:
            at = program.expect(PROGRESS_BYTES)
            # The next line begins once the first is written whole.
            program.expect(PROGRESS_BYTES, at)
            check(b"Ctrl-C" not in program.output, "the progress line offers Ctrl-C with input from a pipe")
            program.send(b"\x03")
            check_ended_by(program.wait(), signal.SIGINT)
            check(b"NO LARGER" not in program.output[at:], "a report after Ctrl-C with input from a pipe")
    finally:
        os.close(read_end)
        os.close(write_end)
    print("ok:", case)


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
            program.wait_for_input()
            program.send(b"\x04")  # at the start of a line: the end of input
            status = program.wait()
            check_exited(status)
            check_given_back(program, begin)
        print("ok:", case)


FRAME_ROW = re.compile(rb"\x1b\[(\d+);1H")
# The dim hint on the bottom row below a picture, and the erasure of the row's rest.
HINT = re.compile(rb"\x1b\[(\d+);(\d+)H(?:\x1b\[2m([^\x1b]*)\x1b\[0m)?\x1b\[K")


def without_hints(output):
    """Returns the output without the hint rows of its frames."""
    return HINT.sub(b"", output)


def last_frame(output):
    """Returns the rows of the last complete frame, as text, from its row 1 to the cursor's return home."""
    output = without_hints(output)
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
            program.wait_for_input()
            check_frame(last_frame(program.output[begin:]), 24, 80)
            for rows, columns in ((40, 120), (12, 30)):
                since = len(program.output)
                set_window_size(program.fd, rows, columns)  # the terminal sends SIGWINCH
                program.expect(b"\x1b[%d;1H" % rows, since)
                program.expect(b"\x1b[H", since)
                program.wait_for_input()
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


def feed_endlessly(program, name):
    """Writes the program's endless answers from a thread of their own, until its input is closed."""
    def feed():
        try:
            program.stdin.write(endless_input(name))
            program.stdin.close()
        except (BrokenPipeError, OSError):
            pass

    threading.Thread(target=feed, daemon=True).start()


def closed_output(paths):
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for name in ("pathwalk", "deadwalk", "rotatour", "backtour"):
        case = "%s | head -c 200" % name
        program = subprocess.Popen([paths[name]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment)
        head = subprocess.Popen(["head", "-c", "200"], stdin=program.stdout, stdout=subprocess.PIPE)
        program.stdout.close()  # head holds the only reading end

        feed_endlessly(program, name)
        try:
            shown, _ = head.communicate(timeout=STEP_TIMEOUT)
            closed = time.monotonic()
            check(len(shown) == 200, "head saw %d bytes" % len(shown))
            try:
                program.wait(timeout=STEP_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise Failure("%s: still running %.0f s after its output was closed" % (case, STEP_TIMEOUT))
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



CURSOR_TO = re.compile(rb"\x1b\[(\d+);(\d+)H")


def frame_cells(output):
    """Returns the last complete frame as (row, column, text) of each row written, counted from 1."""
    output = without_hints(output)
    end = output.rfind(b"\x1b[H")
    check(end >= 0, "no frame")
    begin = output.rfind(b"\x1b[H", 0, end)
    parts = CURSOR_TO.split(output[begin + 3:end])
    rows = []
    for at in range(1, len(parts) - 2, 3):
        rows.append((int(parts[at]), int(parts[at + 1]), parts[at + 2].decode("utf-8")))
    return rows


def backtour_picture(program, slowdown=b"0", since=0, timeout=STEP_TIMEOUT):
    """Answers backtour's questions (start square 0) up to its picture; returns where the picture began."""
    at = program.expect(b"(-1 for exit):", since)
    program.send(b"0\r")
    at = program.expect(b"down(integer)=", at)
    program.send(slowdown + b"\r")
    return program.expect(ENTER_PICTURE, at, timeout=timeout) - len(ENTER_PICTURE)


def finish_backtour(program, since):
    """Leaves backtour's picture with Enter, passes its move table and ends it with -1; checks exit code 0."""
    program.send(b"\r")
    at = program.expect(LEAVE_PICTURE, since)
    at = program.expect(b"times.", at)
    program.wait_for_input()
    program.send(b"\r")
    at = program.expect(b"(-1 for exit):", at)
    program.send(b"-1\r")
    status = program.wait()
    check_exited(status)


def memory_in_use(pid):
    """Returns the program's resident memory in bytes."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    return 0


PR_SET_CHILD_SUBREAPER = 36  # prctl's option (Linux)


ENDING_SIGNALS = ("SIGHUP", "SIGQUIT", "SIGILL", "SIGABRT", "SIGBUS", "SIGFPE", "SIGUSR1", "SIGSEGV", "SIGUSR2",
                  "SIGPIPE", "SIGALRM", "SIGXCPU", "SIGVTALRM", "SIGPROF", "SIGIO", "SIGPWR", "SIGSTKFLT",
                  "SIGRTMIN", "SIGRTMAX")


def ending_signals(paths):
    """Every signal that ends a program gives the terminal back first, and the program ends by it."""
    for name in ENDING_SIGNALS:
        number = getattr(signal, name, None)
        if number is None:
            continue  # not a signal of this system
        case = "backtour, %s in the picture" % name
        with running(case, paths["backtour"]) as program:
            begin = show_picture("backtour", program)
            os.kill(program.pid, number)
            check_ended_by(program.wait(), number)
            check_given_back(program, begin)
        print("ok:", case)


def ignored_signals(paths):
    """Signals ignored at the start (nohup, a background job of a script) stay ignored."""
    ignored = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT)
    case = "backtour started with SIGHUP, SIGINT and SIGQUIT ignored"
    with running(case, paths["backtour"], ignored=ignored) as program:
        begin = show_picture("backtour", program)
        for number in ignored:
            os.kill(program.pid, number)
        program.send(b"\x03\x1c")  # Ctrl-C and Ctrl-\ at the terminal
        # The terminal takes the keys in the order typed: the Enter that finish_backtour types comes after them,
        # so a signal they raised would have ended the program before it leaves the picture and ends with 0.
        check(program.output.rfind(LEAVE_PICTURE) < begin, "the picture was left")
        finish_backtour(program, begin)
        check_given_back(program, begin)
    print("ok:", case)
    environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    for name in ("pathwalk", "backtour"):
        case = "%s | head -c 200 with SIGPIPE ignored" % name
        program = subprocess.Popen([paths[name]], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment,
                                   preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))

        feed_endlessly(program, name)
        try:
            program.stdout.read(200)
            program.stdout.close()
            code = program.wait(timeout=STEP_TIMEOUT)
            errors = program.stderr.read()
            check(code == 1, "%s: ended with %d, not with 1 after the closed pipe" % (case, code))
            check(errors == b"", "%s: wrote %r to its error output" % (case, errors[:200]))
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
            program.stderr.close()
        print("ok:", case)


def held_terminal(paths):
    """With the terminal's output held (Ctrl-S), SIGTERM still ends the program at once, its modes given back."""
    for name in ("backtour", "rotatour"):
        case = "%s, SIGTERM with the output held" % name
        with running(case, paths[name]) as program:
            show_picture(name, program)
            program.wait_for_input()
            program.send(b"\x13")  # Ctrl-S
            # A new frame for a new size now waits for the held output; should the terminal take the frame
            # (it had not yet seen the Ctrl-S), another size asks for another.
            for rows, columns in ((30, 100), (31, 101), (32, 102), (33, 103), (34, 104)):
                written = bytes_written(program.pid)
                set_window_size(program.fd, rows, columns)
                wait_until(lambda: waits_to_write(program.pid) or
                           (bytes_written(program.pid) > written and waits_for_input(program.pid)), "a new frame")
                if waits_to_write(program.pid):
                    break
            else:
                raise Failure("the output was never held")
            os.kill(program.pid, signal.SIGTERM)
            check_ended_by(program.wait(), signal.SIGTERM)
            modes = program.modes_now()
            check(modes[3] & termios.ECHO and modes[3] & termios.ICANON, "echo or line editing is still off")
            check(modes[:4] == program.modes_at_start[:4], "the terminal's modes differ from those at the start")
            program.send(b"\x11")  # Ctrl-Q
        print("ok:", case)


def any_window_size(paths):
    """Any reported window size is drawn in bounded time and memory; the frame is capped and centred."""
    case = "backtour, windows of every size"
    with running(case, paths["backtour"]) as program:
        begin = show_picture("backtour", program)
        program.wait_for_input()
        reference = [text for _, _, text in frame_cells(program.output[begin:])]
        # (rows, columns, the frame's expected top row and left column, its rows and columns)
        sizes = ((4000, 4000, 1941, 1840, 120, 320), (150, 400, 16, 40, 120, 320), (65535, 65535, 32708, 32608, 120, 320),
                 (0, 0, None, None, 0, 0), (1, 1, None, None, 0, 0), (5, 3, 1, 1, 5, 2), (24, 80, 1, 1, 24, 79))
        for rows, columns, top, left, frame_rows, frame_columns in sizes:
            since = len(program.output)
            set_window_size(program.fd, rows, columns)
            # The whole window is cleared, then the frame follows, then the cursor goes home.
            at = program.expect(b"\x1b[2J", since)
            program.expect(b"\x1b[H", at)
            program.wait_for_input()
            cells = frame_cells(program.output[since:])
            where = "window of %d by %d" % (columns, rows)
            check(len(cells) == frame_rows, "%s: a frame of %d rows, not %d" % (where, len(cells), frame_rows))
            if cells:
                check([(r, c) for r, c, _ in cells] == [(top + k, left) for k in range(frame_rows)],
                      "%s: the frame's rows start at %r" % (where, [(r, c) for r, c, _ in cells[:3]]))
                check({len(text) for _, _, text in cells} == {frame_columns}, "%s: rows not %d wide" % (where, frame_columns))
                check(any(text.strip() for _, _, text in cells), "%s: an empty frame" % where)
            check(memory_in_use(program.pid) < 200 * 1024 * 1024, "%s: %d bytes in use" % (where, memory_in_use(program.pid)))
            print("  %s: %d rows of %d cells" % (where, len(cells), frame_columns))
        check([text for _, _, text in frame_cells(program.output)] == reference, "back at 80 by 24, another frame")
        finish_backtour(program, begin)
        check_given_back(program, begin)
    print("ok:", case)


def key_finishes_drawing(paths):
    """A key without Enter finishes a slow drawing and is used up; the picture stays until Enter."""
    with running("backtour, the finished picture", paths["backtour"]) as program:
        begin = show_picture("backtour", program)
        program.wait_for_input()
        finished = frame_cells(program.output[begin:])
    case = "backtour, a key during a slow drawing"
    with running(case, paths["backtour"]) as program:
        begin = backtour_picture(program, b"300")  # 15 s a move
        program.expect(b"\x1b[H", program.expect(b"\x1b[1;1H", begin))
        program.send(b"x")
        # Finished, the drawing waits for Enter with the whole picture shown (15 s a move would take 16 minutes).
        program.wait_for_input()
        check(frame_cells(program.output[begin:]) == finished, "the drawing did not finish after the key")
        check(LEAVE_PICTURE not in program.output[begin:], "the picture was left without Enter")
        program.send(b"\r")
        at = program.expect(LEAVE_PICTURE, begin)
        at = program.expect(b"times.", at)
        # The key was not taken for an answer: the move table waits for Enter.
        program.wait_for_input()
        check(b"(-1 for exit)" not in program.output[at:], "the move table did not wait for Enter")
        program.send(b"\r")
        program.expect(b"(-1 for exit):", at)
        program.send(b"-1\r")
        status = program.wait()
        check_exited(status)
        check_given_back(program, begin)
    print("ok:", case)
    case = "backtour, answers from a pipe during a slow drawing"
    with piped_answers(b"0\n300\n\n\n-1\n") as answers, running(case, paths["backtour"], stdin=answers) as program:
        status = program.wait()
        check_exited(status)
        check(program.output.count(b"(-1 for exit):") == 2 and b"times." in program.output,
              "the answers were not all taken in order: %r" % program.output[-300:])
    print("ok:", case)


# The first question of each program.
FIRST_QUESTION = {"pathwalk": b"(should be < 1) ", "deadwalk": b"(should be < 1) ", "rotatour": b" Number of rows ",
                  "backtour": b"(-1 for exit):"}


def end_of_input_at_question(paths):
    """Ctrl-D at a question ends the program with 0 on a fresh line, so that the shell's prompt starts on its own."""
    for name in ("pathwalk", "deadwalk", "rotatour", "backtour"):
        case = "%s, Ctrl-D at its first question" % name
        with running(case, paths[name]) as program:
            at = program.expect(FIRST_QUESTION[name])
            program.send(b"\x04")
            status = program.wait()
            check_exited(status)
            rest = program.output[at:]
            check(rest.replace(b"\r", b"") == b"\n", "after the question came %r, not one line end" % rest)
        print("ok:", case)
    case = "rotatour, answers from a pipe that ends, on a terminal"
    with piped_answers(b"6\n") as answers, running(case, paths["rotatour"], stdin=answers) as program:
        status = program.wait()
        check_exited(status)
        rest = program.output[program.output.find(b"(should be even) "):]
        check(rest.replace(b"\r", b"") == b"(should be even) \n", "the output ends %r" % program.output[-60:])
    print("ok:", case)


DIM = b"\x1b[2m"


def hints_written(output):
    """Returns each hint row written: (row, text), text empty for a row cleared of its hint."""
    return [(int(m.group(1)), (m.group(3) or b"").decode()) for m in HINT.finditer(output)]


def picture_hint(paths):
    """A dim hint on the bottom row where it lies below the picture; none where the picture reaches it."""
    case = "backtour, a slow drawing in a tall window"
    with running(case, paths["backtour"], rows=60, columns=80) as program:
        begin = backtour_picture(program, b"300")  # 15 s a move
        program.expect(DIM + b"any key: finish drawing", begin)
        program.send(b"x")
        at = program.expect(DIM + b"Enter: back", begin)
        program.wait_for_input()
        hints = hints_written(program.output[begin:])
        check({row for row, _ in hints} == {60}, "hints on rows %r of a window of 60" % sorted({r for r, _ in hints}))
        check(hints[-1][1] == "Enter: back", "the last hint is %r" % hints[-1][1])
        rows = last_frame(program.output[begin:])
        used = [r for r, row in enumerate(rows) if row.strip()]
        check(used and used[-1] < 59, "the picture reaches the hint's row: rows %r" % used[-3:])
        check(b"\x1b[60;1H" + DIM in program.output[at - 30:at], "the hint is not at the bottom row's start")
        finish_backtour(program, begin)
        check_given_back(program, begin)
    print("ok:", case)
    for name in ("rotatour", "pathwalk"):
        case = "%s, a picture that fills the window's height" % name
        with running(case, paths[name], rows=24, columns=80) as program:
            begin = show_picture(name, program)
            program.wait_for_input()
            check(DIM not in program.output[begin:], "a hint over the picture: %r" % hints_written(program.output[begin:]))
            check_frame(last_frame(program.output[begin:]), 24, 80)
            program.send(b"\r")
            program.expect(LEAVE_PICTURE, begin)
            os.kill(program.pid, signal.SIGTERM)
            program.wait()
            check_given_back(program, begin)
        print("ok:", case)


ASCII_CELLS = re.compile("^[ .:#]*$")


def ascii_picture(paths):
    """With a locale that is not UTF-8 the terminal picture is drawn in ASCII: the same cells, the same frame."""
    frames = {}
    for locale in ("C.UTF-8", "C"):
        case = "backtour, the terminal picture with LANG=%s" % locale
        with running(case, paths["backtour"], locale=locale) as program:
            begin = show_picture("backtour", program)
            program.wait_for_input()
            frames[locale] = last_frame(program.output[begin:])
            check_frame(frames[locale], 24, 80)
            finish_backtour(program, begin)
            check_given_back(program, begin)
        print("ok:", case)
    check(all(ASCII_CELLS.match(row) for row in frames["C"]), "not only ' .:#' with LANG=C: %r" %
          [row for row in frames["C"] if not ASCII_CELLS.match(row)][:2])

    def as_ascii(row):
        marks = []
        for ch in row:
            count = bin(ord(ch) - 0x2800).count("1") if ch != " " else 0
            marks.append(" " if count == 0 else "." if count <= 2 else ":" if count <= 4 else "#")
        return "".join(marks)

    check(frames["C"] == [as_ascii(row) for row in frames["C.UTF-8"]], "the ASCII frame has other cells than the braille one")
    print("ok: backtour, the ASCII frame has the braille frame's cells")


def text_before_work(paths):
    """What a batch writes before its long work is on the screen at once, not with the progress line a second later."""
    case = "pathwalk, Recordbreaking X-values: before a long batch"
    with running(case, paths["pathwalk"]) as program:
        at = program.expect(b"(should be < 1) ")
        program.send(b"-1\r")
        report = re.compile(rb"continue|CR to see last path:")
        for attempt in range(200):
            at = program.expect(b"(0 to exit) ", at)
            program.send(b"2147483647\r")
            at = program.expect(b"Recordbreaking X-values:", at)
            check(not PROGRESS_BYTES.search(program.output, at), "the text came only with the progress line")
            if batch_runs_on(program, at):
                break
            at = program.expect(report, at)
            program.send(b"\r")
            at = program.expect(ENTER_PICTURE, at)
            program.send(b"\r")
            at = program.expect(LEAVE_PICTURE, at)
        else:
            raise Failure("every batch ended at a record")
        program.expect(PROGRESS_BYTES, at)
        os.kill(program.pid, signal.SIGTERM)
        check_ended_by(program.wait(), signal.SIGTERM)
    print("ok: %s (after %d batches that ended at a record)" % (case, attempt))


def piped_picture(paths):
    """With the output piped and the answers typed, the text picture is written before the wait for the Enter that leaves it."""
    for name in ("pathwalk", "deadwalk"):
        case = "%s | cat, answers typed" % name
        program = subprocess.Popen([paths[name], "--seed", "5", "--picture=braille"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=without_display(paths))
        output = b""

        def read_until(pattern):
            nonlocal output
            deadline = time.monotonic() + STEP_TIMEOUT
            while not re.search(pattern, output):
                check(time.monotonic() < deadline and program.poll() is None,
                      "%s: waited for %r; the output ends %r" % (case, pattern, output[-200:]))
                if select.select([program.stdout], [], [], 0.1)[0]:
                    output += os.read(program.stdout.fileno(), 65536)
        try:
            program.stdin.write(b"0.3\n200\n")
            program.stdin.flush()
            read_until(rb"continue|CR to see last path:")
            program.stdin.write(b"\n")
            program.stdin.flush()
            at = len(output)
            # The picture's braille dots come while the program waits for the Enter.
            read_until(rb"\xe2[\xa0-\xa3][\x80-\xbf]")
            check(b"\f" not in output[at:], "%s: the picture was left before its Enter" % case)
            program.stdin.write(b"\n0\n")
            program.stdin.close()
            check(program.wait(timeout=STEP_TIMEOUT) == 0, "%s: status %r" % (case, program.returncode))
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        print("ok:", case)


def without_display(paths):
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def nonblocking_streams(paths):
    """Standard output and input left non-blocking by whoever shares them: nothing lost, no busy waiting."""
    environment = without_display(paths)
    answers = b"0\n0\n\n\n" * 300 + b"-1\n"
    expected = subprocess.run([paths["backtour"]], input=answers, stdout=subprocess.PIPE, env=environment,
                              timeout=STEP_TIMEOUT).stdout
    read_end, write_end = os.pipe()
    os.set_blocking(write_end, False)
    program = subprocess.Popen([paths["backtour"]], stdin=subprocess.PIPE, stdout=write_end, env=environment)
    os.close(write_end)
    program.stdin.write(answers)
    program.stdin.close()
    received = []
    with os.fdopen(read_end, "rb", buffering=0) as reader:
        waited = 0
        while True:
            # A slow reader: it takes each piece only once the program has found the pipe full and waits for
            # room (or has ended).
            wait_until(lambda: waits_to_write(program.pid) or program.poll() is not None, "a full pipe")
            waited += program.poll() is None
            chunk = reader.read(4096)
            if not chunk:
                break
            received.append(chunk)
    code = program.wait(timeout=STEP_TIMEOUT)
    received = b"".join(received)
    check(code == 0, "a non-blocking output to a slow reader: status %d" % code)
    check(received == expected, "a non-blocking output to a slow reader: %d of %d bytes arrived" %
          (len(received), len(expected)))
    check(waited > 0, "the program never found the pipe full")
    print("ok: backtour with a non-blocking output and a slow reader (%d bytes, the pipe full %d times)" %
          (len(received), waited))

    read_end, write_end = os.pipe()
    os.set_blocking(read_end, False)
    program = subprocess.Popen([paths["backtour"]], stdin=read_end, stdout=subprocess.PIPE, env=environment)
    os.close(read_end)
    try:
        # Waiting in poll with no time limit, it uses no processor until the answer comes.
        wait_until(lambda: waits_for_input(program.pid, endless=True), "wait in poll without a time limit")
        os.write(write_end, b"-1\n")
        os.close(write_end)
        output, _ = program.communicate(timeout=STEP_TIMEOUT)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    check(program.returncode == 0 and output.endswith(b"(-1 for exit):"), "status %d, %r" % (program.returncode, output))
    print("ok: backtour waiting on a non-blocking input (in poll, without a time limit)")


def write_errors(paths):
    """A write error other than a closed reader is told on standard error and ends with status 74."""
    environment = without_display(paths)
    for name in ("pathwalk", "deadwalk", "rotatour", "backtour"):
        with open("/dev/full", "wb") as full:
            run = subprocess.run([paths[name]], input=b"0\n", stdout=full, stderr=subprocess.PIPE,
                                 env=environment, timeout=STEP_TIMEOUT)
        check((run.returncode, run.stderr) == (74, name.encode() + b": write error: No space left on device\n"),
              "%s > /dev/full: status %d, %r" % (name, run.returncode, run.stderr[:200]))
        run = subprocess.run([paths[name]], input=b"0\n", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             env=environment, preexec_fn=lambda: os.close(1), timeout=STEP_TIMEOUT)
        check((run.returncode, run.stderr) == (74, name.encode() + b": write error: Bad file descriptor\n"),
              "%s with standard output closed: status %d, %r" % (name, run.returncode, run.stderr[:200]))
        print("ok: %s with its output full, or closed" % name)


class SilentDisplay:
    """A fake X display that takes connections and never answers."""

    def __init__(self):
        self.listener = None
        for number in range(200 + os.getpid() % 500, 1000):
            if os.path.exists("/tmp/.X11-unix/X%d" % number):
                continue
            listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                listener.bind("\0/tmp/.X11-unix/X%d" % number)
            except OSError:
                listener.close()
                continue
            listener.listen(8)
            self.listener, self.number = listener, number
            break
        check(self.listener is not None, "no free display number")
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.connections.append(self.listener.accept()[0])
            except OSError:
                return

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


def silent_display(paths):
    """A display that takes the connection and never answers: the picture falls back to the terminal."""
    display = SilentDisplay()
    try:
        case = "backtour with a display that never answers"
        with running(case, paths["backtour"], display=":%d" % display.number) as program:
            started = time.monotonic()
            begin = backtour_picture(program)
            took = time.monotonic() - started
            check(display.connections, "the display was never asked")
            asked = len(display.connections)
            program.expect(b"\x1b[H", program.expect(b"\x1b[1;1H", begin))
            program.send(b"\r")
            at = program.expect(LEAVE_PICTURE, begin)
            program.expect(b"times.", at)
            program.wait_for_input()
            program.send(b"\r")
            # The second picture does not ask the display again.
            at = backtour_picture(program, since=at)
            check(len(display.connections) == asked, "the second picture asked the display again")
            finish_backtour(program, at)
            check_given_back(program, begin)
        print("ok: %s (the first picture after %.1f s)" % (case, took))
    finally:
        display.close()


@contextlib.contextmanager
def virtual_display():
    """Runs an Xvfb for one case; yields it with its display name in .name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen([shutil.which("Xvfb"), "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], STEP_TIMEOUT)
            check(ready, "Xvfb gave no display number")
            chunk = os.read(read_end, 16)
            check(chunk, "Xvfb ended at its start")
            number += chunk
        xvfb.name = ":%d" % int(number)
        yield xvfb
    finally:
        os.close(read_end)
        if xvfb.poll() is None:
            xvfb.kill()
            xvfb.wait()


def lost_display(paths):
    """The X display lost during the picture: the picture goes on on the terminal, the dialogue too."""
    if shutil.which("Xvfb") is None:
        print("skipped: no Xvfb")
        return 77
    for slowdown in (b"0", b"300"):
        drawing = "during a slow drawing" if slowdown != b"0" else "while the picture waits for Enter"
        case = "backtour, the display lost %s" % drawing
        with virtual_display() as xvfb, running(case, paths["backtour"], display=xvfb.name) as program:
            at = program.expect(b"(-1 for exit):")
            program.send(b"0\r")
            at = program.expect(b"down(integer)=", at)
            program.send(slowdown + b"\r")  # 300: 15 s a move
            # The text before the picture is on the screen while the window draws.
            at = program.expect(b"times", at)
            # In the window: pausing in the slow drawing, or waiting for Enter at its end.
            program.wait_for_state(pauses if slowdown != b"0" else waits_for_input, "the picture in the window")
            check(ENTER_PICTURE not in program.output, "no window: the picture is on the terminal")
            xvfb.kill()
            xvfb.wait()
            begin = program.expect(ENTER_PICTURE, at) - len(ENTER_PICTURE)
            program.expect(b"\x1b[H", program.expect(b"\x1b[1;1H", begin))
            frame = frame_cells(program.output[begin:])
            check(any(text.strip() for _, _, text in frame), "what was drawn is not on the terminal")
            program.send(b"x")  # finishes a drawing on the terminal; ignored by the wait for Enter
            program.wait_for_input()
            finish_backtour(program, begin)
            check_given_back(program, begin)
            check(b"XIO" not in program.output and b"X connection" not in program.output,
                  "the display library wrote its error")
        print("ok:", case)
    return 0


class Tmux:
    """A terminal emulator with job control for one case: a tmux server of its own, one window running command."""

    def __init__(self, command, columns=80, rows=24):
        self.directory = tempfile.mkdtemp(prefix="terminal-tests-")
        self.socket = os.path.join(self.directory, "tmux")
        self.environment = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX")}
        self.environment["TERM"] = "xterm"
        self.tmux("new-session", "-d", "-x", str(columns), "-y", str(rows), "-s", "case", command)
        self.tmux("set-option", "-g", "status", "off")

    def tmux(self, *arguments):
        run = subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(arguments), env=self.environment,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=STEP_TIMEOUT)
        check(run.returncode == 0, "tmux %s: %r" % (arguments[0], run.stderr))
        return run.stdout.decode("utf-8")

    def type(self, text):
        """Types the text and Enter."""
        if text:
            self.tmux("send-keys", "-t", "case", "-l", "--", text)
        self.tmux("send-keys", "-t", "case", "Enter")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "case", *keys)

    def screen(self):
        """Returns the rows of what the window shows now."""
        return self.tmux("capture-pane", "-p", "-t", "case").split("\n")[:-1]

    def state(self, name):
        """Returns a value of the window's state: alternate_on, cursor_flag, pane_tty, ..."""
        return self.tmux("display-message", "-p", "-t", "case", "#{%s}" % name).strip()

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", "case", "-x", str(columns), "-y", str(rows))

    def wait_for(self, what, condition, timeout=STEP_TIMEOUT):
        deadline = time.monotonic() + timeout
        while not condition():
            check(time.monotonic() < deadline, "no %s within %.0f s; the screen shows %r" %
                  (what, timeout, "\n".join(self.screen())[-600:]))
            time.sleep(0.05)

    def wait_for_text(self, text, timeout=STEP_TIMEOUT):
        self.wait_for(repr(text), lambda: text in "\n".join(self.screen()), timeout)

    def program(self):
        """Returns the process id of the program the window runs: the last of the line of single children from
        the window's first process (the shell, or sh -c before the program)."""
        pid = int(self.state("pane_pid"))
        while True:
            children = children_of(pid)
            if len(children) != 1:
                return pid
            pid = children[0]

    def settled(self):
        """Waits until the program waits for input and the window shows all it wrote (the same screen three times
        over); returns the screen."""
        pid = self.program()
        self.wait_for("the program to wait for input", lambda: waits_for_input(pid))
        shown, same = self.screen(), 0
        deadline = time.monotonic() + STEP_TIMEOUT
        while same < 3:
            check(time.monotonic() < deadline, "the screen never settles")
            now = self.screen()
            shown, same = now, same + 1 if now == shown else 0
        return shown

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.environment,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.directory, ignore_errors=True)


def children_of(pid):
    """Returns the process ids whose parent is pid."""
    children = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                        children.append(int(entry))
            except OSError:
                pass
    return children


def in_tmux(case, command, **size):
    """Starts the command in a tmux window for one case."""
    return for_case(case, Tmux(command, **size))


BRAILLE = re.compile("^[\u2800-\u28ff ]*$")


def picture_screen_fault(screen, columns, rows):
    """Returns what keeps the screen from showing a picture only (braille and blanks, the last column empty,
    filling the window one way), or None."""
    if len(screen) != rows:
        return "%d rows shown in a window of %d" % (len(screen), rows)
    if not all(BRAILLE.match(row) for row in screen):
        return "not only the picture: %r" % [r for r in screen if not BRAILLE.match(r)]
    if not all(len(row.rstrip()) < columns for row in screen):
        return "the last column is not empty"
    used = [r for r, row in enumerate(screen) if row.strip()]
    cells = [c for row in screen for c, ch in enumerate(row) if ch != " "]
    if not used:
        return "an empty screen"
    if (used[0], used[-1]) != (0, rows - 1) and (min(cells), max(cells)) != (0, columns - 2):
        return "the picture does not fill the window"
    return None


def check_picture_screen(screen, columns, rows):
    """The window shows a picture only."""
    fault = picture_screen_fault(screen, columns, rows)
    check(fault is None, fault)


def wait_for_screen(terminal, what, condition):
    """Waits until the settled screen meets condition(screen) (a program redraws on a signal at its next look,
    after it seemed settled); returns the screen."""
    shown = []

    def met():
        shown[:] = [terminal.settled()]
        return condition(shown[0])

    terminal.wait_for(what, met)
    return shown[0]


def shell_run(shell, command, marker):
    """Runs a command at the shell's prompt and waits until it is done."""
    shell.type("%s; echo done-$((%d+1))" % (command, marker))
    shell.wait_for_text("done-%d" % (marker + 1))


def tmux_missing():
    if shutil.which("tmux") is None:
        print("skipped: no tmux")
        return True
    return False


SHELL = "env PS1='$ ' bash --norc --noprofile -i"
# How long the batch is kept stopped for the rate's check.
STOP_SECONDS = 2.0
PROGRESS = re.compile(r"(\d+) of (\d+)(?: trials)? \([0-9.]+%\), (\d+)(?: trials)?/s")
PROGRESS_BYTES = re.compile(PROGRESS.pattern.encode())


def suspend_and_resume(paths):
    """Ctrl-Z gives the terminal back and stops; fg takes it again and draws everything anew."""
    if tmux_missing():
        return 77
    case = "backtour, Ctrl-Z and fg in the picture"
    with in_tmux(case, SHELL) as shell:
        directory = shell.directory
        shell.wait_for_text("$")
        shell_run(shell, "stty -a > %s/before" % directory, 1)
        shell.type(paths["backtour"])
        shell.wait_for_text("(-1 for exit):")
        shell.type("0")
        shell.wait_for_text("down(integer)=")
        shell.type("0")
        shell.wait_for("the picture", lambda: shell.state("alternate_on") == "1")
        picture = shell.settled()
        check_picture_screen(picture, 80, 24)
        shell.keys("C-z")
        shell.wait_for_text("Stopped")
        check(shell.state("alternate_on") == "0", "stopped on the alternate screen")
        check(shell.state("cursor_flag") == "1", "stopped with the cursor hidden")
        shell_run(shell, "stty -a > %s/stopped" % directory, 2)
        shell.resize(100, 30)
        shell.type("fg")
        shell.wait_for("the picture again", lambda: shell.state("alternate_on") == "1")
        wait_for_screen(shell, "the whole picture at 100 by 30",
                        lambda screen: picture_screen_fault(screen, 100, 30) is None)
        check(shell.state("cursor_flag") == "0", "the cursor is shown in the picture")
        modes = subprocess.run(["stty", "-a", "-F", shell.state("pane_tty")], stdout=subprocess.PIPE).stdout
        check(b"-echo " in modes, "echo is on in the picture after fg")
        shell.resize(80, 24)
        wait_for_screen(shell, "back at 80 by 24, the picture as before", lambda screen: screen == picture)
        shell.type("")
        shell.wait_for_text("times.")
        shell.type("")
        shell.wait_for_text("(-1 for exit):")
        shell.type("-1")
        shell_run(shell, "stty -a > %s/after" % directory, 3)
        with open(directory + "/before") as before, open(directory + "/stopped") as stopped, \
                open(directory + "/after") as after:
            modes = before.read()
            check(stopped.read() == modes, "other modes while stopped than before")
            check(after.read() == modes, "other modes after the end than before")
    print("ok:", case)

    case = "pathwalk, Ctrl-Z and fg during a long batch"
    with in_tmux(case, SHELL) as shell:
        shell.wait_for_text("$")
        shell.type(paths["pathwalk"])
        shell.wait_for_text("(should be < 1)")
        shell.type("-1")
        for attempt in range(200):
            shell.wait_for_text("(0 to exit)")
            asked = time.monotonic()  # the batch starts after this
            shell.type("2147483647")
            # Its report (it ended at a record), or its progress line once it has run for a second.
            shell.wait_for("the batch's report or its progress line",
                           lambda: re.search("continue|" + PROGRESS.pattern, "\n".join(shell.screen())))
            if PROGRESS.search("\n".join(shell.screen())):
                break
            shell.type("")
            shell.wait_for("the picture", lambda: shell.state("alternate_on") == "1")
            shell.type("")
            shell.wait_for("the text screen", lambda: shell.state("alternate_on") == "0")
        else:
            raise Failure("every batch ended at a record")
        shell.keys("C-z")
        shell.wait_for_text("Stopped")
        stopped = time.monotonic()  # it stopped before this
        # The stop to be left out of the rate; its length is measured here, not assumed.
        time.sleep(STOP_SECONDS)
        continued = time.monotonic()  # and is continued after this
        shell.type("fg")

        def progress_after_fg():
            rows = [row for row in shell.screen() if row.strip()]
            return any(row.startswith("$ fg") for row in rows) and PROGRESS.search(rows[-1])

        shell.wait_for("the progress line after fg", progress_after_fg)
        done, _, rate = (int(n) for n in PROGRESS.findall("\n".join(shell.screen()))[-1])
        seen = time.monotonic()  # the line was written before this
        # The line's trials over its rate are the time it counts as run. That is at most the time since the batch
        # began less the stop, whatever the machine's speed; counting the stop would make it the whole time.
        counted = done / rate
        most = (seen - asked) - (continued - stopped)
        check(counted <= most * 1.01 + 0.05, "the line counts %.2f s run; at most %.2f s ran besides the %.2f s "
              "stopped: the stop was counted" % (counted, most, continued - stopped))
        # Ctrl-C twice: the first asks the batch to end, the second ends the program. Two at once could come as
        # one signal: the second waits for the report of the batch the first ended.
        shell.keys("C-c")
        shell.wait_for_text("NO LARGER X FOUND")
        shell.keys("C-c")
        shell_run(shell, "true", 4)
    print("ok: %s (%.2f s counted as run, of at most %.2f s besides the stop)" % (case, counted, most))
    return 0


def no_stale_cells(paths):
    """After a resize the window shows the new frame only, as a program started at that size shows it."""
    if tmux_missing():
        return 77

    def picture(terminal):
        terminal.wait_for_text("(-1 for exit):")
        terminal.type("0")
        terminal.wait_for_text("down(integer)=")
        terminal.type("0")
        terminal.wait_for("the picture", lambda: terminal.state("alternate_on") == "1")
        return terminal.settled()

    case = "backtour, resized in the picture"
    with in_tmux(case, paths["backtour"], columns=80, rows=24) as resized:
        check_picture_screen(picture(resized), 80, 24)
        for columns, rows in ((60, 20), (100, 30), (79, 24)):
            resized.resize(columns, rows)
            with in_tmux(case, paths["backtour"], columns=columns, rows=rows) as fresh:
                expected = picture(fresh)
            wait_for_screen(resized, "at %d by %d, the screen of a fresh picture at that size" % (columns, rows),
                            lambda screen: screen == expected)
            print("  %d by %d: as a fresh picture" % (columns, rows))
    print("ok:", case)
    return 0


GROUPS = {
    "signals_in_picture": signals_in_picture,
    "signals_during_batch": signals_during_batch,
    "signal_at_picture_entry": signal_at_picture_entry,
    "end_of_input_in_picture": end_of_input_in_picture,
    "resize_in_picture": resize_in_picture,
    "closed_output": closed_output,
    "ending_signals": ending_signals,
    "ignored_signals": ignored_signals,
    "held_terminal": held_terminal,
    "any_window_size": any_window_size,
    "key_finishes_drawing": key_finishes_drawing,
    "text_before_work": text_before_work,
    "piped_picture": piped_picture,
    "batch_stop": batch_stop,
    "end_of_input_at_question": end_of_input_at_question,
    "picture_hint": picture_hint,
    "ascii_picture": ascii_picture,
    "nonblocking_streams": nonblocking_streams,
    "write_errors": write_errors,
    "silent_display": silent_display,
    "lost_display": lost_display,
    "suspend_and_resume": suspend_and_resume,
    "no_stale_cells": no_stale_cells,
}


def main():
    # The tmux server leaves its starter behind: as the reaper of orphans below this test it stays a descendant,
    # whose programs' system calls /proc shows even where only descendants may be looked at so closely.
    with contextlib.suppress(OSError, AttributeError):
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    for name in ("pathwalk", "deadwalk", "rotatour", "backtour"):
        parser.add_argument("--" + name, required=True)
    arguments = parser.parse_args()
    paths = {name: getattr(arguments, name) for name in ("pathwalk", "deadwalk", "rotatour", "backtour")}
    try:
        return GROUPS[arguments.group](paths) or 0
    except Failure as failure:
        print("FAILED:", failure)
        return 1


if __name__ == "__main__":
    sys.exit(main())
