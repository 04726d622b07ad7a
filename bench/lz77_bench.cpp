// Decoding speed of port_lz77: one map-sized stream (what Unpack_Lz77ByHalfwords decodes per battle) and a large
// mixed stream (tile graphics and text of a screen's worth of assets). Reported as decoded megabytes per second.
#include "game/shell/runtime/lz77.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/lz77_writer.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace {

struct Stream {
    kit::Bytes raw;
    kit::Bytes packed;
};

Stream map_stream()
{
    // The largest map: width x height = 1288 cells of two bytes after the two size bytes.
    Stream s;
    s.raw = kit::lz77_sample(kit::Lz77Sample::MapTiles, 2 + 2 * 1288, 1);
    s.packed = kit::lz77_compress(s.raw);
    return s;
}

Stream large_stream()
{
    // 4 MiB: a mix of the sample kinds in 64 KiB pieces.
    const kit::Lz77Sample kinds[] = { kit::Lz77Sample::MapTiles, kit::Lz77Sample::Text, kit::Lz77Sample::Periodic,
        kit::Lz77Sample::Random, kit::Lz77Sample::Run };
    Stream s;
    for (uint64_t piece = 0; piece < 64; ++piece) {
        const kit::Bytes part = kit::lz77_sample(kinds[piece % 5], 64 * 1024, piece);
        s.raw.insert(s.raw.end(), part.begin(), part.end());
    }
    s.packed = kit::lz77_compress(s.raw);
    return s;
}

void decode(benchmark::State& state, const Stream& s)
{
    kit::Bytes out(s.raw.size());
    for (auto _ : state) {
        uint64_t written = 0;
        uint64_t consumed = 0;
        const int result = port_lz77(s.packed.data(), s.packed.size(), out.data(), out.size(), &written, &consumed);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(out.data());
        if (result != 0 || written != s.raw.size()) {
            state.SkipWithError("the stream did not decode");
            return;
        }
    }
    const double bytes = static_cast<double>(s.raw.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.raw.size()));
    state.counters["decoded_MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio"] = static_cast<double>(s.packed.size()) / bytes;
}

void BM_Lz77DecodeMap(benchmark::State& state)
{
    static const Stream s = map_stream();
    decode(state, s);
}

void BM_Lz77DecodeLarge(benchmark::State& state)
{
    static const Stream s = large_stream();
    decode(state, s);
}

} // namespace

BENCHMARK(BM_Lz77DecodeMap);
BENCHMARK(BM_Lz77DecodeLarge);
