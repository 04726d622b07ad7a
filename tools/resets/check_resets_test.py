#!/usr/bin/env python3
"""Cases of check_resets.py: which namespace-scope declarations count as mutable state, and which files fail."""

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
    ("reference", "BattleState& state = other;\n", []),
    ("extern_declaration", "extern int gCount;\n", []),
    ("function_declaration", "int f(int x);\nvoid g();\n", []),
    ("function_local_static", "int f()\n{\n    static int calls = 0;\n    return ++calls;\n}\n", []),
    ("class_body", "struct Foo {\n    int count = 0;\n};\n", []),
    ("enum", "enum class Kind : uint8_t { A, B };\n", []),
    ("using", "using Handler = int (*)();\n", []),
    ("comment_and_string", '// int gone = 0;\nconst char* f() { return "int x = 0;"; }\n', []),
    ("macro_body", "#define DEFINE(x) \\\n    int x = 0;\n", []),
]


class MutableStateTest(unittest.TestCase):
    def test_cases(self):
        for name, source, lines in STATE_CASES:
            with self.subTest(name):
                self.assertEqual([line for line, _ in check_resets.namespace_scope_state(source)], lines)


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


if __name__ == "__main__":
    unittest.main()
