// The battle menus' art and texts: the popup frame cells ("bmap/09f", LZ77, 54 cells), the popup palette
// ("bmap/0a0", 32 raw bytes), the roster's and the situation page's background maps ("pelmar/res_unitlist_sc",
// "pelmar/res_situation_sc", LZ77, 32 x 24 entries), the field_v3.bin tables (the control cells as one LZ77 block,
// their palette, the row icon index table, the unit display order, the cargo branch marks) and the ui texts of the
// menus, with the unit type names and the main menu's help lines.
//
// The frame cells are drawn to be told apart: corners and edges carry a dark outline on the side they face, the
// two fills are solid in two shades. The control cells hold the four cursor brackets, a back button and the
// intelligence tab; the other cells are empty.
#pragma once

#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/rom_tree.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kit {

class UiDataBuilder;
class PresentationWriter;

struct BattleMenuArt {
    static constexpr const char* kFrameFile = "bmap/09f";
    static constexpr const char* kPaletteFile = "bmap/0a0";
    static constexpr const char* kRosterFile = "pelmar/res_unitlist_sc";
    static constexpr const char* kSituationFile = "pelmar/res_situation_sc";
    static constexpr uint32_t kFrameBytes = 54 * 32;
    static constexpr uint32_t kControlBytes = 80 * 32;
    static constexpr uint32_t kBackgroundBytes = 1536;
    // The unit types' name texts: "Unit 1" .. "Unit 26" in this bank, and the first id of their run.
    static constexpr uint32_t kNameBank = 2;

    BattleMenuArt();

    Bytes frame; // 1,728 bytes of cells
    uint16_t palette[16]; // BGR555 of the popup palette
    Bytes controls; // 2,560 bytes of control cells
    uint16_t control_palette[16];
    Bytes roster_map; // 768 u16 entries
    Bytes situation_map;
    int8_t type_order[27]; // entry 0 unused, 1..26 the list order of the unit types
    std::vector<std::pair<uint32_t, std::string>> texts; // ui text id and text

    void write_rom(RomTree& tree) const;
    void put_fields(Bytes& field_payload) const;
    // Puts every text at its id (filling the bank up to the id's index with entries without a string), gives the
    // unit types their name texts and makes the font readable (kit_font.h).
    void put_texts(UiDataBuilder& ui, PresentationWriter& presentation) const;
};

// Adds a text at a given id: its bank (the first whose first id is not above the id) is filled with entries without
// a string up to the id's low 24 bits; throws std::logic_error when the bank already holds that index.
void put_ui_text(UiDataBuilder& ui, uint32_t id, const std::string& text);

} // namespace kit
