// The boot scenes' fixture: a ROM tree with the kit's boot art (the opening scenes' textures, files, wallpapers and
// commander pictures among it) in a fresh folder that KEST_FILES names, the kit's intro data in a prepared folder
// that KEST_DATA names, the intro's hooks with a presentation load that succeeds (the commanders' picture names and
// palettes are set in memory), every module reset before and after each test.
#pragma once

#include "game/intro/intro_hooks.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace intro_test {

class Fixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Replaces one file of the boot art ("quillsen/<name>") by `bytes` as they are.
    void replace(const std::string& name, const kit::Bytes& bytes);
    // Removes one file of the boot art.
    void remove(const std::string& name);
    // Replaces the prepared intro data file by `bytes`; removes it.
    void replace_intro_data(const kit::Bytes& bytes);
    void remove_intro_data();
    // The hooks the fixture installs: neutral but for a presentation load that answers 1.
    static IntroHooks hooks();

    std::unique_ptr<kit::TempDir> dir_;
    std::unique_ptr<kit::RomTree> tree_;
    std::unique_ptr<kit::ScopedEnv> files_;
    std::unique_ptr<kit::ScopedEnv> data_;
};

} // namespace intro_test
