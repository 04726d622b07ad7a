"""What the source checks that read C and C++ files share: the comment and string blanking, the walk over the
scanned folders, the report and exit status of a whole tree, and the planted tree of their tests."""

import contextlib
import io
import os
import re
import sys

EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")


def strip_comments(text):
    """The text with comments and string literals blanked out, newlines kept so that offsets give lines. Include
    lines keep their <...> name."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text, flags=re.S)


def scan(root, folders, report):
    """The report lines of every C or C++ source below root's folders, in path order: report(path, text) gives a
    file's lines (path relative to root, with forward slashes)."""
    problems = []
    for top in folders:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as source:
                    text = source.read()
                problems.extend(report(path, text))
    return problems


def run(argv, script, scan_root, summary, passed):
    """A check's main: scans ROOT (argv[0], or the checkout the script lies in), prints each problem, then either
    the count with summary on standard error (exit 1) or the passed line (exit 0)."""
    root = os.path.abspath(argv[0] if argv else os.path.join(os.path.dirname(script), "..", ".."))
    problems = scan_root(root)
    for problem in problems:
        print(problem)
    sys.stdout.flush()
    if problems:
        print(f"{len(problems)} {summary}", file=sys.stderr)
        return 1
    print(passed)
    return 0


def write(root, path, text):
    """Writes a file of a planted tree (path with forward slashes, below root)."""
    full = os.path.join(root, *path.split("/"))
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as file:
        file.write(text)


def run_check(main, root):
    """A check's exit status and standard output on the tree at root."""
    out = io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(io.StringIO()):
        status = main([root])
    return status, out.getvalue()
