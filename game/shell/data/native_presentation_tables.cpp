// The 195 program tables of presentation.bin and their record list.
#include "game/shell/data/native_presentation.h"

// Expands one list of names and sizes three times, into the byte arrays, the records pointing at
// them and a size total, so the three cannot disagree.
#define PORT_PRESENTATION_DEFINE(name, bytes) uint8_t name[bytes];
PORT_PRESENTATION_RECORDS(PORT_PRESENTATION_DEFINE)
#undef PORT_PRESENTATION_DEFINE

namespace {

#define PORT_PRESENTATION_ENTRY(name, bytes) { #name, name, bytes },
// Every record in file order.
const PresentationRecord kRecords[] = { PORT_PRESENTATION_RECORDS(PORT_PRESENTATION_ENTRY) };
#undef PORT_PRESENTATION_ENTRY

constexpr uint32_t payload_size()
{
// Each entry becomes a signed term after the leading 0: sizes 4 and 8 give 0 +(4) +(8) = 12.
#define PORT_PRESENTATION_SIZE(name, bytes) +(bytes)
    return 0 PORT_PRESENTATION_RECORDS(PORT_PRESENTATION_SIZE);
#undef PORT_PRESENTATION_SIZE
}

static_assert(sizeof(kRecords) / sizeof(kRecords[0]) == kPresentationRecordCount);
// A resized table stops the build here unless the payload constant changes with it.
static_assert(payload_size() == kPresentationPayloadSize);

} // namespace

const PresentationRecord* port_presentation_records()
{
    return kRecords;
}
