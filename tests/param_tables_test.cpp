// The test programs' tables (param_tables.h): every row becomes a case under GoogleTest's own name, in GoogleTest's
// order, with GetParam() giving that row.
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace param_tables_test {
namespace {

struct Row {
    const char* name;
    int value;
};

const Row kRows[] = { { "One", 1 }, { "Two", 2 }, { "Three", 3 } };

class ArrayTable : public ::testing::TestWithParam<Row> {
protected:
    const Row* at_construction_ = &GetParam();
};

// Each case gets the row it is named after.
TEST_P(ArrayTable, GetsTheRowItIsNamedAfter)
{
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string case_name = test.substr(test.rfind('/') + 1);
    const Row* named = nullptr;
    for (const Row& row : kRows) {
        if (case_name == row.name)
            named = &row;
    }
    ASSERT_NE(named, nullptr) << test;
    EXPECT_STREQ(GetParam().name, named->name);
    EXPECT_EQ(GetParam().value, named->value);
}

TEST_P(ArrayTable, GivesItsRowToTheFixturesConstructor)
{
    EXPECT_EQ(at_construction_, &GetParam());
}

INSTANTIATE_TEST_SUITE_P(Harness, ArrayTable, ::testing::ValuesIn(kRows),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Values are converted to the suite's parameter type; a table without a namer names its cases by index.
class ValueList : public ::testing::TestWithParam<std::string> { };

TEST_P(ValueList, ConvertsEachValue)
{
    EXPECT_TRUE(GetParam() == "a" || GetParam() == "bc") << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Harness, ValueList, ::testing::Values("a", "bc"));

// A vector made for the table outlives the call that made it.
std::vector<int> made_rows()
{
    return { 40, 50 };
}

class MadeVector : public ::testing::TestWithParam<int> { };

TEST_P(MadeVector, KeepsItsRows)
{
    EXPECT_TRUE(GetParam() == 40 || GetParam() == 50) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Harness, MadeVector, ::testing::ValuesIn(made_rows()),
    [](const ::testing::TestParamInfo<int>& info) { return "Value" + std::to_string(info.param); });

// GoogleTest's own generators still work.
class RangeTable : public ::testing::TestWithParam<int> { };

TEST_P(RangeTable, TakesTheGeneratedValues)
{
    EXPECT_TRUE(GetParam() >= 7 && GetParam() < 9) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Harness, RangeTable, ::testing::Range(7, 9));

std::vector<std::string> registered_cases()
{
    std::vector<std::string> names;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        if (std::string(suite.name()).rfind("Harness/", 0) != 0)
            continue;
        for (int t = 0; t < suite.total_test_count(); ++t)
            names.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(t)->name());
    }
    return names;
}

TEST(ParamTables, RegistersEveryRowUnderGoogleTestsNamesInItsOrder)
{
    const std::vector<std::string> expected = {
        "Harness/ArrayTable.GetsTheRowItIsNamedAfter/One",
        "Harness/ArrayTable.GetsTheRowItIsNamedAfter/Two",
        "Harness/ArrayTable.GetsTheRowItIsNamedAfter/Three",
        "Harness/ArrayTable.GivesItsRowToTheFixturesConstructor/One",
        "Harness/ArrayTable.GivesItsRowToTheFixturesConstructor/Two",
        "Harness/ArrayTable.GivesItsRowToTheFixturesConstructor/Three",
        "Harness/ValueList.ConvertsEachValue/0",
        "Harness/ValueList.ConvertsEachValue/1",
        "Harness/MadeVector.KeepsItsRows/Value40",
        "Harness/MadeVector.KeepsItsRows/Value50",
        "Harness/RangeTable.TakesTheGeneratedValues/0",
        "Harness/RangeTable.TakesTheGeneratedValues/1",
    };
    EXPECT_EQ(registered_cases(), expected);
}

} // namespace
} // namespace param_tables_test
