#include "platform/env.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace scoped_env_test {
namespace {

constexpr const char* kName = "KEST_KIT_SCOPED_ENV_TEST";

class ScopedEnvTest : public ::testing::Test {
protected:
    void SetUp() override { platform::env_set(kName, nullptr); }
    void TearDown() override { platform::env_set(kName, nullptr); }
    static std::optional<std::string> value() { return platform::env_get(kName); }
};

TEST_F(ScopedEnvTest, ProcessValueWithoutAScopeIsSetAtOnce)
{
    kit::set_process_env(kName, "shared");
    EXPECT_EQ(value(), "shared");
    kit::set_process_env(kName, nullptr);
    EXPECT_EQ(value(), std::nullopt);
}

// A fixture's variable made before the shared data is first loaded: it stays for the fixture's lifetime, and the
// shared value is there for the tests after it.
TEST_F(ScopedEnvTest, ProcessValueGoesBeneathTheLiveScopes)
{
    {
        kit::ScopedEnv outer(kName, "outer");
        {
            kit::ScopedEnv inner(kName, "inner");
            kit::set_process_env(kName, "shared");
            EXPECT_EQ(value(), "inner");
        }
        EXPECT_EQ(value(), "outer");
    }
    EXPECT_EQ(value(), "shared");
}

TEST_F(ScopedEnvTest, UnsetBeneathAScopeLeavesTheVariableUnsetAfterIt)
{
    platform::env_set(kName, "before");
    {
        kit::ScopedEnv scope(kName, "scope");
        kit::set_process_env(kName, nullptr);
        EXPECT_EQ(value(), "scope");
    }
    EXPECT_EQ(value(), std::nullopt);
}

// Only scopes of the same name take the value.
TEST_F(ScopedEnvTest, ScopesOfOtherNamesAreLeftAlone)
{
    {
        kit::ScopedEnv other("KEST_KIT_SCOPED_ENV_OTHER", "other");
        kit::set_process_env(kName, "shared");
        EXPECT_EQ(value(), "shared");
    }
    EXPECT_EQ(value(), "shared");
    EXPECT_EQ(platform::env_get("KEST_KIT_SCOPED_ENV_OTHER"), std::nullopt);
}

} // namespace
} // namespace scoped_env_test
