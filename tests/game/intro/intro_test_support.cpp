#include "tests/game/intro/intro_test_support.h"

#include "game/intro/intro_hooks.h"
#include "game/shell/base/module_resets.h"
#include "tools/fixture_kit/boot_art.h"

#include <cstdio>

namespace intro_test {

void Fixture::SetUp()
{
    port_reset_modules();
    intro_install_hooks(nullptr);
    dir_ = std::make_unique<kit::TempDir>("intro");
    tree_ = std::make_unique<kit::RomTree>(dir_->path());
    kit::write_boot_art(*tree_);
    files_ = std::make_unique<kit::ScopedEnv>("KEST_FILES", dir_->path().c_str());
}

void Fixture::TearDown()
{
    port_reset_modules();
    intro_install_hooks(nullptr);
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
