#!/usr/bin/env python3
"""Checks the #include lines of the layered libraries against the layers.

The link check beside it (check_layers.py) sees only the symbols one library takes from another; a header read for
its types, constants or inline functions leaves no symbol behind. This check reads the sources instead. Each source
file that a CMake file lists in `add_game_library(...)` belongs to that library, and so does a header listed there (a
header of records alone, such as one in a subsystem's data layer that other subsystems read); any other header
belongs to the library of the source of the same name beside it, or, when it has none, to the library of its folder
(of the highest layer where the folder builds two). The layer of a library is the one check_layers.py gives it. The
check fails (exit 1) on

  path:line: includes HEADER (library, layer N) from LIBRARY (layer M): a higher layer
  path:line: includes HEADER (library) from LIBRARY: another subsystem's header
  path:line: includes HEADER from LIBRARY: a header of test support

A source may include the headers of its own folder, and of its own layer and the layers below it (a listed header,
which other folders read, only those of its own layer and below, in its folder too); in the subsystem layer, a
subsystem reaches another only through a hook table or a service struct, so it includes no other subsystem's header:
the record types that two subsystems share live in a lower layer that both include. The program layer's programs,
the tests, the tools, the fuzz targets and the benchmarks may include anything they link: their files are not read.
An include that names no file of the sources (a system or SDL header, a generated file) is left alone.

Usage: check_includes.py [SOURCE_DIR]
       check_includes.py [SOURCE_DIR] --self-test    the check on planted includes: each must fail it, or pass
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hooks"))
import check_layers  # noqa: E402  (the layer of each library)
import service_table  # noqa: E402  (the source tree and the libraries of its CMake files)

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
HEADER_EXTENSIONS = (".h", ".hpp", ".inc")
SOURCE_EXTENSIONS = (".cpp",) + HEADER_EXTENSIONS
# Folders of test support: the fixture kit is a library outside the layers, the tests' own headers are no library.
TEST_SUPPORT = ("tests/", "tools/fixture_kit/", "fuzz/", "bench/")

def layered(library):
    """True for a library of the game's layers (not the fixture kit, test or benchmark support)."""
    return not check_layers.EXCLUDED.match(library) and check_layers.layer_of(library) is not None


def describe(library):
    layer = check_layers.layer_of(library)
    return f"{library}, layer {layer} {check_layers.LAYER_NAMES[layer]}"


class Libraries:
    """The library of each source file and header of the tree."""

    def __init__(self, tree):
        _, _, self.source_library = service_table.cmake_targets(tree)
        # stem (path without extension) -> library, and folder -> its libraries.
        self.stem_library = {}
        self.folder_libraries = {}
        for source, library in self.source_library.items():
            self.stem_library.setdefault(os.path.splitext(source)[0], library)
            self.folder_libraries.setdefault(os.path.dirname(source), set()).add(library)

    def listed_header(self, path):
        """True for a header that a CMake file lists among its library's sources."""
        return path.endswith(HEADER_EXTENSIONS) and path in self.source_library

    def of(self, path):
        """The library a file belongs to, or None."""
        if path in self.source_library:
            return self.source_library[path]
        if not path.endswith(HEADER_EXTENSIONS):
            return None
        stem = os.path.splitext(path)[0]
        if stem in self.stem_library:
            return self.stem_library[stem]
        folder = self.folder_libraries.get(os.path.dirname(path))
        if not folder:
            return None
        return max(folder, key=lambda library: (check_layers.layer_of(library) or 0, library))


def resolve(files, path, name):
    """The file of the sources an include names: from the root, or beside the including file; None for another."""
    for candidate in (name, os.path.join(os.path.dirname(path), name)):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if candidate in files:
            return candidate
    return None


def fault(libraries, path, source_library, header):
    """Why a file of `source_library` must not include `header`, or None."""
    if os.path.dirname(header) == os.path.dirname(path) and not libraries.listed_header(path):
        return None  # the own folder; a listed header, which other folders read, keeps to its library's layers
    if header.startswith(TEST_SUPPORT):
        return f"includes {header} from {source_library}: a header of test support"
    header_library = libraries.of(header)
    if header_library is None or header_library == source_library or not layered(header_library):
        return None
    source_layer = check_layers.layer_of(source_library)
    header_layer = check_layers.layer_of(header_library)
    if header_layer > source_layer:
        return f"includes {header} ({describe(header_library)}) from {describe(source_library)}: a higher layer"
    if header_layer == source_layer == check_layers.SUBSYSTEM_LAYER:
        return f"includes {header} ({header_library}) from {source_library}: another subsystem's header"
    return None


def check(tree):
    """The faults of the tree: ["path:line: ..."]."""
    libraries = Libraries(tree)
    files = set(tree.files())
    problems = []
    for path in tree.files():
        if not path.endswith(SOURCE_EXTENSIONS):
            continue
        source_library = libraries.of(path)
        if source_library is None or not layered(source_library):
            continue
        text = tree.read(path)
        for match in INCLUDE.finditer(text):
            header = resolve(files, path, match.group(1))
            if header is None:
                continue
            why = fault(libraries, path, source_library, header)
            if why is not None:
                problems.append(f"{path}:{text.count(chr(10), 0, match.start()) + 1}: {why}")
    return problems


def with_include(text, *headers):
    """`text` with one include line per header after its first include (at its start without one)."""
    lines = "".join(f'#include "{header}"\n' for header in headers)
    first = INCLUDE.search(text)
    if first is None:
        return lines + text
    end = text.index("\n", first.start()) + 1
    return text[:end] + lines + text[end:]


def line_of(text, header):
    """The line of `text` that includes `header`."""
    return text.count("\n", 0, text.index(f'#include "{header}"')) + 1


def self_test(root):
    """The check passes on the sources as they are and on allowed includes, and fails on each planted fault."""
    base = service_table.Tree(root)

    def at(path, header):
        """path:line where with_include puts `header` into the file as it is."""
        return f"{path}:{line_of(with_include(base.read(path), header), header)}"

    keypad = "game/shell/base/keypad.cpp"
    roster = "game/battle_view/unit_roster.cpp"
    handheld = "game/shell/base/handheld_keys.h"
    corner = "game/battle_view/corner_data.cpp"
    main_loop = "game/program/main_loop.cpp"
    cpu_service = "game/ai/cpu_service.cpp"
    effects_cmake = "game/effects/CMakeLists.txt"
    records = "game/battle_view/projection_records.h"
    # The subsystems' headers whose records moved to a lower layer: read again, each fails.
    subsystem_headers = [
        (cpu_service, "game/effects/sprite_anim.h", "game_effects", "game_ai"),
        ("game/campaign/satellite.cpp", "game/effects/sprite_anim.h", "game_effects", "game_campaign"),
        ("game/campaign/campaign_screen.cpp", "game/saves/progress_image.h", "game_saves", "game_campaign"),
        ("game/cutscene/battle_camera.cpp", "game/battle_view/projection.h", "game_battle_view", "game_cutscene"),
        ("game/front/co_colours.cpp", "game/design/design_co_colours.h", "game_design", "game_front"),
        ("game/front/main_menu.cpp", "game/battle_view/menu_buttons.h", "game_battle_view", "game_front"),
    ]
    cases = [
        ("the sources as they are", {}, None),
        ("the base layer reading a header of the SDL port layer",
         {keypad: with_include(base.read(keypad), "game/port/sdl_window.h")},
         f"{at(keypad, 'game/port/sdl_window.h')}: includes game/port/sdl_window.h (shell_sdl, layer 6 subsystems) from "
         "kest_base, layer 2 base: "
         "a higher layer"),
        ("a base header reading a rules header",
         {handheld: with_include(base.read(handheld), "game/rules/battle_state.h")},
         f"{at(handheld, 'game/rules/battle_state.h')}: includes game/rules/battle_state.h (game_rules, layer 5 rules) from kest_base, layer 2 base: "
         "a higher layer"),
        ("a subsystem reading another subsystem's header",
         {roster: with_include(base.read(roster), "game/front/front_state.h")},
         f"{at(roster, 'game/front/front_state.h')}: includes game/front/front_state.h (game_front) from game_battle_view: another subsystem's "
         "header"),
        ("a subsystem reading a header of the SDL port layer",
         {roster: with_include(base.read(roster), "game/port/sdl_input.h")},
         f"{at(roster, 'game/port/sdl_input.h')}: includes game/port/sdl_input.h (shell_sdl) from game_battle_view: another subsystem's header"),
        ("a data library reading a header of the program",
         {corner: with_include(base.read(corner), "game/program/main_loop.h")},
         f"{at(corner, 'game/program/main_loop.h')}: includes game/program/main_loop.h (shell_main, layer 7 program) from game_battle_view_data, "
         "layer 4 data: a higher layer"),
        ("a record header left out of its data library's list (it falls to the folder's subsystem)",
         {effects_cmake: base.read(effects_cmake).replace("    sprite_record.h\n", "")},
         f"{cpu_service}:{line_of(base.read(cpu_service), 'game/effects/sprite_record.h')}: includes "
         "game/effects/sprite_record.h (game_effects) from game_ai: another subsystem's header"),
        ("a listed record header reading its folder's subsystem header",
         {records: with_include(base.read(records), "game/battle_view/projection.h")},
         f"{at(records, 'game/battle_view/projection.h')}: includes game/battle_view/projection.h (game_battle_view, layer 6 subsystems) from "
         "game_battle_view_data, layer 4 data: a higher layer"),
        ("game code reading a header of the fixture kit",
         {roster: with_include(base.read(roster), "tools/fixture_kit/bytes.h")},
         f"{at(roster, 'tools/fixture_kit/bytes.h')}: includes tools/fixture_kit/bytes.h from game_battle_view: a header of test support"),
        ("an include beside the file, without its folder",
         {keypad: with_include(base.read(keypad), "../../port/sdl_window.h")},
         f"{at(keypad, '../../port/sdl_window.h')}: includes game/port/sdl_window.h (shell_sdl, layer 6 subsystems) from "
         "kest_base"),
        # Allowed: lower layers, the own folder, the program over everything, tests over anything they link.
        ("a subsystem reading the rules and the base layer",
         {roster: with_include(base.read(roster), "game/rules/battle_state.h", "game/shell/base/handheld_keys.h")},
         None),
        ("a subsystem reading a record header of another folder's data library",
         {roster: with_include(base.read(roster), "game/effects/sprite_record.h", "game/saves/save_records.h")}, None),
        ("a data library reading a header of its own folder's subsystem",
         {corner: with_include(base.read(corner), "game/battle_view/view_common.h")}, None),
        ("the program reading every layer",
         {main_loop: with_include(base.read(main_loop), "game/port/sdl_window.h")}, None),
        ("a test reading the program",
         {"tests/game/shell/base/planted_test.cpp": '#include "game/program/main_loop.h"\n'}, None),
        ("a system header", {keypad: with_include(base.read(keypad), "SDL.h")}, None),
    ]
    cases += [
        (f"{path} reading {header}", {path: with_include(base.read(path), header)},
         f"{at(path, header)}: includes {header} ({owner}) from {library}: another subsystem's header")
        for path, header, owner, library in subsystem_headers
    ]
    failures = 0
    for name, planted, want in cases:
        found = "\n".join(check(service_table.Tree(root, planted)))
        if (want is None and found) or (want is not None and want not in found):
            failures += 1
            print(f"self-test: {name}: wanted {want!r}, got:\n{found}")
    print(f"check_includes self-test: {len(cases)} cases: {'FAILED' if failures else 'ok'}")
    return 1 if failures else 0


def main():
    args = sys.argv[1:]
    flags = [a for a in args if a.startswith("--")]
    plain = [a for a in args if not a.startswith("--")]
    unknown = [f for f in flags if f != "--self-test"]
    if unknown or len(plain) > 1:
        sys.exit(__doc__.split("Usage:")[1])
    root = os.path.abspath(plain[0] if plain else os.path.join(os.path.dirname(__file__), "..", ".."))
    if flags:
        return self_test(root)
    problems = check(service_table.Tree(root))
    for problem in problems:
        print(problem)
    print(f"check_includes: {'FAILED' if problems else 'ok'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
