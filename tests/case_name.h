// Names each case of a parameterised test table after its `name` field; shared by every test program.
#pragma once

#include <gtest/gtest.h>
#include <string>

namespace kest_test {

struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace kest_test
