/*
 * Interprets sequence code from handheld memory and turns its notes into sound channels.
 * snd7_seq_prepare gives a player its tracks, snd7_seq_start_prepared lets it run, and
 * snd7_seq_main then steps it by the ticks its tempo yields, each track executing commands until
 * one makes it wait. Tracks come from one pool of 32 shared by 16 players, and a track keeps a
 * linked list of the channels it sounds. Those channels point back at the track through
 * channel_event, so a track has to drop its channels before it is freed or redirected. Variables,
 * tick counters and the playing mask live in the shared work area.
 */
#include "game/sound/snd7_seq.h"

#include "game/shell/base/module_resets.h"
#include "game/sound/snd7_engine.h"
#include "game/sound/sound_shared.h"

#include <cstring>

namespace {

// Tempo counter units of one tick, and the counter at prepare.
constexpr uint32_t kTicksUnit = 240;
// Player defaults at prepare.
constexpr uint16_t kDefaultTempo = 120;
// The ratio is a fraction of 256, since snd7_seq_main shifts tempo x ratio right by 8: 256 leaves
// the tempo as it is and 512 doubles it.
constexpr uint16_t kDefaultTempoRatio = 256;
constexpr uint8_t kDefaultPriority = 64;
constexpr uint8_t kDefaultVolume = 127;
// Bytes of the code cache.
constexpr uint32_t kCacheBytes = 16;
// Deepest call and loop stack.
constexpr uint8_t kStackDepth = 3;
// The first global variable index and the offset of the variables from it.
constexpr uint32_t kFirstGlobal = 16;
// Sequence code numbers the globals from 16, so this base lies 32 bytes before them: variable 16
// is at 576 + 2 x 16 = 608, which is kSnd7SharedGlobals.
constexpr uint32_t kGlobalBase = 576;
// Priority given to released channels, and the release setting that cuts them at once.
constexpr uint8_t kReleasedPriority = 1;
constexpr int32_t kCutRelease = 127;
// A track setting that keeps the instrument's.
constexpr uint8_t kKeepInstrument = 255;
// The allowed channels of instrument types 2 (PSG) and 3 (noise).
constexpr uint32_t kPsgChannels = 0x3F00;
constexpr uint32_t kNoiseChannels = 0xC000;
// Commands one track may run in one tick.
constexpr uint32_t kMaxCommandsPerTick = 65536;
// Channel callback reason: the sound finished.
constexpr int32_t kReasonFinished = 1;

// Argument forms that a prefix can put in place of a command's last argument.
enum class ArgForm : uint8_t { Default, Random, Variable };

// The players, tracks, stop counts and code cache of the sequencer (one record; the registered reset assigns a default
// one, snd7_seq_reset one that keeps the stop counts).
struct Snd7SeqState {
    // The 16 players.
    SequencePlayer players[kSeqPlayers] = {};
    // The 32 tracks.
    SequenceTrack tracks[kSeqTracks] = {};
    // The stops counted per player (kept by snd7_seq_reset).
    uint32_t stops[kSeqPlayers] = {};
    // The code cache shared by all tracks: 16 bytes of handheld memory from `cacheStart`.
    uint8_t cacheBytes[kCacheBytes] = {};
    // The cache's handheld address range; empty when both are 0.
    uint32_t cacheStart = 0;
    uint32_t cacheEnd = 0;
};
Snd7SeqState snd7_seq_state;

// Everything, the stop counts included.
void snd7_seq_module_reset()
{
    snd7_seq_state = Snd7SeqState {};
}

// Stops the program on a bad player number before it can index the state. snd7_seq_player_stops
// and snd7_seq_player do not use it: they answer 0 and nullptr instead.
void check_player(int32_t player)
{
    if (player < 0 || player >= kSeqPlayers)
        snd7_stop("player %d is not one of the 16", player);
}

// The track of a player's slot, nullptr for an empty slot (a number above 31 is fatal).
SequenceTrack* slot_track(int32_t player, int32_t slot)
{
    uint8_t number = snd7_seq_state.players[player].tracks[slot];
    if (number == kSeqNoTrack)
        return nullptr;
    if (number >= kSeqTracks)
        snd7_stop("player %d's track %d is number %d, not one of the 32", player, slot, number);
    return &snd7_seq_state.tracks[number];
}

// Answers -1 for an empty mask, so the loops that run from a slot up to and including the highest
// bit do not run at all.
int32_t highest_bit(uint32_t mask)
{
    int32_t highest = -1;
    for (int32_t bit = 0; bit < 32; bit++)
        if ((mask >> bit) & 1)
            highest = bit;
    return highest;
}

// Offset in the shared work of a variable of the variable form.
uint32_t variable_offset(int32_t player, uint32_t index)
{
    // Player 2's variable 3 is at 32 + 36 x 2 + 2 x 3 = 110. The highest index that passes the
    // check below is 31, at 576 + 62 = 638; index 32 would start at 640, the end of the work area.
    uint32_t offset = index < kFirstGlobal
        ? kSnd7SharedPlayerBase + kSnd7SharedPlayerBytes * static_cast<uint32_t>(player) + 2 * index
        : kGlobalBase + 2 * index;
    if (offset + 2 > kSnd7SharedWorkBytes)
        snd7_stop("a sequence's variable at +0x%x is past the shared work", offset);
    return offset;
}

// Refills the cache from the word that holds the address, whether or not the address is cached
// already. Address 0x02000106 gives the range 0x02000104 up to, not including, 0x02000114. Each
// word goes through snd7_memory on its own, so a refused word ends the program.
void load_cache(uint32_t address)
{
    snd7_seq_state.cacheStart = address & ~3u;
    for (uint32_t word = 0; word < kCacheBytes / 4; word++)
        std::memcpy(snd7_seq_state.cacheBytes + 4 * word, snd7_memory(snd7_seq_state.cacheStart + 4 * word, 4), 4);
    snd7_seq_state.cacheEnd = snd7_seq_state.cacheStart + kCacheBytes;
}

// Reads the byte at the track's position and moves the position on by one. A jump needs no cache
// handling of its own: it sets `current`, and the range test here reloads when the new address
// lies outside the cache.
uint8_t fetch(SequenceTrack* track)
{
    uint32_t address = track->current;
    if (address < snd7_seq_state.cacheStart || address >= snd7_seq_state.cacheEnd)
        load_cache(address);
    track->current = address + 1;
    return snd7_seq_state.cacheBytes[address - snd7_seq_state.cacheStart];
}

// Low byte first. The first fetch stands in its own statement because both calls advance the
// track, so their order decides which byte becomes the high one.
uint16_t fetch16(SequenceTrack* track)
{
    uint16_t low = fetch(track);
    return static_cast<uint16_t>(low | (fetch(track) << 8));
}

uint32_t fetch24(SequenceTrack* track)
{
    uint32_t low = fetch16(track);
    return low | (static_cast<uint32_t>(fetch(track)) << 16);
}

// Seven bits per byte, highest group first, and bit 7 set means that another byte follows. The
// bytes 0x81 0x00 give (1 << 7) | 0 = 128.
uint32_t fetch_variable_length(SequenceTrack* track)
{
    uint32_t value = 0;
    uint8_t byte = 0;
    do {
        byte = fetch(track);
        value = (value << 7) | (byte & 0x7F);
    } while (byte & 0x80);
    return value;
}

int32_t read_variable(int32_t player, uint32_t index)
{
    // The offset is worked out before the work area is looked for, so an index past the area is
    // fatal here even when no area is set. variable_command tests in the other order.
    uint32_t offset = variable_offset(player, index);
    if (snd7_shared_work_address() == 0)
        return 0;
    return static_cast<int16_t>(snd7_shared_read16(offset));
}

// (span x r) >> 16 with r the next random number; the product wraps at 32 bits as the driver's multiply does.
int32_t scaled_random(int32_t span)
{
    // With a span of 1 to 32768 the result is 0 to span - 1. Span 101 and the random number 32768
    // give 3309568 >> 16 = 50.
    uint32_t product = static_cast<uint32_t>(span) * snd7_random();
    return static_cast<int32_t>(product) >> 16;
}

// Reads an argument in the form a prefix put in place of the command's own (random or variable).
int32_t read_prefixed(SequenceTrack* track, int32_t player, ArgForm form)
{
    // The random form takes four bytes, a signed minimum and then a signed maximum; the + 1 makes
    // the maximum itself reachable. The variable form takes one byte, the index. execute calls
    // this before it looks at the condition, so a skipped command still draws a random number.
    if (form == ArgForm::Random) {
        int32_t minimum = static_cast<int16_t>(fetch16(track));
        int32_t maximum = static_cast<int16_t>(fetch16(track));
        return minimum + scaled_random(maximum - minimum + 1);
    }
    return read_variable(player, fetch(track));
}

// The track's channels get the player's and track's current parameters; with `release`, channels whose note
// length ran out are released.
void update_channels(SequenceTrack* track, const SequencePlayer& player, bool release)
{
    // A pan range of 127 passes the pan through unscaled. Another range scales it with rounding:
    // pan 32 with range 64 gives (2048 + 64) >> 7 = 16. The external pan is added after the
    // scaling, so the range does not affect it.
    int32_t pan = track->pan;
    if (track->pan_range != 127)
        pan = (pan * track->pan_range + 64) >> 7;
    pan += track->external_pan;
    pan = pan < -128 ? -128 : (pan > 127 ? 127 : pan);

    // The player's volume, the track's volume and the expression are each converted by
    // decibel_square and then added. The sum is held at -32768 because the channel takes it as a
    // signed 16-bit value, where a lower sum would wrap to a positive one.
    int32_t volume = decibel_square(player.volume) + decibel_square(track->volume) + decibel_square(track->expression);
    if (volume < -32768)
        volume = -32768;
    int32_t externalVolume = player.fader + track->external_volume;
    if (externalVolume < -32768)
        externalVolume = -32768;
    // The bend range counts semitones of 64 pitch units, and a bend of 128 would be the full
    // range. Range 2 with bend 64 gives (2 x 64 x 64) >> 7 = 64, one semitone.
    int32_t pitch = ((track->bend_range * 64 * track->pitch_bend) >> 7) + track->external_pitch;

    for (SoundDriverChannel* channel = track->channels; channel != nullptr;) {
        // Taken before the release below, because channel_event clears a channel's next link when
        // it takes the channel off the list.
        SoundDriverChannel* next = channel->next;
        channel->external_volume = static_cast<int16_t>(externalVolume);
        // A channel in its release phase gets only the new external volume. Its pan, volume, pitch
        // and modulation stay as they were, so later track commands do not alter the tail of a
        // note.
        if (channel->envelope_phase != kEnvelopeRelease) {
            channel->user_pan = static_cast<int8_t>(pan);
            channel->user_volume = static_cast<int16_t>(volume);
            channel->user_pitch = static_cast<int16_t>(pitch);
            channel->pan_range = track->pan_range;
            channel->lfo.target = track->modulation_target;
            channel->lfo.speed = track->modulation_speed;
            channel->lfo.depth = track->modulation_depth;
            channel->lfo.range = track->modulation_range;
            channel->lfo.delay = track->modulation_delay;
            // Only a length counted down to exactly 0 releases the note. note_on gives tied and
            // endless notes the length -1, which step_track never counts, so they do not end here.
            if (channel->length == 0 && release) {
                channel->priority = kReleasedPriority;
                snd7_channel_release(channel);
            }
        }
        channel = next;
    }
}

// Releases the track's active channels with priority 1 (cut at once when `cut`), clearing their callbacks and
// emptying the list.
void drop_channels(SequenceTrack* track, int32_t player, bool cut)
{
    // Brings the channels up to date before they enter release, since update_channels no longer
    // changes most of their parameters afterwards.
    update_channels(track, snd7_seq_state.players[player], false);
    for (SoundDriverChannel* channel = track->channels; channel != nullptr;) {
        SoundDriverChannel* next = channel->next;
        if (snd7_channel_is_active(channel)) {
            if (cut)
                snd7_channel_set_release(channel, kCutRelease);
            channel->priority = kReleasedPriority;
            snd7_channel_release(channel);
        }
        // Done for inactive channels too. The track may be handed to another player next, and a
        // callback left behind would reach into that player's channel list.
        snd7_channel_forget_callback(channel);
        channel->next = nullptr;
        channel = next;
    }
    track->channels = nullptr;
}

void finish_track(int32_t player, int32_t slot)
{
    SequenceTrack* track = slot_track(player, slot);
    if (track != nullptr) {
        // The channels go first, while the track still belongs to this player. Clearing the active
        // flag then puts the track back in the pool that free_track searches.
        drop_channels(track, player, false);
        track->flags &= static_cast<uint8_t>(~kSeqTrackActive);
    }
    snd7_seq_state.players[player].tracks[slot] = kSeqNoTrack;
}

// Ends a player: all its tracks finish and it becomes inactive.
void finish_player(int32_t player)
{
    for (int32_t slot = 0; slot < kSeqSlots; slot++)
        finish_track(player, slot);
    // Neither the stop count nor the shared status word changes here. snd7_seq_stop handles both
    // itself; after other endings snd7_seq_main rewrites the status word on its next run.
    snd7_seq_state.players[player].flags &= static_cast<uint8_t>(~kSeqPlayerActive);
}

// The track's channel callback: a finished sound loses its priority and callback; the channel leaves the list.
void channel_event(SoundDriverChannel* channel, int32_t reason, void* data)
{
    auto* track = static_cast<SequenceTrack*>(data);
    if (reason == kReasonFinished) {
        channel->priority = 0;
        snd7_channel_forget_callback(channel);
    }
    // Walks the links rather than the channels, so the head of the list and an inner channel are
    // removed by the same assignment. A channel that is not on the list leaves the list unchanged.
    SoundDriverChannel** link = &track->channels;
    while (*link != nullptr && *link != channel)
        link = &(*link)->next;
    if (*link == channel)
        *link = channel->next;
    channel->next = nullptr;
}

// The cleared record has `current` 0, which marks a track that is allocated but has no code yet;
// step_player passes over it until command 0x93 gives it an address. The active flag set here is
// also what takes the track out of the pool.
void take_defaults(SequenceTrack* track)
{
    *track = SequenceTrack {};
    track->flags = kSeqTrackActive | kSeqTrackNoteWait | kSeqTrackCondition;
    track->pan_range = 127;
    track->volume = 127;
    track->expression = 127;
    track->bend_range = 2;
    track->attack = kKeepInstrument;
    track->decay = kKeepInstrument;
    track->sustain = kKeepInstrument;
    track->release = kKeepInstrument;
    track->priority = 64;
    track->portamento_key = 60;
    track->modulation_speed = 16;
    track->modulation_range = 1;
    track->channel_mask = 0xFFFF;
}

// The active flag is the only mark of ownership, so a caller has to run take_defaults on the track
// before asking for another one, or it would get the same number again. Answers -1 when all 32 are
// in use.
int32_t free_track()
{
    for (int32_t number = 0; number < kSeqTracks; number++)
        if (!(snd7_seq_state.tracks[number].flags & kSeqTrackActive))
            return number;
    return -1;
}

// Sounds a note, unless the track is muted or `play` is false, as it is during snd7_seq_skip. The
// key memory and the wait at the end are updated in each case, so a silent track keeps the same
// time as a sounding one.
void note_on(SequenceTrack* track, int32_t player, int32_t note, int32_t velocity, int32_t length, bool play)
{
    SequencePlayer& owner = snd7_seq_state.players[player];
    int32_t key = note + track->transpose;
    key = key < 0 ? 0 : (key > 127 ? 127 : key);

    if (!(track->flags & kSeqTrackMute) && play) {
        SoundDriverChannel* channel = nullptr;
        // A tied track that already sounds changes the key and velocity of the channel at the head
        // of its list. No channel is allocated and snd7_bank_note_on is not called again.
        if ((track->flags & kSeqTrackTie) && track->channels != nullptr) {
            channel = track->channels;
            channel->key = static_cast<uint8_t>(key);
            channel->velocity = static_cast<uint8_t>(velocity);
        } else {
            SoundInstrument instrument {};
            uint32_t allowed = 0;
            // `allowed` stays 0, and the note stays silent, when the bank has no such instrument,
            // when its type is not 1 to 4, or when the track's mask leaves none of the type's
            // channels. Types 1 and 4 may use whatever the track's mask permits.
            if (snd7_bank_read_instrument(owner.bank, track->program, key, &instrument)) {
                if (instrument.type == 1 || instrument.type == 4)
                    allowed = track->channel_mask;
                else if (instrument.type == 2)
                    allowed = track->channel_mask & kPsgChannels;
                else if (instrument.type == 3)
                    allowed = track->channel_mask & kNoiseChannels;
            }
            if (allowed != 0) {
                // The priorities of player and track add up, 64 + 64 = 128 by default. The track
                // is passed as callback data, which is how channel_event finds the list to edit
                // and snd7_seq_channel_player finds the owner.
                channel = snd7_channel_alloc(allowed, owner.priority + track->priority,
                    (track->flags & kSeqTrackOwnMask) ? 1 : 0, channel_event, track);
            }
            if (channel != nullptr) {
                // Length -1 marks a note that does not run out by counting, for ties and for
                // lengths of 0 or less.
                int32_t noteLength = ((track->flags & kSeqTrackTie) || length <= 0) ? -1 : length;
                if (!snd7_bank_note_on(channel, key, velocity, noteLength, owner.bank, &instrument)) {
                    // Undoes the allocation. The channel was not linked into the track's list yet,
                    // so clearing its priority and callback is enough.
                    channel->priority = 0;
                    snd7_channel_forget_callback(channel);
                    channel = nullptr;
                } else {
                    channel->next = track->channels;
                    track->channels = channel;
                }
            }
        }
        if (channel != nullptr) {
            if (track->attack != kKeepInstrument)
                snd7_channel_set_attack(channel, track->attack);
            if (track->decay != kKeepInstrument)
                snd7_channel_set_decay(channel, track->decay);
            if (track->sustain != kKeepInstrument)
                snd7_channel_set_sustain(channel, track->sustain);
            if (track->release != kKeepInstrument)
                snd7_channel_set_release(channel, track->release);
            // Portamento adds the distance from the previous key in 1/64 semitones: from key 60 to
            // key 64 it adds (60 - 64) x 64 = -256, four semitones down, to the track's own sweep.
            int32_t sweep = track->sweep_pitch;
            if (track->flags & kSeqTrackPortamento)
                sweep += (track->portamento_key - key) * 64;
            channel->sweep_pitch = static_cast<int16_t>(sweep);
            if (track->portamento_time != 0) {
                // Time 16 and a sweep of 256 give (16 x 16 x 256) >> 11 = 32. The sweep is a
                // signed 16-bit value, so its magnitude is at most 32768, and a time of 255 gives
                // 255 x 255 x 32768 = 2,130,739,200, which still fits in 32 signed bits.
                int32_t magnitude
                    = static_cast<uint16_t>(channel->sweep_pitch < 0 ? -channel->sweep_pitch : channel->sweep_pitch);
                channel->sweep_length = (track->portamento_time * track->portamento_time * magnitude) >> 11;
            } else {
                // Without a portamento time the sweep lasts as long as the note, and step_track
                // moves its counter on by one per tick. For an endless note the length -1 keeps
                // the counter from moving.
                channel->auto_sweep = 0;
                channel->sweep_length = length > 0 ? length : -1;
            }
            channel->sweep_counter = 0;
        }
    }
    // Stores the transposed and clamped key as the start of the next portamento.
    track->portamento_key = static_cast<uint8_t>(key);
    if (track->flags & kSeqTrackNoteWait) {
        // A note of length 0 makes the track wait until its channel list is empty instead of for a
        // number of ticks. If nothing was sounded, the list is empty and step_track lifts that
        // wait on the next tick.
        track->wait = length;
        if (length == 0)
            track->flags |= kSeqTrackWaitChannels;
    }
}

void set_flag(SequenceTrack* track, uint8_t flag, bool on)
{
    if (on)
        track->flags |= flag;
    else
        track->flags &= static_cast<uint8_t>(~flag);
}

// Mode 0 unmutes. Mode 1 only keeps new notes silent, mode 2 also releases the sounding ones but
// leaves them on the track's list, and mode 3 cuts them and empties the list. Other modes do
// nothing.
void mute(SequenceTrack* track, int32_t player, uint32_t mode)
{
    switch (mode) {
    case 0: set_flag(track, kSeqTrackMute, false); break;
    case 1: set_flag(track, kSeqTrackMute, true); break;
    case 2: {
        set_flag(track, kSeqTrackMute, true);
        update_channels(track, snd7_seq_state.players[player], false);
        for (SoundDriverChannel* channel = track->channels; channel != nullptr; channel = channel->next) {
            if (snd7_channel_is_active(channel)) {
                channel->priority = kReleasedPriority;
                snd7_channel_release(channel);
            }
        }
        break;
    }
    case 3:
        set_flag(track, kSeqTrackMute, true);
        drop_channels(track, player, true);
        break;
    default: break;
    }
}

void variable_command(SequenceTrack* track, int32_t player, uint8_t command, uint32_t index, int32_t value)
{
    if (snd7_shared_work_address() == 0)
        return;
    // Reached only with a work area set; without one the command has no effect, and a comparison
    // leaves the condition flag as it was.
    uint32_t offset = variable_offset(player, index);
    int32_t v = static_cast<int16_t>(snd7_shared_read16(offset));
    bool store = true;
    switch (command) {
    case 0xB0: v = value; break;
    case 0xB1: v += value; break;
    case 0xB2: v -= value; break;
    case 0xB3: v *= value; break;
    // Division by 0 leaves the variable untouched.
    case 0xB4:
        if (value == 0)
            store = false;
        else
            v /= value;
        break;
    // Shifts left for a positive count and right, keeping the sign, for a negative one: 3 by 4
    // gives 48, and -8 by -2 gives -2. A count with any of bits 5 to 7 set, such as 32, shifts
    // everything out, leaving 0, or -1 for a negative value shifted right.
    case 0xB5:
        if (value >= 0)
            v = (value & 0xE0) ? 0 : static_cast<int32_t>(static_cast<uint32_t>(v) << (value & 31));
        else
            v = ((-value) & 0xE0) ? (v < 0 ? -1 : 0) : (v >> ((-value) & 31));
        break;
    case 0xB6: {
        // The extra 1 includes the bound: value 10 gives 0 to 10, and value -10 gives -10 to 0.
        v = value >= 0 ? scaled_random(value + 1) : -scaled_random(-value + 1);
        break;
    }
    // The comparisons 0xB8 to 0xBD leave the variable alone and set only the condition flag, which
    // lasts until the next comparison and decides whether commands with the prefix 0xA2 take
    // effect.
    case 0xB8:
        set_flag(track, kSeqTrackCondition, v == value);
        store = false;
        break;
    case 0xB9:
        set_flag(track, kSeqTrackCondition, v >= value);
        store = false;
        break;
    case 0xBA:
        set_flag(track, kSeqTrackCondition, v > value);
        store = false;
        break;
    case 0xBB:
        set_flag(track, kSeqTrackCondition, v <= value);
        store = false;
        break;
    case 0xBC:
        set_flag(track, kSeqTrackCondition, v < value);
        store = false;
        break;
    case 0xBD:
        set_flag(track, kSeqTrackCondition, v != value);
        store = false;
        break;
    default: store = false; break;
    }
    // The low 16 bits are kept: 30000 plus 10000 is stored as 40000 and reads back as -25536.
    if (store)
        snd7_shared_write16(offset, static_cast<uint16_t>(v));
}

void byte_command(SequenceTrack* track, int32_t player, uint8_t command, int32_t value)
{
    // A random or variable argument can be wider than a byte; only its low 8 bits count, as if it
    // had stood in the code.
    uint8_t byte = static_cast<uint8_t>(value);
    switch (command) {
    // The code's pan has its centre at 64: 0 becomes -64 and 127 becomes 63.
    case 0xC0: track->pan = static_cast<int8_t>(byte - 64); break;
    case 0xC1: track->volume = byte; break;
    case 0xC2: snd7_seq_state.players[player].volume = byte; break;
    case 0xC3: track->transpose = static_cast<int8_t>(byte); break;
    case 0xC4: track->pitch_bend = static_cast<int8_t>(byte); break;
    case 0xC5: track->bend_range = byte; break;
    case 0xC6: track->priority = byte; break;
    case 0xC7: set_flag(track, kSeqTrackNoteWait, byte & 1); break;
    // Turning the tie on or off drops the sounding channels, so the next note starts a fresh one.
    case 0xC8:
        set_flag(track, kSeqTrackTie, byte & 1);
        drop_channels(track, player, false);
        break;
    case 0xC9:
        track->portamento_key = static_cast<uint8_t>(byte + track->transpose);
        track->flags |= kSeqTrackPortamento;
        break;
    case 0xCA: track->modulation_depth = byte; break;
    case 0xCB: track->modulation_speed = byte; break;
    case 0xCC: track->modulation_target = byte; break;
    case 0xCD: track->modulation_range = byte; break;
    case 0xCE: set_flag(track, kSeqTrackPortamento, byte & 1); break;
    case 0xCF: track->portamento_time = byte; break;
    case 0xD0: track->attack = byte; break;
    case 0xD1: track->decay = byte; break;
    case 0xD2: track->sustain = byte; break;
    case 0xD3: track->release = byte; break;
    // Opens a loop: the address after this command and the repeat count go on the stack that calls
    // use as well. At depth 3 the command is ignored.
    case 0xD4:
        if (track->depth < kStackDepth) {
            track->returns[track->depth] = track->current;
            track->loop_counts[track->depth] = byte;
            track->depth++;
        }
        break;
    case 0xD5: track->expression = byte; break;
    case 0xD7: mute(track, player, byte); break;
    default: break;
    }
}

// Executes one command; answers 1 when the track ends.
int32_t execute(SequenceTrack* track, int32_t player, bool play)
{
    // Decodes optional prefixes, then the command. 0xA2 makes the command conditional; 0xA0 and
    // 0xA1 replace its last argument with a random number or a variable. Arguments are read even
    // when the condition fails, because the position would otherwise stand in the middle of them
    // and the next fetch would take an argument for a command.
    uint8_t command = fetch(track);
    bool take = true;
    ArgForm form = ArgForm::Default;
    if (command == 0xA2) {
        command = fetch(track);
        take = (track->flags & kSeqTrackCondition) != 0;
    }
    if (command == 0xA0) {
        command = fetch(track);
        form = ArgForm::Random;
    }
    if (command == 0xA1) {
        command = fetch(track);
        form = ArgForm::Variable;
    }

    // The command byte itself is the key. A prefix replaces only the length; the velocity still
    // comes from the code.
    if (command < 0x80) {
        int32_t velocity = fetch(track);
        int32_t length = form == ArgForm::Default ? static_cast<int32_t>(fetch_variable_length(track))
                                                  : read_prefixed(track, player, form);
        if (take)
            note_on(track, player, command, velocity, length, play);
        return 0;
    }

    // The high half of the command decides how many argument bytes follow, so an unused command
    // within 0x80, 0xB0, 0xC0, 0xD0 or 0xE0 still consumes its group's arguments. The 0x90 and
    // 0xF0 groups do not look at the random or variable prefix.
    switch (command & 0xF0) {
    case 0x80: {
        int32_t value = form == ArgForm::Default ? static_cast<int32_t>(fetch_variable_length(track))
                                                 : read_prefixed(track, player, form);
        if (!take)
            return 0;
        if (command == 0x80)
            track->wait = value;
        else if (command == 0x81 && value <= 0xFFFF)
            track->program = static_cast<uint16_t>(value);
        return 0;
    }
    case 0x90: {
        if (command == 0x93) {
            uint8_t slot = fetch(track);
            uint32_t offset = fetch24(track);
            if (!take || slot >= kSeqSlots)
                return 0;
            // Only a slot that snd7_seq_prepare filled can be opened, and not by its own track.
            // The opened track keeps its settings and wait. step_player goes up through the slots,
            // so a higher slot starts in this same tick and a lower one in the next.
            SequenceTrack* opened = slot_track(player, slot);
            if (opened == nullptr || opened == track)
                return 0;
            drop_channels(opened, player, false);
            opened->base = track->base;
            opened->current = track->base + offset;
        } else if (command == 0x94) {
            uint32_t offset = fetch24(track);
            if (take)
                track->current = track->base + offset;
        } else if (command == 0x95) {
            uint32_t offset = fetch24(track);
            // With the stack full the call is passed over and the track goes on after it. Jump and
            // call offsets count from the track's base, not from the current position.
            if (take && track->depth < kStackDepth) {
                track->returns[track->depth] = track->current;
                track->depth++;
                track->current = track->base + offset;
            }
        }
        return 0;
    }
    case 0xB0: {
        uint8_t index = fetch(track);
        int32_t value
            = form == ArgForm::Default ? static_cast<int16_t>(fetch16(track)) : read_prefixed(track, player, form);
        if (take)
            variable_command(track, player, command, index, static_cast<int16_t>(value));
        return 0;
    }
    case 0xC0:
    case 0xD0: {
        int32_t value = form == ArgForm::Default ? fetch(track) : read_prefixed(track, player, form);
        if (take)
            byte_command(track, player, command, value);
        return 0;
    }
    case 0xE0: {
        int32_t value = form == ArgForm::Default ? fetch16(track) : read_prefixed(track, player, form);
        if (!take)
            return 0;
        if (command == 0xE0)
            track->modulation_delay = static_cast<uint16_t>(value);
        else if (command == 0xE1)
            snd7_seq_state.players[player].tempo = static_cast<uint16_t>(value);
        else if (command == 0xE3)
            track->sweep_pitch = static_cast<int16_t>(value);
        return 0;
    }
    case 0xF0: {
        if (!take)
            return 0;
        // Closes the innermost loop. With count 2 the first pass lowers it to 1 and jumps back,
        // and the second finds 1 and leaves, so the body runs twice. Count 0 is never lowered and
        // repeats until something else ends it.
        if (command == 0xFC && track->depth > 0) {
            uint8_t level = static_cast<uint8_t>(track->depth - 1);
            uint8_t count = track->loop_counts[level];
            if (count == 1) {
                track->depth--;
            } else {
                if (count != 0)
                    track->loop_counts[level] = static_cast<uint8_t>(count - 1);
                track->current = track->returns[level];
            }
        } else if (command == 0xFD && track->depth > 0) {
            // Returns to the address on top of the stack. Loops share that stack, so a return
            // inside an open loop takes the loop's entry.
            track->depth--;
            track->current = track->returns[track->depth];
        } else if (command == 0xFF) {
            return 1;
        }
        return 0;
    }
    default: return 0; // 0xA3..0xAF
    }
}

// Steps a track by one tick; answers 1 when it ends.
int32_t step_track(SequenceTrack* track, int32_t player, bool play)
{
    // Note lengths and sweeps advance on every tick, including those on which the track itself is
    // waiting. Lengths that reach 0 here are acted on later, by update_channels.
    for (SoundDriverChannel* channel = track->channels; channel != nullptr; channel = channel->next) {
        if (channel->length > 0)
            channel->length--;
        if (!channel->auto_sweep && channel->sweep_counter < channel->sweep_length)
            channel->sweep_counter++;
    }
    if (track->flags & kSeqTrackWaitChannels) {
        if (track->channels != nullptr)
            return 0;
        track->flags &= static_cast<uint8_t>(~kSeqTrackWaitChannels);
    }
    // A wait of 3 returns at 2 and at 1 and falls through at 0, so the next command runs exactly
    // three ticks after the one that set the wait.
    if (track->wait > 0) {
        track->wait--;
        if (track->wait > 0)
            return 0;
    }
    // The cache is shared, and the memory behind it may have changed since the last tick, so each
    // run of commands starts with a fresh load.
    load_cache(track->current);
    uint32_t commands = 0;
    while (track->wait == 0 && !(track->flags & kSeqTrackWaitChannels)) {
        // Fixed: a track that runs this many commands in one tick without waiting (a jump or loop without a rest)
        // ends, instead of holding the audio thread for ever.
        if (++commands > kMaxCommandsPerTick)
            return 1;
        if (execute(track, player, play))
            return 1;
    }
    return 0;
}

// Steps every slot's running track by one tick; answers false when no track keeps running (the player ended).
bool step_player(int32_t player, bool play)
{
    bool running = false;
    for (int32_t slot = 0; slot < kSeqSlots; slot++) {
        SequenceTrack* track = slot_track(player, slot);
        // Allocated tracks that were never opened have no address. They do not count as running
        // and so cannot keep a player alive by themselves.
        if (track == nullptr || track->current == 0)
            continue;
        if (step_track(track, player, play))
            finish_track(player, slot);
        else
            running = true;
    }
    if (!running)
        finish_player(player);
    return running;
}

void add_ticks(int32_t player, uint32_t ticks)
{
    if (snd7_shared_work_address() == 0)
        return;
    uint32_t offset = kSnd7SharedTickCounter + kSnd7SharedPlayerBytes * static_cast<uint32_t>(player);
    snd7_shared_write32(offset, snd7_shared_read32(offset) + ticks);
}

void set_player_status(int32_t player, bool on)
{
    if (snd7_shared_work_address() == 0)
        return;
    // Changes only this player's bit, so that a start or stop shows at once; snd7_seq_main later
    // replaces the whole word.
    uint32_t status = snd7_shared_read32(kSnd7SharedPlayerStatus);
    status = on ? status | (1u << player) : status & ~(1u << player);
    snd7_shared_write32(kSnd7SharedPlayerStatus, status);
}

// Stores the value lowest byte first, directly into a player or track record.
void write_field(uint8_t* record, uint32_t offset, uint32_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size; i++)
        record[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool field_fits(uint32_t offset, uint32_t size, uint32_t bytes)
{
    // An offset has to be a multiple of the size: two bytes at offset 3 are fatal, as is a field
    // that ends past `bytes`. The function returns only for a field that passes.
    if (offset % size != 0 || offset + size > bytes)
        snd7_stop("a parameter of %d bytes at +0x%x, not a field of the record", static_cast<int>(size), offset);
    return true;
}

} // namespace

KEST_MODULE_RESET(Subsystem, snd7_seq_module_reset)

void snd7_seq_reset()
{
    // The stop counts are not part of it: they keep counting over every start of the driver.
    Snd7SeqState fresh {};
    // Saved into the fresh record before the assignment below replaces the old one.
    std::memcpy(fresh.stops, snd7_seq_state.stops, sizeof(fresh.stops));
    snd7_seq_state = fresh;
}

void snd7_seq_init()
{
    for (int32_t i = 0; i < kSeqPlayers; i++) {
        snd7_seq_state.players[i].number = static_cast<uint8_t>(i);
        snd7_seq_state.players[i].flags &= static_cast<uint8_t>(~kSeqPlayerActive);
    }
    for (SequenceTrack& track : snd7_seq_state.tracks)
        track.flags &= static_cast<uint8_t>(~kSeqTrackActive);
}

void snd7_seq_prepare(int32_t player, uint32_t address, uint32_t offset, uint32_t bank)
{
    check_player(player);
    SequencePlayer& p = snd7_seq_state.players[player];
    // A running player is ended first, which returns its tracks to the pool before new ones are
    // taken and before the slot numbers are wiped below.
    if (p.flags & kSeqPlayerActive)
        finish_player(player);
    p.flags &= static_cast<uint8_t>(~kSeqPlayerPaused);
    p.bank = bank;
    p.tempo = kDefaultTempo;
    p.tempo_ratio = kDefaultTempoRatio;
    // A full unit in the counter makes the first update after the start run a tick at once.
    p.tempo_counter = kTicksUnit;
    p.fader = 0;
    p.priority = kDefaultPriority;
    p.volume = kDefaultVolume;
    std::memset(p.tracks, kSeqNoTrack, sizeof(p.tracks));
    if (snd7_shared_work_address() != 0) {
        snd7_shared_write32(kSnd7SharedTickCounter + kSnd7SharedPlayerBytes * static_cast<uint32_t>(player), 0);
        // The 16 local variables start as 0xFFFF, which sequence code reads as -1.
        for (uint32_t index = 0; index < 16; index++)
            snd7_shared_write16(
                kSnd7SharedPlayerBase + kSnd7SharedPlayerBytes * static_cast<uint32_t>(player) + 2 * index, 0xFFFF);
    }

    int32_t first = free_track();
    // With no free track the player stays inactive, and a start that follows has no effect because
    // snd7_seq_main skips inactive players.
    if (first < 0)
        return;
    SequenceTrack* track = &snd7_seq_state.tracks[first];
    take_defaults(track);
    track->base = address;
    track->current = address + offset;
    p.tracks[0] = static_cast<uint8_t>(first);

    load_cache(track->current);
    // Code may open with 0xFE and a 16-bit mask of the slots it uses. Mask 0x0013 allocates slots
    // 1 and 4; bit 0 is passed over because slot 0 already holds the first track. Peeking in the
    // cache leaves the position alone, so code without this header starts at its first byte.
    if (snd7_seq_state.cacheBytes[track->current - snd7_seq_state.cacheStart] == 0xFE) {
        fetch(track);
        uint32_t mask = fetch16(track);
        int32_t highest = highest_bit(mask);
        for (int32_t slot = 1; slot <= highest && slot < kSeqSlots; slot++) {
            if (!((mask >> slot) & 1))
                continue;
            int32_t number = free_track();
            // When the pool runs dry the remaining slots stay empty, and commands that open them
            // are ignored.
            if (number < 0)
                break;
            take_defaults(&snd7_seq_state.tracks[number]);
            p.tracks[slot] = static_cast<uint8_t>(number);
        }
    }
    p.flags = static_cast<uint8_t>((p.flags | kSeqPlayerActive) & ~kSeqPlayerStarted);
    set_player_status(player, true);
}

void snd7_seq_start_prepared(int32_t player)
{
    check_player(player);
    snd7_seq_state.players[player].flags |= kSeqPlayerStarted;
}

void snd7_seq_start(int32_t player, uint32_t address, uint32_t offset, uint32_t bank)
{
    snd7_seq_prepare(player, address, offset, bank);
    snd7_seq_start_prepared(player);
}

void snd7_seq_stop(int32_t player)
{
    check_player(player);
    // Counted before the test below, so a stop of an inactive player counts too.
    snd7_seq_state.stops[player]++;
    if (!(snd7_seq_state.players[player].flags & kSeqPlayerActive))
        return;
    finish_player(player);
    set_player_status(player, false);
}

uint32_t snd7_seq_player_stops(int32_t player)
{
    return player < 0 || player >= kSeqPlayers ? 0 : snd7_seq_state.stops[player];
}

void snd7_seq_pause(int32_t player, uint32_t flag)
{
    check_player(player);
    SequencePlayer& p = snd7_seq_state.players[player];
    p.flags = static_cast<uint8_t>((p.flags & ~kSeqPlayerPaused) | ((flag & 1) ? kSeqPlayerPaused : 0));
    // A resume ends here. A pause goes on to cut the channels, because a paused player gets no
    // ticks and its note lengths would stand still.
    if (flag == 0)
        return;
    for (int32_t slot = 0; slot < kSeqSlots; slot++) {
        SequenceTrack* track = slot_track(player, slot);
        if (track != nullptr)
            drop_channels(track, player, true);
    }
}

void snd7_seq_skip(int32_t player, uint32_t ticks)
{
    check_player(player);
    for (int32_t slot = 0; slot < kSeqSlots; slot++) {
        SequenceTrack* track = slot_track(player, slot);
        if (track != nullptr)
            drop_channels(track, player, true);
    }
    // The timer is stopped while the ticks run back to back, and starting it again puts the next
    // periodic update 65536 OS ticks away. The timer serves the whole sound thread, so the other
    // players wait as well.
    snd7_interval_timer_stop();
    uint32_t done = 0;
    while (done < ticks && (snd7_seq_state.players[player].flags & kSeqPlayerActive)) {
        if (!step_player(player, false))
            break;
        done++;
    }
    snd7_interval_timer_start();
    add_ticks(player, done);
}

void snd7_seq_mute_track(int32_t player, uint32_t track_mask, uint32_t mode)
{
    check_player(player);
    int32_t highest = highest_bit(track_mask & 0xFFFF);
    for (int32_t slot = 0; slot <= highest; slot++) {
        if (!((track_mask >> slot) & 1))
            continue;
        SequenceTrack* track = slot_track(player, slot);
        if (track != nullptr)
            mute(track, player, mode);
    }
}

void snd7_seq_allocatable_channels(int32_t player, uint32_t track_mask, uint32_t channel_mask)
{
    check_player(player);
    int32_t highest = highest_bit(track_mask & 0xFFFF);
    for (int32_t slot = 0; slot <= highest; slot++) {
        if (!((track_mask >> slot) & 1))
            continue;
        SequenceTrack* track = slot_track(player, slot);
        if (track == nullptr)
            continue;
        track->channel_mask = static_cast<uint16_t>(channel_mask);
        // The flag tells snd7_channel_alloc, through note_on, that this mask was set by a command.
        // Notes already sounding keep their channels.
        track->flags |= kSeqTrackOwnMask;
    }
}

void snd7_seq_invalidate(uint32_t start, uint32_t end)
{
    for (int32_t player = 0; player < kSeqPlayers; player++) {
        if (!(snd7_seq_state.players[player].flags & kSeqPlayerActive))
            continue;
        for (int32_t slot = 0; slot < kSeqSlots; slot++) {
            SequenceTrack* track = slot_track(player, slot);
            // Tests only where a track stands now, with both ends of the range included. One hit
            // ends the whole player, whose slots are then empty, so the search stops.
            if (track != nullptr && track->current >= start && track->current <= end) {
                finish_player(player);
                break;
            }
        }
    }
}

void snd7_seq_invalidate_bank(uint32_t start, uint32_t end)
{
    for (int32_t player = 0; player < kSeqPlayers; player++) {
        if ((snd7_seq_state.players[player].flags & kSeqPlayerActive) && snd7_seq_state.players[player].bank >= start
            && snd7_seq_state.players[player].bank <= end)
            finish_player(player);
    }
}

void snd7_seq_player_param(int32_t player, uint32_t offset, uint32_t value, uint32_t size)
{
    check_player(player);
    if (size != 1 && size != 2 && size != 4)
        return;
    field_fits(offset, size, sizeof(SequencePlayer));
    write_field(reinterpret_cast<uint8_t*>(&snd7_seq_state.players[player]), offset, value, size);
}

void snd7_seq_track_param(int32_t player, uint32_t track_mask, uint32_t offset, uint32_t value, uint32_t size)
{
    check_player(player);
    int32_t highest = highest_bit(track_mask & 0xFFFF);
    for (int32_t slot = 0; slot <= highest; slot++) {
        if (!((track_mask >> slot) & 1))
            continue;
        SequenceTrack* track = slot_track(player, slot);
        // The field is checked per track, so an unsuitable offset is fatal only if a selected slot
        // holds a track. Sizes other than 1, 2 and 4 are ignored.
        if (track == nullptr || (size != 1 && size != 2 && size != 4))
            continue;
        field_fits(offset, size, kSeqTrackFieldBytes);
        write_field(reinterpret_cast<uint8_t*>(track), offset, value, size);
    }
}

void snd7_seq_set_local_variable(int32_t player, uint32_t index, int16_t value)
{
    check_player(player);
    if (snd7_shared_work_address() == 0)
        return;
    uint32_t offset = kSnd7SharedPlayerBase + kSnd7SharedPlayerBytes * static_cast<uint32_t>(player) + 2 * index;
    if (offset + 2 > kSnd7SharedWorkBytes)
        snd7_stop("a sequence's variable at +0x%x is past the shared work", offset);
    snd7_shared_write16(offset, static_cast<uint16_t>(value));
}

void snd7_seq_set_global_variable(uint32_t index, int16_t value)
{
    if (snd7_shared_work_address() == 0)
        return;
    // This index counts from 0, unlike the one in sequence code: global 0 here is variable 16
    // there, both at offset 608.
    uint32_t offset = kSnd7SharedGlobals + 2 * index;
    if (offset + 2 > kSnd7SharedWorkBytes)
        snd7_stop("a sequence's variable at +0x%x is past the shared work", offset);
    snd7_shared_write16(offset, static_cast<uint16_t>(value));
}

void snd7_seq_main(int32_t update)
{
    uint32_t playing = 0;
    for (int32_t player = 0; player < kSeqPlayers; player++) {
        SequencePlayer& p = snd7_seq_state.players[player];
        if (!(p.flags & kSeqPlayerActive))
            continue;
        if (p.flags & kSeqPlayerStarted) {
            // Without `update`, or while paused, no ticks run, but the channels below still
            // receive the current volume, pan and pitch.
            if (update && !(p.flags & kSeqPlayerPaused)) {
                // At tempo 120 and ratio 256 the counter goes 240, one tick, 0 + 120 = 120, no
                // tick, 120 + 120 = 240, one tick: a tick on every second update. The remainder is
                // carried over, so tempos that do not divide 240 lose nothing.
                uint32_t ticks = p.tempo_counter / kTicksUnit;
                p.tempo_counter = static_cast<uint16_t>(p.tempo_counter % kTicksUnit);
                uint32_t done = 0;
                for (uint32_t tick = 0; tick < ticks; tick++) {
                    if (!step_player(player, true))
                        break;
                    done++;
                }
                // Quirk: the tick on which the player ended is not counted.
                add_ticks(player, done);
                // Added after the ticks, so a tempo command that ran in them counts from this
                // update on.
                p.tempo_counter = static_cast<uint16_t>(p.tempo_counter + ((p.tempo * p.tempo_ratio) >> 8));
            }
            for (int32_t slot = 0; slot < kSeqSlots; slot++) {
                SequenceTrack* track = slot_track(player, slot);
                if (track != nullptr)
                    update_channels(track, p, true);
            }
        }
        // Quirk: a prepared player that was never started counts as playing.
        if (p.flags & kSeqPlayerActive)
            playing |= 1u << player;
    }
    // Replaces the whole word, which also clears the bits of players that ended by themselves or
    // through an invalidation.
    if (snd7_shared_work_address() != 0)
        snd7_shared_write32(kSnd7SharedPlayerStatus, playing);
}

int32_t snd7_seq_channel_player(int32_t channel)
{
    const SoundDriverChannel* target = snd7_channel_at(channel);
    // A channel with another callback was not started by the sequencer. For the rest, the callback
    // data is the track, and the owner is the active player that has this track in a slot; -1 when
    // there is none.
    if (target == nullptr || target->callback != channel_event)
        return -1;
    for (int32_t player = 0; player < kSeqPlayers; player++) {
        if (!(snd7_seq_state.players[player].flags & kSeqPlayerActive))
            continue;
        for (uint8_t number : snd7_seq_state.players[player].tracks)
            if (number < kSeqTracks && target->callback_data == &snd7_seq_state.tracks[number])
                return player;
    }
    return -1;
}

const uint8_t* tamsel_snd7_native_player_record(int32_t player)
{
    // A bad player number is fatal here, while the track query below answers nullptr. Both return
    // the live record, so its contents change as the sequencer runs.
    check_player(player);
    return reinterpret_cast<const uint8_t*>(&snd7_seq_state.players[player]);
}

const uint8_t* tamsel_snd7_native_track_record(int32_t track)
{
    if (track < 0 || track >= kSeqTracks)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(&snd7_seq_state.tracks[track]);
}

const SequencePlayer* snd7_seq_player(int32_t player)
{
    return player < 0 || player >= kSeqPlayers ? nullptr : &snd7_seq_state.players[player];
}

const SequenceTrack* snd7_seq_track(int32_t track)
{
    return track < 0 || track >= kSeqTracks ? nullptr : &snd7_seq_state.tracks[track];
}
