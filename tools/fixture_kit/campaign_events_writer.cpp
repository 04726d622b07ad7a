#include "tools/fixture_kit/campaign_events_writer.h"

#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/campaign_screen_art.h"
#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/fuzz_seeds.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <cstdio>
#include <stdexcept>

namespace kit {

namespace {

// Where the invented groups begin, and the gap left after each.
constexpr uint32_t kFirstAddress = 0x0234F000;
constexpr uint32_t kGap = 4;
// Groups of each kind that follow each map event record, and the groups left over at the end.
constexpr uint32_t kTriggerGroupsPerMap = 3;
constexpr uint32_t kCommandGroupsPerMap = 8;
// Groups with one record more than the rest, so that the totals come to 1,143 and 9,585.
constexpr uint32_t kLongTriggerGroups = 108; // 6 records, the others 5
constexpr uint32_t kLongCommandGroups = 456; // 18 records, the others 17

uint32_t record_size(uint32_t kind)
{
    return kind == 0 ? CampaignEvents::kMapRecordSize
        : kind == 1  ? CampaignEvents::kTriggerSize
                     : CampaignEvents::kCommandSize;
}

// Trigger types and opcodes of the playable missions' lists and scripts.
constexpr uint8_t kTriggerValueAnyFront = 14;
constexpr uint8_t kTriggerStartAnyFront = 25;
constexpr uint8_t kOpcodeEnd = 0x04;
constexpr uint8_t kOpcodeText = 0x19;
constexpr uint8_t kOpcodeWinForTeam = 0x41;
constexpr uint8_t kOpcodeSetFlag = 0x4F;

// The first command group of map record `record`'s own groups, from `skip` on, that no standard list starts and no
// standard script jumps to: the lists start groups 2, 5, 8, ... (3t + 2 modulo the group count), the flag jumps go
// to the group after their own, so a group one past a multiple of three is neither.
uint32_t free_command_group(uint32_t record, uint32_t skip)
{
    uint32_t group = record * 8;
    while (group % 3 != 1)
        ++group;
    return group + 3 * skip;
}

// Lists 0 and 4 of each playable mission over the first records of the map's first two trigger groups, the
// dialogue and the win over two of its command groups; the map's other lists emptied.
void put_playable_missions(CampaignEvents& events)
{
    for (uint32_t mission = 0; mission < CampaignEvents::kPlayableMissions; ++mission) {
        const uint32_t map = CampaignEvents::kFirstMissionMap + mission;
        const uint32_t record = map - CampaignEvents::kFirstScriptedMap;
        const uint32_t text = CampaignScreenArt::kBriefingText + 3 * mission;
        const uint32_t dialogue = events.set_script(free_command_group(record, 0),
            { event_command(kOpcodeText, 0, text), event_command(kOpcodeText, 0, text),
                event_command(kOpcodeSetFlag, CampaignEvents::kMissionDialogueFlag), event_command(kOpcodeEnd) });
        const uint32_t win = events.set_script(
            free_command_group(record, 1), { event_command(kOpcodeWinForTeam, 1), event_command(kOpcodeEnd) });
        for (uint32_t list = 0; list < 7; ++list)
            events.map_list(map, list) = 0;
        events.set_list(
            map, 0, record * 3, { { kTriggerStartAnyFront, CampaignEvents::kMissionIntroOnce, 0, dialogue } });
        events.set_list(map, 4, record * 3 + 1,
            { { kTriggerValueAnyFront, CampaignEvents::kMissionEndValue, 0, 0 },
                { kTriggerStartAnyFront, CampaignEvents::kMissionWinOnce, 0, win } });
    }
}

} // namespace

CampaignEvents::CampaignEvents()
{
    // The table order: each map event record followed by a few lists and scripts, the rest at the end.
    uint32_t trigger_groups = 0, command_groups = 0;
    auto add = [&](uint32_t kind) {
        uint32_t count = 1;
        if (kind == 1) {
            count = trigger_groups < kLongTriggerGroups ? 6 : 5;
            trigger_entries_.push_back(static_cast<uint32_t>(groups_.size()));
            ++trigger_groups;
        } else if (kind == 2) {
            count = command_groups < kLongCommandGroups ? 18 : 17;
            command_entries_.push_back(static_cast<uint32_t>(groups_.size()));
            ++command_groups;
        }
        groups_.push_back({ 0, count, kind });
    };
    for (uint32_t map = 0; map < kScriptedMaps; ++map) {
        add(0);
        for (uint32_t i = 0; i < kTriggerGroupsPerMap; ++i)
            add(1);
        for (uint32_t i = 0; i < kCommandGroupsPerMap; ++i)
            add(2);
    }
    while (trigger_groups < kTriggerGroups)
        add(1);
    while (command_groups < kCommandGroups)
        add(2);
    uint32_t address = kFirstAddress;
    for (Group& group : groups_) {
        group.address = address;
        address += group.count * record_size(group.kind) + kGap;
    }

    // Scripts: texts, calls, conditional jumps, effect waits and flag jumps, each ended by an end command; the
    // objective scripts hold one text and the intro scripts open with their rows of texts.
    commands_.resize(kCommandGroups);
    for (uint32_t c = 0; c < kCommandGroups; ++c) {
        std::vector<EventCommandRecord>& script = commands_[c];
        script.resize(command_count(c));
        for (uint32_t r = 0; r + 1 < script.size(); ++r) {
            EventCommandRecord& command = script[r];
            command.operand16 = static_cast<uint16_t>(0x100 + r);
            command.operand8 = static_cast<uint8_t>(c);
            const bool intro = c >= kFirstIntroGroup && c < kFirstIntroGroup + kIntroGroups;
            const bool text
                = intro ? r < intro_rows(c - kFirstIntroGroup) : r % 6 == 0 && (r == 0 || c >= kObjectiveGroups);
            switch (text ? 0 : r % 6 == 0 ? 5 : r % 6) {
            case 0:
                command.opcode = 0x19;
                command.value_c = 0x26000000u + c;
                break;
            case 1:
                command.opcode = 0x00;
                command.address = kEventActionAddress;
                break;
            case 2:
                command.opcode = 0x1E;
                command.address = command_address(c, 0);
                command.value_c = kEventConditionAddress;
                break;
            case 3:
                command.opcode = 0x55;
                command.address = c % 2 == 0 ? kEventPlaceholderAddress : kEventPlaceholderAddress2;
                break;
            case 4:
                command.opcode = 0x3F;
                command.value_a = static_cast<int16_t>(40 + c % 50);
                command.address = command_address((c + 1) % kCommandGroups, 0);
                break;
            default:
                command.opcode = 0x01;
                command.value_a = -1;
                command.value_b = static_cast<int16_t>(-2 - static_cast<int32_t>(r));
                command.value_c = 10 + r;
                break;
            }
        }
        script.back() = EventCommandRecord {};
    }

    // Lists: a day condition, a bound condition and a start record, repeated, ended by type 26.
    triggers_.resize(kTriggerGroups);
    for (uint32_t t = 0; t < kTriggerGroups; ++t) {
        std::vector<EventTriggerRecord>& list = triggers_[t];
        list.resize(trigger_count(t));
        for (uint32_t r = 0; r + 1 < list.size(); ++r) {
            EventTriggerRecord& trigger = list[r];
            if (r == 3) { // a start record without a script
                trigger = { 24, 255, 0, 0 };
                continue;
            }
            switch (r % 3) {
            case 0: trigger = { 2, 0, -1, 0 }; break;
            case 1: trigger = { static_cast<uint8_t>(15 + t % 6), 0, 0, kEventConditionAddress }; break;
            default:
                trigger = { 23, static_cast<uint8_t>(t % 200), static_cast<int16_t>(t % 30),
                    command_address((t * 3 + r) % kCommandGroups, 0) };
                break;
            }
        }
        list.back() = EventTriggerRecord {};
    }

    map_lists_.assign(kScriptedMaps, std::vector<uint32_t>(7, 0));
    for (uint32_t m = 0; m < kScriptedMaps; ++m) {
        map_lists_[m][0] = trigger_address(m * kTriggerGroupsPerMap);
        map_lists_[m][1] = trigger_address(m * kTriggerGroupsPerMap + 1);
        map_lists_[m][3] = trigger_address(m * kTriggerGroupsPerMap + 2);
        map_lists_[m][6] = trigger_address(kTriggerGroups - 1 - m % 15);
    }
    put_playable_missions(*this);
}

std::string CampaignEvents::layout_text() const
{
    std::string text;
    char entry[48];
    for (const Group& group : groups_) {
        std::snprintf(
            entry, sizeof(entry), "%s0x%08x:%u:%u", text.empty() ? "" : ",", group.address, group.count, group.kind);
        text += entry;
    }
    return text;
}

uint32_t CampaignEvents::map_event_address(uint32_t map_id) const
{
    if (map_id < kFirstScriptedMap || map_id - kFirstScriptedMap >= kScriptedMaps)
        throw std::out_of_range("not a scripted map id");
    uint32_t index = map_id - kFirstScriptedMap;
    uint32_t seen = 0;
    for (const Group& group : groups_)
        if (group.kind == 0 && seen++ == index)
            return group.address;
    throw std::out_of_range("map event record missing from the layout");
}

uint32_t CampaignEvents::trigger_address(uint32_t group, uint32_t record) const
{
    return groups_[trigger_entries_.at(group)].address + record * kTriggerSize;
}

uint32_t CampaignEvents::command_address(uint32_t group, uint32_t record) const
{
    return groups_[command_entries_.at(group)].address + record * kCommandSize;
}

uint32_t& CampaignEvents::map_list(uint32_t map_id, uint32_t list)
{
    return map_lists_.at(map_id - kFirstScriptedMap).at(list);
}

EventTriggerRecord& CampaignEvents::trigger(uint32_t group, uint32_t record)
{
    return triggers_.at(group).at(record);
}

EventCommandRecord& CampaignEvents::command(uint32_t group, uint32_t record)
{
    return commands_.at(group).at(record);
}

uint32_t CampaignEvents::set_script(uint32_t group, const std::vector<EventCommandRecord>& commands)
{
    for (uint32_t i = 0; i < commands.size(); ++i)
        command(group, i) = commands[i];
    return command_address(group);
}

void CampaignEvents::set_list(uint32_t map_id, uint32_t list, uint32_t group, std::vector<EventTriggerRecord> records)
{
    records.push_back(EventTriggerRecord {});
    for (uint32_t i = 0; i < records.size(); ++i)
        trigger(group, i) = records[i];
    map_list(map_id, list) = trigger_address(group);
}

EventCommandRecord event_command(uint8_t opcode, int16_t value_a, uint32_t value_c)
{
    EventCommandRecord record;
    record.opcode = opcode;
    record.value_a = value_a;
    record.value_c = value_c;
    return record;
}

Bytes CampaignEvents::payload() const
{
    ByteWriter w;
    uint32_t map = 0, trigger_group = 0, command_group = 0;
    for (const Group& group : groups_) {
        if (group.kind == 0) {
            for (uint32_t address : map_lists_.at(map))
                w.u32(address);
            ++map;
        } else if (group.kind == 1) {
            for (const EventTriggerRecord& t : triggers_.at(trigger_group))
                w.u8(t.type).u8(t.argument).i16(t.value).u32(t.address);
            ++trigger_group;
        } else {
            for (const EventCommandRecord& c : commands_.at(command_group))
                w.u8(c.opcode)
                    .u16(c.operand16)
                    .u8(c.operand8)
                    .u32(c.address)
                    .i16(c.value_a)
                    .i16(c.value_b)
                    .u32(c.value_c);
            ++command_group;
        }
    }
    return w.take();
}

Bytes CampaignEvents::file() const
{
    return fixed_payload(kMagic, payload());
}

bool CampaignEvents::write(const PreparedFolder& folder) const
{
    return folder.write_pinned_fixed("campaign_events.bin", kMagic, payload()) && pin_layout();
}

bool CampaignEvents::pin_layout() const
{
    return port_pin_set("campaign_events.layout", layout_text());
}

bool write_campaign_events(const PreparedFolder& folder)
{
    return CampaignEvents().write(folder);
}

int run_fuzz_seed_campaign_events_command(int argc, char** argv)
{
    const CampaignEvents standard;
    // The last script runs on past its last command: nothing ends it within the records.
    CampaignEvents unended;
    const uint32_t last = CampaignEvents::kCommandGroups - 1;
    for (uint32_t r = 0; r < unended.command_count(last); ++r)
        unended.command(last, r) = event_command(0x01);
    CampaignEvents unbound; // a call of an address with no binding
    unbound.command(0, 1).address = 0x02000000;
    CampaignEvents placeholder_condition; // a conditional jump testing a placeholder object
    placeholder_condition.command(1, 2).value_c = kEventPlaceholderAddress;
    CampaignEvents missing_script; // a start record naming an address inside a script, not its start
    missing_script.trigger(0, 2).address = standard.command_address(5, 0) + 2;
    CampaignEvents missing_list; // a map list naming a command group
    missing_list.map_list(CampaignEvents::kFirstScriptedMap, 2) = standard.command_address(0);
    Bytes short_payload = standard.payload();
    short_payload.resize(short_payload.size() - CampaignEvents::kCommandSize);
    return write_fuzz_seeds("fuzz-seed-campaign-events", argc, argv,
        {
            { "valid.bin", standard.payload() },
            { "unended-script.bin", unended.payload() },
            { "unbound-call.bin", unbound.payload() },
            { "placeholder-condition.bin", placeholder_condition.payload() },
            { "missing-script.bin", missing_script.payload() },
            { "missing-list.bin", missing_list.payload() },
            { "short.bin", short_payload },
        });
}

} // namespace kit
