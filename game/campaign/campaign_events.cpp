#include "game/campaign/campaign_events.h"

#include "game/shell/base/byte_cursor.h"
#include "game/shell/base/fault_latch.h"
#include "game/shell/base/module_resets.h"
#include "game/shell/runtime/native_data.h"
#include "game/shell/runtime/pinned_values.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The layout table parsed from the settings table, kept until the pinned text changes.
struct LayoutCache {
    bool parsed = false; // `text` has been parsed (valid or not)
    std::optional<std::string> text; // the pinned text it was parsed from; nothing = not pinned
    bool valid = false;
    uint32_t count = 0;
    EventLayoutEntry entries[kEventLayoutEntryCount];
    char problem[160] = {}; // why the table is not valid (the line written to the diagnostic log)
};

// The campaign events (one record): the native records, each kind in layout-table order, the payload as read from
// the file, whether it has been loaded and relocated, and the layout table parsed from the settings table, kept until
// the pinned text changes.
struct CampaignEventsState {
    MapEventRecord map_events[kMapEventRecordCount];
    EventTrigger triggers[kEventTriggerCount];
    EventCommand commands[kEventCommandCount];
    uint8_t payload[kCampaignEventsPayloadSize];
    bool loaded = false;
    // Whether the last load was refused because no layout table is pinned (the data check says what to do then).
    bool refused_unpinned = false;
    LayoutCache layout;
};
CampaignEventsState events;

// Keeps why the layout table is not valid and writes it to the diagnostic log; the loader prints it when it
// needs the table.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void layout_problem(LayoutCache& cache, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(cache.problem, sizeof(cache.problem), format, arguments);
    va_end(arguments);
    port_diagnostic("%s", cache.problem);
}

uint32_t file_record_size(uint32_t kind)
{
    switch (kind) {
    case kEventKindMap: return kMapEventFileSize;
    case kEventKindTrigger: return kEventTriggerFileSize;
    default: return kEventCommandFileSize;
    }
}

// Reads one unsigned number in the given base from text[*at] up to a delimiter; false when there is none or
// it exceeds 32 bits.
bool parse_number(const std::string& text, size_t* at, uint32_t base, uint32_t* out)
{
    size_t position = *at;
    if (base == 16 && position + 1 < text.size() && text[position] == '0'
        && (text[position + 1] == 'x' || text[position + 1] == 'X'))
        position += 2;
    uint64_t value = 0;
    size_t digits = 0;
    while (position < text.size()) {
        char c = text[position];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return false;
        ++position;
        ++digits;
    }
    if (digits == 0)
        return false;
    *at = position;
    *out = static_cast<uint32_t>(value);
    return true;
}

bool is_separator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Parses and checks the layout text into `cache`; logs the first problem to the diagnostic log.
void parse_layout(const std::string& text, LayoutCache& cache)
{
    cache.valid = false;
    cache.count = 0;
    uint32_t entries_of[3] = { 0, 0, 0 };
    uint64_t records_of[3] = { 0, 0, 0 };
    size_t at = 0;
    for (;;) {
        while (at < text.size() && is_separator(text[at]))
            ++at;
        if (at == text.size())
            break;
        uint32_t index = cache.count;
        if (index == kEventLayoutEntryCount) {
            layout_problem(cache, "Campaign events: layout table has more than %u entries", kEventLayoutEntryCount);
            return;
        }
        EventLayoutEntry& entry = cache.entries[index];
        bool ok = parse_number(text, &at, 16, &entry.address) && at < text.size() && text[at++] == ':'
            && parse_number(text, &at, 10, &entry.count) && at < text.size() && text[at++] == ':'
            && parse_number(text, &at, 10, &entry.kind) && (at == text.size() || is_separator(text[at]));
        if (!ok) {
            layout_problem(cache, "Campaign events: layout entry %u is not ADDRESS:COUNT:KIND", index);
            return;
        }
        if (entry.kind > kEventKindCommand) {
            layout_problem(cache, "Campaign events: layout entry %u: kind %u not in 0..2", index, entry.kind);
            return;
        }
        if (entry.kind == kEventKindMap && entry.count != 1) {
            layout_problem(cache, "Campaign events: layout entry %u: a map event group holds %u records, not 1", index,
                entry.count);
            return;
        }
        if (index > 0 && entry.address < cache.entries[index - 1].address) {
            layout_problem(cache, "Campaign events: layout entry %u: address 0x%08x below the entry before it", index,
                entry.address);
            return;
        }
        uint64_t end
            = static_cast<uint64_t>(entry.address) + static_cast<uint64_t>(entry.count) * file_record_size(entry.kind);
        if (end > 0x100000000ull) {
            layout_problem(cache, "Campaign events: layout entry %u: records run past the address space", index);
            return;
        }
        ++entries_of[entry.kind];
        records_of[entry.kind] += entry.count;
        ++cache.count;
    }
    const uint32_t want_entries[3] = { kEventLayoutMapEntries, kEventLayoutTriggerEntries, kEventLayoutCommandEntries };
    const uint64_t want_records[3] = { kMapEventRecordCount, kEventTriggerCount, kEventCommandCount };
    if (cache.count != kEventLayoutEntryCount) {
        layout_problem(
            cache, "Campaign events: layout table has %u entries, expected %u", cache.count, kEventLayoutEntryCount);
        return;
    }
    for (uint32_t kind = 0; kind < 3; ++kind) {
        if (entries_of[kind] != want_entries[kind] || records_of[kind] != want_records[kind]) {
            layout_problem(cache,
                "Campaign events: layout table has %u entries with %llu records of kind %u, expected %u with %llu",
                entries_of[kind], static_cast<unsigned long long>(records_of[kind]), kind, want_entries[kind],
                static_cast<unsigned long long>(want_records[kind]));
            return;
        }
    }
    // Each kind's groups lie one after another in its native array, in table order.
    uint32_t next[3] = { 0, 0, 0 };
    for (uint32_t i = 0; i < cache.count; ++i) {
        EventLayoutEntry& entry = cache.entries[i];
        switch (entry.kind) {
        case kEventKindMap: entry.destination = &events.map_events[next[0]]; break;
        case kEventKindTrigger: entry.destination = &events.triggers[next[1]]; break;
        default: entry.destination = &events.commands[next[2]]; break;
        }
        next[entry.kind] += entry.count;
    }
    cache.valid = true;
}

// The layout in force, parsed again only when the pinned text changed; null when not pinned or not valid.
const LayoutCache* current_layout()
{
    std::optional<std::string> text = port_pin_text(kCampaignEventsLayoutKey);
    if (!events.layout.parsed || text != events.layout.text) {
        events.layout.parsed = true;
        events.layout.text = text;
        events.layout.valid = false;
        events.layout.count = 0;
        events.layout.problem[0] = '\0';
        if (!text)
            layout_problem(
                events.layout, "Campaign events: layout table not pinned; no campaign event address can be bound");
        else
            parse_layout(*text, events.layout);
    }
    return events.layout.valid ? &events.layout : nullptr;
}

// The native record of `kind` that begins at a handheld address, or null.
void* resolve(const LayoutCache& table, uint32_t address, uint32_t kind)
{
    uint32_t size = file_record_size(kind);
    for (uint32_t i = 0; i < table.count; ++i) {
        const EventLayoutEntry& entry = table.entries[i];
        if (entry.address > address)
            break;
        if (entry.kind != kind)
            continue;
        uint64_t offset = static_cast<uint64_t>(address) - entry.address;
        if (offset >= static_cast<uint64_t>(entry.count) * size || offset % size != 0)
            continue;
        uint64_t record = offset / size;
        switch (kind) {
        case kEventKindMap: return static_cast<MapEventRecord*>(entry.destination) + record;
        case kEventKindTrigger: return static_cast<EventTrigger*>(entry.destination) + record;
        default: return static_cast<EventCommand*>(entry.destination) + record;
        }
    }
    return nullptr;
}

// The bindings row of a handheld code address, or null (the end row is never searched).
const EventBinding* find_binding(uint32_t address)
{
    for (uint32_t i = 0; i < kEventBindingCount; ++i)
        if (event_bindings.gEventBindings[i].address == address)
            return &event_bindings.gEventBindings[i];
    return nullptr;
}

// A binding that is called (triggers 15..20, commands 0x00, 0x1E, 0x52) must be a function row (installed or not:
// the callers step over a row whose function is not installed). Fixed: a placeholder row (a one-byte object standing
// for a handheld task) in a called place is refused at load instead of being called later.
const EventBinding* find_callable(uint32_t address)
{
    const EventBinding* binding = find_binding(address);
    return binding != nullptr && binding->kind != EventBindingKind::Placeholder ? binding : nullptr;
}

// The relocation walk; every failure is logged and answers false.
class Relocation {
public:
    explicit Relocation(const LayoutCache& table)
        : table_(table)
        , cursor_(events.payload, sizeof(events.payload))
    {
    }

    bool run()
    {
        for (uint32_t i = 0; i < table_.count; ++i) {
            const EventLayoutEntry& entry = table_.entries[i];
            for (uint32_t record = 0; record < entry.count; ++record) {
                bool ok;
                switch (entry.kind) {
                case kEventKindMap: ok = map_event(static_cast<MapEventRecord*>(entry.destination) + record); break;
                case kEventKindTrigger: ok = trigger(static_cast<EventTrigger*>(entry.destination) + record); break;
                default: ok = command(static_cast<EventCommand*>(entry.destination) + record); break;
                }
                if (!ok)
                    return fail_at(i, record);
            }
            // Every group may be entered at its first record: it must be ended like any other target.
            if (entry.count > 0 && entry.kind == kEventKindTrigger)
                note_trigger(static_cast<EventTrigger*>(entry.destination));
            if (entry.count > 0 && entry.kind == kEventKindCommand)
                note_command(static_cast<EventCommand*>(entry.destination));
        }
        if (!cursor_.at_end()) {
            port_report_line(1, "Campaign events: campaign_events.bin: %llu payload bytes left after the last record",
                static_cast<unsigned long long>(cursor_.remaining()));
            return false;
        }
        return terminated();
    }

private:
    bool map_event(MapEventRecord* out)
    {
        for (uint32_t list = 0; list < kMapEventListCount; ++list) {
            uint32_t address;
            if (!cursor_.u32le(&address))
                return false;
            out->lists[list] = nullptr;
            if (address == 0)
                continue;
            out->lists[list] = static_cast<const EventTrigger*>(resolve(table_, address, kEventKindTrigger));
            if (out->lists[list] == nullptr)
                return why("list %u names 0x%08x, which begins no trigger record", list, address);
            note_trigger(out->lists[list]);
        }
        return true;
    }

    bool trigger(EventTrigger* out)
    {
        uint8_t type, argument;
        uint16_t value;
        uint32_t address;
        if (!cursor_.u8(&type) || !cursor_.u8(&argument) || !cursor_.u16le(&value) || !cursor_.u32le(&address))
            return false;
        out->type = type;
        out->argument = argument;
        out->value = static_cast<int16_t>(value);
        out->script = nullptr;
        if (type >= kEventTriggerCallbackFirst && type <= kEventTriggerCallbackLast) {
            out->callback = find_callable(address);
            if (out->callback == nullptr)
                return why("type %u names 0x%08x, which is no bound function", type, address);
            return true;
        }
        if (address == 0)
            return true;
        out->script = static_cast<const EventCommand*>(resolve(table_, address, kEventKindCommand));
        if (out->script == nullptr)
            return why("type %u names 0x%08x, which begins no command", type, address);
        note_command(out->script);
        return true;
    }

    bool command(EventCommand* out)
    {
        uint8_t opcode, operand8;
        uint16_t operand16, a, b;
        uint32_t address, c;
        if (!cursor_.u8(&opcode) || !cursor_.u16le(&operand16) || !cursor_.u8(&operand8) || !cursor_.u32le(&address)
            || !cursor_.u16le(&a) || !cursor_.u16le(&b) || !cursor_.u32le(&c))
            return false;
        out->opcode = opcode;
        out->operand16 = operand16;
        out->operand8 = operand8;
        out->value_a = static_cast<int16_t>(a);
        out->value_b = static_cast<int16_t>(b);
        out->value_c = c;
        out->target = nullptr;
        if (opcode == kEventOpJumpIf) {
            out->condition = find_callable(c);
            if (out->condition == nullptr)
                return why("opcode 0x1E names condition 0x%08x, which is no bound function", c);
        }
        if (opcode == kEventOpCall || opcode == kEventOpCallUnlessSkipping || opcode == kEventOpWaitEffects
            || opcode == kEventOpWaitEffectsAlso) {
            if (address == 0)
                return true;
            bool called = opcode == kEventOpCall || opcode == kEventOpCallUnlessSkipping;
            out->callback = called ? find_callable(address) : find_binding(address);
            if (out->callback == nullptr)
                return why("opcode 0x%02X names 0x%08x, which has no binding", opcode, address);
            return true;
        }
        if (address == 0)
            return true;
        out->target = static_cast<const EventCommand*>(resolve(table_, address, kEventKindCommand));
        if (out->target == nullptr)
            return why("opcode 0x%02X names 0x%08x, which begins no command", opcode, address);
        note_command(out->target);
        return true;
    }

    // Lists and scripts are walked record by record until their end; every place one may start must be followed
    // by an end within the native records. Fixed: a list or script that would run past the last record is refused
    // at load, so that no walk reads beyond the native records.
    void note_trigger(const EventTrigger* start)
    {
        uint32_t index = static_cast<uint32_t>(start - events.triggers);
        if (!any_trigger_ || index > last_trigger_)
            last_trigger_ = index;
        any_trigger_ = true;
    }
    void note_command(const EventCommand* start)
    {
        uint32_t index = static_cast<uint32_t>(start - events.commands);
        if (!any_command_ || index > last_command_)
            last_command_ = index;
        any_command_ = true;
    }

    bool terminated()
    {
        if (any_trigger_) {
            bool ended = false;
            for (uint32_t i = last_trigger_; i < kEventTriggerCount && !ended; ++i)
                ended = events.triggers[i].type == kEventTriggerEnd;
            if (!ended) {
                port_report_line(1,
                    "Campaign events: campaign_events.bin: trigger %u starts a list that no type-26 "
                    "record ends",
                    last_trigger_);
                return false;
            }
        }
        if (any_command_) {
            bool ended = false;
            for (uint32_t i = last_command_; i < kEventCommandCount && !ended; ++i)
                ended = events.commands[i].opcode == kEventOpEnd || events.commands[i].opcode == kEventOpJump;
            if (!ended) {
                port_report_line(1,
                    "Campaign events: campaign_events.bin: command %u starts a script that no end or "
                    "jump command ends",
                    last_command_);
                return false;
            }
        }
        return true;
    }

    // Keeps the reason of a failing record for fail_at; answers false.
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    bool
    why(const char* format, ...)
    {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(reason_, sizeof(reason_), format, arguments);
        va_end(arguments);
        return false;
    }

    bool fail_at(uint32_t entry, uint32_t record)
    {
        const EventLayoutEntry& group = table_.entries[entry];
        port_report_line(1, "Campaign events: campaign_events.bin: layout entry %u (0x%08x, kind %u) record %u: %s",
            entry, group.address, group.kind, record, reason_[0] != '\0' ? reason_ : "payload ends early");
        return false;
    }

    const LayoutCache& table_;
    ByteCursor cursor_;
    char reason_[160] = {};
    bool any_trigger_ = false;
    uint32_t last_trigger_ = 0;
    bool any_command_ = false;
    uint32_t last_command_ = 0;
};

// Relocates the payload as it stands; marks the data loaded on success.
int campaign_events_relocate_payload()
{
    const LayoutCache* table = current_layout();
    events.refused_unpinned = table == nullptr && !events.layout.text.has_value();
    if (table == nullptr) {
        // Logged when the table was parsed, and again (with standard error) now that the loader needs the table.
        port_report_line(1, "%s", events.layout.problem);
        port_diagnostic("Campaign events: campaign_events.bin cannot be relocated without a valid layout table");
        return 0;
    }
    Relocation relocation(*table);
    if (!relocation.run())
        return 0;
    events.loaded = true;
    return 1;
}

} // namespace

int port_native_campaign_load()
{
    if (events.loaded)
        return 1;
    events.refused_unpinned = false;
    FixedPayloadReport report { 0, 0, 0 };
    FixedPayloadStatus status = port_native_fixed_read(kCampaignEventsFile, kCampaignEventsMagic, events.payload,
        sizeof(events.payload), kCampaignEventsFile, &report);
    if (status == FixedPayloadStatus::Missing)
        return 0;
    if (status != FixedPayloadStatus::Ok) {
        port_report_line(1, "Campaign events: campaign_events.bin refused: %s", report.why);
        return 0;
    }
    return campaign_events_relocate_payload();
}

int port_native_campaign_relocate(const uint8_t* bytes, uint64_t size)
{
    if (events.loaded)
        return 1;
    events.refused_unpinned = false;
    if (size != kCampaignEventsPayloadSize) {
        port_report_line(1, "Campaign events: campaign_events.bin refused: payload of %llu bytes, expected %llu",
            static_cast<unsigned long long>(size), static_cast<unsigned long long>(kCampaignEventsPayloadSize));
        return 0;
    }
    std::memcpy(events.payload, bytes, sizeof(events.payload));
    return campaign_events_relocate_payload();
}

void* port_native_campaign_reference(uint32_t address, int record)
{
    const LayoutCache* table = current_layout();
    if (table == nullptr)
        return nullptr;
    return resolve(*table, address, record != 0 ? kEventKindMap : kEventKindCommand);
}

void port_native_campaign_reset()
{
    // The records are written over by the next load, and the layout cache follows the pinned text (parsing it again
    // would log its problem again), so only the mark of a load is cleared.
    events.loaded = false;
    events.refused_unpinned = false;
}
KEST_MODULE_RESET(Data, port_native_campaign_reset)

bool port_native_campaign_refused_unpinned()
{
    return events.refused_unpinned;
}

const EventLayoutEntry* port_campaign_layout(uint32_t* count)
{
    const LayoutCache* table = current_layout();
    *count = table != nullptr ? table->count : 0;
    return table != nullptr ? table->entries : nullptr;
}

const MapEventRecord* port_campaign_map_events()
{
    return events.map_events;
}

const EventTrigger* port_campaign_triggers()
{
    return events.triggers;
}

const EventCommand* port_campaign_commands()
{
    return events.commands;
}

void port_campaign_event_functions_install(const EventCallback* functions)
{
    for (uint32_t i = 0; i < kEventBindingCount; ++i)
        if (event_bindings.gEventBindings[i].kind != EventBindingKind::Placeholder)
            event_bindings.gEventBindings[i].function = functions != nullptr ? functions[i] : nullptr;
}

int port_native_campaign_loaded()
{
    return events.loaded ? 1 : 0;
}
