/*
 * Pins the text forms of the key bindings and the screen layout. A value is formatted, parsed back
 * into a zeroed struct and formatted again, so writer and reader are checked against each other as
 * well as against literal strings. The tables then call the validity checks directly, at the edges
 * of what they accept.
 */
#include "game/shell/base/input_texts.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/input_texts.h"

#include <gtest/gtest.h>
#include <string>

namespace input_texts_test {
namespace {

using kit::BindingsText;
using kit::Bound;

TEST(InputTextsWriter, DefaultBindingsTextIsTheDocumentedOne)
{
    // Version 1, controller on, then (key, input) for A B Select Start Right Left Up Down R L X Y Swap.
    EXPECT_EQ(port_bindings_format(port_bindings_defaults()),
        "1,1,29,0,27,1,19,4,40,6,79,14,80,13,82,11,81,12,8,10,"
        "20,9,6,2,28,3,43,8");
    EXPECT_EQ(port_bindings_format(port_bindings_defaults()), BindingsText().text());
}

TEST(InputTextsWriter, BindingsRoundTripThroughTheReader)
{
    InputBindings edited = port_bindings_defaults();
    edited.controller_enabled = 0;
    // 511 here and 30 on the next line are the highest key and input that kBindValues below
    // accepts, so the round trip runs at the top of both ranges.
    edited.keyboard[kBindSwap] = 511;
    edited.controller[kBindY] = 30;
    const std::string text = port_bindings_format(edited);
    EXPECT_EQ(text, BindingsText().controller(0).key(Bound::Swap, 511).pad(Bound::Y, 30).text());
    InputBindings read {};
    ASSERT_EQ(port_bindings_parse(text.c_str(), &read), 1);
    EXPECT_EQ(port_bindings_format(read), text);
}

TEST(InputTextsWriter, LayoutTextRoundTripsThroughTheReader)
{
    EXPECT_EQ(port_layout_format(port_layout_defaults()), "256 80 256 192 256 272 256 192");
    // The second rectangle ends exactly at the far corner of the space: 704 + 64 = 768 and 528 +
    // 48 = 576.
    const ScreenLayout corner { { 0, 0, 64, 48 }, { 704, 528, 64, 48 } };
    EXPECT_EQ(port_layout_format(corner), "0 0 64 48 704 528 64 48");
    ScreenLayout read {};
    ASSERT_EQ(port_layout_parse(port_layout_format(corner).c_str(), &read), 1);
    EXPECT_EQ(port_layout_format(read), "0 0 64 48 704 528 64 48");
}

struct RectCase {
    const char* name;
    ScreenRect rect;
    int valid;
};
// Accepted sizes are 4:3. A width of 66 gives 49.5, which truncates to 49, so that row fails on
// the multiple of 4 and not on its height; 60 x 45 has the right shape but is under 64 wide. The
// edges are inclusive: 512 + 256 = 768 passes, 516 + 256 = 772 does not.
const RectCase kRects[] = {
    { "Smallest", { 0, 0, 64, 48 }, 1 },
    { "WholeSpace", { 0, 0, 768, 576 }, 1 },
    { "TouchesTheRightAndBottomEdges", { 512, 384, 256, 192 }, 1 },
    { "WidthNotAMultipleOf4", { 0, 0, 66, 49 }, 0 },
    { "HeightOneTooMany", { 0, 0, 256, 193 }, 0 },
    { "TooNarrow", { 0, 0, 60, 45 }, 0 },
    { "EndsBeyond768", { 516, 0, 256, 192 }, 0 },
    { "EndsBeyond576", { 0, 388, 256, 192 }, 0 },
    { "NegativeX", { -4, 0, 64, 48 }, 0 },
    { "NegativeY", { 0, -1, 64, 48 }, 0 },
};
class RectValidity : public kest_test::TableTest<RectCase> { };
KEST_TABLE_TEST(RectValidity, FollowsTheLayoutRules)
{
    EXPECT_EQ(port_layout_rect_valid(table_row().rect), table_row().valid);
}
KEST_TABLE(InputTexts, RectValidity, kest_test::table_rows(kRects), kest_test::CaseName());

struct BindCase {
    const char* name;
    int32_t value;
    int key_valid;
    int input_valid;
};
// Each number is judged both as a key and as an input, because the two ranges have different
// holes: 5 is a key but no input, 16 an input but no key, and 41 is refused as a key although it
// lies between 4 and 511.
const BindCase kBindValues[] = {
    { "Zero", 0, 0, 1 },
    { "Three", 3, 0, 1 },
    { "Four", 4, 1, 1 },
    { "Guide", 5, 1, 0 },
    { "Mute", 16, 0, 1 },
    { "LastInput", 30, 1, 1 },
    { "FirstPastInputs", 31, 1, 0 },
    { "Escape", 41, 0, 0 },
    { "LastKey", 511, 1, 0 },
    { "PastKeys", 512, 0, 0 },
    { "Negative", -1, 0, 0 },
};
class BindValidity : public kest_test::TableTest<BindCase> { };
KEST_TABLE_TEST(BindValidity, KeysAndInputsFollowTheirRanges)
{
    EXPECT_EQ(port_binding_key_valid(table_row().value), table_row().key_valid);
    EXPECT_EQ(port_binding_input_valid(table_row().value), table_row().input_valid);
}
KEST_TABLE(InputTexts, BindValidity, kest_test::table_rows(kBindValues), kest_test::CaseName());

} // namespace
} // namespace input_texts_test
