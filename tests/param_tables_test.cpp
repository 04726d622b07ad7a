// The test programs' tables (param_tables.h): every row becomes a case named Prefix/Suite.Test/<name>, registered
// through GoogleTest's public interface in the order of the suites, their tests, their tables and their rows, with
// table_row() giving that row from the fixture's construction on.
#include "tests/param_tables.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace param_tables_test {
namespace {

struct Row {
    const char* name;
    int value;
};

const Row kRows[] = { { "One", 1 }, { "Two", 2 }, { "Three", 3 } };

class ArrayTable : public kest_test::TableTest<Row> {
protected:
    const Row* at_construction_ = &table_row();
};

// Each case gets the row it is named after.
const int kGetsTheRowLine = __LINE__ + 1;
KEST_TABLE_TEST(ArrayTable, GetsTheRowItIsNamedAfter)
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string case_name = test.substr(test.rfind('/') + 1);
    const Row* named = nullptr;
    for (const Row& row : kRows) {
        if (case_name == row.name)
            named = &row;
    }
    ASSERT_NE(named, nullptr) << test;
    EXPECT_STREQ(table_row().name, named->name);
    EXPECT_EQ(table_row().value, named->value);
    // The rows of an array are read where the file keeps them.
    EXPECT_EQ(&table_row(), named);
}

const int kGivesItsRowLine = __LINE__ + 1;
KEST_TABLE_TEST(ArrayTable, GivesItsRowToTheFixturesConstructor)
{
    EXPECT_EQ(at_construction_, &table_row());
}

KEST_TABLE(Harness, ArrayTable, kest_test::table_rows(kRows),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Values are converted to the fixture's row type; a table without a namer names its cases by index.
class ValueList : public kest_test::TableTest<std::string> { };

const int kConvertsLine = __LINE__ + 1;
KEST_TABLE_TEST(ValueList, ConvertsEachValue)
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EXPECT_EQ(table_row(), test.back() == '0' ? "a" : "bc") << test;
}

KEST_TABLE(Harness, ValueList, kest_test::table_values("a", "bc"));

// A vector made for the table outlives the call that made it.
std::vector<int> made_rows()
{
    return { 40, 50 };
}

class MadeVector : public ::testing::Test, public kest_test::TableRow<int> { };

const int kKeepsLine = __LINE__ + 1;
KEST_TABLE_TEST(MadeVector, KeepsItsRows)
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EXPECT_EQ("KeepsItsRows/Value" + std::to_string(table_row()), test);
}

KEST_TABLE(Harness, MadeVector, kest_test::table_rows(made_rows()),
    [](const ::testing::TestParamInfo<int>& info) { return "Value" + std::to_string(info.param); });

// A range gives its first value up to, not including, its last.
class RangeTable : public kest_test::TableTest<int> { };

const int kTakesLine = __LINE__ + 1;
KEST_TABLE_TEST(RangeTable, TakesTheGeneratedValues)
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EXPECT_EQ(table_row(), test.back() == '0' ? 7 : 8) << test;
}

KEST_TABLE(Harness, RangeTable, kest_test::table_range(7, 9));

struct Registered {
    std::string name;
    std::string file;
    int line;
    bool value_param;
};

std::vector<Registered> registered_cases()
{
    std::vector<Registered> cases;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        if (std::string(suite.name()).rfind("Harness/", 0) != 0)
            continue;
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& info = *suite.GetTestInfo(t);
            cases.push_back({ std::string(suite.name()) + "." + info.name(), info.file(), info.line(),
                info.value_param() != nullptr });
        }
    }
    return cases;
}

TEST(ParamTables, RegistersEveryRowUnderGoogleTestsNamesInItsOrder)
{
    // Each case with the line of its KEST_TABLE_TEST, where GoogleTest says the case is.
    const std::vector<std::pair<std::string, int>> expected = {
        { "Harness/ArrayTable.GetsTheRowItIsNamedAfter/One", kGetsTheRowLine },
        { "Harness/ArrayTable.GetsTheRowItIsNamedAfter/Two", kGetsTheRowLine },
        { "Harness/ArrayTable.GetsTheRowItIsNamedAfter/Three", kGetsTheRowLine },
        { "Harness/ArrayTable.GivesItsRowToTheFixturesConstructor/One", kGivesItsRowLine },
        { "Harness/ArrayTable.GivesItsRowToTheFixturesConstructor/Two", kGivesItsRowLine },
        { "Harness/ArrayTable.GivesItsRowToTheFixturesConstructor/Three", kGivesItsRowLine },
        { "Harness/ValueList.ConvertsEachValue/0", kConvertsLine },
        { "Harness/ValueList.ConvertsEachValue/1", kConvertsLine },
        { "Harness/MadeVector.KeepsItsRows/Value40", kKeepsLine },
        { "Harness/MadeVector.KeepsItsRows/Value50", kKeepsLine },
        { "Harness/RangeTable.TakesTheGeneratedValues/0", kTakesLine },
        { "Harness/RangeTable.TakesTheGeneratedValues/1", kTakesLine },
    };
    std::vector<std::pair<std::string, int>> found;
    for (const Registered& registered : registered_cases()) {
        found.emplace_back(registered.name, registered.line);
        EXPECT_EQ(registered.file, __FILE__) << registered.name;
        // No value is printed beside the case's name (--gtest_list_tests lists the names alone).
        EXPECT_FALSE(registered.value_param) << registered.name;
    }
    EXPECT_EQ(found, expected);
}

} // namespace
} // namespace param_tables_test
