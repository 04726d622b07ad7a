// Fuzzes the relocation of campaign_events.bin under the kit's layout table: any payload is accepted or refused; in
// an accepted one every list and script starts inside the native records and reaches its end there, every jump
// names a native command and every bound name a row of the bindings table of the kind its caller needs.
#include "fuzz/fuzz_require.h"
#include "game/campaign/campaign_events.h"
#include "game/shell/runtime/pinned_values.h"
#include "tools/fixture_kit/campaign_events_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

bool campaign_fuzz_is_binding(const EventBinding* row, bool callable)
{
    if (row < event_bindings.gEventBindings || row >= event_bindings.gEventBindings + kEventBindingCount)
        return false;
    return !callable || row->kind != EventBindingKind::Placeholder;
}

bool campaign_fuzz_is_command(const EventCommand* command)
{
    const EventCommand* first = port_campaign_commands();
    return command >= first && command < first + kEventCommandCount;
}

// Walks a script from its start to its end or jump; every command on the way is checked.
void campaign_fuzz_walk_script(const EventCommand* command)
{
    fuzz_require(campaign_fuzz_is_command(command));
    const EventCommand* end = port_campaign_commands() + kEventCommandCount;
    for (;; ++command) {
        fuzz_require(command < end);
        switch (command->opcode) {
        case kEventOpCall:
        case kEventOpCallUnlessSkipping:
            fuzz_require(command->callback == nullptr || campaign_fuzz_is_binding(command->callback, true));
            break;
        case kEventOpWaitEffects:
        case kEventOpWaitEffectsAlso:
            fuzz_require(command->callback == nullptr || campaign_fuzz_is_binding(command->callback, false));
            break;
        case kEventOpJumpIf:
            fuzz_require(campaign_fuzz_is_binding(command->condition, true));
            fuzz_require(command->target == nullptr || campaign_fuzz_is_command(command->target));
            break;
        default: fuzz_require(command->target == nullptr || campaign_fuzz_is_command(command->target)); break;
        }
        if (command->opcode == kEventOpEnd || command->opcode == kEventOpJump)
            return;
    }
}

void campaign_fuzz_walk_list(const EventTrigger* trigger)
{
    const EventTrigger* first = port_campaign_triggers();
    fuzz_require(trigger >= first && trigger < first + kEventTriggerCount);
    for (; trigger->type != kEventTriggerEnd; ++trigger) {
        fuzz_require(trigger + 1 < first + kEventTriggerCount);
        if (trigger->type >= kEventTriggerCallbackFirst && trigger->type <= kEventTriggerCallbackLast)
            fuzz_require(campaign_fuzz_is_binding(trigger->callback, true));
        else if (trigger->script != nullptr)
            campaign_fuzz_walk_script(trigger->script);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool pinned = kit::CampaignEvents().pin_layout();
    fuzz_require(pinned);
    // An exactly sized copy, so that a read beyond the input meets the address sanitizer.
    const std::vector<uint8_t> bytes(data, data + size);
    port_native_campaign_reset();
    const int result = port_native_campaign_relocate(bytes.data(), bytes.size());
    fuzz_require(result == 0 || result == 1);
    fuzz_require(port_native_campaign_loaded() == result);
    if (result == 0)
        return 0;
    fuzz_require(size == kCampaignEventsPayloadSize);
    const MapEventRecord* maps = port_campaign_map_events();
    for (uint32_t m = 0; m < kMapEventRecordCount; ++m)
        for (const EventTrigger* list : maps[m].lists)
            if (list != nullptr)
                campaign_fuzz_walk_list(list);
    return 0;
}
