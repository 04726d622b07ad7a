// Fuzzes the launcher's readers of outside text: the settings file launcher.ini and the setup worker's log. Any
// settings text gives options that the game's readers take, and a rewrite keeps the text's keys readable; any log,
// fed in pieces of any size, keeps the progress reader's state within its bounds.
#include "launcher/launcher_settings.h"
#include "launcher/setup_log.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void check_settings(const std::string& text)
{
    LauncherIni ini(text);
    LauncherOptions options = launcher_options_read(ini);
    ScreenLayout layout {};
    require(port_layout_parse(port_layout_format(options.layout).c_str(), &layout) == 1);
    InputBindings bindings {};
    require(port_bindings_parse(port_bindings_format(options.input).c_str(), &bindings) == 1);
    require(options.single_screen == 0 || options.single_screen == 1);
    require(options.retail_format == 0 || options.retail_format == 1);
    require(options.free_transport == 0 || options.free_transport == 1);
    // Setting the keys and reading the text again gives back what was set.
    ini.set("Display", "Layout", "64 200 128 96 224 96 480 360");
    ini.set("Gameplay", "FreeTransport", "1");
    LauncherIni again(ini.text());
    require(again.get("Display", "Layout") == std::optional<std::string>("64 200 128 96 224 96 480 360"));
    require(launcher_options_read(again).free_transport == 1);
}

void check_log(const uint8_t* data, size_t size)
{
    SetupTracker tracker;
    setup_tracker_reset(&tracker);
    // The first byte sets the size of the pieces the log arrives in.
    size_t piece = size > 0 ? data[0] % 64 + 1 : 1;
    int32_t last = 0;
    for (size_t at = 0; at < size; at += piece) {
        setup_tracker_feed(&tracker, data + at, size - at < piece ? size - at : piece);
        require(tracker.percent >= last && tracker.percent <= 100);
        require(std::strlen(tracker.message) <= kSetupMessageLimit);
        require(tracker.line_length <= kSetupLineLimit);
        last = tracker.percent;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_settings(std::string(reinterpret_cast<const char*>(data), size));
    check_log(data, size);
    return 0;
}
