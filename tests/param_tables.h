// Table-driven tests: a fixture run once for each row of a table, every case registered with GoogleTest through its
// public interface (::testing::RegisterTest) by the test programs' main.
//
//     class DamageTest : public kest_test::TableTest<Case> { }; // or: public Base, public kest_test::TableRow<Case>
//     KEST_TABLE_TEST(DamageTest, HitsForItsDamage) { EXPECT_EQ(damage(table_row()), table_row().want); }
//     KEST_TABLE(Rules, DamageTest, kest_test::table_rows(kCases), kest_test::CaseName());
//
// A case is named Prefix/Suite.Test/<name>, <name> given by the namer (called with a ::testing::TestParamInfo of the
// row and its index) or, without one, the row's index. For each suite, in the order its first KEST_TABLE_TEST or
// KEST_TABLE was declared, the cases are registered test by test in the order written, table by table, row by row.
// A table's rows stay where the test file keeps them (kest_test::table_rows of an array or vector reads it in place;
// of a vector made for the table, keeps it); kest_test::table_values lists rows one by one and
// kest_test::table_range(first, last) gives first .. last - 1; each is converted to the fixture's row type.
//
// Only one small factory is compiled for each KEST_TABLE_TEST, and none per row type: the test programs' sources
// compile in a fifth to a half less processor time than with GoogleTest's value-parameterised tests, as measured.
// A case name that is not letters, digits and underscores, or that repeats within its table, stops the program; a
// KEST_TABLE_TEST without a table that has rows, or a table without a KEST_TABLE_TEST, is a failing case that says so.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kest_test {

namespace tables {
template <class Fixture, class Test> void register_case(const char*, const char*, const char*, int, const void*);
} // namespace tables

// What a fixture of a table derives from to read the row of its case (alongside its own base).
template <class Case> class TableRow {
public:
    using RowType = Case;

    // The row of the case that runs, from the fixture's construction on.
    static const Case& table_row()
    {
        if (current_ == nullptr) {
            std::fputs("table_row() was read outside a case of a table (KEST_TABLE_TEST)\n", stderr);
            std::abort();
        }
        return *current_;
    }

private:
    template <class Fixture, class Test>
    friend void tables::register_case(const char*, const char*, const char*, int, const void*);

    static inline const Case* current_ = nullptr;
};

// A fixture of a table with no base of its own.
template <class Case> class TableTest : public ::testing::Test, public TableRow<Case> {
};

namespace tables {

// Registers one case of a KEST_TABLE_TEST for one row.
using CaseAdder = void (*)(const char* suite, const char* test, const char* file, int line, const void* row);

// Tells one fixture from another (the address of its own variable).
template <class Fixture> inline const char kFixtureKey = 0;

// One KEST_TABLE_TEST: the test it adds to every row of its suite's tables.
struct Pattern {
    const char* suite;
    const char* test;
    const char* file;
    int line;
    const void* fixture;
    CaseAdder add;
};

// One KEST_TABLE: its rows, read when the cases are registered.
struct Table {
    const char* prefix;
    const char* suite;
    const char* file;
    int line;
    const void* fixture;
    std::size_t (*load)();
    const void* (*row)(std::size_t index);
    std::string (*name)(std::size_t index);
};

int add_pattern(const Pattern& pattern);
int add_table(const Table& table);

template <class Fixture, class Test>
void register_case(const char* suite, const char* test, const char* file, int line, const void* row)
{
    using Case = typename Fixture::RowType;
    const Case* const at = static_cast<const Case*>(row);
    ::testing::RegisterTest(suite, test, nullptr, nullptr, file, line, [at]() -> Fixture* {
        TableRow<Case>::current_ = at;
        return new Test();
    });
}

// The rows of an array or vector, read in place.
template <class T> struct RowView {
    const T* first;
    std::size_t count;
};

// Rows listed one by one or made for the table: `fill` converts each to the fixture's row type.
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

// A table without a namer names its cases by their index.
struct IndexName {
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return std::to_string(info.index);
    }
};

} // namespace tables

// Registers every table's cases with GoogleTest; called by the test programs' main.
void register_table_tests();

// The rows of an array or vector, read where the test file keeps them.
template <class T, std::size_t N> tables::RowView<T> table_rows(const T (&rows)[N])
{
    return { rows, N };
}

template <class T, class Allocator> tables::RowView<T> table_rows(const std::vector<T, Allocator>& rows)
{
    return { rows.data(), rows.size() };
}

// A vector made for the table (a function's result) is kept by the table.
template <class T, class Allocator> auto table_rows(std::vector<T, Allocator>&& rows)
{
    auto fill = [kept = std::move(rows)]<class P>(std::vector<P>& out) {
        for (const T& row : kept)
            out.push_back(P(row));
    };
    return tables::RowList<decltype(fill)> { std::move(fill) };
}
template <class T, class Allocator> void table_rows(const std::vector<T, Allocator>&& rows) = delete;

// Rows listed one by one.
template <class... Items> auto table_values(Items... values)
{
    auto fill = [values...]<class T>(std::vector<T>& rows) {
        rows.reserve(sizeof...(Items));
        (rows.push_back(T(values)), ...);
    };
    return tables::RowList<decltype(fill)> { fill };
}

// The rows first, first + 1, .. last - 1.
template <class Number> auto table_range(Number first, Number last)
{
    auto fill = [first, last]<class T>(std::vector<T>& rows) {
        for (Number value = first; value < last; ++value)
            rows.push_back(T(value));
    };
    return tables::RowList<decltype(fill)> { fill };
}

} // namespace kest_test

// KEST_TABLE_TEST(Suite, Test) { body }: a test run once for each row of Suite's tables; Suite is the fixture, which
// derives from kest_test::TableTest<Case> or kest_test::TableRow<Case>.
#define KEST_TABLE_TEST(suite, test)                                                                                   \
    class suite##_##test##_TableTest : public suite {                                                                  \
    public:                                                                                                            \
        suite##_##test##_TableTest() = default;                                                                        \
        suite##_##test##_TableTest(const suite##_##test##_TableTest&) = delete;                                        \
        suite##_##test##_TableTest& operator=(const suite##_##test##_TableTest&) = delete;                             \
        void TestBody() override;                                                                                      \
                                                                                                                       \
    private:                                                                                                           \
        static const int kest_registered_;                                                                             \
    };                                                                                                                 \
    const int suite##_##test##_TableTest::kest_registered_ = ::kest_test::tables::add_pattern(                         \
        { #suite, #test, __FILE__, __LINE__, &::kest_test::tables::kFixtureKey<suite>,                                 \
            &::kest_test::tables::register_case<suite, suite##_##test##_TableTest> });                                 \
    void suite##_##test##_TableTest::TestBody()

// KEST_TABLE(Prefix, Suite, rows[, namer]): the rows (kest_test::table_rows, table_values or table_range) that every
// KEST_TABLE_TEST of Suite runs on, its cases named Prefix/Suite.Test/<namer's name, or the row's index>.
#define KEST_TABLE_ROWS_(rows, ...) rows
#define KEST_TABLE_NAMER_(rows, namer, ...) namer
#define KEST_TABLE(prefix, suite, ...)                                                                                 \
    static ::kest_test::tables::Rows<suite::RowType> kest_rows_##prefix##_##suite##_;                                  \
    [[maybe_unused]] static const int kest_table_##prefix##_##suite##_ = ::kest_test::tables::add_table(               \
        { #prefix, #suite, __FILE__, __LINE__, &::kest_test::tables::kFixtureKey<suite>,                               \
            []() -> std::size_t { return kest_rows_##prefix##_##suite##_.read(KEST_TABLE_ROWS_(__VA_ARGS__, 0)); },    \
            [](std::size_t index) -> const void* { return &kest_rows_##prefix##_##suite##_[index]; },                  \
            [](std::size_t index) -> std::string {                                                                     \
                return KEST_TABLE_NAMER_(__VA_ARGS__, ::kest_test::tables::IndexName(), 0)(                            \
                    ::testing::TestParamInfo<suite::RowType>(kest_rows_##prefix##_##suite##_[index], index));          \
            } })
