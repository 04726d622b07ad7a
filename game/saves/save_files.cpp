#include "game/saves/save_files.h"

#include "game/saves/retail_image.h"
#include "game/shell/base/module_resets.h"
#include "platform/env.h"
#include "platform/fs.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// An injected failure: the step and which of its calls fails.
struct SaveFault {
    SaveFileStep step;
    uint32_t occurrence;
};
constexpr uint32_t kSaveFaultSlots = 8;
constexpr uint32_t kSaveFileSteps = 7;
// The injected failures (step None = unused).
SaveFault save_faults[kSaveFaultSlots];
// Calls of each step since the faults were last cleared.
uint32_t save_fault_calls[kSaveFileSteps];
// Renames onto an existing file fail (a test's file system whose rename does not replace).
bool save_renames_keep_target = false;
// The retail save text.
char save_retail_message[kRetailMessageSize] = "";

// True when this call of `step` is the one that a test made fail.
bool save_step_fails(SaveFileStep step)
{
    const uint32_t call = ++save_fault_calls[static_cast<uint32_t>(step)];
    for (const SaveFault& fault : save_faults)
        if (fault.step == step && fault.occurrence == call)
            return true;
    return false;
}

void save_faults_clear()
{
    for (SaveFault& fault : save_faults)
        fault = { SaveFileStep::None, 0 };
    for (uint32_t& calls : save_fault_calls)
        calls = 0;
}

bool save_rename(const std::string& from, const std::string& to)
{
    if (save_step_fails(SaveFileStep::Rename))
        return false;
    if (save_renames_keep_target && platform::file_exists(to))
        return false;
    return platform::rename_file(from, to);
}

bool save_remove(const std::string& path)
{
    if (save_step_fails(SaveFileStep::Remove))
        return false;
    return platform::remove_file(path);
}

// Writes a new file through `fill`, flushed to the disk and closed; on any failure the file is removed. `created`
// tells whether the file could be created.
bool save_write_new(const std::string& path, const SaveFileFill& fill, bool* created)
{
    std::FILE* file = save_step_fails(SaveFileStep::Create) ? nullptr : platform::open_file(path, "wb");
    *created = file != nullptr;
    if (file == nullptr)
        return false;
    bool ok = !save_step_fails(SaveFileStep::Write) && fill(file);
    ok = ok && !save_step_fails(SaveFileStep::Flush) && platform::flush_file_to_disk(file);
    const bool closed = std::fclose(file) == 0;
    ok = ok && !save_step_fails(SaveFileStep::Close) && closed;
    if (!ok)
        save_remove(path);
    return ok;
}

} // namespace

SaveMode port_save_mode()
{
    const std::optional<std::string> format = platform::env_get("KEST_SAVE_FORMAT");
    if (format && *format == "retail")
        return SaveMode::Retail;
    if (format && *format == "native")
        return SaveMode::Native;
    return SaveMode::Default;
}

int port_retail_save_enabled()
{
    return port_save_mode() == SaveMode::Retail ? 1 : 0;
}

std::string port_save_path(const char* variable, const char* fallback)
{
    const std::optional<std::string> value = platform::env_get(variable);
    return value && !value->empty() ? *value : std::string(fallback);
}

int write_campaign_file(const char* path, const uint8_t* data, size_t length)
{
    return write_save_file(path, data, length, nullptr);
}

int write_save_file(const char* path, const uint8_t* data, size_t length, bool* created)
{
    if (created != nullptr)
        *created = false;
    if (data == nullptr && length > 0)
        return 0;
    return replace_save_file(
        path, [data, length](std::FILE* file) { return length == 0 || std::fwrite(data, 1, length, file) == length; },
        created);
}

int replace_save_file(const char* path, const SaveFileFill& fill, bool* created)
{
    if (created != nullptr)
        *created = false;
    if (path == nullptr || std::strlen(path) + 4 >= kSaveNameLimit)
        return 0;
    const std::string target = path;
    const std::string temporary = target + ".tmp";
    const std::string backup = target + ".bak";
    bool made = false;
    const bool written = save_write_new(temporary, fill, &made);
    if (created != nullptr)
        *created = made;
    if (!written)
        return 0;
    if (save_rename(temporary, target)) {
        if (platform::file_exists(backup))
            save_remove(backup);
        return 1;
    }
    if (!save_rename(target, backup)) {
        save_remove(temporary);
        return 0;
    }
    if (save_rename(temporary, target)) {
        save_remove(backup);
        return 1;
    }
    save_rename(backup, target);
    save_remove(temporary);
    return 0;
}

int replace_save_file_backup_first(const char* path, const uint8_t* data, size_t length, SaveReplaceFailure* failure)
{
    *failure = SaveReplaceFailure::None;
    if (path == nullptr || path[0] == '\0' || std::strlen(path) + 4 >= kSaveNameLimit) {
        *failure = SaveReplaceFailure::Name;
        return 0;
    }
    const std::string target = path;
    const std::string temporary = target + ".tmp";
    const std::string backup = target + ".bak";
    bool made = false;
    const bool written = save_write_new(
        temporary, [data, length](std::FILE* file) { return std::fwrite(data, 1, length, file) == length; }, &made);
    if (!written) {
        *failure = made ? SaveReplaceFailure::Write : SaveReplaceFailure::Create;
        return 0;
    }
    bool moved = false;
    if (platform::file_exists(target)) {
        if (platform::file_exists(backup))
            save_remove(backup);
        if (!save_rename(target, backup)) {
            save_remove(temporary);
            *failure = SaveReplaceFailure::Backup;
            return 0;
        }
        moved = true;
    }
    if (!save_rename(temporary, target)) {
        if (moved)
            save_rename(backup, target);
        save_remove(temporary);
        *failure = SaveReplaceFailure::Finish;
        return 0;
    }
    if (moved)
        save_remove(backup);
    return 1;
}

bool read_save_file_only(const std::string& path, size_t limit, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return false;
    bytes->resize(limit + 1);
    const size_t length = std::fread(bytes->data(), 1, bytes->size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    bytes->resize(length);
    return !failed;
}

bool read_save_file(const std::string& path, size_t limit, std::vector<uint8_t>* bytes)
{
    return read_save_file_only(path, limit, bytes) || read_save_file_only(path + ".bak", limit, bytes);
}

void port_save_file_fault(SaveFileStep step, uint32_t occurrence)
{
    if (step == SaveFileStep::None || occurrence == 0) {
        save_faults_clear();
        return;
    }
    for (SaveFault& fault : save_faults)
        if (fault.step == SaveFileStep::None) {
            fault = { step, occurrence };
            return;
        }
}

void port_save_file_renames_keep_target(bool keep)
{
    save_renames_keep_target = keep;
}

char* port_retail_save_message_buffer()
{
    return save_retail_message;
}

const char* port_retail_save_message()
{
    return save_retail_message;
}

void port_save_files_reset()
{
    save_faults_clear();
    save_renames_keep_target = false;
    save_retail_message[0] = '\0';
}
KEST_MODULE_RESET(Subsystem, port_save_files_reset)
