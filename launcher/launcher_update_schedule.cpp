/*
 * Decides whether and how the launcher updates itself; it starts no process and keeps no state of
 * its own. Start-up asks for the paths first, and an empty set means updates are not possible. For
 * each later request the caller gathers its state into an UpdateRequestState, and the answer names
 * the one action to take. The pinned repository feeds both the check command and the project page.
 * The caller keeps the time of the last attempt and passes it in again.
 */
#include "launcher/launcher_update_schedule.h"

#include "game/shell/runtime/pinned_values.h"
#include "launcher/launcher_game.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t kUpdateFolderRoom = 48;
constexpr size_t kUpdateCommandLimit = 1036;
constexpr size_t kLastAttemptChars = 32;
constexpr int64_t kUpdateInterval = 86400;

std::string schedule_lower(std::string text)
{
    // tolower is undefined for a negative char, hence the step through unsigned char for bytes of
    // 0x80 and above.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string schedule_fit(const std::string& line)
{
    return launcher_utf16_length(line) <= kUpdateCommandLimit ? line : "";
}

} // namespace

std::optional<std::string> launcher_update_repository()
{
    const std::optional<std::string> pinned = port_pin_text("update.repository");
    // all_of is true for an empty range, so an empty value is refused on its own. The allowed
    // characters include no blank or quote, which keeps the name a single argument of the check
    // command.
    if (!pinned || pinned->empty() || !std::all_of(pinned->begin(), pinned->end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.' || c == '-' || c == '/';
        }))
        return std::nullopt;
    return pinned;
}

std::string launcher_project_page()
{
    const std::optional<std::string> repository = launcher_update_repository();
    const std::optional<std::string> hosts = port_pin_text("update.hosts");
    if (!repository || !hosts)
        return "";
    // For "a b c" first is 0, gap 1 and second 2, which gives "b"; with a single name gap is npos
    // and the page stays empty.
    const size_t first = hosts->find_first_not_of(' ');
    const size_t gap = hosts->find(' ', first);
    const size_t second = gap == std::string::npos ? std::string::npos : hosts->find_first_not_of(' ', gap);
    if (second == std::string::npos)
        return "";
    // Without a blank after the name find gives npos, and the large count makes substr run to the
    // end.
    const std::string web = hosts->substr(second, hosts->find(' ', second) - second);
    return "https://" + web + "/" + *repository;
}

std::string launcher_update_off_text(bool paths_formed)
{
    return paths_formed && !launcher_update_repository() ? kUpdateStatusUnpinned : kUpdateStatusOff;
}

LauncherUpdatePaths launcher_update_paths(
    const std::string& module_folder, const std::string& own_file_name, bool release_build)
{
    // Counted in UTF-16 units: a folder of 211 passes (211 + 48 = 259), one of 212 does not.
    if (!release_build || module_folder.empty() || schedule_lower(own_file_name) != "kest_launcher.exe"
        || launcher_utf16_length(module_folder) + kUpdateFolderRoom > kLauncherPathLimit - 1)
        return {};
    LauncherUpdatePaths paths;
    paths.update_dir = launcher_join(module_folder, ".kest-update");
    paths.update_worker = launcher_join(paths.update_dir, "worker.exe");
    paths.update_ini = launcher_join(module_folder, ".kest-update.ini");
    paths.manifest = launcher_join(paths.update_dir, "pending.json");
    paths.journal = launcher_join(paths.update_dir, "journal.json");
    paths.lock = launcher_join(module_folder, ".kest-launcher.lock");
    return paths;
}

std::string launcher_update_check_command(
    const std::string& worker, const std::string& repository, const std::string& tag)
{
    return schedule_fit("\"" + worker + "\" --update-check . " + repository + " " + tag);
}

std::string launcher_update_apply_command(const std::string& worker, uint32_t process_id)
{
    return schedule_fit("\"" + worker + "\" --update-apply . " + std::to_string(process_id));
}

int64_t launcher_last_attempt(const std::string& text)
{
    const std::string head = text.substr(0, kLastAttemptChars);
    size_t at = 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < head.size() && (head[at] == '-' || head[at] == '+'))
        negative = head[at++] == '-';
    int64_t value = 0;
    for (; at < head.size() && head[at] >= '0' && head[at] <= '9'; ++at) {
        const int64_t digit = head[at] - '0';
        // Tested before multiplying, so nothing overflows: 922337203685477580 followed by 7 is
        // still INT64_MAX, followed by 8 it saturates.
        if (value > (INT64_MAX - digit) / 10)
            return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool launcher_update_due(int64_t now, int64_t last_check)
{
    if (now <= 0)
        return false;
    if (last_check <= 0 || last_check > now)
        return true;
    return now - last_check >= kUpdateInterval;
}

UpdateRequest launcher_update_request(const UpdateRequestState& state)
{
    if (state.busy)
        return state.manual ? UpdateRequest::ShowBusy : UpdateRequest::Nothing;
    // Pending is tested before enabled, so an interrupted update can be finished even while no
    // repository is pinned.
    if (state.pending)
        return !state.manual && state.editing ? UpdateRequest::Nothing : UpdateRequest::Apply;
    if (!state.enabled)
        return UpdateRequest::Nothing;
    if (state.manual)
        return state.editing && state.edits_differ ? UpdateRequest::RefuseEdits : UpdateRequest::Check;
    if (state.editing || !launcher_update_due(state.now, state.last_check))
        return UpdateRequest::Nothing;
    return UpdateRequest::Check;
}

const char* launcher_update_result_text(uint32_t status)
{
    switch (status) {
    case 0: return "You are up to date.";
    case 2: return "No accessible stable release yet.";
    case 10: return kUpdateStatusInstalling;
    default: return "Update check failed \xE2\x80\x94 see kest-update.log";
    }
}
