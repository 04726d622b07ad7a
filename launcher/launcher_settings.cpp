/*
 * Reads and rewrites the launcher's INI settings file and turns its text into a LauncherOptions.
 * Loading takes the file whole up to a size limit, decodes it by its byte-order mark and splits it
 * into lines; lookups and changes then work on those lines, so comments, unknown keys and their
 * order survive a rewrite. The encoding and line ending noted while loading decide how the text is
 * put together again. A save loads the file afresh, changes just its own keys and renames a
 * finished temporary file over the old one.
 */
#include "launcher/launcher_settings.h"

#include "platform/fs.h"

#include <cstdint>
#include <cstdio>

namespace {

// Buffers through which the launcher reads the bindings and the layout values (a longer value is cut there).
constexpr size_t kSettingsBindingsBuffer = 256;
// One byte of the buffer counts for the terminator, so at most 127 characters of a layout and 255
// of the bindings reach their parsers.
constexpr size_t kSettingsLayoutBuffer = 128;

// Folds ASCII letters only and does not depend on the locale; bytes of a UTF-8 sequence pass
// unchanged.
char settings_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool settings_same_name(const std::string& a, const std::string& b)
{
    // Equal sizes are also what lets one index run over both strings below.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (settings_lower(a[i]) != settings_lower(b[i]))
            return false;
    return true;
}

std::string settings_trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    // Blank text has to leave here, because substr throws when its start is npos.
    if (begin == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// The section named by a line "[name]", or nothing when the line is no section header.
std::optional<std::string> settings_section_of(const std::string& line)
{
    std::string trimmed = settings_trim(line);
    if (trimmed.size() < 2 || trimmed.front() != '[')
        return std::nullopt;
    size_t close = trimmed.find(']');
    if (close == std::string::npos)
        return std::nullopt;
    // Whatever follows the bracket is ignored: " [ Save ] x" gives "Save". "[]" gives an empty
    // name, which still counts as a header and so ends the section before it.
    return settings_trim(trimmed.substr(1, close - 1));
}

// Splits a "key=value" line; false for lines without '=' and for comments.
bool settings_key_of(const std::string& line, std::string* key, std::string* value)
{
    std::string trimmed = settings_trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
        return false;
    // The first '=' splits the line, so a value may itself contain '='. Both outputs stay
    // untouched when the result is false.
    size_t equals = trimmed.find('=');
    if (equals == std::string::npos)
        return false;
    *key = settings_trim(trimmed.substr(0, equals));
    std::string raw = settings_trim(trimmed.substr(equals + 1));
    // One matching pair of quotes is taken off after trimming, which keeps blanks inside them; a
    // lone quote character stays as the value.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        raw = raw.substr(1, raw.size() - 2);
    *value = raw;
    return true;
}

// UTF-16 text (after its byte-order mark) as UTF-8; a lone surrogate becomes U+FFFD, an odd last byte is dropped.
std::string settings_from_utf16(const std::string& bytes, size_t start, bool big_endian)
{
    std::string out;
    // Reads two bytes, so the caller must have checked that at + 1 is inside the string.
    const auto unit_at = [&](size_t at) {
        const auto first = static_cast<uint8_t>(bytes[at]);
        const auto second = static_cast<uint8_t>(bytes[at + 1]);
        return static_cast<uint32_t>(big_endian ? first << 8 | second : second << 8 | first);
    };
    for (size_t at = start; at + 1 < bytes.size(); at += 2) {
        uint32_t code = unit_at(at);
        // A high surrogate needs a whole second unit after it, hence the check up to at + 3.
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size()) {
            const uint32_t low = unit_at(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
                // step below skips the low half, as the loop itself advances by one unit only.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        // A surrogate value is left here only when no pair was formed; the unit after it is then
        // decoded on its own.
        if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | code >> 6));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // For example U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | code >> 12));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | code >> 18));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// UTF-8 text as UTF-16 with its byte-order mark; a malformed byte becomes U+FFFD.
std::string settings_to_utf16(const std::string& text, bool big_endian)
{
    std::string out;
    const auto put = [&](uint32_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out.push_back(big_endian ? high : low);
        out.push_back(big_endian ? low : high);
    };
    put(0xFEFF);
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        // A stray continuation byte gets 0 and a lead of F8 or more gets 2 here; the validity test
        // below rejects both.
        const size_t extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        // The mask keeps the payload bits of the lead byte: 1F, 0F and 07 for one, two and three
        // continuation bytes.
        uint32_t code = extra == 0 ? lead : lead & (0x3Fu >> extra);
        // The length test keeps the loop below from reading past the end when the text stops
        // inside a sequence.
        bool valid = lead < 0x80 || (extra != 0 && lead < 0xF8 && at + extra < text.size());
        for (size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[at + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            put(0xFFFD);
            // Only the lead byte is skipped, so a good character after a broken one survives: C3
            // 41 gives U+FFFD and then "A".
            ++at;
            continue;
        }
        at += extra + 1;
        if (code >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
    }
    return out;
}

// A file that was not there to begin with counts as success.
bool settings_remove_if_present(const std::string& path)
{
    return platform::remove_file(path) || !platform::path_exists(path);
}

} // namespace

LauncherOptions launcher_options_defaults()
{
    return { 0, 1, 0, port_layout_defaults(), port_bindings_defaults() };
}

bool launcher_options_differ(const LauncherOptions& edited, const LauncherOptions& committed)
{
    // Layouts are compared in the text form in which they are saved, so only a difference that
    // reaches the file counts.
    if (port_layout_format(edited.layout) != port_layout_format(committed.layout))
        return true;
    if (edited.single_screen != committed.single_screen || edited.retail_format != committed.retail_format
        || edited.free_transport != committed.free_transport
        || edited.input.controller_enabled != committed.input.controller_enabled)
        return true;
    for (int k = 0; k < kBindingCount; ++k)
        if (edited.input.keyboard[k] != committed.input.keyboard[k]
            || edited.input.controller[k] != committed.input.controller[k])
            return true;
    return false;
}

LauncherIni::LauncherIni(const std::string& bytes)
{
    std::string text = bytes;
    size_t start = 0;
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        // Fixed: a UTF-16 file was split into lines byte by byte, so every key read as absent and the options fell
        // back to their defaults; it is read as the settings-file calls read it.
        encoding_ = bytes[0] == '\xFE' ? Encoding::Utf16Be : Encoding::Utf16Le;
        text = settings_from_utf16(bytes, 2, encoding_ == Encoding::Utf16Be);
    } else if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        // The UTF-8 byte-order mark is kept for the rewrite: without it, a first line that begins with the bytes of a
        // UTF-16 mark would read as a UTF-16 file the next time.
        encoding_ = Encoding::Utf8Mark;
        start = 3;
    }
    // A newline at the very end adds no empty line, while a last line without one is still taken.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            // One CRLF line is enough to have the whole file written back with CRLF.
            crlf_ = true;
        }
        lines_.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

std::optional<std::string> LauncherIni::get(const std::string& section, const std::string& key) const
{
    // Lines before the first header belong to no section. The first match wins, sections of the
    // same name are searched in turn, and a key with nothing after '=' gives an empty string, not
    // nullopt.
    bool inside = false;
    for (const std::string& line : lines_) {
        if (std::optional<std::string> name = settings_section_of(line)) {
            inside = settings_same_name(*name, section);
            continue;
        }
        std::string line_key;
        std::string value;
        if (inside && settings_key_of(line, &line_key, &value) && settings_same_name(line_key, key))
            return value;
    }
    return std::nullopt;
}

void LauncherIni::set(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string entry = key + "=" + value;
    bool inside = false;
    // Where a new key would go: just after the last non-blank line of the section. With
    // "[Display]", "Layout=x", "", "[Save]" it ends at 2, so the entry lands before the blank line
    // that separates the sections.
    size_t section_end = lines_.size();
    bool found_section = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (std::optional<std::string> name = settings_section_of(lines_[i])) {
            // Only the first section of that name is searched. A same key in a later one stays,
            // but get meets the entry added here first.
            if (inside)
                break;
            inside = settings_same_name(*name, section);
            if (inside) {
                found_section = true;
                section_end = i + 1;
            }
            continue;
        }
        if (!inside)
            continue;
        std::string line_key;
        std::string line_value;
        if (settings_key_of(lines_[i], &line_key, &line_value) && settings_same_name(line_key, key)) {
            // The whole line is replaced, including the old spelling of the key and any quotes.
            lines_[i] = entry;
            return;
        }
        if (!settings_trim(lines_[i]).empty())
            section_end = i + 1;
    }
    if (found_section) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(section_end), entry);
        return;
    }
    lines_.push_back("[" + section + "]");
    lines_.push_back(entry);
}

std::string LauncherIni::text() const
{
    std::string text;
    // Each line gets the same ending, so mixed endings become uniform and a last line without one
    // gains it.
    const char* end = crlf_ ? "\r\n" : "\n";
    for (const std::string& line : lines_)
        text += line + end;
    if (encoding_ == Encoding::Utf8Mark)
        return "\xEF\xBB\xBF" + text;
    if (encoding_ != Encoding::Bytes)
        return settings_to_utf16(text, encoding_ == Encoding::Utf16Be);
    return text;
}

// The fallback serves a missing key only. Text that does not start with a digit gives 0, so "-5"
// and "yes" are 0, while "12abc" is 12.
int32_t launcher_ini_integer(const std::optional<std::string>& value, int32_t fallback)
{
    if (!value)
        return fallback;
    int64_t number = 0;
    for (char c : *value) {
        if (c < '0' || c > '9')
            break;
        // The 64-bit number cannot overflow, since it is at most INT32_MAX before each step;
        // larger values are capped.
        number = number * 10 + (c - '0');
        if (number > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(number);
}

LauncherOptions launcher_options_read(const LauncherIni& ini)
{
    LauncherOptions options = launcher_options_defaults();
    if (std::optional<std::string> text = ini.get("Input", "Bindings")) {
        // Parsed into a separate object so that a rejected text leaves the defaults whole.
        InputBindings read {};
        if (port_bindings_parse(text->substr(0, kSettingsBindingsBuffer - 1).c_str(), &read) != 0)
            options.input = read;
    }
    options.single_screen = launcher_ini_integer(ini.get("Display", "SingleScreen"), 0) != 0 ? 1 : 0;
    options.retail_format = launcher_ini_integer(ini.get("Save", "RetailFormat"), 1) != 0 ? 1 : 0;
    // Only 1 turns this on, unlike the two flags above, which take any non-zero number: a 2 reads
    // as off here.
    options.free_transport = launcher_ini_integer(ini.get("Gameplay", "FreeTransport"), 0) == 1 ? 1 : 0;
    if (std::optional<std::string> text = ini.get("Display", "Layout")) {
        ScreenLayout read {};
        if (port_layout_parse(text->substr(0, kSettingsLayoutBuffer - 1).c_str(), &read) != 0)
            options.layout = read;
    }
    return options;
}

bool launcher_ini_load(const std::string& path, LauncherIni* ini)
{
    *ini = LauncherIni();
    // Only a missing file reads as empty; one that is there but cannot be read (a larger file, a folder, a FIFO, a
    // failed open or read) fails, so that a write does not replace it with the keys alone.
    const platform::InputFile input = platform::open_input_file(path, kLauncherIniLimit);
    // A link whose target is missing fails too, instead of reading as an empty file.
    if (input.status != platform::InputOpen::Opened)
        return input.status == platform::InputOpen::Missing && !platform::path_is_link(path);
    // The one byte beyond the limit reveals a file that is too long, even if it grew after it was
    // opened.
    std::string text(kLauncherIniLimit + 1, '\0');
    size_t length = std::fread(text.data(), 1, text.size(), input.file);
    bool failed = std::ferror(input.file) != 0;
    std::fclose(input.file);
    if (failed || length > kLauncherIniLimit)
        return false;
    text.resize(length);
    *ini = LauncherIni(text);
    return true;
}

bool launcher_ini_write(const std::string& path, const std::vector<LauncherIniKey>& keys)
{
    if (path.empty())
        return false;
    LauncherIni ini;
    // Loading again at each write keeps changes made to other keys since the launcher last read
    // the file.
    if (!launcher_ini_load(path, &ini))
        return false;
    // Rewritten whole (a fresh ".tmp" renamed over it), not key by key: a kill leaves old or new, never a mix.
    for (const LauncherIniKey& key : keys)
        ini.set(key.section, key.key, key.value);
    const std::string text = ini.text();
    // Fixed: the ".tmp" file was opened through whatever had its name, so a link there had the settings written
    // into the file it points to; it is now always made new.
    const std::string temporary = path + ".tmp";
    std::FILE* file = platform::create_fresh_file(temporary);
    if (file == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The call stands before "&& written" so that it runs even after a failed write; the close
    // below must likewise always happen. Flushing ahead of the rename puts the data on disk before
    // the new file takes the name.
    written = platform::flush_file_to_disk(file) && written;
    written = std::fclose(file) == 0 && written;
    // The rename is tried only for a complete, closed file; on failure the old settings stay as
    // they were.
    if (!written || !platform::rename_file(temporary, path)) {
        settings_remove_if_present(temporary);
        return false;
    }
    return true;
}

bool launcher_save_layout(const std::string& path, const LauncherOptions& edited)
{
    // Leaves the other options in the file alone, just as launcher_save_options leaves the layout,
    // so one can be saved while edits to the other are pending.
    return launcher_ini_write(path, { { "Display", "Layout", port_layout_format(edited.layout) } });
}

bool launcher_save_options(const std::string& path, const LauncherOptions& edited)
{
    return launcher_ini_write(path,
        {
            { "Input", "Bindings", port_bindings_format(edited.input) },
            { "Display", "SingleScreen", edited.single_screen != 0 ? "1" : "0" },
            { "Save", "RetailFormat", edited.retail_format != 0 ? "1" : "0" },
            { "Gameplay", "FreeTransport", edited.free_transport != 0 ? "1" : "0" },
        });
}
