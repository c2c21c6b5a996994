#!/usr/bin/env python3
"""The files that --save-pictures and estimate --plot write, opened as a
user's tools would open them.

  picture_file_tests.py GROUP --bin DIR

Groups:
  session_files  all four programs with --save-pictures: the files' names,
                 the SVG parsed as XML with one segment for every line of the
                 board and of the path, the JSON path a self-avoiding
                 corner-to-corner path on the grid (a knight's path on the
                 board) that matches the text report, and the text itself
                 unchanged by the option.
  bad_options    a missing directory, a file in its place, a bad scale, the
                 scale alone: one line naming the problem, the usage, exit 2,
                 before any question is asked.
  plot           estimate --plot as SVG and PNG: the running estimate at each
                 power of two, its band and the exact count; another
                 extension exits 2, a file that cannot be made 74, both
                 before any trial is run.

Only the standard library is used.
"""

import argparse
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zlib

# Generous: the suite also runs on builds with the sanitizers, many times slower.
TIMEOUT = 300.0
SVG = "{http://www.w3.org/2000/svg}"
# The colours of LinePicture.h, as Cairo writes them into SVG.
BOARD_COLOUR = (110, 110, 110)
PATH_COLOUR = (31, 78, 200)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(program, args, answers, **kwargs):
    """Runs the program with the arguments and the answers on standard input; returns the process."""
    return subprocess.run([program, *args], input=answers.encode(), capture_output=True, timeout=TIMEOUT,
                          env={**os.environ, "LC_ALL": "C.UTF-8"}, **kwargs)


def stroke_colour(element):
    """Returns the stroke colour (r, g, b in 0..255) of an SVG element, or None."""
    text = element.get("style", "") + ";stroke:" + element.get("stroke", "")
    match = re.search(r"stroke:rgb\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\)", text)
    if not match:
        return None
    return tuple(round(float(part) * 255 / 100) for part in match.groups())


def svg_segments(file):
    """Returns the number of stroked segments of the board's colour and of the path's in an SVG file."""
    root = ElementTree.parse(file).getroot()
    check(root.tag == SVG + "svg", f"{file}: the root is {root.tag}, not svg")
    check(root.get("width") in ("640px", "640") and root.get("height") in ("480px", "480"),
          f"{file}: {root.get('width')} by {root.get('height')}, not 640 by 480")
    counts = {BOARD_COLOUR: 0, PATH_COLOUR: 0}
    for element in root.iter(SVG + "path"):
        colour = stroke_colour(element)
        if colour in counts:
            # One "M x y L x y" each: every line stroked on its own.
            commands = re.findall(r"[A-Za-z]", element.get("d", ""))
            check(commands == ["M", "L"], f"{file}: a stroke of {commands}, not one segment")
            counts[colour] += 1
    return counts[BOARD_COLOUR], counts[PATH_COLOUR]


def png_size(file):
    """Returns the width and height in the header of a PNG file, after checking its signature and its data."""
    with open(file, "rb") as stream:
        data = stream.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{file}: not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    # The image data inflates to one filter byte and three or four bytes a pixel per row.
    at, packed = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            packed += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(packed)
    check(len(raw) in (height * (1 + 3 * width), height * (1 + 4 * width)),
          f"{file}: {len(raw)} bytes of pixels for {width} by {height}")
    return width, height


def pictures_in(directory, program):
    """Returns the pictures' names in the directory, in order, each checked to have its SVG, PNG and JSON."""
    names = sorted(name[:-5] for name in os.listdir(directory) if name.endswith(".json"))
    for number, name in enumerate(names, 1):
        check(re.fullmatch(fr"{program}-{number:03d}-[a-z-]+", name), f"{name}: not the name of picture {number}")
        for extension in (".svg", ".png"):
            check(os.path.exists(os.path.join(directory, name + extension)), f"{name}{extension} missing")
    return names


def load(directory, name):
    with open(os.path.join(directory, name + ".json")) as stream:
        return json.load(stream)


def check_grid_path(name, picture, reaches_target):
    """Checks that the JSON path is a self-avoiding walk on the grid from the top-left corner, ending in
    the bottom-right one when it reaches the target."""
    rows, columns, nodes = picture["rows"], picture["columns"], picture["nodes"]
    check(nodes[0] == 0, f"{name}: starts at node {nodes[0]}")
    check(len(set(nodes)) == len(nodes), f"{name}: visits a node twice")
    check(all(0 <= v < rows * columns for v in nodes), f"{name}: a node off the grid")
    for a, b in zip(nodes, nodes[1:]):
        step = (abs(a // columns - b // columns), abs(a % columns - b % columns))
        check(step in ((0, 1), (1, 0)), f"{name}: {a} to {b} is no step between neighbours")
    if reaches_target:
        check(nodes[-1] == rows * columns - 1, f"{name}: ends at {nodes[-1]}, not the far corner")


def check_knight_path(name, picture):
    """Checks that the JSON path is a knight's path visiting no square twice."""
    columns, squares = picture["columns"], picture["squares"]
    check(len(set(squares)) == len(squares), f"{name}: visits a square twice")
    for a, b in zip(squares, squares[1:]):
        step = sorted((abs(a // columns - b // columns), abs(a % columns - b % columns)))
        check(step == [1, 2], f"{name}: {a} to {b} is no knight's move")


def close(a, b):
    return abs(a - b) <= 1e-6 * max(abs(a), abs(b))


def report_numbers(screen, label):
    """Returns the number after "label=" in a report screen."""
    match = re.search(re.escape(label) + r"=\s*([-+0-9.E]+)", screen)
    check(match, f"no {label} in the report")
    return float(match.group(1))


def sampler_session(bin_dir, program, directory, answers, seed):
    """Runs a sampler's session with and without the option, checks its pictures against its reports."""
    args = ["--seed", str(seed), "--no-window"]
    plain = run(os.path.join(bin_dir, program), args, answers)
    saved = run(os.path.join(bin_dir, program), args + ["--save-pictures", directory], answers)
    check(saved.returncode == 0, f"{program}: exit {saved.returncode}: {saved.stderr.decode()}")
    check(saved.stdout == plain.stdout and saved.stderr == plain.stderr == b"",
          f"{program}: the output changed with --save-pictures")
    # Each batch's report ends at its picture's form feed.
    screens = [s for s in saved.stdout.decode().split("\f") if "X=" in s]
    names = pictures_in(directory, program)
    check(len(names) == len(screens) == answers.count("\n\n\n"),
          f"{program}: {len(names)} pictures for {len(screens)} reports")
    for name, screen in zip(names, screens):
        picture = load(directory, name)
        record = "-th max" in screen
        shows = name.split("-", 2)[2]
        dead_end = shows == "dead-end"
        check(shows == ("record" if record else "dead-end" if dead_end else "last"), f"{name}: shows {shows}")
        check_grid_path(name, picture, not dead_end)
        check(picture["rows"] == picture["columns"] == 11, f"{name}: not the 11 by 11 grid")
        x = report_numbers(screen, "Max. X" if record else "LAST X")
        check(close(picture["x"], x), f"{name}: X {picture['x']} where the report says {x}")
        trials = re.search(r"[Cc]ount=\s*([0-9]+)", screen).group(1)
        check(picture["batch"]["trials"] == int(trials), f"{name}: {picture['batch']['trials']} trials, not {trials}")
        board, path = svg_segments(os.path.join(directory, name + ".svg"))
        check(board == 121 * 4, f"{name}.svg: {board} board segments, not 484")
        check(path == len(picture["nodes"]) - 1, f"{name}.svg: {path} path segments for {len(picture['nodes'])} nodes")
        check(png_size(os.path.join(directory, name + ".png")) == (640, 480), f"{name}.png: not 640 by 480")
    return len(names)


def tour_table(text, rows, columns):
    """Returns the squares in the order of the numbers of the first table printed in the text: rows of
    `columns` numbers each at the ends of their lines (the first may follow a question)."""
    numbers = []
    for line in text.replace("\r", "").split("\n"):
        match = re.search(r"((?: +-?[0-9]+){%d})$" % columns, line)
        if match and len(numbers) < rows * columns:
            numbers.extend(int(field) for field in match.group(1).split())
    order = sorted((n, square) for square, n in enumerate(numbers) if n >= 0)
    check([n for n, _ in order] == list(range(len(order))), "the table's numbers are not 0, 1, 2, ...")
    return [square for _, square in order]


def tour_session(bin_dir, program, directory, args, answers, rows, columns):
    """Runs a tour program's session with and without the option, checks its picture against its table."""
    plain = run(os.path.join(bin_dir, program), args + ["--no-window"], answers)
    saved = run(os.path.join(bin_dir, program), args + ["--no-window", "--save-pictures", directory], answers)
    check(saved.returncode == 0, f"{program}: exit {saved.returncode}: {saved.stderr.decode()}")
    check(saved.stdout == plain.stdout, f"{program}: the output changed with --save-pictures")
    names = pictures_in(directory, program)
    check(len(names) == 1, f"{program}: {len(names)} pictures, not 1")
    picture = load(directory, names[0])
    check((picture["rows"], picture["columns"]) == (rows, columns), f"{names[0]}: not {rows} by {columns}")
    check_knight_path(names[0], picture)
    check(picture["squares"] == tour_table(saved.stdout.decode(), rows, columns), f"{names[0]}: not the path of the table")
    board, path = svg_segments(os.path.join(directory, names[0] + ".svg"))
    check(board == 4 * rows * columns, f"{names[0]}.svg: {board} board segments")
    check(path == 4 * (len(picture["squares"]) - 1), f"{names[0]}.svg: {path} path segments (four a move)")
    return picture


def session_files(bin_dir):
    with tempfile.TemporaryDirectory() as top:
        sessions = [("pathwalk", "0.5\n500\n\n\n500\n\n\n0\n", 11), ("deadwalk", "0.3\n20\n\n\n1\n\n\n0\n", 4)]
        for program, answers, seed in sessions:
            directory = os.path.join(top, program)
            os.mkdir(directory)
            sampler_session(bin_dir, program, directory, answers, seed)
        for program, args, answers, size in [("rotatour", ["--seed", "5"], "6\n6\n0\n\n\nn\n", (6, 6)),
                                             ("backtour", [], "10\n0\n\n\n-1\n", (8, 8))]:
            directory = os.path.join(top, program)
            os.mkdir(directory)
            picture = tour_session(bin_dir, program, directory, args, answers, *size)
            if program == "backtour":
                check(picture["squares"][0] == 10 and len(picture["squares"]) == 64, "backtour: not a tour from 10")
        # The scale for print: the PNG grows, the SVG keeps its lines.
        directory = os.path.join(top, "scaled")
        os.mkdir(directory)
        result = run(os.path.join(bin_dir, "backtour"), ["--no-window", "--save-pictures", directory,
                                                         "--picture-scale", "3"], "0\n0\n\n\n-1\n")
        check(result.returncode == 0, f"backtour --picture-scale 3: exit {result.returncode}")
        check(png_size(os.path.join(directory, "backtour-001-tour.png")) == (1920, 1440), "the PNG at scale 3")


def bad_options(bin_dir):
    with tempfile.TemporaryDirectory() as top:
        plain_file = os.path.join(top, "file")
        open(plain_file, "w").close()
        cases = [
            (["--save-pictures", os.path.join(top, "missing")], "No such file or directory"),
            (["--save-pictures", plain_file], "is not a directory"),
            (["--save-pictures", top, "--picture-scale", "9"], "--picture-scale"),
            (["--save-pictures", top, "--picture-scale", "0"], "--picture-scale"),
            (["--picture-scale", "2"], "--picture-scale requires --save-pictures"),
            (["--save-pictures"], "--save-pictures needs a value"),
        ]
        if os.geteuid() != 0:  # the superuser writes anywhere
            locked = os.path.join(top, "locked")
            os.mkdir(locked, 0o500)
            cases.append((["--save-pictures", locked], "cannot be written"))
        for program in ("pathwalk", "deadwalk", "rotatour", "backtour"):
            for args, words in cases:
                result = run(os.path.join(bin_dir, program), args, "0\n")
                lines = result.stderr.decode().splitlines()
                check(result.returncode == 2, f"{program} {args}: exit {result.returncode}")
                check(result.stdout == b"", f"{program} {args}: wrote {result.stdout[:40]!r} before stopping")
                check(len(lines) == 2 and lines[0].startswith(program + ": ") and words in lines[0]
                      and lines[1].startswith("Usage: "), f"{program} {args}: {lines}")
        check(os.listdir(top) in (["file"], ["file", "locked"], ["locked", "file"]), "files written after a bad option")
        # Beside a mode the dialogue's options are refused.
        result = run(os.path.join(bin_dir, "pathwalk"), ["--save-pictures", top, "count"], "")
        check(result.returncode == 2 and "option of the dialogue" in result.stderr.decode(), "--save-pictures count")


def drawn_paths(element):
    """Yields the path elements drawn on the page: those outside the definitions (the glyphs of the text)."""
    for child in element:
        if child.tag == SVG + "defs":
            continue
        if child.tag == SVG + "path":
            yield child
        yield from drawn_paths(child)


def plot_shapes(file):
    """Returns the black shapes of the plot's SVG file: the strokes of one run of straight segments as
    (number of segments, dashed) pairs, and the number of dots and rings (the points' marks)."""
    root = ElementTree.parse(file).getroot()
    check(root.tag == SVG + "svg", f"{file}: the plot is no SVG")
    check((root.get("width"), root.get("height")) in (("800px", "500px"), ("800", "500")), f"{file}: not 800 by 500")
    strokes, marks = [], 0
    for element in drawn_paths(root):
        style = element.get("style", "")
        d = element.get("d", "")
        black = stroke_colour(element) == (0, 0, 0) or "fill:rgb(0%,0%,0%)" in style
        if not black:
            continue
        if "C" in d and d.count("M") <= 2:
            marks += 1  # a circle: four curves
        elif "fill:none" in style and d.count("M") == 1 and not re.search("[CZz]", d):
            strokes.append((d.count("L"), "stroke-dasharray" in style))
    return strokes, marks


def plot(bin_dir):
    pathwalk = os.path.join(bin_dir, "pathwalk")
    with tempfile.TemporaryDirectory() as top:
        # 3000 trials: points at 1, 2, 4, ... 2048 and at the end, 13 in all.
        for grid, exact in (("5x5", True), ("20x20", False)):
            svg = os.path.join(top, f"{grid}.svg")
            csv = os.path.join(top, f"{grid}.csv")
            result = run(pathwalk, ["estimate", "--trials", "3000", "--seed", "3", "--jobs", "2", "--grid", grid,
                                    "--json", "--plot", svg, "--trace", csv], "")
            check(result.returncode == 0, f"estimate --plot: exit {result.returncode}: {result.stderr.decode()}")
            summary = json.loads(result.stdout)
            check(bool(summary.get("exact")) == exact, f"{grid}: the exact count {'not ' if exact else ''}known")
            with open(csv) as stream:
                points = [row for row in (line.split(",") for line in stream.read().splitlines()[1:]) if row[1]]
            check(len(points) == 13, f"{grid}: {len(points)} trace points, not 13")
            strokes, marks = plot_shapes(svg)
            # A mark at each point, and the one in the legend.
            check(marks == len(points) + 1, f"{grid}: {marks} marks for {len(points)} points")
            # One line through them (Cairo joins segments that run on in one direction).
            check(any(n >= len(points) // 2 and not dashed for n, dashed in strokes),
                  f"{grid}: no line through the {len(points)} points: {strokes}")
            # The exact count's line across the frame and its sample in the legend, both dashed.
            dashed = [s for s in strokes if s[1]]
            check(len(dashed) == (2 if exact else 0), f"{grid}: {len(dashed)} dashed lines")
        png = os.path.join(top, "run.png")
        result = run(pathwalk, ["estimate", "--trials", "100", "--seed", "3", "--jobs", "1", "--plot", png], "")
        check(result.returncode == 0, f"estimate --plot x.png: exit {result.returncode}")
        check(png_size(png) == (800, 500), "the PNG plot is not 800 by 500")

        # Bad files stop the run before its first trial (1e12 trials would take days).
        for args, status, words in [
            (["--plot", os.path.join(top, "run.pdf")], 2, "'" + os.path.join(top, "run.pdf") + "' does not end in .svg or .png"),
            (["--plot", os.path.join(top, "missing", "run.svg")], 74, "write error: " + os.path.join(top, "missing", "run.svg") + ": No such file or directory"),
            (["--plot", png, "--shard", "0/2", "--seed", "1"], 2, "--shard excludes --plot"),
        ]:
            result = run(pathwalk, ["estimate", "--trials", "1e12", "--jobs", "1", *args], "")
            errors = result.stderr.decode()
            check(result.returncode == status and words in errors.splitlines()[0] and result.stdout == b"",
                  f"estimate {args}: exit {result.returncode}, {errors!r}")


GROUPS = {"session_files": session_files, "bad_options": bad_options, "plot": plot}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--bin", required=True)
    options = parser.parse_args()
    try:
        GROUPS[options.group](options.bin)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
