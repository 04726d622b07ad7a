/*
 * Builds and takes down the surroundings of each boot scene test. Setup resets the modules, fills
 * the in-memory tables from kit bytes, installs the hooks, then writes the art and the intro data
 * into one temporary folder that both environment variables name. The replace and remove helpers
 * change files in that folder, so they work only once setup has created it.
 */
#include "tests/game/intro/intro_test_support.h"

#include "game/intro/intro_data.h"
#include "game/intro/intro_hooks.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation_tables.h"
#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/draw_art.h"
#include "tools/fixture_kit/intro_data_writer.h"

#include <cstdio>
#include <cstring>

namespace intro_test {

void Fixture::SetUp()
{
    // Comes before the tables and hooks are set, so that it cannot undo them.
    port_reset_modules();
    // The presentation data the opening scenes read: the names of the commanders' pictures (which the boot art
    // writes) and the commanders' palettes.
    kit::Bytes names(sizeof(co_info_body_files), 0);
    kit::put_intro_co_names(names);
    std::memcpy(co_info_body_files, names.data(), names.size());
    const kit::Bytes palettes = kit::cutscene_mood_palettes();
    // A size mismatch leaves SetUp before the copy could overrun the table; GoogleTest then skips
    // the test body but still runs TearDown, whose pointer resets accept null.
    ASSERT_EQ(palettes.size(), sizeof(port_co_mood_palettes));
    std::memcpy(port_co_mood_palettes, palettes.data(), palettes.size());
    // The battle art's sine tables, which the scenes' turns, curves and spirals read.
    const kit::Bytes pairs = kit::sine_cosine_table();
    ASSERT_EQ(pairs.size(), sizeof(data_0214d4c4));
    std::memcpy(data_0214d4c4, pairs.data(), pairs.size());
    const kit::Bytes sines = kit::sine_table_bytes();
    ASSERT_EQ(sines.size(), sizeof(gSineTable));
    std::memcpy(gSineTable, sines.data(), sines.size());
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
    // A failed write ends only this helper; a calling test carries on unless it checks for the
    // fatal failure itself.
    ASSERT_TRUE(kit::write_file(dir_->path() + "/" + kIntroDataFile, bytes));
}

void Fixture::remove_intro_data()
{
    std::remove((dir_->path() + "/" + kIntroDataFile).c_str());
}

void Fixture::TearDown()
{
    port_reset_modules();
    intro_install_hooks(nullptr);
    // The variables go before the folder they name, which lasts until the fixture is destroyed.
    data_.reset();
    files_.reset();
}

void Fixture::replace(const std::string& name, const kit::Bytes& bytes)
{
    tree_->add_raw("quillsen/" + name, bytes);
}

void Fixture::remove(const std::string& name)
{
    // The result is ignored, so a misspelt name passes silently.
    std::remove(tree_->path("quillsen/" + name).c_str());
}

} // namespace intro_test
