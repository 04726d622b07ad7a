// The mission CO picker on a kit mission of three players (armies 0 and 1 picked, army 2 the opponent): the
// choices rebuilt over used COs, the list's moves, swaps and refusals by keys and taps, the hard list and its
// remembered COs, accepting and cancelling, and the picker inside a hard-campaign battle.
#include "game/battle_view/battle_command.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/co_experience.h"
#include "game/campaign/game_flags.h"
#include "game/saves/save_records.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "tests/game/rules/rules_fixture.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace campaign_picker_test {
namespace {

constexpr uint32_t kMission = 5; // map 229
constexpr uint32_t kMap = 224 + kMission;
constexpr uint32_t kBack = 0x10009;
constexpr uint32_t kOpen = 0x10006;
constexpr uint32_t kMove = 0x10002;

std::vector<uint32_t> pickerSounds;

class PickerTest : public rules_test::Fixture<> {
protected:
    void SetUp() override
    {
        rules_test::Fixture<>::SetUp();
        std::memcpy(savedCos_.data(), campaign_header_cos, savedCos_.size());
        std::memcpy(savedPicks_.data(), campaign_picks, savedPicks_.size());
        std::memcpy(savedOrder_.data(), art_data_0215abe4_u8, savedOrder_.size());
        row_ = const_cast<MapCatalogRow*>(MapHeader_Get(kMap));
        savedRow_ = *row_;
        row_->player_count = 3;
        row_->linked_map_id = 0;
        CampaignHooks hooks = campaign_neutral_hooks();
        hooks.port_unit_audio_effect = [](uint32_t id) { pickerSounds.push_back(id); };
        hooks.port_input_update = port_input_update;
        campaign_install_hooks(&hooks);
        port_input_init();
        pickerSounds.clear();
        // Army 0: CO and partner open; army 1: CO 3 fixed, partner open. Offered: 20, 21, 3, 5.
        header({ 28, 28, 3, 28, 0, 0, 0, 0 });
        picks({ 20, 21, 3, 5 });
    }
    void TearDown() override
    {
        std::memcpy(campaign_header_cos, savedCos_.data(), savedCos_.size());
        std::memcpy(campaign_picks, savedPicks_.data(), savedPicks_.size());
        std::memcpy(art_data_0215abe4_u8, savedOrder_.data(), savedOrder_.size());
        *row_ = savedRow_;
        campaign_install_hooks(nullptr);
        rules_test::Fixture<>::TearDown();
    }
    static void header(std::array<uint8_t, 8> cos) { std::memcpy(campaign_header_cos + 8 * kMission, cos.data(), 8); }
    static void picks(std::vector<uint32_t> cos)
    {
        cos.resize(28, 0);
        std::memcpy(campaign_picks + 4 * 28 * kMission, cos.data(), 4 * 28);
    }
    // Loads the mission in the normal (hard 0) or hard campaign, as a prepared battle does.
    static void load(uint8_t hard)
    {
        save_records_state.data_02290118[kCampaignProfileHardByte] = hard;
        port_front_campaign_loaded(kMap);
    }
    static std::array<uint32_t, 4> slots()
    {
        return { port_front_campaign_slot_co(1, 0), port_front_campaign_slot_co(1, 1),
            port_front_campaign_slot_co(2, 0), port_front_campaign_slot_co(2, 1) };
    }
    static void press(uint32_t keys) { campaign_picker_keys(keys, keys); }
    // One frame of raw keys into the battle's picker, then a frame without keys.
    static int key(uint16_t keys)
    {
        const int result = port_front_hard_picker_input(keys);
        port_front_hard_picker_input(0);
        return result;
    }

    MapCatalogRow* row_ = nullptr;
    MapCatalogRow savedRow_ {};
    std::array<uint8_t, 224> savedCos_ {};
    std::array<uint8_t, 3136> savedPicks_ {};
    std::array<uint8_t, 32> savedOrder_ {};
};

using Slots = std::array<uint32_t, 4>;

TEST_F(PickerTest, ChoicesStepOverCosInUse)
{
    load(0);
    // Slot 0 takes 20; slot 1 steps over 20 (slot 0) to 21; slot 3 over 20, 21 and 3 (slot 2's fixed CO) to 5.
    EXPECT_EQ(slots(), (Slots { 20, 21, 3, 5 }));
    picks({ 20, 21, 3 });
    campaign_reset_choices();
    EXPECT_EQ(slots(), (Slots { 20, 21, 3, 0 })) << "every offered CO in use: the terminator, no CO";
    // Slots 4 and 5 are army 2's, the opponent's: the catalog row's CO bytes of player 3, bit 7 cleared.
    row_->cos[3][0] = 0x80 | 8;
    row_->cos[3][1] = 30;
    EXPECT_EQ(campaign_info_co(4), 8u);
    EXPECT_EQ(campaign_info_co(5), 0u) << "an id above 27";
}

// Player 1's services read and restore its two slots only: a continued battle's CO (bit 7 cleared) becomes the
// choice when offered, an id not offered or a CO of 0 changes nothing, and in the hard campaign a partner of 0 chooses
// no partner.
TEST_F(PickerTest, PlayerOnesServicesReadAndRestoreItsTwoSlots)
{
    load(0);
    EXPECT_EQ(port_front_campaign_co(), 20u);
    EXPECT_EQ(port_front_campaign_partner(), 21u);
    port_front_campaign_restore_co(0x80 | 5);
    port_front_campaign_restore_partner(3);
    EXPECT_EQ(slots(), (Slots { 5, 3, 3, 5 })) << "army 1's slots are not player 1's";
    port_front_campaign_restore_co(9); // not offered
    port_front_campaign_restore_partner(0);
    EXPECT_EQ(port_front_campaign_co(), 5u);
    EXPECT_EQ(port_front_campaign_partner(), 3u) << "a partner of 0 outside the hard campaign";

    // The hard list: 9, 11 and 15 unlocked.
    const uint8_t order[6] = { 9, 11, 15, 0 };
    std::memcpy(art_data_0215abe4_u8, order, sizeof(order));
    for (uint32_t co = 0; co < 28; ++co)
        save_records_state.gPlayRecords[59 + 28 * co] = co == 9 || co == 11 || co == 15 ? 0x80 : 0;
    std::memset(save_records_state.data_02290118 + 130, 0, 8);
    save_records_state.data_02290118[131] = 7; // a partner remembered that the list does not offer: the first free
    load(1);
    ASSERT_EQ(port_front_campaign_co(), 9u);
    ASSERT_EQ(port_front_campaign_partner(), 11u);
    port_front_campaign_restore_partner(0);
    EXPECT_EQ(port_front_campaign_partner(), 0u) << "the hard list's end: no partner";
    port_front_campaign_restore_co(0);
    EXPECT_EQ(port_front_campaign_co(), 9u) << "a CO of 0 changes nothing";
}

TEST_F(PickerTest, TakingAnOpenSlotsCoSwapsAndAFixedOneIsRefused)
{
    load(0);
    press(kKeyA); // the list on slot 0's CO 20, grid cell 0
    EXPECT_EQ(campaign_picker().list_slot, 0);
    press(kKeyRight); // cell 1: 21, shown at once
    EXPECT_EQ(slots()[0], 21u);
    press(kKeyA);
    EXPECT_EQ(slots(), (Slots { 21, 20, 3, 5 })) << "slot 1 held 21 and takes 20";
    EXPECT_EQ(campaign_picker().list_open, 0u);

    press(kKeyA); // the list again, on 21
    press(kKeyRight); // cell 2: 3, the fixed CO of slot 2
    press(kKeyA);
    EXPECT_EQ(campaign_picker().list_open, 1u) << "refused";
    press(kKeyB);
    EXPECT_EQ(slots(), (Slots { 21, 20, 3, 5 })) << "B restores the choice";
    EXPECT_EQ(pickerSounds, (std::vector<uint32_t> { kOpen, kMove, kOpen, kOpen, kMove, kBack, kBack }));
}

TEST_F(PickerTest, TheNoCoCellSuitsOnlyAPartnerSlotOfASingleMap)
{
    load(0);
    press(kKeyDown); // slot 1, the partner
    ASSERT_EQ(campaign_picker().pick_slot, 1u);
    press(kKeyA);
    for (int i = 0; i < 4; ++i)
        press(kKeyDown); // column 1: 21, 22, 23, 24, 13 (only 21 offered) - stays
    EXPECT_EQ(campaign_picker().list_slot, 1);
    press(kKeyLeft);
    press(kKeyLeft); // columns 0 then 3 at the anchor's row 0: 20, then 5
    EXPECT_EQ(campaign_picker().list_slot, 3);
    ASSERT_TRUE(hard_slot_available(18) != 0) << "the no-CO cell counts as offered";
    campaign_picker_pointer(120, 72 + 4 * 24); // grid cell 18 (column 2, row 4): no CO, taken
    EXPECT_EQ(slots(), (Slots { 20, 0, 3, 5 }));
    EXPECT_EQ(campaign_picker().list_open, 0u);

    row_->linked_map_id = 225; // a second linked map: a partner must be chosen too
    EXPECT_EQ(hard_picker_accept(), 0) << "refused without a sound";
    row_->linked_map_id = 0;
    press(kKeyUp); // slot 0, a CO slot
    press(kKeyA);
    campaign_picker_pointer(120, 72 + 4 * 24);
    EXPECT_EQ(campaign_picker().list_open, 1u) << "a CO slot needs a CO";
    EXPECT_EQ(slots()[0], 0u) << "shown until the list closes";
    campaign_picker_pointer(230, 170); // Back restores it
    EXPECT_EQ(slots()[0], 20u);
    pickerSounds.clear();
    EXPECT_EQ(campaign_picker_pointer(230, 70), 1) << "Accept";
    EXPECT_EQ(campaign_picker().phase, kCampaignPhaseWorld);
    EXPECT_EQ(pickerSounds, (std::vector<uint32_t> { kOpen }));
}

TEST_F(PickerTest, SidewaysMovesComeBackToTheAnchorsRow)
{
    picks({ 17, 18, 5, 6 }); // cells 4 (17), 8 (18), 3 (5) and 6 (6)
    header({ 28, 28, 28, 28, 0, 0, 0, 0 });
    load(0);
    // Slots take 17, 18, 5, 6; slot 0's 17 lies in cell 4, row 1.
    ASSERT_EQ(slots(), (Slots { 17, 18, 5, 6 }));
    press(kKeyA);
    ASSERT_EQ(campaign_picker().list_slot, 4);
    press(kKeyRight); // column 1 has none offered; column 2 at row 1: 6
    EXPECT_EQ(campaign_picker().list_slot, 6);
    press(kKeyRight); // column 3: rows 1..4 empty, then row 0: 5
    EXPECT_EQ(campaign_picker().list_slot, 3);
    press(kKeyRight); // column 0 at the anchor's row again
    EXPECT_EQ(campaign_picker().list_slot, 4);
    press(kKeyDown); // column 0: 18 at row 2 becomes the anchor
    EXPECT_EQ(campaign_picker().list_slot, 8);
    EXPECT_EQ(campaign_picker().list_anchor, 8);
}

TEST_F(PickerTest, TapsChooseASlotAndTakeACo)
{
    load(0);
    // Three players: m = 7, army 0's column x 64..111, army 1's x 144..191; the partner row y 32..47.
    campaign_picker_pointer(150, 40);
    EXPECT_EQ(campaign_picker().pick_slot, 3u);
    EXPECT_EQ(campaign_picker().list_open, 1u);
    campaign_picker_pointer(10, 80); // cell 0: 20, held by slot 0, which takes 5
    EXPECT_EQ(slots(), (Slots { 5, 21, 3, 20 }));
    EXPECT_EQ(campaign_picker().list_open, 0u);
    campaign_picker_pointer(70, 20); // slot 0's row
    EXPECT_EQ(campaign_picker().pick_slot, 0u);
    campaign_picker_pointer(60, 80); // x 60: in the gap between cells 0 and 1
    EXPECT_EQ(campaign_picker().list_open, 1u);
    EXPECT_EQ(slots(), (Slots { 5, 21, 3, 20 }));
    EXPECT_EQ(campaign_picker_pointer(230, 170), 0) << "Back in list mode closes the list";
    EXPECT_EQ(campaign_picker_pointer(230, 170), -1) << "Back in slot mode cancels";
}

TEST_F(PickerTest, TheHardListHoldsTheUnlockedCosAndTheProfileRemembersThePicks)
{
    const uint8_t order[8] = { 7, 9, 11, 13, 30, 15, 0, 17 };
    std::memcpy(art_data_0215abe4_u8, order, sizeof(order));
    for (uint32_t co = 0; co < 28; ++co)
        save_records_state.gPlayRecords[59 + 28 * co] = 0;
    std::memset(save_records_state.data_02290118 + 130, 0, 8);
    save_records_state.gPlayRecords[59 + 28 * 9] = 0x80;
    load(1);
    EXPECT_EQ(std::vector<uint32_t>(campaign_picker().hard_picks, campaign_picker().hard_picks + 3),
        (std::vector<uint32_t> { 20, 21, 0 }))
        << "fewer than two unlocked";
    for (uint32_t co : { 11u, 15u, 17u })
        save_records_state.gPlayRecords[59 + 28 * co] = 0x80;
    save_records_state.data_02290118[130 + 2] = 15 | 0x80; // army 1's CO remembered
    save_records_state.data_02290118[130 + 1] = 7; // the partners remembered are not offered: each takes the first
    save_records_state.data_02290118[130 + 3] = 7; // CO its army does not use
    load(1);
    // Walk: 7 locked, 9, 11, 13 locked, 30 no CO, 15; the 0 ends it before 17.
    EXPECT_EQ(std::vector<uint32_t>(campaign_picker().hard_picks, campaign_picker().hard_picks + 4),
        (std::vector<uint32_t> { 9, 11, 15, 0 }));
    // Each army counts only its own two slots as used.
    EXPECT_EQ(slots(), (Slots { 9, 11, 15, 9 }));
    ASSERT_EQ(port_front_hard_picker_open(), 1);
    EXPECT_EQ(key(kKeyStart), 1);
    EXPECT_EQ(port_front_hard_picker_active(), 0);
    EXPECT_EQ(save_records_state.data_02290118[130], 9);
    EXPECT_EQ(save_records_state.data_02290118[131], 11);
    EXPECT_EQ(save_records_state.data_02290118[132], 15);
    EXPECT_EQ(save_records_state.data_02290118[133], 9);
}

// The hard campaign's memory (profile bytes 130 + slot): a remembered CO that the list offers and the army does not
// use comes back; a partner remembered as 0 comes back as no CO (the list's end); a CO slot remembered as 0 (a
// profile that remembers nothing) takes the first CO its army does not use.
TEST_F(PickerTest, TheHardCampaignRestoresARememberedNoPartner)
{
    const uint8_t order[4] = { 9, 11, 15, 0 };
    std::memcpy(art_data_0215abe4_u8, order, sizeof(order));
    for (uint32_t co = 0; co < 28; ++co)
        save_records_state.gPlayRecords[59 + 28 * co] = co == 9 || co == 11 || co == 15 ? 0x80 : 0;
    const uint8_t remembered[4] = { 15, 0, 0, 11 | 0x80 };
    std::memcpy(save_records_state.data_02290118 + 130, remembered, sizeof(remembered));
    load(1);
    EXPECT_EQ(slots(), (Slots { 15, 0, 9, 11 }));
    EXPECT_EQ(campaign_picker().choices[1], 3u) << "the list's end";
}

TEST_F(PickerTest, TheBattlesPickerOpensOnlyInTheHardCampaignAndCancelRestores)
{
    uint8_t order[32];
    std::memset(order, 255, sizeof(order));
    order[0] = 20;
    order[1] = 21;
    std::memcpy(art_data_0215abe4_u8, order, sizeof(order));
    for (uint32_t co = 0; co < 28; ++co)
        save_records_state.gPlayRecords[59 + 28 * co] = 0;
    std::memset(save_records_state.data_02290118 + 130, 0, 8);
    save_records_state.data_02290118[131] = 5; // partners remembered that the list does not offer: the first free CO
    save_records_state.data_02290118[133] = 5;
    load(0);
    EXPECT_EQ(port_front_hard_picker_open(), 0) << "normal campaign";
    EXPECT_EQ(port_front_hard_picker_input(kKeyA), 0);
    EXPECT_EQ(port_front_hard_picker_click(230, 170), 0) << "closed: nothing";
    load(1); // hard list 20, 21 (nothing unlocked)
    row_->player_count = 6;
    EXPECT_EQ(port_front_hard_picker_open(), 0) << "six players";
    row_->player_count = 3;
    ASSERT_EQ(port_front_hard_picker_open(), 1);
    EXPECT_EQ(campaign_picker().phase, kCampaignPhasePicker);
    EXPECT_EQ(slots(), (Slots { 20, 21, 20, 21 }));
    key(kKeyA); // the list on 20
    key(kKeyRight); // 21 shown
    key(kKeyA); // taken: slot 1 takes 20
    EXPECT_EQ(slots(), (Slots { 21, 20, 20, 21 }));
    EXPECT_EQ(port_front_hard_picker_click(230, 70), 1) << "Accept";
    EXPECT_EQ(port_front_hard_picker_active(), 0);
    ASSERT_EQ(port_front_hard_picker_open(), 1);
    key(kKeyA);
    key(kKeyRight); // columns 2 and 3 are empty: column 0's 20
    EXPECT_EQ(slots()[0], 20u);
    EXPECT_EQ(key(kKeyB), 0) << "B closes the list";
    EXPECT_EQ(slots()[0], 21u);
    key(kKeyA);
    key(kKeyRight);
    key(kKeyA); // taken: the two slots swap back
    EXPECT_EQ(slots(), (Slots { 20, 21, 20, 21 }));
    EXPECT_EQ(key(kKeyB), -1) << "B in slot mode cancels";
    EXPECT_EQ(slots(), (Slots { 21, 20, 20, 21 })) << "the choices when the picker opened";
    EXPECT_EQ(port_front_hard_picker_active(), 0);
}

TEST_F(PickerTest, InfoViewAndSkillEditorFromThePicker)
{
    load(0);
    press(kKeyR);
    EXPECT_EQ(campaign_picker().info, 1u);
    EXPECT_EQ(campaign_picker().info_slot, 0u);
    campaign_picker_keys(0, kKeyRight); // slot 1: 21
    EXPECT_EQ(campaign_picker().info_slot, 1u);
    campaign_picker_keys(0, kKeyDown);
    campaign_picker_keys(0, kKeyDown);
    campaign_picker_keys(0, kKeyDown);
    campaign_picker_keys(0, kKeyDown);
    EXPECT_EQ(campaign_picker().info_page, 3u) << "at most page 3";
    campaign_picker_pointer(230, 170);
    EXPECT_EQ(campaign_picker().info, 0u);
    GameFlag_Set(kFlagSkillsUnlocked, 0);
    press(kKeyX);
    EXPECT_EQ(campaign_picker().phase, 0u) << "skills locked: X does nothing";
    GameFlag_Set(kFlagSkillsUnlocked, 1);
    Co_SetExperience(20, 0);
    pickerSounds.clear();
    press(kKeyX); // CO 20 has no experience: rank 0
    EXPECT_EQ(pickerSounds, (std::vector<uint32_t> { kBack }));
    EXPECT_NE(campaign_picker().phase, kCampaignPhaseSkills);
}

} // namespace
} // namespace campaign_picker_test
