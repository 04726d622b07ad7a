// A synthetic campaign_events.bin and the layout table that goes with it: 808 record groups at invented handheld
// addresses (64 map event records, 207 trigger lists holding 1,143 triggers, 537 scripts holding 9,585
// commands), filled with small well-formed lists and scripts. Every record can be changed before writing:
//     kit::CampaignEvents events;
//     events.trigger(3, 1).address = 0;          // damage one record
//     events.write(folder);                       // writes it and pins its digest and layout
#pragma once

#include "tools/fixture_kit/bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class PreparedFolder;

// One trigger record as the file stores it (8 bytes).
struct EventTriggerRecord {
    uint8_t type = 26;
    uint8_t argument = 0;
    int16_t value = 0;
    uint32_t address = 0;
};

// One command as the file stores it (16 bytes).
struct EventCommandRecord {
    uint8_t opcode = 0x04;
    uint16_t operand16 = 0;
    uint8_t operand8 = 0;
    uint32_t address = 0;
    int16_t value_a = 0;
    int16_t value_b = 0;
    uint32_t value_c = 0;
};

// Handheld code addresses of a few rows of the documented bindings table, for the kit's scripts.
inline constexpr uint32_t kEventActionAddress = 0x02003F8C; // an action (row 0)
inline constexpr uint32_t kEventConditionAddress = 0x02350560; // a condition (row 13)
inline constexpr uint32_t kEventValueAddress = 0x02351708; // a value (row 52)
inline constexpr uint32_t kEventPlaceholderAddress = 0x02157480; // a placeholder object (row 11)
inline constexpr uint32_t kEventPlaceholderAddress2 = 0x02168140; // the other placeholder (row 12)

class CampaignEvents {
public:
    // One group of the layout table.
    struct Group {
        uint32_t address;
        uint32_t count;
        uint32_t kind; // 0 map event record, 1 trigger, 2 command
    };

    // Record sizes in the file, and the file's magic and payload size.
    static constexpr uint32_t kMapRecordSize = 28;
    static constexpr uint32_t kTriggerSize = 8;
    static constexpr uint32_t kCommandSize = 16;
    static constexpr uint64_t kPayloadSize = 164296;
    static constexpr char kMagic[5] = "KEC1";
    // The scripted maps: map event record m belongs to map id 188 + m.
    static constexpr uint32_t kFirstScriptedMap = 188;
    static constexpr uint32_t kScriptedMaps = 64;
    static constexpr uint32_t kTriggerGroups = 207;
    static constexpr uint32_t kCommandGroups = 537;
    // The command groups 0..27 are the campaign maps' objective scripts (map ids 224..251): each holds one text
    // command, the other scripts one in every six commands.
    static constexpr uint32_t kObjectiveGroups = 28;
    // The command groups 61..88 are the campaign missions' intro scripts: the intro of mission m opens with
    // intro_rows(m) text commands (13 for missions 0..15, 12 for 16..27: 16 x 13 + 12 x 12 = 352 rows in all).
    static constexpr uint32_t kFirstIntroGroup = 61;
    static constexpr uint32_t kIntroGroups = 28;
    static constexpr uint32_t intro_rows(uint32_t mission) { return mission < 16 ? 13 : 12; }
    // The playable missions: maps 224..233 (missions 1..10). Each one's list 0 starts, once, a dialogue of the
    // mission's first briefing text twice (the text ids of CampaignScreenArt) and sets flag kMissionDialogueFlag;
    // its list 4 wins the mission for team 1 when player 1 ends a turn (the battle command value kMissionEndValue);
    // lists 1, 2, 3, 5 and 6 are empty.
    static constexpr uint32_t kFirstMissionMap = 224;
    static constexpr uint32_t kPlayableMissions = 10;
    static constexpr uint8_t kMissionIntroOnce = 20;
    static constexpr uint8_t kMissionDialogueFlag = 21;
    static constexpr uint8_t kMissionWinOnce = 22;
    static constexpr uint8_t kMissionEndValue = 41;

    // The standard content.
    CampaignEvents();

    // The layout, in table order (ascending addresses); change it to damage the layout.
    std::vector<Group>& groups() { return groups_; }
    const std::vector<Group>& groups() const { return groups_; }
    // The settings-table text of the layout: "0xADDRESS:COUNT:KIND" entries separated by commas.
    std::string layout_text() const;

    // Addresses: map event record of a scripted map id (188..251); record `record` of trigger group or command
    // group `group` (numbered within their kind, 0..206 and 0..536).
    uint32_t map_event_address(uint32_t map_id) const;
    uint32_t trigger_address(uint32_t group, uint32_t record = 0) const;
    uint32_t command_address(uint32_t group, uint32_t record = 0) const;
    // The position of a group in the layout table.
    uint32_t trigger_group_entry(uint32_t group) const { return trigger_entries_.at(group); }
    uint32_t command_group_entry(uint32_t group) const { return command_entries_.at(group); }
    // Records a group holds.
    uint32_t trigger_count(uint32_t group) const { return groups_[trigger_entries_.at(group)].count; }
    uint32_t command_count(uint32_t group) const { return groups_[command_entries_.at(group)].count; }

    // The records, to change before writing: the seven list addresses of a scripted map's record, a trigger and a
    // command.
    uint32_t& map_list(uint32_t map_id, uint32_t list);
    EventTriggerRecord& trigger(uint32_t group, uint32_t record);
    EventCommandRecord& command(uint32_t group, uint32_t record);

    // Writes a script over the first commands of a command group and answers its address.
    uint32_t set_script(uint32_t group, const std::vector<EventCommandRecord>& commands);
    // Writes a list (the end record added) over the first records of a trigger group and makes it list `list` of a
    // scripted map's record.
    void set_list(uint32_t map_id, uint32_t list, uint32_t group, std::vector<EventTriggerRecord> records);

    // The payload (the records of every group in table order) and the file (magic, payload).
    Bytes payload() const;
    Bytes file() const;
    // Writes build/native/campaign_events.bin and pins its digest and the layout text; false on failure.
    bool write(const PreparedFolder& folder) const;
    // Pins only the layout text (for a catalog written without the campaign file); false on failure.
    bool pin_layout() const;

private:
    std::vector<Group> groups_;
    std::vector<uint32_t> trigger_entries_; // layout position of each trigger group
    std::vector<uint32_t> command_entries_; // layout position of each command group
    std::vector<std::vector<uint32_t>> map_lists_; // per scripted map, seven list addresses
    std::vector<std::vector<EventTriggerRecord>> triggers_;
    std::vector<std::vector<EventCommandRecord>> commands_;
};

// A command with its opcode, value A and value C.
EventCommandRecord event_command(uint8_t opcode, int16_t value_a = 0, uint32_t value_c = 0);

// Writes the standard campaign events into the folder and pins digest and layout.
bool write_campaign_events(const PreparedFolder& folder);

// kest_fixture fuzz-seed-campaign-events DIR: the standard payload of campaign_events.bin (the bytes after its
// magic) and damaged forms of it, all read with the standard layout table.
int run_fuzz_seed_campaign_events_command(int argc, char** argv);

} // namespace kit
