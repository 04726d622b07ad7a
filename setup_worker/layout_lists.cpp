/*
 * Turns the text of several layout lists into records of names, addresses and sizes. The text is
 * split into lines, a matcher takes a line apart (macro form or blank-separated words), and the
 * pieces pass strict identifier and number checks before a record is kept. No state is kept
 * between calls; results are returned by value. The parsers differ in what a bad line does: those
 * for symbols, events, boot scripts, CPU tables, data symbols and CO blocks skip it, while those
 * for effects, graphics, presentation and field art throw SetupError for lines of their own form.
 */
#include "setup_worker/layout_lists.h"

#include "setup_worker/setup_error.h"

#include <cctype>

namespace setup {

namespace {

// The lines of a list, without their line ends (LF or CR LF).
std::vector<std::string> layout_lines(const std::string& text)
{
    // A line end at the very end of the text adds no empty line: "a\r\nb\n" gives "a" and "b".
    // Blank lines in between are kept as empty strings, and parse_effect_tables throws on them.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// A number of a list: "0x" and hexadecimal digits, or decimal digits; false when it does not fit in 32 bits.
bool layout_number(const std::string& digits, uint32_t& value)
{
    // The characters are not checked here but in layout_digits beforehand: std::stoull throws when
    // no digit comes first and stops silently at a later character that is no digit.
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string body = hex ? digits.substr(2) : digits;
    // The length limit keeps std::stoull from throwing out_of_range: ten decimal digits are at
    // most 9999999999, which fits in 64 bits and is then refused by the range test. More than
    // eight hexadecimal digits are refused even when the extra ones are leading zeros.
    if (body.empty() || body.size() > (hex ? 8u : 10u))
        return false;
    const unsigned long long parsed = std::stoull(body, nullptr, hex ? 16 : 10);
    if (parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Strips blanks and tabs at both ends, so that layout_macro reads "NAME( a , b )" as "a" and "b".
// A text of blanks only becomes empty.
std::string layout_trim(const std::string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t'))
        --last;
    return text.substr(first, last - first);
}

// A number of a list written as it must be: all of `text` is "0x" and hexadecimal digits (when `hex`) or decimal
// digits.
bool layout_digits(const std::string& text, bool hex, uint32_t& value)
{
    // The prefix needs a lower-case 'x' and at least one digit after it, so "0x" and "0X10" are
    // refused.
    if (hex && (text.size() < 3 || text[0] != '0' || text[1] != 'x'))
        return false;
    // The casts are needed because the ctype functions are undefined for negative char values. In
    // decimal mode the 'x' of "0x10" fails, which lets callers try decimal first and hexadecimal
    // second without ambiguity.
    for (size_t i = hex ? 2 : 0; i < text.size(); ++i)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(text[i]))
                  : std::isdigit(static_cast<unsigned char>(text[i]))))
            return false;
    return !text.empty() && layout_number(text, value);
}

// Refusing the empty text here is what turns down a doubled blank or an empty macro argument where
// a name is expected.
bool layout_identifier(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// The arguments of a macro-form line `NAME(a, b, ...)` that is all of `line`; false for another line.
bool layout_macro(const std::string& line, const std::string& name, std::vector<std::string>& arguments)
{
    // The size test leaves room for the name and both parentheses, so the length computed below
    // cannot wrap. The '(' must follow the name directly, so a longer macro name with the same
    // beginning does not match, nor does a line with text after the ')'.
    if (line.size() < name.size() + 2 || line.compare(0, name.size() + 1, name + "(") != 0 || line.back() != ')')
        return false;
    const std::string inside = line.substr(name.size() + 1, line.size() - name.size() - 2);
    arguments.clear();
    size_t start = 0;
    for (size_t comma; (comma = inside.find(',', start)) != std::string::npos; start = comma + 1)
        arguments.push_back(layout_trim(inside.substr(start, comma - start)));
    // The last piece has no comma after it, so "NAME()" gives one empty argument, not zero.
    // Callers check the number of arguments before they index them.
    arguments.push_back(layout_trim(inside.substr(start)));
    return true;
}

// A record-group line {name, 0x<address>, <count>} of the macro `kind`; false for another line.
bool layout_group(
    const std::string& line, const std::string& kind, std::string& name, uint32_t& address, uint32_t& count)
{
    std::vector<std::string> arguments;
    // The name is assigned last, by the comma operator, once the rest has matched. The address and
    // count may already be changed when the answer is false, so callers pass a fresh record and
    // drop it on failure. The count may take either form: "12" or "0xC".
    return layout_macro(line, kind, arguments) && arguments.size() == 3 && layout_identifier(arguments[0])
        && layout_digits(arguments[1], true, address)
        && (layout_digits(arguments[2], false, count) || layout_digits(arguments[2], true, count))
        && (name = arguments[0], true);
}

// A line of three words `<name> 0x<address> <size>` (size hexadecimal with "0x" when `hex_size`); false for another
// line.
bool layout_table_line(const std::string& line, bool hex_size, DataTable& table)
{
    // Exactly two blanks are accepted. Without a first blank, `second` takes npos as well, so one
    // test covers both cases; a leading blank leaves an empty name, which is refused.
    const size_t first = line.find(' ');
    const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos
        || !layout_identifier(line.substr(0, first))
        || !layout_digits(line.substr(first + 1, second - first - 1), true, table.address)
        || !layout_digits(line.substr(second + 1), hex_size, table.size))
        return false;
    table.name = line.substr(0, first);
    return true;
}

} // namespace

// The reference points into by_name, so it must not outlive the table.
const ByteSymbol& SymbolTable::require(const std::string& name) const
{
    auto found = by_name.find(name);
    if (found == by_name.end())
        throw SetupError("The symbol list has no " + name);
    return found->second;
}

SymbolTable parse_symbols(const std::string& text)
{
    static const std::string kKind = "kind:data(byte[";
    static const std::string kAddress = "addr:";
    SymbolTable table;
    for (const std::string& line : layout_lines(text)) {
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        // Only an empty name is refused here; unlike in the macro lists, the name need not be an
        // identifier.
        if (second == std::string::npos || line.find(' ', second + 1) != std::string::npos || first == 0)
            continue;
        const std::string kind = line.substr(first + 1, second - first - 1);
        const std::string address = line.substr(second + 1);
        ByteSymbol symbol;
        // The kind must hold its prefix, at least one digit and "])". For "kind:data(byte[12])"
        // that is 19 characters with a prefix of 15, so 19 - 15 - 2 = 2 digits are read as the
        // size.
        if (kind.compare(0, kKind.size(), kKind) != 0 || kind.size() < kKind.size() + 3
            || kind.compare(kind.size() - 2, 2, "])") != 0
            || !layout_digits(kind.substr(kKind.size(), kind.size() - kKind.size() - 2), false, symbol.size)
            || address.compare(0, kAddress.size(), kAddress) != 0
            || !layout_digits(address.substr(kAddress.size()), true, symbol.address))
            continue;
        symbol.name = line.substr(0, first);
        // The last line wins in both maps: a repeated name replaces the earlier symbol, and two
        // names at one address stay apart in by_name but share one size here.
        table.size_at[symbol.address] = symbol.size;
        table.by_name[symbol.name] = std::move(symbol);
    }
    return table;
}

// The last return serves EVENTSCRIPTCOMMAND, the one other kind parse_event_groups stores. A kind
// added there needs its record size here, or it is taken for 16.
uint32_t EventGroup::record_size() const
{
    if (kind == "MAPSCRIPT")
        return 28;
    if (kind == "EVENTTRIGGER")
        return 8;
    return 16;
}

std::vector<EventGroup> parse_event_groups(const std::string& text)
{
    std::vector<EventGroup> groups;
    for (const std::string& line : layout_lines(text))
        for (const char* kind : { "MAPSCRIPT", "EVENTTRIGGER", "EVENTSCRIPTCOMMAND" }) {
            // A fresh group for each kind, since a failed match may leave numbers in it. A line
            // yields at most one group, because the kind must be followed directly by '('.
            EventGroup group;
            if (layout_group(line, kind, group.name, group.address, group.count)) {
                group.kind = kind;
                groups.push_back(std::move(group));
            }
        }
    return groups;
}

std::vector<BootScript> parse_boot_scripts(const std::string& text)
{
    std::vector<BootScript> scripts;
    for (const std::string& line : layout_lines(text)) {
        BootScript script;
        if (layout_group(line, "BOOT_SCRIPT", script.name, script.address, script.count))
            scripts.push_back(std::move(script));
    }
    return scripts;
}

std::vector<DataTable> parse_effect_tables(const std::string& text)
{
    std::vector<DataTable> tables;
    for (const std::string& line : layout_lines(text)) {
        DataTable table;
        // No line is filtered out first, so a blank or comment line throws too. Sizes are decimal
        // in this list.
        if (!layout_table_line(line, false, table))
            throw SetupError("Invalid effect data layout line: " + line);
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<DataTable> parse_cpu_tables(const std::string& text)
{
    std::vector<DataTable> tables;
    for (const std::string& line : layout_lines(text)) {
        std::vector<std::string> arguments;
        DataTable table;
        // The dimensions are only checked for their outer brackets; the size kept is the one the
        // line states, not one computed from them.
        if (!layout_macro(line, "CPU_DATA", arguments) || arguments.size() != 5 || !layout_identifier(arguments[0])
            || !layout_identifier(arguments[1]) || arguments[2].size() < 2 || arguments[2].front() != '['
            || arguments[2].back() != ']' || !layout_digits(arguments[3], true, table.address)
            || !(layout_digits(arguments[4], false, table.size) || layout_digits(arguments[4], true, table.size)))
            continue;
        table.name = arguments[1];
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<DataSymbol> parse_data_symbols(const std::string& text)
{
    std::vector<DataSymbol> symbols;
    for (const std::string& line : layout_lines(text)) {
        std::vector<std::string> words;
        size_t start = 0;
        // The `<=` lets a trailing blank produce a final empty word; the loop ends once `start`
        // passes the line's size.
        while (start <= line.size()) {
            size_t blank = line.find(' ', start);
            if (blank == std::string::npos)
                blank = line.size();
            words.push_back(line.substr(start, blank - start));
            start = blank + 1;
        }
        DataSymbol symbol;
        // The word count is tested first, which makes the indexing valid. Words from the fifth on
        // are not checked, so an element type of several words passes.
        if (words.size() < 5 || !layout_identifier(words[0]) || !layout_identifier(words[1])
            || !layout_digits(words[2], true, symbol.address) || !layout_digits(words[3], true, symbol.size))
            continue;
        symbol.module = words[0];
        symbol.name = words[1];
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

std::vector<LayoutRecord> parse_presentation_layout(const std::string& text)
{
    struct ElementSize {
        const char* type;
        uint32_t size;
    };
    // Types are matched by their exact text. A type that is not listed leaves the size 0, and its
    // line throws.
    static const ElementSize kElementSizes[]
        = { { "u8", 1 }, { "char", 1 }, { "u16", 2 }, { "s16", 2 }, { "u32", 4 }, { "PortTitleGlyph", 520 },
              { "PortCampaignMission", 12 }, { "PortCampaignFrontMission", 20 }, { "CampaignDialogue", 20 } };
    std::vector<LayoutRecord> records;
    for (const std::string& line : layout_lines(text)) {
        std::vector<std::string> arguments;
        if (!layout_macro(line, "PRESENTATION", arguments))
            continue;
        LayoutRecord record { "", 0 };
        for (const ElementSize& element : kElementSizes)
            if (arguments.size() == 3 && arguments[0] == element.type)
                record.size = element.size;
        // A wrong number of arguments also left the size 0, so this stops before arguments[1] or
        // arguments[2] is touched.
        bool valid = record.size != 0 && layout_identifier(arguments[1]) && !arguments[2].empty();
        uint64_t size = record.size;
        for (size_t at = 0; valid && at < arguments[2].size();) {
            const size_t close = arguments[2].find(']', at);
            uint32_t dimension = 0;
            valid = arguments[2][at] == '[' && close != std::string::npos
                && layout_digits(arguments[2].substr(at + 1, close - at - 1), false, dimension);
            // Both factors are below 2^32, so the 64-bit product cannot wrap before the limit is
            // tested. For u16 and "[4][16]" the size goes 2, 8, 128. Without a ']' the next
            // position wraps to 0, but `valid` is false by then and ends the loop.
            size *= dimension;
            valid = valid && size <= 0xFFFFFFFFull;
            at = close + 1;
        }
        if (!valid)
            throw SetupError("Invalid presentation layout line: " + line);
        record.name = arguments[1];
        record.size = static_cast<uint32_t>(size);
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<CoDataBlock> parse_co_blocks(const std::string& text)
{
    std::vector<CoDataBlock> blocks;
    for (const std::string& line : layout_lines(text)) {
        std::vector<std::string> arguments;
        CoDataBlock block {};
        // Both numbers need the "0x" form here; a decimal size makes the line be skipped.
        if (layout_macro(line, "CO_DATA", arguments) && arguments.size() == 3 && layout_identifier(arguments[0])
            && layout_digits(arguments[1], true, block.address) && layout_digits(arguments[2], true, block.size)) {
            block.overlay0 = arguments[0] != "main";
            blocks.push_back(block);
        }
    }
    return blocks;
}

std::vector<DataTable> parse_graphics_fields(const std::string& text)
{
    std::vector<DataTable> fields;
    for (const std::string& line : layout_lines(text)) {
        // Blank and comment lines must go before the strict match, which would throw on them.
        if (line.empty() || line[0] == '#')
            continue;
        DataTable field;
        if (!layout_table_line(line, true, field))
            throw SetupError("Invalid CO graphics layout line: " + line);
        fields.push_back(std::move(field));
    }
    return fields;
}

std::vector<FieldArray> parse_field_art(const std::string& text)
{
    static const std::string kField = "FIELD_ART(";
    std::vector<FieldArray> arrays;
    for (const std::string& line : layout_lines(text)) {
        // This prefix decides between skipping and failing: once a line begins with it, a mismatch
        // throws instead of losing an array unnoticed.
        if (line.compare(0, kField.size(), kField) != 0)
            continue;
        std::vector<std::string> arguments;
        FieldArray array;
        // The type, name and dimensions are checked though not kept; only the module, address and
        // size reach the result.
        if (!layout_macro(line, "FIELD_ART", arguments) || arguments.size() != 6 || !layout_identifier(arguments[0])
            || !layout_identifier(arguments[1]) || arguments[2].size() < 2 || arguments[2].front() != '['
            || arguments[2].back() != ']' || !layout_identifier(arguments[3])
            || !layout_digits(arguments[4], true, array.address)
            || !(layout_digits(arguments[5], false, array.size) || layout_digits(arguments[5], true, array.size)))
            throw SetupError("Missing or invalid field art layout");
        array.module = arguments[3];
        arrays.push_back(std::move(array));
    }
    if (arrays.empty())
        throw SetupError("Missing or invalid field art layout");
    return arrays;
}

} // namespace setup
