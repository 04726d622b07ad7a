// The worker's text lists: the symbol list of overlay 0 and the macro-form layout lists. A list is read line by
// line in its order; a line that does not match its grammar from start to end (comments, blank lines, other forms)
// is skipped. Numbers written with "0x" are hexadecimal, others decimal.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace setup {

// A byte-array data symbol: `<name> kind:data(byte[<size>]) addr:0x<address>`.
struct ByteSymbol {
    std::string name;
    uint32_t address;
    uint32_t size;
};

// The byte-array data symbols of a symbol list, by name and by address.
struct SymbolTable {
    std::map<std::string, ByteSymbol> by_name;
    std::map<uint32_t, uint32_t> size_at;

    // The symbol `name`; SetupError "The symbol list has no <name>" when it is absent.
    const ByteSymbol& require(const std::string& name) const;
};

SymbolTable parse_symbols(const std::string& text);

// A record group of the campaign event list: `KIND(<name>, 0x<address>, <count>)` with KIND one of MAPSCRIPT,
// EVENTTRIGGER and EVENTSCRIPTCOMMAND (CALLBACK lines and others are skipped).
struct EventGroup {
    std::string kind;
    std::string name;
    uint32_t address;
    uint32_t count;
    // Bytes of one record of the kind: 28, 8 or 16.
    uint32_t record_size() const;
};

std::vector<EventGroup> parse_event_groups(const std::string& text);

// A start-up script of the start-up list: `BOOT_SCRIPT(<name>, 0x<address>, <count>)` (BOOT_BIND lines and others
// are skipped).
struct BootScript {
    std::string name;
    uint32_t address;
    uint32_t count;
};

std::vector<BootScript> parse_boot_scripts(const std::string& text);

// A table of an effect list (`<name> 0x<address> <size>`) or of the CPU list (`CPU_DATA(<type>, <name>, [<dims>],
// 0x<address>, <size>)`).
struct DataTable {
    std::string name;
    uint32_t address;
    uint32_t size;
};

// Every line of an effect list is a table; SetupError "Invalid effect data layout line: <line>" otherwise.
std::vector<DataTable> parse_effect_tables(const std::string& text);
// The tables of the CPU list's CPU_DATA lines; other lines are skipped.
std::vector<DataTable> parse_cpu_tables(const std::string& text);

// An entry of the data list: `<module> <symbol> 0x<address> 0x<size> <element type>` (comment lines begin with
// "#"; other lines are skipped).
struct DataSymbol {
    std::string module;
    std::string name;
    uint32_t address;
    uint32_t size;
};

std::vector<DataSymbol> parse_data_symbols(const std::string& text);

// A record of the presentation list: `PRESENTATION(<type>, <name>, [<d1>][<d2>]...)`; its size is the element size
// of the type (u8, char 1; u16, s16 2; u32 4; PortTitleGlyph 520; PortCampaignMission 12; PortCampaignFrontMission
// 20; CampaignDialogue 20) times every dimension. Other lines are skipped; a PRESENTATION line of another type or
// with no dimension fails with "Invalid presentation layout line: <line>".
struct LayoutRecord {
    std::string name;
    uint32_t size;
};

std::vector<LayoutRecord> parse_presentation_layout(const std::string& text);

// A block of the CO data list: `CO_DATA(<module>, 0x<address>, 0x<size>)`, read from overlay 0 when the module is
// not "main". Other lines are skipped.
struct CoDataBlock {
    bool overlay0;
    uint32_t address;
    uint32_t size;
};

std::vector<CoDataBlock> parse_co_blocks(const std::string& text);

// The fields of the CO graphics list (`<name> 0x<address> 0x<size>`; blank lines and lines beginning with "#" are
// skipped); SetupError "Invalid CO graphics layout line: <line>" for any other line.
std::vector<DataTable> parse_graphics_fields(const std::string& text);

// An array of the field art list: `FIELD_ART(<type>, <name>, [<dims>], <module>, 0x<address>, <size>)`. Other lines
// are skipped; SetupError "Missing or invalid field art layout" for a FIELD_ART line that does not match, or a list
// without one.
struct FieldArray {
    std::string module;
    uint32_t address;
    uint32_t size;
};

std::vector<FieldArray> parse_field_art(const std::string& text);

} // namespace setup
