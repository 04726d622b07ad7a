#!/usr/bin/env python3
"""Counts bare numbers per 100 lines, per folder, in the C++ sources of the tree.

A bare number is an integer literal (decimal, hexadecimal, octal or binary, with or without a suffix or digit
separators) other than 0, 1 and -1, written outside:
  - comments, string literals and character literals;
  - #include and #define lines (and their continuation lines);
  - constant definitions: a statement that defines a `constexpr` variable or a `const` kConstant (a named
    constant or a table of them, however many lines it spans) and the body of an `enum`.
Lines are the files' physical lines, every one counted. Floating literals are not counted.

This is a measure, not a check: it always exits 0 (unless the command line is wrong).

Usage: count_numbers.py ROOT [FOLDER...]      one line per folder (default: game and each folder directly under it)
       count_numbers.py ROOT --files FOLDER   one line per file of FOLDER, highest rate first
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h")

# An integer literal: hex, binary, or decimal/octal, with optional digit separators and suffix. The look-behind keeps
# digits inside identifiers (`u16`, `func_0201`) and after a dot (`1.5`) out.
INTEGER = re.compile(
    r"(?<![\w.'])(0[xX][0-9a-fA-F']+|0[bB][01']+|[0-9][0-9']*)([uUlLzZ]*)(?![\w.'])",
)
# A statement that defines a constant: `constexpr`, or `const` naming a kConstant, before any `(` (which would make
# it a function) and before its `=`, `{` or `[`.
CONSTANT_START = re.compile(
    r"^\s*(?:(?:static|inline|extern|\[\[maybe_unused\]\])\s+)*"
    r"(?:constexpr\b[^(=;{]*?\b\w+\s*(?:=|\{|\[|;)|const\b[^(=;{]*?\bk[A-Z]\w*\s*(?:=|\{|\[|;))"
)
ENUM_START = re.compile(r"^\s*(?:typedef\s+)?enum\b")


def strip_comments_and_strings(text):
    """Returns TEXT with comments removed and the contents of string and character literals blanked, keeping lines."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i + 2)
            delimiter = text[i + 2 : k]
            end = text.find(")" + delimiter + '"', k)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def bare_numbers(text):
    """Returns the number of bare numbers in the C++ source TEXT."""
    lines = strip_comments_and_strings(text).split("\n")
    count = 0
    in_directive = False  # a #include/#define line continued with a backslash
    skipping = False  # inside a constant definition or an enum body
    depth = 0  # brace depth inside the skipped statement
    for line in lines:
        stripped = line.strip()
        if in_directive:
            in_directive = stripped.endswith("\\")
            continue
        if re.match(r"#\s*(include|define)\b", stripped):
            in_directive = stripped.endswith("\\")
            continue
        if not skipping and (CONSTANT_START.match(line) or ENUM_START.match(line)):
            skipping = True
            depth = 0
        if skipping:
            for ch in line:
                if ch == "{":
                    depth += 1
                elif ch == "}":
                    depth -= 1
                elif ch == ";" and depth <= 0:
                    skipping = False
                    break
            continue
        for match in INTEGER.finditer(line):
            digits = match.group(1).replace("'", "")
            value = int(digits, 0) if not re.fullmatch(r"0[0-7]+", digits) else int(digits, 8)
            if value in (0, 1):
                continue  # 0, 1 and -1 (the minus is an operator)
            count += 1
    return count


def sources(folder):
    for base, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(base, name)


def measure(paths):
    numbers = 0
    lines = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        numbers += bare_numbers(text)
        lines += text.count("\n")
    return numbers, lines


def rate(numbers, lines):
    return 100.0 * numbers / lines if lines else 0.0


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-2], file=sys.stderr)
        return 2
    root = argv[1]
    if len(argv) >= 3 and argv[2] == "--files":
        if len(argv) != 4:
            print("usage: count_numbers.py ROOT --files FOLDER", file=sys.stderr)
            return 2
        rows = []
        for path in sources(os.path.join(root, argv[3])):
            numbers, lines = measure([path])
            rows.append((rate(numbers, lines), numbers, lines, os.path.relpath(path, root)))
        for r, numbers, lines, path in sorted(rows, reverse=True):
            print(f"{r:6.1f}  {numbers:6d} / {lines:6d}  {path}")
        return 0
    folders = argv[2:]
    if not folders:
        game = os.path.join(root, "game")
        folders = ["game"] + sorted(
            "game/" + d for d in os.listdir(game) if os.path.isdir(os.path.join(game, d))
        )
    for folder in folders:
        numbers, lines = measure(sources(os.path.join(root, folder)))
        print(f"{folder:24s} {rate(numbers, lines):6.1f} per 100 lines  ({numbers} bare numbers in {lines} lines)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
