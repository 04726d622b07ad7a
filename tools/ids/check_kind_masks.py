#!/usr/bin/env python3
"""Checks that a terrain kind is taken from a terrain attribute (kind in bits 0-4, owner above) only through
attribute_kind (game/shell/base/shared_ids.h), never by a mask of its own.

Scans the C++ sources (game/, tools/, tests/, bench/, fuzz/) and fails (exit 1) on

  - the shared mask kTerrainAttrKindMask used outside its header     (cell & kTerrainAttrKindMask)
  - a bare kind mask on a terrain attribute or kind                    (grid.terrain[cell] & 31u, attribute & 0x1F)

where the masked operand names a terrain, an attribute or a kind (terrain, attribute, kind among the words of its
names), naming file:line and the expression to write instead. Masks on colours, glyphs or other fields pass.
Comments and string literals are ignored.

Usage: check_kind_masks.py [SOURCE_DIR] [--self-test]

--self-test runs the check on built-in snippets (ones it must report and ones it must pass) instead of the sources.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_ids import read_source, source_files, strip_comments  # noqa: E402  (the id check's source walk)

HEADER = "game/shell/base/shared_ids.h"
# A mask that keeps the kind bits of an attribute: & 31, & 0x1F, & kTerrainAttrKindMask.
MASK = re.compile(r"&\s*(?:(?P<bare>31|0[xX]1[fF])[uU]?|(?P<shared>kTerrainAttrKindMask))(?![\w.])")
# Words of an operand's names that make it a terrain attribute or kind.
TERRAIN_WORDS = {"terrain", "attribute", "kind"}


def operand(line, end):
    """The operand that ends just before column end: names, members, calls and subscripts, walked backwards."""
    i = end
    while i > 0 and line[i - 1] == " ":
        i -= 1
    stop = i
    while i > 0:
        c = line[i - 1]
        if c in ")]":
            depth = 0
            while i > 0:
                i -= 1
                if line[i] in ")]":
                    depth += 1
                elif line[i] in "([":
                    depth -= 1
                    if depth == 0:
                        break
            continue
        if c.isalnum() or c in "_.":
            i -= 1
        elif line[i - 2:i] in ("->", "::"):
            i -= 2
        else:
            break
    return line[i:stop]


def words(text):
    """The lower-cased words of the names in text (snake_case and CamelCase split)."""
    found = set()
    for name in re.findall(r"[A-Za-z_]\w*", text):
        for part in name.split("_"):
            found.update(w.lower() for w in re.findall(r"[A-Z]?[a-z]+|[A-Z]+(?![a-z])", part))
    return found


def check(path, text, problems):
    if path.replace(os.sep, "/") == HEADER:
        return
    for number, line in enumerate(strip_comments(text).split("\n"), 1):
        for match in MASK.finditer(line):
            masked = operand(line, match.start())
            if match.group("shared") is None and not words(masked) & TERRAIN_WORDS:
                continue
            shown = masked or "..."
            problems.append(f"{path}:{number}: '{shown} {match.group(0)}' takes a terrain kind by a mask of its "
                            f"own; write attribute_kind({shown}) ({HEADER})")


# (path, snippet, the report the check must make, or None when it must pass).
SELF_TEST = [
    ("game/a.cpp", "const uint32_t kind = grid.terrain[cell] & 31u;", "write attribute_kind(grid.terrain[cell])"),
    ("game/a.cpp", "if ((attribute & 0x1F) == kKindHq)", "write attribute_kind(attribute)"),
    ("game/a.cpp", "return costs[kind & 31];", "write attribute_kind(kind)"),
    ("game/a.cpp", "x = table[state->map_grid_ptr->terrain[i] & 31u];", "attribute_kind(state->map_grid_ptr->terrain"),
    ("game/a.cpp", "const uint32_t k = cell & kTerrainAttrKindMask;", "write attribute_kind(cell)"),
    ("tools/fixture_kit/a.cpp", "k = attributeAt(x, y) & 31u;", "write attribute_kind(attributeAt(x, y))"),
    ("game/a.cpp", "const uint32_t kind = attribute_kind(grid.terrain[cell]);", None),
    ("game/a.cpp", "const uint32_t red = colour & 31u;", None),
    ("game/a.cpp", "v = matrices[(word >> kAttr1MatrixShift) & 31u];", None),
    ("game/a.cpp", "order = unit.computer_order & 0x1F;", None),
    ("game/a.cpp", "bits = kind & 310;", None),
    ("game/a.cpp", "// grid.terrain[cell] & 31u in a comment\nconst char* s = \"kind & 31\";", None),
    (HEADER, "return TerrainKind { attribute & kTerrainAttrKindMask };", None),
]


def self_test():
    failures = 0
    for path, snippet, want in SELF_TEST:
        problems = []
        check(path, snippet, problems)
        found = "\n".join(problems)
        if (want is None and problems) or (want is not None and want not in found):
            failures += 1
            print(f"self-test: {snippet!r}: wanted {want!r}, got {found!r}")
    return 1 if failures else 0


def main():
    args = [a for a in sys.argv[1:] if a != "--self-test"]
    if "--self-test" in sys.argv[1:]:
        return self_test()
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    problems = []
    for path, full in source_files(root):
        check(path.replace(os.sep, "/"), read_source(full), problems)
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} terrain kind mask(s) outside attribute_kind", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
