// The boot scenes' fixture: a ROM tree with the kit's boot art in a fresh folder that KEST_FILES names, every module
// reset before and after each test.
#pragma once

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

    std::unique_ptr<kit::TempDir> dir_;
    std::unique_ptr<kit::RomTree> tree_;
    std::unique_ptr<kit::ScopedEnv> files_;
};

} // namespace intro_test
