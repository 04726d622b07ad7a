#!/usr/bin/env python3
"""Cases of check_resets.py: which namespace-scope declarations count as mutable state, and which files fail."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_resets  # noqa: E402

# (name, source, the lines of mutable state found)
STATE_CASES = [
    ("global", "int gCount = 0;\n", [1]),
    ("array", "uint8_t gSent[64];\n", [1]),
    ("array_sized_by_an_expression", "Entry gBindings[kCount + 1];\nuint8_t gRaw[sizeof(Entry) * 2] = {};\n", [1, 2]),
    ("file_static", "static int count;\n", [1]),
    ("anonymous_namespace", "namespace {\n\nint count = 0;\n}\n", [3]),
    ("named_namespace", "namespace rules {\nFoo foo {};\n}\n", [2]),
    ("brace_initialised", "Table table = {\n    1,\n    2,\n};\n", [1]),
    ("function_pointer", "int (*gScore)() = nullptr;\n", [1]),
    ("class_static_member", "int Foo::count = 0;\n", [1]),
    ("after_a_function", "int f()\n{\n    return 1;\n}\nint later = 0;\n", [5]),
    ("after_a_reset_macro", "KEST_MODULE_RESET(Rules, reset)\nint later;\n", [2]),
    ("const", "const int kCount = 3;\n", []),
    ("constexpr", "constexpr uint32_t kSize = 4;\nstatic constexpr int kTwo = 2;\n", []),
    ("const_table", "const Entry kTable[] = {\n    { 1, 2 },\n};\n", []),
    ("pointer_to_const", "const char* gMessage = \"\";\nstatic const uint8_t* gTiles[4];\n", [1, 2]),
    ("const_pointer", "const char* const kName = \"a\";\nuint8_t* const kAt = nullptr;\n", []),
    ("reference", "BattleState& state = other;\n", []),
    ("extern_declaration", "extern int gCount;\n", []),
    ("function_declaration", "int f(int x);\nvoid g();\n", []),
    ("function_with_a_function_pointer_parameter", "int bind(void (*sound)(int on));\n", []),
    ("function_local_static", "int f()\n{\n    static int calls = 0;\n    return ++calls;\n}\n", []),
    ("class_body", "struct Foo {\n    int count = 0;\n};\n", []),
    ("enum", "enum class Kind : uint8_t { A, B };\n", []),
    ("using", "using Handler = int (*)();\n", []),
    ("comment_and_string", '// int gone = 0;\nconst char* f() { return "int x = 0;"; }\n', []),
    ("macro_body", "#define DEFINE(x) \\\n    int x = 0;\n", []),
]

# The record list of the macro cases: X(prefix, name, kind, bytes) once per table.
TABLE_LIST = "#define TABLES(X) \\\n    X(Tile, a, Bytes, 4) \\\n    X(Tile, b, Script, 16)\n"
TABLE_KINDS = "#define TABLE_Bytes(symbol, bytes) uint8_t symbol[bytes]\n" \
    "#define TABLE_Script(symbol, bytes) Command symbol[(bytes) / 8]\n"

# (name, source, (line, declaration) of each mutable variable found): the variables that macro calls define.
MACRO_CASES = [
    ("record_list", TABLE_LIST + "#define DEFINE(prefix, name, kind, bytes) uint8_t prefix##_##name[bytes];\n"
     "TABLES(DEFINE)\n#undef DEFINE\n", [(5, "uint8_t Tile_a[4]"), (5, "uint8_t Tile_b[16]")]),
    ("record_list_through_a_macro_per_kind", TABLE_LIST + TABLE_KINDS +
     "#define DEFINE(prefix, name, kind, bytes) TABLE_##kind(prefix##_##name, bytes);\nTABLES(DEFINE)\n",
     [(7, "uint8_t Tile_a[4]"), (7, "Command Tile_b[(16) / 8]")]),
    ("declarations", TABLE_LIST + "#define DECLARE(prefix, name, kind, bytes) extern uint8_t prefix##_##name[bytes];\n"
     "TABLES(DECLARE)\n", []),
    ("const_tables", TABLE_LIST + "#define DEFINE(prefix, name, kind, bytes) const uint8_t name[bytes] = {};\n"
     "TABLES(DEFINE)\n", []),
    ("list_inside_a_record", TABLE_LIST + "#define FIELD(prefix, name, kind, bytes) uint8_t name[bytes];\n"
     "struct Tables {\n    TABLES(FIELD)\n};\n", []),
    ("list_inside_an_initialiser", TABLE_LIST + "#define ENTRY(prefix, name, kind, bytes) { #name, bytes },\n"
     "const Entry kEntries[] = { TABLES(ENTRY) };\n", []),
    ("call_over_two_lines_then_a_global", TABLE_LIST + "#define DEFINE(prefix, name, kind, bytes) int name;\n"
     "TABLES(\n    DEFINE)\nint later;\n", [(5, "int a"), (5, "int b"), (7, "int later")]),
    ("macro_defining_functions", "#define FUNCTION(name) \\\n    int name() { static int calls; return ++calls; }\n"
     "FUNCTION(f)\nFUNCTION(g)\nint later;\n", [(5, "int later")]),
    ("namespace_in_an_expansion", "#define IN_NAMESPACE(name) namespace { int name; }\nIN_NAMESPACE(hidden)\n",
     [(2, "int hidden")]),
    ("variadic", "#define DEFINE_ALL(type, ...) type __VA_ARGS__;\nDEFINE_ALL(int, a, b)\n", [(2, "int a, b")]),
    ("undefined_before_the_call", "#define DEFINE(name) int name;\n#undef DEFINE\nDEFINE(x)\nint later;\n",
     [(4, "int later")]),
    ("reset_registration_read_as_written",
     "#define KEST_MODULE_RESET(layer, function) namespace { Registration kReset_##function { &function }; }\n"
     "KEST_MODULE_RESET(Data, a_reset)\n", []),
    ("macro_call_in_a_function", "#define DEFINE(name) int name;\nvoid f()\n{\n    DEFINE(local)\n}\n", []),
]


class MutableStateTest(unittest.TestCase):
    def test_cases(self):
        for name, source, lines in STATE_CASES:
            with self.subTest(name):
                self.assertEqual([line for line, _ in check_resets.namespace_scope_state(source)], lines)


class MacroTest(unittest.TestCase):
    def test_cases(self):
        for name, source, found in MACRO_CASES:
            with self.subTest(name):
                self.assertEqual(list(check_resets.namespace_scope_state(source)), found)


# (name, {file: source} under game/, the failing files)
FILE_CASES = [
    ("state_without_reset", {"a/a.cpp": "int gCount;\n"}, ["game/a/a.cpp"]),
    ("state_with_reset", {"a/a.cpp": "int gCount;\nKEST_MODULE_RESET(Rules, a_reset)\n"}, []),
    ("reset_only_in_a_comment", {"a/a.cpp": "int gCount;\n// KEST_MODULE_RESET(Rules, a_reset)\n"}, ["game/a/a.cpp"]),
    ("tables_of_a_module_with_reset",
     {"a/a.cpp": "KEST_MODULE_RESET(Data, a_reset)\n", "a/a_tables.cpp": "Entry gTable[4];\n"}, []),
    ("tables_of_a_module_without_reset", {"a/a.cpp": "int f();\n", "a/a_tables.cpp": "Entry gTable[4];\n"},
     ["game/a/a_tables.cpp"]),
    ("header_not_read", {"a/a.h": "inline int gCount;\n"}, []),
    ("stateless", {"a/a.cpp": "constexpr int kCount = 1;\nint f() { return kCount; }\n"}, []),
    ("tables_of_a_header_list_without_reset",
     {"a/a_list.h": "#define A_TABLES(X) X(a, 4) X(b, 8)\n",
      "a/a.cpp": '#include "game/a/a_list.h"\n#define DEFINE(name, bytes) uint8_t name[bytes];\nA_TABLES(DEFINE)\n'},
     ["game/a/a.cpp"]),
    ("tables_of_an_inc_list_without_reset",
     {"a/a_list.inc": "A_TABLE(a, 4)\n", "a/a.cpp": '#define A_TABLE(name, bytes) uint8_t name[bytes];\n'
      '#include "a_list.inc"\n#undef A_TABLE\n'}, ["game/a/a.cpp"]),
]


class FileTest(unittest.TestCase):
    def test_cases(self):
        for name, files, failing in FILE_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                for path, source in files.items():
                    full = os.path.join(root, "game", path)
                    os.makedirs(os.path.dirname(full), exist_ok=True)
                    with open(full, "w", encoding="utf-8") as out:
                        out.write(source)
                found = sorted({failure.split(":")[0] for failure in check_resets.check(root, ["game"])})
                self.assertEqual(found, failing)


# (name, declaration as namespace_scope_state gives it, variable name, a state record)
RECORD_CASES = [
    ("record", "FrontShellState front_state = [] {}()", "front_state", True),
    ("qualified_record", "static rules::BattleState battle {}", "battle", True),
    ("array_of_records", "BattleState fronts[2] {}", "fronts", True),
    ("plain_global", "uint32_t sound_selected = 0", "sound_selected", False),
    ("array", "uint8_t sound_levels[kSoundRoomChannels]", "sound_levels", False),
    ("pointer_to_record", "IntroState* intro = &intro_state", "intro", False),
    ("template_of_records", "std::array<FxState, 2> fx {}", "fx", False),
    ("name_ending_in_state", "uint8_t* gAiTurnState = ai_turn_state", "gAiTurnState", False),
    ("record_of_another_name", "SurvivalScreen survival_screen {}", "survival_screen", False),
    ("function_pointer", "int (*gScore)() = nullptr", "gScore", False),
]


class RecordTest(unittest.TestCase):
    def test_cases(self):
        for name, declaration, variable, record in RECORD_CASES:
            with self.subTest(name):
                self.assertEqual(check_resets.variable_name_and_type(declaration)[0], variable)
                self.assertEqual(check_resets.is_state_record(declaration), record)


KEPT = "# kept\n\nreason: the screen's art\ngame/a/a.cpp gArt\n"
KEPT_TABLE_A = "reason: loaded tables of a.bin, cleared by a_reset\ngame/a/a.cpp a\n"
RESET = "KEST_MODULE_RESET(Subsystem, a_reset)\n"

# (name, {file: source} under the root, the failures of the loose-global check)
LOOSE_CASES = [
    ("listed", {"game/a/a.cpp": "int gArt;\n" + RESET, check_resets.KEPT_LIST: KEPT}, []),
    ("in_a_record", {"game/a/a.cpp": "AState a_state {};\n" + RESET}, []),
    ("inline_global_in_a_header", {"game/a/a.h": "#pragma once\ninline int gShared = 0;\n"},
     ["game/a/a.h:2: loose mutable global `int gShared = 0` is not listed in tools/resets/loose_globals.txt"]),
    ("planted_new_global",
     {"game/a/a.cpp": "int gArt;\nint gPlanted = 0;\n" + RESET, check_resets.KEPT_LIST: KEPT},
     ["game/a/a.cpp:2: loose mutable global `int gPlanted = 0` is not listed in tools/resets/loose_globals.txt"]),
    ("same_name_in_another_file", {"game/a/a.cpp": "int gArt;\n" + RESET, "game/b/b.cpp": "static int gArt;\n" + RESET,
                                   check_resets.KEPT_LIST: KEPT},
     ["game/b/b.cpp:1: loose mutable global `int gArt` is not listed in tools/resets/loose_globals.txt"]),
    ("listed_without_a_reason",
     {"game/a/a.cpp": "int gArt;\n" + RESET, check_resets.KEPT_LIST: "reason: (none given)\ngame/a/a.cpp gArt\n"},
     ["game/a/a.cpp:1: loose mutable global `int gArt` is listed without a reason"]),
    ("stale_entry", {"game/a/a.cpp": RESET, check_resets.KEPT_LIST: KEPT},
     ["tools/resets/loose_globals.txt: game/a/a.cpp gArt names no loose global of the tree; remove its entry"]),
    ("planted_table_of_a_header_list",
     {"game/a/a_list.h": "#pragma once\n// The tables.\n#define A_TABLES(X) \\\n    X(a, 4) \\\n    X(b, 8)\n",
      "game/a/a.cpp": '#include "game/a/a_list.h"\n\n#define DEFINE(name, bytes) uint8_t name[bytes];\n'
      "A_TABLES(DEFINE)\n#undef DEFINE\n" + RESET, check_resets.KEPT_LIST: KEPT_TABLE_A},
     ["game/a/a.cpp:4: loose mutable global `uint8_t b[8]` is not listed in tools/resets/loose_globals.txt"]),
    ("planted_table_of_an_inc_list",
     {"game/a/a_list.inc": "// The tables.\nA_TABLE(a, 4)\nA_TABLE(b, uint16_t, 8)\n",
      "game/a/a.cpp": "int gArt;\n#define A_TABLE(name, ...) uint8_t name[__VA_ARGS__];\n"
      '#include "game/a/a_list.inc"\n#undef A_TABLE\n' + RESET, check_resets.KEPT_LIST: KEPT + "game/a/a.cpp a\n"},
     ["game/a/a.cpp:3: loose mutable global `uint8_t b[uint16_t, 8]` is not listed in tools/resets/loose_globals.txt"]),
    ("inc_list_in_an_initialiser",
     {"game/a/a_list.inc": "A_TABLE(a, 4)\n", "game/a/a.cpp": "const Entry kTables[] = {\n"
      "#define A_TABLE(name, bytes) { #name, name, bytes },\n#include \"game/a/a_list.inc\"\n#undef A_TABLE\n};\n"
      + RESET}, []),
    ("stale_table_entry", {"game/a/a.cpp": "int gArt;\n" + RESET, check_resets.KEPT_LIST: KEPT + "game/a/a.cpp a\n"},
     ["tools/resets/loose_globals.txt: game/a/a.cpp a names no loose global of the tree; remove its entry"]),
    ("entry_before_any_reason", {"game/a/a.cpp": "int gArt;\n" + RESET, check_resets.KEPT_LIST: "game/a/a.cpp gArt\n"},
     ["tools/resets/loose_globals.txt:1: `game/a/a.cpp gArt` is not `FILE NAME` under a `reason:` line",
      "game/a/a.cpp:1: loose mutable global `int gArt` is not listed in tools/resets/loose_globals.txt"]),
]


def write_tree(root, files):
    for path, source in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as out:
            out.write(source)


class LooseTest(unittest.TestCase):
    def test_cases(self):
        for name, files, failures in LOOSE_CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, files)
                self.assertEqual(check_resets.check_loose(root), failures)

    def test_planted_global_fails_the_whole_check(self):
        with tempfile.TemporaryDirectory() as root, contextlib.redirect_stdout(io.StringIO()) as output:
            write_tree(root, {allowed: "" for allowed in check_resets.ALLOWED})
            write_tree(root, {"game/a/a.cpp": "int gArt;\nint gPlanted = 0;\n" + RESET, check_resets.KEPT_LIST: KEPT})
            self.assertEqual(check_resets.main(["check_resets.py", root]), 1)
            self.assertIn("game/a/a.cpp:2: loose mutable global `int gPlanted = 0`", output.getvalue())
            write_tree(root, {"game/a/a.cpp": "int gArt;\n" + RESET})
            self.assertEqual(check_resets.main(["check_resets.py", root]), 0)

    def test_planted_table_of_a_record_list_fails_the_whole_check(self):
        listed = {"game/a/a_list.h": "#define A_TABLES(X) X(a, 4)\n", check_resets.KEPT_LIST: KEPT_TABLE_A,
                  "game/a/a.cpp": '#include "game/a/a_list.h"\n#define DEFINE(name, bytes) uint8_t name[bytes];\n'
                  "A_TABLES(DEFINE)\n" + RESET}
        with tempfile.TemporaryDirectory() as root, contextlib.redirect_stdout(io.StringIO()) as output:
            write_tree(root, {allowed: "" for allowed in check_resets.ALLOWED})
            write_tree(root, listed)
            self.assertEqual(check_resets.main(["check_resets.py", root]), 0)
            write_tree(root, {"game/a/a_list.h": "#define A_TABLES(X) X(a, 4) X(planted, 2)\n"})
            check_resets.namespace_scope_state.cache_clear()
            check_resets.header_macros.cache_clear()
            self.assertEqual(check_resets.main(["check_resets.py", root]), 1)
            self.assertIn("game/a/a.cpp:3: loose mutable global `uint8_t planted[2]` is not listed", output.getvalue())

    def test_write_kept_keeps_reasons_and_drops_stale_entries(self):
        with tempfile.TemporaryDirectory() as root:
            kept = KEPT + "game/a/a.cpp gGone\n"
            write_tree(root, {"game/a/a.cpp": "int gArt;\nint gNew;\n" + RESET, check_resets.KEPT_LIST: kept})
            self.assertEqual(check_resets.write_kept(root), 2)
            with open(os.path.join(root, check_resets.KEPT_LIST), encoding="utf-8") as listing:
                self.assertEqual(listing.read(), "# kept\n\nreason: the screen's art\ngame/a/a.cpp gArt\n\n"
                                 "reason: (none given)\ngame/a/a.cpp gNew\n")
            self.assertEqual(check_resets.check_loose(root),
                             ["game/a/a.cpp:2: loose mutable global `int gNew` is listed without a reason"])


if __name__ == "__main__":
    unittest.main()
