#!/usr/bin/env python3
"""Cases of check_gtest_names.py: which redefinitions and uses of GoogleTest's own machinery it reports, what it
lets pass, and a planted redefinition that fails the check of a whole tree."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_gtest_names  # noqa: E402
from source_scan import run_check, write  # noqa: E402

REDEFINES = "redefines a name of GoogleTest; give the project's own macro its own name"
MACHINERY = "is GoogleTest's own machinery; register through ::testing::RegisterTest (tests/param_tables.h)"

# (name, source, the findings as (line, message))
CASES = [
    ("undef_and_define_test_p", "#undef TEST_P\n#define TEST_P(a, b) class a##b\n",
     [(1, f"`#undef TEST_P` {REDEFINES}"), (2, f"`#define TEST_P` {REDEFINES}")]),
    ("define_instantiate", "  #  define INSTANTIATE_TEST_SUITE_P(p, s, ...) int x\n",
     [(1, f"`#define INSTANTIATE_TEST_SUITE_P` {REDEFINES}")]),
    ("define_values", "#define Values(...) KestValues(__VA_ARGS__)\n#define ValuesIn(...) KestValuesIn(__VA_ARGS__)\n",
     [(1, f"`#define Values` {REDEFINES}"), (2, f"`#define ValuesIn` {REDEFINES}")]),
    ("define_assertion", "#define EXPECT_EQ(a, b) (void)0\n", [(1, f"`#define EXPECT_EQ` {REDEFINES}")]),
    ("define_gtest_prefix", "#define GTEST_HAS_RTTI 0\n", [(1, f"`#define GTEST_HAS_RTTI` {REDEFINES}")]),
    ("register_internally",
     "::testing::internal::MakeAndRegisterTestInfo(a, b, nullptr, nullptr, where, id, up, down, factory);\n",
     [(1, f"`testing::internal::MakeAndRegisterTestInfo` {MACHINERY}")]),
    ("internal_type_without_leading_colons", "\n\ntesting::internal::TypeId id = testing::internal::GetTypeId<F>();\n",
     [(3, f"`testing::internal::GetTypeId` {MACHINERY}"), (3, f"`testing::internal::TypeId` {MACHINERY}")]),
    ("internal_namespace_used", "using namespace ::testing::internal;\n", [(1, f"`testing::internal` {MACHINERY}")]),
    ("internal_macro", "class GTEST_TEST_CLASS_NAME_(Suite, Name) { };\n",
     [(1, f"`GTEST_TEST_CLASS_NAME_` {MACHINERY}")]),
    ("capture_stays",
     "testing::internal::CaptureStderr();\nauto err = ::testing::internal::GetCapturedStderr();\n"
     "testing::internal::CaptureStdout();\nauto out = testing::internal::GetCapturedStdout();\n", []),
    ("own_macros_pass", "#define KEST_TABLE_TEST(suite, test) class suite##test\n#define EXPECT_PIXEL(a) a\n"
     "#undef KEST_FIELD_TABLE\n", []),
    ("public_interface_passes",
     "::testing::RegisterTest(\"S\", \"T\", nullptr, nullptr, __FILE__, __LINE__, [] { return new F(); });\n"
     "TEST_P(Suite, Name) { }\nINSTANTIATE_TEST_SUITE_P(P, Suite, ::testing::Values(1, 2));\n", []),
    ("comments_and_strings", "// #define TEST_P\n/* ::testing::internal::GetTypeId */\n"
     "const char* k = \"testing::internal::MakeAndRegisterTestInfo\";\n", []),
]


class FindingTest(unittest.TestCase):
    def test_cases(self):
        for name, source, want in CASES:
            with self.subTest(name):
                self.assertEqual(check_gtest_names.findings(source), want)


class PlantedTreeTest(unittest.TestCase):
    def test_planted_redefinition_in_a_test_header_fails(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "tests/game/rules/damage_test.cpp",
                       '#include "tests/param_tables.h"\n\nKEST_TABLE_TEST(DamageTest, Hits) { }\n')
            # Outside tests/ is not read.
            write(root, "game/rules/odd.h", "#define TEST_P(a, b) int a##b\n")
            status, out = run_check(check_gtest_names.main, root)
            self.assertEqual((status, out), (0, "check_gtest_names: GoogleTest's names keep their meaning in the tests\n"))
            write(root, "tests/light_tables.h", "#pragma once\n\n#undef TEST_P\n#define TEST_P(a, b) int a##b\n")
            status, out = run_check(check_gtest_names.main, root)
            self.assertEqual(status, 1)
            self.assertEqual(out, f"tests/light_tables.h:3: `#undef TEST_P` {REDEFINES}\n"
                                  f"tests/light_tables.h:4: `#define TEST_P` {REDEFINES}\n")


if __name__ == "__main__":
    unittest.main()
