/*
 * Runs the launcher's window on Win32 around one global record shared by the window procedure, the
 * timers and the public calls. launcher_start fills the record, takes the install lock where
 * updates are possible and reads the settings before it makes the window. Button clicks go through
 * command, which edits options, changes pages or starts a child. Game, ROM setup and update check
 * are processes whose handles stay in the record and are polled by timers; current_state turns
 * those handles into what the controls show. Painting goes through GdiCanvas. launcher_finish must
 * end the run.
 */
#include "launcher/platform/launcher_window.h"

#include "game/port/sdl_controller.h"
#include "launcher/launcher_controls.h"
#include "launcher/launcher_editors.h"
#include "launcher/launcher_game.h"
#include "launcher/launcher_import.h"
#include "launcher/launcher_paint.h"
#include "launcher/launcher_settings.h"
#include "launcher/launcher_update_schedule.h"
#include "launcher/setup_log.h"

#include <windows.h>

#include <commdlg.h>
#include <ctime>
#include <cstdio>
#include <shellapi.h>
#include <cwchar>
#include <optional>
#include <wincodec.h>

namespace {

// Control ids with a meaning of their own here.
constexpr int32_t kIdPlay = 100;
constexpr int32_t kIdChangelog = 155;
constexpr int32_t kIdSidebarHome = 115;
constexpr int32_t kIdSidebarPlay = 116;
// Timers.
constexpr UINT_PTR kTimerSetup = 1;
constexpr UINT_PTR kTimerGame = 2;
constexpr UINT_PTR kTimerUpdateWatch = 3;
constexpr UINT_PTR kTimerUpdateSchedule = 4;
constexpr UINT_PTR kTimerBindings = 6;
// All periods are in milliseconds. The schedule timer fires first after a second and is then set
// to five minutes; this is only how often the question is asked, since launcher_update_due still
// keeps automatic checks 86400 seconds apart.
constexpr UINT kUpdateFirstDelay = 1000;
constexpr UINT kUpdatePeriod = 300000;
constexpr UINT kTimerPeriod = 250;
constexpr UINT kBindingsPeriod = 50;
// Resources.
constexpr int kWorkerResource = 101;
constexpr int kArtworkResource = 102;
// Captions of the messages.
constexpr const char* kCaptionProduct = "Korvath";
constexpr const char* kCaptionSetup = "ROM setup";
constexpr const char* kCaptionLaunch = "Launch";
constexpr const char* kCaptionUpdate = "KVTH update";

// Everything the window holds.
struct LauncherApp {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HWND controls[kLauncherControlCount] = {};
    // Percent of the canvas size. Window pixels are canvas units times this, and mouse points are
    // divided by it again.
    int32_t scale = 100;
    int32_t client_w = kCanvasWidth;
    int32_t client_h = kCanvasHeight;
    // Both sets are indexed by the number of a PaintFont. This one is in canvas units for painting
    // the whole page, the next in real pixels for the controls, which are drawn at their scaled
    // size.
    HFONT canvas_fonts[8] = {};
    HFONT pixel_fonts[8] = {};
    HBRUSH edit_brush = nullptr;
    // Folder of the launcher's program, cleared when launcher_start finds it unusable. The game,
    // setup log and update paths formed from it are then empty too, and each of those features
    // refuses to start.
    std::string module_folder;
    std::string executable;
    std::string working;
    std::string settings;
    bool worker_resource = false;
    // The committed set is what a game start uses. The edited set is changed by the Options pages
    // and replaces it only after a successful save; a successful import commits the save format
    // alone.
    LauncherOptions committed {};
    LauncherOptions edited {};
    int32_t page = kPageHome;
    int32_t editing = 0;
    HWND hovered = nullptr;
    // Owned process handles: non-null from the start of the child until its end has been handled,
    // which can be later than the end itself. Code that clears one has to close it first.
    HANDLE running_game = nullptr;
    HANDLE running_setup = nullptr;
    std::string worker_temp;
    std::string setup_log;
    uint64_t setup_log_offset = 0;
    SetupTracker tracker {};
    std::string setup_phase;
    int32_t setup_failed = 0;
    BindingCapture capture {};
    bool controller_available = false;
    std::string controller_status;
    LayoutDrag drag {};
    HBITMAP artwork = nullptr;
    int32_t artwork_w = 0;
    int32_t artwork_h = 0;
    int exit_status = 0;
    // Updates.
    LauncherUpdatePaths update_paths {};
    // Enabled means a repository is pinned and checks may run; pending means files of an
    // unfinished update exist or a check has just delivered one. The two are independent: a
    // pending update is applied without a repository as well.
    bool update_enabled = false;
    bool update_pending = false;
    // Opened without sharing, so a second launcher in the same folder fails to open it.
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, so that value, not null, means no
    // lock is held.
    HANDLE install_lock = INVALID_HANDLE_VALUE;
    int64_t last_check = 0;
    bool manual_update = false;
    HANDLE running_update = nullptr;
    std::string update_status;
};
// The one launcher of the process.
LauncherApp app;
// What tests put in place of dialogs and the worker resource.
LauncherHooks hooks {};

// Converts in two passes, first for the length and then for the text. The byte count is passed
// explicitly, so no terminator is counted; an empty string returns early because the system call
// fails for a length of zero.
std::wstring wide(const std::string& text)
{
    if (text.empty())
        return L"";
    int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
    return out;
}

std::string narrow(const std::wstring& text)
{
    if (text.empty())
        return "";
    int length
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        WideCharToMultiByte(
            CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

int show_message(const std::string& text, const std::string& caption, UINT flags)
{
    if (hooks.message_box != nullptr)
        return hooks.message_box(text, caption, flags);
    return MessageBoxW(app.window, wide(text).c_str(), wide(caption).c_str(), flags);
}

bool has_file(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool has_directory(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool path_fits(const std::string& path)
{
    return launcher_utf16_length(path) < kLauncherPathLimit;
}

bool file_test(const std::string& path)
{
    return path_fits(path) && has_file(path);
}

bool directory_test(const std::string& path)
{
    return path_fits(path) && has_directory(path);
}

void refresh_game_paths()
{
    app.executable = app.module_folder.empty() ? "" : launcher_join(app.module_folder, kLauncherGameProgram);
    app.working = app.module_folder;
}

// Asks the disk each time instead of keeping an answer, as files can come and go while the window
// is open. The two tests are handed to launcher_data_ready as functions.
bool can_launch()
{
    return !app.executable.empty() && file_test(app.executable)
        && launcher_data_ready(app.working, { file_test, directory_test });
}

// A wait of zero milliseconds only asks: a process handle becomes signalled when the process ends,
// so WAIT_TIMEOUT means it still runs.
bool handle_running(HANDLE handle)
{
    return handle != nullptr && WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
}

// Judges children by their handles and not by handle_running, so a child counts as running until
// its tick has closed the handle; setup_controls must therefore run after the handle was cleared.
// Through can_launch each call, and so each repaint, looks at the disk.
LauncherState current_state()
{
    LauncherState state {};
    state.page = app.page;
    state.setup_running = app.running_setup != nullptr ? 1 : 0;
    state.update_check_running = app.running_update != nullptr ? 1 : 0;
    state.update_pending = app.update_pending ? 1 : 0;
    state.updates_enabled = app.update_enabled ? 1 : 0;
    state.game_running = app.running_game != nullptr ? 1 : 0;
    state.can_launch = can_launch() ? 1 : 0;
    state.setup_failed = app.setup_failed;
    return state;
}

int32_t control_index(int32_t id)
{
    for (int32_t i = 0; i < kLauncherControlCount; ++i)
        if (launcher_controls()[i].id == id)
            return i;
    return -1;
}

HWND control_window(int32_t id)
{
    int32_t index = control_index(id);
    return index >= 0 ? app.controls[index] : nullptr;
}

void set_caption(int32_t id, const std::string& caption)
{
    if (HWND control = control_window(id))
        SetWindowTextW(control, wide(caption).c_str());
}

// The name Windows gives a key of the key table, or "Scancode <n>".
std::string key_caption(int32_t sdl)
{
    for (int32_t i = 0; i < kKeyScanCount; ++i) {
        const KeyScan& row = launcher_key_scans()[i];
        if (row.sdl != sdl)
            continue;
        wchar_t name[81] = {};
        // GetKeyNameTextW wants the lParam of a key message: scan code in bits 16 to 23, extended
        // flag in bit 24. A table value of 0x14B becomes 0x4B0000 plus 0x1000000, that is
        // 0x14B0000. launcher_key does the reverse when it captures a key.
        LONG code = static_cast<LONG>((row.scan & 0xFF) << 16) | ((row.scan & 0x100) != 0 ? (1L << 24) : 0);
        if (GetKeyNameTextW(code, name, 81) > 0)
            return narrow(name);
    }
    return "Scancode " + std::to_string(sdl);
}

void refresh_bindings()
{
    for (int32_t k = 0; k < kBindingCount; ++k) {
        set_caption(kBindKeyButton + k,
            app.capture.capture_id == kBindKeyButton + k ? "Press a key\xE2\x80\xA6"
                                                         : key_caption(app.edited.input.keyboard[k]));
        set_caption(kBindPadButton + k,
            app.capture.capture_id == kBindPadButton + k ? "Press a controller input\xE2\x80\xA6"
                                                         : launcher_input_name(app.edited.input.controller[k]));
    }
    set_caption(152, app.edited.input.controller_enabled != 0 ? "Controller: On" : "Controller: Off");
}

void refresh_option_captions()
{
    const LauncherState state = current_state();
    for (int32_t id : { 108, 109, 123 })
        set_caption(id, launcher_control_look(state, app.edited, id).caption);
}

void setup_controls()
{
    const LauncherState state = current_state();
    for (int32_t i = 0; i < kLauncherControlCount; ++i) {
        const int32_t id = launcher_controls()[i].id;
        ControlLook look = launcher_control_look(state, app.edited, id);
        EnableWindow(app.controls[i], look.enabled ? TRUE : FALSE);
        // Captions that follow the edited options are written by refresh_option_captions and
        // refresh_bindings, so they are passed over here.
        if (!look.caption.empty() && id != 108 && id != 109 && id != 123 && id != 152)
            set_caption(id, look.caption);
    }
    // A disabled control that keeps the focus would leave the keyboard without a useful target.
    // When the focused control was just disabled, the page's fallback control takes over.
    HWND focus = GetFocus();
    if (focus != nullptr && GetParent(focus) == app.window && !IsWindowEnabled(focus)) {
        HWND target = control_window(launcher_focus_fallback(app.page));
        if (target != nullptr && IsWindowEnabled(target))
            SetFocus(target);
    }
    InvalidateRect(app.window, nullptr, FALSE);
}

void end_capture()
{
    app.capture = {};
}

// Runs every 50 ms while the Bindings page is open and once when it opens. One poll serves two
// purposes: the controller's name and presence make the status line, and the input mask goes to a
// capture in progress.
void poll_bindings()
{
    uint32_t mask = controller_poll();
    const char* name = controller_name();
    std::optional<std::string> shown;
    if (name != nullptr) {
        shown = std::string(name);
        // The conversion serves as a test only: with a length of -1 it reads to the terminator,
        // and it answers zero when the name is not valid UTF-8. A fixed name is shown then.
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0) == 0)
            shown = std::string("Mapped controller");
    }
    std::string status = launcher_controller_status(shown, app.controller_available, controller_count() > 0);
    if (status != app.controller_status) {
        app.controller_status = status;
        InvalidateRect(app.window, nullptr, FALSE);
    }
    if (launcher_poll_capture(&app.edited.input, &app.capture, mask, GetForegroundWindow() == app.window)) {
        refresh_bindings();
        InvalidateRect(app.window, nullptr, FALSE);
    }
}

// Changes pages in a fixed order: the old page lets go of its timer, controller and capture, then
// the new page is recorded, and only after that are controls shown and focus given. The tests at
// the top compare with the old app.page, so assigning it earlier would hide that the Bindings or
// Changelog page is being left or entered.
void show_page(int32_t page)
{
    if (app.page == kPageBindings && page != kPageBindings) {
        KillTimer(app.window, kTimerBindings);
        controller_close();
        end_capture();
    }
    if (page == kPageBindings) {
        // The controller is open only while this page is shown. The status is cleared so that the
        // first poll below works it out afresh.
        app.controller_available = controller_open(1) != 0;
        app.controller_status.clear();
        end_capture();
    }
    if (page == kPageChangelog) {
        if (app.page != kPageChangelog) {
            HWND text = control_window(kIdChangelog);
            SendMessageW(text, EM_SETSEL, 0, 0);
            SendMessageW(text, EM_SCROLLCARET, 0, 0);
        }
    }
    app.page = page;
    app.editing = launcher_page_editing(page);
    if (page == kPageBindings) {
        refresh_bindings();
        poll_bindings();
        SetTimer(app.window, kTimerBindings, kBindingsPeriod, nullptr);
    }
    for (int32_t i = 0; i < kLauncherControlCount; ++i) {
        int32_t row_page = launcher_controls()[i].page;
        ShowWindow(app.controls[i], row_page == page || row_page == kPageSidebar ? SW_SHOW : SW_HIDE);
    }
    HWND focus = control_window(launcher_focus_control(page));
    if (focus == nullptr || !IsWindowEnabled(focus))
        focus = control_window(launcher_focus_fallback(page));
    if (focus != nullptr)
        SetFocus(focus);
    // The sidebar buttons show which page is active, and draw_button reads app.page only when they
    // repaint.
    for (int32_t id : { 115, 116, 117, 124, 118 })
        InvalidateRect(control_window(id), nullptr, FALSE);
    InvalidateRect(app.window, nullptr, FALSE);
}

// Sets the five variables, or removes them all (value nullptr).
bool set_game_environment(const std::vector<std::pair<std::string, std::string>>* environment)
{
    const char* names[] = { "KEST_INPUT_BINDINGS", "KEST_SCREEN_LAYOUT", "KEST_SAVE_FORMAT", "KEST_FREE_TRANSPORT",
        "KEST_LAUNCHER_WORKDIR" };
    if (environment == nullptr) {
        for (const char* name : names)
            SetEnvironmentVariableA(name, nullptr);
        return true;
    }
    // A failure leaves the earlier names set, so the caller has to clear them all.
    for (const auto& [name, value] : *environment)
        if (!SetEnvironmentVariableA(name.c_str(), value.c_str()))
            return false;
    return true;
}

// Starts the game with its settings in environment variables and its output in a log file. The
// variables are set on the launcher's own process, because the child inherits that block, and
// removed again once the start is decided. The caller owns the returned handle; null means a
// message was already shown.
HANDLE start_game_process(
    const std::string& command_line, const ScreenLayout& layout, int32_t retail, const char* log_name)
{
    const auto environment = launcher_game_environment(app.committed, layout, retail);
    if (!set_game_environment(&environment)) {
        set_game_environment(nullptr);
        show_message(kLauncherMsgApplySettings, kCaptionLaunch, MB_ICONERROR);
        return nullptr;
    }
    HANDLE process = nullptr;
    const std::string log_path = launcher_game_log_path(app.working, log_name);
    if (!log_path.empty() && !command_line.empty()) {
        // The handles must be inheritable and CreateProcessW must be told to inherit, or the child
        // could not use them as its standard streams. The log allows other readers while the game
        // writes; NUL as input gives an immediate end of file.
        SECURITY_ATTRIBUTES inherit { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE log = CreateFileW(wide(log_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log != INVALID_HANDLE_VALUE && input != INVALID_HANDLE_VALUE) {
            STARTUPINFOW startup {};
            startup.cb = sizeof startup;
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = input;
            startup.hStdOutput = log;
            startup.hStdError = log;
            PROCESS_INFORMATION info {};
            // CreateProcessW may write into its command line, so it gets a string of its own and
            // not a constant.
            std::wstring line = wide(command_line);
            if (CreateProcessW(wide(app.executable).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                    nullptr, wide(app.working).c_str(), &startup, &info)) {
                CloseHandle(info.hThread);
                process = info.hProcess;
            }
        }
        if (log != INVALID_HANDLE_VALUE)
            CloseHandle(log);
        if (input != INVALID_HANDLE_VALUE)
            CloseHandle(input);
    }
    set_game_environment(nullptr);
    if (process == nullptr)
        show_message(kLauncherMsgStartFailed, kCaptionLaunch, MB_ICONERROR);
    return process;
}

// launch_game falls back to ROM setup, and setup_tick starts the game when setup is done, so one
// of them has to be declared ahead.
void prepare_rom();

// The checks that keep a second child from starting; true when the start may go on.
bool busy_refused()
{
    if (app.running_update != nullptr || app.update_pending) {
        show_message("Finish the launcher update first.", kCaptionProduct, MB_ICONINFORMATION);
        return true;
    }
    if (app.running_setup != nullptr) {
        show_message("Wait for ROM setup to finish.", kCaptionProduct, MB_ICONINFORMATION);
        return true;
    }
    if (handle_running(app.running_game)) {
        show_message("Close the running game first.", kCaptionProduct, MB_ICONINFORMATION);
        return true;
    }
    // The game has ended but its timer has not come round yet. The handle is closed here, so
    // game_tick will find nothing and the exit status of that run is not reported.
    if (app.running_game != nullptr) {
        CloseHandle(app.running_game);
        app.running_game = nullptr;
        KillTimer(app.window, kTimerGame);
    }
    return false;
}

// Play without usable game files turns into ROM setup, which calls this function again when it
// succeeds. The game gets the committed options, never unsaved edits.
void launch_game()
{
    if (busy_refused())
        return;
    refresh_game_paths();
    if (!can_launch()) {
        prepare_rom();
        return;
    }
    app.running_game = start_game_process(launcher_play_command_line(app.executable, app.committed.single_screen),
        app.committed.layout, app.committed.retail_format, kLauncherPlayLog);
    if (app.running_game != nullptr)
        SetTimer(app.window, kTimerGame, kTimerPeriod, nullptr);
    setup_controls();
}

// When the child `*process` has ended: closes and clears its handle, stops its watch timer and answers true with
// its exit status in *code (1 when that cannot be read).
bool child_ended(HANDLE* process, UINT_PTR timer, DWORD* code)
{
    if (*process == nullptr || handle_running(*process))
        return false;
    if (!GetExitCodeProcess(*process, code))
        *code = 1;
    // The handle is cleared before the caller shows a message: a message box keeps dispatching
    // timers, and a second tick must find nothing left to handle.
    CloseHandle(*process);
    *process = nullptr;
    KillTimer(app.window, timer);
    return true;
}

void game_tick()
{
    DWORD code = 1;
    if (!child_ended(&app.running_game, kTimerGame, &code))
        return;
    setup_controls();
    if (code != 0)
        show_message(launcher_exit_message(code), "Launch failed", MB_ICONERROR);
}

// The bytes of an RCDATA resource of the launcher (empty when it has none).
std::vector<uint8_t> resource_bytes(int id)
{
    std::vector<uint8_t> bytes;
    // Type 10 is RT_RCDATA, and a null module means the program itself. The data lies in the
    // loaded image and needs no release; the copy gives callers an ordinary vector.
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
    if (resource == nullptr)
        return bytes;
    HGLOBAL loaded = LoadResource(nullptr, resource);
    DWORD size = SizeofResource(nullptr, resource);
    const auto* data = static_cast<const uint8_t*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    if (data != nullptr)
        bytes.assign(data, data + size);
    return bytes;
}

std::vector<uint8_t> worker_bytes()
{
    return hooks.worker != nullptr ? *hooks.worker : resource_bytes(kWorkerResource);
}

void artwork_clear()
{
    if (app.artwork != nullptr)
        DeleteObject(app.artwork);
    app.artwork = nullptr;
    app.artwork_w = 0;
    app.artwork_h = 0;
}

// Decodes the banner PNG with the imaging component into a top-down premultiplied 32-bit DIB section; any failure
// leaves no artwork (the banner then shows the product name).
void artwork_load()
{
    artwork_clear();
    const std::vector<uint8_t> bytes = hooks.artwork != nullptr ? *hooks.artwork : resource_bytes(kArtworkResource);
    if (!launcher_artwork_signature(bytes.data(), bytes.size()) || bytes.size() > 0xFFFFFFFFu)
        return;
    // RPC_E_CHANGED_MODE means this thread already uses COM in another mode, which is enough to go
    // on, but a failed call must not be paired with CoUninitialize; the test at the end sees to
    // that.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE)
        return;
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICBitmapSource* converted = nullptr;
    GUID container {};
    UINT frames = 0;
    UINT width = 0;
    UINT height = 0;
    // Each step needs the object made by the one before, and && stops at the first failure with
    // the later pointers still null. The stream reads straight from bytes, which must therefore
    // outlive it. Only a single-frame PNG of an accepted size passes.
    bool decoded = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))
        && SUCCEEDED(factory->CreateStream(&stream))
        && SUCCEEDED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))
        && SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder))
        && SUCCEEDED(decoder->GetContainerFormat(&container)) && IsEqualGUID(container, GUID_ContainerFormatPng)
        && SUCCEEDED(decoder->GetFrameCount(&frames)) && frames == 1 && SUCCEEDED(decoder->GetFrame(0, &frame))
        && SUCCEEDED(frame->GetSize(&width, &height)) && launcher_artwork_size_ok(width, height)
        && SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame, &converted));
    if (decoded) {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(width);
        // A negative height puts the top row first in memory, the order in which CopyPixels
        // delivers rows. A row takes four bytes per pixel: 600 pixels make a stride of 2400,
        // already a multiple of four as DIB rows require.
        info.bmiHeader.biHeight = -static_cast<LONG>(height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (bitmap != nullptr && pixels != nullptr
            && SUCCEEDED(converted->CopyPixels(nullptr, width * 4, width * 4 * height, static_cast<BYTE*>(pixels)))) {
            app.artwork = bitmap;
            app.artwork_w = static_cast<int32_t>(width);
            app.artwork_h = static_cast<int32_t>(height);
        } else if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
    for (IUnknown* object : std::initializer_list<IUnknown*> { converted, frame, decoder, stream, factory })
        if (object != nullptr)
            object->Release();
    if (SUCCEEDED(com))
        CoUninitialize();
}

// Writes the worker to "kst<hex>.tmp.exe" in the temporary folder; its path, or empty after a failure (nothing
// left behind).
std::string unpack_worker()
{
    const std::vector<uint8_t> bytes = worker_bytes();
    if (bytes.empty())
        return "";
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length < 1 || length > 259)
        return "";
    wchar_t temporary[MAX_PATH] = {};
    // This call creates an empty file under a unique name, which is then renamed. The length is
    // tested before the move, so when either test fails the file still has its first name and is
    // deleted by it.
    if (GetTempFileNameW(folder, L"kst", 0, temporary) == 0)
        return "";
    std::wstring executable = std::wstring(temporary) + L".exe";
    if (executable.size() >= kLauncherPathLimit || !MoveFileW(temporary, executable.c_str())) {
        DeleteFileW(temporary);
        return "";
    }
    HANDLE file = CreateFileW(
        executable.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    bool written = false;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        written = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != 0
            && done == bytes.size();
        written = CloseHandle(file) != 0 && written;
    }
    if (!written) {
        DeleteFileW(executable.c_str());
        return "";
    }
    return narrow(executable);
}

// Runs after the worker has ended or when it never started, because Windows does not delete the
// file of a running program. The path is forgotten so that a repeated call does nothing.
void delete_worker()
{
    if (!app.worker_temp.empty())
        DeleteFileW(wide(app.worker_temp).c_str());
    app.worker_temp.clear();
}

bool is_reparse_point(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Deletes the staged worker and removes the work folder when that leaves it empty.
void remove_update_worker()
{
    DeleteFileW(wide(app.update_paths.update_worker).c_str());
    RemoveDirectoryW(wide(app.update_paths.update_dir).c_str());
}

// Start-up of the update side (a release build named kest_launcher.exe): false when the launcher must end, the
// lock message shown.
bool update_startup(const std::string& own_path)
{
    // A launcher that carries the setup worker is a release build, whatever its compiler settings; one without it
    // is a developer's and never updates.
    const bool release_build = app.worker_resource;
    const size_t slash = own_path.find_last_of("\\/");
    const std::string own_name = slash == std::string::npos ? own_path : own_path.substr(slash + 1);
    app.update_paths = launcher_update_paths(app.module_folder, own_name, release_build);
    // No update paths means no lock either: such a launcher starts normally, and several can run
    // side by side.
    if (app.update_paths.update_dir.empty()) {
        app.update_status = kUpdateStatusOff;
        return true;
    }
    const LauncherUpdatePaths& paths = app.update_paths;
    // Fixed: an updater killed after it removed the manifest left its journal and work files, and no start ran it
    // again; a journal alone is an interrupted update too, and the apply mode clears it and starts the launcher.
    app.update_pending = has_file(paths.manifest) || has_file(paths.journal);
    // None of the update paths may be a link, since writes and deletions could then land
    // elsewhere. The loop keeps the result once it is true, and the lock file is not even opened
    // in that case.
    bool linked = false;
    for (const std::string* path : { &paths.update_dir, &paths.update_worker, &paths.update_ini, &paths.manifest,
             &paths.journal, &paths.lock })
        linked = linked || is_reparse_point(*path);
    // OPEN_ALWAYS creates the file when needed, and the share mode of 0 is the lock itself: the
    // open fails as long as another process holds the file. The file may stay behind; only an open
    // handle counts.
    if (!linked)
        app.install_lock = CreateFileW(wide(paths.lock).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (linked || app.install_lock == INVALID_HANDLE_VALUE) {
        app.install_lock = INVALID_HANDLE_VALUE;
        show_message("Another launcher or updater is active, or the install folder is not writable.", kCaptionUpdate,
            MB_ICONINFORMATION);
        return false;
    }
    // Room for 32 characters and the terminator, the same 32 that launcher_last_attempt reads. A
    // missing file or key gives the default of 0, which makes a check due at once.
    wchar_t attempt[33] = {};
    GetPrivateProfileStringW(L"Update", L"LastAttempt", L"0", attempt, 33, wide(paths.update_ini).c_str());
    app.last_check = launcher_last_attempt(narrow(attempt));
    // Checks need the pinned repository; an interrupted update is recovered without it.
    app.update_enabled = launcher_update_repository().has_value();
    app.update_status = app.update_pending ? kUpdateStatusRecovery
        : app.update_enabled             ? kUpdateStatusIdle
                                         : launcher_update_off_text(true);
    if (!app.update_pending)
        remove_update_worker();
    return true;
}

// Writes the carried worker to .kest-update\worker.exe; false when it is not ready to run.
bool stage_update_worker()
{
    const LauncherUpdatePaths& paths = app.update_paths;
    if (is_reparse_point(paths.update_dir) || is_reparse_point(paths.update_worker))
        return false;
    if (!CreateDirectoryW(wide(paths.update_dir).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    // While an update is pending, a worker already there is kept and used for the apply; only a
    // missing one is written again.
    if (app.update_pending && has_file(paths.update_worker))
        return true;
    const std::vector<uint8_t> bytes = worker_bytes();
    if (bytes.empty())
        return false;
    HANDLE file = CreateFileW(
        wide(paths.update_worker).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    bool written
        = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != 0 && done == bytes.size();
    written = CloseHandle(file) != 0 && written;
    if (!written)
        DeleteFileW(wide(paths.update_worker).c_str());
    return written;
}

// Starts the staged worker with `line` in the launcher's folder; the process, or nullptr.
HANDLE start_update_worker(const std::string& line)
{
    if (line.empty())
        return nullptr;
    std::wstring command = wide(line);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info {};
    // The "." in both command lines is relative to the working folder, here the launcher's own.
    // Handles are not inherited, so the worker does not receive the launcher's lock.
    if (!CreateProcessW(wide(app.update_paths.update_worker).c_str(), command.data(), nullptr, nullptr, FALSE,
            CREATE_NO_WINDOW, nullptr, wide(app.module_folder).c_str(), &startup, &info))
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// Stages the worker and starts the apply mode; on success the launcher's window goes (the launcher exits and
// releases the lock).
void start_update_apply()
{
    // The worker is given this process's id. DestroyWindow leads through WM_DESTROY and the quit
    // message to launcher_finish, where the lock is released; the refusals in close_window are not
    // asked. After a failure the update stays pending, so the next request tries again.
    HANDLE process = nullptr;
    if (stage_update_worker())
        process = start_update_worker(
            launcher_update_apply_command(app.update_paths.update_worker, GetCurrentProcessId()));
    if (process != nullptr) {
        CloseHandle(process);
        DestroyWindow(app.window);
        return;
    }
    app.update_status = kUpdateStatusStaged;
    setup_controls();
    show_message("Could not start the updater. Use Check for updates to retry.", kCaptionUpdate, MB_ICONERROR);
}

// Handles a request from a button (manual) or from the schedule timer. launcher_update_request
// decides; this function gathers the state and carries out the answer. When the worker or the
// schedule file cannot be written, the status text says so, and only a manual request gets a
// message as well.
void check_updates(bool manual)
{
    UpdateRequestState request {};
    request.manual = manual;
    // Setup and the check count until their ticks are done, but the game is asked directly, so one
    // that has just ended does not block.
    request.busy = app.running_update != nullptr || app.running_setup != nullptr || handle_running(app.running_game);
    // A manifest can appear after start-up; it is looked for again while nothing runs, so that the
    // request applies it instead of starting a new check.
    if (!request.busy && !app.update_pending && !app.update_paths.manifest.empty() && has_file(app.update_paths.manifest)) {
        app.update_pending = true;
        setup_controls();
    }
    request.pending = app.update_pending;
    request.enabled = app.update_enabled;
    request.editing = app.editing != 0;
    request.edits_differ = launcher_options_differ(app.edited, app.committed);
    request.now = static_cast<int64_t>(std::time(nullptr));
    request.last_check = app.last_check;
    const UpdateRequest action = launcher_update_request(request);
    if (action == UpdateRequest::ShowBusy) {
        show_message("Close the game and wait for setup to finish before checking for updates.", kCaptionUpdate,
            MB_ICONINFORMATION);
        return;
    }
    if (action == UpdateRequest::Apply) {
        start_update_apply();
        return;
    }
    // With no update waiting, an old worker can go, whether or not a check follows. A pending
    // update can get here too, when the timer fires while Options is open; its worker has to stay.
    if (!app.update_pending && app.update_enabled)
        remove_update_worker();
    if (action == UpdateRequest::RefuseEdits) {
        show_message("Save or cancel your pending options changes before checking for updates.", kCaptionUpdate,
            MB_ICONINFORMATION);
        return;
    }
    if (action != UpdateRequest::Check)
        return;
    if (!stage_update_worker()) {
        app.update_status = kUpdateStatusNoWorker;
        InvalidateRect(app.window, nullptr, FALSE);
        if (manual)
            show_message("Could not prepare the update worker.", kCaptionUpdate, MB_ICONERROR);
        return;
    }
    // The attempt is recorded before the worker starts, so a check that then fails still counts
    // and is not repeated every five minutes, not even by a launcher started anew.
    const std::string now = std::to_string(request.now);
    if (!WritePrivateProfileStringW(
            L"Update", L"LastAttempt", wide(now).c_str(), wide(app.update_paths.update_ini).c_str())) {
        remove_update_worker();
        app.update_status = kUpdateStatusNoSchedule;
        InvalidateRect(app.window, nullptr, FALSE);
        app.last_check = request.now;
        if (manual)
            show_message("Could not save update schedule.", kCaptionUpdate, MB_ICONERROR);
        return;
    }
    app.last_check = request.now;
    app.manual_update = manual;
    // The watch timer is set up before the process, so no worker runs unwatched, and a failed
    // start only has to stop the timer.
    if (SetTimer(app.window, kTimerUpdateWatch, kTimerPeriod, nullptr) == 0) {
        remove_update_worker();
        return;
    }
    app.running_update = start_update_worker(launcher_update_check_command(
        app.update_paths.update_worker, launcher_update_repository().value_or(""), kLauncherVersionTag));
    if (app.running_update == nullptr) {
        KillTimer(app.window, kTimerUpdateWatch);
        remove_update_worker();
        app.update_status = kUpdateStatusNoStart;
        InvalidateRect(app.window, nullptr, FALSE);
        if (manual)
            show_message("Could not start update check.", kCaptionUpdate, MB_ICONERROR);
        return;
    }
    app.update_status = kUpdateStatusChecking;
    setup_controls();
}

// Timer 3: the end of a running check.
void update_tick()
{
    DWORD code = 1;
    if (!child_ended(&app.running_update, kTimerUpdateWatch, &code))
        return;
    // Status 10 means the check delivered an update. It is marked pending before the apply starts,
    // so a failed start can be retried.
    if (code == 10) {
        app.update_pending = true;
        app.update_status = kUpdateStatusInstalling;
        setup_controls();
        start_update_apply();
        return;
    }
    remove_update_worker();
    app.update_status = launcher_update_result_text(code);
    setup_controls();
    if (app.manual_update)
        show_message(app.update_status, kCaptionUpdate, code == 1 ? MB_ICONWARNING : MB_ICONINFORMATION);
}

bool open_project_page()
{
    const std::string page = launcher_project_page();
    if (page.empty())
        return false;
    const HINSTANCE opened = ShellExecuteW(app.window, L"open", wide(page).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(opened) > 32;
}

// The system's open-file dialog over the launcher window with the filter list `filter`; false for Cancel.
bool open_file_dialog(const wchar_t* filter, std::string* path)
{
    // The buffer must start empty because the dialog takes its content as the suggested name. The
    // filter is a list of pairs, description and pattern, each ended by a zero and the list by one
    // more, which the literal's own terminator supplies.
    wchar_t buffer[MAX_PATH] = {};
    OPENFILENAMEW dialog {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = app.window;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = buffer;
    dialog.nMaxFile = MAX_PATH;
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&dialog))
        return false;
    *path = narrow(buffer);
    return true;
}

bool pick_rom(std::string* path)
{
    if (hooks.pick_rom != nullptr)
        return hooks.pick_rom(path);
    return open_file_dialog(L"Ganwell QV ROM (*.qvr)\0*.qvr\0", path);
}

// Asks for a ROM image, starts the setup worker and returns; setup_tick follows it from there.
// Cancel in the dialog leaves the earlier setup state as it was. A later failure takes back the
// timer and the temporary file made so far and leaves running_setup null.
void prepare_rom()
{
    if (busy_refused())
        return;
    if (app.executable.empty() || !file_test(app.executable)) {
        show_message("Keep kest_battle_live.exe beside the launcher.", kCaptionSetup, MB_ICONERROR);
        return;
    }
    std::string rom;
    if (!pick_rom(&rom))
        return;
    setup_tracker_reset(&app.tracker);
    app.setup_log_offset = 0;
    app.setup_failed = 0;
    app.setup_phase = "Starting ROM preparation\xE2\x80\xA6";
    app.setup_log = app.module_folder.empty() ? "" : launcher_join(app.module_folder, kLauncherSetupLog);
    // The old log has to go before the worker starts, or setup_tick would read the last run's
    // progress as the new one's. Not finding it is no failure, as on the first setup.
    if (app.setup_log.empty() || !path_fits(app.setup_log)
        || (!DeleteFileW(wide(app.setup_log).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND
            && GetLastError() != ERROR_PATH_NOT_FOUND)) {
        show_message("Could not clear the previous setup log. Close any program using it and retry.", kCaptionSetup,
            MB_ICONERROR);
        return;
    }
    app.worker_temp = unpack_worker();
    if (app.worker_temp.empty()) {
        show_message("Could not unpack the embedded setup tool.", kCaptionSetup, MB_ICONERROR);
        return;
    }
    if (SetTimer(app.window, kTimerSetup, kTimerPeriod, nullptr) == 0) {
        delete_worker();
        show_message("Could not start monitoring ROM setup.", kCaptionSetup, MB_ICONERROR);
        return;
    }
    std::wstring line = wide(launcher_worker_command_line(app.worker_temp, rom));
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info {};
    if (line.empty()
        || !CreateProcessW(wide(app.worker_temp).c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
            nullptr, wide(app.module_folder).c_str(), &startup, &info)) {
        KillTimer(app.window, kTimerSetup);
        delete_worker();
        show_message("Could not start the ROM setup tool.", kCaptionSetup, MB_ICONERROR);
        return;
    }
    CloseHandle(info.hThread);
    app.running_setup = info.hProcess;
    setup_controls();
}

void setup_tick()
{
    if (app.running_setup == nullptr)
        return;
    // The log is read before the end of the process is tested, so the last tick still takes in
    // lines written since the one before.
    if (setup_log_follow(app.setup_log, &app.setup_log_offset, &app.tracker)) {
        app.setup_phase = setup_phase_text(app.tracker);
        InvalidateRect(app.window, nullptr, FALSE);
    }
    DWORD code = 1;
    if (!child_ended(&app.running_setup, kTimerSetup, &code))
        return;
    delete_worker();
    refresh_game_paths();
    setup_controls();
    // Success needs both a zero exit status and game data that can really be found; if either is
    // missing, setup counts as failed. The page changes first, then the game starts with the
    // committed options.
    if (code == 0 && can_launch()) {
        app.tracker.percent = 100;
        show_page(kPageHome);
        launch_game();
        return;
    }
    app.setup_failed = 1;
    InvalidateRect(app.window, nullptr, FALSE);
    show_message("Setup failed. See kest-setup.log beside the launcher.", kCaptionSetup, MB_ICONERROR);
}

bool pick_save(std::string* path)
{
    if (hooks.pick_save != nullptr)
        return hooks.pick_save(path);
    return open_file_dialog(L"Retail QV save (*.sav;*.qvv)\0*.sav;*.qvv\0All files\0*.*\0", path);
}

// The import's destination as a full path of at most 259 characters; empty when it cannot be resolved.
std::string import_destination(int32_t retail)
{
    std::optional<std::string> value;
    wchar_t buffer[kLauncherPathLimit] = {};
    // The return value has three meanings: 0 for a variable that is not set or empty, the length
    // of the text when it fits, and the size needed when it does not, which is never below the
    // limit.
    const DWORD length
        = GetEnvironmentVariableW(wide(launcher_import_variable(retail)).c_str(), buffer, kLauncherPathLimit);
    if (length >= kLauncherPathLimit)
        return "";
    if (length > 0)
        value = narrow(buffer);
    const std::string destination = launcher_import_destination(value, retail, app.working);
    if (destination.empty())
        return "";
    wchar_t full[kLauncherPathLimit] = {};
    const DWORD full_length = GetFullPathNameW(wide(destination).c_str(), kLauncherPathLimit, full, nullptr);
    if (full_length < 1 || full_length >= kLauncherPathLimit)
        return "";
    return narrow(full);
}

// True when both paths name one file (same volume and file index).
bool same_file(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION info[2] {};
    bool known = true;
    const std::string* paths[2] = { &a, &b };
    for (int i = 0; i < 2; ++i) {
        // Opened with no access rights at all, which is enough to ask for its identity, and with
        // full sharing, so a save held open elsewhere can still be compared.
        HANDLE file = CreateFileW(wide(*paths[i]).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            known = false;
            continue;
        }
        known = GetFileInformationByHandle(file, &info[i]) != 0 && known;
        CloseHandle(file);
    }
    return known && info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber
        && info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// The start of the import's log as text: UTF-8 when it is valid, else the ANSI code page; empty without bytes.
std::string import_log_text()
{
    HANDLE file = CreateFileW(wide(launcher_join(app.working, kLauncherImportLog)).c_str(), GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    char bytes[kLauncherImportLogBytes] = {};
    DWORD count = 0;
    if (!ReadFile(file, bytes, sizeof bytes, &count, nullptr))
        count = 0;
    CloseHandle(file);
    if (count == 0)
        return "";
    wchar_t text[kLauncherImportLogBytes] = {};
    // Strict decoding fails on bytes that are not UTF-8, and the text is then read in the system's
    // code page. The wide buffer has as many places as the byte buffer, enough because UTF-8 never
    // gives more UTF-16 units than it had bytes.
    int length = MultiByteToWideChar(
        CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(count), text, static_cast<int>(kLauncherImportLogBytes));
    if (length <= 0)
        length = MultiByteToWideChar(
            CP_ACP, 0, bytes, static_cast<int>(count), text, static_cast<int>(kLauncherImportLogBytes));
    return length > 0 ? narrow(std::wstring(text, static_cast<size_t>(length))) : "";
}

// Copies the chosen save to a new "kst<hex>.tmp" in the game's folder, writable; its full path, or empty (nothing
// left behind).
std::string stage_save(const std::string& source)
{
    wchar_t temporary[MAX_PATH] = {};
    if (GetTempFileNameW(wide(app.working).c_str(), L"kst", 0, temporary) == 0)
        return "";
    bool staged = CopyFileW(wide(source).c_str(), temporary, FALSE) != 0;
    // CopyFileW carries the attributes over, and a read-only copy could neither be opened for
    // writing nor deleted afterwards.
    if (staged) {
        const DWORD attributes = GetFileAttributesW(temporary);
        staged = attributes != INVALID_FILE_ATTRIBUTES
            && ((attributes & FILE_ATTRIBUTE_READONLY) == 0
                || SetFileAttributesW(temporary, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0);
    }
    if (!staged) {
        DeleteFileW(temporary);
        return "";
    }
    return narrow(temporary);
}

// Imports a chosen save by running the game once with an import command and waiting for it to end.
// The checks and questions come before the save is copied, so Cancel or a refusal leaves no copy
// behind; after that each way out deletes it. The format comes from the edited options and may
// differ from the committed one until the import has succeeded.
void import_retail_save()
{
    if (busy_refused())
        return;
    refresh_game_paths();
    if (app.executable.empty() || !file_test(app.executable)) {
        show_message(kImportMsgNoGame, kImportCaption, MB_ICONINFORMATION);
        return;
    }
    std::string source;
    if (!pick_save(&source))
        return;
    const int32_t retail = app.edited.retail_format;
    const std::string destination = import_destination(retail);
    if (destination.empty()) {
        show_message(kImportMsgUnresolved, kImportCaption, MB_ICONERROR);
        return;
    }
    ImportDestination state = ImportDestination::Absent;
    const DWORD attributes = GetFileAttributesW(wide(destination).c_str());
    // Only "file not found" counts as a free destination. Another error, such as a missing folder
    // or refused access, ends the import, and so does a folder of that name.
    if ((attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND)
        || (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
        show_message(std::string(kImportMsgNoAccess) + "\n\n" + destination, kImportCaption, MB_ICONERROR);
        return;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES)
        state = same_file(source, destination) ? ImportDestination::Chosen : ImportDestination::Other;
    if (state == ImportDestination::Chosen && retail == 0) {
        show_message(kImportMsgNativeSelf, kImportCaption, MB_ICONINFORMATION);
        return;
    }
    const ImportQuestion question = launcher_import_question(state, retail);
    if (show_message(launcher_import_confirm_text(question, source, destination, retail, app.committed.retail_format),
            kImportCaption, MB_OKCANCEL | MB_ICONQUESTION | (question.default_cancel ? MB_DEFBUTTON2 : 0))
        != IDOK)
        return;
    // The question may have stood open for a long time. A file that has appeared since was not
    // part of what the player agreed to, so the import stops.
    if (state == ImportDestination::Absent
        && (GetFileAttributesW(wide(destination).c_str()) != INVALID_FILE_ATTRIBUTES
            || GetLastError() != ERROR_FILE_NOT_FOUND)) {
        show_message(kImportMsgChanged, kImportCaption, MB_ICONWARNING);
        return;
    }
    const std::string staged = stage_save(source);
    if (staged.empty()) {
        show_message(kImportMsgStageFailed, kImportCaption, MB_ICONERROR);
        return;
    }
    // Keeps what follows the last backslash: "C:\Game\kst1A.tmp" gives "kst1A.tmp". The game's
    // working folder is the one that holds the copy.
    const std::string staged_name = staged.substr(staged.find_last_of('\\') + 1);
    HANDLE process = start_game_process(
        launcher_import_command_line(app.executable, state == ImportDestination::Chosen, staged_name),
        app.edited.layout, retail, kLauncherImportLog);
    if (process == nullptr) {
        DeleteFileW(wide(staged).c_str());
        return;
    }
    WaitForSingleObject(process, INFINITE);
    DWORD status = 1;
    if (!GetExitCodeProcess(process, &status))
        status = 1;
    CloseHandle(process);
    // After a success the save format is written to the settings only if it differs from the
    // committed one: with 0 edited and 1 committed, "0" is stored. Other unsaved edits stay
    // unsaved, as only that key is written. Without a settings path or after a failed write the
    // committed format stays as it was and a message says so.
    if (status != 0) {
        show_message(launcher_import_failure_text(status, import_log_text(), destination, app.working), kImportCaption,
            MB_ICONERROR);
    } else if ((retail != 0) != (app.committed.retail_format != 0)
        && (app.settings.empty()
            || !launcher_ini_write(app.settings, { { "Save", "RetailFormat", retail != 0 ? "1" : "0" } }))) {
        show_message(kImportMsgFormatUnsaved, kImportCaption, MB_ICONWARNING);
    } else {
        app.committed.retail_format = retail;
        refresh_option_captions();
        setup_controls();
        show_message(launcher_import_success_text(state == ImportDestination::Chosen, destination), kImportCaption,
            MB_ICONINFORMATION);
    }
    DeleteFileW(wide(staged).c_str());
}

// The committed set changes only after both writes have succeeded; a failure keeps the page open
// with the edits, ready for another try.
void save_changes()
{
    if (app.settings.empty() || !launcher_save_layout(app.settings, app.edited)) {
        show_message("The screen layout could not be saved.", "Screen layout", MB_ICONERROR);
        return;
    }
    if (!launcher_save_options(app.settings, app.edited)) {
        show_message("The launcher settings could not be saved.", "Options", MB_ICONERROR);
        return;
    }
    app.committed = app.edited;
    show_page(kPageHome);
}

// Refuses while a check or setup runs, since their ticks, which clean up after them, need the
// window's timers. A running game does not hold the window open.
void close_window()
{
    if (app.running_update != nullptr) {
        show_message("Wait for the update check or download to finish.", "KVTH update", MB_ICONINFORMATION);
        return;
    }
    if (app.running_setup != nullptr) {
        show_message("Wait for ROM setup to finish before closing the launcher.", kCaptionSetup, MB_ICONINFORMATION);
        return;
    }
    DestroyWindow(app.window);
}

// Carries out a button by its id, for real clicks and launcher_click alike. The layout presets and
// toggles only change the edited copy; the repaint at the end shows the result, so the cases need
// not ask for one.
void command(int32_t id)
{
    const bool checking = app.running_update != nullptr;
    switch (id) {
    case 100: launch_game(); break;
    case 101:
    case 117:
        if (checking)
            break;
        // A fresh copy is taken only when coming from outside Options; while its pages are open
        // the edits so far are kept.
        if (app.editing == 0) {
            app.edited = app.committed;
            refresh_option_captions();
        }
        show_page(kPageOptions);
        break;
    case 102: close_window(); break;
    case 103: app.edited.layout = launcher_layout_preset(LayoutPreset::Stacked); break;
    case 104: app.edited.layout = launcher_layout_preset(LayoutPreset::SideBySide); break;
    case 105: app.edited.layout = launcher_layout_preset(LayoutPreset::BottomFocus); break;
    case 106: save_changes(); break;
    case 107:
    case 114:
    case 154: show_page(launcher_back_page(app.page)); break;
    case 108:
        app.edited.single_screen ^= 1;
        refresh_option_captions();
        break;
    case 109:
        app.edited.retail_format ^= 1;
        refresh_option_captions();
        break;
    case 110: import_retail_save(); break;
    case 111: prepare_rom(); break;
    case 112:
    case 120: check_updates(true); break;
    case 113: show_page(kPageLayout); break;
    case 115:
    case 116:
    case 118:
    case 124:
        // Leaving does not reset the edits: they are dropped by the next entry into Options, which
        // copies the committed set again. Cancel stays on the page.
        if (app.editing != 0 && launcher_options_differ(app.edited, app.committed)
            && show_message(
                   "Leave Options? Unsaved changes will be discarded.", "KVTH Options", MB_OKCANCEL | MB_ICONQUESTION)
                != IDOK)
            break;
        show_page(id == 118 ? kPageAbout : id == 124 ? kPageMods : kPageHome);
        if (id == kIdSidebarPlay)
            launch_game();
        break;
    case 119: show_page(kPageChangelog); break;
    case 121:
        if (!open_project_page())
            show_message("Could not open the project page.", "KVTH", MB_ICONWARNING);
        break;
    case 122: show_page(kPageHome); break;
    case 123:
        app.edited.free_transport ^= 1;
        refresh_option_captions();
        break;
    case 125: show_page(kPageBindings); break;
    case 152:
        end_capture();
        app.edited.input.controller_enabled ^= 1;
        refresh_bindings();
        break;
    case 153:
        end_capture();
        app.edited.input = port_bindings_defaults();
        refresh_bindings();
        break;
    default:
        // The range covers both columns, so the controller ids have to follow the key ids.
        // Clicking another row while one waits moves the capture there.
        if (id >= kBindKeyButton && id < kBindPadButton + kBindingCount && app.page == kPageBindings) {
            app.capture = { id, 0 };
            refresh_bindings();
        }
        break;
    }
    InvalidateRect(app.window, nullptr, FALSE);
}

// The system's painter behind the canvas interface.
class GdiCanvas : public LauncherCanvas {
public:
    GdiCanvas(HDC dc, HFONT* fonts)
        : dc_(dc)
        , fonts_(fonts)
    {
        SetBkMode(dc_, TRANSPARENT);
    }
    void fill(const PaintBox& box, PaintColor color) override
    {
        RECT rect { box.left, box.top, box.right, box.bottom };
        HBRUSH brush = CreateSolidBrush(RGB(color.r, color.g, color.b));
        FillRect(dc_, &rect, brush);
        DeleteObject(brush);
    }
    void gradient(const PaintBox& box, PaintColor top, PaintColor bottom) override
    {
        // Colour channels are 16 bits wide here, so the 8-bit value moves to the upper byte: 0xF5
        // becomes 0xF500. When the call fails, the box gets a plain fill in the top colour.
        TRIVERTEX vertices[2] = {
            { box.left, box.top, static_cast<COLOR16>(top.r << 8), static_cast<COLOR16>(top.g << 8),
                static_cast<COLOR16>(top.b << 8), 0 },
            { box.right, box.bottom, static_cast<COLOR16>(bottom.r << 8), static_cast<COLOR16>(bottom.g << 8),
                static_cast<COLOR16>(bottom.b << 8), 0 },
        };
        GRADIENT_RECT rect { 0, 1 };
        if (!GradientFill(dc_, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V))
            fill(box, top);
    }
    void round_gradient(const PaintBox& box, int32_t diameter, PaintColor top, PaintColor bottom) override
    {
        // The rounded shape as a clip path (a path is in logical units, so it follows the canvas mapping too).
        const int saved = SaveDC(dc_);
        bool clipped = false;
        if (saved != 0 && BeginPath(dc_) != 0) {
            RoundRect(dc_, box.left, box.top, box.right, box.bottom, diameter, diameter);
            clipped = EndPath(dc_) != 0 && SelectClipPath(dc_, RGN_AND) != 0;
        }
        // Without the clip the gradient would fill the square corners, so nothing is drawn then.
        // RestoreDC takes the clip away again together with whatever else changed since SaveDC.
        if (clipped)
            gradient(box, top, bottom);
        if (saved != 0)
            RestoreDC(dc_, saved);
    }
    void round_rect(const PaintBox& box, int32_t diameter, PaintColor body, PaintColor border) override
    {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(border.r, border.g, border.b));
        HBRUSH brush = CreateSolidBrush(RGB(body.r, body.g, body.b));
        HGDIOBJ old_pen = SelectObject(dc_, pen);
        HGDIOBJ old_brush = SelectObject(dc_, brush);
        RoundRect(dc_, box.left, box.top, box.right, box.bottom, diameter, diameter);
        // A pen or brush must not be deleted while it is selected into a context, so the old ones
        // go back first.
        SelectObject(dc_, old_pen);
        SelectObject(dc_, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    void line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, PaintColor color) override
    {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(color.r, color.g, color.b));
        HGDIOBJ old = SelectObject(dc_, pen);
        MoveToEx(dc_, x0, y0, nullptr);
        LineTo(dc_, x1, y1);
        SelectObject(dc_, old);
        DeleteObject(pen);
    }
    void text(const std::string& utf8, const PaintBox& box, PaintFont font, PaintColor color, uint32_t flags) override
    {
        RECT rect { box.left, box.top, box.right, box.bottom };
        UINT format = DT_NOPREFIX;
        format |= (flags & kTextSingleLine) != 0 ? DT_SINGLELINE : 0;
        format |= (flags & kTextEllipsis) != 0 ? DT_END_ELLIPSIS : 0;
        format |= (flags & kTextWrap) != 0 ? DT_WORDBREAK : 0;
        format |= (flags & kTextRight) != 0 ? DT_RIGHT : 0;
        format |= (flags & kTextCenter) != 0 ? DT_CENTER : 0;
        format |= (flags & kTextMiddle) != 0 ? DT_VCENTER : 0;
        if (flags == 0)
            format |= DT_NOCLIP;
        HGDIOBJ old = SelectObject(dc_, fonts_[static_cast<int>(font)]);
        SetTextColor(dc_, RGB(color.r, color.g, color.b));
        std::wstring text = wide(utf8);
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &rect, format);
        SelectObject(dc_, old);
    }
    void clip(const PaintBox* box) override
    {
        // A box only narrows the present clip; to widen it, a call with null has to remove the
        // clip altogether first.
        if (box == nullptr) {
            SelectClipRgn(dc_, nullptr);
            return;
        }
        IntersectClipRect(dc_, box->left, box->top, box->right, box->bottom);
    }
    bool artwork(const PaintBox& box) override
    {
        if (app.artwork == nullptr)
            return false;
        const PaintBox fit = launcher_artwork_fit(app.artwork_w, app.artwork_h, box);
        HDC source = CreateCompatibleDC(dc_);
        if (source == nullptr)
            return false;
        HGDIOBJ old = SelectObject(source, app.artwork);
        // AC_SRC_ALPHA expects colours already multiplied by their alpha, as artwork_load had them
        // converted; the constant 255 adds no fading of its own.
        BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
        const bool drawn = AlphaBlend(dc_, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, source, 0, 0,
                               app.artwork_w, app.artwork_h, blend)
            != 0;
        SelectObject(source, old);
        DeleteDC(source);
        return drawn;
    }

private:
    HDC dc_;
    HFONT* fonts_;
};

LauncherPaintModel paint_model()
{
    LauncherPaintModel model {};
    model.state = current_state();
    model.edited = app.edited;
    model.setup_percent = app.tracker.percent;
    model.setup_phase = app.setup_phase;
    model.update_status = app.update_status;
    // The compiler's date "Mmm dd yyyy" (the day padded with a blank) with the day padded to two places.
    std::string date = __DATE__;
    if (date.size() == 11 && date[4] == ' ')
        date[4] = '0';
    model.build_date = date;
    model.selected = app.drag.selected;
    model.controller_status = app.controller_status;
    return model;
}

// Paints the whole page at canvas size into a bitmap and brings it to the window in one step,
// scaled when needed, which avoids flicker. BeginPaint and EndPaint must both run even if nothing
// can be drawn, or Windows would keep sending WM_PAINT.
void paint_window(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, kCanvasWidth, kCanvasHeight) : nullptr;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        GdiCanvas canvas(memory, app.canvas_fonts);
        launcher_paint(canvas, paint_model());
        if (app.scale == 100) {
            BitBlt(dc, 0, 0, kCanvasWidth, kCanvasHeight, memory, 0, 0, SRCCOPY);
        } else {
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchBlt(dc, 0, 0, app.client_w, app.client_h, memory, 0, 0, kCanvasWidth, kCanvasHeight, SRCCOPY);
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    } else {
        // Without the bitmap the page is drawn straight onto the window, and the mapping mode does
        // the scaling: the canvas width and height are stretched over the client area.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, kCanvasWidth, kCanvasHeight, nullptr);
        SetViewportExtEx(dc, app.client_w, app.client_h, nullptr);
        GdiCanvas canvas(dc, app.canvas_fonts);
        launcher_paint(canvas, paint_model());
    }
    if (memory != nullptr)
        DeleteDC(memory);
    EndPaint(window, &paint);
}

// Draws one button in real pixels inside its own rectangle, hence the scaled fonts. Enabled,
// pressed and focused come from Windows, hovering from button_proc, and the active mark from the
// page shown.
void draw_button(const DRAWITEMSTRUCT* item)
{
    const LauncherControl* control = launcher_control(static_cast<int32_t>(item->CtlID));
    if (control == nullptr)
        return;
    wchar_t caption[81] = {};
    GetWindowTextW(item->hwndItem, caption, 81);
    ButtonLook look {};
    look.enabled = (item->itemState & ODS_DISABLED) == 0;
    look.pressed = (item->itemState & ODS_SELECTED) != 0;
    look.hovered = item->hwndItem == app.hovered;
    look.focused = (item->itemState & ODS_FOCUS) != 0;
    look.active = launcher_sidebar_active(control->id, app.page, app.editing);
    look.caption = narrow(caption);
    const RECT& r = item->rcItem;
    GdiCanvas canvas(item->hDC, app.pixel_fonts);
    launcher_paint_button(canvas, { r.left, r.top, r.right, r.bottom }, *control, look, app.scale);
    if (look.focused && look.enabled) {
        const PaintBox box = launcher_button_focus({ r.left, r.top, r.right, r.bottom });
        RECT focus { box.left, box.top, box.right, box.bottom };
        DrawFocusRect(item->hDC, &focus);
    }
}

// The buttons' own window procedure, which the hover tracking passes everything on to.
WNDPROC button_base = nullptr;

LRESULT CALLBACK button_proc(HWND button, UINT message, WPARAM w, LPARAM l)
{
    // Only the first move over a button counts. The leave message comes once for each
    // TrackMouseEvent request, so it is asked for again whenever the pointer enters. A button
    // being destroyed also gives up the hover, which leaves no dead handle in app.hovered.
    if (message == WM_MOUSEMOVE && app.hovered != button) {
        HWND old = app.hovered;
        app.hovered = button;
        if (old != nullptr)
            InvalidateRect(old, nullptr, FALSE);
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, button, 0 };
        TrackMouseEvent(&track);
        InvalidateRect(button, nullptr, FALSE);
    } else if ((message == WM_MOUSELEAVE || message == WM_DESTROY) && app.hovered == button) {
        app.hovered = nullptr;
        InvalidateRect(button, nullptr, FALSE);
    }
    return CallWindowProcW(button_base, button, message, w, l);
}

// Page coordinates of a client point.
void page_point(LPARAM l, int32_t* x, int32_t* y)
{
    *x = static_cast<int16_t>(LOWORD(l)) * 100 / app.scale - 220;
    *y = static_cast<int16_t>(HIWORD(l)) * 100 / app.scale;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_COMMAND:
        // Only clicks that carry a control's window pass. BN_CLICKED is 0, a code that a command
        // without a control can have as well.
        if (HIWORD(w) == BN_CLICKED && LOWORD(w) != kIdChangelog && l != 0)
            command(LOWORD(w));
        return 0;
    case WM_DRAWITEM: draw_button(reinterpret_cast<const DRAWITEMSTRUCT*>(l)); return TRUE;
    // A read-only text box asks for its colours as a static control. The background colour equals
    // the returned brush, so the cells of the text do not stand out.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        SetTextColor(reinterpret_cast<HDC>(w), RGB(0xF5, 0xF8, 0xFF));
        SetBkColor(reinterpret_cast<HDC>(w), RGB(0x18, 0x25, 0x3A));
        return reinterpret_cast<LRESULT>(app.edit_brush);
    case WM_PAINT: paint_window(window); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
        if (w == kTimerSetup)
            setup_tick();
        else if (w == kTimerGame)
            game_tick();
        else if (w == kTimerBindings)
            poll_bindings();
        else if (w == kTimerUpdateWatch)
            update_tick();
        else if (w == kTimerUpdateSchedule) {
            // Setting a timer that exists replaces its period, so the first quick tick turns into
            // the five-minute rhythm. It comes before the check, which may show a message or close
            // the window.
            SetTimer(window, kTimerUpdateSchedule, kUpdatePeriod, nullptr);
            check_updates(false);
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (app.page == kPageLayout && app.running_update == nullptr) {
            int32_t x = 0;
            int32_t y = 0;
            page_point(l, &x, &y);
            if (launcher_layout_press(&app.drag, app.edited.layout, x, y)) {
                SetCapture(window);
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return 0;
    case WM_MOUSEMOVE:
        if (app.drag.dragging != 0 || app.drag.resizing != 0) {
            int32_t x = 0;
            int32_t y = 0;
            page_point(l, &x, &y);
            launcher_layout_drag(app.drag, &app.edited.layout, x, y);
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    // Letting go sends WM_CAPTURECHANGED, and that case ends the drag; so does losing the capture
    // to another window, which brings no button message.
    case WM_LBUTTONUP: ReleaseCapture(); return 0;
    case WM_CAPTURECHANGED:
        app.drag.dragging = 0;
        app.drag.resizing = 0;
        return 0;
    case WM_CLOSE: close_window(); return 0;
    case WM_DESTROY:
        KillTimer(window, kTimerBindings);
        controller_close();
        PostQuitMessage(0);
        return 0;
    default: break;
    }
    return DefWindowProcW(window, message, w, l);
}

// Keys the launcher handles before the dialog navigation; true when the message was used.
bool launcher_key(MSG* message)
{
    // Only key presses for the window or its direct children are looked at. Alt combinations come
    // as WM_SYSKEYDOWN and are used only on the Bindings page.
    const bool down = message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN;
    if (!down || (message->hwnd != app.window && GetParent(message->hwnd) != app.window))
        return false;
    const WPARAM key = message->wParam;
    // Bit 30 is set when the key was already down, that is for automatic repeats.
    const bool repeat = (message->lParam & (1L << 30)) != 0;
    if (app.page == kPageBindings && app.capture.capture_id != 0) {
        if (key == VK_ESCAPE) {
            end_capture();
            refresh_bindings();
            InvalidateRect(app.window, nullptr, FALSE);
            return true;
        }
        // While a capture waits, keys are swallowed so that they cannot press a button. A key
        // never answers a controller row, and the repeats of a key held since before the capture
        // must not become its value.
        if (repeat || app.capture.capture_id >= kBindPadButton)
            return true;
        // Bits 16 to 24 of lParam are the scan code with the extended flag on top: 0x14B0001 gives
        // 0x14B. A negative answer means the key cannot be bound; the capture then goes on
        // waiting.
        int32_t value = launcher_key_capture_value(static_cast<int32_t>((message->lParam >> 16) & 0x1FF));
        if (value < 0) {
            MessageBeep(MB_ICONWARNING);
            return true;
        }
        launcher_finish_binding(&app.edited.input, &app.capture, value);
        refresh_bindings();
        InvalidateRect(app.window, nullptr, FALSE);
        return true;
    }
    // The key just captured may still be held; its repeats must not reach the focused button.
    if (app.page == kPageBindings && repeat)
        return true;
    if (message->message != WM_KEYDOWN)
        return false;
    if (key == VK_ESCAPE) {
        int32_t target = launcher_escape_page(app.page);
        if (target < 0)
            close_window();
        else
            show_page(target);
        return true;
    }
    HWND changelog = control_window(kIdChangelog);
    // The text box gets its keys directly, past the dialog navigation, so arrows and paging scroll
    // it. Tab is left to the navigation as the way out, Ctrl+A is handled here, and Return does
    // nothing.
    if (app.page == kPageChangelog && message->hwnd == changelog) {
        if (key == VK_TAB)
            return false;
        if (key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
            SendMessageW(changelog, EM_SETSEL, 0, -1);
            return true;
        }
        if (key == VK_RETURN)
            return true;
        TranslateMessage(message);
        DispatchMessageW(message);
        return true;
    }
    // Return presses the focused button here; the dialog navigation would look for a default
    // button instead.
    if (key == VK_RETURN && message->hwnd != app.window) {
        SendMessageW(message->hwnd, BM_CLICK, 0, 0);
        return true;
    }
    if (app.page == kPageLayout && app.running_update == nullptr) {
        // The pointer goes into the edited layout itself, so moves and resizes change it at once,
        // in steps of 1 for each press or repeat. Keys 1 and 2 choose the screen.
        ScreenRect* rect = launcher_layout_screen(&app.edited.layout, app.drag.selected);
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        int32_t dx = key == VK_RIGHT ? 1 : key == VK_LEFT ? -1 : 0;
        int32_t dy = key == VK_DOWN ? 1 : key == VK_UP ? -1 : 0;
        if (key == '1' || key == '2') {
            app.drag.selected = key == '1' ? 0 : 1;
        } else if (dx != 0 || dy != 0) {
            if (shift)
                launcher_layout_resize(rect, dx, dy);
            else
                launcher_layout_move(rect, dx, dy);
        } else {
            return false;
        }
        InvalidateRect(app.window, nullptr, FALSE);
        return true;
    }
    return false;
}

HFONT make_font(int32_t height, int32_t weight, const wchar_t* face)
{
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face);
}

void make_fonts()
{
    // The order is fixed by PaintFont, whose number indexes these arrays, and create_controls
    // takes entry 7 for the text box and 4 for the buttons. A row added or moved here has to be
    // matched there.
    const struct {
        int32_t height;
        int32_t weight;
        const wchar_t* face;
    } canvas[8] = { { 16, 500, L"Segoe UI" }, { 32, 600, L"Segoe UI" }, { 14, 400, L"Segoe UI" },
        { 29, 600, L"Segoe UI" }, { 15, 600, L"Segoe UI" }, { 28, 600, L"Segoe UI" }, { 25, 400, L"Segoe UI Symbol" },
        { 14, 400, L"Segoe UI" } };
    for (int i = 0; i < 8; ++i) {
        app.canvas_fonts[i] = make_font(canvas[i].height, canvas[i].weight, canvas[i].face);
        app.pixel_fonts[i] = make_font(launcher_scaled(app.scale, canvas[i].height), canvas[i].weight, canvas[i].face);
    }
}

// Makes the controls in table order, so that control_window finds them by table index, and hidden,
// since WS_VISIBLE is left out; show_page shows those of the page. After a failure the caller
// destroys the window, and the controls made so far go with it.
bool create_controls()
{
    const std::wstring changelog = wide(launcher_changelog_text());
    for (int32_t i = 0; i < kLauncherControlCount; ++i) {
        const LauncherControl& row = launcher_controls()[i];
        PixelRect rect = launcher_control_pixels(app.scale, row);
        HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id));
        HWND control = nullptr;
        if (row.kind == kTextBox) {
            control = CreateWindowExW(0, L"EDIT", L"",
                WS_CHILD | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, rect.x, rect.y,
                rect.w, rect.h, app.window, id, app.instance, nullptr);
            if (control == nullptr)
                return false;
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(app.pixel_fonts[7]), FALSE);
            SendMessageW(control, EM_SETLIMITTEXT, changelog.size(), 0);
            SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(6, 10));
            if (!SetWindowTextW(control, changelog.c_str()))
                return false;
        } else {
            control = CreateWindowExW(0, L"BUTTON", wide(row.caption).c_str(), WS_CHILD | WS_TABSTOP | BS_OWNERDRAW,
                rect.x, rect.y, rect.w, rect.h, app.window, id, app.instance, nullptr);
            if (control == nullptr)
                return false;
            SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(app.pixel_fonts[4]), FALSE);
            WNDPROC base = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button_proc)));
            // The buttons come from the same window class and so share one original procedure; the
            // first one's is kept.
            if (button_base == nullptr)
                button_base = base;
        }
        app.controls[i] = control;
    }
    return true;
}

// Adjusting an empty rectangle yields the frame alone: left -8 and right 8 would mean 16 pixels of
// border. If either call fails, known is false and the sizes must not be relied on.
int32_t compute_scale(DWORD style)
{
    RECT work {};
    RECT frame { 0, 0, 0, 0 };
    bool known = SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) != 0 && AdjustWindowRect(&frame, style, FALSE);
    return launcher_ui_scale(
        known, work.right - work.left, work.bottom - work.top, frame.right - frame.left, frame.bottom - frame.top);
}

} // namespace

// Has to come before launcher_start, which reads the worker, artwork and scale hooks. The record
// is copied but the two byte vectors are only pointed to, so they have to live as long as the
// launcher runs.
void launcher_set_hooks(const LauncherHooks& new_hooks)
{
    hooks = new_hooks;
}

// The order matters here. The worker resource is looked for early because it marks a release
// build, the update side comes before the window because its lock decides whether the launcher may
// run, and the scale is set before the fonts and controls that are sized by it. After a false
// answer launcher_finish still has to run to release what was acquired.
bool launcher_start(const std::string& own_path, int show)
{
    // Starts from a blank record, so a test can start the launcher again in one process. Handles
    // of an earlier run must have been closed by launcher_finish, as they are forgotten here.
    app = LauncherApp();
    app.instance = GetModuleHandleW(nullptr);
    std::string path = own_path;
    if (path.empty()) {
        wchar_t buffer[kLauncherPathLimit] = {};
        DWORD length = GetModuleFileNameW(nullptr, buffer, kLauncherPathLimit);
        if (length > 0 && length < kLauncherPathLimit)
            path = narrow(buffer);
    }
    app.module_folder = launcher_module_folder(path);
    if (launcher_folder_roomy(app.module_folder)) {
        app.worker_resource = hooks.worker != nullptr
            || FindResourceW(nullptr, MAKEINTRESOURCEW(kWorkerResource), MAKEINTRESOURCEW(10)) != nullptr;
        refresh_game_paths();
        wchar_t local[kLauncherPathLimit] = {};
        DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, kLauncherPathLimit);
        std::string folder = length < kLauncherPathLimit ? launcher_settings_folder(narrow(local)) : "";
        if (!folder.empty()) {
            CreateDirectoryW(wide(folder).c_str(), nullptr);
            app.settings = launcher_join(folder, kLauncherSettingsFile);
        }
    } else {
        // With an unusable folder the launcher still opens, but without a game, saved settings or
        // updates.
        app.module_folder.clear();
    }
    if (!update_startup(path)) {
        app.exit_status = 1;
        return false;
    }
    app.committed = launcher_options_defaults();
    if (!app.settings.empty()) {
        LauncherIni ini;
        // The answer is not needed: after a failure ini is empty, and reading it gives the
        // defaults.
        launcher_ini_load(app.settings, &ini);
        app.committed = launcher_options_read(ini);
    }
    app.edited = app.committed;

    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    app.scale = hooks.scale >= 1 && hooks.scale <= 100 ? hooks.scale : compute_scale(style);
    app.client_w = launcher_scaled(app.scale, kCanvasWidth);
    app.client_h = launcher_scaled(app.scale, kCanvasHeight);
    make_fonts();
    app.edit_brush = CreateSolidBrush(RGB(0x18, 0x25, 0x3A));
    WNDCLASSEXW window_class {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = app.instance;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    window_class.lpszClassName = L"KESTNativeLauncher";
    if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return false;
    RECT frame { 0, 0, app.client_w, app.client_h };
    AdjustWindowRect(&frame, style, FALSE);
    app.window = CreateWindowExW(0, L"KESTNativeLauncher", L"Korvath Launcher", style, CW_USEDEFAULT, CW_USEDEFAULT,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, app.instance, nullptr);
    if (app.window == nullptr)
        return false;
    if (!create_controls()) {
        DestroyWindow(app.window);
        app.window = nullptr;
        return false;
    }
    refresh_option_captions();
    setup_controls();
    app.page = -2;
    show_page(kPageHome);
    artwork_load();
    // An interrupted update needs the timer too; its first tick, a second later, finds it pending
    // and starts the apply.
    if (app.update_enabled || app.update_pending)
        SetTimer(app.window, kTimerUpdateSchedule, kUpdateFirstDelay, nullptr);
    ShowWindow(app.window, show);
    UpdateWindow(app.window);
    return true;
}

int launcher_message_loop()
{
    MSG message;
    BOOL got = 0;
    // GetMessageW answers 0 for the quit message and -1 for an error, so a plain truth test would
    // go on looping after errors.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        if (message.message == WM_MOUSEWHEEL && app.page == kPageChangelog && app.window != nullptr) {
            HWND changelog = control_window(kIdChangelog);
            // The wheel's point is in screen coordinates, two signed 16-bit halves.
            POINT pointer { static_cast<short>(LOWORD(message.lParam)), static_cast<short>(HIWORD(message.lParam)) };
            ScreenToClient(app.window, &pointer);
            // A wheel message is posted for the focused window. When launcher_wheel_to_changelog
            // agrees, the text box takes both the focus and the message instead.
            if (launcher_wheel_to_changelog(app.page, GetFocus() == changelog, app.scale, pointer.x, pointer.y)) {
                SetFocus(changelog);
                SendMessageW(changelog, WM_MOUSEWHEEL, message.wParam, message.lParam);
                continue;
            }
        }
        // The launcher's own keys come before the dialog navigation, which would otherwise take
        // Return, Escape, Tab and the arrows.
        if (launcher_key(&message))
            continue;
        if (app.window != nullptr && IsDialogMessageW(app.window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam) != 0 ? 1 : 0;
}

// Empties the queue and returns without waiting. Timers that are due are delivered too, so a test
// that calls it again and again sees children end. Dialog navigation is left out, unlike in the
// real loop.
void launcher_pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            break;
        if (launcher_key(&message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Ends a run at whatever stage it stopped, including one where launcher_start failed, which is why
// each object is tested first. The window goes before its fonts and brush, because the controls
// use them until then.
void launcher_finish()
{
    if (app.running_game != nullptr)
        CloseHandle(app.running_game);
    app.running_game = nullptr;
    if (app.running_update != nullptr)
        CloseHandle(app.running_update);
    app.running_update = nullptr;
    if (app.install_lock != INVALID_HANDLE_VALUE)
        CloseHandle(app.install_lock);
    app.install_lock = INVALID_HANDLE_VALUE;
    if (app.window != nullptr && IsWindow(app.window))
        DestroyWindow(app.window);
    app.window = nullptr;
    for (HFONT& font : app.canvas_fonts)
        if (font != nullptr)
            DeleteObject(font);
    for (HFONT& font : app.pixel_fonts)
        if (font != nullptr)
            DeleteObject(font);
    if (app.edit_brush != nullptr)
        DeleteObject(app.edit_brush);
    app.edit_brush = nullptr;
    artwork_clear();
}

void* launcher_window()
{
    return app.window;
}

// Calls command directly and not through the message queue, so the command has run when this
// returns. A disabled control does nothing, as with a real click.
void launcher_click(int32_t id)
{
    HWND control = control_window(id);
    if (control != nullptr && IsWindowEnabled(control))
        command(id);
}

int32_t launcher_current_page()
{
    return app.page;
}

bool launcher_game_running()
{
    // Follows the handle, so it stays true after the game's end until game_tick or another start
    // has closed it.
    return app.running_game != nullptr;
}

bool launcher_setup_running()
{
    return app.running_setup != nullptr;
}

int32_t launcher_setup_percent()
{
    return app.tracker.percent;
}

std::string launcher_setup_phase()
{
    return app.setup_phase;
}

std::string launcher_update_status()
{
    return app.update_status;
}

bool launcher_artwork_size(int32_t* width, int32_t* height)
{
    *width = app.artwork_w;
    *height = app.artwork_h;
    return app.artwork != nullptr;
}
