// Names each case of a parameterised test table after its `name` field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace shell_math_test {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};

} // namespace shell_math_test
