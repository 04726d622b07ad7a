// One whole battle frame as the game program makes it, without presenting: a 40 x 32 battle of the kit's rules data
// with 60 units of two armies, every hook bound as the program binds it. The frame is the lower screen (map
// renderer, cursor, field HUD and menu), the screen composition (present_frame: the upper screen's battle panel and
// the hand-over of both screens, with a window layer that takes the screens and shows nothing) and one 60 Hz frame
// of sound (546 stereo frames of the driver with 16 channels busy and the stream playing). Goal: under 1 ms of CPU.
//
// The parts are timed apart as well, adding up to the whole: BM_BattleFrameMap (camera step, map animation, renderer,
// cursor), BM_BattleFramePanels (the lower screen's field HUD and menu), BM_BattleFrameComposer (present_frame, which
// draws the upper screen's battle panel, the frame's only drawing of it: the panel's own time is its "upper_us") and
// BM_BattleFrameSound. Each counts the heap allocations of its frames ("allocations" per frame).
#include "bench/alloc_counter.h"
#include "game/battle_view/battle_menu.h"
#include "game/battle_view/battle_panel.h"
#include "game/battle_view/corner_data.h"
#include "game/battle_view/map_camera.h"
#include "game/battle_view/map_feedback.h"
#include "game/battle_view/map_renderer.h"
#include "game/battle_view/map_view.h"
#include "game/effects/cargo_view.h"
#include "game/effects/map_animation.h"
#include "game/effects/unit_moves.h"
#include "game/program/main_loop.h"
#include "game/program/program_services.h"
#include "game/program/screen_compose.h"
#include "game/rules/battle_fronts.h"
#include "game/rules/range_map.h"
#include "game/rules/units.h"
#include "game/rules/vision.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/data/native_battle_art.h"
#include "game/shell/data/native_presentation.h"
#include "game/shell/runtime/rom_files.h"
#include "game/shell/runtime/task_runtime.h"
#include "game/sound/driver_runtime.h"
#include "tools/fixture_kit/battle_builder.h"
#include "tools/fixture_kit/battle_panel_art.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/corner_panel_art.h"
#include "tools/fixture_kit/power_art.h"
#include "tools/fixture_kit/prepared_folder.h"
#include "tools/fixture_kit/rom_tree.h"
#include "tools/fixture_kit/sound_pack_writer.h"
#include "tools/fixture_kit/sound_seq_writer.h"
#include "tools/fixture_kit/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace program_state;

// Output frames of sound in one 60 Hz frame (32728 / 60).
constexpr uint32_t kSoundFramesPerVideoFrame = 546;
// The busy sequence's sound id.
constexpr int32_t kBusySound = 1;
// The map: 40 x 32 cells, 60 units.
constexpr int kMapWidth = 40;
constexpr int kMapHeight = 32;
constexpr int kUnitCount = 60;

// The window layer of the frame: two screens, the upper one shown, nothing presented.
int two_screens()
{
    return 1;
}
void take_upper(const uint32_t*) { }
int present_nothing(const uint32_t*)
{
    return 0;
}
void no_view_change(int) { }
void no_show() { }

// The 40 x 32 picture: plains crossed by roads, forests and mountains scattered (never under a unit), a city on
// every fifth cell of row 3 and 28, each side's headquarters and base, and the sea along the bottom rows.
std::vector<std::string> battle_picture()
{
    std::vector<std::string> rows;
    for (int y = 0; y < kMapHeight; ++y) {
        std::string row(kMapWidth, '.');
        for (int x = 0; x < kMapWidth; ++x) {
            const bool unit_cell = x % 4 == 2 && y % 5 == 1 && y <= 26;
            if (y >= 30)
                row[static_cast<size_t>(x)] = '~';
            else if (y == 15 || x == 20)
                row[static_cast<size_t>(x)] = '=';
            else if (!unit_cell && (x * 3 + y * 5) % 11 == 0)
                row[static_cast<size_t>(x)] = 'F';
            else if (!unit_cell && (x * 7 + y * 3) % 17 == 0)
                row[static_cast<size_t>(x)] = 'M';
            else if (!unit_cell && (y == 3 || y == 28) && x % 5 == 0)
                row[static_cast<size_t>(x)] = 'C';
        }
        rows.push_back(row);
    }
    rows[2][3] = 'H';
    rows[27][36] = 'H';
    rows[4][5] = 'B';
    rows[25][34] = 'B';
    return rows;
}

// The upper panel's sprite lists.
constexpr const char* kUpperSpriteLists[] = { "upper_face_oam", "upper_single_oam", "upper_pair_oam", "upper_money_oam",
    "upper_star_oam", "upper_super_oam", "upper_power_oam", "upper_tag_oam", "upper_super_power_oam" };
// A list's 16-bit count, then 6 bytes a sprite.
constexpr uint32_t kListCountBytes = 2;
constexpr uint32_t kListSpriteBytes = 6;

// Gives every upper sprite list one sprite (as the prepared folder has them), or as many as its record holds (the
// largest lists the loader accepts), their sprites spread over the screen; false when a list is missing.
bool set_upper_sprite_lists(bool largest)
{
    for (const char* name : kUpperSpriteLists) {
        const PresentationRecord* record = port_presentation_record(name);
        if (record == nullptr || record->size < kListCountBytes + kListSpriteBytes)
            return false;
        std::memset(record->table, 0, record->size);
        const uint32_t count = largest ? (record->size - kListCountBytes) / kListSpriteBytes : 1;
        record->table[0] = static_cast<uint8_t>(count);
        record->table[1] = static_cast<uint8_t>(count >> 8);
        for (uint32_t i = 0; largest && i < count; ++i) {
            uint8_t* sprite = record->table + kListCountBytes + i * kListSpriteBytes;
            sprite[0] = static_cast<uint8_t>(i * 24 % 160); // attribute 0: y
            sprite[2] = static_cast<uint8_t>(i * 40 % 224); // attribute 1: x
        }
    }
    return true;
}

// The battle and the sound driver, set up once for all benchmarks.
struct Battle {
    ProgramServices* services = nullptr;
    std::unique_ptr<kit::TempDir> data_dir;
    std::vector<int16_t> sound;
    uint32_t frame = 0;
    bool ready = false;
};

Battle& battle()
{
    static Battle b;
    static bool tried = false;
    if (tried)
        return b;
    tried = true;
    if (!kit::BattleData::load())
        return b;
    port_reset_modules_keeping_data();
    port_task_init(&main_screen.main_runtime);
    // The art that the field HUD and the panels draw every frame, as the kit's prepared folder has it.
    kit::PowerArt::bind();
    // The upper panel's sprite lists: one sprite each, as the prepared folder has them.
    if (!set_upper_sprite_lists(false))
        return b;
    port_bind_hooks();
    static ProgramServices services = program_services();
    services.port.port_sdl_dual = two_screens;
    services.port.port_sdl_upper = take_upper;
    services.port.port_sdl_present = present_nothing;
    services.port.port_sdl_intro_view = no_view_change;
    services.port.port_sdl_set_swap_allowed = no_view_change;
    services.port.port_sdl_show_bottom = no_show;
    program_services_install(&services);
    b.services = &services;
    // The upper panel's art of the kit: the day counter's glyphs and palette, the popup frame and its cell map.
    kit::RomTree(port_files_root())
        .add_lz77("national/000", kit::panel_day_glyphs())
        .add_lz77("bmap/09f", kit::panel_popup_tiles())
        .add_raw("bmap/0a0", kit::panel_popup_palette());
    const kit::Bytes day_palette = kit::panel_day_palette();
    const kit::Bytes frame_cells = kit::panel_frame_cells();
    if (day_palette.size() > sizeof(art_data_02138c68_u8) || frame_cells.size() > sizeof(art_data_ov000_022da5f4_u8))
        return b;
    std::memcpy(art_data_02138c68_u8, day_palette.data(), day_palette.size());
    std::memcpy(art_data_ov000_022da5f4_u8, frame_cells.data(), frame_cells.size());
    port_event_prepare();
    port_movement_prepare();

    kit::BattleBuilder builder(battle_picture());
    builder.player(1, kit::kHuman, 0).player(2, kit::kComputer, 1);
    builder.owner(3, 2, 1).owner(5, 4, 1).owner(36, 27, 2).owner(34, 25, 2);
    const uint8_t types[] = { kit::kFoot, kit::kTank, kit::kArtillery, kit::kScout, kit::kHeavyFoot, kit::kRockets };
    for (int i = 0; i < kUnitCount; ++i) {
        const uint32_t x = static_cast<uint32_t>(2 + (i % 10) * 4);
        const uint32_t y = static_cast<uint32_t>(1 + (i / 10) * 5);
        builder.unit(i < kUnitCount / 2 ? 1 : 2, types[i % 6], x, y);
        if (i % 7 == 3)
            builder.hp(static_cast<uint8_t>(25 + i));
    }
    builder.build();
    CurrentPlayer_SyncState();
    Map_RebuildUnitTiles();
    if (port_map_view_init() != 0)
        return b;
    b.data_dir = std::make_unique<kit::TempDir>("battle-frame-bench");
    const kit::PreparedFolder folder(b.data_dir->path());
    if (!kit::corner_panel_art().write(folder))
        return b;
    {
        kit::ScopedEnv data("KEST_DATA", folder.native_dir().c_str());
        port_corner_art_reset();
        if (port_corner_art_load() != 1)
            return b;
    }
    kit::SoundPackBuilder pack;
    kit::SequenceWriter busy;
    busy.set(0xC7, 0).label("again");
    for (uint8_t key = 48; key < 64; key++)
        busy.note(key, 100, 96);
    busy.rest(96).jump("again");
    pack.sequence(kBusySound, busy).player = 1;
    kit::PackSound stream;
    stream.id = kit::SoundPack::kStreamId;
    stream.address = pack.place(kit::stream_file());
    stream.offset = kit::SoundPack::kStreamBytes;
    pack.add(stream);
    kit::write_file(*b.data_dir / "kest.bin", pack.bytes());
    if (!kest_driver_runtime_open((*b.data_dir / "kest.bin").c_str()))
        return b;
    kest_driver_runtime_request(static_cast<int32_t>(kit::SoundPack::kStreamId), 1);
    kest_driver_runtime_request(kBusySound, 2);
    b.sound.resize(2 * kSoundFramesPerVideoFrame);
    // Let the notes reach the hardware before measuring.
    for (int i = 0; i < 60; ++i)
        kest_driver_runtime_mix(b.sound.data(), kSoundFramesPerVideoFrame);
    b.ready = main_screen.main_runtime.latch.flag == 0;
    return b;
}

// The map part of a battle frame, in the main loop's order: camera step, cargo and map animation, the renderer and
// the cursor. false when the renderer failed.
bool map_part(Battle& b)
{
    const ProgramServices& s = program_services();
    s.battle_view.port_map_camera_follow(0);
    s.effects.PortRetailAi_CargoTick();
    s.effects.port_map_animation_tick(b.frame);
    if (s.battle_view.port_map_camera_draw_current(program.lower_pixels) != 0)
        return false;
    ++b.frame;
    s.battle_view.port_feedback_cursor(program.lower_pixels, b.frame);
    return true;
}

// The lower screen's panels: the field HUD and the menu.
void lower_panels()
{
    const ProgramServices& s = program_services();
    s.battle_view.port_battle_draw_field_hud(program.lower_pixels, 1);
    s.battle_view.port_menu_draw(program.lower_pixels);
}

void sound_part(Battle& b)
{
    kest_driver_runtime_mix(b.sound.data(), kSoundFramesPerVideoFrame);
    benchmark::DoNotOptimize(b.sound.data());
}

// Runs `frame` for each iteration; skips the benchmark with a reason when a frame fails.
template <class Frame> void run_frames(benchmark::State& state, Frame frame)
{
    Battle& b = battle();
    if (!b.ready) {
        state.SkipWithError("the battle could not be prepared");
        return;
    }
    frame(b);
    const uint64_t before = bench_allocations();
    for (auto _ : state) {
        if (!frame(b)) {
            state.SkipWithError("the frame failed");
            break;
        }
        benchmark::DoNotOptimize(program.lower_pixels);
        benchmark::DoNotOptimize(program.upper_pixels);
    }
    state.counters["allocations"]
        = benchmark::Counter(static_cast<double>(bench_allocations() - before), benchmark::Counter::kAvgIterations);
}

void BM_BattleFrame(benchmark::State& state)
{
    run_frames(state, [](Battle& b) {
        if (!map_part(b))
            return false;
        lower_panels();
        if (present_frame(0) != 0)
            return false;
        sound_part(b);
        return main_screen.main_runtime.latch.flag == 0;
    });
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameMap(benchmark::State& state)
{
    run_frames(state, [](Battle& b) { return map_part(b); });
}
BENCHMARK(BM_BattleFrameMap)->Unit(benchmark::kMicrosecond);

void BM_BattleFramePanels(benchmark::State& state)
{
    run_frames(state, [](Battle&) {
        lower_panels();
        return true;
    });
}
BENCHMARK(BM_BattleFramePanels)->Unit(benchmark::kMicrosecond);

// The upper panel's service as the program binds it.
void (*upper_panel)(uint32_t*) = nullptr;
// Seconds spent in it since the composer benchmark started.
double upper_seconds = 0.0;
// Its calls since then.
int64_t upper_calls = 0;

void timed_upper_panel(uint32_t* upper)
{
    const auto start = std::chrono::steady_clock::now();
    upper_panel(upper);
    upper_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++upper_calls;
}

void composer_frames(benchmark::State& state)
{
    // The upper panel is timed inside the composition through a wrapper around its service.
    Battle& b = battle();
    if (b.services != nullptr) {
        upper_panel = b.services->battle_view.port_battle_draw_top;
        b.services->battle_view.port_battle_draw_top = timed_upper_panel;
        program_services_install(b.services);
    }
    upper_seconds = 0.0;
    upper_calls = 0;
    int64_t frames = 0;
    run_frames(state, [&](Battle&) {
        ++frames;
        return present_frame(0) == 0;
    });
    if (b.services != nullptr) {
        b.services->battle_view.port_battle_draw_top = upper_panel;
        program_services_install(b.services);
    }
    if (frames > 0) {
        state.counters["upper_us"] = 1e6 * upper_seconds / static_cast<double>(frames);
        state.counters["upper_draws"] = static_cast<double>(upper_calls) / static_cast<double>(frames);
    }
}
void BM_BattleFrameComposer(benchmark::State& state)
{
    composer_frames(state);
}
BENCHMARK(BM_BattleFrameComposer)->Unit(benchmark::kMicrosecond);

// The same with every upper sprite list as long as its record allows: the most a loaded folder can make the panel
// draw.
void BM_BattleFrameComposerLargestLists(benchmark::State& state)
{
    battle(); // prepared first: its set-up gives the lists one sprite each
    if (!set_upper_sprite_lists(true)) {
        state.SkipWithError("an upper sprite list is missing");
        return;
    }
    composer_frames(state);
    set_upper_sprite_lists(false);
}
BENCHMARK(BM_BattleFrameComposerLargestLists)->Unit(benchmark::kMicrosecond);

void BM_BattleFrameSound(benchmark::State& state)
{
    run_frames(state, [](Battle& b) {
        sound_part(b);
        return true;
    });
}
BENCHMARK(BM_BattleFrameSound)->Unit(benchmark::kMicrosecond);

} // namespace
