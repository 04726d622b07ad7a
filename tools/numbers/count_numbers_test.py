#!/usr/bin/env python3
"""Cases of count_numbers.py: which integer literals count as bare numbers, and the rate of a small tree."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import count_numbers  # noqa: E402

# (name, source, bare numbers)
CASES = [
    ("decimal", "x = y + 42;\n", 1),
    ("zero_one_minus_one", "a = 0; b = 1; c = -1; d = x - 1;\n", 0),
    ("minus_two", "a = -2;\n", 1),
    ("hex_binary_octal", "a = 0x3FF; b = 0b101; c = 017; d = 0x1;\n", 3),
    ("suffixes_and_separators", "a = 16u; b = 1'000; c = 2ull; d = 1u;\n", 3),
    ("identifiers_and_floats", "uint16_t u16 = func_0201ABCD(); f = 1.5f; g = 2.0;\n", 0),
    ("comments", "// 7 and 8\n/* 9\n 10 */ a = 0;\n", 0),
    ("strings_and_chars", 'const char* s = "12 34"; char c = \'5\'; t = R"(6 7)";\n', 0),
    ("include_and_define", '#include "a/b2.h"\n#define kSize 64 \\\n    + 32\nx = 3;\n', 1),
    ("constexpr_constant", "constexpr uint32_t kRows = 8;\nx = kRows * 2;\n", 1),
    ("const_k_constant", "static const int kLimit = 99;\n", 0),
    ("const_local_not_a_constant", "const uint32_t level = c * 77;\n", 1),
    ("constexpr_table_many_lines", "constexpr int kTable[] = {\n    3, 4,\n    5, 6,\n};\ny = 7;\n", 1),
    ("enum_body", "enum Kind : uint32_t {\n    kA = 2,\n    kB = 3,\n};\nz = 4;\n", 1),
    ("function_returning_constexpr", "constexpr uint32_t f(uint32_t x)\n{\n    return x * 3;\n}\n", 1),
    ("function_returning_const", "const char* name(int id)\n{\n    return id > 5 ? a : b;\n}\n", 1),
]


class BareNumbers(unittest.TestCase):
    def test_cases(self):
        for name, source, want in CASES:
            with self.subTest(name):
                self.assertEqual(count_numbers.bare_numbers(source), want)


class FolderRate(unittest.TestCase):
    def test_rate_of_a_small_tree(self):
        with tempfile.TemporaryDirectory() as root:
            folder = os.path.join(root, "game", "front")
            os.makedirs(folder)
            # 4 lines, 2 bare numbers (the constant's 8 is left out); 1 line, 1 bare number; the text file is not read.
            with open(os.path.join(folder, "a.cpp"), "w") as f:
                f.write("constexpr int kA = 8;\nint x = 3;\nint y = 5;\n// 9\n")
            with open(os.path.join(folder, "b.h"), "w") as f:
                f.write("int z = 6;\n")
            with open(os.path.join(folder, "notes.txt"), "w") as f:
                f.write("12 13 14\n")
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                self.assertEqual(count_numbers.main(["count_numbers.py", root, "game/front"]), 0)
            # 3 bare numbers in 5 lines: 60 per 100 lines.
            self.assertEqual(
                out.getvalue(), "game/front                 60.0 per 100 lines  (3 bare numbers in 5 lines)\n"
            )


if __name__ == "__main__":
    unittest.main()
