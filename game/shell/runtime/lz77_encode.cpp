/*
 * Compresses a byte buffer into a four-byte header followed by groups of one flag byte and up to
 * eight tokens. The compressor looks up earlier places with the same three-byte hash, takes the
 * longest match it finds and hands the writer either a reference or a literal. The writer reserves
 * each flag byte before its tokens and fills in the bits as they arrive, so tokens must be written
 * in stream order.
 */
#include "game/shell/runtime/lz77_encode.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Back-references repeat 3..18 bytes from at most 4096 bytes back.
constexpr uint32_t kLz77EncodeMinRun = 3;
constexpr uint32_t kLz77EncodeMaxRun = 18;
constexpr uint32_t kLz77EncodeWindow = 4096;
// How many earlier places with the same three bytes the compressor tries per position.
constexpr uint32_t kLz77ChainDepth = 256;
// Bits of the three-byte hash that heads the chains.
constexpr uint32_t kLz77HashBits = 14;

// Reads three bytes, so callers first check that at + 3 stays within the input. Colliding keys
// cost only time, because matches are compared byte by byte.
uint32_t lz77_hash3(const uint8_t* data, size_t at)
{
    const uint32_t key
        = static_cast<uint32_t>(data[at]) << 16 | static_cast<uint32_t>(data[at + 1]) << 8 | data[at + 2];
    return (key * 2654435761u) >> (32 - kLz77HashBits);
}

} // namespace

Lz77TokenWriter::Lz77TokenWriter(uint32_t declared_size, uint8_t type)
{
    if (declared_size > kLz77MaxDeclaredSize)
        throw std::length_error("LZ77 stream: declared size " + std::to_string(declared_size) + " above 0xFFFFFF");
    data_ = { type, static_cast<uint8_t>(declared_size), static_cast<uint8_t>(declared_size >> 8),
        static_cast<uint8_t>(declared_size >> 16) };
}

uint8_t Lz77TokenWriter::next_token_bit()
{
    // The count starts at 8, so the first token opens a group, and no empty flag byte trails a
    // full one. The flag byte is kept as an offset because push_back may move the buffer.
    if (tokens_in_group_ == 8) {
        flags_at_ = data_.size();
        data_.push_back(0);
        tokens_in_group_ = 0;
    }
    return static_cast<uint8_t>(0x80u >> tokens_in_group_++);
}

void Lz77TokenWriter::literal(uint8_t byte)
{
    // The returned bit is dropped since a clear flag marks a literal; the call still uses up the
    // token's slot.
    next_token_bit();
    data_.push_back(byte);
}

void Lz77TokenWriter::reference(uint32_t displacement, uint32_t length)
{
    if (displacement < 1 || displacement > kLz77EncodeWindow || length < kLz77EncodeMinRun
        || length > kLz77EncodeMaxRun)
        throw std::invalid_argument("LZ77 stream: reference " + std::to_string(displacement) + "/"
            + std::to_string(length) + " cannot be encoded");
    const uint8_t bit = next_token_bit();
    data_[flags_at_] |= bit;
    const uint32_t distance = displacement - 1;
    // Displacement 300 with length 5 gives distance 299 (0x12B) and stores 0x21, 0x2B.
    data_.push_back(static_cast<uint8_t>((length - kLz77EncodeMinRun) << 4 | distance >> 8));
    data_.push_back(static_cast<uint8_t>(distance));
}

void Lz77TokenWriter::set_unused_flags()
{
    // After three tokens the mask is 0x1F, the five free low bits.
    if (tokens_in_group_ < 8)
        data_[flags_at_] |= static_cast<uint8_t>(0xFFu >> tokens_in_group_);
}

void Lz77TokenWriter::append(const uint8_t* bytes, size_t count)
{
    data_.insert(data_.end(), bytes, bytes + count);
}

std::vector<uint8_t> port_lz77_compress(const uint8_t* data, size_t size)
{
    if (size > kLz77MaxDeclaredSize)
        throw std::length_error("LZ77 compression: " + std::to_string(size) + " bytes, at most 0xFFFFFF");
    Lz77TokenWriter out(static_cast<uint32_t>(size));
    // Newest position of each three-byte hash, and per position (modulo the window) the one before it.
    std::vector<int64_t> head(size_t { 1 } << kLz77HashBits, -1);
    std::vector<int64_t> previous(kLz77EncodeWindow, -1);
    auto insert = [&](size_t at) {
        if (at + kLz77EncodeMinRun > size)
            return;
        const uint32_t h = lz77_hash3(data, at);
        // This overwrites the slot of position at - 4096, so a position is inserted only after its
        // own search; otherwise the farthest allowed match would lose its link.
        previous[at % kLz77EncodeWindow] = head[h];
        head[h] = static_cast<int64_t>(at);
    };

    size_t at = 0;
    while (at < size) {
        size_t bestLength = 0;
        size_t bestDistance = 0;
        if (at + kLz77EncodeMinRun <= size) {
            const size_t limit = std::min<size_t>(kLz77EncodeMaxRun, size - at);
            int64_t candidate = head[lz77_hash3(data, at)];
            for (uint32_t depth = 0; candidate >= 0 && depth < kLz77ChainDepth; ++depth) {
                const auto from = static_cast<size_t>(candidate);
                // Chains run from newer to older positions, so all later candidates would be too
                // far as well.
                if (at - from > kLz77EncodeWindow)
                    break;
                size_t length = 0;
                // The source may overlap the bytes being matched: both are read from the input.
                while (length < limit && data[from + length] == data[at + length])
                    ++length;
                // Strictly greater keeps the nearest of equally long matches.
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = at - from;
                    if (length == limit)
                        break;
                }
                const int64_t next = previous[from % kLz77EncodeWindow];
                if (next >= candidate)
                    break;
                candidate = next;
            }
        }
        // Six equal bytes become one literal, then a reference with distance 1 and length 5.
        if (bestLength >= kLz77EncodeMinRun) {
            out.reference(static_cast<uint32_t>(bestDistance), static_cast<uint32_t>(bestLength));
            // Covered positions are inserted too, so later matches can start inside this run.
            for (size_t i = 0; i < bestLength; ++i)
                insert(at + i);
            at += bestLength;
        } else {
            out.literal(data[at]);
            insert(at);
            ++at;
        }
    }
    return out.take();
}
