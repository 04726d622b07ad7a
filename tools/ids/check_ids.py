#!/usr/bin/env python3
"""Checks that the shared ids have one home: game/shell/base/shared_ids.h (where each id family is one type), and
game/shell/base/game_flag_ids.h for the game flags, and that the flag records are read through the flag module.

Scans the C++ sources (game/, tools/, tests/, bench/, fuzz/) and fails (exit 1) on

  - a constant of its own for a unit type      (kTypeTank, kUnitTypeTank, kFootType, kCarrierTypeA ... = 0..27)
  - a constant of its own for a terrain kind   (kKindShoal, kTerrainHq, kPipeKind ... = 0..31)
  - a constant of its own for a controller     (kControllerHuman, kHuman, kComputer ... = 0..2)
  - a constant of its own for an army          (kArmyInvader, kInvaderArmy, kLastArmy ... = 0..5)
  - a constant of its own for the domain bits  (kFlagsAir, kSeaBit ... = 0x07, 0x10, 0x20)
  - a four-neighbour offset table of its own   ({ { 0, -1 }, { 1, 0 }, ... } or dx/dy lists of -1, 0, 0, 1)
  - a game flag of its own                     (kFlagSkillsUnlockedAgain = 39, kShopFlagCos = 33, kRankAwardFirst = 61,
                                                a GameFlag constant made from a number: GameFlag{ 39 }, GameFlag_FromId(39))
  - a named flag written as a number           (GameFlag_FromId(39) outside the tests and the fixture kit)
  - a game flag named twice in its header      (two names for one number)
  - a front-end screen number of its own       (kRoomFrontScreen = 8, kFrontScreenSoundRoom = 15: use FRONT_DESIGN ...)
  - a raw read or write of the flag records   (gGameFlagsMid[8] & 0x80, gGameFlagsMid + 44, a pointer to them: read
                                                and write a flag through GameFlag_IsSet / GameFlag_Set and the flag
                                                block's bit sets through GameFlagRange_*), outside the flag module
                                                (game/shell/runtime/game_records.*, game/campaign/game_flags.*), the
                                                saves (game/saves/, whose serialisers store the blocks) and the tests;
                                                a whole-block copy (memcpy / memset / memcmp of the whole block, its
                                                size a sizeof or kGameFlagsMidSize / kGameFlagsHighSize) stays
  - an id family's type defined again          (using UnitType = uint32_t; struct TerrainKind ...: the families
                                                UnitType, TerrainKind, PlayerController and UnitDomain are defined
                                                once, in the header, each once)
  - an id of a family held in a plain integer  (constexpr uint32_t kRailKind = kTypeRareraderu: declare it UnitType,
                                                so that the compiler refuses it where another family is expected;
                                                in the header, a kType/kKind/kController/kDomain constant declared
                                                with an integer type instead of its family's type)

naming file:line and the header's constant or table to use instead. A constant whose value is a header id (an
alias) is reported as well, outside the fixture kit's picture alphabet and the tests: use the header's name.
Comments and string literals are ignored.

Usage: check_ids.py [SOURCE_DIR] [--self-test]

--self-test runs the check on built-in snippets (ones it must report and ones it must pass) instead of the sources.
"""

import os
import re
import stat
import sys

HEADER = os.path.join("game", "shell", "base", "shared_ids.h")
FLAG_HEADER = os.path.join("game", "shell", "base", "game_flag_ids.h")
SCREEN_HEADER = os.path.join("game", "shell", "base", "front_screen_ids.h")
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
# The id families of the header: the type of each and the prefix of its constants.
FAMILIES = {"UnitType": "kType", "TerrainKind": "kKind", "PlayerController": "kController", "UnitDomain": "kDomain"}
FAMILY_TYPES = "|".join(FAMILIES)
# A constant of an integer type or of a family: constexpr uint32_t kName = 5; constexpr UnitType kName{ 5 };
# constexpr UnitType kName = UnitType{ 5 };
DEFINITION = re.compile(
    r"\b(?:constexpr|const)\s+(?:(?:static|inline|const|constexpr)\s+)*(?P<type>" + INTEGER_TYPES + "|"
    + FAMILY_TYPES + r")\s+(?P<name>k[A-Z]\w*)\s*(?:=\s*(?:(?:" + FAMILY_TYPES + r")\s*[{(]\s*)?|\{\s*)"
    r"(?P<value>[^;{}(),]+?)\s*[;})]"
)
# A family's type defined: struct UnitType ..., class TerrainKind ..., using UnitDomain = ..., enum PlayerController.
FAMILY_TYPE_DEFINITION = re.compile(
    r"\b(?:struct|class|enum(?:\s+class)?|using)\s+(?P<name>" + FAMILY_TYPES + r"|IdFamily)\s*(?=\{|=|:(?!:)|$)", re.M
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


def source_files(root):
    """The scanned C++ sources as (path from root, full path), folders and names in order; hidden folders and anything
    but a regular file (a link, a FIFO) are left out."""
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                full = os.path.join(folder, name)
                if name.endswith(EXTENSIONS) and stat.S_ISREG(os.lstat(full).st_mode):
                    yield os.path.relpath(full, root), full


def read_source(full):
    with open(full, encoding="utf-8", errors="replace") as source:
        return source.read()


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


def family_of(name):
    """The family type of a header constant's name (kTypeFoot -> UnitType), or None."""
    for family, prefix in FAMILIES.items():
        if re.fullmatch(prefix + r"[A-Z]\w*", name) and not re.search(r"(Count|Slots|Mask)$", name):
            return family
    return None


def check_family_header(text, problems):
    """In the header: each family type defined once, and each family constant declared with its family's type."""
    defined = {}
    for match in FAMILY_TYPE_DEFINITION.finditer(text):
        name = match.group("name")
        line = text.count("\n", 0, match.start("name")) + 1
        if name in defined:
            problems.append(f"{HEADER}:{line}: id family {name} is defined a second time (first at line "
                            f"{defined[name]}); one type per family")
        defined.setdefault(name, line)
    for match in DEFINITION.finditer(text):
        name, declared = match.group("name"), match.group("type")
        family = family_of(name)
        if family is not None and declared != family:
            line = text.count("\n", 0, match.start("name")) + 1
            problems.append(f"{HEADER}:{line}: {name} is declared {declared}; declare it {family}, so that the "
                            f"compiler refuses it where another family is expected")


def check_family_types(path, text, ids, problems):
    """Outside the header: a family type defined again, or a header id of a family held in a plain integer."""
    for match in FAMILY_TYPE_DEFINITION.finditer(text):
        line = text.count("\n", 0, match.start("name")) + 1
        problems.append(f"{path}:{line}: id family {match.group('name')} defined here; it is defined once, in "
                        f"{HEADER}")
    if path.replace(os.sep, "/").startswith(ALIASES_ALLOWED):
        return
    for match in DEFINITION.finditer(text):
        value, declared = match.group("value").strip(), match.group("type")
        family = family_of(value) if value in ids else None
        if family is not None and declared != family:
            line = text.count("\n", 0, match.start("name")) + 1
            problems.append(f"{path}:{line}: {match.group('name')} = {value} is declared {declared}; declare it "
                            f"{family}, so that the compiler refuses it where another family is expected")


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


# The category of a constant declared with a family's type, whatever its name.
FAMILY_CATEGORY = {"UnitType": "unit type", "TerrainKind": "terrain kind", "PlayerController": "controller",
                   "UnitDomain": "domain bits"}


def check_definitions(path, text, ids, problems):
    for match in DEFINITION.finditer(text):
        name, value = match.group("name"), match.group("value").strip()
        line = text.count("\n", 0, match.start("name")) + 1
        ws = words(name)
        named = category(name, ws)
        kind = FAMILY_CATEGORY.get(match.group("type")) or named
        if kind is None:
            continue
        low, high, prefixes = RANGES[kind]
        number = integer(value)
        if number is not None:
            if not low <= number <= high or (kind == "domain bits" and number not in (0x07, 0x10, 0x20)):
                continue
            instead = header_name(ids, prefixes, number, name) or "a constant added to " + HEADER
            problems.append(f"{path}:{line}: {kind} {name} = {value} defined here; use {instead} from {HEADER}")
        elif named is not None and value in ids and not path.replace(os.sep, "/").startswith(ALIASES_ALLOWED):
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


# --- Game flags ------------------------------------------------------------------------------------------------------

FLAG_COUNT = 159
# A flag constant of the header: inline constexpr GameFlag kFlagName = GameFlag{ 39 };
FLAG_DEFINITION = re.compile(
    r"\b(?:constexpr|const)\s+(?:(?:static|inline|const|constexpr)\s+)*(?:::)?GameFlag\s+(?P<name>k[A-Z]\w*)\s*"
    r"(?P<array>\[[^\]]*\])?\s*=\s*(?P<value>[^;]+?)\s*;"
)
# A flag made from a number: GameFlag{ 39 }, GameFlag(39), GameFlag_FromId(39), static_cast<GameFlag>(39).
FLAG_FROM_NUMBER = re.compile(
    r"\b(?:GameFlag\s*[{(]|GameFlag_FromId\s*\(|static_cast\s*<\s*GameFlag\s*>\s*\()\s*(?P<number>\d+)[uU]?\s*[})]"
)
# Words of a constant name that make a number a game flag (the progress the flag records or what it opens).
FLAG_WORDS = {
    "unlocked", "unlock", "cleared", "clear", "open", "opened", "seen", "bought", "skills", "skill", "campaign",
    "gallery", "sound", "room", "shop", "survival", "lab", "rank", "wall", "credits", "hard", "normal", "difficulty",
    "wallpaper", "gate", "story", "mark", "combat", "cm", "gated", "late", "all", "map", "award", "awards",
}
# Name endings of a number that is a place or a size in a flag block, not a flag.
FLAG_NOT_SUFFIX = re.compile(r"(At|Byte|Bytes|Bit|Bits|Mask|Shift|Size|Count|Rows|Offset|Hp|Frames)$")
# A table of integers: constexpr uint32_t kName[3] = { 47, 49, 48 };
INTEGER_TABLE = re.compile(
    r"\b(?:constexpr|const)\s+(?:(?:static|inline|const|constexpr)\s+)*" + INTEGER_TYPES + r"\s+"
    r"(?P<name>k[A-Z]\w*)\s*\[[^\]]*\]\s*=\s*\{(?P<values>[^{};]*)\}"
)
# Folders whose constants may name a mission mark (0..31) for a script they write: the fixture kit and the tests.
MARKS_ALLOWED = ALIASES_ALLOWED


def flag_header_ids(root, text=None, problems=None):
    """The flag header's constants: name -> number (None for an array or a name of another flag). A number named
    twice is a problem."""
    if text is None:
        text = strip_comments(open(os.path.join(root, FLAG_HEADER), encoding="utf-8").read())
    ids, by_number = {}, {}
    for match in FLAG_DEFINITION.finditer(text):
        name, value = match.group("name"), match.group("value")
        number = FLAG_FROM_NUMBER.fullmatch(value.strip())
        ids[name] = int(number.group("number")) if number and not match.group("array") else None
        if ids[name] is None:
            continue
        line = text.count("\n", 0, match.start("name")) + 1
        if ids[name] in by_number and problems is not None:
            problems.append(f"{FLAG_HEADER}:{line}: game flag {name} = {ids[name]} is already named "
                            f"{by_number[ids[name]]}; one name per flag")
        by_number.setdefault(ids[name], name)
    return ids


def flag_name(flags, number):
    names = [n for n, v in flags.items() if v == number]
    return names[0] if names else None


def is_flag_name(name, ws):
    if FLAG_NOT_SUFFIX.search(name):
        return False
    if not any(w in ("flag", "flags", "award", "awards") for w in ws):
        return False
    return any(w in FLAG_WORDS for w in ws)


def check_flags(path, text, flags, problems):
    unix = path.replace(os.sep, "/")
    header_ref = FLAG_HEADER.replace(os.sep, "/")
    for match in FLAG_DEFINITION.finditer(text):
        name, value = match.group("name"), match.group("value").strip()
        line = text.count("\n", 0, match.start("name")) + 1
        numbers = [int(m.group("number")) for m in FLAG_FROM_NUMBER.finditer(value)]
        if numbers:
            named = [flag_name(flags, n) or f"a flag added to {header_ref}" for n in numbers]
            problems.append(f"{path}:{line}: game flag {name} = {value} defined here; use "
                            f"{', '.join(named)} from {header_ref}")
        elif value in flags:
            problems.append(f"{path}:{line}: game flag {name} = {value} renames a game flag; use {value} itself")
    for match in DEFINITION.finditer(text):
        name, value = match.group("name"), match.group("value").strip()
        if not re.fullmatch(r"\d+[uU]?", value) or not is_flag_name(name, words(name)):
            continue
        number = integer(value)
        if number >= FLAG_COUNT or (number < 32 and unix.startswith(MARKS_ALLOWED)):
            continue
        line = text.count("\n", 0, match.start("name")) + 1
        instead = flag_name(flags, number) or f"a flag added to {header_ref}"
        problems.append(f"{path}:{line}: game flag {name} = {value} defined here; use {instead} from {header_ref}")
    for match in INTEGER_TABLE.finditer(text):
        name = match.group("name")
        values = [v.strip() for v in match.group("values").split(",") if v.strip()]
        if not values or not all(re.fullmatch(r"\d+[uU]?", v) for v in values) or not is_flag_name(name, words(name)):
            continue
        numbers = [integer(v) for v in values]
        if any(n >= FLAG_COUNT for n in numbers) or (max(numbers) < 32 and unix.startswith(MARKS_ALLOWED)):
            continue
        line = text.count("\n", 0, match.start("name")) + 1
        named = [flag_name(flags, n) or f"a flag added to {header_ref}" for n in numbers]
        problems.append(f"{path}:{line}: game flags {name} = {{ {', '.join(values)} }} defined here; use "
                        f"{', '.join(named)} from {header_ref}")
    if unix.startswith(ALIASES_ALLOWED):
        return
    for match in FLAG_FROM_NUMBER.finditer(text):
        number = int(match.group("number"))
        named = flag_name(flags, number)
        if named is None:
            continue
        line = text.count("\n", 0, match.start()) + 1
        if any(m.start() <= match.start() < m.end() for m in FLAG_DEFINITION.finditer(text)):
            continue
        problems.append(f"{path}:{line}: game flag {number} written as a number; use {named} from {header_ref}")


# --- Front-end screens -----------------------------------------------------------------------------------------------

SCREEN_ENUMERATOR = re.compile(r"\b(?P<name>FRONT_[A-Z_]+)\s*=\s*(?P<value>\d+)")


def screen_header_ids(root):
    """The screen header's enumerators: number -> name."""
    text = strip_comments(open(os.path.join(root, SCREEN_HEADER), encoding="utf-8").read())
    return {int(m.group("value")): m.group("name") for m in SCREEN_ENUMERATOR.finditer(text)}


def check_screens(path, text, screens, problems):
    header_ref = SCREEN_HEADER.replace(os.sep, "/")
    for match in DEFINITION.finditer(text):
        name, value = match.group("name"), match.group("value").strip()
        ws = words(name)
        if "screen" not in ws or not ({"front", "room", "menu"} & set(ws)) or not re.fullmatch(r"\d+[uU]?", value):
            continue
        number = integer(value)
        if number not in screens:
            continue
        line = text.count("\n", 0, match.start("name")) + 1
        problems.append(f"{path}:{line}: front-end screen {name} = {value} defined here; use {screens[number]} "
                        f"from {header_ref}")
    for match in SCREEN_ENUMERATOR.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        problems.append(f"{path}:{line}: front-end screen {match.group('name')} defined here; it belongs in "
                        f"{header_ref}")


# --- Raw reads and writes of the flag records ------------------------------------------------------------------------

# The flag records: gGameFlagsLow (flags 0..31), gGameFlagsMid (the flag block: flags 32..94 and the bit sets of
# game_flag_ids.h) and gGameFlagsHigh (flags 95..158).
RAW_FLAG_BLOCK = re.compile(r"\bgGameFlags(?:Low|Mid|High)\b")
# Where the records may be named freely: the flag module, the saves (their records and serialisers) and the tests,
# which arrange and pin the stored bytes.
RAW_FLAGS_ALLOWED = ("game/saves/", "game/shell/runtime/game_records.", "game/campaign/game_flags.", "tests/")
# The calls that may take a whole block, and the sizes that make the copy whole.
WHOLE_BLOCK_CALLS = {"memcpy", "memmove", "memset", "memcmp"}
WHOLE_BLOCK_SIZE = re.compile(r"sizeof\s*\(.*\)|kGameFlags(?:Mid|High)Size", re.S)
RAW_FLAG_ADVICE = ("read and write a flag through GameFlag_IsSet / GameFlag_Set and the flag block's bit sets "
                   "through GameFlagRange_* (game/saves/game_flag_ranges.h, names in "
                   + FLAG_HEADER.replace(os.sep, "/") + "); only a whole-block copy may name the block")


def call_arguments(text, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren, as (start, end) offsets, or None when the
    call is not closed."""
    depth, start, arguments = 0, open_paren + 1, []
    for at in range(open_paren, len(text)):
        char = text[at]
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                arguments.append((start, at))
                return arguments
        elif char == "," and depth == 1:
            arguments.append((start, at))
            start = at + 1
    return None


def enclosing_call(text, at):
    """The name of the call around offset `at` and the offset of its '(', or (None, None)."""
    depth = 0
    for back in range(at - 1, -1, -1):
        char = text[back]
        if char in ")]}":
            depth += 1
        elif char in "([{":
            if depth == 0:
                if char != "(":
                    return None, None
                name = re.search(r"([A-Za-z_]\w*)\s*$", text[:back])
                return (name.group(1) if name else None), back
            depth -= 1
        elif char == ";" and depth == 0:
            return None, None
    return None, None


def whole_block_use(text, start, end):
    """True when the block named at [start, end) (its object path included) is inside a sizeof or is a whole argument
    of a block copy whose size is a sizeof or the block's size."""
    name, open_paren = enclosing_call(text, start)
    if name is None:
        return False
    arguments = call_arguments(text, open_paren)
    if arguments is None:
        return False
    if name == "sizeof":
        return True
    if name not in WHOLE_BLOCK_CALLS or len(arguments) != 3:
        return False
    size = text[arguments[2][0]:arguments[2][1]].strip()
    if not WHOLE_BLOCK_SIZE.fullmatch(size):
        return False
    return any(text[a:b].strip() == text[start:end].strip() for a, b in arguments[:2])


def check_raw_flags(path, text, problems):
    """Outside the flag module, the saves and the tests: a flag record named other than in a whole-block copy."""
    if path.replace(os.sep, "/").startswith(RAW_FLAGS_ALLOWED):
        return
    for match in RAW_FLAG_BLOCK.finditer(text):
        # The object path before the name: save_records_state.gGameFlagsMid, state->gGameFlagsLow, ::gGameFlagsHigh.
        start = match.start()
        while True:
            before = re.search(r"(?:[A-Za-z_]\w*\s*(?:\.|->|::)|::)\s*$", text[:start])
            if before is None:
                break
            start = before.start()
        after = text[match.end():].lstrip()
        if not after.startswith("[") and whole_block_use(text, start, match.end()):
            continue
        what = "element read or write" if after.startswith("[") else "raw use"
        line = text.count("\n", 0, match.start()) + 1
        problems.append(f"{path}:{line}: {what} of {match.group(0)} outside the flag module; {RAW_FLAG_ADVICE}")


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
    # Game flags.
    ("game/a.cpp", "constexpr uint32_t kFlagSkillsUnlockedAgain = 39;", "use kFlagSkillsUnlocked"),
    ("game/a.cpp", "inline constexpr GameFlag kFlagSkillsUnlockedAgain = GameFlag{ 39 };", "use kFlagSkillsUnlocked"),
    ("game/a.cpp", "constexpr uint32_t kShopFlagCos = 33;", "use kFlagNormalCampaignCleared"),
    ("game/a.cpp", "constexpr uint32_t kRankAwardFirst = 61;", "use kFlagRankWall1Unlocked"),
    ("game/a.cpp", "constexpr uint32_t kStoryFlagMarkA = 0;", "use kFlagMissionMark0"),
    ("game/a.cpp", "constexpr uint32_t kSurvivalHardFlag[3] = { 47, 49, 48 };",
     "use kFlagSurvivalHardTimeUnlocked, kFlagSurvivalHardFundsUnlocked, kFlagSurvivalHardTurnsUnlocked"),
    ("game/a.cpp", "constexpr uint32_t kGalleryRankFlags[3] = { 61, 62, 34 };",
     "use kFlagRankWall1Unlocked, kFlagRankWall2Unlocked, kFlagHardCampaignCleared"),
    ("game/a.cpp", "constexpr uint32_t kShopGateBytes[3] = { 8, 9, 10 };", None),
    ("game/a.cpp", "constexpr GameFlag kHardFlags[3] = { GameFlag{ 47 }, GameFlag{ 49 }, GameFlag{ 48 } };",
     "use kFlagSurvivalHardTimeUnlocked, kFlagSurvivalHardFundsUnlocked, kFlagSurvivalHardTurnsUnlocked"),
    ("game/a.cpp", "constexpr GameFlag kSkills = kFlagSkillsUnlocked;", "renames a game flag"),
    ("game/a.cpp", "if (GameFlag_IsSet(GameFlag_FromId(39)) != 0)", "game flag 39 written as a number; use kFlagSkillsUnlocked"),
    ("game/a.cpp", "constexpr GameFlag kLabs[3] = { kFlagLab25Open, kFlagLab26Open, kFlagLab27Open };", None),
    ("game/a.cpp", "GameFlag_Set(GameFlag_FromId(record.argument), 1);", None),
    ("game/a.cpp", "constexpr uint32_t kFlagUp = 8;", None),
    ("game/a.cpp", "constexpr uint32_t kVersusMapFlagsAt = 52;", None),
    ("game/a.cpp", "constexpr uint32_t kGameFlags = 8;", None),
    ("game/a.cpp", "constexpr uint8_t kFlagHidden = 1u << 5;", None),
    ("tools/fixture_kit/a.h", "static constexpr uint8_t kMissionDialogueFlag = 21;", None),
    ("tests/a.cpp", "GameFlag_Set(GameFlag_FromId(39), 1);", None),
    # Front-end screens.
    ("game/a.cpp", "constexpr int32_t kRoomFrontScreen = 8;", "use FRONT_DESIGN"),
    ("game/a.h", "inline constexpr int32_t kFrontScreenSoundRoom = 15;", "use FRONT_SOUND_ROOM"),
    ("game/a.h", "enum Screen : uint32_t { FRONT_TITLE = 0 };", "FRONT_TITLE defined here"),
    ("game/a.cpp", "constexpr int32_t kRoomScreenWidth = 256;", None),
    ("game/a.cpp", "constexpr uint32_t kScreenLines = 7;", None),
    # Id families.
    ("game/a.cpp", "constexpr UnitType kTank{ 5 };", "use kTypeTank"),
    ("game/a.cpp", "constexpr TerrainKind kPipeKind = TerrainKind{ 15 };", "use kKindPipe"),
    ("game/a.cpp", "constexpr uint32_t kRailKind = kTypeRareraderu;", "kRailKind = kTypeRareraderu is declared "
     "uint32_t; declare it UnitType"),
    ("game/a.cpp", "constexpr uint8_t kSeat = kControllerHuman;", "declare it PlayerController"),
    ("game/a.cpp", "constexpr UnitType kRailKind = kTypeRareraderu;", None),
    ("game/a.cpp", "constexpr uint32_t kSlots = kUnitTypeSlots;", None),
    ("game/a.h", "using UnitType = uint32_t;", "id family UnitType defined here"),
    ("game/a.h", "struct TerrainKind {\n    uint32_t value;\n};", "id family TerrainKind defined here"),
    ("game/a.h", "using DomainBits = uint8_t;", None),
    ("game/a.cpp", "UnitType type{ unit.type };", None),
    # Raw reads and writes of the flag records.
    ("game/front/a.cpp", "case 17: return (save_records_state.gGameFlagsMid[8] & 0x80) != 0;",
     "a.cpp:1: element read or write of gGameFlagsMid outside the flag module"),
    ("game/design/a.cpp", "return ((save_records_state.gGameFlagsMid[48 + co / 8] >> (co % 8)) & 1u) != 0;",
     "element read or write of gGameFlagsMid"),
    ("game/modes/a.cpp", "game_records.gGameFlagsLow[0] |= 1;", "element read or write of gGameFlagsLow"),
    ("game/a.cpp", "x = state->gGameFlagsHigh [1];", "element read or write of gGameFlagsHigh"),
    ("game/front/a.cpp", "return std::all_of(save_records_state.gGameFlagsMid + 44,\n"
     "    save_records_state.gGameFlagsMid + 48, [](uint8_t b) { return b == 0; });",
     "a.cpp:2: raw use of gGameFlagsMid"),
    ("game/front/a.cpp", "std::memcpy(save_records_state.gGameFlagsMid + 44, kEveryCo, 4);",
     "raw use of gGameFlagsMid"),
    ("game/front/a.cpp", "std::memcpy(copy, save_records_state.gGameFlagsMid, 4);", "raw use of gGameFlagsMid"),
    ("game/front/a.cpp", "std::memcpy(copy, save_records_state.gGameFlagsMid, sizeof(copy) - 2);",
     "raw use of gGameFlagsMid"),
    ("game/front/a.cpp", "uint8_t* flags = save_records_state.gGameFlagsMid;", "raw use of gGameFlagsMid"),
    ("game/front/a.cpp", "set_bits(save_records_state.gGameFlagsMid, 44, 4);", "raw use of gGameFlagsMid"),
    ("bench/a.cpp", "auto& low = game_records.gGameFlagsLow;", "raw use of gGameFlagsLow"),
    ("game/modes/a.cpp", "std::memcpy(d.original_flags, save_records_state.gGameFlagsMid, sizeof(d.original_flags));",
     None),
    ("game/modes/a.cpp", "std::memcpy(game_records.gGameFlagsLow, d.original_low, sizeof(d.original_low));", None),
    ("game/front/a.cpp", "std::memset(save_records_state.gGameFlagsMid, 0, kGameFlagsMidSize);", None),
    ("game/front/a.cpp", "static_assert(sizeof(game_records.gGameFlagsLow) == 4);", None),
    ("game/front/a.cpp", "// the shop's gate reads gGameFlagsMid[8] & 0x80", None),
    ("game/front/a.cpp", "return GameFlagRange_IsSet(kFlagsCoUnlocked, co);", None),
    ("game/saves/a.cpp", "image[kFlagBlock + 3] = save_records_state.gGameFlagsMid[3];", None),
    ("game/shell/runtime/game_records.cpp", "std::memset(game_records.gGameFlagsLow, 0, 4);", None),
    ("tests/game/front/a.cpp", "save_records_state.gGameFlagsMid[48] = 0xFF;", None),
]
# The flag header with a flag named a second time, for --self-test: the check must report it.
PLANTED_HEADER_FLAG = "inline constexpr GameFlag kFlagSkillsUnlockedAgain = GameFlag{ 39 };\n"
# The shared-id header with a family constant in a plain integer and with a family type defined twice, for
# --self-test: (the text replaced, its replacement, the report the check must make).
PLANTED_HEADER_FAMILY = [
    ("inline constexpr TerrainKind kKindPlain { 1 };", "inline constexpr uint32_t kKindPlain = 1;",
     "kKindPlain is declared uint32_t; declare it TerrainKind"),
    ("inline constexpr PlayerController kControllerHuman { 1 };", "inline constexpr uint8_t kControllerHuman = 1;",
     "kControllerHuman is declared uint8_t; declare it PlayerController"),
    ("#pragma once\n", "#pragma once\nusing UnitType = uint32_t;\n", "id family UnitType is defined a second time"),
]


def self_test(root, ids, flags, screens):
    failures = 0
    for path, snippet, want in SELF_TEST:
        problems = []
        text = strip_comments(snippet)
        check_definitions(path, text, ids, problems)
        check_tables(path, text, problems)
        check_flags(path, text, flags, problems)
        check_screens(path, text, screens, problems)
        check_family_types(path, text, ids, problems)
        check_raw_flags(path, text, problems)
        found = "\n".join(problems)
        if (want is None and problems) or (want is not None and want not in found):
            failures += 1
            print(f"self-test: {snippet!r}: wanted {want!r}, got {found!r}")
    header = strip_comments(open(os.path.join(root, HEADER), encoding="utf-8").read())
    for old, new, want in [(None, None, None)] + PLANTED_HEADER_FAMILY:
        problems = []
        if old is not None and old not in header:
            failures += 1
            print(f"self-test: {HEADER} has no {old!r} to plant a mistake in")
            continue
        check_family_header(header if old is None else header.replace(old, new, 1), problems)
        found = "\n".join(problems)
        if (want is None and problems) or (want is not None and want not in found):
            failures += 1
            print(f"self-test: {HEADER}{' with ' + repr(new) if new else ''}: wanted {want!r}, got {found!r}")
    header = strip_comments(open(os.path.join(root, FLAG_HEADER), encoding="utf-8").read())
    for text, want in ((header, None), (header + PLANTED_HEADER_FLAG,
                                        "kFlagSkillsUnlockedAgain = 39 is already named kFlagSkillsUnlocked")):
        problems = []
        flag_header_ids(root, text, problems)
        found = "\n".join(problems)
        if (want is None and problems) or (want is not None and want not in found):
            failures += 1
            print(f"self-test: {FLAG_HEADER}{' with a planted flag' if want else ''}: wanted {want!r}, got {found!r}")
    return 1 if failures else 0


def main():
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    ids = header_ids(root)
    problems = []
    flags = flag_header_ids(root, problems=problems)
    screens = screen_header_ids(root)
    check_family_header(strip_comments(open(os.path.join(root, HEADER), encoding="utf-8").read()), problems)
    if "--self-test" in sys.argv[1:]:
        return self_test(root, ids, flags, screens)
    for path, full in source_files(root):
        if path in (HEADER, FLAG_HEADER, SCREEN_HEADER):
            continue
        text = strip_comments(read_source(full))
        check_definitions(path, text, ids, problems)
        check_tables(path, text, problems)
        check_flags(path, text, flags, problems)
        check_screens(path, text, screens, problems)
        check_family_types(path, text, ids, problems)
        check_raw_flags(path, text, problems)
    for problem in problems:
        print(problem)
    sys.stdout.flush()
    if problems:
        print(f"{len(problems)} problem(s): shared ids defined outside {HEADER}, {FLAG_HEADER} or {SCREEN_HEADER}, "
              f"or flag records read or written raw", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
