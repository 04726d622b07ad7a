// Table-driven tests at a fraction of the compile time: TEST_P, INSTANTIATE_TEST_SUITE_P, ::testing::ValuesIn and
// ::testing::Values as GoogleTest writes them, registered without GoogleTest's value-parameterised machinery.
//
// GoogleTest instantiates its generators, iterators, factories and suite registry (some 300 functions) once for each
// parameter type and test suite; over the test programs' 480 tables that was more than half of their object code
// and about a third of their compile time. Every test source is compiled with this header included first
// (add_kest_test), so the test files read as GoogleTest's own: a fixture derives from ::testing::TestWithParam<Case>
// and reads GetParam(), a TEST_P names its suite and test, and INSTANTIATE_TEST_SUITE_P(Prefix, Suite, rows[, namer])
// names each case Prefix/Suite.Test/<name> as GoogleTest does. Here a table's rows stay where the test file keeps them
// (::testing::ValuesIn of an array or vector reads it in place; of a vector made for the table, keeps it), and what is
// instantiated per suite is one small factory per TEST_P. ::testing::ValuesIn and ::testing::Values are macros to the
// table's own forms (testing::KestValuesIn, testing::KestValues), defined after GoogleTest's headers; GoogleTest's
// own generators are still there for what combines them: write the name in parentheses,
// (::testing::ValuesIn)(rows), inside ::testing::Combine. ::testing::Range and ::testing::Bool work as they are
// (read through GoogleTest's machinery, at its cost).
//
// The cases are registered by the test programs' main (tests/test_main.cpp) after GoogleTest has read its flags and
// before it runs or lists the tests, once every file's tables are initialised. A case name that is not letters,
// digits and underscores, or that repeats within its table, stops the program as GoogleTest does; a TEST_P without
// a table, or a table without a TEST_P, is a failing test as in GoogleTest.
#pragma once

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kest_test {

namespace tables {

using FactoryMaker = ::testing::internal::TestFactoryBase* (*)(const void* row);

// One TEST_P: the test it adds to every case of its suite's tables.
struct Pattern {
    const char* suite;
    const char* test;
    const char* file;
    int line;
    ::testing::internal::TypeId fixture;
    FactoryMaker make;
    ::testing::internal::SetUpTestSuiteFunc set_up;
    ::testing::internal::TearDownTestSuiteFunc tear_down;
};

// One INSTANTIATE_TEST_SUITE_P: its rows, read when the tests are registered.
struct Table {
    const char* prefix;
    const char* suite;
    const char* file;
    int line;
    ::testing::internal::TypeId fixture;
    std::size_t (*load)();
    const void* (*row)(std::size_t index);
    std::string (*name)(std::size_t index);
};

int add_pattern(const Pattern& pattern);
int add_table(const Table& table);

template <class TestClass>::testing::internal::TestFactoryBase* make_factory(const void* row)
{
    return new ::testing::internal::ParameterizedTestFactory<TestClass>(
        *static_cast<const typename TestClass::ParamType*>(row));
}

// The rows of an array or vector, read in place.
template <class T> struct RowView {
    const T* first;
    std::size_t count;
};

// Rows given one by one (::testing::Values) or made for the table: `fill` converts each to the suite's parameter type.
template <class Fill> struct RowList {
    Fill fill;
};

// The rows of one table: the test file's own array or vector, read in place, or a copy when the rows had to be made
// or converted.
template <class T> class Rows {
public:
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    ~Rows() { delete made_; }

    // Reads the table's rows the first time; later calls give their count again.
    template <class Source> std::size_t read(const Source& source)
    {
        if (!read_) {
            load(source);
            read_ = true;
        }
        return count_;
    }

    const T& operator[](std::size_t index) const { return made_ ? (*made_)[index].value : view_[index]; }

private:
    // A row of a copy (a struct, so that a table of bool is not a std::vector<bool>).
    struct Made {
        T value;
    };

    template <class P> void load(const RowView<P>& view)
    {
        if constexpr (std::is_same_v<P, T>) {
            view_ = view.first;
            count_ = view.count;
        } else {
            std::vector<T> rows(view.first, view.first + view.count);
            adopt(rows);
        }
    }
    template <class Fill> void load(const RowList<Fill>& list)
    {
        std::vector<T> rows;
        list.fill(rows);
        adopt(rows);
    }
    // GoogleTest's own generators (::testing::Combine, ::testing::Range, ::testing::Bool).
    void load(const ::testing::internal::ParamGenerator<T>& generator)
    {
        std::vector<T> rows(generator.begin(), generator.end());
        adopt(rows);
    }
    void adopt(const std::vector<T>& rows)
    {
        made_ = new std::vector<Made>();
        for (const T& row : rows)
            made_->push_back(Made { row });
        count_ = made_->size();
    }

    const T* view_ = nullptr;
    std::vector<Made>* made_ = nullptr;
    std::size_t count_ = 0;
    bool read_ = false;
};

// A table without a namer names its cases by their index, as GoogleTest does.
struct IndexName {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return std::to_string(info.index);
    }
};

} // namespace tables

// Registers every table's cases with GoogleTest; called by the test programs' main.
void register_table_tests();

} // namespace kest_test

// The forms ::testing::ValuesIn and ::testing::Values take in a test file (the macros below).
namespace testing {

template <class T, std::size_t N>::kest_test::tables::RowView<T> KestValuesIn(const T (&rows)[N])
{
    return { rows, N };
}

template <class T, class Allocator>::kest_test::tables::RowView<T> KestValuesIn(const std::vector<T, Allocator>& rows)
{
    return { rows.data(), rows.size() };
}

// A vector made for the table (a function's result) is kept by the table.
template <class T, class Allocator> auto KestValuesIn(std::vector<T, Allocator>&& rows)
{
    auto fill = [kept = std::move(rows)]<class P>(std::vector<P>& out) {
        for (const T& row : kept)
            out.push_back(P(row));
    };
    return ::kest_test::tables::RowList<decltype(fill)> { std::move(fill) };
}
template <class T, class Allocator> void KestValuesIn(const std::vector<T, Allocator>&& rows) = delete;

template <class... Items> auto KestValues(Items... values)
{
    auto fill = [values...]<class T>(std::vector<T>& rows) {
        rows.reserve(sizeof...(Items));
        (rows.push_back(T(values)), ...);
    };
    return ::kest_test::tables::RowList<decltype(fill)> { fill };
}

} // namespace testing

#define ValuesIn(...) KestValuesIn(__VA_ARGS__)
#define Values(...) KestValues(__VA_ARGS__)

#undef TEST_P
#define TEST_P(test_suite_name, test_name)                                                                             \
    class GTEST_TEST_CLASS_NAME_(test_suite_name, test_name)                                                           \
        : public test_suite_name {                                                                                     \
    public:                                                                                                            \
        GTEST_TEST_CLASS_NAME_(test_suite_name, test_name)() = default;                                                \
        GTEST_TEST_CLASS_NAME_(test_suite_name, test_name)                                                             \
        (const GTEST_TEST_CLASS_NAME_(test_suite_name, test_name) &) = delete;                                         \
        GTEST_TEST_CLASS_NAME_(test_suite_name, test_name) & operator=(                                                \
            const GTEST_TEST_CLASS_NAME_(test_suite_name, test_name) &)                                                \
            = delete;                                                                                                  \
        void TestBody() override;                                                                                      \
                                                                                                                       \
    private:                                                                                                           \
        static const int kest_registered_;                                                                             \
    };                                                                                                                 \
    const int GTEST_TEST_CLASS_NAME_(test_suite_name, test_name)::kest_registered_ = ::kest_test::tables::add_pattern( \
        { #test_suite_name, #test_name, __FILE__, __LINE__, ::testing::internal::GetTypeId<test_suite_name>(),         \
            &::kest_test::tables::make_factory<GTEST_TEST_CLASS_NAME_(test_suite_name, test_name)>,                    \
            ::testing::internal::SuiteApiResolver<test_suite_name>::GetSetUpCaseOrSuite(__FILE__, __LINE__),           \
            ::testing::internal::SuiteApiResolver<test_suite_name>::GetTearDownCaseOrSuite(__FILE__, __LINE__) });     \
    void GTEST_TEST_CLASS_NAME_(test_suite_name, test_name)::TestBody()

#define KEST_TABLE_ROWS_(rows, ...) rows
#define KEST_TABLE_NAMER_(rows, namer, ...) namer
#undef INSTANTIATE_TEST_SUITE_P
#define INSTANTIATE_TEST_SUITE_P(prefix, test_suite_name, ...)                                                         \
    static ::kest_test::tables::Rows<test_suite_name::ParamType> kest_rows_##prefix##test_suite_name##_;               \
    [[maybe_unused]] static const int kest_table_##prefix##test_suite_name##_ = ::kest_test::tables::add_table(        \
        { #prefix, #test_suite_name, __FILE__, __LINE__, ::testing::internal::GetTypeId<test_suite_name>(),            \
            []() -> std::size_t {                                                                                      \
                return kest_rows_##prefix##test_suite_name##_.read(KEST_TABLE_ROWS_(__VA_ARGS__, 0));                  \
            },                                                                                                         \
            [](std::size_t index) -> const void* { return &kest_rows_##prefix##test_suite_name##_[index]; },           \
            [](std::size_t index) -> std::string {                                                                     \
                return KEST_TABLE_NAMER_(__VA_ARGS__, ::kest_test::tables::IndexName(), 0)(                            \
                    ::testing::TestParamInfo<test_suite_name::ParamType>(                                              \
                        kest_rows_##prefix##test_suite_name##_[index], index));                                        \
            } })
