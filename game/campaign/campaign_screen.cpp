/*
 * Drives the campaign front as a state machine: the phase in the picker state decides what keys,
 * taps, frame ticks, text and music do, from the prologue through the world map, briefing, terms
 * and CO picker to the launch wipe. Entering a profile goes through campaign_begin, which sets up
 * the map; input then changes the phase and campaign_frame advances the clocks. Many taps are
 * turned into key presses so both inputs share one path. The view, scroll, unlocks and the
 * crossing after a win sit in campaignScreen, while mission, phase and the hard flag sit in the
 * picker state. A finished battle comes back through port_front_campaign_return.
 */
#include "game/campaign/campaign_screen.h"

#include "game/campaign/campaign_ending.h"
#include "game/campaign/campaign_hooks.h"
#include "game/campaign/campaign_picker.h"
#include "game/campaign/campaign_text.h"
#include "game/campaign/campaign_world.h"
#include "game/campaign/mission_controller.h"
#include "game/campaign/skill_editor.h"
#include "game/campaign/skill_sets.h"
#include "game/rules/map_load.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_map_catalog.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/data/native_ui.h"

#include <algorithm>
#include <cstring>

namespace {

CampaignScreenState campaignScreen;

// A mission index plus 224 is its map id: mission 0 is map 224 and mission 27 is map 251.
constexpr uint32_t kScreenFirstMap = 224;
// Indexes 0..24 are story missions and 25..27 are labs. The value also serves as "none found" in
// the tap search.
constexpr uint32_t kScreenMissions = 28;
constexpr uint32_t kScreenLastStory = 24;
constexpr uint32_t kScreenFirstLab = 25;
// Equal to kScreenMissions by value only: this one is compared with header CO bytes, the other
// with mission indexes.
constexpr uint32_t kScreenOpenSlot = 28;
// A CO byte with this bit set names no CO.
constexpr uint32_t kScreenNoCoBit = 0x80;
// The phase is added to this base, so prologue phase 2 shows text 0x21000002.
constexpr uint32_t kScreenPrologueText = 0x21000000u;
constexpr int32_t kScreenStartX = 56;
constexpr int32_t kScreenStartY = 48;
// Largest scroll offsets. The centring helpers and the Up/Down step clamp to 0..224 and 0..48.
constexpr int32_t kScreenMaxX = 224;
constexpr int32_t kScreenMaxY = 48;
// The screen point a centred marker's stored position lands on, as long as the clamp does not
// interfere.
constexpr int32_t kScreenCentreX = 120;
constexpr int32_t kScreenCentreY = 88;
constexpr int32_t kScreenKeyStep = 4;
// The record layouts of the mission tables: the markers {map, x, y} and the front records {name text, header CO,
// first briefing row, row count, song}; the briefing and terms rows {picture, text, song, screen, army}.
constexpr uint32_t kScreenMarkerRecord = 12;
constexpr uint32_t kScreenFrontRecord = 20;
constexpr uint32_t kScreenRowRecord = 20;
constexpr uint32_t kScreenBriefingRows = 352;
// Taps: the corner that acts as B, the column over the A icon, the pick radius (squared distance below 169).
constexpr int32_t kScreenCornerX = 223;
constexpr int32_t kScreenCornerY = 159;
constexpr int32_t kScreenAIconTop = 128;
// This is 13 squared and the test is strict: a tap off by (5, 12) gives 169 and misses, one off by
// (5, 11) gives 146 and hits.
constexpr int32_t kScreenPickRadius = 169;
constexpr int32_t kScreenMarkerHalf = 8;
// The skill window on the terms page.
constexpr int32_t kScreenSkillLeft = 152;
constexpr int32_t kScreenSkillRight = 219;
constexpr int32_t kScreenSkillTop = 112;
constexpr int32_t kScreenSkillBottom = 135;
constexpr uint32_t kScreenSkillContext = 4;
// The launch: the frame from which A or B starts the wipe, the wipe's step.
constexpr uint32_t kScreenEntryInputAge = 31;
constexpr uint32_t kScreenWipeStep = 30;
// Sounds and music of the map: the pop-up, the crossing's cues and the fades.
constexpr uint32_t kScreenPopUpSound = 71;
constexpr uint32_t kScreenPopUpAge = 17;
constexpr uint32_t kScreenTagSound = 70;
constexpr uint32_t kScreenTagSound2 = 241;
constexpr uint32_t kScreenBurstSound = 85;
constexpr uint32_t kScreenArrivalSound = 87;
constexpr int32_t kScreenMusicFull = 127;
constexpr int32_t kScreenMusicLow = 80;
constexpr int32_t kScreenFadeFrames = 40;
// A fixed seed, so each reset hands the effects the same starting state.
constexpr uint32_t kScreenFxSeed = 0x1A2B3C;
// The screen's songs: the prologue, the map (and the notice), the terms, the CO picker and skill editor, the launch
// (another from mission 9 on); a briefing plays the song of its row on show.
constexpr int32_t kScreenSongPrologue = 51;
constexpr int32_t kScreenSongMap = 6;
constexpr int32_t kScreenSongTerms = 25;
constexpr int32_t kScreenSongPicker = 33;
constexpr int32_t kScreenSongLaunch = 43;
constexpr int32_t kScreenSongLaunchLater = 49;
// A zero-based index, so the labs 25..27 also get the later song.
constexpr uint32_t kScreenLaunchLaterFrom = 9;
// Byte offset of the song inside a row record; screen_row leaves this field out and campaign_music
// reads it directly.
constexpr uint32_t kScreenRowSong = 8;

// Leave results of campaign_keys.
constexpr int32_t kScreenStay = 0;
constexpr int32_t kScreenLeave = 1;
constexpr int32_t kScreenLaunch = 2;

// The tables are plain bytes, so memcpy avoids an unaligned read. The offset is in bytes and is
// not checked here: callers bound the mission or row first.
uint32_t screen_read32(const uint8_t* table, uint32_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, table + offset, sizeof(value));
    return value;
}

CampaignPickerState& screen_picker()
{
    return campaign_picker_edit();
}

// The field counts 32-bit words: 2 is the first briefing row and 3 the row count. Field 2 of
// mission 3 is read at 3 * 20 + 8 = 68. A mission past the table gives 0, which callers see as no
// rows.
uint32_t screen_front_field(uint32_t mission, uint32_t field)
{
    if (mission >= kScreenMissions)
        return 0;
    return screen_read32(campaign_front_missions, mission * kScreenFrontRecord + 4 * field);
}

// The mission's briefing rows, bounded by the table: a count that runs past the 352 rows stops at its end.
uint32_t screen_row_count(uint32_t mission)
{
    // Clamping the first row before the subtraction keeps the unsigned 352 - first from wrapping.
    // With first 350 and a count of 5 the result is 2.
    const uint32_t first = std::min(screen_front_field(mission, 2), kScreenBriefingRows);
    return std::min(screen_front_field(mission, 3), kScreenBriefingRows - first);
}

// The row must already be inside its table; callers pass an empty CampaignDialogue instead when it
// is not.
CampaignDialogue screen_row(const uint8_t* table, uint32_t row)
{
    const uint32_t at = row * kScreenRowRecord;
    return CampaignDialogue { screen_read32(table, at), screen_read32(table, at + 4),
        static_cast<int32_t>(screen_read32(table, at + 12)), static_cast<int32_t>(screen_read32(table, at + 16)) };
}

bool screen_is_map(uint32_t mission)
{
    return mission < kScreenMissions && port_campaign_map(kScreenFirstMap + mission) != 0;
}

bool screen_playable(uint32_t mission)
{
    return mission < kScreenMissions && port_campaign_playable(kScreenFirstMap + mission) != 0;
}

bool screen_cleared(uint32_t mission)
{
    // The bound of 32 keeps the shift within the width of the mask.
    return mission < 32 && (campaignScreen.done_mask >> mission & 1u) != 0;
}

// The pending lab of m stands in for it: it differs from m and can be played.
bool screen_lab_pending(uint32_t mission)
{
    const uint32_t lab = campaign_hooks().port_campaign_pending_lab(mission);
    return lab != mission && screen_playable(lab);
}

// The picker's choices belong to the mission they were made for, so a change of mission drops
// them. The view does not move: callers scroll or centre afterwards.
void screen_select(uint32_t mission)
{
    screen_picker().mission = mission;
    campaign_reset_choices();
}

// Jumps straight to the mission, unlike campaign_scroll_to_mission. It leaves scroll_frame alone,
// so callers also mark the scroll as finished, or the next frame would ease the view away again.
void screen_centre_on_mission()
{
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(screen_picker().mission, &x, &y);
    campaignScreen.x = CampaignMap_CenterScrollX(x);
    campaignScreen.y = campaign_centre_y(y);
}

// The map effects back to their start: no sprites, no crossing, the random state seeded.
void screen_fx_reset()
{
    // Stage 0 means that no crossing runs; screen_crossing tests nothing else.
    campaignScreen.return_stage = 0;
    campaignScreen.return_age = 0;
    campaignScreen.bursts = 0;
    campaignScreen.arrivals = 0;
    campaign_world_fx_reset(campaignScreen.x, campaignScreen.y, kScreenFxSeed);
}

bool screen_crossing()
{
    return campaignScreen.return_stage != 0;
}

// Whether the mission may be taken by the key cycle.
bool screen_key_choosable(uint32_t mission)
{
    // An unplayable mission falls through to the ordinary rules here, so one below the unlocked
    // position can still be chosen.
    if (campaignScreen.unlock_all != 0 && screen_playable(mission))
        return true;
    if (mission >= kScreenFirstLab)
        return campaign_hooks().port_campaign_lab_unlocked(mission) != 0 && screen_playable(mission);
    if (mission < campaignScreen.unlocked)
        return true;
    // The furthest story mission gives way to its pending lab. With unlocked at 9 and a playable
    // lab pending there, 0..8 can be chosen but 9 cannot until the lab is no longer pending.
    if (mission == campaignScreen.unlocked)
        return !screen_lab_pending(mission);
    return false;
}

// Whether a tap may pick the mission's marker: the selected mission, or one whose map exists, that may be reached
// (with every mission unlocked any playable one; a lab once open) and that is cleared or open. Keys reach more.
bool screen_tap_choosable(uint32_t mission)
{
    // The selected mission passes without further checks so that a second tap on it can open it.
    if (mission == screen_picker().mission)
        return true;
    if (!screen_is_map(mission))
        return false;
    // Asked for story missions as well as labs, because the last test accepts an open mission in
    // place of a cleared one.
    const bool open = campaign_hooks().port_campaign_lab_unlocked(mission) != 0;
    const bool unlock_all = campaignScreen.unlock_all != 0;
    bool reachable = false;
    if (mission >= kScreenFirstLab)
        reachable = (open || unlock_all) && screen_playable(mission);
    else if (unlock_all)
        reachable = screen_playable(mission);
    else
        reachable
            = mission < campaignScreen.unlocked || (mission == campaignScreen.unlocked && !screen_lab_pending(mission));
    return reachable && (screen_cleared(mission) || open);
}

// Uses campaignScreen.line as the offset from the mission's first row, so the line must be set
// before the call. A row past the table shows an empty dialogue.
void screen_show_briefing_row()
{
    const uint32_t mission = screen_picker().mission;
    const uint32_t row = screen_front_field(mission, 2) + campaignScreen.line;
    campaign_text_row(row < kScreenBriefingRows ? screen_row(campaign_briefing, row) : CampaignDialogue {});
}

// The terms table is indexed by the mission itself, one row each, unlike the briefing rows, which
// go through the front record.
void screen_show_terms()
{
    screen_picker().phase = kCampaignPhaseTerms;
    const uint32_t mission = screen_picker().mission;
    campaign_text_row(mission < kScreenMissions ? screen_row(campaign_terms, mission) : CampaignDialogue {});
}

void screen_open_mission()
{
    // A scroll still under way is finished at once, so the map already stands at its target when
    // the player comes back with B.
    if (campaignScreen.scroll_frame < kCampaignScrollFrames) {
        campaignScreen.scroll_frame = kCampaignScrollFrames;
        campaignScreen.x = campaignScreen.to_x;
        campaignScreen.y = campaignScreen.to_y;
    }
    // Marks the marker as settled, so returning from the briefing or terms does not replay its
    // pop-up.
    campaignScreen.map_age = kCampaignMarkerSettled;
    if (screen_row_count(screen_picker().mission) != 0) {
        screen_picker().phase = kCampaignPhaseBriefing;
        campaignScreen.line = 0;
        screen_show_briefing_row();
    } else {
        screen_show_terms();
    }
}

void screen_launch()
{
    // A mission whose map cannot be played ends on the notice page instead of the launch.
    if (screen_playable(screen_picker().mission)) {
        screen_picker().phase = kCampaignPhaseLaunch;
        // A full wipe left from an earlier launch would make screen_launch_keys report the launch
        // on its next call, so all three launch clocks start again.
        campaignScreen.wipe = 0;
        campaignScreen.entry_wiping = 0;
        campaignScreen.entry_age = 0;
    } else {
        screen_picker().phase = kCampaignPhaseNotice;
    }
}

// The terms were read: the CO picker when a slot is open, else the launch.
void screen_terms_done()
{
    campaign_reset_choices();
    CampaignPickerState& pick = screen_picker();
    // A hard campaign never offers the CO picker, even if a slot is open.
    if (pick.hard != 0) {
        screen_launch();
        return;
    }
    for (uint32_t slot = 0; slot < kCampaignSlots; ++slot) {
        // The first open slot is enough to begin the picker; fixed slots before it are passed
        // over.
        if (campaign_header_co(slot) == kScreenOpenSlot) {
            campaign_picker_begin();
            return;
        }
    }
    // One past the last slot, meaning that no slot is being picked.
    pick.pick_slot = kCampaignSlots;
    screen_launch();
}

// A on a text page of phases 0, 1, 2, 5 and 6.
void screen_turn_page()
{
    // Zero means the text took the press itself, so the phase stays.
    if (campaign_text_turn() == 0)
        return;
    CampaignPickerState& pick = screen_picker();
    switch (pick.phase) {
    case 0:
    case 1:
        // The phase doubles as the prologue's page number: A in phase 0 moves to 1, then loads
        // text 0x21000001 and picture 1. Incrementing first matters, as both loads use the new
        // value.
        ++pick.phase;
        campaign_text(kScreenPrologueText + pick.phase);
        if (campaign_world_prologue_load(pick.phase) != 0)
            port_task_fault("campaign narration picture unavailable");
        return;
    case kCampaignPhasePrologueLast:
        // The map opens with map_age 0 so that the first marker pops up. Progress is reported as
        // started only once the last page was read; leaving the prologue earlier with B does not
        // get here.
        pick.phase = kCampaignPhaseWorld;
        campaignScreen.map_age = 0;
        campaign_hooks().port_campaign_progress_started();
        return;
    case kCampaignPhaseBriefing:
        ++campaignScreen.line;
        if (campaignScreen.line < screen_row_count(pick.mission))
            screen_show_briefing_row();
        else
            screen_show_terms();
        return;
    case kCampaignPhaseTerms: screen_terms_done(); return;
    default: return;
    }
}

// Whether a text stops the briefing skip: a missing text, or one that pauses.
bool screen_text_stops(const char* text)
{
    return text == nullptr || campaign_text_pauses(text);
}

uint32_t screen_briefing_text(uint32_t line)
{
    // Past the table the text id is 0, as in an empty row.
    const uint32_t row = screen_front_field(screen_picker().mission, 2) + line;
    return row < kScreenBriefingRows ? screen_row(campaign_briefing, row).text_id : 0;
}

// Start in the briefing: on to the next row that pauses, or to the terms.
void screen_skip_briefing()
{
    // The row on show holds Start back only if its text exists and pauses. A missing text here
    // does not, so the skip can still move past it.
    if (screen_text_stops(Text_Get(screen_briefing_text(campaignScreen.line)))
        && Text_Get(screen_briefing_text(campaignScreen.line)) != nullptr)
        return;
    const uint32_t count = screen_row_count(screen_picker().mission);
    while (++campaignScreen.line < count) {
        if (screen_text_stops(Text_Get(screen_briefing_text(campaignScreen.line)))) {
            screen_show_briefing_row();
            return;
        }
    }
    screen_show_terms();
}

void screen_open_skills(uint32_t co)
{
    // The phase changes only after the editor agreed to open, so a CO it refuses leaves the player
    // on the terms page.
    if (force_rank_open_for(co, kScreenSkillContext) == 0)
        return;
    // campaign_keys and campaign_pointer go back to this phase when the editor closes.
    screen_picker().force_rank_return_phase = kCampaignPhaseTerms;
    screen_picker().phase = kCampaignPhaseSkills;
}

} // namespace

// The CO of the terms page's skill window: army 0's fixed CO, none in a hard map of several players (the low byte of
// the row's player count, as every reader takes it). An open slot (28) names no CO, and neither does a byte with
// bit 7: such a byte addresses no CO, so the editor does not open and the window is not shown.
uint32_t campaign_terms_co()
{
    const CampaignPickerState& pick = screen_picker();
    if (pick.hard != 0) {
        const MapCatalogRow* row = MapHeader_Get(kScreenFirstMap + pick.mission);
        if (row != nullptr && (row->player_count & 0xFFu) > 1)
            return 0;
    }
    // Each mission has eight header bytes, army 0 first, so mission 3 reads byte 24. A mission
    // outside the table gives 0, the same answer as no CO.
    const uint32_t co = pick.mission < kScreenMissions ? campaign_header_cos[8 * pick.mission] : 0;
    return co == kScreenOpenSlot || (co & kScreenNoCoBit) != 0 ? 0 : co;
}

namespace {

bool screen_in_ending(uint32_t phase)
{
    // A range test, so the ending's phases must stay consecutive from the scene to the rank.
    return phase >= kEndingPhaseScene && phase <= kEndingPhaseRank;
}

// After every call into the ending its phase is the screen's; its way back lands on the world map, with the marker
// shown at once after the end card.
void screen_take_ending_phase()
{
    const uint32_t phase = ending_phase();
    // The ending keeps its own phase. Without this copy, the next key, tap or music request would
    // be handled for a stale phase.
    screen_picker().phase = phase;
    if (phase == kCampaignPhaseWorld && ending_map_age_reset() != 0)
        campaignScreen.map_age = kCampaignMarkerSettled;
}

void screen_start_ending()
{
    ending_begin();
    screen_take_ending_phase();
}

// Leaving for the menu: a running crossing is cut with the music back at once.
int32_t screen_leave()
{
    if (screen_crossing()) {
        campaign_hooks().port_audio_music_fade(-1, kScreenMusicFull, 0);
        campaignScreen.return_stage = 0;
        campaignScreen.return_age = 0;
        campaign_world_fx_clear_queue();
    }
    return kScreenLeave;
}

int32_t screen_world_keys(uint16_t pressed, uint16_t repeated)
{
    const uint16_t previous = kKeyLeft | kKeyL;
    const uint16_t next = kKeyRight | kKeyR;
    // During a crossing only B and the mission keys respond; A and the scroll keys are ignored.
    if (screen_crossing()) {
        if ((pressed & kKeyB) != 0)
            return screen_leave();
        // Choosing a mission cuts the crossing short: its stage and effects are cleared and the
        // music restored before the new scroll begins. If both directions are pressed, next wins
        // here, while on the resting map previous wins.
        if ((pressed & (previous | next)) != 0) {
            screen_fx_reset();
            campaign_hooks().port_audio_music_fade(-1, kScreenMusicFull, 0);
            campaign_cycle_mission((pressed & next) != 0 ? 1 : 0);
        }
        return kScreenStay;
    }
    if ((pressed & kKeyA) != 0) {
        screen_open_mission();
        return kScreenStay;
    }
    if ((pressed & kKeyB) != 0)
        return screen_leave();
    if ((pressed & previous) != 0)
        campaign_cycle_mission(0);
    else if ((pressed & next) != 0)
        campaign_cycle_mission(1);
    // Uses the repeated keys, so holding Up or Down keeps moving the view by 4 pixels without
    // changing the mission; from 46, Down stops at 48. While a scroll runs, screen_world_frame
    // recomputes y, so a step taken then does not last.
    if ((repeated & (kKeyUp | kKeyDown)) != 0) {
        campaignScreen.y += (repeated & kKeyUp) != 0 ? -kScreenKeyStep : kScreenKeyStep;
        campaignScreen.x = std::clamp(campaignScreen.x, 0, kScreenMaxX);
        campaignScreen.y = std::clamp(campaignScreen.y, 0, kScreenMaxY);
    }
    return kScreenStay;
}

int32_t screen_launch_keys(uint16_t pressed)
{
    // The launch is reported by the first key call after campaign_frame filled the wipe, with or
    // without a press, so campaign_keys has to be called on idle frames too. Setting the phase to
    // the map also keeps the launch from being reported twice.
    if (campaignScreen.wipe >= kCampaignWipeEnd) {
        screen_picker().phase = kCampaignPhaseWorld;
        return kScreenLaunch;
    }
    if ((pressed & (kKeyA | kKeyB)) != 0 && campaignScreen.entry_age > kScreenEntryInputAge)
        campaignScreen.entry_wiping = 1;
    return kScreenStay;
}

// The result of a picker's answer: accepted launches, cancelled goes back to the map.
int32_t screen_picker_answer(int answer)
{
    // Zero means the player is still choosing and leaves the phase alone.
    if (answer > 0)
        screen_launch();
    else if (answer < 0)
        screen_picker().phase = kCampaignPhaseWorld;
    return kScreenStay;
}

// A tap on the map: the nearest eligible marker within the pick radius.
int32_t screen_world_tap(int32_t x, int32_t y)
{
    if (screen_crossing())
        return kScreenStay;
    // The strip at the right edge over the A icon opens the selected mission, whatever marker lies
    // under it.
    if (x > kScreenCornerX && y >= kScreenAIconTop && y <= kScreenCornerY) {
        screen_open_mission();
        return kScreenStay;
    }
    // Starting from the limit makes one comparison do both jobs: markers out of reach never win,
    // and nearer ones replace farther ones. On a tie the lower mission index stays.
    int32_t best = kScreenPickRadius;
    uint32_t found = kScreenMissions;
    for (uint32_t mission = 0; mission < kScreenMissions; ++mission) {
        if (!screen_tap_choosable(mission))
            continue;
        int32_t mx = 0;
        int32_t my = 0;
        campaign_marker(mission, &mx, &my);
        // Turns the map position into a screen position and aims at the marker's middle. A marker
        // at x 200 with scroll 80 sits at 120, its middle at 128, so a tap at 125 is 3 away.
        const int32_t dx = mx - campaignScreen.x + kScreenMarkerHalf - x;
        const int32_t dy = my - campaignScreen.y + kScreenMarkerHalf - y;
        const int32_t distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            found = mission;
        }
    }
    if (found == kScreenMissions)
        return kScreenStay;
    // A tap on another marker only selects it and scrolls there; a tap on the selected one opens
    // it.
    if (found == screen_picker().mission) {
        screen_open_mission();
        return kScreenStay;
    }
    screen_select(found);
    campaign_scroll_to_mission();
    return kScreenStay;
}

// The crossing after a won battle, one frame.
void screen_crossing_frame()
{
    CampaignHooks& hooks = campaign_hooks();
    // Counted up before the tests, so a stage sees age 1 on its first frame and "age > 57" ends it
    // on frame 58. The local copy keeps its value after next() has cleared the stored age.
    const uint32_t age = ++campaignScreen.return_age;
    auto next = [](uint32_t stage) {
        campaignScreen.return_stage = stage;
        campaignScreen.return_age = 0;
    };
    switch (campaignScreen.return_stage) {
    case 1:
        // Lowers the music from 127 to 80 over 40 frames. The stage moves on at frame 58 without
        // waiting for the fade to end.
        if (age == 38)
            hooks.port_audio_music_fade(kScreenMusicFull, kScreenMusicLow, kScreenFadeFrames);
        if (age > 57)
            next(2);
        break;
    case 2:
        if (age == 18)
            hooks.Sound_PlaySe(kScreenTagSound);
        if (age == 25)
            hooks.Sound_PlaySe(kScreenTagSound2);
        if (age > 156)
            next(3);
        break;
    case 3:
        if (age > 15) {
            // The stage changes first, then the first burst starts, so stage 4 counts its later
            // bursts from this moment.
            next(4);
            hooks.Sound_PlaySe(kScreenBurstSound);
            campaignScreen.bursts
                += CampaignFx_BurstRight(campaignScreen.cross_from, campaignScreen.x, campaignScreen.y);
        }
        break;
    case 4:
        if (age == 24)
            campaignScreen.bursts
                += CampaignFx_BurstLeft(campaignScreen.cross_from, campaignScreen.x, campaignScreen.y);
        if (age == 48)
            campaignScreen.bursts += CampaignFx_BurstUp(campaignScreen.cross_from, campaignScreen.x, campaignScreen.y);
        // The age test keeps a short gap between bursts from ending the stage early: the last
        // burst is queued at frame 48, just above, before the effects are asked whether they are
        // done.
        if (age > 47 && campaign_world_fx_busy() == 0) {
            next(5);
            hooks.port_audio_music_fade(-1, kScreenMusicFull, kScreenFadeFrames);
        }
        break;
    case 5:
        if (age == 32)
            hooks.port_audio_music_fade(kScreenMusicFull, kScreenMusicLow, kScreenFadeFrames);
        if (age > 51) {
            next(6);
            // The selection already names the next mission, so this scrolls from the finished
            // mission's marker to the new one.
            campaign_scroll_to_mission();
        }
        break;
    case 6:
        // Ends with the scroll and not by age. screen_world_frame moves the scroll before it calls
        // this function, so the arrival effect gets the final view.
        if (campaignScreen.scroll_frame >= kCampaignScrollFrames) {
            next(7);
            campaignScreen.arrivals
                += campaign_world_fx_arrival(campaignScreen.cross_to, campaignScreen.x, campaignScreen.y);
            hooks.Sound_PlaySe(kScreenArrivalSound);
        }
        break;
    case 7:
        // Has no fixed length: the arrival effect decides when it is over.
        if (campaign_world_fx_busy() == 0)
            next(8);
        break;
    case 8:
        if (age > 16) {
            next(0);
            // map_age stood still during the crossing; starting it from 0 now lets the new
            // mission's marker pop up.
            campaignScreen.map_age = 0;
            hooks.port_audio_music_fade(-1, kScreenMusicFull, kScreenFadeFrames);
        }
        break;
    default: next(0); break;
    }
}

// One frame of the map's clocks (phases 4..8).
void screen_world_frame()
{
    // Scroll and marker age never advance in the same frame, so the pop-up and its sound wait
    // until the view has arrived, and until a crossing is over.
    if (campaignScreen.scroll_frame < kCampaignScrollFrames) {
        ++campaignScreen.scroll_frame;
        const auto frame = static_cast<int32_t>(campaignScreen.scroll_frame);
        const auto frames = static_cast<int32_t>(kCampaignScrollFrames);
        campaignScreen.x = Math_EaseInOut(campaignScreen.from_x, campaignScreen.to_x, frame, frames);
        campaignScreen.y = Math_EaseInOut(campaignScreen.from_y, campaignScreen.to_y, frame, frames);
    } else if (!screen_crossing()) {
        ++campaignScreen.map_age;
        if (campaignScreen.map_age == kScreenPopUpAge)
            campaign_hooks().Sound_PlaySe(kScreenPopUpSound);
    }
    ++campaignScreen.world_age;
    // The effects advance before the crossing, so its busy tests see this frame's state.
    campaign_world_fx_frame(campaignScreen.x, campaignScreen.y);
    if (screen_crossing())
        screen_crossing_frame();
}

void port_campaign_screen_reset()
{
    campaignScreen = CampaignScreenState {};
    campaignScreen.x = kScreenStartX;
    campaignScreen.y = kScreenStartY;
    // A zero scroll_frame would count as a running scroll and pull the view to the zeroed target,
    // so it starts as finished.
    campaignScreen.scroll_frame = kCampaignScrollFrames;
}

} // namespace
KEST_MODULE_RESET(Subsystem, port_campaign_screen_reset)

const CampaignScreenState& campaign_screen()
{
    return campaignScreen;
}

int32_t CampaignMap_CenterScrollX(int32_t x)
{
    // A marker at x 300 gives 180; one at 100 would give -20 and is held at 0; one at 400 is held
    // at 224.
    return std::clamp(x - kScreenCentreX, 0, kScreenMaxX);
}

int32_t campaign_centre_y(int32_t y)
{
    return std::clamp(y - kScreenCentreY, 0, kScreenMaxY);
}

// Joins two eases at the midpoint, each taking half the time. From 0 to 100 over 20 frames, t = 5
// is step 5 of 10 from 0 to 50, and t = 15 is step 5 of 10 from 50 to 100. The duration should be
// even: with an odd one the second half runs a step past its length.
int32_t Math_EaseInOut(int32_t from, int32_t to, int32_t t, int32_t d)
{
    const int32_t half = d >> 1;
    const int32_t mid = from + ((to - from) >> 1);
    if (t < half)
        return Math_Ease(1, from, mid, t, half);
    return Math_Ease(4, mid, to, t - half, half);
}

void campaign_marker(uint32_t mission, int32_t* x, int32_t* y)
{
    // A mission past the end reads record 28, so the table needs one record after the last
    // mission's.
    const uint32_t at = std::min(mission, kScreenMissions) * kScreenMarkerRecord;
    *x = static_cast<int32_t>(screen_read32(campaign_missions, at + 4));
    *y = static_cast<int32_t>(screen_read32(campaign_missions, at + 8));
}

// The number shown counts cleared labs as missions of their own. A mission at story position 8 is
// number 9; if another lab with position 5 has been cleared, it becomes 10. Labs that are not
// cleared add nothing.
uint32_t campaign_display_number(uint32_t mission)
{
    CampaignHooks& hooks = campaign_hooks();
    const uint32_t story = hooks.port_campaign_story_after_lab(mission);
    uint32_t number = story + 1;
    for (uint32_t lab = kScreenFirstLab; lab < kScreenMissions; ++lab)
        if (lab != mission && screen_cleared(lab) && story >= hooks.port_campaign_story_after_lab(lab))
            ++number;
    return number;
}

void campaign_scroll_to_mission()
{
    int32_t x = 0;
    int32_t y = 0;
    campaign_marker(screen_picker().mission, &x, &y);
    // Starts from the view as it stands, so a new choice during a scroll carries on from there
    // without a jump.
    campaignScreen.from_x = campaignScreen.x;
    campaignScreen.from_y = campaignScreen.y;
    campaignScreen.to_x = CampaignMap_CenterScrollX(x);
    campaignScreen.to_y = campaign_centre_y(y);
    campaignScreen.scroll_frame = 0;
    // Holds the marker's pop-up back until the scroll has finished.
    campaignScreen.map_age = 0;
}

void campaign_cycle_mission(int direction)
{
    const uint32_t current = screen_picker().mission % kScreenMissions;
    uint32_t mission = current;
    // At most one full round, so it ends even if no mission can be chosen. The last step comes
    // back to the current mission, which needs neither a new selection nor a scroll.
    for (uint32_t step = 0; step < kScreenMissions; ++step) {
        // Adding 27 instead of subtracting 1 avoids unsigned wrap: from 0 it gives 27. A direction
        // other than 1 goes backwards.
        mission = direction == 1 ? (mission + 1) % kScreenMissions : (mission + kScreenMissions - 1) % kScreenMissions;
        if (!screen_is_map(mission) || !screen_key_choosable(mission))
            continue;
        if (mission != current) {
            screen_select(mission);
            campaign_scroll_to_mission();
        }
        return;
    }
}

// Returns 0 when ready and -1 if the world or the first prologue picture does not load. The hard
// flag is not touched here, so callers set it beforehand.
int campaign_begin()
{
    if (campaign_world_load() != 0)
        return -1;
    CampaignHooks& hooks = campaign_hooks();
    CampaignPickerState& pick = screen_picker();
    campaignScreen.done_mask = hooks.port_campaign_progress_done();
    campaignScreen.unlocked = 0;
    pick.mission = 0;
    campaignScreen.map_age = 0;
    campaignScreen.line = 0;
    pick.phase = 0;
    campaignScreen.x = kScreenStartX;
    campaignScreen.y = kScreenStartY;
    campaignScreen.scroll_frame = kCampaignScrollFrames;
    campaignScreen.world_age = 0;
    campaignScreen.wipe = 0;
    // Has to follow the new scroll position, which it passes on to the effects.
    screen_fx_reset();
    campaign_reset_choices();
    campaign_text(kScreenPrologueText);
    // Without saved progress the screen stays in phase 0 with the prologue; the rest places an
    // existing campaign on the map.
    if (hooks.port_campaign_progress_exists() == 0)
        return campaign_world_prologue_load(0) != 0 ? -1 : 0;
    // Capped at 24 because the indexes after it are labs, which the story position must not reach.
    campaignScreen.unlocked = std::min(hooks.port_campaign_progress_mission(), kScreenLastStory);
    uint32_t mission = campaignScreen.unlocked;
    if (screen_lab_pending(mission))
        mission = hooks.port_campaign_pending_lab(mission);
    pick.mission = mission;
    // With every mission unlocked the stored position may name a map that cannot be played, so the
    // selection moves on to the next one that can be chosen.
    if (campaignScreen.unlock_all != 0 && !screen_playable(mission))
        campaign_cycle_mission(1);
    campaign_reset_choices();
    pick.phase = kCampaignPhaseWorld;
    campaignScreen.map_age = kCampaignMarkerSettled;
    // The cycling above may have started a scroll. Marking it finished and centring afterwards
    // opens the map already in place.
    campaignScreen.scroll_frame = kCampaignScrollFrames;
    screen_centre_on_mission();
    return 0;
}

int campaign_profile_enter(uint32_t continuing, uint32_t new_hard)
{
    if (continuing == 0) {
        // Cleared as a whole before the hard byte is written, since the clearing would wipe that
        // byte too.
        std::memset(save_records_state.data_02290118, 0, kCampaignProfileSize);
        save_records_state.data_02290118[kCampaignProfileHardByte] = static_cast<uint8_t>(new_hard != 0 ? 1 : 0);
    }
    screen_picker().hard = save_records_state.data_02290118[kCampaignProfileHardByte] != 0 ? 1 : 0;
    // A retail profile whose campaign is finished goes straight to its ending.
    const bool finished = continuing != 0 && campaign_hooks().port_retail_save_enabled() != 0
        && save_records_state.data_02290118[kProfileEntryCount] == kProfileFinished;
    if (campaign_begin() != 0) {
        port_task_fault(finished ? "campaign ending resources unavailable" : "campaign front resources unavailable");
        return -1;
    }
    // Must come after campaign_begin, which sets the phase itself and would otherwise override the
    // ending's.
    if (finished)
        screen_start_ending();
    campaign_hooks().port_front_show_campaign();
    return 0;
}

int32_t campaign_keys(uint16_t pressed, uint16_t repeated)
{
    CampaignPickerState& pick = screen_picker();
    switch (pick.phase) {
    case 0:
    case 1:
    case kCampaignPhasePrologueLast:
    case kCampaignPhaseBriefing:
    case kCampaignPhaseTerms:
        // A is tested before B on text pages, so pressing both turns the page.
        if ((pressed & kKeyA) != 0) {
            screen_turn_page();
            return kScreenStay;
        }
        if ((pressed & kKeyB) != 0) {
            // B in the prologue leaves the campaign, while in the briefing or terms it only
            // returns to the map.
            if (pick.phase <= kCampaignPhasePrologueLast)
                return screen_leave();
            pick.phase = kCampaignPhaseWorld;
            return kScreenStay;
        }
        if (pick.phase == kCampaignPhaseBriefing && (pressed & kKeyStart) != 0)
            screen_skip_briefing();
        if (pick.phase == kCampaignPhaseTerms && (pressed & kKeyX) != 0)
            screen_open_skills(campaign_terms_co());
        return kScreenStay;
    case kCampaignPhaseWorld: return screen_world_keys(pressed, repeated);
    case kCampaignPhasePicker: return screen_picker_answer(campaign_picker_keys(pressed, repeated));
    case kCampaignPhaseNotice:
        if ((pressed & (kKeyA | kKeyB)) != 0)
            pick.phase = kCampaignPhaseWorld;
        return kScreenStay;
    case kCampaignPhaseLaunch: return screen_launch_keys(pressed);
    case kCampaignPhaseSkills:
        if (force_rank_input(pressed, repeated) != 0)
            pick.phase = pick.force_rank_return_phase;
        return kScreenStay;
    default:
        if (!screen_in_ending(pick.phase))
            return kScreenStay;
        // The answer is kept while the ending's new phase is taken over, so the phase is up to
        // date even when the ending asks to leave.
        const int32_t answer = ending_keys(pressed);
        screen_take_ending_phase();
        return answer == kEndingLeave ? kEndingLeave : kScreenStay;
    }
}

int32_t campaign_pointer(int32_t x, int32_t y)
{
    CampaignPickerState& pick = screen_picker();
    const bool corner = x > kScreenCornerX && y > kScreenCornerY;
    switch (pick.phase) {
    // The picker and the skill editor get the raw position, as they do their own hit tests.
    case kCampaignPhasePicker: return screen_picker_answer(campaign_picker_pointer(x, y));
    case kCampaignPhaseSkills:
        if (force_rank_pointer(x, y) != 0)
            pick.phase = pick.force_rank_return_phase;
        return kScreenStay;
    case kCampaignPhaseWorld:
        if (corner)
            return campaign_keys(kKeyB, 0);
        return screen_world_tap(x, y);
    case kCampaignPhaseTerms:
        if (!corner && x >= kScreenSkillLeft && x <= kScreenSkillRight && y >= kScreenSkillTop
            && y <= kScreenSkillBottom) {
            // The skill box opens the skill editor as X does when the CO has a skill rank; else it is A.
            const uint32_t co = campaign_terms_co();
            return campaign_keys(co != 0 && port_campaign_skill_rank(co) != 0 ? kKeyX : kKeyA, 0);
        }
        return campaign_keys(corner ? kKeyB : kKeyA, 0);
    default:
        // Relies on phase order: the phases below the skill editor without a case above take a tap
        // as A, or as B in the corner.
        if (pick.phase < kCampaignPhaseSkills)
            return campaign_keys(corner ? kKeyB : kKeyA, 0);
        if (screen_in_ending(pick.phase))
            return campaign_keys(kKeyA, 0); // in the ending every tap is A
        return kScreenStay;
    }
}

void campaign_frame()
{
    // Read once, so every clock in this frame advances for the same phase.
    const uint32_t phase = screen_picker().phase;
    // The text ages in every phase up to the launch, also while no page is shown: only the dialogue phases sound
    // its typing.
    if (phase <= kCampaignPhaseLaunch)
        campaign_text_age(port_campaign_text().age + 1);
    if (phase >= kCampaignPhaseWorld && phase <= kCampaignPhaseNotice)
        screen_world_frame();
    if (phase == kCampaignPhaseLaunch) {
        ++campaignScreen.entry_age;
        // The frame that sets entry_wiping does not move the wipe yet. The min lets the wipe land
        // exactly on its end value even when that is no multiple of 30.
        if (campaignScreen.entry_wiping != 0)
            campaignScreen.wipe = std::min(campaignScreen.wipe + kScreenWipeStep, kCampaignWipeEnd);
        else if (campaignScreen.entry_age >= kCampaignEntryLength)
            campaignScreen.entry_wiping = 1;
    }
}

uint32_t port_front_campaign_mission()
{
    return screen_picker().mission;
}

uint32_t port_front_campaign_phase()
{
    return screen_picker().phase;
}

void port_front_campaign_unlock_all(int enabled)
{
    // Only sets the flag; the current selection stays until the next cycle, tap or campaign_begin.
    campaignScreen.unlock_all = enabled != 0 ? 1 : 0;
}

void port_front_campaign_close()
{
    // Full volume is restored only if a crossing was running, since its stages are what lowers the
    // music.
    if (screen_crossing())
        campaign_hooks().port_audio_music_fade(-1, kScreenMusicFull, 0);
    campaignScreen.return_stage = 0;
    campaign_world_fx_clear_queue();
}

// Records a win and picks where the map goes next. A win that opens something starts a crossing
// from the finished mission to the new one; a loss or a replay just scrolls to the selected
// mission.
void port_front_campaign_return(int won)
{
    CampaignHooks& hooks = campaign_hooks();
    CampaignPickerState& pick = screen_picker();
    const uint32_t finished = pick.mission;
    screen_fx_reset();
    campaignScreen.cross_from = finished;
    bool crossing = false;
    if (won != 0 && finished < kScreenMissions) {
        // Has to be read before the done bit is set below, or no lab would ever count as a first
        // clear.
        const bool first_clear = !screen_cleared(finished);
        hooks.port_campaign_progress_clear(finished);
        campaignScreen.done_mask |= 1u << finished;
        uint32_t next = finished;
        bool found = false;
        if (finished > kScreenLastStory) {
            next = hooks.port_campaign_story_after_lab(finished);
            // Clearing a lab again leads nowhere new, so only the first clear starts a crossing
            // back to the story.
            found = first_clear && next != finished;
        } else if (finished == campaignScreen.unlocked && finished < kScreenLastStory) {
            // Winning 5 while 5 is the furthest moves unlocked to 6. The crossing goes to 6, or to
            // the lab that follows 5 if it is uncleared and playable.
            campaignScreen.unlocked = finished + 1;
            next = finished + 1;
            const uint32_t lab = hooks.port_campaign_lab_after(finished);
            if (lab != finished && !screen_cleared(lab) && screen_playable(lab))
                next = lab;
            found = true;
        } else if (finished == campaignScreen.unlocked) {
            next = kScreenLastStory;
            found = true;
        }
        if (found) {
            screen_select(next);
            if (campaignScreen.unlock_all != 0 && !screen_playable(next))
                campaign_cycle_mission(1);
            // Read back from the picker and not from next, because the cycling may have settled on
            // another mission.
            campaignScreen.cross_to = pick.mission;
            int32_t mx = 0;
            int32_t my = 0;
            campaign_marker(finished, &mx, &my);
            // The view returns to the finished mission, where the crossing begins; any scroll the
            // cycling started is ended here, and stage 5 starts the real one.
            campaignScreen.x = CampaignMap_CenterScrollX(mx);
            campaignScreen.y = campaign_centre_y(my);
            campaignScreen.scroll_frame = kCampaignScrollFrames;
            campaignScreen.map_age = 0;
            campaignScreen.return_stage = 1;
            campaignScreen.return_age = 0;
            // A second reset, because the view has moved since the first one at the top.
            campaign_world_fx_reset(campaignScreen.x, campaignScreen.y, kScreenFxSeed);
            crossing = true;
        }
    }
    if (!crossing)
        campaign_scroll_to_mission();
    pick.phase = kCampaignPhaseWorld;
    hooks.port_front_show_campaign();
    hooks.port_battle_cancel();
    // Winning the last story mission leads to the ending, on a replay too. The crossing prepared
    // above is dropped, and the call comes after the phase was set to the map so that the ending's
    // phase stands.
    if (won != 0 && finished == kScreenLastStory) {
        campaignScreen.return_stage = 0;
        screen_start_ending();
    }
}

int campaign_ending_draw(uint32_t* pixels, int upper)
{
    const int result = ending_draw(pixels, upper);
    // Drawing can change the ending's phase, so it is taken over here as after a key.
    screen_take_ending_phase();
    return result;
}

void port_front_campaign_loaded(uint32_t map_id)
{
    if (port_campaign_map(map_id) == 0)
        return;
    CampaignPickerState& pick = screen_picker();
    pick.hard = save_records_state.data_02290118[kCampaignProfileHardByte] != 0 ? 1 : 0;
    const uint32_t mission = map_id - kScreenFirstMap;
    const bool changed = mission != pick.mission;
    pick.mission = mission;
    // Choices survive only if the same mission is loaded outside a hard campaign.
    if (changed || pick.hard != 0)
        campaign_reset_choices();
    // A battle continued from the profile choice never entered the map: the mission's story position is offered at
    // least, so that winning it opens the next one.
    campaignScreen.unlocked = std::max(
        campaignScreen.unlocked, std::min(campaign_hooks().port_campaign_story_after_lab(mission), kScreenLastStory));
    campaign_hooks().port_front_show_campaign();
}

int port_front_campaign_preview(uint32_t mission)
{
    // Missions count from 1 here, so 1 means map 224. Testing for 0 first keeps mission - 1 from
    // wrapping.
    if (mission < 1 || mission > kScreenMissions || !screen_is_map(mission - 1))
        return 0;
    screen_picker().hard = save_records_state.data_02290118[kCampaignProfileHardByte] != 0 ? 1 : 0;
    if (campaign_begin() != 0)
        return 0;
    // The preview shows the mission; the furthest mission offered stays the profile's.
    screen_select(mission - 1);
    // campaign_begin may have stopped at the prologue for a profile without progress; the preview
    // shows the map regardless.
    screen_picker().phase = kCampaignPhaseWorld;
    campaignScreen.map_age = kCampaignMarkerSettled;
    campaignScreen.scroll_frame = kCampaignScrollFrames;
    screen_centre_on_mission();
    campaign_hooks().port_front_show_campaign();
    return 1;
}

void port_front_campaign_view(int32_t* x, int32_t* y)
{
    *x = campaignScreen.x;
    *y = campaignScreen.y;
}

uint32_t port_front_campaign_text_id()
{
    const uint32_t phase = screen_picker().phase;
    if (phase <= kCampaignPhasePrologueLast)
        return kScreenPrologueText + phase;
    if (phase == kCampaignPhaseBriefing || phase == kCampaignPhaseTerms)
        return port_campaign_text().event_line.text_id;
    if (phase == kEndingPhaseScene)
        return ending_text_id();
    return 0;
}

int32_t campaign_music()
{
    const uint32_t phase = screen_picker().phase;
    // Tested first and open-ended, so the ending's phases have to stay above all others.
    if (phase >= kEndingPhaseScene)
        return ending_music();
    if (phase <= kCampaignPhasePrologueLast)
        return kScreenSongPrologue;
    switch (phase) {
    case kCampaignPhaseBriefing: {
        const uint32_t row = screen_front_field(screen_picker().mission, 2) + campaignScreen.line;
        // A mission whose first row lies past the table falls back to the map's song.
        return row < kScreenBriefingRows
            ? static_cast<int32_t>(screen_read32(campaign_briefing, row * kScreenRowRecord + kScreenRowSong))
            : kScreenSongMap;
    }
    case kCampaignPhaseTerms: return kScreenSongTerms;
    case kCampaignPhasePicker:
    case kCampaignPhaseSkills: return kScreenSongPicker;
    case kCampaignPhaseLaunch:
        return screen_picker().mission < kScreenLaunchLaterFrom ? kScreenSongLaunch : kScreenSongLaunchLater;
    default: return kScreenSongMap; // the world map and the notice
    }
}

uint32_t port_front_campaign_text_visible()
{
    return campaign_text_revealed();
}

uint32_t port_front_campaign_entry_age()
{
    return campaignScreen.entry_age;
}

uint32_t port_front_campaign_wipe()
{
    return campaignScreen.wipe;
}

// Estimates how many frames the screen still needs to settle; 0 means it is waiting for input.
uint32_t port_front_campaign_transition()
{
    const uint32_t phase = screen_picker().phase;
    if (phase == kCampaignPhaseWorld) {
        // Some stages wait for effects to finish, so no exact count exists; 1 just says that it is
        // still moving.
        if (screen_crossing())
            return 1;
        const uint32_t pop
            = campaignScreen.map_age < kCampaignMarkerSettled ? kCampaignMarkerSettled - campaignScreen.map_age : 0;
        return (kCampaignScrollFrames - std::min(campaignScreen.scroll_frame, kCampaignScrollFrames)) + pop;
    }
    if (phase == kCampaignPhaseLaunch) {
        // Adding 29 rounds the division up, and the extra 1 covers the key call that reports the
        // launch. With 60 left to wipe this gives 1 + 89 / 30 = 3, with 61 it gives 4.
        uint32_t frames
            = 1 + (kCampaignWipeEnd + 29 - std::min(campaignScreen.wipe, kCampaignWipeEnd + 29)) / kScreenWipeStep;
        // Before the wipe starts by itself, the rest of the entry time comes on top.
        if (campaignScreen.entry_wiping == 0 && campaignScreen.entry_age < kCampaignEntryLength)
            frames += kCampaignEntryLength - campaignScreen.entry_age;
        return frames;
    }
    return 0;
}
