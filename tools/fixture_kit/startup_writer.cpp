/*
 * Generates the standard startup records from a repeating pattern and turns them into the bytes of
 * the file. The records sit in one flat list without table marks, so position() works out where a
 * table starts from kTableSizes alone; after records are added or removed, its results no longer
 * follow the shifted tables.
 */
#include "tools/fixture_kit/startup_writer.h"

#include "tools/fixture_kit/container_writer.h"
#include "tools/fixture_kit/prepared_folder.h"

#include <stdexcept>

namespace kit {

StartupScripts::StartupScripts()
{
    // Each table: calls and waits naming bound addresses and plain numbers, ended by opcode 0.
    const uint32_t values[] = { kBankLayout, 0x0201AD64, kChildScriptStart, 0x0216D754, kTable3, 0x020FD934, 0x0202D6A9,
        30, 0x02151C80, kWipeStart, kWipeUpdate, 0x021599D4, 0x02159A24, 0x02159A3C, kMissingDrawFrame, 0x022ADE10,
        0x020E8C28, 0x021023F4 };
    const uint16_t opcodes[] = { 2, 2, 22, 5, 13, 22, 14, 14, 7, 22, 3, 6, 9, 10, 3, 2, 2, 22 };
    uint32_t next = 0;
    for (uint32_t table = 0; table < 11; ++table) {
        for (uint32_t index = 0; index < kTableSizes[table]; ++index) {
            if (index + 1 == kTableSizes[table]) {
                records_.push_back({ 0, 0, 0 });
                continue;
            }
            // Counts on across tables and skips the end records: the 60 others use the 18 pairs
            // three times and then the first six again. Both arrays must stay the same length, as
            // one index serves both.
            uint32_t pick = next++ % (sizeof(values) / sizeof(values[0]));
            records_.push_back({ opcodes[pick], static_cast<uint16_t>(table * 16 + index), values[pick] });
        }
    }
}

StartupRecord& StartupScripts::record(uint32_t table, uint32_t index)
{
    return records_.at(position(table, index));
}

// Adds up the sizes of the tables before it: position(2, 1) is 4 + 5 + 1 = 10.
uint32_t StartupScripts::position(uint32_t table, uint32_t index)
{
    if (table >= 11 || index >= kTableSizes[table])
        throw std::out_of_range("StartupScripts: no such record");
    uint32_t at = 0;
    for (uint32_t t = 0; t < table; ++t)
        at += kTableSizes[t];
    return at + index;
}

Bytes StartupScripts::payload() const
{
    ByteWriter w;
    for (const StartupRecord& record : records_)
        w.u16(record.opcode).u16(record.argument).u32(record.value);
    return w.take();
}

Bytes StartupScripts::file() const
{
    return fixed_payload(kMagic, payload());
}

bool StartupScripts::write(const PreparedFolder& folder) const
{
    return folder.write_pinned_fixed("startup.bin", kMagic, payload());
}

bool write_startup(const PreparedFolder& folder)
{
    return StartupScripts().write(folder);
}

} // namespace kit
