/*
 * Expands LZ77 streams with a single decoding loop that three entrances share. port_lz77 adds null
 * checks and folds each refusal into -1; Unpack_Lz77ByHalfwords takes both bounds from the memory
 * registry and goes through port_lz77; unpack_with_length sizes a vector from the header and turns
 * refusals into exceptions. The first two refuse a run that passes the declared size, while the
 * vector one cuts it short. Nothing is kept between calls.
 */
#include "game/shell/runtime/lz77.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/memory.h"

#include <cstring>
#include <stdexcept>

namespace {

// The shortest run of a back-reference: its four length bits count from 3.
constexpr uint64_t kMinRun = 3;
// The fault of every refused map decompression.
constexpr const char* kMapDecompressionFault = "unregistered or invalid native map decompression";

} // namespace

Lz77Refusal port_lz77_decode(const uint8_t* source, uint64_t source_length, uint8_t* destination,
    uint64_t destination_capacity, Lz77Overrun overrun, uint64_t* bytes_written, uint64_t* bytes_consumed)
{
    *bytes_written = 0;
    *bytes_consumed = 0;
    // The length test comes first because the header bytes are read without further checks.
    if (source_length < kLz77HeaderSize || source[0] != kLz77Type)
        return Lz77Refusal::NotLz77;
    const uint64_t declared = static_cast<uint64_t>(source[1]) | static_cast<uint64_t>(source[2]) << 8
        | static_cast<uint64_t>(source[3]) << 16;
    // Checked once here; the loop then bounds its writes by the declared size alone.
    if (declared > destination_capacity)
        return Lz77Refusal::TooLarge;

    uint64_t position = kLz77HeaderSize;
    uint64_t written = 0;
    // A declared size of 0 skips the loop and succeeds with only the 4 header bytes consumed.
    while (written < declared) {
        if (position >= source_length)
            return Lz77Refusal::Truncated;
        const uint8_t flags = source[position++];
        for (uint32_t bit = 0x80; bit != 0; bit >>= 1) {
            if ((flags & bit) == 0) {
                if (position >= source_length)
                    return Lz77Refusal::Truncated;
                destination[written++] = source[position++];
            } else {
                // position never passes source_length, so this unsigned subtraction cannot wrap.
                if (source_length - position < 2)
                    return Lz77Refusal::Truncated;
                const uint8_t b0 = source[position];
                const uint8_t b1 = source[position + 1];
                position += 2;
                // For b0 = 0x31 and b1 = 0x02 the displacement is 0x102 + 1 = 259 and the run 3 +
                // 3 = 6. Displacements span 1 to 4096 and runs 3 to 18.
                const uint64_t displacement = (static_cast<uint64_t>(b0 & 0x0F) << 8 | b1) + 1;
                uint64_t run = static_cast<uint64_t>(b0 >> 4) + kMinRun;
                if (displacement > written)
                    return Lz77Refusal::BadDistance;
                // At least one byte is still due here, so a shortened run is never empty: with 10
                // declared, 8 written and a run of 5, CutShort copies 2.
                if (run > declared - written) {
                    if (overrun == Lz77Overrun::Refuse)
                        return Lz77Refusal::RunPastSize;
                    run = declared - written;
                }
                uint8_t* out = destination + written;
                const uint8_t* from = out - displacement;
                // Tested after any shortening, since memcpy must not get overlapping ranges. With
                // "AB" just written, displacement 2 and run 5, the loop below yields "ABABA".
                if (displacement >= run) {
                    // The source bytes lie wholly before the run: one block copy equals the byte-by-byte copy.
                    std::memcpy(out, from, run);
                } else {
                    // Overlapping: each byte may be one this run has just written, so the pattern repeats.
                    for (uint64_t i = 0; i < run; ++i)
                        out[i] = from[i];
                }
                written += run;
            }
            // Leaves the flag bits that remain in the last group unused; going on would read
            // tokens past the end of the data and write beyond the declared size.
            if (written == declared)
                break;
        }
    }
    *bytes_written = written;
    *bytes_consumed = position;
    return Lz77Refusal::None;
}

int port_lz77(const uint8_t* source, uint64_t source_length, uint8_t* destination, uint64_t destination_capacity,
    uint64_t* bytes_written, uint64_t* bytes_consumed)
{
    // Must precede the decoder, which writes through both output pointers at once.
    if (source == nullptr || destination == nullptr || bytes_written == nullptr || bytes_consumed == nullptr)
        return -1;
    const Lz77Refusal refusal = port_lz77_decode(
        source, source_length, destination, destination_capacity, Lz77Overrun::Refuse, bytes_written, bytes_consumed);
    if (refusal == Lz77Refusal::None)
        return 0;
    *bytes_written = 0;
    *bytes_consumed = 0;
    return -1;
}

namespace native_lz77 {

Unpacked unpack_with_length(const uint8_t* data, uint64_t size)
{
    if (size < kLz77HeaderSize || data[0] != kLz77Type)
        throw std::runtime_error("Expected Ganwell LZ77 data");
    // The size is read here as well because the vector has to exist before decoding starts.
    const uint64_t declared
        = static_cast<uint64_t>(data[1]) | static_cast<uint64_t>(data[2]) << 8 | static_cast<uint64_t>(data[3]) << 16;
    Unpacked out { std::vector<uint8_t>(declared), 0 };
    uint64_t written = 0;
    // A declared size of 0 leaves the vector without storage; the decoder then writes nothing.
    uint8_t none = 0;
    // Passing the declared size as the capacity rules out TooLarge, and CutShort rules out
    // RunPastSize.
    switch (port_lz77_decode(data, size, declared == 0 ? &none : out.bytes.data(), declared, Lz77Overrun::CutShort,
        &written, &out.consumed)) {
    case Lz77Refusal::None: return out;
    case Lz77Refusal::BadDistance: throw std::runtime_error("Invalid LZ77 distance");
    case Lz77Refusal::Truncated: throw std::runtime_error("LZ77 data ends before its declared size");
    case Lz77Refusal::NotLz77:
    case Lz77Refusal::TooLarge:
    case Lz77Refusal::RunPastSize: break;
    }
    throw std::runtime_error("Expected Ganwell LZ77 data");
}

std::vector<uint8_t> unpack(const uint8_t* data, uint64_t size)
{
    return unpack_with_length(data, size).bytes;
}

} // namespace native_lz77

int Unpack_Lz77ByHalfwords(const void* source, void* destination)
{
    // This is an upper bound on the input, not the stream's own length; the decoder stops by
    // itself once the output is complete.
    const uint64_t available = port_memory_blob_length_from(source);
    if (available == 0) {
        port_diagnostic("Unpack_Lz77ByHalfwords: source %p lies in no registered blob", source);
        port_task_fault("%s", kMapDecompressionFault);
        return 0;
    }
    const uint64_t capacity = port_memory_block_size_at(destination);
    if (capacity == 0) {
        port_diagnostic("Unpack_Lz77ByHalfwords: destination %p is not a native allocation", destination);
        port_task_fault("%s", kMapDecompressionFault);
        return 0;
    }
    uint64_t written = 0;
    uint64_t consumed = 0;
    // Decoding writes straight into the destination block, so a refusal can leave it partly
    // overwritten.
    if (port_lz77(static_cast<const uint8_t*>(source), available, static_cast<uint8_t*>(destination), capacity,
            &written, &consumed)
        != 0) {
        port_diagnostic("Unpack_Lz77ByHalfwords: decoder refused the stream (%llu of %llu source bytes read, %llu of "
                        "%llu destination bytes written)",
            static_cast<unsigned long long>(consumed), static_cast<unsigned long long>(available),
            static_cast<unsigned long long>(written), static_cast<unsigned long long>(capacity));
        port_task_fault("%s", kMapDecompressionFault);
        return 0;
    }
    return 1;
}
