/*
 * Parses an SDAT sound archive into per-kind entry tables and a list of its files.
 * read_sound_archive checks the header and the four blocks, then reads the INFO lists and the FAT.
 * Reads from the input go through sound_slice, which throws SetupError when a range leaves its
 * view. The files are views into the caller's bytes, not copies, so those bytes must outlive the
 * archive.
 */
#include "setup_worker/sound_archive.h"

#include "setup_worker/setup_error.h"

#include <cstring>
#include <string>

namespace setup {

namespace {

constexpr uint32_t kSdatHeaderBytes = 64;
constexpr uint32_t kSdatBlockCount = 4;
constexpr uint32_t kSdatBlockTable = 16;
constexpr uint32_t kSdatFatCount = 8;
constexpr uint32_t kSdatFatEntries = 12;
constexpr uint32_t kSdatFatEntryBytes = 16;
constexpr uint32_t kSdatInfoKinds = 8;
constexpr uint32_t kSdatKindListBytes = 4;
// The INFO kinds in their order: seq, seqarc, bank, wavearc, player, group, player2, strm.
enum SdatKind : uint32_t {
    // The values index the table of list offsets in INFO, so their order is part of the format:
    // kSdatBank is 2 and its list offset lies at 8 + 2 * 4 = 16.
    kSdatSeq,
    kSdatSeqArc,
    kSdatBank,
    kSdatWaveArc,
    kSdatPlayer,
    kSdatGroup,
    kSdatPlayer2,
    kSdatStrm
};
// Bytes of the entries read per kind.
constexpr uint32_t kSdatSeqBytes = 12;
constexpr uint32_t kSdatBankBytes = 12;
constexpr uint32_t kSdatPlayerBytes = 8;
constexpr uint32_t kSdatStrmBytes = 12;
// Keeps the low 24 bits of a wave archive's word: 0x01000005 gives file 5.
constexpr uint32_t kSdatFileIdMask = 0x00FFFFFF;

[[noreturn]] void sdat_damaged()
{
    throw SetupError("");
}

uint16_t sdat_u16(native_rom::ByteView bytes, uint64_t offset)
{
    native_rom::ByteView at = sound_slice(bytes, offset, 2);
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

void sdat_tag(native_rom::ByteView bytes, const char* tag)
{
    if (std::memcmp(sound_slice(bytes, 0, 4).data(), tag, 4) != 0)
        sdat_damaged();
}

// The entries of one kind: `entry_bytes` bytes at each present entry's offset (from the start of INFO).
std::vector<std::optional<native_rom::ByteView>> sdat_entries(
    native_rom::ByteView info, uint32_t kind, uint32_t entry_bytes)
{
    const uint32_t list = sound_u32(info, 8 + static_cast<uint64_t>(kind) * kSdatKindListBytes);
    const uint32_t count = sound_u32(info, list);
    // Proves that the whole offset table fits before anything is reserved, so a damaged count
    // throws here instead of asking for a huge allocation.
    sound_slice(info, static_cast<uint64_t>(list) + 4, static_cast<uint64_t>(count) * 4);
    std::vector<std::optional<native_rom::ByteView>> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = sound_u32(info, static_cast<uint64_t>(list) + 4 + static_cast<uint64_t>(i) * 4);
        // A zero offset marks an unused number. It still takes a place in the result, so that an
        // entry's position remains its id.
        if (offset == 0)
            entries.emplace_back();
        else
            entries.emplace_back(sound_slice(info, offset, entry_bytes));
    }
    return entries;
}

// Runs `read` on present entries only and keeps the empty ones in place, so ids still match
// positions. `read` may index its view directly as long as it stays below entry_bytes.
template <typename T, typename Read>
std::vector<std::optional<T>> sdat_read_kind(native_rom::ByteView info, uint32_t kind, uint32_t entry_bytes, Read read)
{
    std::vector<std::optional<T>> out;
    for (const std::optional<native_rom::ByteView>& entry : sdat_entries(info, kind, entry_bytes))
        out.push_back(entry ? std::optional<T>(read(*entry)) : std::nullopt);
    return out;
}

} // namespace

native_rom::ByteView sound_slice(native_rom::ByteView bytes, uint64_t offset, uint64_t size)
{
    // Written as a subtraction so that no sum can overflow, and the offset is tested first so that
    // the subtraction cannot wrap. With 100 bytes, offset 90 and size 20 fail because 20 > 10;
    // offset 100 with size 0 passes.
    if (offset > bytes.size() || size > bytes.size() - offset)
        sdat_damaged();
    return bytes.subspan(static_cast<size_t>(offset), static_cast<size_t>(size));
}

uint32_t sound_u32(native_rom::ByteView bytes, uint64_t offset)
{
    native_rom::ByteView at = sound_slice(bytes, offset, 4);
    // Each byte is widened before its shift, since shifting a promoted int by 24 could reach the
    // sign bit.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16
        | static_cast<uint32_t>(at[3]) << 24;
}

native_rom::ByteView SoundArchive::file(uint32_t id) const
{
    // An id past the FAT's entries throws, so callers can pass ids from the INFO entries
    // unchecked.
    if (id >= files.size())
        sdat_damaged();
    return files[id];
}

SoundArchive read_sound_archive(native_rom::ByteView bytes)
{
    sdat_tag(bytes, "SDAT");
    // The stored length must equal the number of bytes given, so both a cut-off archive and one
    // with trailing bytes are refused.
    if (sdat_u16(bytes, 4) != 0xFEFF || sdat_u16(bytes, 6) != 0x0100 || sound_u32(bytes, 8) != bytes.size()
        || sdat_u16(bytes, 12) != kSdatHeaderBytes || sdat_u16(bytes, 14) != kSdatBlockCount)
        sdat_damaged();
    native_rom::ByteView blocks[kSdatBlockCount];
    const char* const kTags[kSdatBlockCount] = { "SYMB", "INFO", "FAT ", "FILE" };
    // The blocks are expected in exactly this order, each as an offset from the start of the
    // archive and a size. For b = 2 these lie at 32 and 36. SYMB and FILE are checked for range
    // and tag only.
    for (uint32_t b = 0; b < kSdatBlockCount; ++b) {
        const uint32_t offset = sound_u32(bytes, kSdatBlockTable + b * 8);
        const uint32_t size = sound_u32(bytes, kSdatBlockTable + b * 8 + 4);
        blocks[b] = sound_slice(bytes, offset, size);
        sdat_tag(blocks[b], kTags[b]);
    }
    const native_rom::ByteView info = blocks[1];
    const native_rom::ByteView fat = blocks[2];
    sound_slice(info, 8, static_cast<uint64_t>(kSdatInfoKinds) * kSdatKindListBytes);

    SoundArchive archive;
    archive.sequences = sdat_read_kind<SdatSequence>(info, kSdatSeq, kSdatSeqBytes, [](native_rom::ByteView e) {
        return SdatSequence { sound_u32(e, 0), sdat_u16(e, 4), e[6], e[7], e[8], e[9] };
    });
    archive.sequence_archives
        = sdat_read_kind<uint32_t>(info, kSdatSeqArc, 4, [](native_rom::ByteView e) { return sound_u32(e, 0); });
    archive.banks = sdat_read_kind<SdatBank>(info, kSdatBank, kSdatBankBytes, [](native_rom::ByteView e) {
        return SdatBank { sound_u32(e, 0), { sdat_u16(e, 4), sdat_u16(e, 6), sdat_u16(e, 8), sdat_u16(e, 10) } };
    });
    archive.wave_archives = sdat_read_kind<uint32_t>(
        info, kSdatWaveArc, 4, [](native_rom::ByteView e) { return sound_u32(e, 0) & kSdatFileIdMask; });
    archive.player_channel_masks = sdat_read_kind<uint16_t>(
        info, kSdatPlayer, kSdatPlayerBytes, [](native_rom::ByteView e) { return sdat_u16(e, 2); });
    // An archive with any group entries is refused, as the result has no place for them.
    if (sound_u32(info, sound_u32(info, 8 + kSdatGroup * kSdatKindListBytes)) != 0)
        sdat_damaged();
    // The result is dropped: the call only checks that the list and its entry offsets lie inside
    // INFO.
    sdat_entries(info, kSdatPlayer2, 0);
    archive.streams = sdat_read_kind<SdatStream>(info, kSdatStrm, kSdatStrmBytes, [](native_rom::ByteView e) {
        return SdatStream { sound_u32(e, 0), e[4], e[5] };
    });

    const uint32_t file_count = sound_u32(fat, kSdatFatCount);
    // As with the INFO lists, the table must fit before its count is used to reserve memory.
    sound_slice(fat, kSdatFatEntries, static_cast<uint64_t>(file_count) * kSdatFatEntryBytes);
    archive.files.reserve(file_count);
    for (uint32_t i = 0; i < file_count; ++i) {
        const uint64_t entry = kSdatFatEntries + static_cast<uint64_t>(i) * kSdatFatEntryBytes;
        // File offsets count from the start of the archive, not of the FILE block, hence the slice
        // of `bytes`. For i = 2 the entry is at 12 + 2 * 16 = 44, with the offset there and the
        // size at 48.
        archive.files.push_back(sound_slice(bytes, sound_u32(fat, entry), sound_u32(fat, entry + 4)));
    }
    return archive;
}

} // namespace setup
