/*
 * Produces LZ77 streams for tests in two ways: by compressing whole inputs, with results
 * remembered for the life of the process, and by passing hand-chosen tokens to Lz77TokenWriter.
 * Seeded generators supply the inputs to compress. The lz77 command packs one file, and the seed
 * command combines both ways to write valid and damaged streams. The table of remembered streams
 * is the only state shared between calls, and a mutex guards it.
 */
#include "tools/fixture_kit/lz77_writer.h"

#include "platform/fs.h"
#include "tools/fixture_kit/sample_random.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kit {

namespace {

// Appends whole words until the size is reached; the inner bound cuts the last word, so the result
// is exactly `size` bytes.
Bytes text_sample(size_t size, SampleRandom& random)
{
    static const char* const kWords[] = { "tank ", "infantry ", "recon ", "artillery ", "the ", "moves ", "attacks ",
        "to ", "city ", "base ", "forest ", "river ", "day ", "captures ", "\n" };
    Bytes out;
    while (out.size() < size) {
        const char* word = kWords[random.below(sizeof kWords / sizeof kWords[0])];
        for (const char* c = word; *c != '\0' && out.size() < size; ++c)
            out.push_back(static_cast<uint8_t>(*c));
    }
    return out;
}

// Each round draws a pattern of 1 to 15 bytes and writes it 2 to 13 times, so 5 bytes repeated 3
// times give 15. A match can then be longer than its distance, which makes the back-reference
// overlap its own output. The size check may cut the last pattern anywhere.
Bytes periodic_sample(size_t size, SampleRandom& random)
{
    Bytes out;
    while (out.size() < size) {
        const uint32_t period = 1 + random.below(15);
        const uint32_t repeats = 2 + random.below(12);
        Bytes pattern;
        for (uint32_t i = 0; i < period; ++i)
            pattern.push_back(static_cast<uint8_t>(random.next()));
        for (uint32_t r = 0; r < repeats; ++r)
            for (uint8_t byte : pattern)
                if (out.size() < size)
                    out.push_back(byte);
    }
    return out;
}

Bytes map_sample(size_t size, SampleRandom& random)
{
    Bytes out;
    // There is no room for the two header bytes, and size - 2 below would wrap around.
    if (size < 2) {
        out.resize(size, 1);
        return out;
    }
    const size_t cells = (size - 2) / 2;
    // Up to 40 cells make a single row. Beyond that the width stays 40: 1,202 bytes give 600
    // cells, hence 40 x 15. The height is capped at 255 to fit its byte; cells past 40 x 255 are
    // still written after the map that the header describes.
    const uint32_t width = static_cast<uint32_t>(std::clamp<size_t>(cells, 1, 40));
    const uint32_t height = static_cast<uint32_t>(std::min<size_t>(cells / width, 255));
    std::vector<uint16_t> codes(cells, 1); // plain
    // Patches of forest, mountain, sea and city codes, then a few roads across.
    for (uint32_t patch = 0; patch < 4 + cells / 40; ++patch) {
        const uint16_t code = static_cast<uint16_t>(2 + random.below(60));
        const size_t at = random.below(static_cast<uint32_t>(cells));
        const uint32_t w = 1 + random.below(5);
        const uint32_t h = 1 + random.below(4);
        // Cells are indexed linearly, so a patch that crosses the right edge continues at the left
        // of the next row; the test only stops it at the end of the array.
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (size_t cell = at + y * width + x; cell < cells)
                    codes[cell] = code;
    }
    // Roads come after the patches and overwrite them. 600 cells get 3 roads, each a full row of
    // codes 0x100 to 0x103.
    for (uint32_t road = 0; road < 1 + cells / 300; ++road) {
        const size_t row = random.below(std::max<uint32_t>(height, 1));
        for (uint32_t x = 0; x < width; ++x)
            if (size_t cell = row * width + x; cell < cells)
                codes[cell] = static_cast<uint16_t>(0x100 + random.below(4));
    }
    ByteWriter writer;
    writer.u8(width).u8(height);
    for (uint16_t code : codes)
        writer.u16(code);
    // An odd size leaves one byte after the last u16 code; this brings the result to exactly
    // `size`.
    writer.fill(size - writer.size());
    return writer.take();
}

} // namespace

Lz77Writer::Lz77Writer(uint32_t declared_size, uint8_t type)
    : tokens_(declared_size, type)
{
}

Lz77Writer& Lz77Writer::literal(uint8_t byte)
{
    tokens_.literal(byte);
    return *this;
}

Lz77Writer& Lz77Writer::literals(const std::string& ascii)
{
    for (char c : ascii)
        tokens_.literal(static_cast<uint8_t>(c));
    return *this;
}

Lz77Writer& Lz77Writer::literals(const Bytes& bytes)
{
    for (uint8_t byte : bytes)
        tokens_.literal(byte);
    return *this;
}

Lz77Writer& Lz77Writer::reference(uint32_t displacement, uint32_t length)
{
    tokens_.reference(displacement, length);
    return *this;
}

Lz77Writer& Lz77Writer::set_unused_flags()
{
    tokens_.set_unused_flags();
    return *this;
}

Lz77Writer& Lz77Writer::trailer(const Bytes& bytes)
{
    tokens_.append(bytes.data(), bytes.size());
    return *this;
}

namespace {

// Streams the kit has compressed in this process, by content. Test fixtures write their folders anew for each case,
// so the same pictures are compressed thousands of times in one test program; each content is compressed once.
// Pictures above kLz77MemoMaxInput and anything once the memo holds kLz77MemoMaxTotal bytes are compressed each time.
constexpr size_t kLz77MemoMaxInput = size_t { 1 } << 20;
constexpr size_t kLz77MemoMaxTotal = size_t { 64 } << 20;

// Hold `guard` for any access to `packed` or `total`. The key is the full input rather than a
// hash, so different inputs can't be mistaken for each other.
struct Lz77Memo {
    std::mutex guard;
    std::unordered_map<std::string, Bytes> packed;
    size_t total = 0;
};

Lz77Memo& lz77_memo()
{
    static Lz77Memo memo;
    return memo;
}

} // namespace

// The lock is released while compressing, so a long job doesn't hold up other threads. Two threads
// may therefore compress the same new content at once; emplace then keeps the entry already there.
Bytes lz77_compress(const Bytes& data)
{
    // Tested before the key is built, so a large input isn't copied just to be looked up.
    if (data.size() > kLz77MemoMaxInput)
        return port_lz77_compress(data.data(), data.size());
    std::string key(reinterpret_cast<const char*>(data.data()), data.size());
    Lz77Memo& memo = lz77_memo();
    {
        // The stream is copied into the return value before this lock is released, so another
        // thread's insertion can't disturb the copy.
        std::lock_guard<std::mutex> lock(memo.guard);
        auto found = memo.packed.find(key);
        if (found != memo.packed.end())
            return found->second;
    }
    Bytes packed = port_lz77_compress(data.data(), data.size());
    std::lock_guard<std::mutex> lock(memo.guard);
    if (memo.total + key.size() + packed.size() <= kLz77MemoMaxTotal) {
        // Sizes are added before the key is moved away, since its size can't be relied on
        // afterwards.
        memo.total += key.size() + packed.size();
        memo.packed.emplace(std::move(key), packed);
    }
    return packed;
}

Bytes lz77_sample(Lz77Sample kind, size_t size, uint64_t seed)
{
    // The random kinds draw from this one sequence, so adding or reordering draws in a generator
    // changes the bytes that a given seed yields.
    SampleRandom random { seed };
    switch (kind) {
    // The byte lies in 0x40..0x7F: seed 1 gives 0x41, and so does seed 65.
    case Lz77Sample::Run: return Bytes(size, static_cast<uint8_t>(0x40 + seed % 64));
    case Lz77Sample::Random: {
        Bytes out(size);
        for (uint8_t& byte : out)
            byte = static_cast<uint8_t>(random.next() >> 56);
        return out;
    }
    case Lz77Sample::Text: return text_sample(size, random);
    case Lz77Sample::Periodic: return periodic_sample(size, random);
    case Lz77Sample::MapTiles: return map_sample(size, random);
    }
    // Reached only by a value outside the enumerators, as every case returns.
    throw std::invalid_argument("lz77_sample: unknown kind");
}

int run_lz77_command(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kest_fixture lz77 IN OUT\n");
        return 2;
    }
    if (!platform::file_exists(argv[0])) {
        std::fprintf(stderr, "lz77: cannot read %s\n", argv[0]);
        return 1;
    }
    const Bytes raw = read_file(argv[0]);
    // Checked here so that an oversized file ends with a message and exit code 1 instead of the
    // std::length_error of lz77_compress.
    if (raw.size() > kLz77MaxDeclaredSize) {
        std::fprintf(stderr, "lz77: %s holds %zu bytes; a stream holds at most 16777215\n", argv[0], raw.size());
        return 1;
    }
    if (!write_file(argv[1], lz77_compress(raw))) {
        std::fprintf(stderr, "lz77: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

int run_fuzz_seed_lz77_command(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "usage: kest_fixture fuzz-seed-lz77 DIR\n");
        return 2;
    }
    const std::string dir = argv[0];
    if (!platform::make_dirs(dir)) {
        std::fprintf(stderr, "fuzz-seed-lz77: cannot create %s\n", dir.c_str());
        return 1;
    }
    // The damaged entries each break one rule: "reference-too-far" goes 3 back with 2 bytes
    // written, and "run-past-size" makes 2 + 4 = 6 bytes where 5 are declared. "ends-mid-group" is
    // valid: its three tokens make the declared 6 bytes, and only spare flag bits are set.
    std::vector<std::pair<std::string, Bytes>> seeds = {
        { "empty", lz77_compress({}) },
        { "letters", Lz77Writer(5).literals("ABCDE").take() },
        { "run", lz77_compress(lz77_sample(Lz77Sample::Run, 300, 1)) },
        { "text", lz77_compress(lz77_sample(Lz77Sample::Text, 1500, 2)) },
        { "periodic", lz77_compress(lz77_sample(Lz77Sample::Periodic, 800, 3)) },
        { "random", lz77_compress(lz77_sample(Lz77Sample::Random, 200, 4)) },
        { "map", lz77_compress(lz77_sample(Lz77Sample::MapTiles, 2 + 2 * 30 * 20, 5)) },
        { "ends-mid-group", Lz77Writer(6).literals("AB").reference(2, 4).set_unused_flags().take() },
        { "wrong-type", Lz77Writer(5, 0x11).literals("ABCDE").take() },
        { "reference-first", Lz77Writer(4).reference(1, 4).take() },
        { "reference-too-far", Lz77Writer(8).literals("AB").reference(3, 6).take() },
        { "run-past-size", Lz77Writer(5).literals("AB").reference(2, 4).take() },
        { "declared-too-large", Lz77Writer(0xFFFFFF).literals("ABCDEFGHIJ").take() },
    };
    Bytes truncated = lz77_compress(lz77_sample(Lz77Sample::Text, 600, 6));
    // Halves the stream but keeps its header, which still declares 600 bytes. This is a copy, so
    // the remembered stream stays whole.
    truncated.resize(truncated.size() / 2);
    seeds.emplace_back("truncated", truncated);
    // Stops at the first failed write; seeds already written stay in the folder.
    for (const auto& [name, bytes] : seeds) {
        if (!write_file(dir + "/" + name + ".lz", bytes)) {
            std::fprintf(stderr, "fuzz-seed-lz77: cannot write %s/%s.lz\n", dir.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace kit
