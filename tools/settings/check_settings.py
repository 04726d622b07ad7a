#!/usr/bin/env python3
"""Holds the table of settings in docs/settings.md to the sources.

Every KEST_ environment variable that a program, tool or script of the repository reads must have a row in the
document's table of environment variables, and every KEST_ build option of the CMake files a row in its table of
build options; a row whose name nothing reads any more fails too. A read is:

  - in C and C++ sources (game/, platform/, launcher/, setup_worker/, tools/, bench/, fuzz/): a string literal that is
    a whole KEST_ name (the programs read and set their variables by such literals, or by constants holding one);
  - in shell scripts (scripts/, .ci/, tools/): an expansion, $KEST_NAME or ${KEST_NAME...};
  - in CMake files (anywhere, tests/ among them): $ENV{KEST_NAME}; a build option is option(KEST_NAME ...) or
    set(KEST_NAME ... CACHE ...);
  - in Python tools: os.environ / os.getenv of a KEST_ name.

Comments are not read. The tests' own sources are not read: the variables they set for one test are no settings.

It fails (exit 1) naming each place:

  scripts/play.sh:12: KEST_NEW is read here, but docs/settings.md's table of environment variables has no row for it

Usage: check_settings.py [ROOT]          check the tree
       check_settings.py ROOT --self-test  plant a new read of each kind and a stale row; each must fail the check
"""

import os
import re
import sys

DOC = "docs/settings.md"
ENV_HEADING = "## Environment variables"
OPTION_HEADING = "## Build options"
CODE_FOLDERS = ("game/", "platform/", "launcher/", "setup_worker/", "tools/", "bench/", "fuzz/")
CODE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
SCRIPT_FOLDERS = ("scripts/", ".ci/", "tools/")
NAME = r"KEST_[A-Z0-9_]*[A-Z0-9]"

CODE_READ = re.compile(r'"(' + NAME + r')"')
SCRIPT_READ = re.compile(r"\$\{?(" + NAME + r")\b")
CMAKE_ENV_READ = re.compile(r"\$ENV\{(" + NAME + r")\}")
CMAKE_OPTION = re.compile(r"\boption\(\s*(" + NAME + r")\b|\bset\(\s*(" + NAME + r")\s[^)]*\bCACHE\b", re.S)
PYTHON_READ = re.compile(r"\b(?:environ(?:\.get)?\s*[\[(]|getenv\s*\()\s*[\"'](" + NAME + r")[\"']")


def walk(root):
    """The regular files below ROOT (paths relative to it, with /), without build folders and version control."""
    found = []
    for folder, dirs, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith(("build", ".git", "_")))
        for name in sorted(names):
            path = os.path.normpath(os.path.join(relative, name)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(root, path)) and not os.path.islink(os.path.join(root, path)):
                found.append(path)
    return found


def read(root, path, planted):
    if path in planted:
        return planted[path]
    try:
        with open(os.path.join(root, path), encoding="utf-8") as source:
            return source.read()
    except (UnicodeDecodeError, OSError):
        return ""


def blank(match):
    return re.sub(r"[^\n]", " ", match.group(0))


def strip_c_comments(text):
    """Comments blanked out (string literals kept), newlines kept so that offsets give lines."""
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', lambda m: m.group(0) if m.group(0).startswith('"')
                  else blank(m), text, flags=re.S)


def strip_hash_comments(text):
    """Shell, CMake and Python comments (a # at a line's start or after a blank) blanked out."""
    return re.sub(r"(?m)(^|\s)#[^\n]*", lambda m: m.group(1) + " " * (len(m.group(0)) - len(m.group(1))), text)


def is_script(path, text):
    return path.endswith(".sh") or (path.startswith(".ci/") and text.startswith("#!") and "sh" in text.split("\n")[0])


def reads(path, text):
    """[(line, name, kind)] of one file: kind "env" for an environment variable, "option" for a build option."""
    found = []

    def add(code, pattern, kind):
        for match in pattern.finditer(code):
            name = next(group for group in match.groups() if group)
            found.append((code.count("\n", 0, match.start()) + 1, name, kind))

    if path.endswith(CODE_EXTENSIONS) and path.startswith(CODE_FOLDERS):
        add(strip_c_comments(text), CODE_READ, "env")
    elif path.startswith(SCRIPT_FOLDERS) and is_script(path, text):
        add(strip_hash_comments(text), SCRIPT_READ, "env")
    elif path.endswith("CMakeLists.txt") or path.endswith(".cmake"):
        code = strip_hash_comments(text)
        add(code, CMAKE_ENV_READ, "env")
        add(code, CMAKE_OPTION, "option")
    elif path.endswith(".py") and path.startswith("tools/"):
        add(strip_hash_comments(text), PYTHON_READ, "env")
    return found


def table_rows(text, heading):
    """The names in backticks in the first cells of the table under HEADING (up to the next heading)."""
    start = text.find("\n" + heading)
    if start < 0:
        return None
    end = text.find("\n## ", start + 1)
    part = text[start:end if end >= 0 else len(text)]
    names = set()
    for cell in re.findall(r"^\|([^|\n]*)\|", part, re.M):
        names.update(re.findall(r"`(\w+)`", cell))
    return names


def check(root, planted=None):
    planted = planted or {}
    problems = []
    doc = read(root, DOC, planted)
    tables = {"env": table_rows(doc, ENV_HEADING), "option": table_rows(doc, OPTION_HEADING)}
    what = {"env": "environment variables", "option": "build options"}
    for kind, heading in (("env", ENV_HEADING), ("option", OPTION_HEADING)):
        if tables[kind] is None:
            problems.append(f"{DOC}: no table under \"{heading}\"")
            tables[kind] = set()
    seen = {"env": set(), "option": set()}
    files = sorted(set(walk(root)) | set(planted))
    for path in files:
        if path.startswith("tests/") and not path.endswith(("CMakeLists.txt", ".cmake")):
            continue
        for line, name, kind in reads(path, read(root, path, planted)):
            seen[kind].add(name)
            if name not in tables[kind]:
                problems.append(f"{path}:{line}: {name} is read here, but {DOC}'s table of {what[kind]} has no row "
                                f"for it")
    for kind in ("env", "option"):
        for name in sorted(n for n in tables[kind] if n.startswith("KEST_") and n not in seen[kind]):
            problems.append(f"{DOC}: the table of {what[kind]} names {name}, which nothing reads")
    # One row per place a reader looks.
    return sorted(set(problems))


def self_test(root):
    doc = read(root, DOC, {})
    stale_row = doc.replace("\n" + ENV_HEADING + "\n", "\n" + ENV_HEADING + "\n\n| `KEST_NOBODY_READS` | - | - |\n", 1)
    cases = [
        ("a new read in the game", {"game/shell/runtime/planted_setting.cpp":
                                    'auto v = platform::env_get("KEST_PLANTED_SETTING");\n'}),
        ("a new read through a constant", {"game/saves/planted_setting.h":
                                           'inline constexpr const char* kPlanted = "KEST_PLANTED_FILE";\n'}),
        ("a new read in a script", {"scripts/planted.sh": '#!/usr/bin/env bash\necho "${KEST_PLANTED_GATE:-1}"\n'}),
        ("a new environment read in CMake", {"cmake/Planted.cmake": 'set(x "$ENV{KEST_PLANTED_ENV}")\n'}),
        ("a new build option", {"cmake/Planted.cmake": 'option(KEST_PLANTED_OPTION "planted" OFF)\n'}),
        ("a new cache setting", {"fuzz/CMakeLists.txt": read(root, "fuzz/CMakeLists.txt", {})
                                 + '\nset(KEST_PLANTED_SECONDS 5 CACHE STRING "planted")\n'}),
        ("a row nothing reads", {DOC: stale_row}),
    ]
    quiet = [
        ("a name in a comment", {"game/shell/runtime/planted_setting.cpp": '// reads "KEST_PLANTED_SETTING"\n'}),
        ("a test's own variable", {"tests/planted_test.cpp": 'kit::ScopedEnv e("KEST_PLANTED_TEST", "1");\n'}),
    ]
    failures = []
    if check(root):
        failures.append("the tree itself does not pass")
    for label, planted in cases:
        if not check(root, planted):
            failures.append(f"{label} passed the check")
    for label, planted in quiet:
        if check(root, planted):
            failures.append(f"{label} failed the check: {check(root, planted)}")
    for failure in failures:
        print(f"self-test: {failure}", file=sys.stderr)
    if not failures:
        print(f"self-test: {len(cases)} planted changes each fail the check; {len(quiet)} pass it")
    return 1 if failures else 0


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    if "--self-test" in sys.argv[1:]:
        return self_test(root)
    problems = check(root)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} settings without a row (or rows without a setting) in {DOC}", file=sys.stderr)
        return 1
    print(f"settings check: every KEST_ setting the sources read has its row in {DOC}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
