/*
 * Runs the room on the shared record `sound_room`: keys and taps move the selection or set
 * `pending` and a countdown, and drawing the lower screen advances the countdowns. When `change`
 * reaches 0, `pending` becomes `requested`, which is what `sound_room_music` reports. Picking a
 * track also picks a CO, whose portrait `sound_step` swaps in halfway through a slide.
 * `sound_room_open` must succeed first, as it loads the art and resets the counters. The channel
 * mask and levels come in through `port_front_sound_channels` and drive the meters and
 * loudspeakers.
 */
#include "game/front/sound_room.h"

#include "game/front/front_assets.h"
#include "game/front/front_hooks.h"
#include "game/front/front_launch.h"
#include "game/front/front_skin.h"
#include "game/front/front_state.h"
#include "game/front/main_menu.h"
#include "game/saves/save_records.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/handheld_keys.h"
#include "game/shell/base/hw_math.h"
#include "game/shell/base/keypad.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/base/pixels.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_ui.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

SoundRoomState sound_room;

namespace {

constexpr uint32_t kSoundLastTrack = kSoundRoomTracks - 1;
constexpr uint32_t kSoundRows = 8;
// Written by hand from the track count: 67 tracks in rows of 8 need (67 + 7) / 8 = 9 pages, the
// last holding only tracks 64 to 66. Change it together with `kSoundRoomTracks`.
constexpr uint32_t kSoundPages = 9;
constexpr int32_t kSoundSilence = -1;
// Two frames longer than the fade below, so the old music has finished fading before the request
// switches. A value under `kSoundFadeFrames` would cut the fade short.
constexpr uint32_t kSoundChangeFrames = 34;
constexpr int32_t kSoundFadeFrames = 32;
// The slide counts down from 20. From 19 to 12 the portrait moves out by 18 pixels a frame up to 8
// x 18 = 144, stays there down to 9, then comes back from 8 to 0. The CO is swapped at 12, when
// the portrait is furthest out, so the two halves only join up while 20 - 12 equals 9 - 1.
constexpr uint32_t kSoundSlideFrames = 20;
constexpr uint32_t kSoundSlideSwap = 12;
constexpr uint32_t kSoundSlideFar = 9;
constexpr int32_t kSoundSlideStep = 18;
constexpr int32_t kSoundPortraitX = 200;
constexpr uint32_t kSoundLastCo = 27;
constexpr uint32_t kSoundMoveSound = 0x10002;
constexpr uint32_t kSoundConfirmSound = 0x10006;
constexpr uint32_t kSoundCancelSound = 0x10009;
constexpr uint32_t kSoundTitleText = 0x45000000;
constexpr uint32_t kSoundHeading = 0x7d000003;
constexpr uint32_t kSoundMaxLevel = 127;
constexpr uint32_t kSoundSegments = 10;
// The shown page's number (1..9) as a page digit.
constexpr uint32_t kSoundPageIcon = kSelectorIconPageDigit + 1;
// The list: rows of 16 pixels from (40, 56), 176 wide.
constexpr int32_t kSoundListX = 40;
constexpr int32_t kSoundListY = 56;
// Both far edges are inclusive and follow from the values around them: 40 + 176 - 1 = 215 and 56 +
// 8 x 16 - 1 = 183.
constexpr int32_t kSoundListRight = 215;
constexpr int32_t kSoundListBottom = 183;
constexpr int32_t kSoundRowHeight = 16;
constexpr uint32_t kSoundNameWidth = 176;

// The music request of tracks 0..65 (66 is the streamed track).
constexpr uint8_t kSoundSequences[kSoundLastTrack] = { 5, 24, 15, 12, 0, 2, 1, 18, 14, 10, 37, 16, 17, 30, 40, 3, 4, 13,
    34, 19, 11, 8, 9, 36, 39, 27, 38, 61, 62, 63, 64, 65, 41, 66, 7, 51, 6, 43, 25, 22, 26, 23, 53, 33, 52, 58, 59, 60,
    44, 45, 20, 21, 42, 49, 29, 28, 31, 32, 46, 47, 54, 48, 50, 35, 56, 57 };

// The portrait of each track: a CO 1..27, or 128 + g for a CO drawn from group g.
constexpr uint8_t kSoundGroup = 128;
constexpr uint8_t kSoundCos[kSoundRoomTracks] = { 20, 21, 1, 16, 2, 3, 5, 4, 6, 17, 22, 9, 10, 18, 23, 7, 8, 19, 24, 26,
    13, 27, 15, 12, 14, 25, 11, 128, 129, 131, 130, 132, 133, 133, 133, 133, 133, 133, 133, 132, 133, 132, 133, 133,
    133, 133, 132, 132, 133, 133, 133, 133, 133, 133, 133, 132, 133, 132, 133, 132, 133, 8, 133, 11, 133, 22, 133 };

// The portrait groups: a count, then the COs.
constexpr uint8_t kSoundGroups[6][20] = {
    { 7, 20, 21, 1, 2, 3, 5, 16 },
    { 4, 4, 6, 17, 22 },
    { 4, 9, 10, 18, 23 },
    { 4, 7, 8, 19, 24 },
    { 8, 26, 13, 27, 15, 12, 14, 25, 11 },
    { 19, 20, 21, 1, 2, 3, 5, 16, 4, 6, 17, 22, 9, 10, 18, 23, 7, 8, 19, 24 },
};

// The loudspeakers' pulse by the frame mod 16.
// The loudspeakers: 32 x 32 pictures whose cone is drawn at (256 + 2 x playing channels x pulse) / 8 pixels across,
// the pulse stepping once a frame.
constexpr uint32_t kSoundSpeakerSide = 32;
constexpr uint32_t kSoundSpeakerEighths = 8;
// The cone is the second picture of the speaker art: a 32 x 32 picture at 4 bits a pixel takes 512
// bytes.
constexpr uint32_t kSoundSpeakerConeAt = 512;
// A CO's setting byte (the top byte of its play record's first word): the portrait's variant in bit 6, its mood in
// bits 3-5.
constexpr uint32_t kSoundVariantShift = 6;
constexpr uint32_t kSoundMoodShift = 3;
constexpr uint32_t kSoundMoodMask = 7;
// The channels a mask can name.
constexpr uint32_t kSoundChannelMask = (1u << kSoundRoomChannels) - 1;
constexpr uint8_t kSoundPulse[16] = { 8, 8, 8, 8, 8, 8, 7, 6, 5, 4, 3, 3, 4, 5, 6, 7 };

uint32_t sound_page_of(uint32_t track)
{
    return track / kSoundRows;
}

// The number of tracks on page `page`.
uint32_t sound_page_tracks(uint32_t number)
{
    // Page 8 starts at track 64; 64 + 7 is past 66, so it has 67 - 64 = 3 tracks. `number` must be
    // below `kSoundPages`, or the subtraction wraps round.
    const uint32_t first = number * kSoundRows;
    return first + kSoundRows - 1 <= kSoundLastTrack ? kSoundRows : kSoundRoomTracks - first;
}

void sound_fade_out()
{
    // With nothing handed to the player there is nothing to fade; the countdown set by the caller
    // still runs.
    if (sound_room.requested != kSoundSilence)
        front_hooks().port_audio_music_fade(-1, 0, kSoundFadeFrames);
}

// Both callers arrive with `change` at 0, so it is not cleared here. The menu page is rebuilt and
// the buttons bound after the screen has been switched back.
void sound_close()
{
    sound_room.pending = kSoundSilence;
    sound_room.requested = kSoundSilence;
    sound_room.exit = 0;
    front_state.screen = FRONT_MAIN_MENU;
    MainMenu_BuildPage6();
    bind_buttons();
}

void sound_stop()
{
    // Silence is already the goal, either reached or being counted down to, so a second stop does
    // not restart the countdown. A stop during a change to another track does restart it, at the
    // full 34 frames.
    if (sound_room.pending == kSoundSilence)
        return;
    sound_room.pending = kSoundSilence;
    sound_room.change = kSoundChangeFrames;
    sound_fade_out();
}

void sound_leave()
{
    front_hooks().Sound_PlaySe(kSoundCancelSound);
    // Silent and with no change under way, the room can close at once. Otherwise `exit` is set and
    // `sound_step` closes it when the countdown ends. If `sound_stop` then returns early because
    // silence is already pending, a countdown is still running, so the close is reached either
    // way.
    if (sound_room.requested == kSoundSilence && sound_room.change == 0) {
        sound_close();
        return;
    }
    sound_room.exit = 1;
    sound_stop();
}

// Moves the cursor within the page by `step` (+1 or -1), wrapping round the page's tracks.
void sound_move_row(int32_t step)
{
    const uint32_t shown = sound_page_of(sound_room.selected);
    const uint32_t count = sound_page_tracks(shown);
    const uint32_t row = sound_room.selected % kSoundRows;
    // Adding `count - 1` rather than subtracting 1 keeps the unsigned row from going below zero:
    // up from row 0 of the last page gives (0 + 2) % 3 = 2, track 66.
    const uint32_t next = step > 0 ? (row + 1) % count : (row + count - 1) % count;
    sound_pick(shown * kSoundRows + next);
    sound_room.page_row = sound_room.selected % kSoundRows;
    front_hooks().Sound_PlaySe(kSoundMoveSound);
}

// The per-frame steps at the start of the lower screen: the portrait slide and the track change. True when the room
// closed this frame.
bool sound_step()
{
    if (sound_room.slide > 0) {
        --sound_room.slide;
        // The newest choice is taken here, so several selections made before this frame cost one
        // slide. A CO chosen after the swap is noticed when the slide ends, and a further slide is
        // started for it.
        if (sound_room.slide == kSoundSlideSwap)
            sound_room.display_co = sound_room.co;
        else if (sound_room.slide == 0 && sound_room.co != sound_room.display_co)
            sound_room.slide = kSoundSlideFrames;
    }
    if (sound_room.change > 0) {
        --sound_room.change;
        if (sound_room.change == 0) {
            // Until this moment `requested` keeps the old music, which is why the meters and
            // loudspeakers go on moving during the fade.
            sound_room.requested = sound_room.pending;
            if (sound_room.exit != 0) {
                sound_close();
                return true;
            }
        }
    }
    return false;
}

// The channels that play while music plays, else none.
uint32_t sound_active_mask()
{
    // Bits reported by the sound driver are ignored while nothing is requested, so the meters and
    // loudspeakers rest in silence. Bits above the sixteen channels are dropped too.
    return sound_room.requested != kSoundSilence ? sound_room.mask & kSoundChannelMask : 0;
}

uint32_t sound_bit_count(uint32_t mask)
{
    // Each pass clears the lowest set bit, so the loop runs once per playing channel.
    uint32_t count = 0;
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

// A 32 x 32 picture of 4-bit tiles scaled to size x size at (x, y), clipped to the screen.
void sound_scaled(uint32_t* pixels, int32_t x, int32_t y, uint32_t size, const uint8_t* tiles, const uint8_t* palette)
{
    for (uint32_t j = 0; j < size; ++j) {
        const int32_t py = y + static_cast<int32_t>(j);
        if (py < 0 || py >= kScreenHeight)
            continue;
        for (uint32_t i = 0; i < size; ++i) {
            const int32_t px = x + static_cast<int32_t>(i);
            if (px < 0 || px >= kScreenWidth)
                continue;
            // Nearest-pixel scaling: at size 40, column 39 reads source column 32 x 39 / 40 = 31,
            // so the source index stays inside the picture. Colour 0 is transparent.
            const uint32_t value
                = tiled_pixel4(tiles, kSoundSpeakerSide, kSoundSpeakerSide * i / size, kSoundSpeakerSide * j / size);
            if (value != 0)
                pixels[py * kScreenWidth + px] = colour(palette, value);
        }
    }
}

void sound_draw_meters(uint32_t* pixels)
{
    const uint32_t mask = sound_active_mask();
    for (uint32_t c = 0; c < kSoundRoomChannels; ++c) {
        if ((mask & (1u << c)) == 0)
            continue;
        // Rounds up so that a faint channel still shows: level 1 gives (10 + 126) / 127 = 1
        // segment, level 0 gives none, level 64 gives 6 and 127 gives 10. The cap below covers
        // levels above 127.
        uint32_t segments = (sound_room.levels[c] * kSoundSegments + kSoundMaxLevel - 1) / kSoundMaxLevel;
        if (segments > kSoundSegments)
            segments = kSoundSegments;
        for (uint32_t k = 0; k < segments; ++k) {
            // Segments share cells in pairs: k of 0 and 1 use cells 1 and 2, k of 2 and 3 use
            // cells 3 and 4, up to cells 9 and 10. The bar grows upwards from y 152.
            const uint32_t tile = k | 1u;
            const int32_t x = static_cast<int32_t>(16 * c);
            const int32_t y = 152 - static_cast<int32_t>(8 * k);
            sprite(pixels, x, y, 8, 8, sound_room.meter_tiles + kCell4Bytes * tile, sound_room.meter_pal);
            sprite(pixels, x + 8, y, 8, 8, sound_room.meter_tiles + kCell4Bytes * (tile + 1), sound_room.meter_pal);
        }
    }
}

void sound_draw_portrait(uint32_t* pixels)
{
    // 0 means no portrait has been chosen yet; such values are skipped before they reach the
    // setting lookup.
    if (sound_room.display_co < 1 || sound_room.display_co > kSoundLastCo)
        return;
    int32_t d = 0;
    if (sound_room.slide >= kSoundSlideSwap)
        d = static_cast<int32_t>(kSoundSlideFrames - sound_room.slide) * kSoundSlideStep;
    else if (sound_room.slide >= kSoundSlideFar)
        d = static_cast<int32_t>(kSoundSlideFrames - kSoundSlideSwap) * kSoundSlideStep;
    else
        d = static_cast<int32_t>(sound_room.slide) * kSoundSlideStep;
    // For example, a setting of 0x48 gives variant 1 and mood 1.
    const uint8_t setting = port_co_setting_byte(sound_room.display_co);
    extra_co_portrait_at_flip(pixels, sound_room.display_co, (setting >> kSoundVariantShift) & 1u,
        (setting >> kSoundMoodShift) & kSoundMoodMask, kSoundPortraitX + d, 0);
}

int sound_draw_lower(uint32_t* pixels)
{
    // The countdowns move only here, so their lengths are counted in lower-screen draws, and the
    // lower screen must be drawn once a frame. On the closing frame the state already belongs to
    // the main menu, so only the wallpaper is drawn.
    if (sound_step())
        return wallpaper(pixels, 0);
    if (wallpaper(pixels, 0) != 0)
        return -1;
    skin_window_layer(pixels, sound_room.layer);
    sound_draw_speakers(pixels, 0);
    sprite(pixels, 88, 8, 32, 32, sound_room.buttons, sound_room.speaker_pal);
    sprite(pixels, 136, 8, 32, 32, sound_room.buttons + 512, sound_room.speaker_pal);
    const uint32_t shown = sound_page_of(sound_room.selected);
    const uint32_t count = sound_page_tracks(shown);
    for (uint32_t r = 0; r < count; ++r)
        selector_map_name(pixels, kSoundListX, kSoundListY + kSoundRowHeight * static_cast<int32_t>(r), kSoundNameWidth,
            Text_Get(kSoundTitleText + shown * kSoundRows + r));
    const int32_t row = static_cast<int32_t>(sound_room.selected % kSoundRows);
    selector_corners(pixels, 36, 212, 53 + kSoundRowHeight * row, 69 + kSoundRowHeight * row);
    selector_icon(pixels, 184, 48, kSoundPageIcon + shown);
    selector_icon(pixels, 192, 48, kSelectorIconPageSeparator);
    selector_icon(pixels, 200, 48, kSelectorIconPageDigit + kSoundPages);
    sprite(pixels, 4, 88, 32, 32, front_art.tp_icons + 1536, art_data_02138c68_u8);
    sprite(pixels, 222, 88, 32, 32, front_art.tp_icons + 2048, art_data_02138c68_u8);
    sprite(pixels, 224, 160, 32, 32, front_art.common_controls + 512, art_data_02138c68_u8);
    return 0;
}

int sound_draw_upper(uint32_t* pixels)
{
    if (wallpaper(pixels, 1) != 0)
        return -1;
    sound_draw_meters(pixels);
    mode_heading(pixels, kSoundHeading);
    sound_draw_portrait(pixels);
    for (int32_t i = 0; i < 3; ++i)
        sprite(pixels, 32 + 64 * i, 160, 64, 32, sound_room.title_bar + 1024 * i, sound_room.bar_pal);
    selector_map_name(pixels, 40, 168, kSoundNameWidth, Text_Get(kSoundTitleText + sound_room.selected));
    sound_draw_speakers(pixels, 160);
    return 0;
}

bool sound_load_art()
{
    // The chain stops at the first failure, and `ready` then stays 0, so the next opening tries
    // the whole set again.
    return load_lz77("quillsen/04e", sound_room.layer, sizeof(sound_room.layer)) == 0
        && load_lz77("quillsen/045", sound_room.speaker, sizeof(sound_room.speaker)) == 0
        && load_raw("quillsen/047", sound_room.speaker_pal, sizeof(sound_room.speaker_pal)) == 0
        && load_lz77("quillsen/048", sound_room.buttons, sizeof(sound_room.buttons)) == 0
        && load_lz77("quillsen/04b", sound_room.title_bar, sizeof(sound_room.title_bar)) == 0
        && load_raw("quillsen/04d", sound_room.bar_pal, sizeof(sound_room.bar_pal)) == 0
        && load_lz77("quillsen/049", sound_room.meter_tiles, sizeof(sound_room.meter_tiles)) == 0
        && load_raw("quillsen/04a", sound_room.meter_pal, sizeof(sound_room.meter_pal)) == 0;
}

} // namespace

int32_t sound_track_request(uint32_t track)
{
    if (track < kSoundLastTrack)
        return kSoundSequences[track];
    return kSoundRoomStreamRequest;
}

void sound_pick(uint32_t track)
{
    if (track > kSoundLastTrack)
        track = kSoundLastTrack;
    sound_room.selected = track;
    uint32_t co = kSoundCos[track];
    // Values from 128 name a group: track 27 holds 128, so one of the seven COs of group 0 is
    // drawn. Entry 0 of a group is its count, hence the 1 added to the index. Picking the same
    // group track again draws afresh and may change the portrait.
    if (co >= kSoundGroup) {
        const uint8_t* group = kSoundGroups[co - kSoundGroup];
        co = group[1 + Rng_Next() % group[0]];
    }
    if (co != sound_room.co) {
        sound_room.co = co;
        if (sound_room.slide == 0)
            sound_room.slide = kSoundSlideFrames;
    }
}

void sound_page(int forward)
{
    const uint32_t shown = sound_page_of(sound_room.selected);
    const uint32_t next = forward != 0 ? (shown + 1) % kSoundPages : (shown + kSoundPages - 1) % kSoundPages;
    // `page_row` is read but not updated, so the row survives the short last page: row 5 on page 8
    // would be track 69 and is capped to 66, yet turning back to page 7 gives 5 + 56 = 61.
    uint32_t track = sound_room.page_row + kSoundRows * next;
    if (track > kSoundLastTrack)
        track = kSoundLastTrack;
    sound_pick(track);
    front_hooks().Sound_PlaySe(kSoundMoveSound);
}

void sound_play()
{
    const int32_t target = sound_track_request(sound_room.selected);
    // The track already playing is left alone, without a sound or a restart. Starting from silence
    // takes the same countdown as a change of track.
    if (target == sound_room.requested)
        return;
    front_hooks().Sound_PlaySe(kSoundConfirmSound);
    if (target == sound_room.pending)
        return;
    sound_room.pending = target;
    sound_room.change = kSoundChangeFrames;
    sound_fade_out();
}

void sound_draw_speakers(uint32_t* pixels, int32_t y)
{
    const uint32_t n = sound_bit_count(sound_active_mask());
    // Sizes are kept in eighths of a pixel. Four channels at pulse 8 give 256 + 64 = 320, a cone
    // 40 pixels across, and an offset of 16 - 20 = -4 that keeps it centred. With no channel
    // playing it is 32 across at offset 0. Larger cones pass the screen's edges, which
    // `sound_scaled` clips.
    const uint32_t e
        = kSoundSpeakerSide * kSoundSpeakerEighths + 2 * n * kSoundPulse[front_state.frame % std::size(kSoundPulse)];
    const uint32_t c = e / kSoundSpeakerEighths;
    const int32_t offset
        = static_cast<int32_t>(kSoundSpeakerSide / 2) - static_cast<int32_t>(e / (2 * kSoundSpeakerEighths));
    for (const int32_t x0 : { 0, 224 }) {
        sprite(pixels, x0, y, 32, 32, sound_room.speaker, sound_room.speaker_pal);
        sound_scaled(
            pixels, x0 + offset, y + offset, c, sound_room.speaker + kSoundSpeakerConeAt, sound_room.speaker_pal);
    }
}

int sound_room_open()
{
    // The Sound Room opens only once bought; its menu button is disabled until then too.
    if (front_hooks().GameFlag_IsSet(kFlagSoundRoomUnlocked) == 0) {
        port_diagnostic("Sound Room resources unavailable");
        return -1;
    }
    if (sound_room.ready == 0) {
        if (!sound_load_art()) {
            port_diagnostic("Sound Room resources unavailable");
            return -1;
        }
        sound_room.ready = 1;
    }
    // Must come before the lines that clear the slide: a new CO starts one, and the room should
    // open with the portrait already in place.
    sound_pick(0);
    sound_room.display_co = sound_room.co;
    sound_room.exit = 0;
    sound_room.change = 0;
    sound_room.page_row = 0;
    sound_room.slide = 0;
    sound_room.mask = 0;
    std::memset(sound_room.levels, 0, sizeof(sound_room.levels));
    sound_room.pending = kSoundSilence;
    sound_room.requested = kSoundSilence;
    front_state.screen = FRONT_SOUND_ROOM;
    return 0;
}

int32_t sound_room_keys()
{
    // Once leaving has begun all input is ignored, so nothing can replace the pending silence or
    // restart the countdown.
    if (gKeypad == nullptr || sound_room.exit != 0)
        return LAUNCH_NONE;
    const uint16_t pressed = gKeypad->pressed;
    const uint16_t repeated = gKeypad->repeat;
    if ((pressed & kKeyB) != 0) {
        sound_leave();
    } else if ((pressed & kKeyA) != 0) {
        // A is used up even when a change is running, so no lower branch acts on that press. Only
        // one action is taken a frame, with B first.
        if (sound_room.change == 0)
            sound_play();
    } else if ((pressed & kKeyX) != 0) {
        sound_stop();
    } else if ((pressed & kKeyL) != 0 || (repeated & kKeyLeft) != 0) {
        sound_page(0);
    } else if ((pressed & kKeyR) != 0 || (repeated & kKeyRight) != 0) {
        sound_page(1);
    } else if ((repeated & kKeyDown) != 0) {
        sound_move_row(1);
    } else if ((repeated & kKeyUp) != 0) {
        sound_move_row(-1);
    }
    return LAUNCH_NONE;
}

int32_t sound_room_click(int32_t x, int32_t y)
{
    if (sound_room.exit != 0)
        return LAUNCH_NONE;
    if (x >= 224 && x <= 255 && y >= 160 && y <= 191) {
        sound_leave();
        return LAUNCH_NONE;
    }
    if (y >= 8 && y <= 39) {
        if (x >= 88 && x <= 119 && sound_room.change == 0)
            sound_play();
        else if (x >= 136 && x <= 167)
            sound_stop();
        return LAUNCH_NONE;
    }
    if (y >= 88 && y <= 119) {
        if (x >= 4 && x <= 35) {
            sound_page(0);
            return LAUNCH_NONE;
        }
        if (x >= 222 && x <= 255) {
            sound_page(1);
            return LAUNCH_NONE;
        }
    }
    if (x < kSoundListX || x > kSoundListRight || y < kSoundListY || y > kSoundListBottom)
        return LAUNCH_NONE;
    // The bounds test above keeps the row within 0 to 7: y 100 gives 44 / 16 = row 2. Rows with no
    // track on the last page are then refused.
    const uint32_t row = static_cast<uint32_t>((y - kSoundListY) / kSoundRowHeight);
    const uint32_t shown = sound_page_of(sound_room.selected);
    if (row >= sound_page_tracks(shown))
        return LAUNCH_NONE;
    const uint32_t track = shown * kSoundRows + row;
    if (track != sound_room.selected)
        front_hooks().Sound_PlaySe(kSoundMoveSound);
    sound_pick(track);
    sound_room.page_row = row;
    // A tap both selects and plays; during a change it only selects, and the track under way still
    // starts.
    if (sound_room.change == 0 && sound_room.exit == 0)
        sound_play();
    return LAUNCH_NONE;
}

int sound_room_draw(uint32_t* pixels, int upper)
{
    return upper != 0 ? sound_draw_upper(pixels) : sound_draw_lower(pixels);
}

int32_t sound_room_music()
{
    return sound_room.requested;
}

void port_front_sound_channels(uint32_t active_mask, const uint8_t* levels)
{
    if (levels != nullptr)
        std::memcpy(sound_room.levels, levels, sizeof(sound_room.levels));
    else
        std::memset(sound_room.levels, 0, sizeof(sound_room.levels));
    // The mask is kept even when `levels` is null. The loudspeakers follow the mask alone, while
    // the meters need both.
    sound_room.mask = active_mask;
}

uint32_t port_front_sound_selection()
{
    return sound_room.selected;
}

uint32_t port_front_sound_co()
{
    return sound_room.display_co;
}

void port_front_sound_room_reset()
{
    // `ready` goes back to 0 along with the art, so the next opening loads it again.
    sound_room = SoundRoomState {};
}

KEST_MODULE_RESET(Subsystem, port_front_sound_room_reset)
