// The test programs' main: GoogleTest's, with the tables' cases registered (param_tables.h, through GoogleTest's
// public interface) once GoogleTest has read its flags and every file's tables are initialised.
#include "tests/param_tables.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kest_test::register_table_tests();
    return RUN_ALL_TESTS();
}
