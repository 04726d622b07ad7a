// The campaign ending on the kit's pictures and credits: the credits file's checks, the pages' timing, the epilogue's
// keys, the recap list, the total rank's average and award COs, the awards save with its retry, the whole ending run
// frame by frame, and each file of the clear picture's and the credits' art missing in turn; goldens of an epilogue
// scene and the rank card.
#include "game/battle_view/ui_text.h"
#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/game_flags.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_commanders.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/ending_art.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/kit_font.h"
#include "tools/fixture_kit/native_ui_writer.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/temp_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace campaign_ending_test {
namespace {

// What the stand-ins of the other subsystems saw and answer.
struct EndingWorld {
    std::string files;
    int retail = 1;
    int hard = 0;
    int credits_seen_result = 1;
    int credits_seen_calls = 0;
    std::vector<int> awards_results; // answers of the awards save in turn (1 once they run out)
    std::vector<std::vector<uint32_t>> awards; // {co 1, co 2, co 3, flag} per call
    std::vector<uint32_t> sounds;
    std::vector<int32_t> fades; // gains of the music fades
    int map_closes = 0;
    std::vector<std::vector<int32_t>> icons; // {icon, x, y, colour 12 of its palette} per rank icon drawn
};
EndingWorld world;

// The icon bank's stand-in: records the rank icon and draws it as a 16 x 16 block of its palette's colour 12.
void ending_test_icon(uint32_t* buffer, int32_t x, int32_t y, uint32_t icon, const uint8_t* palette)
{
    const uint32_t c = palette[24] | palette[25] << 8;
    world.icons.push_back({ static_cast<int32_t>(icon), x, y, static_cast<int32_t>(c) });
    const uint32_t pixel
        = 0xFF000000u | ((c & 31u) * 255 / 31) << 16 | ((c >> 5 & 31u) * 255 / 31) << 8 | ((c >> 10 & 31u) * 255 / 31);
    for (int32_t row = y; row < y + 16; ++row)
        for (int32_t column = x; column < x + 16; ++column)
            if (row >= 0 && column >= 0 && row < 192 && column < 256)
                buffer[row * 256 + column] = pixel;
}

int ending_test_read(const char* path, uint8_t** data, uint64_t* size)
{
    const kit::Bytes bytes = kit::read_file(world.files + "/" + path);
    if (bytes.empty())
        return -1;
    *data = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(*data, bytes.data(), bytes.size());
    *size = bytes.size();
    return 0;
}

// The credits glyph index: A..Z 0..25, then "," "." "-" "'", anything else the blank 31.
uint32_t ending_test_glyph(uint32_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    const char* marks = ",.-'";
    const char* at = c != 0 ? std::strchr(marks, static_cast<int>(c)) : nullptr;
    return at != nullptr ? 26 + static_cast<uint32_t>(at - marks) : 31;
}

// A portrait stand-in: a 40 x 48 block at the left or right edge, its shade from the code.
int ending_test_portrait(uint32_t* pixels, uint32_t code, int32_t y, int32_t right)
{
    const int32_t x0 = right != 0 ? 216 : 0;
    for (int32_t row = y; row < y + 48 && row < 192; ++row)
        for (int32_t column = x0; column < x0 + 40; ++column)
            pixels[row * 256 + column] = 0xFF000000u | (code * 37 % 200 + 40) << 8 | 0x60;
    return 0;
}

void ending_test_cursor(uint32_t* pixels, int32_t x, int32_t y, uint32_t frame)
{
    for (int32_t row = y; row < y + 8 && row < 192; ++row)
        for (int32_t column = x; column < x + 8 && column < 256; ++column)
            pixels[row * 256 + column] = 0xFFFF8000u + frame;
}

void ending_test_face(uint32_t* buffer, const uint8_t*, uint64_t, const uint8_t*, const uint8_t*, uint64_t, uint32_t,
    int32_t x, int32_t y, int32_t, int)
{
    for (int32_t row = y - 16; row < y; ++row)
        for (int32_t column = x - 8; column < x + 8; ++column)
            if (row >= 0 && column >= 0 && row < 192 && column < 256)
                buffer[row * 256 + column] = 0xFF4080C0u;
}

void ending_test_name(uint32_t* buffer, int32_t x, int32_t y, uint32_t, const char* text, uint32_t colour)
{
    port_ui_text(buffer, x, y, text, colour);
}

int ending_test_awards(const uint8_t* cos, uint32_t flag)
{
    world.awards.push_back({ cos[0], cos[1], cos[2], flag });
    if (world.awards.size() > world.awards_results.size())
        return 1;
    return world.awards_results[world.awards.size() - 1];
}

int ending_test_credits_seen()
{
    ++world.credits_seen_calls;
    if (world.credits_seen_result != 0)
        GameFlag_Set(kFlagCreditsSeen, 1);
    return world.credits_seen_result;
}

// A mission entry {bits 0..7 mission, 8..19 days, 20..31 score}.
uint32_t entry(uint32_t mission, uint32_t days, uint32_t score)
{
    return mission | days << 8 | score << 20;
}

// Copies every file below `from` to the same place below `to`, making folders as needed (a recursive
// std::filesystem::copy refuses a folder that exists on some platforms).
void copy_art(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path target = fs::path(to) / fs::relative(entry.path(), from);
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

class EndingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        port_reset_modules();
        dir_ = std::make_unique<kit::TempDir>("ending");
        folder_ = std::make_unique<kit::PreparedFolder>(dir_->path());
        tree_ = std::make_unique<kit::RomTree>(folder_->files_dir());
        copy_art(art_->path(), tree_->root());
        world = EndingWorld {};
        world.files = tree_->root();
        data_ = std::make_unique<kit::ScopedEnv>("KEST_DATA", folder_->native_dir().c_str());
        write_credits(kit::credits_file(kit::ending_credit_pages()));
        write_texts();
        log_ = dir_->path() + "/diagnostic.log";
        ASSERT_EQ(port_diagnostic_open(log_.c_str()), 0);
        port_fault_set_current(&latch_);
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.read_file = ending_test_read;
        hooks.port_retail_save_enabled = [] { return world.retail; };
        hooks.port_front_campaign_hard = [] { return world.hard; };
        hooks.port_campaign_progress_credits_seen = ending_test_credits_seen;
        hooks.port_campaign_progress_awards = ending_test_awards;
        hooks.Sound_PlaySe = [](uint32_t id) { world.sounds.push_back(id); };
        hooks.port_audio_music_fade = [](int32_t, int32_t gain, int32_t) { world.fades.push_back(gain); };
        hooks.port_map_editor_close = [] { ++world.map_closes; };
        hooks.port_ui_text = port_ui_text;
        hooks.Text_GetPrintWidth = Text_GetPrintWidth;
        hooks.port_front_draw_dialogue_portrait = ending_test_portrait;
        hooks.port_front_draw_dialogue_cursor = ending_test_cursor;
        hooks.Ov005_CharToGlyphIndex = ending_test_glyph;
        hooks.clipped_name = ending_test_name;
        hooks.campaign_cells = ending_test_face;
        hooks.selector_icon_coloured = ending_test_icon;
        campaign_install_hooks(&hooks);
        std::memset(save_records_state.data_02290118, 0, sizeof(save_records_state.data_02290118));
        std::memset(save_records_state.gPlayRecords, 0, sizeof(save_records_state.gPlayRecords));
        screen_.assign(256 * 192, 0);
    }
    // The kit's pictures are written once and copied into each test's tree.
    static void SetUpTestSuite()
    {
        art_ = new kit::TempDir("ending-art");
        kit::RomTree art(art_->path());
        kit::write_ending_art(art);
    }
    static void TearDownTestSuite()
    {
        delete art_;
        art_ = nullptr;
    }
    void TearDown() override
    {
        campaign_install_hooks(nullptr);
        port_fault_set_current(nullptr);
        port_diagnostic_close();
        port_native_ui_reset();
        port_reset_modules();
        data_.reset();
    }

    void write_credits(const kit::Bytes& bytes) { ASSERT_TRUE(folder_->write_native("campaign_credits.bin", bytes)); }
    // The epilogue's 61 lines (scene s line l: "SCENE s LINE l", scene 0's first line on two pages) and the total
    // rank's two labels.
    void write_texts()
    {
        kit::UiDataBuilder ui;
        kit::readable_font(ui);
        constexpr uint32_t kSceneBank = 40; // first id 0x23000000: texts 0x26000089.. are its entries 0x89..
        constexpr uint32_t kRankBank = 34; // first id 0x41000000
        for (uint32_t i = 0; i < 0x89; ++i)
            ui.add_text(kSceneBank, "");
        const uint32_t lines[5] = { 20, 11, 11, 11, 8 };
        for (uint32_t s = 0; s < 5; ++s)
            for (uint32_t l = 0; l < lines[s]; ++l)
                ui.add_text(kSceneBank,
                    s == 0 && l == 0 ? std::string("THE WAR IS WON.\x0c"
                                                   "THE ARMIES GO HOME.")
                                     : "SCENE " + std::to_string(s) + " LINE " + std::to_string(l));
        ui.add_text(kRankBank, "");
        ui.add_text(kRankBank, "WINS");
        ui.add_text(kRankBank, "AVERAGE SCORE");
        for (const char* name : { "ARLO", "BEKA", "CYRA" })
            names_.push_back(ui.add_text(33, name));
        map_name_ = ui.add_text(33, "LAST STAND");
        ASSERT_TRUE(ui.write(*folder_));
        port_native_ui_reset();
        ASSERT_EQ(port_native_ui_load(), 1);
    }
    static void set_entries(const std::vector<uint32_t>& entries)
    {
        for (size_t i = 0; i < entries.size(); ++i)
            std::memcpy(save_records_state.data_02290118 + kEndingProfileEntries + 4 * i, &entries[i], 4);
    }
    std::string fault() const { return latch_.text != nullptr ? latch_.text : ""; }
    std::string log() const
    {
        const kit::Bytes bytes = kit::read_file(log_);
        return std::string(bytes.begin(), bytes.end());
    }
    // Frames of the phase machine until the phase changes (at most `limit`); the frames run.
    static uint32_t run_phase(uint32_t limit = 100000)
    {
        const uint32_t phase = ending_phase();
        uint32_t frames = 0;
        while (ending_phase() == phase && frames < limit) {
            ending_advance();
            ++frames;
        }
        return frames;
    }
    // Plays the epilogue by A: every frame A, then a frame of the machine.
    static void play_epilogue()
    {
        for (uint32_t frame = 0; frame < 20000 && ending_phase() == kEndingPhaseScene; ++frame) {
            ending_keys(kKeyA);
            ending_advance();
        }
    }
    // Draws both screens: the upper first, then the lower, which advances the ending.
    void draw_both(std::vector<uint32_t>& upper)
    {
        upper.assign(256 * 192, 0);
        ASSERT_EQ(ending_draw(upper.data(), 1), 0);
        ASSERT_EQ(ending_draw(screen_.data(), 0), 0);
    }

    static inline kit::TempDir* art_ = nullptr;
    FaultLatch latch_ {};
    std::unique_ptr<kit::TempDir> dir_;
    std::unique_ptr<kit::PreparedFolder> folder_;
    std::unique_ptr<kit::RomTree> tree_;
    std::unique_ptr<kit::ScopedEnv> data_;
    std::string log_;
    std::vector<uint32_t> screen_;
    std::vector<uint32_t> names_; // text ids of three CO names
    uint32_t map_name_ = 0;
};

// --- The credits file ----------------------------------------------------------------------------------------------

struct CreditsCase {
    const char* name;
    void (*damage)(kit::Bytes& file);
};

const CreditsCase kBadCredits[] = {
    { "OneByteShort", [](kit::Bytes& f) { f.pop_back(); } },
    { "OneByteLong", [](kit::Bytes& f) { f.push_back(0); } },
    { "WrongMagic", [](kit::Bytes& f) { f[3] = '2'; } },
    { "PageTimeZero", [](kit::Bytes& f) { std::memset(&f[kit::credits_time_at(5)], 0, 4); } },
    // 3601 = 0x0E11
    { "PageTime3601",
        [](kit::Bytes& f) { f[kit::credits_time_at(27)] = 0x11, f[kit::credits_time_at(27) + 1] = 0x0E; } },
    { "LineKindFour", [](kit::Bytes& f) { f[kit::credits_kind_at(3, 5)] = 4; } },
    { "TextByte63NotZero", [](kit::Bytes& f) { f[kit::credits_kind_at(0, 0) + 64] = 'X'; } },
    { "Missing", nullptr },
};

class BadCreditsTest : public EndingTest, public kest_test::TableRow<CreditsCase> { };

KEST_TABLE_TEST(BadCreditsTest, GoBackToTheWorldMapWithNothingElseChanged)
{
    if (table_row().damage == nullptr) {
        std::filesystem::remove(folder_->native_path("campaign_credits.bin"));
    } else {
        kit::Bytes file = kit::credits_file(kit::ending_credit_pages());
        table_row().damage(file);
        write_credits(file);
    }
    ending_begin_credits();
    EXPECT_EQ(ending_phase(), kEndingPhaseWorld);
    EXPECT_EQ(fault(), "original campaign credits are missing or invalid");
    EXPECT_EQ(campaign_ending().credit_pages[0].time, 0u) << "no page taken from a rejected file";
    EXPECT_EQ(world.fades, std::vector<int32_t> {}) << "the music is left alone";
}

KEST_TABLE(Files, BadCreditsTest, kest_test::table_rows(kBadCredits),
    [](const ::testing::TestParamInfo<CreditsCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(EndingTest, TheLargestPageTimeAndEveryLineKindAreAccepted)
{
    std::vector<kit::CreditPageSpec> pages = kit::ending_credit_pages();
    pages[0] = { 3600, { { 1, "A" }, { 2, "B" }, { 3, "C" } } };
    write_credits(kit::credits_file(pages));
    ending_begin_credits();
    EXPECT_EQ(ending_phase(), kEndingPhaseCredits);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(campaign_ending().credit_pages[0].time, 3600u);
    EXPECT_STREQ(campaign_ending().credit_text[0][2], "C");
    EXPECT_EQ(world.fades, std::vector<int32_t> { 127 }) << "the music restored";
}

// A page lasts its display time + 10 x (lines - 1) + 440 frames; the first page only starts ageing after frame 128.
TEST_F(EndingTest, PageLengthsFollowTheirLineCounts)
{
    std::vector<kit::CreditPageSpec> pages = kit::ending_credit_pages();
    pages[0] = { 100, {} }; // no line: 100 + 440 = 540 frames
    pages[1] = { 100, std::vector<kit::CreditLineSpec>(6, { 1, "NAME" }) }; // 100 + 50 + 440 = 590
    pages[2] = { 7, { { 2, "ONE" } } }; // 7 + 440 = 447
    write_credits(kit::credits_file(pages));
    ending_begin_credits();
    ASSERT_EQ(ending_phase(), kEndingPhaseCredits);
    uint32_t frames = 0;
    while (campaign_ending().credits_page == 0) {
        ending_advance();
        ++frames;
    }
    EXPECT_EQ(frames, 128u + 540u);
    const uint32_t expected[2] = { 590, 447 };
    for (uint32_t page = 1; page <= 2; ++page) {
        frames = 0;
        while (campaign_ending().credits_page == page) {
            ending_advance();
            ++frames;
        }
        EXPECT_EQ(frames, expected[page - 1]) << "page " << page;
    }
}

// --- The epilogue's keys ---------------------------------------------------------------------------------------------

TEST_F(EndingTest, EpilogueKeysRevealTurnPagesAndWaitForTheText)
{
    ASSERT_EQ(ending_begin(), 0);
    EXPECT_EQ(fault(), "");
    EXPECT_EQ(run_phase(), 160u) << "the clear picture lasts 160 frames";
    ASSERT_EQ(ending_phase(), kEndingPhaseScene);
    EXPECT_EQ(campaign_ending().frame, 96u) << "scene 0 shows its text at once";
    EXPECT_EQ(port_campaign_text().ending_dialogue_active, 1u);
    // Scene 0's first line has two pages: A reveals the page being typed, the next A turns it.
    ASSERT_EQ(port_campaign_text().page_count, 2u);
    ending_keys(kKeyA);
    EXPECT_EQ(port_campaign_text().page, 0u);
    EXPECT_GE(campaign_text_revealed(), std::strlen("THE WAR IS WON.")) << "the whole page shown";
    ending_keys(kKeyB);
    EXPECT_EQ(port_campaign_text().page, 0u) << "only A acts";
    ending_keys(kKeyA);
    EXPECT_EQ(port_campaign_text().page, 1u);
    EXPECT_EQ(campaign_ending().line, 0u);
    ending_keys(kKeyA);
    ending_keys(kKeyA);
    EXPECT_EQ(campaign_ending().line, 1u) << "revealed, then the next line";
    // Through the rest of scene 0: the scene fades out, and keys do nothing meanwhile.
    for (uint32_t i = 0; i < 200 && campaign_ending().scene_out == 0; ++i)
        ending_keys(kKeyA);
    ASSERT_EQ(campaign_ending().scene_out, 1u);
    const uint32_t line = campaign_ending().line;
    ending_keys(kKeyA);
    EXPECT_EQ(campaign_ending().line, line);
    EXPECT_EQ(run_phase(64), 64u);
    EXPECT_EQ(campaign_ending().scene, 1u);
    EXPECT_EQ(campaign_ending().frame, 0u) << "scenes 1..4 begin at frame 0";
    // Scene 1: A does nothing in its first 96 frames.
    for (uint32_t i = 0; i < 95; ++i) {
        ending_keys(kKeyA);
        ending_advance();
    }
    EXPECT_EQ(port_campaign_text().age, 0u) << "nothing revealed by A";
    EXPECT_EQ(campaign_ending().line, 0u);
    ending_advance();
    ending_keys(kKeyA);
    EXPECT_GT(port_campaign_text().age, 0u) << "from frame 96 A reveals";
}

// --- The recap and the total rank
// --------------------------------------------------------------------------------------

struct RecapCase {
    const char* name;
    std::vector<uint32_t> entries;
    int retail;
    uint32_t records; // recap records shown
    uint32_t average; // the total rank's average
};

// Averages: (200 + 300) / 2 = 250; with the mission-28 entry (260) (200 + 300 + 260) / 3 = 253.
const RecapCase kRecapCases[] = {
    { "TwoEntries", { entry(0, 10, 200), entry(5, 12, 300) }, 1, 2, 250 },
    { "ZeroDaysEndsBoth", { entry(0, 10, 200), entry(5, 12, 300), entry(6, 0, 999), entry(7, 9, 100) }, 1, 2, 250 },
    { "MissionAbove27EndsOnlyTheRecap", { entry(0, 10, 200), entry(28, 5, 260), entry(5, 12, 300) }, 1, 1, 253 },
    { "OutsideRetailMode", { entry(0, 10, 200) }, 0, 0, 0 },
};

class RecapTest : public EndingTest, public kest_test::TableRow<RecapCase> { };

KEST_TABLE_TEST(RecapTest, RecordsAndAverage)
{
    set_entries(table_row().entries);
    world.retail = table_row().retail;
    recap_setup();
    EXPECT_EQ(campaign_ending().recap_count, table_row().records);
    EXPECT_EQ(ending_phase(), table_row().records != 0 ? kEndingPhaseRecap : kEndingPhaseCredits);
    if (table_row().retail == 0)
        return;
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    EXPECT_EQ(campaign_ending().rank_average, table_row().average);
}

KEST_TABLE(Profiles, RecapTest, kest_test::table_rows(kRecapCases),
    [](const ::testing::TestParamInfo<RecapCase>& param_info) { return std::string(param_info.param.name); });

struct AwardCase {
    const char* name;
    std::vector<uint8_t> order; // the field-art order list (0 ends it)
    std::vector<std::pair<uint32_t, uint8_t>> counters; // CO, profile counter
    std::vector<uint32_t> unlocked;
    uint16_t no_count; // the profile's u16 at offset 8
    std::vector<uint32_t> expected; // the three award COs
};

const AwardCase kAwardCases[] = {
    { "ByCounterDescending", { 3, 4, 5, 6 }, { { 3, 2 }, { 4, 9 }, { 5, 5 }, { 6, 1 } }, {}, 0, { 4, 5, 3 } },
    { "TiesKeepTheOrderList", { 7, 2, 9 }, { { 7, 4 }, { 2, 4 }, { 9, 4 } }, {}, 0, { 7, 2, 9 } },
    { "UnlockedAndUnusedSkipped", { 3, 4, 5, 6 }, { { 3, 8 }, { 4, 9 }, { 6, 1 } }, { 4 }, 0, { 3, 6, 0 } },
    { "ZeroEndsTheList", { 3, 0, 4 }, { { 3, 1 }, { 4, 9 } }, {}, 0, { 3, 0, 0 } },
    { "CoAbove27Skipped", { 28, 3 }, { { 3, 1 } }, {}, 0, { 3, 0, 0 } },
    { "CountingOff", { 3, 4 }, { { 3, 1 }, { 4, 9 } }, {}, 1, { 0, 0, 0 } },
};

class AwardTest : public EndingTest, public kest_test::TableRow<AwardCase> { };

KEST_TABLE_TEST(AwardTest, ThreeCosThatFoughtMost)
{
    set_entries({ entry(0, 10, 250) });
    std::memset(art_data_021687c4_u8, 0, sizeof(art_data_021687c4_u8));
    std::memcpy(art_data_021687c4_u8, table_row().order.data(), table_row().order.size());
    for (const auto& [co, count] : table_row().counters)
        save_records_state.data_02290118[kCampaignProfileCounters + co] = count;
    for (uint32_t co : table_row().unlocked)
        save_records_state.gPlayRecords[kPlayRecordsCoRecords + kPlayRecordsCoRecordSize * co + 3] = 0x80;
    std::memcpy(save_records_state.data_02290118 + 8, &table_row().no_count, 2);
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    const CampaignEndingState& e = campaign_ending();
    EXPECT_EQ((std::vector<uint32_t> { e.rank_cos[0], e.rank_cos[1], e.rank_cos[2] }), table_row().expected);
}

KEST_TABLE(Lists, AwardTest, kest_test::table_rows(kAwardCases),
    [](const ::testing::TestParamInfo<AwardCase>& param_info) { return std::string(param_info.param.name); });

struct StampCase {
    uint32_t average;
    uint32_t stamp;
    uint32_t sound;
};

const StampCase kStampCases[]
    = { { 280, 0, 77 }, { 279, 1, 78 }, { 250, 1, 78 }, { 249, 2, 79 }, { 200, 2, 79 }, { 199, 3, 80 } };

class StampTest : public EndingTest, public kest_test::TableRow<StampCase> { };

KEST_TABLE_TEST(StampTest, StampAndSoundOfTheAverage)
{
    set_entries({ entry(0, 10, table_row().average) });
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    EXPECT_EQ(ending_stamp_of(table_row().average), table_row().stamp);
    for (uint32_t frame = 0; frame < 159; ++frame)
        ASSERT_EQ(ending_draw(screen_.data(), 0), 0);
    EXPECT_EQ(world.sounds, std::vector<uint32_t> {});
    ASSERT_EQ(ending_draw(screen_.data(), 0), 0);
    EXPECT_EQ(campaign_ending().frame, 160u);
    EXPECT_EQ(world.sounds, std::vector<uint32_t> { table_row().sound });
}

KEST_TABLE(
    Bounds, StampTest, kest_test::table_rows(kStampCases), [](const ::testing::TestParamInfo<StampCase>& param_info) {
        return "Average" + std::to_string(param_info.param.average);
    });

// The wall and the award flag: wall 3 and no flag in the hard campaign, else wall 1 with flag 61 once game flag 60
// is set, wall 2 with flag 62 before. Each case removes the other walls' files, so the wall read is the one asked.
struct WallCase {
    const char* name;
    int hard;
    int flag60;
    uint32_t wall;
    uint32_t award_flag;
};

const WallCase kWallCases[] = {
    { "Normal", 0, 0, 2, 62 },
    { "NormalAfterFlag60", 0, 1, 1, 61 },
    { "Hard", 1, 1, 3, 0 },
};

class WallTest : public EndingTest, public kest_test::TableRow<WallCase> { };

KEST_TABLE_TEST(WallTest, WallFileAndAwardFlag)
{
    set_entries({ entry(0, 10, 250) });
    world.hard = table_row().hard;
    GameFlag_Set(kFlagRankWall1Chosen, table_row().flag60);
    for (uint32_t wall = 1; wall <= 3; ++wall)
        if (wall != table_row().wall)
            std::filesystem::remove(tree_->path("pelmar/res_totalrank_wall" + std::to_string(wall)));
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    EXPECT_EQ(campaign_ending().rank_wall_flag, table_row().award_flag);
    std::filesystem::remove(tree_->path("pelmar/res_totalrank_wall" + std::to_string(table_row().wall)));
    ending_rank_setup();
    EXPECT_EQ(ending_phase(), kEndingPhaseWorld);
    EXPECT_NE(log().find("Campaign total-rank art unavailable"), std::string::npos);
}

KEST_TABLE(Walls, WallTest, kest_test::table_rows(kWallCases),
    [](const ::testing::TestParamInfo<WallCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(EndingTest, AwardsSaveWaitsForTheSealAndRetriesAfterAFailure)
{
    set_entries({ entry(0, 10, 250) });
    art_data_021687c4_u8[0] = 9;
    art_data_021687c4_u8[1] = 0;
    save_records_state.data_02290118[kCampaignProfileCounters + 9] = 3;
    world.awards_results = { 0, 0 };
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    while (campaign_ending().frame <= kEndingRankSettled) {
        EXPECT_EQ(ending_keys(kKeyA | kKeyStart), 0);
        ASSERT_EQ(ending_draw(screen_.data(), 0), 0);
    }
    EXPECT_EQ(world.awards.size(), 0u) << "no key acts before frame 172";
    EXPECT_EQ(ending_keys(kKeyA), 0);
    EXPECT_EQ(campaign_ending().rank_save_failed, 1u);
    EXPECT_EQ(ending_phase(), kEndingPhaseRank);
    EXPECT_EQ(ending_keys(kKeyB), 0) << "B retries too";
    EXPECT_EQ(ending_keys(kKeyStart), kEndingLeave) << "the third save succeeds";
    const std::vector<uint32_t> sent = { 9, 0, 0, 62 };
    EXPECT_EQ(world.awards, (std::vector<std::vector<uint32_t>> { sent, sent, sent })) << "every retry saves the same";
}

// The award rows' rank icons (188 + row at (8 - x, 128 + 16 row)) show on every row, with or without a CO, from frame
// 128 as the rows slide in: x = Math_Ease(quadratic out, 192, 0, f - 128, 32) is 192 at f 128, 48 at f 144
// (192 - 192 (1 - (16/32)^2)) and 0 from f 160; colour 12 takes blink colour (f / 4) mod 16: 0, 4, then 10 at f 171.
TEST_F(EndingTest, TheAwardRowsShowTheirRankIconsAsTheySlideIn)
{
    set_entries({ entry(0, 10, 250) });
    art_data_021687c4_u8[0] = 9;
    art_data_021687c4_u8[1] = 0;
    save_records_state.data_02290118[kCampaignProfileCounters + 9] = 3;
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    ASSERT_EQ(campaign_ending().rank_cos[1], 0u) << "one CO: rows 1 and 2 are empty";
    struct Case {
        uint32_t frame;
        int32_t x;
        uint32_t blink;
    };
    const Case cases[] = { { 128, -184, 0 }, { 144, -40, 4 }, { 171, 8, 10 } };
    const uint8_t* blink = campaign_ending().rank_blink;
    for (const Case& c : cases) {
        world.icons.clear();
        ending_state().frame = c.frame;
        ASSERT_EQ(ending_rank_draw(screen_.data(), 1), 0);
        const int32_t colour = blink[2 * c.blink] | blink[2 * c.blink + 1] << 8;
        EXPECT_EQ(world.icons,
            (std::vector<std::vector<int32_t>> {
                { 188, c.x, 128, colour }, { 189, c.x, 144, colour }, { 190, c.x, 160, colour } }))
            << "frame " << c.frame;
    }
    world.icons.clear();
    ending_state().frame = 127;
    ASSERT_EQ(ending_rank_draw(screen_.data(), 1), 0);
    EXPECT_TRUE(world.icons.empty()) << "nothing before the rows slide in";
}

// An award row's count ends at x 144 (less the slide), its width the sum of each glyph's width + 1: with glyph
// widths 3 for "1" and 5 for "2", the count 12 starts at 144 - (4 + 6) = 134 once the rows stand (f 171, slide 0).
TEST_F(EndingTest, TheAwardCountsEndAtTheirColumn)
{
    static std::vector<std::pair<int32_t, std::string>> texts;
    texts.clear();
    CampaignHooks hooks = campaign_hooks();
    hooks.port_ui_text = [](uint32_t* pixels, int32_t x, int32_t y, const char* text, uint32_t colour) {
        texts.emplace_back(x, text);
        port_ui_text(pixels, x, y, text, colour);
    };
    campaign_install_hooks(&hooks);
    // The glyph widths of the digits 1 and 2 (a glyph's index is its character code).
    constexpr size_t kOne = static_cast<unsigned char>('1');
    constexpr size_t kTwo = static_cast<unsigned char>('2');
    const uint8_t widths[2] = { ui_glyphs.Ov000_gGlyphWidths[kOne], ui_glyphs.Ov000_gGlyphWidths[kTwo] };
    ui_glyphs.Ov000_gGlyphWidths[kOne] = 3;
    ui_glyphs.Ov000_gGlyphWidths[kTwo] = 5;
    set_entries({ entry(0, 10, 250) });
    art_data_021687c4_u8[0] = 9;
    art_data_021687c4_u8[1] = 0;
    save_records_state.data_02290118[kCampaignProfileCounters + 9] = 12;
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    ending_state().frame = 171;
    ASSERT_EQ(ending_rank_draw(screen_.data(), 1), 0);
    ui_glyphs.Ov000_gGlyphWidths[kOne] = widths[0];
    ui_glyphs.Ov000_gGlyphWidths[kTwo] = widths[1];
    const auto count = std::find_if(texts.begin(), texts.end(), [](const auto& t) { return t.second == "12"; });
    ASSERT_NE(count, texts.end());
    EXPECT_EQ(count->first, 134);
}

// --- The whole ending
// ---------------------------------------------------------------------------------------------------

TEST_F(EndingTest, FromTheClearPictureToTheTotalRankAndAgainWithSkippableCredits)
{
    set_entries({ entry(3, 14, 285), entry(24, 20, 195) });
    art_data_021687c4_u8[0] = 5;
    save_records_state.data_02290118[kCampaignProfileCounters + 5] = 2;
    world.awards_results = { 0 };
    ASSERT_EQ(ending_begin(), 0);
    EXPECT_EQ(ending_music(), 56);
    EXPECT_EQ(run_phase(), 160u);
    play_epilogue();
    ASSERT_EQ(ending_phase(), kEndingPhaseFade);
    EXPECT_EQ(campaign_ending().scene, 5u) << "all five scenes played";
    EXPECT_EQ(ending_music(), 57) << "the last scene's song goes on while the last picture fades";
    EXPECT_EQ(port_campaign_text().ending_dialogue_active, 0u);
    EXPECT_EQ(run_phase(), 64u);
    ASSERT_EQ(ending_phase(), kEndingPhaseRecap);
    EXPECT_EQ(ending_music(), 42);
    EXPECT_EQ(campaign_ending().recap_count, 2u);
    EXPECT_EQ(campaign_ending().recap_map_ready, 0u) << "no catalog: the records run over a black screen";
    EXPECT_EQ(run_phase(), 2u * 386u) << "two records of 386 frames";
    EXPECT_EQ(run_phase(), 64u);
    EXPECT_EQ(world.map_closes, 1);
    ASSERT_EQ(ending_phase(), kEndingPhaseCredits);
    EXPECT_EQ(campaign_ending().credits_skippable, 0u);
    for (uint32_t i = 0; i < 200; ++i) {
        ending_keys(kKeyA | kKeyStart);
        ending_advance();
    }
    EXPECT_EQ(ending_phase(), kEndingPhaseCredits) << "the first time the credits cannot be skipped";
    run_phase();
    EXPECT_EQ(campaign_ending().credits_page, 27u);
    ASSERT_EQ(ending_phase(), kEndingPhaseCreditsOut);
    EXPECT_EQ(run_phase(), 96u);
    ASSERT_EQ(ending_phase(), kEndingPhaseCard);
    EXPECT_EQ(ending_music(), -1);
    EXPECT_EQ(world.credits_seen_calls, 0);
    EXPECT_EQ(run_phase(), 428u);
    EXPECT_EQ(world.credits_seen_calls, 1);
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    EXPECT_EQ(campaign_ending().rank_average, 240u); // (285 + 195) / 2
    EXPECT_EQ(fault(), "");
    for (uint32_t frame = 0; frame < 172; ++frame)
        ASSERT_EQ(ending_draw(screen_.data(), 0), 0);
    EXPECT_EQ(ending_keys(kKeyA), 0) << "the first save fails";
    EXPECT_EQ(ending_keys(kKeyA), kEndingLeave);
    EXPECT_EQ(world.awards, (std::vector<std::vector<uint32_t>> { { 5, 0, 0, 62 }, { 5, 0, 0, 62 } }));

    // A second ending: the credits seen, they can be skipped from their 64th frame with A or Start.
    ending_begin_credits();
    ASSERT_EQ(campaign_ending().credits_skippable, 1u);
    for (uint32_t frame = 0; frame < 64; ++frame) {
        ending_keys(kKeyStart);
        ending_advance();
    }
    EXPECT_EQ(ending_phase(), kEndingPhaseCredits);
    ending_keys(kKeyStart);
    EXPECT_EQ(ending_phase(), kEndingPhaseCreditsOut);
}

TEST_F(EndingTest, OutsideRetailModeTheEndCardGoesBackToTheWorldMap)
{
    world.retail = 0;
    world.credits_seen_result = 0;
    set_entries({ entry(3, 14, 285) });
    ending_begin_credits();
    ending_keys(kKeyA); // not skippable
    run_phase();
    run_phase();
    ASSERT_EQ(ending_phase(), kEndingPhaseCard);
    run_phase();
    EXPECT_EQ(ending_phase(), kEndingPhaseWorld);
    EXPECT_EQ(ending_map_age_reset(), 1);
    EXPECT_NE(log().find("Could not persist campaign credits completion flag"), std::string::npos);
}

TEST_F(EndingTest, MissingPicturesFaultAndTheEndingGoesOn)
{
    std::filesystem::remove(tree_->path("quillsen/02c"));
    EXPECT_EQ(ending_begin(), 0);
    EXPECT_EQ(fault(), "campaign clear artwork unavailable");
    EXPECT_EQ(ending_phase(), kEndingPhaseClear);
    EXPECT_NE(log().find("Asset read failed: quillsen/02c"), std::string::npos);
}

// One file of the clear picture's or of the credits' art missing (or holding a stream that decodes short): that file
// alone is named, the phase runs, and it runs with every other file as loaded: both screens equal, pixel for pixel,
// those drawn with every file present and that file's content replaced by what a file not loaded leaves, zero bytes
// of its size (a map of entries 0, colours of 0, tiles of 0). Where the file is a map, tile 0 of its picture's tiles
// is drawn (the kit's pictures leave it transparent), so that a map of entries 0 shows. Colours of 0 are black, which
// shows only over another picture (layer 2 over layer 1, the credits' layer 1 over layer 0, the page text over the
// pictures and the band); a picture without its tiles shows nothing, as one left empty would.
enum class EndingArt { Clear, Credits };
enum class ArtDamage { Missing, Short }; // Short: a stream of half the bytes, each 0x11

struct MissingArtCase {
    const char* file; // in quillsen
    EndingArt art;
    uint32_t bytes; // what the loader takes of the file (decoded for a compressed one)
    bool compressed;
    const char* map_tiles = nullptr; // where the file is a map: its picture's tiles, of `map_tile_bytes`
    uint32_t map_tile_bytes = 0;
    ArtDamage damage = ArtDamage::Missing;
    int hard = 0;
};

const MissingArtCase kMissingArt[] = {
    { "02a", EndingArt::Clear, 0x8000, true },
    { "02b", EndingArt::Clear, 2048, true, "02a", 0x8000 },
    { "02c", EndingArt::Clear, 512, false },
    { "013", EndingArt::Clear, 0x6000, true },
    { "014", EndingArt::Clear, 2048, true, "013", 0x6000 },
    { "015", EndingArt::Clear, 512, false },
    { "016", EndingArt::Clear, 0x8000, true },
    { "01a", EndingArt::Clear, 2048, true, "016", 0x8000 },
    { "019", EndingArt::Clear, 2048, true, "016", 0x8000, ArtDamage::Missing, 1 },
    { "01b", EndingArt::Clear, 96, false },
    { "061", EndingArt::Credits, 0x4000, true },
    { "062", EndingArt::Credits, 2048, true, "061", 0x4000 },
    { "063", EndingArt::Credits, 160, false },
    { "05e", EndingArt::Credits, 0x2800, true },
    { "05f", EndingArt::Credits, 2048, true, "05e", 0x2800 },
    { "060", EndingArt::Credits, 0x20, false },
    { "064", EndingArt::Credits, 8192, true },
    { "065", EndingArt::Credits, 32, false },
    { "066", EndingArt::Credits, 0x8000, true },
    { "067", EndingArt::Credits, 2048, true, "066", 0x8000 },
    { "068", EndingArt::Credits, 128, false },
    { "02a", EndingArt::Clear, 0x8000, true, nullptr, 0, ArtDamage::Short },
    { "01a", EndingArt::Clear, 2048, true, "016", 0x8000, ArtDamage::Short },
    { "062", EndingArt::Credits, 2048, true, "061", 0x4000, ArtDamage::Short },
    { "064", EndingArt::Credits, 8192, true, nullptr, 0, ArtDamage::Short },
    { "067", EndingArt::Credits, 2048, true, "066", 0x8000, ArtDamage::Short },
};

class MissingArtTest : public EndingTest, public kest_test::TableRow<MissingArtCase> {
protected:
    struct Shot {
        bool upper;
        uint32_t frame;
    };
    // The screens taken once every picture has come in. The clear picture: both screens at frame 158 (layer 2 mixed
    // in at 15/16 over layer 1). The credits: the upper screen at frame 100 (layer 1 mixed in at 9/16 over layer 0)
    // and at frame 480 (page 0 aged 352, past its rest F = 30 + 10 + 24 by 256 + 32: scrolled onto the upper screen
    // at offset 0, over both layers); the lower screen with page 4 aged 100, its six lines at rest (block of 96 rows
    // from row 48), the last one over the panel band (rows 128..191). A page lasts its time + 10 (lines - 1) + 440
    // frames, and pages age from frame 129 on.
    static std::vector<Shot> shots(EndingArt art)
    {
        if (art == EndingArt::Clear)
            return { { true, 158 }, { false, 158 } };
        const std::vector<kit::CreditPageSpec> pages = kit::ending_credit_pages();
        uint32_t page4 = 128 + 100;
        for (uint32_t p = 0; p < 4; ++p) {
            const auto lines = static_cast<uint32_t>(pages[p].lines.size());
            page4 += pages[p].time + 10 * (lines - 1) + 440;
        }
        return { { true, 100 }, { true, 480 }, { false, page4 } };
    }
    // Starts the row's phase and takes its shots, running the phase frame by frame in between.
    void draw_art(std::vector<std::vector<uint32_t>>& screens)
    {
        const bool clear = table_row().art == EndingArt::Clear;
        if (clear) {
            ASSERT_EQ(ending_begin(), 0);
        } else {
            ending_begin_credits();
        }
        const uint32_t phase = clear ? kEndingPhaseClear : kEndingPhaseCredits;
        const std::vector<Shot> taken = shots(table_row().art);
        screens.assign(taken.size(), std::vector<uint32_t>(256 * 192, 0));
        // No frame runs after the last shot (the clear picture's frame 159 would start scene 0, whose picture is
        // read from the same files).
        for (uint32_t frame = 0; frame <= taken.back().frame; ++frame) {
            ASSERT_EQ(ending_phase(), phase);
            for (size_t i = 0; i < taken.size(); ++i)
                if (taken[i].frame == frame) {
                    ASSERT_EQ(ending_draw(screens[i].data(), taken[i].upper ? 1 : 0), 0);
                }
            if (frame < taken.back().frame)
                ending_advance();
        }
        if (!clear) {
            ASSERT_EQ(campaign_ending().credits_page, 4u) << "the lower screen shows page 4";
        }
    }
    static size_t differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }
};

KEST_TABLE_TEST(MissingArtTest, OnlyThatFileIsNamedAndEveryFileThatLoadedShows)
{
    const MissingArtCase& row = table_row();
    const std::string file = std::string("quillsen/") + row.file;
    world.hard = row.hard;
    if (row.map_tiles != nullptr)
        tree_->add_lz77(std::string("quillsen/") + row.map_tiles, kit::ending_tiles(row.map_tile_bytes, true));
    // What the file leaves when it does not load.
    if (row.compressed)
        tree_->add_lz77(file, kit::Bytes(row.bytes, 0));
    else
        tree_->add_raw(file, kit::Bytes(row.bytes, 0));
    std::vector<std::vector<uint32_t>> expected;
    draw_art(expected);
    ASSERT_EQ(fault(), "");

    std::filesystem::copy_file(std::filesystem::path(art_->path()) / file, tree_->path(file),
        std::filesystem::copy_options::overwrite_existing);
    std::vector<std::vector<uint32_t>> whole;
    draw_art(whole);
    size_t shown = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        shown += differing(whole[i], expected[i]);
    ASSERT_NE(shown, 0u) << file << " shows when it loads";
    ASSERT_EQ(log().find("Asset "), std::string::npos);

    if (row.damage == ArtDamage::Missing)
        std::filesystem::remove(tree_->path(file));
    else
        tree_->add_lz77(file, kit::Bytes(row.bytes / 2, 0x11));
    std::vector<std::vector<uint32_t>> screens;
    draw_art(screens);
    EXPECT_EQ(fault(),
        row.art == EndingArt::Clear ? "campaign clear artwork unavailable" : "campaign credits artwork unavailable");
    const std::string text = log();
    const std::string named
        = (row.damage == ArtDamage::Missing ? "Asset read failed: " : "Asset data invalid: ") + file + "\n";
    EXPECT_NE(text.find(named), std::string::npos) << text;
    EXPECT_EQ(text.find("Asset "), text.rfind("Asset ")) << "only " << file << " is named:\n" << text;
    for (size_t i = 0; i < screens.size(); ++i)
        EXPECT_EQ(differing(screens[i], expected[i]), 0u) << "shot " << i << " of " << file;
}

KEST_TABLE(Files, MissingArtTest, kest_test::table_rows(kMissingArt),
    [](const ::testing::TestParamInfo<MissingArtCase>& param_info) {
        const MissingArtCase& row = param_info.param;
        return std::string(row.art == EndingArt::Clear ? "Clear_" : "Credits_") + row.file
            + (row.damage == ArtDamage::Short ? "_Short" : "");
    });

// The epilogue's page cursor stands after the page's last line, measured as each glyph's width + 1, less 1: with
// every glyph 0 wide a line of n characters is n - 1 wide, so the cursor goes to x = 8 ((n - 1) / 8) + 64.
TEST_F(EndingTest, TheEpilogueCursorFollowsTheLastLinesWidth)
{
    static std::vector<int32_t> xs;
    xs.clear();
    CampaignHooks hooks = campaign_hooks();
    hooks.port_front_draw_dialogue_cursor = [](uint32_t*, int32_t x, int32_t, uint32_t) { xs.push_back(x); };
    campaign_install_hooks(&hooks);
    ASSERT_EQ(ending_begin(), 0);
    run_phase();
    ASSERT_EQ(ending_phase(), kEndingPhaseScene);
    ending_keys(kKeyA); // the first page all shown
    const CampaignTextState& text = port_campaign_text();
    const std::string page(reinterpret_cast<const char*>(text.pages[text.page]));
    const std::string last = page.substr(page.rfind('\r') == std::string::npos ? 0 : page.rfind('\r') + 1);
    ASSERT_GE(last.size(), 9u) << "a line long enough to pass one 8-pixel step";
    uint8_t widths[256];
    std::memcpy(widths, ui_glyphs.Ov000_gGlyphWidths, sizeof(widths));
    std::memset(ui_glyphs.Ov000_gGlyphWidths, 0, sizeof(widths));
    std::vector<uint32_t> upper;
    draw_both(upper);
    std::memcpy(ui_glyphs.Ov000_gGlyphWidths, widths, sizeof(widths));
    ASSERT_FALSE(xs.empty());
    EXPECT_EQ(xs.back(), 8 * static_cast<int32_t>((last.size() - 1) / 8) + 64);
}

// --- Goldens
// ------------------------------------------------------------------------------------------------------------

TEST_F(EndingTest, EpilogueSceneGolden)
{
    ASSERT_EQ(ending_begin(), 0);
    run_phase();
    ASSERT_EQ(ending_phase(), kEndingPhaseScene);
    ending_keys(kKeyA); // the first page all shown, its cursor drawn
    std::vector<uint32_t> upper;
    draw_both(upper);
    EXPECT_EQ(kit::golden_check("campaign", "ending_scene_lower", screen_.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("campaign", "ending_scene_upper", upper.data(), 256, 192), "");
}

// The second of two records 120 frames in: every caption in place, the map that cannot be decoded black below.
TEST_F(EndingTest, RecapRecordGolden)
{
    set_entries({ entry(3, 14, 285), entry(24, 20, 195) });
    const kit::Bytes glyphs = kit::ending_title_glyphs();
    std::memcpy(entry_glyphs, glyphs.data(), glyphs.size());
    std::memcpy(entry_font_palette, kit::read_file(tree_->path("quillsen/05d")).data(), sizeof(entry_font_palette));
    map_tables.Ov000_gMapHeaders[248].name_text_id = map_name_;
    recap_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRecap);
    for (uint32_t frame = 0; frame < 386 + 120; ++frame)
        ending_advance();
    ASSERT_EQ(campaign_ending().recap_index, 1u);
    std::vector<uint32_t> upper;
    draw_both(upper);
    EXPECT_EQ(kit::golden_check("campaign", "ending_recap_upper", upper.data(), 256, 192), "");
    EXPECT_EQ(std::count(screen_.begin(), screen_.end(), 0xFF000000u), 256 * 192) << "no map: a black lower screen";
}

TEST_F(EndingTest, RankCardGolden)
{
    set_entries({ entry(3, 14, 285), entry(24, 20, 260) });
    const uint8_t order[3] = { 5, 8, 11 };
    std::memcpy(art_data_021687c4_u8, order, 3);
    save_records_state.data_02290118[kCampaignProfileCounters + 5] = 2;
    save_records_state.data_02290118[kCampaignProfileCounters + 8] = 12;
    save_records_state.data_02290118[kCampaignProfileCounters + 11] = 7;
    for (uint32_t i = 0; i < 3; ++i)
        co_tables.gCoTable[order[i]].name_text = names_[i];
    world.awards_results = { 0 };
    ending_rank_setup();
    ASSERT_EQ(ending_phase(), kEndingPhaseRank);
    std::vector<uint32_t> upper;
    while (campaign_ending().frame <= kEndingRankSettled)
        draw_both(upper);
    ending_keys(kKeyA); // the save fails: the lower screen asks for a retry
    draw_both(upper);
    EXPECT_EQ(kit::golden_check("campaign", "ending_rank_upper", upper.data(), 256, 192), "");
    EXPECT_EQ(kit::golden_check("campaign", "ending_rank_lower", screen_.data(), 256, 192), "");
}

} // namespace
} // namespace campaign_ending_test
