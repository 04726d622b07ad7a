// Shared set-up of the unit icon and corner panel tests: the rules fixture (the kit's rules data, a task runtime
// with both fronts prepared) with the kit's unit icon art placed in the presentation tables for the test and the
// loaded tables put back afterwards, and helpers that read the current front's view maps.
#pragma once

#include "game/battle_view/unit_icons.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/screen_context.h"
#include "tests/game/rules/rules_fixture.h"
#include "tests/game/shell/data/presentation_overlay.h"
#include "tools/fixture_kit/unit_icon_art.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace icon_test {

template <class Base = ::testing::Test> class Fixture : public rules_test::Fixture<Base> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<Base>::SetUp();
        art_.apply(kit::unit_icon_art_records());
    }
    void TearDown() override
    {
        art_.restore();
        rules_test::Fixture<Base>::TearDown();
    }

    // Entry (x, y) of a view map (3 map A, 2 map B, 1 map C) of the current front; x 0..63.
    uint16_t entry(uint32_t background, uint32_t x, uint32_t y)
    {
        uint16_t* at = Bg_GetMapEntry(background, 0, 0);
        return at[(x >= 32 ? 1024 : 0) + y * 32 + (x & 31)];
    }
    // Fills maps A, B and C with a value, so that the entries a drawer writes (zeros included) can be told from the
    // ones it leaves.
    void fill_maps(uint16_t value)
    {
        for (uint32_t background = 1; background <= 3; ++background) {
            uint16_t* at = Bg_GetMapEntry(background, 0, 0);
            for (uint32_t index = 0; index < kViewMapEntries; ++index)
                at[index] = value;
        }
    }
    // The four entries of the cell whose top-left entry is (x, y): top-left, top-right, bottom-left, bottom-right.
    std::vector<uint16_t> cell_entries(uint32_t background, uint32_t x, uint32_t y)
    {
        return { entry(background, x, y), entry(background, x + 1, y), entry(background, x, y + 1),
            entry(background, x + 1, y + 1) };
    }

private:
    // The kit's unit icon art (tiles, badges, army palettes, icon tile bases) over the loaded records.
    presentation_overlay::Overlay art_;
};

} // namespace icon_test
