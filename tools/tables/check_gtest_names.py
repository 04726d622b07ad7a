#!/usr/bin/env python3
"""Checks that GoogleTest's names keep GoogleTest's meaning in the test sources.

A reader who sees TEST_P or ::testing::Values in a test file reads GoogleTest's meaning, and a GoogleTest release
may change what the framework keeps to itself. This check reads the C and C++ sources below ROOT/tests and fails
(exit 1) on each:

  path:line: `#define TEST_P` redefines a name of GoogleTest; give the project's own macro its own name
  path:line: `testing::internal::MakeAndRegisterTestInfo` is GoogleTest's own machinery; register through
      ::testing::RegisterTest (tests/param_tables.h)

A name of GoogleTest is one of its macros (TEST_P, INSTANTIATE_TEST_SUITE_P, EXPECT_EQ ..., and every GTEST_ and
GMOCK_ name) or of the functions and types of ::testing (Values, ValuesIn, TestWithParam ...). Of ::testing::internal
only the capture of the standard streams (CaptureStderr and its kin) may be used. Comments and string literals are
not read.

Usage: check_gtest_names.py [ROOT]
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from source_scan import run, scan, strip_comments  # noqa: E402

SCANNED = ["tests"]

# GoogleTest's and GoogleMock's macros, and the names of ::testing a macro could stand for.
GTEST_NAMES = {
    # Tests and fixtures.
    "TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_P", "TYPED_TEST_SUITE", "TYPED_TEST_SUITE_P",
    "TYPED_TEST_CASE", "TYPED_TEST_CASE_P", "REGISTER_TYPED_TEST_SUITE_P", "REGISTER_TYPED_TEST_CASE_P",
    "INSTANTIATE_TEST_SUITE_P", "INSTANTIATE_TEST_CASE_P", "INSTANTIATE_TYPED_TEST_SUITE_P",
    "INSTANTIATE_TYPED_TEST_CASE_P", "FRIEND_TEST", "SCOPED_TRACE", "ADD_FAILURE", "ADD_FAILURE_AT", "FAIL",
    "SUCCEED", "GTEST_SKIP", "GTEST_FAIL", "GTEST_SUCCEED",
    # Assertions.
    "EXPECT_TRUE", "EXPECT_FALSE", "ASSERT_TRUE", "ASSERT_FALSE", "EXPECT_EQ", "EXPECT_NE", "EXPECT_LT", "EXPECT_LE",
    "EXPECT_GT", "EXPECT_GE", "ASSERT_EQ", "ASSERT_NE", "ASSERT_LT", "ASSERT_LE", "ASSERT_GT", "ASSERT_GE",
    "EXPECT_STREQ", "EXPECT_STRNE", "EXPECT_STRCASEEQ", "EXPECT_STRCASENE", "ASSERT_STREQ", "ASSERT_STRNE",
    "ASSERT_STRCASEEQ", "ASSERT_STRCASENE", "EXPECT_FLOAT_EQ", "EXPECT_DOUBLE_EQ", "ASSERT_FLOAT_EQ",
    "ASSERT_DOUBLE_EQ", "EXPECT_NEAR", "ASSERT_NEAR", "EXPECT_THROW", "EXPECT_ANY_THROW", "EXPECT_NO_THROW",
    "ASSERT_THROW", "ASSERT_ANY_THROW", "ASSERT_NO_THROW", "EXPECT_DEATH", "ASSERT_DEATH", "EXPECT_DEATH_IF_SUPPORTED",
    "ASSERT_DEATH_IF_SUPPORTED", "EXPECT_EXIT", "ASSERT_EXIT", "EXPECT_PRED1", "EXPECT_PRED2", "EXPECT_PRED3",
    "EXPECT_PRED4", "EXPECT_PRED5", "ASSERT_PRED1", "ASSERT_PRED2", "ASSERT_PRED3", "ASSERT_PRED4", "ASSERT_PRED5",
    "EXPECT_PRED_FORMAT1", "EXPECT_PRED_FORMAT2", "EXPECT_PRED_FORMAT3", "EXPECT_PRED_FORMAT4", "EXPECT_PRED_FORMAT5",
    "ASSERT_PRED_FORMAT1", "ASSERT_PRED_FORMAT2", "ASSERT_PRED_FORMAT3", "ASSERT_PRED_FORMAT4", "ASSERT_PRED_FORMAT5",
    "EXPECT_HRESULT_SUCCEEDED", "EXPECT_HRESULT_FAILED", "ASSERT_HRESULT_SUCCEEDED", "ASSERT_HRESULT_FAILED",
    "EXPECT_NO_FATAL_FAILURE", "ASSERT_NO_FATAL_FAILURE", "EXPECT_FATAL_FAILURE", "EXPECT_NONFATAL_FAILURE",
    "EXPECT_THAT", "ASSERT_THAT",
    # GoogleMock.
    "MOCK_METHOD", "MOCK_CONST_METHOD0", "MOCK_METHOD0", "MOCK_METHOD1", "MOCK_METHOD2", "MOCK_METHOD3",
    "EXPECT_CALL", "ON_CALL", "ACTION", "ACTION_P", "ACTION_P2", "MATCHER", "MATCHER_P", "MATCHER_P2",
    # Names of ::testing.
    "Values", "ValuesIn", "Range", "Bool", "Combine", "ConvertGenerator", "TestWithParam", "WithParamInterface",
    "GetParam", "TestParamInfo", "PrintToStringParamName", "RegisterTest", "InitGoogleTest", "RUN_ALL_TESTS",
    "Test", "TestInfo", "TestSuite", "UnitTest", "Environment", "AddGlobalTestEnvironment", "Message",
    "AssertionResult", "AssertionSuccess", "AssertionFailure", "StaticAssertTypeEq", "PrintToString",
    "Types", "Eq", "Ne", "Lt", "Le", "Gt", "Ge", "Matcher", "ElementsAre", "ElementsAreArray", "HasSubstr",
}
GTEST_PREFIXES = ("GTEST_", "GMOCK_")

# What ::testing::internal offers that a test may use: the capture of the standard streams.
INTERNAL_ALLOWED = {"CaptureStderr", "CaptureStdout", "GetCapturedStderr", "GetCapturedStdout"}

DIRECTIVE = re.compile(r"^[ \t]*#[ \t]*(?P<what>define|undef)[ \t]+(?P<name>\w+)", re.M)
INTERNAL = re.compile(r"(?<![\w])(?:::)?testing[ \t]*::[ \t]*internal\b(?:[ \t]*::[ \t]*(?P<name>\w+))?")
# The framework's own macros end in an underscore (GTEST_TEST_CLASS_NAME_, GTEST_ATTRIBUTE_UNUSED_ ...).
INTERNAL_MACRO = re.compile(r"(?<![\w])(?P<name>G(?:TEST|MOCK)_\w*_)(?![\w])")



def is_gtest_name(name):
    return name in GTEST_NAMES or name.startswith(GTEST_PREFIXES)


def findings(text):
    """GoogleTest's names misused in one source file: [(line, message)]."""
    code = strip_comments(text)
    found = []

    def line_of(offset):
        return code.count("\n", 0, offset) + 1

    for match in DIRECTIVE.finditer(code):
        if is_gtest_name(match.group("name")):
            found.append((line_of(match.start()), f"`#{match.group('what')} {match.group('name')}` redefines a name "
                                                  f"of GoogleTest; give the project's own macro its own name"))
    for match in INTERNAL.finditer(code):
        name = match.group("name")
        if name in INTERNAL_ALLOWED:
            continue
        what = "testing::internal" + (f"::{name}" if name else "")
        found.append((line_of(match.start()), f"`{what}` is GoogleTest's own machinery; register through "
                                              f"::testing::RegisterTest (tests/param_tables.h)"))
    for match in INTERNAL_MACRO.finditer(code):
        found.append((line_of(match.start()), f"`{match.group('name')}` is GoogleTest's own machinery; register "
                                              f"through ::testing::RegisterTest (tests/param_tables.h)"))
    return sorted(found)


def report(path, text):
    """The report lines of one source file."""
    return [f"{path}:{line}: {message}" for line, message in findings(text)]


def main(argv):
    return run(argv, __file__, lambda root: scan(root, SCANNED, report), "misused name(s) of GoogleTest in the tests",
               "check_gtest_names: GoogleTest's names keep their meaning in the tests")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
