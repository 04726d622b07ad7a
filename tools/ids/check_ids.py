#!/usr/bin/env python3
"""Checks that the shared ids have one home: game/shell/base/shared_ids.h.

Scans the C++ sources (game/, tools/, tests/, bench/, fuzz/) and fails (exit 1) on

  - a constant of its own for a unit type      (kTypeTank, kUnitTypeTank, kFootType, kCarrierTypeA ... = 0..27)
  - a constant of its own for a terrain kind   (kKindShoal, kTerrainHq, kPipeKind ... = 0..31)
  - a constant of its own for a controller     (kControllerHuman, kHuman, kComputer ... = 0..2)
  - a constant of its own for an army          (kArmyInvader, kInvaderArmy, kLastArmy ... = 0..5)
  - a constant of its own for the domain bits  (kFlagsAir, kSeaBit ... = 0x07, 0x10, 0x20)
  - a four-neighbour offset table of its own   ({ { 0, -1 }, { 1, 0 }, ... } or dx/dy lists of -1, 0, 0, 1)

naming file:line and the header's constant or table to use instead. A constant whose value is a header id (an
alias) is reported as well, outside the fixture kit's picture alphabet and the tests: use the header's name.
Comments and string literals are ignored.

Usage: check_ids.py [SOURCE_DIR] [--self-test]

--self-test runs the check on built-in snippets (ones it must report and ones it must pass) instead of the sources.
"""

import os
import re
import sys

HEADER = os.path.join("game", "shell", "base", "shared_ids.h")
SCANNED = ["game", "tools", "tests", "bench", "fuzz"]
EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inc")

# Words of the terrain kinds in constant names (CamelCase words, lower-cased).
TERRAIN_WORDS = {
    "plain", "sea", "mountain", "highground", "forest", "road", "city", "hq", "headquarters", "airport", "port",
    "shoal", "shore", "base", "pipe", "seam", "silo", "reef", "tower", "minicannon", "volcano", "survival", "river",
    "bridge", "wood", "woods",
}
# Words that make a "...Type" constant something other than a unit type (a record, sort, movement or file type).
OTHER_TYPE_WORDS = {"record", "sort", "move", "movement", "lz77", "per", "attack", "event", "message", "file", "task",
                    "sound", "instrument", "effect", "cell", "save", "order"}
# Folders whose constants may rename a shared id: the fixture kit's picture alphabet and the tests' roles.
ALIASES_ALLOWED = ("tools/fixture_kit/", "tests/")
INTEGER_TYPES = r"(?:std::)?(?:u?int(?:8|16|32|64)_t|int|unsigned(?: int)?|size_t|uint8_t|auto)"
DEFINITION = re.compile(
    r"\b(?:constexpr|const)\s+(?:(?:static|inline|const|constexpr)\s+)*(?P<type>" + INTEGER_TYPES + r")\s+"
    r"(?P<name>k[A-Z]\w*)\s*(?:=\s*|\{\s*)(?P<value>[^;{},]+?)\s*[;}]"
)
PAIR = r"\{\s*(-?\s*[01])\s*,\s*(-?\s*[01])\s*\}"
FOUR_PAIRS = re.compile(r"\{\s*" + r"\s*,\s*".join([PAIR] * 4) + r"\s*,?\s*\}")
FOUR_VALUES = re.compile(r"\{\s*" + r"\s*,\s*".join([r"(-?\s*[01])"] * 4) + r"\s*,?\s*\}")
DIRECTIONS = {(0, -1): "Up", (0, 1): "Down", (-1, 0): "Left", (1, 0): "Right"}


def words(name):
    """The CamelCase words of a constant name without its k, lower-cased."""
    return [w.lower() for w in re.findall(r"[A-Z][a-z0-9]*|[0-9]+", name[1:])]


def strip_comments(text):
    """The text with comments and string literals blanked out, newlines kept so that offsets give lines."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', blank, text, flags=re.S)


def integer(value):
    try:
        return int(value.rstrip("uUlL"), 0)
    except ValueError:
        return None


def header_ids(root):
    """The header's constants: name -> value (None where the value is another name)."""
    ids = {}
    for match in DEFINITION.finditer(strip_comments(open(os.path.join(root, HEADER), encoding="utf-8").read())):
        ids[match.group("name")] = integer(match.group("value"))
    return ids


def header_name(ids, prefixes, value, name):
    """The header's constants of that value, those sharing the most words with the local name first."""
    names = [n for n, v in ids.items() if v == value and any(n.startswith(p) for p in prefixes)]
    if not names:
        return None
    shared = {n: len(set(words(n)) & set(words(name))) for n in names}
    best = max(shared.values())
    return " or ".join(n for n in names if shared[n] == best)


def category(name, ws):
    """What kind of shared id a constant's name says it is, or None."""
    if re.fullmatch(r"k(?:Unit)?Type[A-Z0-9]\w*|k\w*Type(?:[A-Z]|[0-9]+)?", name) and not re.search(
            r"(Count|Counts|Mask|Slots|Shift|Bits|Offset|At|Bytes|Size|Types|Rows|Entries)$", name) and not any(
            w in OTHER_TYPE_WORDS for w in ws):
        return "unit type"
    if ("kind" in ws or "terrain" in ws) and (any(w in TERRAIN_WORDS for w in ws) or "highground" in "".join(ws)):
        return "terrain kind"
    if re.fullmatch(r"kController\w*|k(?:Human|Computer|Cpu)(?:Controller|Player)?|k\w*Controller", name):
        return "controller"
    if re.fullmatch(r"k(?:Army)?(?:Invader|Hostile|First|Last)(?:Army)?|kArmyCount", name):
        return "army"
    if any(w in ("ground", "air", "naval", "sea") for w in ws) and any(
            w in ("flags", "flag", "bit", "bits", "domain", "only", "mask") for w in ws):
        return "domain bits"
    if re.fullmatch(r"kMoveType(?:s|Count)", name):
        return "movement type count"
    return None


RANGES = {
    "unit type": (0, 27, ["kType"]),
    "terrain kind": (0, 31, ["kKind"]),
    "controller": (0, 2, ["kController"]),
    "army": (0, 5, ["kArmy"]),
    "domain bits": (0x07, 0x20, ["kDomain"]),
    "movement type count": (9, 9, ["kMoveTypeCount"]),
}


def check_definitions(path, text, ids, problems):
    for match in DEFINITION.finditer(text):
        name, value = match.group("name"), match.group("value").strip()
        line = text.count("\n", 0, match.start("name")) + 1
        ws = words(name)
        kind = category(name, ws)
        if kind is None:
            continue
        low, high, prefixes = RANGES[kind]
        number = integer(value)
        if number is not None:
            if not low <= number <= high or (kind == "domain bits" and number not in (0x07, 0x10, 0x20)):
                continue
            instead = header_name(ids, prefixes, number, name) or "a constant added to " + HEADER
            problems.append(f"{path}:{line}: {kind} {name} = {value} defined here; use {instead} from {HEADER}")
        elif value in ids and not path.replace(os.sep, "/").startswith(ALIASES_ALLOWED):
            problems.append(f"{path}:{line}: {kind} {name} = {value} renames a shared id; use {value} itself")


def neighbour_table_name(pairs):
    return "kNeighbours" + "".join(DIRECTIONS[p] for p in pairs)


def check_tables(path, text, problems):
    for match in FOUR_PAIRS.finditer(text):
        values = [int(v.replace(" ", "")) for v in match.groups()]
        pairs = list(zip(values[0::2], values[1::2]))
        if sorted(pairs) == sorted(DIRECTIONS):
            line = text.count("\n", 0, match.start()) + 1
            problems.append(f"{path}:{line}: four-neighbour offset table defined here; use "
                            f"{neighbour_table_name(pairs)} from {HEADER}")
    for match in FOUR_VALUES.finditer(text):
        values = [int(v.replace(" ", "")) for v in match.groups()]
        if sorted(values) == [-1, 0, 0, 1]:
            line = text.count("\n", 0, match.start()) + 1
            problems.append(f"{path}:{line}: four-neighbour offset list (dx or dy) defined here; use the "
                            f"kNeighbours<order> table of that order from {HEADER}")


# Snippets the check must report (with the text the report must hold) or pass, for --self-test.
SELF_TEST = [
    ("game/a.cpp", "constexpr uint32_t kTypeTank = 3;", "use kTypeAssaultTank"),
    ("game/a.cpp", "constexpr uint8_t kDivingSubType = 24; // dives", "use kTypeSub"),
    ("game/a.cpp", "constexpr int kUnitTypeTank = 5;", "use kTypeTank"),
    ("game/a.cpp", "constexpr uint32_t kUnitTypeSlots = 28;", None),
    ("game/a.cpp", "static constexpr uint32_t kPipeKind = 15;", "use kKindPipe"),
    ("game/a.cpp", "constexpr uint8_t kHumanController = 1;", "use kControllerHuman"),
    ("game/a.cpp", "constexpr uint8_t kInvaderArmy = 5;", "use kArmyInvader"),
    ("game/a.cpp", "constexpr uint8_t kFlagsNaval = 0x20;", "use kDomainSea"),
    ("game/a.cpp", "constexpr uint32_t kTypeMech = kTypeHeavyFoot;", "use kTypeHeavyFoot itself"),
    ("game/a.cpp", "static constexpr int32_t kSteps[4][2] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };",
     "use kNeighboursUpLeftRightDown"),
    ("game/a.cpp", "const int32_t kOffsets[4][2] = {\n    { -1, 0 },\n    { 0, -1 },\n    { 1, 0 },\n    { 0, 1 } };",
     "use kNeighboursLeftUpRightDown"),
    ("game/a.cpp", "const int32_t dx[4] = { -1, 1, 0, 0 };", "offset list (dx or dy)"),
    ("game/a.cpp", "// constexpr uint32_t kTypeTank = 3;", None),
    ("game/a.cpp", "constexpr uint32_t kFactoryMoveFilesPerType = 6;", None),
    ("game/a.cpp", "constexpr uint32_t kMoveCostModes = 4;", None),
    ("game/a.cpp", "constexpr TileEffectKind kKindPipeSeam = 28;", None),
    ("game/a.cpp", "constexpr uint32_t kObjectMinicannon = 4;", None),
    ("game/a.cpp", "constexpr int32_t kPair[2][2] = { { 0, 1 }, { 1, 0 } };", None),
    ("tools/fixture_kit/a.h", "inline constexpr uint8_t kHuman = kControllerHuman;", None),
]


def self_test(ids):
    failures = 0
    for path, snippet, want in SELF_TEST:
        problems = []
        text = strip_comments(snippet)
        check_definitions(path, text, ids, problems)
        check_tables(path, text, problems)
        found = "\n".join(problems)
        if (want is None and problems) or (want is not None and want not in found):
            failures += 1
            print(f"self-test: {snippet!r}: wanted {want!r}, got {found!r}")
    return 1 if failures else 0


def main():
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    ids = header_ids(root)
    if "--self-test" in sys.argv[1:]:
        return self_test(ids)
    problems = []
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if not name.endswith(EXTENSIONS):
                    continue
                full = os.path.join(folder, name)
                path = os.path.relpath(full, root)
                if path == HEADER:
                    continue
                text = strip_comments(open(full, encoding="utf-8", errors="replace").read())
                check_definitions(path, text, ids, problems)
                check_tables(path, text, problems)
    for problem in problems:
        print(problem)
    sys.stdout.flush()
    if problems:
        print(f"{len(problems)} shared id(s) defined outside {HEADER}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
