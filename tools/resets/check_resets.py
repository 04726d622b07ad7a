#!/usr/bin/env python3
"""Checks that every source file of the game with state registers its module's reset, and that its state lives in
records.

Every module with state registers the one function that returns that state to how the program starts
(KEST_MODULE_RESET, game/shell/base/module_resets.h), in the .cpp that holds the state. This check reads each .cpp
under the given folders and fails (exit 1) on a file that defines mutable state at namespace scope (a global, a
`static` or anonymous-namespace variable, a class's static member) and registers no reset:

  path:line: mutable state `declaration` without KEST_MODULE_RESET

A variable is not state when it is `const` (a pointer to const data, `const char* name`, is state: the pointer
changes), `constexpr` or a reference. Function-local statics are not read. The variables that macros define are: each
call at namespace scope of a function-like macro that the file or a header of the tree it includes defines is read as
its expansion, so the tables that a record list defines (`PORT_PRESENTATION_RECORDS(PORT_PRESENTATION_DEFINE)`, or a
`.inc` list included under a `#define` of its entry macro) are each a variable of the file, on the line of the call or
of the `#include`. KEST_MODULE_RESET is read as the registration it is. A module's big tables live in
`<module>_tables.cpp` beside `<module>.cpp`, whose registered reset covers them. ALLOWED below lists the files
whose state is deliberately left out of the resets, each with its reason.

State lives in records: a module or screen keeps its state in one record (`FrontShellState front_state;`), whose
registered reset assigns a default record. A state record is a namespace-scope variable (or array) whose type is a
plain, possibly qualified, type name ending in `State` (`FrontShellState`, `rules::BattleState`); a pointer, a
template (`std::array<...>`) or any other type is not. Every other mutable namespace-scope variable of a source or
header under game/ (an `inline` variable of a header too) is a loose global, and fails the check unless
loose_globals.txt (beside this script) lists it (its file and name) under a `reason:` line saying why it is kept (the
tables that a loader fills from a file and its module's reset clears through its record list are listed so, as
loaded tables):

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
PLAIN_RUN = re.compile(r"[^\n\"'/R\\#]+")
INCLUDE_DIRECTIVE = re.compile(r'#\s*include\s*"[^"\n]*"')


@functools.lru_cache(maxsize=None)  # each file is read by both checks
def strip_comments_and_strings(text, keep_directives=False):
    """The text with comments, string and character literals and preprocessor lines blanked (newlines kept).

    With keep_directives, each preprocessor line is kept on its first line, its continuation lines joined to it (their
    newlines follow it), its comments and literals blanked like the code's but for the path of an `#include "..."`.
    """
    out = []
    i = 0
    n = len(text)
    line_start = True
    in_directive = False
    held_newlines = 0  # the newlines of a kept directive's continuation lines, written after it
    while i < n:
        run = PLAIN_RUN.match(text, i)
        if run:
            # Characters that start nothing: copied as they are.
            out.append(run.group(0))
            line_start = line_start and not run.group(0).strip(" \t")
            i = run.end()
            continue
        c = text[i]
        if line_start and c == "#" and not keep_directives:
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
        if line_start and c == "#":
            in_directive = True
            include = INCLUDE_DIRECTIVE.match(text, i)
            if include:
                out.append(include.group(0))
                i = include.end()
                line_start = False
                continue
        if in_directive and c == "\\" and text.startswith("\n", i + 1):
            out.append(" ")
            held_newlines += 1
            i += 2
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        if c == "\n":
            out.append(c + "\n" * held_newlines)
            line_start = True
            in_directive = False
            held_newlines = 0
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
    out.append("\n" * held_newlines)
    return "".join(out)


# The macros a check reads as they are written, and so never expands.
NOT_EXPANDED = {"KEST_MODULE_RESET"}  # the registration of a module's reset, which check() looks for
DEFINE_FUNCTION_LIKE = re.compile(r"^\s*#\s*define\s+(\w+)\(([^)]*)\)(.*)$", re.S)
UNDEF = re.compile(r"^\s*#\s*undef\s+(\w+)")
INCLUDE_PATH = re.compile(r'^\s*#\s*include\s*"([^"]*)"')
BODY_TOKEN = re.compile(r"##|#\s*\w+|\w+|\s+|.", re.S)


def tree_file(root, including, name):
    """The path relative to ROOT of the file an `#include "NAME"` of INCLUDING names, or None when the tree has none."""
    if root is None or including is None:
        return None
    for base in (root, os.path.dirname(os.path.join(root, including))):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return os.path.relpath(path, root).replace(os.sep, "/")
    return None


def read_tree_file(root, relative):
    with open(os.path.join(root, relative), encoding="utf-8") as source:
        return source.read()


@functools.lru_cache(maxsize=None)
def header_macros(root, relative):
    """The function-like macros that the header at ROOT/RELATIVE defines, with those of the headers it includes."""
    macros = {}
    header_macros_reading.add(relative)
    try:
        preprocess(root, relative, read_tree_file(root, relative), macros)
    finally:
        header_macros_reading.discard(relative)
    return macros


header_macros_reading = set()  # the headers being read, which an include loop does not read again


def macro_arguments(code, open_paren):
    """(the arguments, the index past the closing parenthesis) of a macro call whose `(` is at OPEN_PAREN, or None."""
    depth = 0
    arguments = []
    start = open_paren + 1
    for k in range(open_paren, len(code)):
        c = code[k]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                arguments.append(code[start:k])
                return arguments, k + 1
        elif c == "," and depth == 1:
            arguments.append(code[start:k])
            start = k + 1
    return None


def substitute(macro, arguments, macros, disabled):
    """The body of MACRO = (parameters, body) with its parameters replaced by ARGUMENTS: `#p` becomes an empty string
    literal, an operand of `##` the argument as written, any other parameter the argument with its macros expanded;
    then the operands of `##` are pasted."""
    parameters, body = macro
    values = {}
    for index, parameter in enumerate(parameters):
        if parameter == "...":
            values["__VA_ARGS__"] = ",".join(arguments[index:])
        elif index < len(arguments):
            values[parameter] = arguments[index]
    tokens = BODY_TOKEN.findall(body)
    meaningful = [k for k, token in enumerate(tokens) if not token.isspace()]
    out = list(tokens)
    for position, k in enumerate(meaningful):
        token = tokens[k]
        before = tokens[meaningful[position - 1]] if position > 0 else ""
        after = tokens[meaningful[position + 1]] if position + 1 < len(meaningful) else ""
        if token.startswith("#") and token != "##" and token[1:].strip() in values:
            out[k] = '""'
        elif token in values:
            pasted = before == "##" or after == "##"
            out[k] = values[token].strip() if pasted else expand(values[token], macros, disabled).strip()
    expansion = "".join(out)
    return (re.sub(r"\s*##\s*", "", expansion) if "##" in expansion else expansion).strip()


@functools.lru_cache(maxsize=None)
def macro_call_pattern(names):
    """The pattern of a call of one of NAMES, or None for no name."""
    if not names:
        return None
    return re.compile(r"\b(" + "|".join(sorted(names, key=len, reverse=True)) + r")\s*\(")


def expand(code, macros, disabled=frozenset()):
    """CODE with each call of a function-like macro of MACROS replaced by its expansion (rescanned, without the macro
    itself), on the call's first line: the newlines of the call follow its expansion, so that lines keep their
    numbers. A macro named without arguments stays as written."""
    if "(" not in code or not macros:
        return code
    call = macro_call_pattern(tuple(sorted(set(macros) - disabled - NOT_EXPANDED)))
    if call is None:
        return code
    out = []
    position = 0
    while True:
        match = call.search(code, position)
        if match is None:
            break
        parsed = macro_arguments(code, match.end() - 1)
        if parsed is None:
            break
        arguments, end = parsed
        name = match.group(1)
        expansion = expand(substitute(macros[name], arguments, macros, disabled), macros, disabled | {name})
        out.append(code[position : match.start()])
        out.append(expansion.replace("\n", " ") + "\n" * code.count("\n", match.start(), end))
        position = end
    out.append(code[position:])
    return "".join(out)


class Scopes:
    """Where a scan of code stands: per open brace, whether it opens a namespace; and the code since the last `;`,
    `{` or `}` (the head of the next brace)."""

    def __init__(self):
        self.namespaces = []
        self.tail = ""

    def at_namespace_scope(self):
        return all(self.namespaces)

    def read(self, code):
        """Follows the braces of CODE."""
        position = 0
        for brace in BRACE_OR_END.finditer(code):
            head = self.tail + code[position : brace.start()]
            if brace.group(0) == "{":
                head = head.strip()
                self.namespaces.append(bool(NAMESPACE_HEAD.search(head)) or head.startswith("namespace"))
            elif brace.group(0) == "}" and self.namespaces:
                self.namespaces.pop()
            self.tail = ""
            position = brace.end()
        self.tail += code[position:]


BRACE_OR_END = re.compile(r"[{};]")


def expand_at_namespace_scope(code, macros, scopes):
    """CODE with each macro call at namespace scope expanded (see expand); SCOPES follows the code's braces. The
    calls inside a function, a class or an initialiser are left as written: they define nothing at namespace scope."""
    if "(" not in code or not macros:
        scopes.read(code)
        return code
    call = macro_call_pattern(tuple(sorted(set(macros) - NOT_EXPANDED)))
    out = []
    position = 0
    while call is not None:
        brace = BRACE_OR_END.search(code, position)
        end = brace.end() if brace else len(code)
        match = call.search(code, position, end)
        parsed = macro_arguments(code, match.end() - 1) if match else None
        if parsed is not None:
            arguments, call_end = parsed
            name = match.group(1)
            expansion = expand(substitute(macros[name], arguments, macros, frozenset()), macros, frozenset({name}))
            expansion = expansion.replace("\n", " ") + "\n" * code.count("\n", match.start(), call_end)
            scopes.read(code[position : match.start()])
            scopes.read(expansion)
            out.append(code[position : match.start()] + expansion)
            position = call_end
            continue
        if brace is None:
            break
        scopes.read(code[position:end])
        out.append(code[position:end])
        position = end
    scopes.read(code[position:])
    out.append(code[position:])
    return "".join(out)


def preprocess(root, relative, text, macros, scopes=None):
    """The code of TEXT (comments, literals and directives blanked, newlines kept) with its macro calls at namespace
    scope expanded.

    MACROS (updated in place) holds the function-like macros defined so far: each `#define` and `#undef` of the text
    applies from its line on, and an `#include "..."` of a file of the tree under ROOT adds the macros of a header
    (`.h`), while any other file (a `.inc` list of a table's records) is read in place, expanded on the line of its
    `#include`. Other directives (conditions among them) are not followed. SCOPES follows the braces (a new scan at
    the start of a file)."""
    scopes = Scopes() if scopes is None else scopes
    lines = strip_comments_and_strings(text, True).split("\n")
    out = []
    code = []

    def flush():
        if code:
            out.append(expand_at_namespace_scope("\n".join(code), macros, scopes))
            code.clear()

    for line in lines:
        if not line.lstrip().startswith("#"):
            code.append(line)
            continue
        flush()
        text_out = ""
        define = DEFINE_FUNCTION_LIKE.match(line)
        undef = UNDEF.match(line)
        include = INCLUDE_PATH.match(line)
        if define:
            parameters = [parameter.strip() for parameter in define.group(2).split(",") if parameter.strip()]
            macros[define.group(1)] = (parameters, define.group(3))
        elif undef:
            macros.pop(undef.group(1), None)
        elif include:
            included = tree_file(root, relative, include.group(1))
            if included is not None and included.endswith(".h"):
                if included not in header_macros_reading:
                    macros.update(header_macros(root, included))
            elif included is not None:
                text_out = preprocess(root, included, read_tree_file(root, included), macros, scopes)
                text_out = text_out.replace("\n", " ")
        out.append(text_out)
    flush()
    return "\n".join(out)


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
def namespace_scope_state(text, root=None, relative=None):
    """(line, declaration) of each mutable variable defined at namespace scope, those that the text's macro calls
    define among them (see preprocess: the file is RELATIVE under ROOT, which resolves its includes)."""
    code = preprocess(root, relative, text, {})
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
            for line, declaration in namespace_scope_state(text, root, relative):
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
                for line, declaration in namespace_scope_state(text, root, relative):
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
