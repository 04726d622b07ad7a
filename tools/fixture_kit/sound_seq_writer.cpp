/*
 * Assembles sequence byte code in memory and packs finished sequences with a bank and a wave
 * archive into one file image. Commands append to a growing buffer, while label positions and the
 * places that refer to them are kept by name, so a jump may precede its label; bytes() joins the
 * two. A random or variable prefix waits until a command with a replaceable last argument takes it
 * up. The pack builder places data in memory first, because the sound records store the resulting
 * addresses, and only sorts and writes the records when the whole pack is asked for.
 */
#include "tools/fixture_kit/sound_seq_writer.h"

#include "platform/fs.h"
#include "tools/fixture_kit/sound_bank_writer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace kit {

namespace {

// Pack layout.
constexpr uint32_t kRecordBytes = 24;
// The stream's id, which keeps bank 0.
constexpr uint32_t kStreamId = 0x70000000;

// Low byte first; bits above the sixteenth are dropped. 0x1234 becomes 34 12.
Bytes u16_bytes(uint32_t value)
{
    return { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) };
}

} // namespace

SequenceWriter& SequenceWriter::tracks(uint16_t mask)
{
    code_.push_back(0xFE);
    Bytes bytes = u16_bytes(mask);
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Emits nothing. Defining the same name again overwrites the earlier position, and bytes() then
// uses the last one for every reference, including those written before it.
SequenceWriter& SequenceWriter::label(const std::string& name)
{
    labels_[name] = static_cast<uint32_t>(code_.size());
    return *this;
}

// Splits the value into 7-bit groups and writes the highest group first, with bit 7 set on each
// byte except the last. 200 gives the groups 0x48 and 0x01 and is written as 81 48. The do-while
// makes 0 come out as a single 00 byte rather than as nothing.
SequenceWriter& SequenceWriter::vlq(uint32_t value)
{
    Bytes groups;
    do {
        groups.push_back(static_cast<uint8_t>(value & 0x7F));
        value >>= 7;
    } while (value != 0);
    for (size_t i = groups.size(); i-- > 0;)
        code_.push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    return *this;
}

// Reserves three bytes and remembers where they start, since the label may not be defined yet. The
// size has to be taken before the zeros go in, or bytes() would patch the wrong place.
SequenceWriter& SequenceWriter::target(const std::string& name)
{
    fixups_.push_back({ code_.size(), name });
    code_.insert(code_.end(), 3, 0);
    return *this;
}

// Writes a command: its head bytes, then its last argument or the prefixed form that replaces it.
#define KIT_SEQ_COMMAND(head, writeLast)                                                                               \
    do {                                                                                                               \
        if (pending_) {                                                                                                \
            code_.push_back(pendingArgument_[0]);                                                                      \
            code_.insert(code_.end(), (head).begin(), (head).end());                                                   \
            code_.insert(code_.end(), pendingArgument_.begin() + 1, pendingArgument_.end());                           \
            pending_ = false;                                                                                          \
        } else {                                                                                                       \
            code_.insert(code_.end(), (head).begin(), (head).end());                                                   \
            writeLast;                                                                                                 \
        }                                                                                                              \
    } while (false)

// With a prefix waiting, the length is not written: random(1, 9).note(60, 100, 4) gives A0 3C 64
// 01 00 09 00, the prefix byte first, then key and velocity, then the two bounds.
SequenceWriter& SequenceWriter::note(uint8_t key, uint8_t velocity, uint32_t length)
{
    // The mask keeps the first byte below 0x80, where the command bytes such as rest start.
    Bytes head { static_cast<uint8_t>(key & 0x7F), velocity };
    KIT_SEQ_COMMAND(head, vlq(length));
    return *this;
}

SequenceWriter& SequenceWriter::rest(uint32_t ticks)
{
    Bytes head { 0x80 };
    KIT_SEQ_COMMAND(head, vlq(ticks));
    return *this;
}

SequenceWriter& SequenceWriter::program(uint32_t number)
{
    Bytes head { 0x81 };
    KIT_SEQ_COMMAND(head, vlq(number));
    return *this;
}

// Does not take up a waiting prefix, as the slot and offset are written directly; the prefix stays
// for the next command that goes through KIT_SEQ_COMMAND. The same holds for jump() and call().
SequenceWriter& SequenceWriter::open_track(uint8_t slot, const std::string& name)
{
    code_.push_back(0x93);
    code_.push_back(slot);
    return target(name);
}

SequenceWriter& SequenceWriter::jump(const std::string& name)
{
    code_.push_back(0x94);
    return target(name);
}

SequenceWriter& SequenceWriter::call(const std::string& name)
{
    code_.push_back(0x95);
    return target(name);
}

SequenceWriter& SequenceWriter::ret()
{
    code_.push_back(0xFD);
    return *this;
}

// Being a set() command, it lets a waiting prefix stand in for the count.
SequenceWriter& SequenceWriter::loop_start(uint8_t count)
{
    return set(0xD4, count);
}

SequenceWriter& SequenceWriter::loop_end()
{
    code_.push_back(0xFC);
    return *this;
}

SequenceWriter& SequenceWriter::end()
{
    code_.push_back(0xFF);
    return *this;
}

SequenceWriter& SequenceWriter::set(uint8_t command, uint8_t value)
{
    Bytes head { command };
    KIT_SEQ_COMMAND(head, code_.push_back(value));
    return *this;
}

// The value bytes are prepared up front but written only when no prefix waits. tempo(240) ends up
// here as E1 F0 00.
SequenceWriter& SequenceWriter::set16(uint8_t command, uint16_t value)
{
    Bytes head { command };
    Bytes last = u16_bytes(value);
    KIT_SEQ_COMMAND(head, code_.insert(code_.end(), last.begin(), last.end()));
    return *this;
}

// The index belongs to the head, so a prefix replaces the value alone. Negative values keep their
// two's complement bits: var(0xB5, 16, -40) writes B5 10 D8 FF.
SequenceWriter& SequenceWriter::var(uint8_t command, uint8_t index, int16_t value)
{
    Bytes head { command, index };
    Bytes last = u16_bytes(static_cast<uint16_t>(value));
    KIT_SEQ_COMMAND(head, code_.insert(code_.end(), last.begin(), last.end()));
    return *this;
}

#undef KIT_SEQ_COMMAND

// Written at once, unlike the other two prefixes, so it stands in front of the complete next
// command, even one that also carries a random or variable argument.
SequenceWriter& SequenceWriter::if_set()
{
    code_.push_back(0xA2);
    return *this;
}

// Appends nothing to the code yet: the prefix byte and both bounds, minimum first, are held until
// a command puts its head between them. A second prefix set before that replaces the first. The
// bounds are not compared.
SequenceWriter& SequenceWriter::random(int16_t minimum, int16_t maximum)
{
    pendingArgument_ = { 0xA0 };
    Bytes low = u16_bytes(static_cast<uint16_t>(minimum));
    Bytes high = u16_bytes(static_cast<uint16_t>(maximum));
    pendingArgument_.insert(pendingArgument_.end(), low.begin(), low.end());
    pendingArgument_.insert(pendingArgument_.end(), high.begin(), high.end());
    pending_ = true;
    return *this;
}

// from_variable(16).rest(0) gives A1 80 10; the 0 passed to rest() is not written.
SequenceWriter& SequenceWriter::from_variable(uint8_t index)
{
    pendingArgument_ = { 0xA1, index };
    pending_ = true;
    return *this;
}

SequenceWriter& SequenceWriter::raw(const Bytes& bytes)
{
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    return *this;
}

// Patches a copy, so the writer is unchanged and can be extended and read again. In the "tracks"
// seed, label "b" lies after 3 + 5 + 5 + 2 + 1 = 16 bytes, so the three bytes at position 5 become
// 10 00 00. A reference to an undefined name throws, while an unused label does no harm.
Bytes SequenceWriter::bytes() const
{
    Bytes out = code_;
    for (const auto& [at, name] : fixups_) {
        auto found = labels_.find(name);
        if (found == labels_.end())
            throw std::runtime_error("sequence label not defined: " + name);
        // Low byte first, 24 bits in all; higher bits of an offset would be lost.
        out[at] = static_cast<uint8_t>(found->second);
        out[at + 1] = static_cast<uint8_t>(found->second >> 8);
        out[at + 2] = static_cast<uint8_t>(found->second >> 16);
    }
    return out;
}

SoundPackBuilder::SoundPackBuilder()
{
    // Placed before anything else so that the shared work area comes first in the image.
    memory_.place(Bytes(kSharedWorkBytes, 0));
    // A sequence of just the end command; the filler records all point at this one copy.
    silence_ = memory_.place(SequenceWriter().end().bytes());
    WaveSpec square;
    square.format = 0;
    square.loop = 1;
    // One period of the square: 32 samples of 96, then 32 of -96, which is stored as the byte
    // 0xA0.
    for (int i = 0; i < 64; i++)
        square.samples.push_back(static_cast<uint8_t>(i < 32 ? 96 : -96));
    uint32_t archive = memory_.place(WaveArchiveWriter().add(square).bytes());
    SoundBankWriter bank;
    // The bank holds the archive's address, so the archive has to be placed before the bank is
    // written.
    bank.archives[0] = archive;
    InstrumentSettings pcm;
    pcm.type = 1;
    InstrumentSettings psg;
    psg.type = 2;
    psg.wave = 4;
    bank.single(pcm).single(psg);
    bank_ = memory_.place(bank.bytes());
}

// Resolves the labels right away, so they must all be defined by now, and later changes to the
// writer do not reach the pack.
PackSound& SoundPackBuilder::sequence(uint32_t id, const SequenceWriter& code)
{
    PackSound sound;
    sound.id = id;
    sound.address = memory_.place(code.bytes());
    sound.bank = bank_;
    return add(sound);
}

// The reference points into a vector: finish the settings through it before adding another sound,
// which may move the records. Ids are not checked for duplicates.
PackSound& SoundPackBuilder::add(const PackSound& sound)
{
    sounds_.push_back(sound);
    return sounds_.back();
}

// Fills up and sorts a copy of the records, so sounds can still be added afterwards and the pack
// written again.
Bytes SoundPackBuilder::bytes() const
{
    std::vector<PackSound> records = sounds_;
    // With 2 sounds added, 361 fillers follow with ids 0x60000000 to 0x60000168. If kPackRecords
    // or more were added, none is made and the added ones are all written.
    for (uint32_t filler = 0; records.size() < kPackRecords; filler++) {
        PackSound sound;
        sound.id = kPackFillerId + filler;
        sound.address = silence_;
        sound.bank = bank_;
        records.push_back(sound);
    }
    // Needed because fillers are appended last, although added ids such as kStreamId can be
    // higher. Stable, so records with equal ids keep the order they were added in.
    std::stable_sort(
        records.begin(), records.end(), [](const PackSound& a, const PackSound& b) { return a.id < b.id; });

    Bytes image(memory_.data(memory_.base()), memory_.data(memory_.base()) + (memory_.end() - memory_.base()));
    ByteWriter out;
    out.text("KRX4").u32(kArm7SegmentBytes).u32(static_cast<uint32_t>(records.size()));
    out.u32(static_cast<uint32_t>(image.size()));
    out.bytes(segment.bytes()).bytes(volume_table());
    for (const PackSound& sound : records) {
        // Five u32 and four u8 fields make the 24 bytes of kRecordBytes; the two have to change
        // together. The stream's record gets bank 0 here whatever its bank field says.
        out.u32(sound.id).u32(sound.address).u32(sound.offset).u32(sound.id == kStreamId ? 0 : sound.bank);
        out.u32(sound.channel_mask).u8(sound.volume).u8(sound.channel_priority).u8(sound.player_priority);
        out.u8(sound.player);
    }
    static_assert(kRecordBytes == 24);
    out.bytes(image);
    return out.take();
}

// Expects the folder as the sole argument. Returns 2 for wrong usage, 1 when the folder or a file
// cannot be written and 0 on success.
int run_fuzz_seed_sequences_command(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture fuzz-seed-sequences DIR\n");
        return 2;
    }
    const std::string dir = argv[0];
    if (!platform::make_dirs(dir)) {
        std::fprintf(stderr, "fuzz-seed-sequences: cannot create %s\n", dir.c_str());
        return 1;
    }
    // The names become the file names. In "variables", the zeros given to rest() only complete the
    // calls, because the prefixes before them supply the argument.
    const std::vector<std::pair<std::string, SequenceWriter>> seeds = {
        { "notes",
            SequenceWriter().tempo(240).note(60, 100, 4).note(64, 90, 2).rest(3).program(1).note(72, 80, 8).end() },
        { "chord", SequenceWriter().set(0xC7, 0).note(48, 100, 30).note(52, 100, 30).note(55, 100, 30).rest(40).end() },
        { "tracks",
            SequenceWriter()
                .tracks(0x0006)
                .open_track(1, "b")
                .open_track(2, "c")
                .rest(20)
                .end()
                .label("b")
                .note(60, 100, 10)
                .end()
                .label("c")
                .set(0xC8, 1)
                .note(67, 100, 5)
                .note(69, 100, 5)
                .end() },
        { "loops",
            SequenceWriter()
                .loop_start(3)
                .note(60, 100, 2)
                .call("f")
                .loop_end()
                .end()
                .label("f")
                .var(0xB1, 0, 1)
                .ret() },
        { "variables",
            SequenceWriter()
                .var(0xB0, 16, 5)
                .var(0xB5, 16, -40)
                .var(0xB9, 16, 0)
                .if_set()
                .rest(5)
                .random(1, 9)
                .rest(0)
                .from_variable(16)
                .rest(0)
                .end() },
        { "settings",
            SequenceWriter()
                .set(0xC0, 20)
                .set(0xC5, 12)
                .set(0xC4, 100)
                .set(0xC9, 50)
                .set(0xCF, 10)
                .set16(0xE3, 0xFF00)
                .set(0xCA, 40)
                .set16(0xE0, 3)
                .set(0xD7, 2)
                .note(60, 100, 6)
                .end() },
        { "endless", SequenceWriter().label("a").note(60, 100, 1).jump("a") },
    };
    // Stops at the first failure; files already written stay in the folder.
    for (const auto& [name, code] : seeds) {
        if (!write_file(dir + "/" + name + ".bin", code.bytes())) {
            std::fprintf(stderr, "fuzz-seed-sequences: cannot write %s/%s.bin\n", dir.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace kit
