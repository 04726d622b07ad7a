// The panel text routines on the kit's readable font (every glyph 7 pixels wide, a 1-pixel gap, bodies in rows
// 4..10 of a line): where co_block breaks its lines and where it stops.
#include "battle_menu_fixture.h"
#include "game/battle_view/co_text.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>
#include <string>
#include <vector>

namespace co_text_test {
namespace {

class CoTextTest : public menu_fixture::Fixture<> {
protected:
    std::vector<uint32_t> screen = std::vector<uint32_t>(256 * 192, 0);

    void SetUp() override
    {
        menu_fixture::Fixture<>::SetUp();
        two_players();
        ASSERT_EQ(port_native_ui_load(), 1);
    }
    // The glyph cells (8 pixels each) of the text line at y that hold a pixel, as a count from the left: the line's
    // length in characters when nothing is left blank.
    int cells_in_line(int y)
    {
        int last = -1;
        for (int row = y; row < y + 16 && row < 192; ++row)
            for (int x = 0; x < 256; ++x)
                if (screen[row * 256 + x] != 0)
                    last = std::max(last, x / 8);
        return last + 1;
    }
};

TEST_F(CoTextTest, BreaksAtTheLastSpace)
{
    co_block(screen.data(), "AAA BBB CCC", 0, 0, 64, 192);
    EXPECT_EQ(cells_in_line(0), 7); // "AAA BBB": the C that would pass 64 pixels moves the last word down
    EXPECT_EQ(cells_in_line(16), 3);
    EXPECT_EQ(cells_in_line(32), 0);
}

TEST_F(CoTextTest, BreakBytesEscapesAndTheLimit)
{
    co_block(screen.data(), "AB\rC\x09xD\nyE", 0, 0, 240, 192);
    EXPECT_EQ(cells_in_line(0), 2);
    EXPECT_EQ(cells_in_line(16), 3) << "the escapes and their code bytes are skipped: CDE";
    std::fill(screen.begin(), screen.end(), 0u);
    co_block(screen.data(), "AAA BBB CCC", 0, 0, 64, 16);
    EXPECT_EQ(cells_in_line(0), 7);
    EXPECT_EQ(cells_in_line(16), 0) << "the line that reaches the limit is dropped";
}

TEST_F(CoTextTest, LineWithoutSpacesBreaksAt126Characters)
{
    co_block(screen.data(), std::string(130, 'A').c_str(), 0, 0, 100000, 192);
    EXPECT_EQ(cells_in_line(16), 4);
}

TEST_F(CoTextTest, TextStopsAtTheScreenEdge)
{
    co_text(screen.data(), 240, 0, "AAAA");
    EXPECT_EQ(cells_in_line(0), 32) << "one glyph at 240; the next starts past 255 and ends the text";
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(screen[row * 256 + x], 0u);
}

} // namespace
} // namespace co_text_test
