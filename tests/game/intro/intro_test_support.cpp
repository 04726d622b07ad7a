#include "tests/game/intro/intro_test_support.h"

#include "game/intro/intro_data.h"
#include "game/intro/intro_hooks.h"
#include "game/shell/base/module_resets.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/intro_data_writer.h"

#include <cstdio>

namespace intro_test {

void Fixture::SetUp()
{
    port_reset_modules();
    const IntroHooks installed = hooks();
    intro_install_hooks(&installed);
    dir_ = std::make_unique<kit::TempDir>("intro");
    tree_ = std::make_unique<kit::RomTree>(dir_->path());
    kit::write_boot_art(*tree_);
    files_ = std::make_unique<kit::ScopedEnv>("KEST_FILES", dir_->path().c_str());
    data_ = std::make_unique<kit::ScopedEnv>("KEST_DATA", dir_->path().c_str());
    replace_intro_data(kit::intro_runtime_data().bytes());
}

IntroHooks Fixture::hooks()
{
    IntroHooks out = intro_neutral_hooks();
    out.port_native_presentation_load = [] { return 1; };
    return out;
}

void Fixture::replace_intro_data(const kit::Bytes& bytes)
{
    std::FILE* file = std::fopen((dir_->path() + "/" + kIntroDataFile).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

void Fixture::remove_intro_data()
{
    std::remove((dir_->path() + "/" + kIntroDataFile).c_str());
}

void Fixture::TearDown()
{
    port_reset_modules();
    intro_install_hooks(nullptr);
    data_.reset();
    files_.reset();
}

void Fixture::replace(const std::string& name, const kit::Bytes& bytes)
{
    tree_->add_raw("quillsen/" + name, bytes);
}

void Fixture::remove(const std::string& name)
{
    std::remove(tree_->path("quillsen/" + name).c_str());
}

} // namespace intro_test
