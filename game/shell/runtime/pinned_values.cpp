/*
 * Holds text values under a fixed set of keys and compares file digests with them. The build-time
 * values are copied into a map on first use; lookups, changes and digest checks then work on that
 * one shared map, so a change shows at the next lookup. A digest is kept as text and parsed again
 * at each request. The reset throws the map away and fills it anew from the build-time rows.
 */
#include "game/shell/runtime/pinned_values.h"

#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"

#include <cinttypes>
#include <cstring>
#include <map>

namespace {

struct BuildValue {
    const char* name;
    const char* value;
};

// Values pinned when the program was built (generated from KEST_PINNED_VALUES; empty when none).
const BuildValue kBuildValues[] = {
#include "pinned_build_values.inc"
    { nullptr, nullptr },
};

// A key must be listed here before a build-time value or port_pin_set can pin it, because known()
// tests names against this table.
const std::vector<PinnedEntry> kEntries = {
    { "presentation.bin", "FNV-1a-64 of the presentation.bin payload" },
    { "survival.bin", "FNV-1a-64 of the survival.bin payload" },
    { "commander_rules.bin", "FNV-1a-64 of the commander_rules.bin payload" },
    { "map_catalog.bin", "FNV-1a-64 of the map_catalog.bin payload" },
    { "startup.bin", "FNV-1a-64 of the startup.bin payload" },
    { "campaign_events.bin", "FNV-1a-64 of the campaign_events.bin payload" },
    { "campaign_events.layout", "campaign event layout table: 808 entries ADDRESS:COUNT:KIND, ascending by address" },
    { "play_records.damage_taken", "byte offset in gPlayRecords of the u32 total damage value taken by human players" },
    { "play_records.units_destroyed",
        "byte offset in gPlayRecords of the 27 u32 counts of units destroyed by human players, by unit type" },
    { "play_records.defeats", "byte offset in the play records of the u32 count of human players' defeats" },
    { "play_records.enemies_routed",
        "byte offset in the play records of the u32 count of enemies routed on a human turn" },
    { "play_records.hqs_taken",
        "byte offset in the play records of the u32 count of headquarters taken on a human turn" },
    { "play_records.tag_swaps", "byte offset in the play records of the u32 count of tag swaps made by human players" },
    { "play_records.units_deleted",
        "byte offset in the play records of the u32 count of units deleted by human players" },
    { "map_objects.tile_patterns",
        "tile-offset patterns of data_0216638c: three lists 'DX,DY DX,DY ...' separated by '|' (patterns 1 and 2, 3, "
        "4)" },
    { "kest.bin",
        "FNV-1a-64 of the sound driver pack build/native-audio-driver/kest.bin after its 16-byte header (segment, "
        "volume table, records and data image)" },
    { "kest.bin.size",
        "exact size in bytes (decimal) of the sound driver pack build/native-audio-driver/kest.bin (built in: "
        "18930504; a pinned value overrides it)" },
    { "kest.bin.sha256",
        "SHA-256 of the whole sound driver pack build/native-audio-driver/kest.bin (64 lower-case hexadecimal "
        "digits)" },
    { "sound_archive.sha256",
        "SHA-256 of the ROM's sound archive data/sound_data.sdat (64 lower-case hexadecimal digits)" },
    { "arm7.sha256", "SHA-256 of the ROM's ARM7 program (64 lower-case hexadecimal digits)" },
    { "volume_table.sha256",
        "SHA-256 of the 724-byte volume table in the ARM9 program at 0x02151634 (64 lower-case hexadecimal digits)" },
    { "update.repository",
        "the project's repository on the release feed's code-hosting service, owner and name joined by a slash (the "
        "launcher's updates and its project page)" },
    { "update.hosts",
        "the release feed's four accepted HTTPS host names separated by blanks: the API host, the web host and the "
        "two asset-download hosts" },
};

// The pinned values, emptied by port_pin_reset and filled again at once.
struct PinnedValuesState {
    // The pinned values now in force, by key.
    std::map<std::string, std::string> pinned;
    // Whether `pinned` has been filled from the build-time values.
    bool loaded = false;
};
PinnedValuesState pinned_values;
// Compares the characters, not the pointers, so a key built at run time matches too; `name` must
// not be null.
bool known(const char* name)
{
    for (const PinnedEntry& entry : kEntries)
        if (std::strcmp(entry.name, name) == 0)
            return true;
    return false;
}

void ensure_loaded()
{
    // A flag is needed because an empty map is a valid loaded state: without it, clearing the last
    // key would bring the build-time values back.
    if (pinned_values.loaded)
        return;
    pinned_values.loaded = true;
    // The closing row is walked as well, so the null test has to come before known(). Rows with an
    // unknown key are dropped silently, and of two rows with the same key the later one wins.
    for (const BuildValue& value : kBuildValues)
        if (value.name != nullptr && known(value.name))
            pinned_values.pinned[value.name] = value.value;
}

} // namespace

const std::vector<PinnedEntry>& port_pin_entries()
{
    return kEntries;
}

std::optional<std::string> port_pin_text(const char* name)
{
    ensure_loaded();
    // find() leaves the map alone; operator[] would insert an empty text and make the key count as
    // pinned.
    auto found = pinned_values.pinned.find(name);
    if (found == pinned_values.pinned.end())
        return std::nullopt;
    return found->second;
}

// Accepts one to sixteen hexadecimal digits in either case, with or without a 0x prefix; a blank
// or other character anywhere gives nothing.
std::optional<uint64_t> port_pin_digest(const char* name)
{
    std::optional<std::string> text = port_pin_text(name);
    if (!text)
        return std::nullopt;
    const char* digits = text->c_str();
    if (std::strncmp(digits, "0x", 2) == 0 || std::strncmp(digits, "0X", 2) == 0)
        digits += 2;
    // A bare "0x" has no digits left and is refused. Sixteen digits fill 64 bits exactly; a
    // seventeenth would push the top digit out unnoticed.
    if (*digits == '\0' || std::strlen(digits) > 16)
        return std::nullopt;
    uint64_t value = 0;
    for (const char* c = digits; *c != '\0'; ++c) {
        int nibble;
        if (*c >= '0' && *c <= '9')
            nibble = *c - '0';
        else if (*c >= 'a' && *c <= 'f')
            nibble = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F')
            nibble = *c - 'A' + 10;
        else
            return std::nullopt;
        // Each digit moves the earlier ones up four bits: "0x1F" gives 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | static_cast<uint64_t>(nibble);
    }
    return value;
}

bool port_pin_set(const char* name, const std::string& value)
{
    // Loading comes first, or a later first load would overwrite the new value with the build-time
    // one.
    ensure_loaded();
    if (!known(name))
        return false;
    // The text is stored unchecked, so a malformed digest only shows when it is parsed.
    pinned_values.pinned[name] = value;
    return true;
}

bool port_pin_clear(const char* name)
{
    ensure_loaded();
    if (!known(name))
        return false;
    // Clearing a known key that is not pinned changes nothing and still answers true.
    pinned_values.pinned.erase(name);
    return true;
}

void port_pin_reset()
{
    // This also drops the loaded flag, without which ensure_loaded would return at once and leave
    // the map empty.
    pinned_values = PinnedValuesState {};
    ensure_loaded();
}
KEST_MODULE_RESET(Runtime, port_pin_reset)

int port_pin_check_digest(const char* name, uint64_t digest)
{
    // An empty result means either no pin or unreadable text; the second lookup, of the raw text,
    // tells the two apart.
    std::optional<uint64_t> expected = port_pin_digest(name);
    if (!expected && port_pin_text(name)) {
        // A pinned value that is not a digest is a broken pin, never a reason to skip the check.
        port_diagnostic("Native data: %s pinned digest is not a 64-bit hexadecimal number", name);
        return 0;
    }
    if (!expected) {
        port_diagnostic(
            "Native data: %s digest not pinned (found 0x%016" PRIx64 "); digest check skipped", name, digest);
        return 1;
    }
    return *expected == digest ? 1 : 0;
}
