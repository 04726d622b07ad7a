// Shared set-up of the Design Room tests: the kit's rules data (with the Design Room's invented shape tables, unit
// palettes and cell table, tools/fixture_kit/design_art.h) loaded once, a fresh task runtime with both fronts
// prepared before every test, the Design Room's hooks bound to test doubles, and drafts written as text pictures.
//
// Draft picture alphabet (cell codes of the kit's cell table):
//   '.' 1 plain      'M' 32 mountain   'F' 135 wood      '=' 97 road       '~' 42 sea       ':' 481 shoal
//   'R' 360 reef     'r' 396 river     'b' 21 bridge (road left-right)     'B' 22 bridge (road up-down)
//   '-' 322 pipe (left-right)          '|' 323 pipe (up-down)              '1' 453 HQ of owner 1   '2' 458 HQ of 2
//   'C' 450 city     '<' 285 mouth opening left   '^' 252 mouth opening up    'v' 24 river end (up-down)
//   's' 354 seam (left-right)          '+' 320 pipe corner (right-down)
#pragma once

#include "game/design/design_files.h"
#include "game/design/design_hooks.h"
#include "game/design/design_model.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/battle_state.h"
#include "game/rules/map_load.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/screen_context.h"
#include "game/shell/runtime/task_runtime.h"
#include "tests/case_name.h"
#include "tools/fixture_kit/battle_builder.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace design_test {

using CaseName = kest_test::CaseName;

// The test doubles behind the Design Room's hooks.
struct Doubles {
    uint32_t frame = 0;
    uint32_t flags_high = 0; // bit n: game flag 32 + n
    std::vector<uint32_t> sounds;
    uint32_t view_resets = 0;
    const uint8_t* imported[3] = {};
    std::vector<std::vector<uint8_t>> stored;
    int store_answer = 1;
    uint16_t width_per_char = 4; // text widths: this many pixels a character
    int32_t skill_rank = 0; // every CO's skill rank
    std::vector<int> colour_saves; // the masks handed to the CO colour save
    int colour_save_answer = 1;
};
inline Doubles& doubles()
{
    static Doubles instance;
    return instance;
}

inline DesignHooks test_hooks()
{
    DesignHooks h = design_neutral_hooks();
    h.port_front_frame = [] { return doubles().frame; };
    h.GameFlag_IsSet = [](GameFlag flag) {
        const uint32_t id = GameFlag_Id(flag);
        return id >= 32 && id < 64 ? static_cast<int>((doubles().flags_high >> (id - 32)) & 1u) : 0;
    };
    h.port_unit_audio_effect = [](uint32_t id) { doubles().sounds.push_back(id); };
    h.port_map_editor_reset_view = [] { ++doubles().view_resets; };
    h.port_campaign_skill_rank = [](uint32_t) { return static_cast<int32_t>(doubles().skill_rank); };
    h.port_co_custom_progress_save = [](int changed) {
        doubles().colour_saves.push_back(changed);
        return doubles().colour_save_answer;
    };
    h.Text_GetPrintWidth
        = [](const char* text) { return static_cast<uint16_t>(std::strlen(text) * doubles().width_per_char); };
    h.port_retail_design_map = [](uint32_t slot) { return slot < 3 ? doubles().imported[slot] : nullptr; };
    h.port_retail_design_save = [](uint32_t slot, const uint8_t* record) {
        doubles().stored.emplace_back(record, record + kDesignRecordSize);
        return doubles().store_answer;
    };
    return h;
}

// The cell code of a picture character.
inline uint16_t picture_code(char cell)
{
    switch (cell) {
    case '.': return 1;
    case 'M': return 32;
    case 'F': return 135;
    case '=': return 97;
    case '~': return 42;
    case ':': return 481;
    case 'R': return 360;
    case 'r': return 396;
    case 'b': return 21;
    case 'B': return 22;
    case '-': return 322;
    case '|': return 323;
    case '1': return 453;
    case '2': return 458;
    case 'C': return 450;
    case '<': return 285;
    case '^': return 252;
    case 'v': return 24;
    case 's': return 354;
    case '+': return 320;
    default: throw std::invalid_argument(std::string("no cell code for '") + cell + "'");
    }
}

// A two-player record of armies 1 and 2 drawn from a picture.
inline std::vector<uint8_t> record_from(const std::vector<std::string>& rows)
{
    std::vector<uint8_t> record(kDesignRecordSize, 0);
    const uint32_t width = static_cast<uint32_t>(rows[0].size());
    record[kDesignRecordWidth] = static_cast<uint8_t>(width);
    record[kDesignRecordHeight] = static_cast<uint8_t>(rows.size());
    record[kDesignRecordPlayers] = 2;
    record[kDesignRecordArmies] = 1;
    record[kDesignRecordArmies + 1] = 2;
    for (uint32_t y = 0; y < rows.size(); ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint16_t code = picture_code(rows[y][x]);
            record[kDesignRecordCells + 2 * (y * width + x)] = static_cast<uint8_t>(code);
            record[kDesignRecordCells + 2 * (y * width + x) + 1] = static_cast<uint8_t>(code >> 8);
        }
    return record;
}

inline uint16_t record_code(const uint8_t* record, uint32_t x, uint32_t y)
{
    const uint32_t cell = y * record[kDesignRecordWidth] + x;
    return static_cast<uint16_t>(
        record[kDesignRecordCells + 2 * cell] | record[kDesignRecordCells + 2 * cell + 1] << 8);
}

// The codes of a record as rows of numbers ("1 42 42"), for readable failures.
inline std::vector<std::string> record_rows(const uint8_t* record)
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < record[kDesignRecordHeight]; ++y) {
        std::string row;
        for (uint32_t x = 0; x < record[kDesignRecordWidth]; ++x)
            row += (x != 0 ? " " : "") + std::to_string(record_code(record, x, y));
        rows.push_back(row);
    }
    return rows;
}

template <class Base = ::testing::Test> class Fixture : public Base {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kit::BattleData::load()) << "the kit's rules data did not load";
        port_reset_modules_keeping_data();
        runtime_ = std::make_unique<TaskRuntime>();
        port_task_init(runtime_.get());
        port_event_prepare();
        doubles() = Doubles {};
        hooks_ = test_hooks();
        design_install_hooks(&hooks_);
        ASSERT_TRUE(design_read_tile_codes()) << "the kit's cell table did not load";
    }
    void TearDown() override
    {
        design_install_hooks(nullptr);
        port_reset_modules_keeping_data();
    }

    // Attaches a draft of a record kind drawn from a picture, with the cursor at (x, y).
    void attach(const std::vector<std::string>& rows, uint32_t kind, int32_t x, int32_t y)
    {
        const std::vector<uint8_t> record = record_from(rows);
        std::memcpy(design_room.design_retail_draft, record.data(), kDesignRecordSize);
        design_room.design_retail_map = design_room.design_retail_draft;
        design_room.design_retail = kind;
        design_room.design_x = x;
        design_room.design_y = y;
    }
    uint8_t* draft() { return design_room.design_retail_draft; }

    BattleState& state() { return *port_current_battle(); }

    DesignHooks hooks_ {};
    std::unique_ptr<TaskRuntime> runtime_;
};

} // namespace design_test
