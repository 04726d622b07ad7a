// Names each case of a parameterised test table after its `name` field.
#pragma once

#include "tests/case_name.h"

#include <gtest/gtest.h>
#include <string>

namespace shell_math_test {

using CaseName = kest_test::CaseName;

} // namespace shell_math_test
