#!/usr/bin/env python3
"""Checks that only the platform layer opens files raw.

Everywhere else a file is opened through platform::open_file (platform/fs.h), which takes a UTF-8 path on every
system: under Windows a raw fopen or file stream reads its path in the ANSI code page, so a data folder named with
letters outside ASCII breaks it. This check reads the C++ sources below ROOT (game/, launcher/, setup_worker/,
tools/, tests/, bench/, fuzz/) and fails (exit 1) on each raw open outside the platform folders:

  path:line: raw file open `fopen(`; open it with platform::open_file (platform/fs.h)

A raw open is a call of the C library's fopen family (fopen, freopen, _wfopen, _fsopen, fdopen ...), a file stream
of the C++ library (std::ifstream, std::ofstream, std::fstream, std::filebuf, or the <fstream> header), the system's
own (open, openat, creat, CreateFile) or SDL's SDL_RWFromFile. Comments and string literals are not read.

The platform folders (platform/, and launcher/platform/, the launcher's own side of the system) may open files
raw. ALLOWED lists the other places that must, each with its reason.

Usage: check_opens.py [ROOT]
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from source_scan import run, scan, strip_comments  # noqa: E402

SCANNED = ["game", "launcher", "setup_worker", "tools", "tests", "bench", "fuzz"]
# Folders of the system's side, which open files raw for everyone else.
PLATFORM_FOLDERS = ("platform/", "launcher/platform/")

# Raw opens a file may keep: path -> (what it opens with, why).
ALLOWED = {
    "tests/launcher/launcher_window_test.cpp": (
        "CreateFile",
        "holds a file open with a sharing mode, as another program would, to show what the launcher does then; "
        "fopen cannot ask for a sharing mode"),
    "tests/game/program/program_test.cpp": (
        "open",
        "holds the reading end of a FIFO open without waiting (O_NONBLOCK), so that a program that wrote through it "
        "would not wait but go through and be seen; fopen cannot open a FIFO without waiting"),
}

RAW_OPENS = [
    # The C library (std:: or global), not a member function of the same name.
    re.compile(r"(?<![\w.>])(?:std::|::)?(?P<what>fopen|fopen_s|freopen|freopen_s|_wfopen|_wfopen_s|_wfreopen|"
               r"_fsopen|_wfsopen|fdopen|_fdopen|_wopen|_sopen|_sopen_s|_wsopen|_wsopen_s)\s*\("),
    # The C++ library's file streams.
    re.compile(r"\bstd::(?P<what>(?:basic_)?w?(?:i|o)?fstream|(?:basic_)?w?filebuf)\b"),
    re.compile(r"#\s*include\s*(?P<what><fstream>)"),
    # The system's own calls: POSIX open at global scope or with open flags, openat, creat; Windows CreateFile.
    re.compile(r"(?<![\w.>:])::(?P<what>open|openat|creat)\s*\("),
    re.compile(r"(?<![\w.>:])(?P<what>open|openat)\s*\([^;()]*\bO_(?:RDONLY|WRONLY|RDWR|CREAT)\b"),
    re.compile(r"(?<![\w.>:])(?P<what>creat)\s*\("),
    re.compile(r"\b(?P<what>CreateFile(?:A|W|2)?)\s*\("),
    # SDL's file reader.
    re.compile(r"\b(?P<what>SDL_RWFromFile)\s*\("),
]



def raw_opens(path, text):
    """The raw opens of one source file outside the platform folders: [(line, what)]."""
    path = path.replace(os.sep, "/")
    if path.startswith(PLATFORM_FOLDERS):
        return []
    allowed = ALLOWED.get(path, ("", ""))[0]
    found = []
    code = strip_comments(text)
    for pattern in RAW_OPENS:
        for match in pattern.finditer(code):
            what = match.group("what")
            if allowed and what.startswith(allowed):
                continue
            found.append((code.count("\n", 0, match.start()) + 1, what))
    return sorted(found)


def report(path, text):
    """The report lines of one source file."""
    return [f"{path}:{line}: raw file open `{what}`; open it with platform::open_file (platform/fs.h)"
            for line, what in raw_opens(path, text)]


def main(argv):
    return run(argv, __file__, lambda root: scan(root, SCANNED, report), "raw file open(s) outside the platform layer",
               "check_opens: no raw file open outside the platform layer")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
