// The Sound Room (FRONT_SOUND_ROOM): the game's 67 music tracks in nine pages of eight. The lower screen lists the
// page's titles with a cursor, play and stop buttons, page arrows and two loudspeakers that pulse with the music;
// the upper screen shows the sixteen sound channels' meters, a CO portrait that slides out and back in when the
// selection changes, and the selected title.
//
// The room hands its music to the main loop: port_front_music answers `sound_room.requested` while the room is shown,
// and the main loop feeds the sound driver's channel state back each frame through port_front_sound_channels. A
// change of track fades the old music out over 32 frames and starts the new one 34 frames after the request;
// leaving while music plays fades it out first and closes the room when the countdown ends, always in silence.
#pragma once

#include "game/front/front_assets.h"

#include <cstdint>

inline constexpr uint32_t kSoundRoomTracks = 67;
inline constexpr uint32_t kSoundRoomChannels = 16;
// The request of the streamed track (the last one).
inline constexpr int32_t kSoundRoomStreamRequest = 0x70000000;

// The room's state and art (one record; port_front_sound_room_reset assigns a default one).
struct SoundRoomState {
    uint32_t selected = 0; // the selected track 0..66
    uint32_t page_row = 0; // the remembered row 0..7
    uint32_t co = 0; // the CO chosen for the selection's portrait
    uint32_t display_co = 0; // the CO whose portrait is shown
    uint32_t slide = 0; // the portrait slide's countdown 0..20
    int32_t pending = -1; // the music request the room heads for, -1 for silence
    int32_t requested = -1; // the music request handed to the music player, -1 for silence
    uint32_t change = 0; // frames 0..34 until `pending` becomes `requested`
    uint32_t exit = 0; // 1 while the room waits for its fade to end before leaving
    uint32_t mask = 0; // the channels that play, one bit each
    uint8_t levels[kSoundRoomChannels] {}; // their volumes 0..127
    uint32_t ready = 0; // 1 once the art below is loaded
    uint8_t layer[2048] {}; // the lower screen's window layer
    uint8_t speaker[1024] {}; // the loudspeaker and its cone
    uint8_t speaker_pal[kFrontPaletteBytes] {}; // the colours of the loudspeaker and the buttons
    uint8_t buttons[1024] {}; // the play and stop buttons
    uint8_t title_bar[3072] {}; // the title bar's three 64 x 32 pieces and their colours
    uint8_t bar_pal[kFrontPaletteBytes] {};
    uint8_t meter_tiles[512] {}; // the channel meters' cells and their colours
    uint8_t meter_pal[kFrontPaletteBytes] {};
};

extern SoundRoomState sound_room;

// The music request of track `track` (0..66).
int32_t sound_track_request(uint32_t track);
// Selects track `track` and chooses its portrait (a group track draws one of its COs at random); a new portrait CO
// starts the slide unless one runs.
void sound_pick(uint32_t track);
// Turns the page forward (non-zero) or backward, keeping the row (capped at the last track).
void sound_page(int forward);
// Requests the selected track.
void sound_play();
// The two loudspeakers at row `y`, their cones pulsing with the channels that play.
void sound_draw_speakers(uint32_t* pixels, int32_t y);

// Opens the room from the main menu; its art is loaded on the first opening. 0 when open, -1 after "Sound Room
// resources unavailable" when art is missing.
int sound_room_open();

// The screen's branches of the key, tap and drawing dispatchers (`upper` 1 for the upper screen; 0 or -1).
int32_t sound_room_keys();
int32_t sound_room_click(int32_t x, int32_t y);
int sound_room_draw(uint32_t* pixels, int upper);

// The music the room asks for: `sound_room.requested`.
int32_t sound_room_music();
// Stores the channels' mask and their 16 volumes for the meters and speakers (a null `levels` reads as silence).
void port_front_sound_channels(uint32_t active_mask, const uint8_t* levels);
// The selected track and the CO whose portrait is shown.
uint32_t port_front_sound_selection();
uint32_t port_front_sound_co();

// Clears the room's state and art (start of each test).
void port_front_sound_room_reset();
