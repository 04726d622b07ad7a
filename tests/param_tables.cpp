// Registers the cases of the test programs' tables (param_tables.h) with GoogleTest: for each suite, each
// KEST_TABLE_TEST in the order written, each of its tables, each row.
#include "tests/param_tables.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace kest_test {

namespace tables {
namespace {

// What the files of the program declared, filled while they are initialised.
std::vector<Pattern>& patterns()
{
    // Built on the first call, so it is ready whichever file of the program is initialised first.
    static std::vector<Pattern> all;
    return all;
}

std::vector<Table>& tables()
{
    static std::vector<Table> all;
    return all;
}

bool valid_case_name(const std::string& name)
{
    if (name.empty())
        return false;
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return true;
}

// Ends the whole program, not just one test, and names the table's file and line so that the row
// can be found.
[[noreturn]] void stop(const char* what, const std::string& name, const Table& table)
{
    std::fprintf(stderr, "%s case name '%s' in the table %s/%s, in %s line %d\n", what, name.c_str(), table.prefix,
        table.suite, table.file, table.line);
    std::fflush(stderr);
    std::abort();
}

// Every case of one table for one KEST_TABLE_TEST.
void register_cases(const Pattern& pattern, const Table& table)
{
    const std::size_t count = table.load();
    // Prefix "Log", suite "Lines", test "Accepts" and row "Empty" register as suite "Log/Lines"
    // with test "Accepts/Empty".
    const std::string suite = std::string(table.prefix) + "/" + pattern.suite;
    // Starts empty for each table and test, so names must be unique only within one table.
    std::set<std::string> names;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string name = table.name(index);
        if (!valid_case_name(name))
            stop("Invalid", name, table);
        if (!names.insert(name).second)
            stop("Duplicate", name, table);
        const std::string test = std::string(pattern.test) + "/" + name;
        pattern.add(suite.c_str(), test.c_str(), pattern.file, pattern.line, table.row(index));
    }
}

// The failing case of a suite that has no case to run.
class NoCases : public ::testing::Test {
public:
    // Keeps its own copies of the strings, since the test runs after the registering function has
    // returned.
    NoCases(std::string file, int line, std::string message)
        : file_(std::move(file))
        , line_(line)
        , message_(std::move(message))
    {
    }
    void TestBody() override { ADD_FAILURE_AT(file_.c_str(), line_) << message_; }

private:
    std::string file_;
    int line_;
    std::string message_;
};

void register_no_cases(const char* suite, const char* file, int line, bool has_test)
{
    const std::string message = std::string("The table suite ") + suite
        + (has_test ? " has a KEST_TABLE_TEST but no KEST_TABLE with rows: none of its tests runs."
                    : " has a KEST_TABLE but no KEST_TABLE_TEST: its rows run no test.");
    const std::string name = std::string(suite) + "HasNoCases";
    // The factory is called later, so it captures this copy and not the pointer. GoogleTest owns
    // the test it returns.
    std::string where = file;
    ::testing::RegisterTest("KestTables", name.c_str(), nullptr, nullptr, file, line,
        [where, line, message]() -> ::testing::Test* { return new NoCases(where, line, message); });
}

} // namespace

// The result carries no information; having one lets the call initialise a variable at namespace
// scope.
int add_pattern(const Pattern& pattern)
{
    patterns().push_back(pattern);
    return 0;
}

int add_table(const Table& table)
{
    tables().push_back(table);
    return 0;
}

} // namespace tables

// Has to run after the declarations are collected and before RUN_ALL_TESTS, which runs only what
// is registered by then.
void register_table_tests()
{
    using tables::Pattern;
    using tables::Table;
    // The suites in the order their first KEST_TABLE_TEST or KEST_TABLE was declared.
    std::vector<const void*> suites;
    // Suites are told apart by their fixture pointer, not their name. The linear search keeps them
    // in the order of arrival.
    auto note = [&suites](const void* fixture) {
        for (const void* known : suites) {
            if (known == fixture)
                return;
        }
        suites.push_back(fixture);
    };
    // Patterns go first, so a suite known only from a table comes after all those with a test.
    for (const Pattern& pattern : tables::patterns())
        note(pattern.fixture);
    for (const Table& table : tables::tables())
        note(table.fixture);

    for (const void* suite : suites) {
        const Pattern* first_pattern = nullptr;
        const Table* first_table = nullptr;
        bool any_case = false;
        for (const Pattern& pattern : tables::patterns()) {
            if (pattern.fixture != suite)
                continue;
            first_pattern = first_pattern ? first_pattern : &pattern;
            // Each test is paired with each table of its suite: two tests and three tables of four
            // rows give 24 cases.
            for (const Table& table : tables::tables()) {
                if (table.fixture != suite)
                    continue;
                tables::register_cases(pattern, table);
                // One table with rows is enough; an empty one beside it is not reported.
                any_case = any_case || table.load() > 0;
            }
        }
        for (const Table& table : tables::tables()) {
            if (table.fixture == suite) {
                first_table = &table;
                break;
            }
        }
        // Also true for a suite with tables but no test, as the loop above never reached them.
        // Each suite came from a pattern or a table, so first_table is set whenever first_pattern
        // is null.
        if (!any_case) {
            const char* name = first_pattern ? first_pattern->suite : first_table->suite;
            const char* file = first_pattern ? first_pattern->file : first_table->file;
            const int line = first_pattern ? first_pattern->line : first_table->line;
            tables::register_no_cases(name, file, line, first_pattern != nullptr);
        }
    }
}

} // namespace kest_test
