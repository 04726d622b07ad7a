#include "game/design/design_guide.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_ui.h"
#include "tests/game/design/design_fixture.h"
#include "tests/param_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace design_guide_test {
namespace {

using design_test::doubles;

// The guide's sounds: a character typed, a cursor move, a key typed, back.
constexpr uint32_t kTyped = 0x10003;
constexpr uint32_t kMoved = 0x10002;
constexpr uint32_t kKeyTyped = 0x10006;
constexpr uint32_t kBack = 0x10009;

class DesignGuideTest : public design_test::Fixture<> {
protected:
    void SetUp() override
    {
        design_test::Fixture<>::SetUp();
        std::memcpy(savedBanks_, native_ui::ui_data.banks, sizeof(savedBanks_));
        savedEntries_.assign(native_ui::ui_data.entries, native_ui::ui_data.entries + kUiMaxStrings);
        savedStrings_ = native_ui::ui_data.strings;
    }
    void TearDown() override
    {
        std::memcpy(native_ui::ui_data.banks, savedBanks_, sizeof(savedBanks_));
        std::copy(savedEntries_.begin(), savedEntries_.end(), native_ui::ui_data.entries);
        native_ui::ui_data.strings = savedStrings_;
        design_test::Fixture<>::TearDown();
    }
    // Makes `texts` the Design Room texts 0, 1, ... (an empty text stands for a missing one).
    void use_texts(const std::vector<std::string>& texts)
    {
        texts_ = texts;
        std::memset(native_ui::ui_data.banks, 0, sizeof(native_ui::ui_data.banks));
        native_ui::ui_data.banks[0] = UiTextBank { kDesignTextBase, 0, static_cast<uint32_t>(texts_.size()) };
        for (size_t n = 0; n < texts_.size(); ++n)
            native_ui::ui_data.entries[n] = texts_[n].empty() ? nullptr : texts_[n].c_str();
        native_ui::ui_data.strings = block_;
    }
    std::vector<std::string> page(uint32_t n)
    {
        return { design_guide.design_guide_text[n][0], design_guide.design_guide_text[n][1] };
    }
    void at(uint32_t frame) { doubles().frame = frame; }
    uint32_t typed_sounds()
    {
        return static_cast<uint32_t>(std::count(doubles().sounds.begin(), doubles().sounds.end(), kTyped));
    }

    std::vector<std::string> texts_;
    char block_[1] = {};
    UiTextBank savedBanks_[kUiBankCount] {};
    std::vector<const char*> savedEntries_;
    char* savedStrings_ = nullptr;
};

// --- Pages ---------------------------------------------------------------------------------------------------------

TEST_F(DesignGuideTest, TextsAreCutIntoPagesOfTwoLines)
{
    // A page break, then one on an empty page that does nothing (written apart: "\x0cB" would be one code).
    const std::string breaks = std::string("A\x0c\x0c") + "B";
    use_texts({
        "Hello\rWorld\rThird", // three lines: two pages
        "  \r  ", // spaces only: dropped
        breaks,
        "\x09Xok\x01", // code 9 skips its argument; code 1 is dropped
        "", // missing: skipped
        "x\x0b", // an argument code as the last byte ends the text
    });
    design_guide_build(6);
    ASSERT_EQ(design_guide.design_guide_count, 6u);
    EXPECT_EQ(page(0), (std::vector<std::string> { "Hello", "World" }));
    EXPECT_EQ(page(1), (std::vector<std::string> { "Third", "" }));
    EXPECT_EQ(page(2), (std::vector<std::string> { "A", "" }));
    EXPECT_EQ(page(3), (std::vector<std::string> { "B", "" }));
    EXPECT_EQ(page(4), (std::vector<std::string> { "ok", "" }));
    EXPECT_EQ(page(5), (std::vector<std::string> { "x", "" }));
}

// Codes 12 and 15 end a page unless it is still untouched: nothing written to it (a space counts, though a page of
// spaces is dropped afterwards) and no carriage return yet. A carriage return moves to the second line, and ends the
// page when it is already on the second line. Each text starts on a page of its own.
struct PageCase {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> pages; // the pages kept, each its two lines
};

// Page breaks are written apart from the characters after them ("\x0cB" would be one code).
const std::string kFf = "\x0c";
const std::string kSi = "\x0f";

// 16 texts of a lone carriage return each, then `last`.
std::vector<std::string> lone_returns_then(const std::string& last)
{
    std::vector<std::string> texts(kGuidePages, "\r");
    texts.push_back(last);
    return texts;
}

// Texts "A", "B", ... of one letter each, and the pages of the first `kept` of them.
std::vector<std::string> letters(uint32_t count)
{
    std::vector<std::string> texts;
    for (uint32_t n = 0; n < count; ++n)
        texts.emplace_back(1, static_cast<char>('A' + n));
    return texts;
}

std::vector<std::vector<std::string>> letter_pages(uint32_t kept)
{
    std::vector<std::vector<std::string>> pages;
    for (const std::string& text : letters(kept))
        pages.push_back({ text, "" });
    return pages;
}

const PageCase kPageCases[] = {
    // The carriage return touched the page: the break ends it, and the blank page is removed.
    { "lone_return_then_break_ends_the_page", { "\r" + kFf + "B" }, { { "B", "" } } },
    { "lone_return_then_code_15_ends_the_page", { "\r" + kSi + "B" }, { { "B", "" } } },
    { "lone_return_then_a_character_fills_the_second_line", { "\rB" }, { { "", "B" } } },
    { "character_then_break_ends_the_page", { "A" + kFf + "B" }, { { "A", "" }, { "B", "" } } },
    { "breaks_on_an_empty_page_do_nothing", { kFf + kFf + "B" }, { { "B", "" } } },
    { "code_15_on_an_empty_page_does_nothing", { kSi + "B" }, { { "B", "" } } },
    { "character_return_then_code_15_ends_the_page", { "A\r" + kSi + "B" }, { { "A", "" }, { "B", "" } } },
    { "second_return_ends_even_an_empty_page", { "\r\rB" }, { { "B", "" } } },
    { "a_space_fills_the_page", { " " + kFf + "B" }, { { "B", "" } } },
    { "both_lines_then_break", { "A\rB" + kFf + "C" }, { { "A", "B" }, { "C", "" } } },
    { "next_text_after_a_lone_return_starts_a_new_page", { "\r", "C" }, { { "C", "" } } },
    { "next_text_after_a_line_starts_a_page", { "A\r", "C" }, { { "A", "" }, { "C", "" } } },
    { "next_text_after_a_break_starts_on_that_page", { "A" + kFf, "C" }, { { "A", "" }, { "C", "" } } },
    // Reading stops at 16 pages. A text that moved to a page's second line began that page, so each of 16 such texts
    // takes one and the 17th text is not read; the pages without a character are removed, and one empty page counts.
    { "texts_of_lone_returns_take_the_16_pages", lone_returns_then("C"), { { "", "" } } },
    { "a_17th_page_is_not_read", letters(kGuidePages + 1), letter_pages(kGuidePages) },
};

class DesignGuidePageTest : public DesignGuideTest, public kest_test::TableRow<PageCase> { };

KEST_TABLE_TEST(DesignGuidePageTest, ABreakEndsEveryPageButAnUntouchedOne)
{
    const PageCase& row = table_row();
    use_texts(row.texts);
    design_guide_build(static_cast<uint32_t>(row.texts.size()));
    ASSERT_EQ(design_guide.design_guide_count, row.pages.size());
    for (uint32_t n = 0; n < row.pages.size(); ++n)
        EXPECT_EQ(page(n), row.pages[n]) << "page " << n;
}

KEST_TABLE(Design, DesignGuidePageTest, kest_test::table_rows(kPageCases), design_test::CaseName());

TEST_F(DesignGuideTest, LinesStopAt127CharactersAndNoTextStillGivesAPage)
{
    use_texts({ std::string(130, 'a') });
    design_guide_build(1);
    EXPECT_EQ(std::string(design_guide.design_guide_text[0][0]), std::string(127, 'a'));
    use_texts({ "", " " });
    design_guide_build(2);
    EXPECT_EQ(design_guide.design_guide_count, 1u);
    EXPECT_EQ(page(0), (std::vector<std::string> { "", "" }));
}

// --- Typing and turning pages ----------------------------------------------------------------------------------------

TEST_F(DesignGuideTest, APageTypesOneCharacterEveryTwoFramesWithAPauseAtTheLineBreak)
{
    use_texts({ "Hello\rWorld", "Next" });
    at(100);
    design_guide_begin(); // the first page types from frame 142
    // (frame, visible): t = (frame - 142) / 2; from t 6 on, one less (the pause after "Hello").
    const std::pair<uint32_t, uint32_t> steps[]
        = { { 141, 0 }, { 150, 4 }, { 152, 5 }, { 154, 5 }, { 156, 6 }, { 163, 9 }, { 164, 10 }, { 300, 10 } };
    for (const auto& [frame, visible] : steps) {
        at(frame);
        EXPECT_EQ(design_guide_visible(), visible) << "frame " << frame;
    }
    EXPECT_EQ(typed_sounds(), 5u) << "one sound in each frame that showed more: 150, 152, 156, 163, 164";
}

TEST_F(DesignGuideTest, APageWithOnlyASecondLinePausesBeforeItsFirstCharacter)
{
    use_texts({ "\rHi" }); // "Hi" is the page's second line
    at(0);
    design_guide_begin(); // types from frame 42
    ASSERT_EQ(page(0), (std::vector<std::string> { "", "Hi" }));
    // t = (frame - 42) / 2 has passed the empty first line from t 1 on: one less from there.
    const std::pair<uint32_t, uint32_t> steps[] = { { 43, 0 }, { 44, 0 }, { 46, 1 }, { 48, 2 }, { 60, 2 } };
    for (const auto& [frame, visible] : steps) {
        at(frame);
        EXPECT_EQ(design_guide_visible(), visible) << "frame " << frame;
    }
}

TEST_F(DesignGuideTest, AdvanceCompletesThenTurnsThenExits)
{
    use_texts({ "One", "Two" });
    at(0);
    design_guide_begin();
    at(41);
    design_guide_advance(); // before 42 frames: ignored
    EXPECT_EQ(design_guide.design_guide_forced, 0u);
    at(43);
    design_guide_advance(); // typing: shown whole
    EXPECT_EQ(design_guide.design_guide_forced, 1u);
    EXPECT_EQ(design_guide_visible(), 3u);
    EXPECT_EQ(typed_sounds(), 0u) << "a forced page is not voiced";
    at(44);
    design_guide_advance(); // the next page types from now
    EXPECT_EQ(design_guide.design_guide_page, 1u);
    EXPECT_EQ(design_guide.design_guide_frame, 44u);
    EXPECT_EQ(design_guide.design_guide_forced, 0u);
    at(60);
    design_guide_advance(); // "Two" typed out by frame 50: the exit begins
    EXPECT_EQ(design_guide.design_guide_exit, 60u);
    at(73);
    EXPECT_EQ(design_guide_step(), 0);
    at(74);
    EXPECT_EQ(design_guide_step(), 1);
    EXPECT_EQ(design_guide.design_intro, 0u);
}

TEST_F(DesignGuideTest, TheIntroductionShowsOneTextOnceARecordMapExists)
{
    use_texts({ "Welcome", "More", "And more" });
    design_guide_begin();
    EXPECT_EQ(design_guide.design_intro_pages, 6u);
    EXPECT_EQ(design_guide.design_guide_count, 3u);
    const std::vector<uint8_t> record = design_test::record_from({ "1.2" });
    doubles().imported[1] = record.data();
    design_guide_begin();
    EXPECT_EQ(design_guide.design_intro_pages, 1u);
    EXPECT_EQ(design_guide.design_guide_count, 1u);
}

// --- Name entry ------------------------------------------------------------------------------------------------------

class DesignNameTest : public DesignGuideTest {
protected:
    // Opens the entry at frame 1000 on a draft named `name` and lets the prompt end.
    void open(const std::string& name)
    {
        attach({ "1.2" }, kDesignKindNew, 0, 0);
        std::memcpy(draft() + kDesignRecordName, name.data(), std::min<size_t>(name.size(), 16));
        at(1000);
        design_name_open();
        design_guide.design_name_intro = 0;
        at(1032);
    }
    std::string name() { return design_guide.design_name_edit; }
    void key(uint32_t pressed, uint32_t repeated = 0) { design_name_keys_input(pressed, repeated); }
};

TEST_F(DesignNameTest, OpeningCopiesTheNameAndTheOpeningPromptTakesOnlyA)
{
    attach({ "1.2" }, kDesignKindNew, 0, 0);
    std::memcpy(draft() + kDesignRecordName, "AB\xC8", 3);
    at(1000);
    design_name_open();
    EXPECT_EQ(name(), "AB?");
    EXPECT_EQ(design_room.design_panel, kDesignPanelName);
    at(1031);
    key(kKeyA); // the opening fade
    at(1043);
    key(kKeyA); // the prompt's first 12 frames
    EXPECT_EQ(design_guide.design_name_prompt_frame, 1032u);
    key(kKeyB);
    EXPECT_EQ(name(), "AB?") << "B does nothing while the prompt shows";
    at(1044);
    key(kKeyA); // typing: skipped to its end
    EXPECT_EQ(design_guide.design_name_prompt_frame, 1044u - 56u);
    EXPECT_EQ(design_guide.design_name_intro, 1u);
    key(kKeyA); // typed out: closes
    EXPECT_EQ(design_guide.design_name_intro, 0u);
}

TEST_F(DesignNameTest, TypingStopsAtSixteenCharactersOrSixtyThreePixels)
{
    doubles().width_per_char = 3;
    open("ABCDEFGHIJKLMNO"); // 15 characters, 45 pixels
    design_name_activate(0);
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNOA");
    EXPECT_EQ(doubles().sounds.back(), kKeyTyped);
    design_name_activate(0);
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNOA");
    EXPECT_STREQ(design_guide.design_name_message, "Name is full");
    key(kKeyB); // deletes and clears the message
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(design_guide.design_name_message, nullptr);
    EXPECT_EQ(doubles().sounds.back(), kBack);

    doubles().width_per_char = 4;
    open("ABCDEFGHIJKLMNO"); // 60 pixels: one more would be 64
    design_name_activate(3);
    EXPECT_EQ(name(), "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(design_guide.design_name_message, "Name is full");
}

TEST_F(DesignNameTest, OkChecksTheNameThenAsks)
{
    open("    ");
    design_name_activate(kNameOk);
    EXPECT_STREQ(design_guide.design_name_message, "Enter a map name");
    EXPECT_EQ(design_room.design_panel, kDesignPanelName);

    doubles().width_per_char = 5;
    open("ABCDEFGHIJKLM"); // 65 pixels
    key(kKeyStart);
    EXPECT_STREQ(design_guide.design_name_message, "Name is too wide");

    doubles().width_per_char = 4;
    open("Plains");
    key(kKeyStart);
    EXPECT_EQ(design_room.design_panel, kDesignPanelConfirm);
    EXPECT_EQ(design_guide.design_confirm_action, kConfirmNameAccept);
    EXPECT_EQ(design_guide.design_confirm_parent, kDesignPanelName);
    EXPECT_EQ(design_guide.design_panel_selection, 1u) << "no";
    EXPECT_EQ(design_guide.design_confirm_frame, 1032u);
    design_name_accept();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(draft() + kDesignRecordName)), "Plains");
    EXPECT_EQ(design_room.design_dirty, 1u);
    EXPECT_STREQ(design_room.design_status, "Unsaved changes");

    open("Plains");
    design_name_activate(kNameCancel);
    EXPECT_EQ(design_guide.design_confirm_action, kConfirmNameCancel);
}

TEST_F(DesignNameTest, TheCursorWalksTheKeysAndTheButtons)
{
    open("");
    // (keys repeated, cursor after): right from key 0, wrap left inside a row, up over the top row to the button
    // under the column, up again to the bottom row at the same column, down to the button, across the buttons.
    const std::pair<uint32_t, uint32_t> moves[] = {
        { kKeyRight, 1 }, // column 1
        { kKeyLeft, 0 },
        { kKeyLeft, 14 }, // wraps to column 14
        { kKeyUp, kNameDelete }, // columns 10..14: Delete
        { kKeyUp, 74 }, // bottom row, column 14
        { kKeyDown, kNameDelete },
        { kKeyRight, kNameCancel }, // wraps over the three
        { kKeyDown, 14 }, // top row at the remembered column
        { kKeyDown, 29 },
    };
    for (const auto& [keys, cursor] : moves) {
        key(0, keys);
        EXPECT_EQ(design_guide.design_name_cursor, cursor) << "after keys " << keys;
    }
    EXPECT_EQ(std::count(doubles().sounds.begin(), doubles().sounds.end(), kMoved), 9);
    // A types the key under the cursor: key 29 is '.'.
    key(kKeyA);
    EXPECT_EQ(name(), ".");
}

TEST_F(DesignNameTest, TapsPressKeysAndButtons)
{
    open("");
    design_name_tap(6 + 16 * 2 + 5, 40 + 16 * 1 + 3); // row 1, column 2: key 17 'R'
    EXPECT_EQ(name(), "R");
    EXPECT_EQ(design_guide.design_name_cursor, 17u);
    EXPECT_EQ(design_guide.design_name_column, 2u);
    design_name_tap(180, 130); // Delete
    EXPECT_EQ(name(), "");
    design_name_tap(160, 130); // between OK and Delete: nothing
    EXPECT_EQ(design_room.design_panel, kDesignPanelName);
    design_name_tap(12, 143); // Cancel
    EXPECT_EQ(design_room.design_panel, kDesignPanelConfirm);
    EXPECT_EQ(design_guide.design_confirm_action, kConfirmNameCancel);
}

} // namespace
} // namespace design_guide_test
