#!/usr/bin/env python3
"""Checks that every source file of the game with state registers its module's reset, and that its state lives in
records.

Every module with state registers the one function that returns that state to how the program starts
(KEST_MODULE_RESET, game/shell/base/module_resets.h), in the .cpp that holds the state. This check reads each .cpp
under the given folders and fails (exit 1) on a file that defines mutable state at namespace scope (a global, a
`static` or anonymous-namespace variable, a class's static member) and registers no reset:

  path:line: mutable state `declaration` without KEST_MODULE_RESET

A variable is not state when it is `const` (a pointer to const data, `const char* name`, is state: the pointer
changes), `constexpr` or a reference. Function-local statics and the bodies of
macros are not read. A module's big tables live in `<module>_tables.cpp` beside `<module>.cpp`, whose registered
reset covers them. ALLOWED below lists the files whose state is deliberately left out of the resets, each with its
reason.

State lives in records: a module or screen keeps its state in one record (`FrontShellState front_state;`), whose
registered reset assigns a default record. A state record is a namespace-scope variable (or array) whose type is a
plain, possibly qualified, type name ending in `State` (`FrontShellState`, `rules::BattleState`); a pointer, a
template (`std::array<...>`) or any other type is not. Every other mutable namespace-scope variable of a source or
header under game/ (an `inline` variable of a header too) is a loose global, and fails the check unless
loose_globals.txt (beside this script) lists it (its file and name) under a `reason:` line saying why it is kept:

  path:line: loose mutable global `declaration` is not listed in tools/resets/loose_globals.txt

An entry of the list that names no variable of the tree fails too, and so does an entry under the reason
`(none given)`. --write-kept regenerates the list from the tree: entries already listed keep their reasons, stale
ones are dropped, and new ones go under `reason: (none given)`, which fails until someone writes their reason (or
moves the variable into a record).

Usage: check_resets.py ROOT [FOLDER...]       (folders relative to ROOT; default: game)
       check_resets.py ROOT --count           the number of loose globals under game/, per folder, and the list
       check_resets.py ROOT --write-kept      regenerate tools/resets/loose_globals.txt from the tree
"""

import functools
import os
import re
import sys

# Files with mutable namespace-scope state and no registered reset, and why that is right.
ALLOWED = {
    # The registry itself, built during static initialisation: a reset of it would drop every registration.
    "game/shell/base/module_resets.cpp": "the registry of resets",
    # Set up by the game's own flow, which a reset cannot stand in for.
    "game/rules/battle_fronts.cpp": "the two fronts' battle records: port_event_prepare clears them and wires them to "
    "the screen contexts at every battle preparation",
    "game/campaign/event_script_state.cpp": "the event-script state: EventScript_Init sets it up whenever a script "
    "context starts",
    "game/shell/runtime/task_system.cpp": "the opcode handlers, which the task runtime installs at each start "
    "(task_runtime.cpp, whose reset is registered), and the flag of the first task run",
    # Working values written before every read.
    "game/effects/power_hud.cpp": "the panel palette of the frame being drawn, rebuilt before every read",
    "game/rules/map_objects.cpp": "the tile-offset patterns, parsed again whenever the pinned text they come from "
    "changes",
    "game/ai/cpu_sea_unload.cpp": "the unload rule of the pass being scored, chosen before the pass reads it",
    "game/rules/strike_target.cpp": "the scorers of the strike being chosen, set before the choice reads them",
    # Bindings, not game state.
    "game/program/program_bindings.cpp": "the services a test installed: program_services_install(nullptr) "
    "restores the game's, and the game installs none",
    # Devices of the SDL port layer, opened and closed by port_sdl_open and port_sdl_close: a reset would leave the
    # device open behind it.
    "game/port/sdl_api.cpp": "the SDL library and its entry points",
    "game/port/sdl_audio.cpp": "the audio device and the sound driver bound to it",
    "game/port/sdl_controller.cpp": "the game controller and its library",
    "game/port/sdl_window.cpp": "the window, its renderer and its view state",
}

# The list of loose globals kept under game/, with their reasons.
KEPT_LIST = "tools/resets/loose_globals.txt"
# The folder whose loose globals are counted.
LOOSE_FOLDER = "game"
# The reason written for a new entry by --write-kept; the check fails on it.
NO_REASON = "(none given)"

KEYWORDS_NOT_VARIABLES = re.compile(
    r"^(using|typedef|template|extern|static_assert|friend|namespace|struct|class|enum|union|concept|return)\b"
)
FUNCTION_BODY_HEAD = re.compile(r"\)\s*(const|noexcept|override|final|mutable|->\s*[\w:<>,\s*&]+)*\s*$")
NAMESPACE_HEAD = re.compile(r'(^|\s)(inline\s+)?namespace(\s+[\w:]+)?\s*$|extern\s+"C"\s*$')
FUNCTION_POINTER = re.compile(r"\(\s*\*\s*\w+\s*\)")
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*\s*\(")


@functools.lru_cache(maxsize=None)  # each file is read by both checks
def strip_comments_and_strings(text):
    """The text with comments, string and character literals and preprocessor lines blanked (newlines kept)."""
    out = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive, with its continuation lines.
            while i < n:
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append("\n")
                    i += 2
                    continue
                if text[i] == "\n":
                    break
                i += 1
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append("\n" * text.count("\n", i, end))
            i = end
            continue
        if c == "R" and text.startswith('R"', i):
            open_paren = text.find("(", i)
            delimiter = text[i + 2 : open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def drop_file_scope_macro_calls(statement):
    """A statement without the file-scope macro invocations (KEST_MODULE_RESET(...) and the like) in front of it."""
    while True:
        s = statement.lstrip()
        match = MACRO_CALL.match(s)
        if not match:
            return statement
        depth = 0
        for k in range(match.end() - 1, len(s)):
            if s[k] == "(":
                depth += 1
            elif s[k] == ")":
                depth -= 1
                if depth == 0:
                    break
        else:
            return statement
        rest = s[k + 1 :]
        # A macro used as the type of a declaration (`FOO(x) name = ...`) is not dropped: only whole invocations.
        if rest.strip() and not re.match(r"\s*\n", rest) and not re.match(r"\s*$", rest):
            return statement
        statement = rest


def mutable_variable(statement):
    """The declaration when the namespace-scope statement defines a mutable variable, else None."""
    s = drop_file_scope_macro_calls(statement).strip()
    s = re.sub(r"\[\[[^\]]*\]\]", " ", s)
    s = re.sub(r"\balignas\s*\([^)]*\)", " ", s)
    s = re.sub(r"^((static|inline|thread_local)\s+)+", "", s)
    if not s or KEYWORDS_NOT_VARIABLES.match(s) or "operator" in s:
        return None
    declarator = re.split(r"=|\{", s, maxsplit=1)[0]
    # An array's size may be any constant expression (`[kCount + 1]`, `[sizeof(Entry)]`): only its brackets matter.
    declarator = re.sub(r"\[[^\]]*\]", "[N]", declarator)
    if "(" in declarator and not FUNCTION_POINTER.match(declarator, declarator.index("(")):
        # A function declaration (its first parenthesis opens its parameters, which may hold function pointers), or a
        # constructor call, which the tree does not use for globals.
        return None
    if not re.search(r"[\w\]]\s*$", declarator.strip()) and not FUNCTION_POINTER.search(declarator):
        return None
    if re.search(r"\bconstexpr\b", declarator) or "&" in declarator:
        return None
    if re.search(r"\bconst\b", declarator):
        # Const, unless only what a pointer points at is const (`const char* name`): the pointer itself changes.
        pointer_to_const = "*" in declarator and not re.search(r"\*\s*const\b", declarator)
        if not pointer_to_const:
            return None
    if not re.match(r"^[\w:<>,\s*\[\]()]+$", declarator):
        return None
    if len(declarator.split()) < 2 and not FUNCTION_POINTER.search(declarator):
        return None  # a lone word: not a declaration
    return " ".join(s.split())[:100]


@functools.lru_cache(maxsize=None)
def namespace_scope_state(text):
    """(line, declaration) of each mutable variable defined at namespace scope."""
    code = strip_comments_and_strings(text)
    found = []
    scopes = []  # per open brace: True for a namespace, else (head, statement before it, its line)
    inner = 0  # the open braces that are not a namespace's
    statement = []
    statement_line = 1
    line = 1

    for c in code:
        if c == "\n":
            line += 1
        if inner:
            if c == "{":
                scopes.append(False)
                inner += 1
            elif c == "}":
                scope = scopes.pop()
                inner -= 1
                if scope is not False and not inner:
                    head, before, before_line = scope
                    if FUNCTION_BODY_HEAD.search(head):
                        statement, statement_line = [], line
                    else:
                        statement, statement_line = list(before) + ["{}"], before_line
            continue
        if c == "{":
            head = "".join(statement)
            if NAMESPACE_HEAD.search(head.strip()) or head.strip().startswith("namespace"):
                scopes.append(True)
                statement, statement_line = [], line
            else:
                scopes.append((head, list(statement), statement_line))
                inner += 1
                statement = []
            continue
        if c == "}":
            if scopes:
                scopes.pop()
            statement, statement_line = [], line
            continue
        if c == ";":
            text_of_statement = "".join(statement)
            declaration = mutable_variable(text_of_statement)
            if declaration is not None:
                offset = len(text_of_statement) - len(drop_file_scope_macro_calls(text_of_statement).lstrip())
                found.append((statement_line + text_of_statement[:offset].count("\n"), declaration))
            statement, statement_line = [], line
            continue
        if not statement and c.isspace():
            statement_line = line
            continue
        statement.append(c)
    return tuple(found)


STATE_RECORD_TYPE = re.compile(r"^(::)?(\w+::)*\w*State$")


def variable_name_and_type(declaration):
    """(name, type) of a declaration found by namespace_scope_state: `uint8_t gSent[64] = {}` gives ("gSent",
    "uint8_t"); a function pointer `int (*gScore)() = nullptr` gives ("gScore", "int (*)()")."""
    declarator = re.split(r"=|\{", declaration, maxsplit=1)[0].strip()
    pointer = FUNCTION_POINTER.search(declarator)
    if pointer:
        name = re.search(r"\w+", pointer.group(0)).group(0)
        return name, (declarator[: pointer.start()] + "(*)" + declarator[pointer.end() :]).strip()
    declarator = re.sub(r"(\s*\[[^\]]*\])+$", "", declarator).strip()
    match = re.search(r"[\w:]+$", declarator)
    return match.group(0), declarator[: match.start()].strip()


def is_state_record(declaration):
    """True when the declaration defines a state record (see the module's docstring)."""
    _, type_name = variable_name_and_type(declaration)
    type_name = re.sub(r"^((static|inline|thread_local|constinit)\s+)+", "", type_name)
    return STATE_RECORD_TYPE.match(type_name) is not None


def loose_globals(root, folder=LOOSE_FOLDER):
    """(path, line, name, declaration) of each loose mutable global in the sources (.cpp and .h) under ROOT/FOLDER."""
    found = []
    for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
        for file_name in sorted(names):
            if not file_name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, file_name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as source:
                text = source.read()
            for line, declaration in namespace_scope_state(text):
                if not is_state_record(declaration):
                    found.append((relative, line, variable_name_and_type(declaration)[0], declaration))
    return found


def read_kept(path):
    """{(file, name): reason} of the kept-list at PATH (empty when there is none), and the errors of its lines."""
    kept = {}
    errors = []
    if not os.path.isfile(path):
        return kept, errors
    reason = None
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            if line.startswith("reason:"):
                reason = line[len("reason:") :].strip()
                continue
            fields = line.split()
            if len(fields) != 2 or reason is None:
                errors.append(f"{KEPT_LIST}:{number}: `{line}` is not `FILE NAME` under a `reason:` line")
                continue
            kept[(fields[0], fields[1])] = reason
    return kept, errors


def check_loose(root, folder=LOOSE_FOLDER):
    """The failures of the loose-global check: unlisted globals, entries without a reason, stale entries."""
    kept, failures = read_kept(os.path.join(root, KEPT_LIST))
    present = set()
    for relative, line, name, declaration in loose_globals(root, folder):
        present.add((relative, name))
        reason = kept.get((relative, name))
        if reason is None:
            failures.append(f"{relative}:{line}: loose mutable global `{declaration}` is not listed in {KEPT_LIST}")
        elif not reason or reason == NO_REASON:
            failures.append(f"{relative}:{line}: loose mutable global `{declaration}` is listed without a reason")
    for relative, name in sorted(set(kept) - present):
        failures.append(f"{KEPT_LIST}: {relative} {name} names no loose global of the tree; remove its entry")
    return failures


def write_kept(root, folder=LOOSE_FOLDER):
    """Rewrites the kept-list from the tree, keeping the reasons of the entries already listed."""
    path = os.path.join(root, KEPT_LIST)
    kept, _ = read_kept(path)
    header = []
    if os.path.isfile(path):
        with open(path, encoding="utf-8") as listing:
            for line in listing:
                if not line.startswith("#"):
                    break
                header.append(line)
    by_reason = {}
    for relative, _, name, _ in loose_globals(root, folder):
        by_reason.setdefault(kept.get((relative, name), NO_REASON), []).append(f"{relative} {name}")
    with open(path, "w", encoding="utf-8") as listing:
        listing.writelines(header)
        for reason in sorted(by_reason, key=lambda r: (r == NO_REASON, min(by_reason[r]))):
            listing.write(f"\nreason: {reason}\n")
            listing.writelines(f"{entry}\n" for entry in sorted(set(by_reason[reason])))
    return sum(len(set(entries)) for entries in by_reason.values())


def print_count(root, folder=LOOSE_FOLDER):
    found = loose_globals(root, folder)
    kept, _ = read_kept(os.path.join(root, KEPT_LIST))
    per_area = {}
    for relative, _, _, _ in found:
        area = "/".join(relative.split("/")[:2])
        per_area[area] = per_area.get(area, 0) + 1
    for relative, line, name, _ in found:
        print(f"{relative}:{line}: {name} -- {kept.get((relative, name), 'not listed')}")
    for area in sorted(per_area):
        print(f"{per_area[area]:5} {area}")
    print(f"{len(found)} loose mutable globals under {folder}/")


def registers_reset(path):
    """True when the source file exists and registers a reset."""
    if not os.path.isfile(path):
        return False
    with open(path, encoding="utf-8") as source:
        return "KEST_MODULE_RESET(" in strip_comments_and_strings(source.read())


def check(root, folders):
    failures = []
    for folder in folders:
        for directory, _, names in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(names):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8") as source:
                    text = source.read()
                if registers_reset(path) or relative in ALLOWED:
                    continue
                if name.endswith("_tables.cpp") and registers_reset(path[: -len("_tables.cpp")] + ".cpp"):
                    continue
                for line, declaration in namespace_scope_state(text):
                    failures.append(f"{relative}:{line}: mutable state `{declaration}` without KEST_MODULE_RESET")
    return failures


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 2
    root = argv[1]
    if argv[2:] == ["--count"]:
        print_count(root)
        return 0
    if argv[2:] == ["--write-kept"]:
        print(f"{write_kept(root)} loose globals listed in {KEPT_LIST}")
        return 0
    folders = argv[2:] or ["game"]
    for allowed in ALLOWED:
        if not os.path.isfile(os.path.join(root, allowed)):
            print(f"check_resets: allowed file {allowed} does not exist; remove its entry")
            return 1
    failures = check(root, folders)
    for failure in failures:
        print(failure)
    if failures:
        print(f"{len(failures)} mutable variables in files without a registered reset (KEST_MODULE_RESET)")
    loose = check_loose(root) if os.path.isdir(os.path.join(root, LOOSE_FOLDER)) else []
    for failure in loose:
        print(failure)
    if loose:
        print(f"{len(loose)} loose mutable globals not kept with a reason (put them in a state record, or list them "
              f"with a reason in {KEPT_LIST})")
    if failures or loose:
        return 1
    print("every source file with mutable namespace-scope state registers its reset, and every loose global is kept "
          "with a reason")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
