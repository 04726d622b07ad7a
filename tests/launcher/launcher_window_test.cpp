// The launcher's window program under Windows (Wine in CI): the window opens, Save changes writes launcher.ini,
// Play starts the game with its command line, variables and log, failed starts and runs are reported, and ROM
// setup runs the carried worker, follows its log and starts the game.
#include "game/shell/runtime/pinned_values.h"
#include "launcher/launcher_game.h"
#include "launcher/launcher_update_schedule.h"
#include "launcher/platform/launcher_window.h"
#include "platform/fs.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/bytes.h"
#include "tools/fixture_kit/golden.h"
#include "tools/fixture_kit/temp_dir.h"
#include "tools/fixture_kit/worker_kit_folder.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace launcher_window_test {
namespace {

struct Shown {
    std::string text;
    std::string caption;
};
// The messages the launcher showed in the running test.
std::vector<Shown> shown_messages;
// The ROM path the open-file dialog answers with (empty: Cancel).
std::string picked_rom;
// The save the import's open-file dialog answers with (empty: Cancel).
std::string picked_save;
// The button every message box answers with.
int message_answer = IDOK;

int record_message(const std::string& text, const std::string& caption, uint32_t)
{
    shown_messages.push_back({ text, caption });
    return message_answer;
}

bool answer_save(std::string* path)
{
    if (picked_save.empty())
        return false;
    *path = picked_save;
    return true;
}

bool answer_rom(std::string* path)
{
    if (picked_rom.empty())
        return false;
    *path = picked_rom;
    return true;
}

std::string read_all(const std::string& path)
{
    kit::Bytes bytes = kit::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string full_path(const std::string& path)
{
    wchar_t buffer[1024] = {};
    std::wstring wide(path.begin(), path.end());
    GetFullPathNameW(wide.c_str(), 1024, buffer, nullptr);
    std::wstring text(buffer);
    return std::string(text.begin(), text.end());
}

class LauncherWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = full_path(dir_.path());
        appdata_ = launcher_join(folder_, "appdata");
        platform::make_dir(appdata_);
        env_ = std::make_unique<kit::ScopedEnv>("LOCALAPPDATA", appdata_.c_str());
        standin_ = kit::read_file(KEST_LAUNCHER_STANDIN);
        ASSERT_FALSE(standin_.empty());
        shown_messages.clear();
        picked_rom.clear();
        picked_save.clear();
        message_answer = IDOK;
    }
    void TearDown() override
    {
        launcher_finish();
        launcher_set_hooks({});
        port_pin_reset();
    }

    void put_game() { kit::write_file(launcher_join(folder_, "kest_battle_live.exe"), standin_); }
    void put_data()
    {
        for (const LauncherDataEntry& entry : launcher_data_entries()) {
            const std::string path = launcher_join(folder_, entry.path);
            if (entry.folder) {
                ASSERT_TRUE(platform::make_dirs(path));
            } else {
                ASSERT_TRUE(platform::make_dirs(platform::parent_dir(path)));
                kit::write_file(path, kit::Bytes { 1 });
            }
        }
    }
    void open(
        const std::vector<uint8_t>* worker = nullptr, const std::vector<uint8_t>* artwork = nullptr, int32_t scale = 0)
    {
        launcher_set_hooks(
            { record_message, answer_rom, worker != nullptr ? worker : &standin_, answer_save, artwork, scale });
        ASSERT_TRUE(launcher_start(launcher_join(folder_, "kest_launcher.exe"), SW_SHOWNOACTIVATE));
    }
    // Handles messages until `done` holds or 60 s have passed.
    template <class Done> bool pump_until(Done done)
    {
        for (int step = 0; step < 3000; ++step) {
            launcher_pump();
            if (done())
                return true;
            Sleep(20);
        }
        return false;
    }

    kit::TempDir dir_ { "launcher-window" };
    std::string folder_;
    std::string appdata_;
    std::unique_ptr<kit::ScopedEnv> env_;
    std::vector<uint8_t> standin_;
};

TEST_F(LauncherWindow, OpensItsWindowOnHome)
{
    open();
    HWND window = static_cast<HWND>(launcher_window());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    wchar_t title[64] = {};
    GetWindowTextW(window, title, 64);
    EXPECT_EQ(std::wstring(title), L"Korvath Launcher");
    RECT client {};
    GetClientRect(window, &client);
    // The client is the canvas scaled: at most 1200 x 760, in the canvas's proportions within a pixel.
    EXPECT_LE(client.right, 1200);
    EXPECT_NEAR(client.right * 760.0 / 1200.0, client.bottom, 1.0);
    EXPECT_EQ(launcher_current_page(), 0);
    // Without the game and its data, Play reads "Set up game".
    wchar_t caption[64] = {};
    GetWindowTextW(GetDlgItem(window, 100), caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Set up game");
}

// The window's client area as it shows now, its controls included, as 0xFFRRGGBB pixels.
std::vector<uint32_t> client_pixels(int32_t* width, int32_t* height)
{
    HWND window = static_cast<HWND>(launcher_window());
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    launcher_pump();
    RECT client {};
    GetClientRect(window, &client);
    *width = client.right;
    *height = client.bottom;
    std::vector<uint32_t> pixels(static_cast<size_t>(*width) * *height);
    HDC shown = GetDC(window);
    HDC memory = CreateCompatibleDC(shown);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, *width, *height, shown, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* source = static_cast<const uint32_t*>(bits);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = source[i] | 0xFF000000u;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, shown);
    return pixels;
}

// The means of 4 x 4 blocks (a partial block at the right or bottom edge is left out).
std::vector<uint32_t> quarter_size(const std::vector<uint32_t>& pixels, int32_t width, int32_t height)
{
    std::vector<uint32_t> small;
    for (int32_t y = 0; y + 4 <= height; y += 4)
        for (int32_t x = 0; x + 4 <= width; x += 4) {
            uint32_t sum[3] = {};
            for (int32_t dy = 0; dy < 4; ++dy)
                for (int32_t dx = 0; dx < 4; ++dx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += (pixels[static_cast<size_t>(y + dy) * width + x + dx] >> (8 * c)) & 0xFF;
            small.push_back(0xFF000000u | (sum[2] / 16) << 16 | (sum[1] / 16) << 8 | sum[0] / 16);
        }
    return small;
}

TEST_F(LauncherWindow, ItsSevenPagesShowAsTheirScreenshotsAtTwoScales)
{
    // Each page as the system paints it, at scales 100 and 75, reached by its buttons from Home; compared at a
    // quarter of the size with a tolerance (the build date on Home changes with the build, text edges with the
    // system's font smoothing).
    struct PageCase {
        const char* name;
        std::vector<int32_t> clicks;
    };
    const PageCase pages[] = {
        { "home", {} },
        { "options", { 117 } },
        { "layout", { 117, 113 } },
        { "about", { 118 } },
        { "changelog", { 119 } },
        { "mods", { 124 } },
        { "bindings", { 117, 125 } },
    };
    SetCursorPos(0, 0);
    for (int32_t scale : { 100, 75 }) {
        open(nullptr, nullptr, scale);
        for (const PageCase& page : pages) {
            launcher_click(115);
            for (int32_t id : page.clicks)
                launcher_click(id);
            int32_t width = 0;
            int32_t height = 0;
            const std::vector<uint32_t> pixels = client_pixels(&width, &height);
            // 1200 x 760 at 100, 900 x 570 at 75.
            ASSERT_EQ(width, scale * 12);
            ASSERT_EQ(height, scale * 76 / 10);
            const std::string name = "window" + std::to_string(scale) + "_" + page.name;
            EXPECT_EQ(kit::golden_check("launcher", name, quarter_size(pixels, width, height).data(), width / 4,
                          height / 4, { 24, 0.01 }),
                "");
        }
        EXPECT_TRUE(shown_messages.empty());
        launcher_finish();
    }
}

TEST_F(LauncherWindow, TheBannerArtworkIsDecodedOrLeftOut)
{
    // The launcher's own banner (560 x 198 with an alpha channel) is decoded; a cut or foreign image leaves the
    // banner to the product name.
    const std::vector<uint8_t> banner = kit::read_file(KEST_LAUNCHER_BANNER);
    ASSERT_GT(banner.size(), 200u);
    const std::vector<uint8_t> cut(banner.begin(), banner.begin() + 200);
    std::vector<uint8_t> foreign = banner;
    foreign[1] = 'Q';
    struct Case {
        const std::vector<uint8_t>* bytes;
        bool loaded;
        int32_t width;
        int32_t height;
    };
    for (const Case& c :
        { Case { &banner, true, 560, 198 }, Case { &cut, false, 0, 0 }, Case { &foreign, false, 0, 0 } }) {
        open(nullptr, c.bytes);
        int32_t width = -1;
        int32_t height = -1;
        EXPECT_EQ(launcher_artwork_size(&width, &height), c.loaded);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        launcher_finish();
    }
}

TEST_F(LauncherWindow, SaveChangesWritesTheSettingsFile)
{
    open();
    launcher_click(117);
    EXPECT_EQ(launcher_current_page(), 1);
    launcher_click(108);
    launcher_click(123);
    launcher_click(106);
    EXPECT_EQ(launcher_current_page(), 0);
    const std::string text = read_all(launcher_join(launcher_join(appdata_, "KEST Native Port"), "launcher.ini"));
    EXPECT_NE(text.find("SingleScreen=1"), std::string::npos) << text;
    EXPECT_NE(text.find("FreeTransport=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Layout=256 80 256 192 256 272 256 192"), std::string::npos) << text;
    EXPECT_TRUE(shown_messages.empty());
    launcher_finish();

    // Without LOCALAPPDATA there is no settings file: Save changes fails at the layout and commits nothing.
    kit::ScopedEnv no_folder("LOCALAPPDATA", nullptr);
    open();
    launcher_click(117);
    launcher_click(108);
    launcher_click(106);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "The screen layout could not be saved.");
    EXPECT_EQ(shown_messages[0].caption, "Screen layout");
    EXPECT_EQ(launcher_current_page(), 1);
    // The edit is still unsaved: leaving asks.
    message_answer = IDCANCEL;
    launcher_click(115);
    EXPECT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(launcher_current_page(), 1);
}

// Posts a key press to the window as the keyboard would (virtual key, set-1 scan code, 256 added for an extended
// key).
void press(int32_t key, int32_t scan)
{
    HWND window = static_cast<HWND>(launcher_window());
    LPARAM bits = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16) | ((scan & 0x100) != 0 ? (1L << 24) : 0);
    PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(key), bits);
    launcher_pump();
}

TEST_F(LauncherWindow, KeysEditTheLayoutAndTheBindingsAndSaveChangesKeepsThem)
{
    open();
    launcher_click(117);
    launcher_click(113);
    ASSERT_EQ(launcher_current_page(), 2);
    press('2', 0x03); // the lower screen
    press(VK_RIGHT, 256 + 0x4D); // moves 4 to the right
    press(VK_ESCAPE, 0x01); // back to Options
    EXPECT_EQ(launcher_current_page(), 1);
    launcher_click(125);
    ASSERT_EQ(launcher_current_page(), 6);
    launcher_click(126); // capture A's key
    press('M', 0x32); // the mute key beeps and the capture goes on
    press('X', 0x2D); // X, held by B: A takes X and B takes Z
    press(VK_ESCAPE, 0x01);
    EXPECT_EQ(launcher_current_page(), 1);
    launcher_click(106);
    EXPECT_EQ(launcher_current_page(), 0);
    const std::string text = read_all(launcher_join(launcher_join(appdata_, "KEST Native Port"), "launcher.ini"));
    EXPECT_NE(text.find("Layout=256 80 256 192 260 272 256 192"), std::string::npos) << text;
    EXPECT_NE(text.find("Bindings=1,1,27,0,29,1,19,4,"), std::string::npos) << text;
    EXPECT_TRUE(shown_messages.empty());
    // Escape on Home closes the launcher.
    press(VK_ESCAPE, 0x01);
    EXPECT_FALSE(IsWindow(static_cast<HWND>(launcher_window())));
}

TEST_F(LauncherWindow, PlayStartsTheGameWithItsCommandLineAndVariables)
{
    put_game();
    put_data();
    open();
    launcher_click(100);
    ASSERT_TRUE(launcher_game_running());
    // The variables exist only around the start.
    EXPECT_EQ(GetEnvironmentVariableA("KEST_SCREEN_LAYOUT", nullptr, 0), 0u);
    ASSERT_TRUE(pump_until([] { return !launcher_game_running(); }));
    const std::string record = read_all(launcher_join(folder_, "child-record.txt"));
    EXPECT_EQ(record,
        "arg -qv\narg --log\nKEST_INPUT_BINDINGS=1,1,29,0,27,1,19,4,40,6,79,14,80,13,82,11,81,12,8,10,20,9,6,2,28,3,"
        "43,8\nKEST_SCREEN_LAYOUT=256 80 256 192 256 272 256 192\nKEST_SAVE_FORMAT=retail\nKEST_FREE_TRANSPORT=0\n"
        "KEST_LAUNCHER_WORKDIR=1\nline \""
            + launcher_join(folder_, "kest_battle_live.exe") + "\" -qv --log\n");
    // The stand-in writes its line through the C library in text mode.
    EXPECT_EQ(read_all(launcher_join(folder_, "kest-launch.log")), "game stand-in output\r\n");
    EXPECT_TRUE(shown_messages.empty());
}

TEST_F(LauncherWindow, AFailedRunIsReportedWithItsCode)
{
    put_game();
    put_data();
    kit::write_file(
        launcher_join(folder_, "child-exit.txt"), kit::Bytes { '3', '2', '2', '1', '2', '2', '5', '4', '7', '7' });
    open();
    launcher_click(100);
    ASSERT_TRUE(pump_until([] { return !launcher_game_running(); }));
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text,
        "The game exited with code 3221225477 (0xc0000005). See kest-launch.log and kest-debug.log beside the game "
        "for details.");
    EXPECT_EQ(shown_messages[0].caption, "Launch failed");
}

TEST_F(LauncherWindow, AGameThatCannotStartIsReported)
{
    // A game file that is not a program, and a play log that another program holds open unshared: the game does
    // not start, the same text is shown and no variable is left behind.
    put_data();
    const std::string log = launcher_join(folder_, "kest-launch.log");
    for (bool locked : { false, true }) {
        if (locked)
            put_game();
        else
            kit::write_file(launcher_join(folder_, "kest_battle_live.exe"), kit::Bytes { 'n', 'o', 't' });
        HANDLE held = locked ? CreateFileA(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
        ASSERT_EQ(held != INVALID_HANDLE_VALUE, locked);
        shown_messages.clear();
        open();
        launcher_click(100);
        EXPECT_FALSE(launcher_game_running()) << locked;
        ASSERT_EQ(shown_messages.size(), 1u) << locked;
        EXPECT_EQ(shown_messages[0].text,
            "Windows could not start the game. Check that SDL2.dll is in the same folder as the game executable.");
        EXPECT_EQ(shown_messages[0].caption, "Launch");
        for (const char* name : { "KEST_INPUT_BINDINGS", "KEST_SCREEN_LAYOUT", "KEST_SAVE_FORMAT",
                 "KEST_FREE_TRANSPORT", "KEST_LAUNCHER_WORKDIR" })
            EXPECT_EQ(GetEnvironmentVariableA(name, nullptr, 0), 0u) << name;
        launcher_finish();
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    }
    EXPECT_FALSE(platform::path_exists(launcher_join(folder_, "child-record.txt")));
}

TEST_F(LauncherWindow, LeavingEditedOptionsAsksAndTheGameGetsTheCommittedOnes)
{
    put_game();
    put_data();
    open();
    // Cancel on Options discards the edits without asking.
    launcher_click(117);
    launcher_click(108);
    launcher_click(107);
    EXPECT_EQ(launcher_current_page(), 0);
    EXPECT_TRUE(shown_messages.empty());
    // Only the controller switch changed: the sidebar's Play asks; Cancel stays on Options and starts nothing.
    launcher_click(117);
    launcher_click(125);
    launcher_click(152);
    launcher_click(154);
    message_answer = IDCANCEL;
    launcher_click(116);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "Leave Options? Unsaved changes will be discarded.");
    EXPECT_EQ(shown_messages[0].caption, "KVTH Options");
    EXPECT_EQ(launcher_current_page(), 1);
    EXPECT_FALSE(launcher_game_running());
    // With a single screen edited too, OK leaves for Home and starts the game with the committed options: two
    // screens, the controller on.
    launcher_click(108);
    message_answer = IDOK;
    launcher_click(116);
    EXPECT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(launcher_current_page(), 0);
    ASSERT_TRUE(launcher_game_running());
    ASSERT_TRUE(pump_until([] { return !launcher_game_running(); }));
    const std::string record = read_all(launcher_join(folder_, "child-record.txt"));
    EXPECT_EQ(record.rfind("arg -qv\narg --log\nKEST_INPUT_BINDINGS=1,1,29,0,", 0), 0u) << record;
}

TEST_F(LauncherWindow, RomSetupRunsTheWorkerFollowsItsLogAndStartsTheGame)
{
    put_game();
    picked_rom = launcher_join(folder_, "game.qvr");
    open();
    // Play without data opens ROM setup.
    launcher_click(100);
    ASSERT_TRUE(launcher_setup_running());
    // Play and "Prepare from ROM..." read "Preparing game..." and are disabled while the worker runs.
    HWND window = static_cast<HWND>(launcher_window());
    for (int id : { 100, 111 }) {
        wchar_t caption[64] = {};
        GetWindowTextW(GetDlgItem(window, id), caption, 64);
        EXPECT_EQ(std::wstring(caption), L"Preparing game\u2026") << id;
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, id))) << id;
    }
    // "Exit launcher" on About is refused while the worker runs (its end is seen on the next timer tick).
    launcher_click(118);
    launcher_click(102);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "Wait for ROM setup to finish before closing the launcher.");
    EXPECT_EQ(shown_messages[0].caption, "ROM setup");
    EXPECT_TRUE(IsWindow(static_cast<HWND>(launcher_window())));
    ASSERT_TRUE(pump_until([] { return !launcher_setup_running() && !launcher_game_running(); }));
    EXPECT_EQ(launcher_setup_percent(), 100);
    EXPECT_EQ(shown_messages.size(), 1u) << shown_messages.back().text;
    // Success shows Home.
    EXPECT_EQ(launcher_current_page(), 0);
    EXPECT_NE(read_all(launcher_join(folder_, "kest-setup.log")).find("@@KEST_PROGRESS@@ 100 Game data ready"),
        std::string::npos);
    EXPECT_NE(read_all(launcher_join(folder_, "child-record.txt")).find("arg -qv"), std::string::npos);
}

TEST_F(LauncherWindow, AFailedSetupIsReported)
{
    put_game();
    picked_rom = launcher_join(folder_, "fail.qvr");
    open();
    launcher_click(111);
    ASSERT_TRUE(launcher_setup_running());
    ASSERT_TRUE(pump_until([] { return !launcher_setup_running(); }));
    EXPECT_EQ(launcher_setup_percent(), 5);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "Setup failed. See kest-setup.log beside the launcher.");
    EXPECT_EQ(shown_messages[0].caption, "ROM setup");
    EXPECT_FALSE(platform::path_exists(launcher_join(folder_, "child-record.txt")));
}

TEST_F(LauncherWindow, SetupWithoutTheGameOrWithCancelDoesNothing)
{
    open();
    launcher_click(111);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "Keep kest_battle_live.exe beside the launcher.");
    EXPECT_FALSE(launcher_setup_running());
    put_game();
    shown_messages.clear();
    launcher_click(111); // the dialog is cancelled
    EXPECT_FALSE(launcher_setup_running());
    EXPECT_TRUE(shown_messages.empty());
}

// The files of a folder whose names start with "kst" (staged saves, temporary copies of the worker).
std::vector<std::string> staged_files(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW((std::wstring(folder.begin(), folder.end()) + L"\\kst*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name(found.cFileName);
        names.emplace_back(name.begin(), name.end());
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The names of the worker copies ("kst*.exe") in the system's temporary folder.
std::vector<std::string> temporary_workers()
{
    wchar_t folder[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, folder);
    std::vector<std::string> names;
    const std::wstring wide_folder(folder);
    for (const std::string& name : staged_files(std::string(wide_folder.begin(), wide_folder.end())))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0)
            names.push_back(name);
    return names;
}

TEST_F(LauncherWindow, ASetupThatCannotStartLeavesNoWorker)
{
    // A setup log held open without delete sharing, a worker resource without bytes and one that is no program:
    // each is reported, nothing runs and no copy of the worker is left.
    put_game();
    picked_rom = launcher_join(folder_, "game.qvr");
    const std::string log = launcher_join(folder_, "kest-setup.log");
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t> not_a_program { 'n', 'o', 't' };
    const struct {
        bool locked;
        const std::vector<uint8_t>* worker;
        const char* message;
    } kCases[] = {
        { true, &standin_, "Could not clear the previous setup log. Close any program using it and retry." },
        { false, &empty, "Could not unpack the embedded setup tool." },
        { false, &not_a_program, "Could not start the ROM setup tool." },
    };
    const std::vector<std::string> workers_before = temporary_workers();
    open();
    for (const auto& c : kCases) {
        HANDLE held = c.locked ? CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          CREATE_ALWAYS, 0, nullptr)
                               : INVALID_HANDLE_VALUE;
        ASSERT_EQ(held != INVALID_HANDLE_VALUE, c.locked);
        shown_messages.clear();
        launcher_set_hooks({ record_message, answer_rom, c.worker, answer_save, nullptr, 0 });
        launcher_click(111);
        EXPECT_FALSE(launcher_setup_running()) << c.message;
        ASSERT_EQ(shown_messages.size(), 1u) << c.message;
        EXPECT_EQ(shown_messages[0].text, c.message);
        EXPECT_EQ(shown_messages[0].caption, "ROM setup");
        EXPECT_EQ(temporary_workers(), workers_before) << c.message;
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
    }
}

// The save import runs the game once on a staged copy and reports each result; the chosen save is never changed.
class LauncherImport : public LauncherWindow {
protected:
    void SetUp() override
    {
        LauncherWindow::SetUp();
        put_game();
        source_ = launcher_join(folder_, "chosen.sav");
        kit::write_file(source_, kit::Bytes { 'S', 'A', 'V', 'E' });
        picked_save = source_;
    }
    void TearDown() override
    {
        // The chosen save is unchanged and no staged copy is left.
        EXPECT_EQ(read_all(source_), "SAVE");
        EXPECT_TRUE(staged_files(folder_).empty());
        LauncherWindow::TearDown();
    }
    std::string record() { return read_all(launcher_join(folder_, "child-record.txt")); }
    std::string source_;
};

TEST_F(LauncherImport, ANewRetailSaveIsImportedFromAReadOnlyFile)
{
    SetFileAttributesA(source_.c_str(), FILE_ATTRIBUTE_READONLY);
    open();
    launcher_click(117);
    launcher_click(110);
    SetFileAttributesA(source_.c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::string destination = launcher_join(folder_, "kest-retail.sav");
    ASSERT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(shown_messages[0].text,
        "Import this as your new retail save? No retail save exists at the destination.\n\nSource: " + source_
            + "\nDestination: " + destination + "\n\nSave format: Retail QV. The active format will remain unchanged.");
    EXPECT_EQ(shown_messages[0].caption, "Import retail save");
    EXPECT_EQ(shown_messages[1].text, "Retail progress and maps imported successfully.\n\nActive save: " + destination);
    const std::string text = record();
    // The staged copy is "kst<hex>.tmp" in the game's folder, writable although its source is read-only.
    EXPECT_EQ(text.rfind("arg --import-save\nstaged kst", 0), 0u) << text;
    EXPECT_NE(text.find(".tmp\nKEST_SAVE_FORMAT=retail\nbytes SAVE\nwritable yes\n"), std::string::npos) << text;
}

TEST_F(LauncherImport, TheActiveRetailSaveIsOnlyValidated)
{
    kit::ScopedEnv variable("KEST_RETAIL_SAVE", source_.c_str());
    open();
    launcher_click(117);
    launcher_click(110);
    ASSERT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(shown_messages[0].text.rfind("Use this retail save directly?", 0), 0u);
    EXPECT_EQ(shown_messages[1].text, "Retail save verified. No replacement was needed.\n\nActive save: " + source_);
    EXPECT_EQ(record().rfind("arg --check-retail-save\n", 0), 0u);
}

TEST_F(LauncherImport, RefusalsRunNothing)
{
    struct Case {
        const char* variable;
        std::string value;
        bool native;
        int answer;
        std::string message; // the start of the last message
    };
    const Case cases[] = {
        { "KEST_NATIVE_IMPORT", source_, true, IDOK,
            "Choose the original retail .sav or .qvv, not the converted native destination." },
        { "KEST_RETAIL_SAVE", "missing\\kest-retail.sav", false, IDOK,
            "Cannot access the save destination. Check that its parent folder exists, is writable and that the "
            "destination is not a directory.\n\n"
                + launcher_join(launcher_join(folder_, "missing"), "kest-retail.sav") },
        { "KEST_RETAIL_SAVE", "E:qv.sav", false, IDOK,
            "Could not resolve the save destination. Check the game folder and any KEST save-path environment "
            "overrides." },
        { "KEST_RETAIL_SAVE", "", false, IDCANCEL, "Import this as your new retail save?" },
    };
    for (const Case& c : cases) {
        kit::ScopedEnv variable(c.variable, c.value.empty() ? nullptr : c.value.c_str());
        shown_messages.clear();
        message_answer = c.answer;
        open();
        launcher_click(117);
        if (c.native)
            launcher_click(109);
        launcher_click(110);
        ASSERT_FALSE(shown_messages.empty()) << c.value;
        EXPECT_EQ(shown_messages.back().text.rfind(c.message, 0), 0u) << shown_messages.back().text;
        EXPECT_FALSE(platform::path_exists(launcher_join(folder_, "child-record.txt"))) << c.value;
        launcher_finish();
    }
}

TEST_F(LauncherImport, AFailedImportShowsTheGamesTextAndKeepsTheFormat)
{
    kit::write_file(launcher_join(folder_, "child-exit.txt"), kit::Bytes { '5' });
    // "ung\xFCltig" in Latin-1, not UTF-8: read through the ANSI code page.
    kit::write_file(launcher_join(folder_, "child-log.bin"), kit::Bytes { 'u', 'n', 'g', 0xFC, 'l', 't', 'i', 'g' });
    open();
    launcher_click(117);
    launcher_click(109); // native
    launcher_click(110);
    ASSERT_EQ(shown_messages.size(), 2u);
    EXPECT_EQ(shown_messages[1].text,
        "Import failed (exit 5). Your source save was not modified.\n\nung\xC3\xBCltig\n\nDestination: "
            + launcher_join(folder_, "kest-imported.save") + "\n\nSee kest-import.log in:\n" + folder_);
    EXPECT_NE(record().find("KEST_SAVE_FORMAT=native"), std::string::npos);
    EXPECT_FALSE(platform::path_exists(launcher_join(launcher_join(appdata_, "KEST Native Port"), "launcher.ini")));
}

TEST_F(LauncherImport, ASuccessInANewFormatMakesItActive)
{
    open();
    launcher_click(117);
    launcher_click(109); // native
    launcher_click(110);
    ASSERT_EQ(shown_messages.size(), 2u);
    EXPECT_NE(shown_messages[0].text.find("This format will become active if the import succeeds."), std::string::npos);
    EXPECT_EQ(shown_messages[1].text.rfind("Retail progress and maps imported successfully.", 0), 0u);
    const std::string ini = read_all(launcher_join(launcher_join(appdata_, "KEST Native Port"), "launcher.ini"));
    EXPECT_NE(ini.find("RetailFormat=0"), std::string::npos) << ini;
}

// The update schedule's system side: the lock, the check and apply command lines of the staged worker (the stand-in
// plays it), the results, and the recovery of an interrupted update.
class LauncherUpdates : public LauncherWindow {
protected:
    void SetUp() override
    {
        LauncherWindow::SetUp();
        port_pin_set("update.repository", "kest-port/korvath");
    }
    std::string at(const std::string& relative) const { return launcher_join(folder_, relative); }
    void exit_with(const char* status)
    {
        const std::string text = status;
        kit::write_file(at("child-exit.txt"), kit::Bytes(text.begin(), text.end()));
    }
    static bool window_gone() { return IsWindow(static_cast<HWND>(launcher_window())) == 0; }
    std::string apply_line() const { return "--update-apply . " + std::to_string(GetCurrentProcessId()) + "\n"; }
};

TEST_F(LauncherUpdates, AManualCheckRunsTheWorkerAndShowsItsResult)
{
    const struct {
        const char* status;
        const char* text;
    } kResults[] = {
        { "0", "You are up to date." },
        { "1", "Update check failed \xE2\x80\x94 see kest-update.log" },
    };
    for (const auto& result : kResults) {
        exit_with(result.status);
        shown_messages.clear();
        open();
        EXPECT_EQ(launcher_update_status(), "Automatic updates: once every 24 hours");
        launcher_click(120);
        EXPECT_EQ(launcher_update_status(), "Checking GitHub / downloading update\xE2\x80\xA6");
        ASSERT_TRUE(pump_until([] { return !shown_messages.empty(); })) << result.status;
        EXPECT_EQ(shown_messages[0].text, result.text);
        EXPECT_EQ(shown_messages[0].caption, "KVTH update");
        EXPECT_EQ(launcher_update_status(), result.text);
        EXPECT_EQ(read_all(at("update-record.txt")), "--update-check . kest-port/korvath v2.74.0\n");
        // The schedule holds the attempt's time; the staged worker and its folder are gone.
        EXPECT_NE(read_all(at(".kest-update.ini")).find("LastAttempt="), std::string::npos);
        EXPECT_FALSE(platform::path_exists(at(".kest-update")));
        launcher_finish();
        platform::remove_file(at("update-record.txt"));
    }
}

TEST_F(LauncherUpdates, AStagedUpdateIsAppliedAtOnceAndTheLauncherExits)
{
    exit_with("10");
    open();
    launcher_click(120);
    ASSERT_TRUE(pump_until(window_gone));
    // The launcher does not wait for the updater it starts: its record is awaited.
    const std::string record = "--update-check . kest-port/korvath v2.74.0\n" + apply_line();
    pump_until([&] { return read_all(at("update-record.txt")) == record; });
    EXPECT_EQ(read_all(at("update-record.txt")), record);
    // The worker stays for the updater; no message was shown.
    EXPECT_TRUE(platform::file_exists(at(".kest-update/worker.exe")));
    EXPECT_TRUE(shown_messages.empty());
}

// What an interrupted update leaves: the manifest (killed while installing), or the journal alone (killed after the
// manifest was removed, before the work files were).
class InterruptedUpdate : public LauncherUpdates, public kest_test::TableRow<const char*> { };

KEST_TABLE_TEST(InterruptedUpdate, IsRecoveredAtTheNextStart)
{
    // Recovery needs no pinned repository: the updater installs what is staged.
    port_pin_clear("update.repository");
    ASSERT_TRUE(platform::make_dirs(at(".kest-update")));
    const std::string left = "{}";
    kit::write_file(at(std::string(".kest-update/") + table_row()), kit::Bytes(left.begin(), left.end()));
    open();
    EXPECT_EQ(launcher_update_status(), "Interrupted update \xE2\x80\x94 recovery required");
    wchar_t caption[64] = {};
    GetWindowTextW(GetDlgItem(static_cast<HWND>(launcher_window()), 100), caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Update required");
    // One second after the start, the automatic request starts the apply mode and the launcher exits.
    ASSERT_TRUE(pump_until(window_gone));
    pump_until([&] { return read_all(at("update-record.txt")) == apply_line(); });
    EXPECT_EQ(read_all(at("update-record.txt")), apply_line());
    EXPECT_TRUE(shown_messages.empty());
}

KEST_TABLE(LauncherUpdates, InterruptedUpdate, kest_test::table_values("pending.json", "journal.json"),
    [](const ::testing::TestParamInfo<const char*>& file) { return std::string(file.param).substr(0, 7); });

TEST_F(LauncherUpdates, TheLockKeepsASecondLauncherOut)
{
    const std::string lock = at(".kest-launcher.lock");
    const std::wstring lock_path(lock.begin(), lock.end());
    HANDLE held = CreateFileW(
        lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    launcher_set_hooks({ record_message, answer_rom, &standin_, answer_save, nullptr, 0 });
    EXPECT_FALSE(launcher_start(at("kest_launcher.exe"), SW_SHOWNOACTIVATE));
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "Another launcher or updater is active, or the install folder is not writable.");
    EXPECT_EQ(shown_messages[0].caption, "KVTH update");
    CloseHandle(held);
    // Its own lock keeps the next one out while it runs.
    open();
    EXPECT_EQ(CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr),
        INVALID_HANDLE_VALUE);
}

TEST_F(LauncherUpdates, WithoutThePinnedRepositoryOrUnderAnotherNameNothingIsChecked)
{
    port_pin_clear("update.repository");
    open();
    EXPECT_EQ(launcher_update_status(), "Updates not configured: update.repository is not pinned");
    launcher_click(120); // disabled: nothing runs
    EXPECT_FALSE(platform::path_exists(at(".kest-update")));
    launcher_finish();

    port_pin_set("update.repository", "kest-port/korvath");
    platform::remove_file(at(".kest-launcher.lock"));
    launcher_set_hooks({ record_message, answer_rom, &standin_, answer_save, nullptr, 0 });
    ASSERT_TRUE(launcher_start(at("korvath.exe"), SW_SHOWNOACTIVATE));
    EXPECT_EQ(launcher_update_status(), "Updates not configured");
    launcher_click(120);
    EXPECT_FALSE(platform::path_exists(at(".kest-launcher.lock")));
    EXPECT_FALSE(platform::path_exists(at("update-record.txt")));
    EXPECT_TRUE(shown_messages.empty());
}

// A launcher without the setup worker in its resources is a developer's build, whatever its compiler settings: it
// never updates and holds no lock, even under the release name with the repository pinned.
TEST_F(LauncherUpdates, ALauncherWithoutTheCarriedWorkerNeverUpdates)
{
    launcher_set_hooks({ record_message, answer_rom, nullptr, answer_save, nullptr, 0 });
    ASSERT_TRUE(launcher_start(at("kest_launcher.exe"), SW_SHOWNOACTIVATE));
    EXPECT_EQ(launcher_update_status(), "Updates not configured");
    EXPECT_FALSE(platform::path_exists(at(".kest-launcher.lock")));
    launcher_click(120); // disabled: nothing runs
    EXPECT_FALSE(platform::path_exists(at(".kest-update")));
    EXPECT_FALSE(platform::path_exists(at("update-record.txt")));
    EXPECT_TRUE(shown_messages.empty());
}

// The setup worker on the fixture kit's ROM image, as "kest_fixture rom" writes it into the kit folder beside the
// launcher's own.
class LauncherKitRom : public LauncherWindow {
protected:
    void SetUp() override
    {
        LauncherWindow::SetUp();
        put_game();
        std::string kit = launcher_join(folder_, "kit");
        char* argv[] = { kit.data() };
        ASSERT_EQ(kit::run_rom_command(1, argv), 0);
        picked_rom = launcher_join(kit, "rom.nds");
        workers_before_ = temporary_workers();
    }
    void TearDown() override
    {
        // The temporary copy of the worker is gone after every run.
        EXPECT_EQ(temporary_workers(), workers_before_);
        LauncherWindow::TearDown();
    }
    // Runs ROM setup from "Prepare from ROM..." with the worker `worker` until the worker and the game it starts
    // have ended.
    void run_setup(const std::vector<uint8_t>& worker)
    {
        open(&worker);
        launcher_click(111);
        ASSERT_TRUE(launcher_setup_running());
        ASSERT_TRUE(pump_until([] { return !launcher_setup_running() && !launcher_game_running(); }));
        launcher_finish();
    }
    std::string setup_log() { return read_all(launcher_join(folder_, "kest-setup.log")); }
    std::vector<std::string> workers_before_;
};

TEST_F(LauncherKitRom, TheReleasedWorkerWithoutPinnedValuesFails)
{
    // The released worker has no pinned values for the kit's image: it refuses the image, the launcher reports the
    // failure and starts nothing.
    const std::vector<uint8_t> worker = kit::read_file(KEST_SETUP_WORKER);
    ASSERT_FALSE(worker.empty());
    run_setup(worker);
    ASSERT_EQ(shown_messages.size(), 1u);
    EXPECT_EQ(shown_messages[0].text, "Setup failed. See kest-setup.log beside the launcher.");
    EXPECT_NE(setup_log().find("Setup failed: "), std::string::npos);
    EXPECT_FALSE(platform::path_exists(launcher_join(folder_, "kest-data-v15")));
    EXPECT_FALSE(platform::path_exists(launcher_join(folder_, "child-record.txt")));
}

TEST_F(LauncherKitRom, TheWorkerPreparesTheDataAndTheGameStarts)
{
    // The worker with the kit's pinned values prepares the data folder whole; its log is followed to its last
    // progress line and the game starts for play. A second "Prepare from ROM..." on the prepared folder runs the
    // worker again, which finds the data prepared, and the game starts again.
    const std::vector<uint8_t> worker = kit::read_file(KEST_KIT_WORKER);
    ASSERT_FALSE(worker.empty());
    const struct {
        const char* phase;
        const char* log_end;
    } kRuns[] = {
        { "Setup completed", "@@KEST_PROGRESS@@ 100 Setup completed\r\nSetup completed.\n" },
        { "Game data is already prepared",
            "@@KEST_PROGRESS@@ 100 Game data is already prepared\r\nGame data is already prepared.\n" },
    };
    for (const auto& run : kRuns) {
        run_setup(worker);
        EXPECT_TRUE(shown_messages.empty()) << run.phase << ": " << shown_messages[0].text;
        EXPECT_EQ(launcher_setup_percent(), 100);
        EXPECT_EQ(launcher_setup_phase(), run.phase);
        const std::string log = setup_log();
        const std::string end = run.log_end;
        ASSERT_GE(log.size(), end.size()) << log;
        EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
        EXPECT_TRUE(launcher_data_ready(folder_, launcher_platform_file_tests()));
        // The game ran once, with the command line and variables of a play start.
        const std::string record = read_all(launcher_join(folder_, "child-record.txt"));
        EXPECT_EQ(record.rfind("arg -qv\narg --log\nKEST_INPUT_BINDINGS=1,1,29,0,", 0), 0u) << record;
        ASSERT_TRUE(platform::remove_file(launcher_join(folder_, "child-record.txt")));
    }
}

} // namespace
} // namespace launcher_window_test
