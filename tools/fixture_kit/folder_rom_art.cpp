#include "tools/fixture_kit/folder_rom_art.h"

#include "tools/fixture_kit/battle_art_writer.h"
#include "tools/fixture_kit/boot_art.h"
#include "tools/fixture_kit/combat_screen_art.h"
#include "tools/fixture_kit/cutscene_scene_writer.h"
#include "tools/fixture_kit/design_room_art.h"
#include "tools/fixture_kit/ending_art.h"
#include "tools/fixture_kit/front_art.h"
#include "tools/fixture_kit/move_anim_writer.h"
#include "tools/fixture_kit/tile_effect_art.h"
#include "tools/fixture_kit/unit_card_art.h"

#include <string>

namespace kit {

namespace {

// Styles 1..5 of a type, each a tile file of its own.
constexpr uint32_t kStyles = 5;
// A 16 x 16 sprite is four tiles.
constexpr uint32_t kSpriteTiles = 4;
// Frames of each step of a direction's sequence.
constexpr uint16_t kStepFrames = 8;
// Factory pictures per unit type.
constexpr uint32_t kPictures = 5;

} // namespace

void write_folder_rom_art(RomTree& tree)
{
    // The front end opens on its title and menu art.
    write_front_art(tree);
    // The boot sequence plays before the title.
    write_boot_art(tree);
    // The Design Room's interface art.
    write_design_room_art(tree);
    for (uint32_t type = 0; type < FactoryBuilder::kUnitTypes; ++type) {
        const std::string stem = "mu/move/u" + std::to_string(type) + "_";
        MoveCellFile cells;
        const uint32_t cell = cells.cell({ MoveSprite { -8, -16, 0, 1, 0 } });
        for (uint32_t direction = 0; direction < 4; ++direction)
            cells.steps(direction, { { kStepFrames, static_cast<uint8_t>(cell), 0 } });
        tree.add_raw(stem + "0", cells.bytes());
        for (uint32_t style = 1; style <= kStyles; ++style)
            tree.add_raw(stem + std::to_string(style), move_tiles(kSpriteTiles, static_cast<uint8_t>(style + 1)));
        for (uint32_t picture = 0; picture < kPictures; ++picture) {
            const std::string name = std::to_string(type) + "_" + std::to_string(picture);
            tree.add_lz77("xinfo/unit" + name, factory_picture_tiles());
            tree.add_raw("battle/pal" + name, factory_picture_palette());
        }
    }
}

void write_prepared_folder_art(RomTree& tree)
{
    write_folder_rom_art(tree);
    // The battle cutscene's asset files, for the names of the default cutscene image.
    write_cutscene_assets(tree, CutsceneImageBuilder());
    // A destroyed unit's explosion loads its pictures when it starts.
    write_tile_effect_art(tree);
    // The Combat screen's art, stage maps and terrain table.
    write_combat_art(tree);
    // The campaign ending's pictures.
    write_ending_art(tree);
}

} // namespace kit
