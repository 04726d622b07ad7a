// The launcher's options and its settings file, launcher.ini: the committed options (what the next game start
// uses) and the edited copies of the Options pages, their defaults, how each key is read, and how the file is
// rewritten without losing anything else it holds.
#pragma once

#include "game/shell/base/input_texts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One set of the player's options (the committed ones or the edited copies).
struct LauncherOptions {
    int32_t single_screen; // 1: the game starts on one screen ("-s"), 0: two ("-qv")
    int32_t retail_format; // 1: "retail" saves, 0: "native"
    int32_t free_transport; // 1: the free transport rule is on
    ScreenLayout layout;
    InputBindings input;
};

// Two screens, retail saves, free transport off, the default layout and bindings.
LauncherOptions launcher_options_defaults();

// True when the edited copies differ from the committed options: the layout texts differ, or a switch, the
// controller switch, a key or a controller input differs.
bool launcher_options_differ(const LauncherOptions& edited, const LauncherOptions& committed);

// The text of a settings file, kept line by line so that a rewrite changes only the keys it sets. Section and key
// names compare without regard to ASCII case; blanks around names and values are ignored, as are matching quotes
// around a value. Lines the launcher does not understand are kept as they are. A file that begins with a UTF-16
// byte-order mark (little- or big-endian) is read as UTF-16, as the system's settings-file calls read it, and
// written back in the same form; any other file is read as bytes (a UTF-8 byte-order mark is skipped).
class LauncherIni {
public:
    LauncherIni() = default;
    explicit LauncherIni(const std::string& bytes);
    // The value of a key, or nothing when the section or the key is absent.
    std::optional<std::string> get(const std::string& section, const std::string& key) const;
    // Sets a key: the first line of the key in the first such section is replaced; a missing key is added at the
    // end of that section, a missing section at the end of the file.
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string text() const;

private:
    enum class Encoding { Bytes, Utf8Mark, Utf16Le, Utf16Be };
    std::vector<std::string> lines_;
    bool crlf_ = false;
    Encoding encoding_ = Encoding::Bytes;
};

// How the launcher reads a switch: absent keys take `fallback`; a present one is read as an integer from its
// leading decimal digits (none read as 0).
int32_t launcher_ini_integer(const std::optional<std::string>& value, int32_t fallback);

// The committed options read from a settings file's text, in the order Bindings, SingleScreen, RetailFormat,
// FreeTransport, Layout. The bindings and the layout fall back to their defaults as a whole when their text is
// absent or refused (read through buffers of 256 and 128 characters, as the values are cut there); SingleScreen
// and RetailFormat are on when non-zero, FreeTransport only when exactly 1.
LauncherOptions launcher_options_read(const LauncherIni& ini);

// Largest settings file the launcher reads.
constexpr size_t kLauncherIniLimit = 1 << 20;

// The settings file's folder under the user's local application data folder and the file's name.
inline constexpr const char* kLauncherSettingsFolder = "KEST Native Port";
inline constexpr const char* kLauncherSettingsFile = "launcher.ini";

// Reads the settings file at `path` into `ini`. A missing file reads as empty (true); a file that exists but
// cannot be read, or is larger than kLauncherIniLimit, answers false and leaves `ini` empty.
bool launcher_ini_load(const std::string& path, LauncherIni* ini);

// Writes keys into the settings file at `path`: the file is read again, the keys are set, and the whole text
// replaces the file atomically (written to "<path>.tmp", flushed, renamed onto the name; no ".tmp" file is left
// after a failure). False when the path is empty, the present file cannot be read (so that nothing it holds is
// lost) or the replacement fails.
struct LauncherIniKey {
    const char* section;
    const char* key;
    std::string value;
};
bool launcher_ini_write(const std::string& path, const std::vector<LauncherIniKey>& keys);

// The two writes of "Save changes", in their order: the layout ([Display] Layout), then the bindings and the three
// switches ([Input] Bindings, [Display] SingleScreen, [Save] RetailFormat, [Gameplay] FreeTransport).
bool launcher_save_layout(const std::string& path, const LauncherOptions& edited);
bool launcher_save_options(const std::string& path, const LauncherOptions& edited);
