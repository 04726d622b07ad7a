// The program's service bindings: every slot bound, each service bound from one line of its owner, and INTERIM.md
// held to the stand-ins actually bound in both directions: each bound stand-in listed by name in the first column,
// on a row whose "where" column names a path in its owner's folder; each row still naming a stand-in, and every
// file of "port_missing_" placeholders named by a row or by the table of kept placeholders in docs/architecture.md.
#include "game/ai/ai_hooks.h"
#include "game/battle_view/battle_view_hooks.h"
#include "game/campaign/campaign_events.h"
#include "game/campaign/campaign_hooks.h"
#include "game/combat/combat_hooks.h"
#include "game/cutscene/cutscene_hooks.h"
#include "game/design/design_hooks.h"
#include "game/effects/co_power_functions.h"
#include "game/effects/effect_files.h"
#include "game/effects/effect_scripts.h"
#include "game/effects/effect_sprites.h"
#include "game/effects/effects_hooks.h"
#include "game/effects/object_effects.h"
#include "game/front/front_hooks.h"
#include "game/intro/intro_hooks.h"
#include "game/modes/survival_hooks.h"
#include "game/modes/war_room_hooks.h"
#include "game/program/program_services.h"
#include "game/rules/rules_hooks.h"
#include "game/saves/saves_hooks.h"
#include "game/shell/base/hook_binding.h"
#include "game/shell/data/native_commanders.h"
#include "platform/fs.h"
#include "tests/case_name.h"
#include "tests/game/rules/combat_fixture.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_data.h"
#include "tools/fixture_kit/effect_anim_writer.h"
#include "tools/fixture_kit/prepared_data.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef KEST_SOURCE_DIR
#error "KEST_SOURCE_DIR must name the repository's root"
#endif

namespace program_bindings_test {
namespace {

// One row of the table of INTERIM.md: the backticked words of its first ("service") and second ("where") column.
struct InterimRow {
    std::vector<std::string> services;
    std::vector<std::string> places;
};

// The words between backticks in a cell.
std::vector<std::string> backticked(const std::string& cell)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (true) {
        size_t open = cell.find('`', at);
        if (open == std::string::npos)
            break;
        size_t close = cell.find('`', open + 1);
        if (close == std::string::npos)
            break;
        words.push_back(cell.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return words;
}

// The rows of every table in a markdown text that name something in backticks in their first two columns (the
// header and separator rows name nothing).
std::vector<InterimRow> interim_rows(const std::string& text)
{
    std::vector<InterimRow> rows;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line[0] != '|')
            continue;
        std::vector<std::string> cells;
        size_t from = 1;
        size_t bar;
        while ((bar = line.find('|', from)) != std::string::npos) {
            cells.push_back(line.substr(from, bar - from));
            from = bar + 1;
        }
        if (cells.size() < 2)
            continue;
        InterimRow row { backticked(cells[0]), backticked(cells[1]) };
        if (!row.services.empty() || !row.places.empty())
            rows.push_back(row);
    }
    return rows;
}

// True when `place` is a path inside the owner's folder.
bool in_folder(const std::string& place, const std::string& owner)
{
    return place.size() > owner.size() + 1 && place.compare(0, owner.size(), owner) == 0 && place[owner.size()] == '/';
}

// The services of a ledger that are stand-ins or neutral.
std::vector<ServiceBinding> standins_of(const std::vector<ServiceBinding>& bindings)
{
    std::vector<ServiceBinding> standins;
    for (const ServiceBinding& binding : bindings)
        if (binding.kind != BindingKind::Real)
            standins.push_back(binding);
    return standins;
}

// The stand-ins that no row lists: "service (owner)" for each. `exists` tells whether a file of the repository
// exists (a row naming a file that is not there does not count).
template <typename Exists>
std::vector<std::string> unlisted(
    const std::string& interim, const std::vector<ServiceBinding>& bindings, Exists exists)
{
    std::vector<InterimRow> rows = interim_rows(interim);
    std::vector<std::string> missing;
    for (const ServiceBinding& standin : standins_of(bindings)) {
        bool listed = false;
        for (const InterimRow& row : rows) {
            bool named = false;
            for (const std::string& service : row.services)
                named = named || service == standin.service;
            bool placed = false;
            for (const std::string& place : row.places)
                placed = placed || (in_folder(place, standin.owner) && exists(place));
            listed = listed || (named && placed);
        }
        if (!listed)
            missing.push_back(std::string(standin.service) + " (" + standin.owner + ")");
    }
    return missing;
}

// The text of a repository file ("" when it is not there).
using TextOf = std::function<std::string(const std::string& place)>;

// True when a text defines "port_missing_" placeholders: it calls port_missing_reached and names a placeholder
// other than that function (or builds the names with ##); the fault latch, which defines it, names no other.
bool defines_placeholders(const std::string& text)
{
    if (text.find("port_missing_reached(") == std::string::npos)
        return false;
    const std::string prefix = "port_missing_";
    for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
        const size_t name = at + prefix.size();
        const bool named = name < text.size()
            && (std::isalnum(static_cast<unsigned char>(text[name])) != 0 || text[name] == '_' || text[name] == '#');
        if (named && text.compare(name, 7, "reached") != 0)
            return true;
    }
    return false;
}

// True when a file's name or text marks it as holding interim forms: "interim" in its name, "port_missing_"
// placeholders, or a reference to INTERIM.md.
bool interim_file(const std::string& place, const std::string& text)
{
    return !text.empty()
        && (place.find("interim") != std::string::npos || defines_placeholders(text)
            || text.find("INTERIM.md") != std::string::npos);
}

// The rows that no longer name a stand-in, and the names of services bound to their real function, one line each.
// A row names a stand-in when a name of its first column is bound as a stand-in or neutral, or is a slot of a hook
// table that the program leaves neutral (`unbound`); or when a file of its second column holds interim forms
// (interim_file) and holds one of the row's names, if it names any. A name bound to its real function makes the
// row stale in any case.
std::vector<std::string> stale_rows(const std::string& interim, const std::vector<ServiceBinding>& bindings,
    const std::set<std::string>& unbound, const TextOf& text_of)
{
    std::map<std::string, BindingKind> kinds;
    for (const ServiceBinding& binding : bindings)
        kinds[binding.service] = binding.kind;
    std::vector<std::string> stale;
    for (const InterimRow& row : interim_rows(interim)) {
        bool standin = false;
        for (const std::string& service : row.services) {
            auto kind = kinds.find(service);
            if (kind != kinds.end() && kind->second == BindingKind::Real)
                stale.push_back(service + ": bound to its real function");
            standin = standin || (kind != kinds.end() && kind->second != BindingKind::Real) || unbound.count(service);
        }
        for (const std::string& place : row.places) {
            std::string text = text_of(place);
            bool holds_name = row.services.empty();
            for (const std::string& service : row.services)
                holds_name = holds_name || text.find(service) != std::string::npos;
            standin = standin || (interim_file(place, text) && holds_name);
        }
        if (!standin)
            stale.push_back(
                "row of " + (row.services.empty() ? row.places.front() : row.services.front()) + ": names no stand-in");
    }
    return stale;
}

// The files among `files` that define "port_missing_" placeholders and that no row of INTERIM.md names in its
// second column.
std::vector<std::string> unlisted_placeholder_files(
    const std::string& interim, const std::vector<std::string>& files, const TextOf& text_of)
{
    std::set<std::string> named;
    for (const InterimRow& row : interim_rows(interim))
        named.insert(row.places.begin(), row.places.end());
    std::vector<std::string> missing;
    for (const std::string& file : files)
        if (named.count(file) == 0 && defines_placeholders(text_of(file)))
            missing.push_back(file);
    return missing;
}

std::string read_text(const std::string& path)
{
    std::string text;
    std::FILE* file = platform::open_file(path, "rb");
    if (file == nullptr)
        return text;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

bool repository_file_exists(const std::string& place)
{
    return platform::file_exists(std::string(KEST_SOURCE_DIR) + "/" + place);
}

std::string repository_text(const std::string& place)
{
    return read_text(std::string(KEST_SOURCE_DIR) + "/" + place);
}

// The .cpp and .h files under a folder of the repository, as repository paths.
void source_files(const std::string& folder, std::vector<std::string>& files)
{
    for (const std::string& name : platform::list_dir(std::string(KEST_SOURCE_DIR) + "/" + folder)) {
        const std::string place = folder + "/" + name;
        if (platform::dir_exists(std::string(KEST_SOURCE_DIR) + "/" + place))
            source_files(place, files);
        else if (name.ends_with(".cpp") || name.ends_with(".h"))
            files.push_back(place);
    }
}

// The slots of the hook tables that the program leaves neutral without binding them.
std::set<std::string> unbound_hook_slots()
{
    port_bind_hooks();
    std::set<std::string> bound;
    for (const ServiceBinding& binding : program_service_bindings())
        bound.insert(binding.service);
    std::set<std::string> unbound;
    auto note = [&](const char* slot, bool neutral) {
        if (neutral && bound.count(slot) == 0)
            unbound.insert(slot);
    };
#define KEST_TEST_NOTE_SLOT(owner, result, slot, parameters)                                                           \
    note(#slot, hooks.slot == kest::neutral<decltype(hooks.slot)>());
    {
        const RulesHooks& hooks = rules_hooks();
        KEST_RULES_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const BattleViewHooks& hooks = battle_view_hooks();
        KEST_BATTLE_VIEW_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const EffectsHooks& hooks = effects_hooks();
        KEST_EFFECTS_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const AiHooks& hooks = ai_hooks();
        KEST_AI_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const FrontHooks& hooks = front_hooks();
        KEST_FRONT_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const CampaignHooks& hooks = campaign_hooks();
        KEST_CAMPAIGN_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const IntroHooks& hooks = intro_hooks();
        KEST_INTRO_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const SavesHooks& hooks = saves_hooks();
        KEST_SAVES_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const DesignHooks& hooks = design_hooks();
        KEST_DESIGN_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const CombatHooks& hooks = combat_hooks();
        KEST_COMBAT_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const WarRoomHooks& hooks = war_room_hooks();
        KEST_WAR_ROOM_HOOKS(KEST_TEST_NOTE_SLOT)
    }
    {
        const SurvivalHooks& hooks = survival_hooks();
        KEST_SURVIVAL_HOOKS(KEST_TEST_NOTE_SLOT)
    }
#undef KEST_TEST_NOTE_SLOT
    return unbound;
}

// The checker itself, on small texts: which rows list a stand-in and which do not.
struct ListingCase {
    const char* name;
    const char* interim;
    bool listed;
};

constexpr const char* kHeader = "| service | where | what it does for now |\n|---|---|---|\n";

const ListingCase kListingCases[] = {
    { "own_row", "| `port_x` | `game/front/a.cpp` | answers 0 |\n", true },
    { "among_several_names", "| `port_w`, `port_x` (launch) | `game/front/a.cpp` | does nothing |\n", true },
    { "neutral_binding_with_owner_header",
        "| `port_x` | `game/front/a.h`, bound to `kest::neutral` in `game/shell/b.cpp` | does nothing |\n", true },
    { "second_place_in_owner", "| `port_x` | `game/shell/b.cpp`, `game/front/a.cpp` | answers 0 |\n", true },
    { "no_row", "| `port_y` | `game/front/a.cpp` | answers 0 |\n", false },
    { "name_without_backticks", "| port_x | `game/front/a.cpp` | answers 0 |\n", false },
    { "qualified_name", "| `interim::port_x` | `game/front/a.cpp` | answers 0 |\n", false },
    { "name_only_in_third_column", "| `port_y` | `game/front/a.cpp` | like `port_x` |\n", false },
    { "other_folder", "| `port_x` | `game/shell/b.cpp` | answers 0 |\n", false },
    { "folder_with_longer_name", "| `port_x` | `game/frontier/a.cpp` | answers 0 |\n", false },
    { "file_not_there", "| `port_x` | `game/front/gone.cpp` | answers 0 |\n", false },
    { "owner_folder_only", "| `port_x` | `game/front` | answers 0 |\n", false },
    { "outside_a_table", "`port_x` in `game/front/a.cpp`\n", false },
};

class InterimListingTest : public kest_test::TableTest<ListingCase> { };

KEST_TABLE_TEST(InterimListingTest, ListsTheStandinOnlyOnARowNamingItsOwnersFolder)
{
    const ListingCase& c = table_row();
    // port_r is bound to its real function: no row needs to list it.
    std::vector<ServiceBinding> bindings
        = { { "port_x", "game/front", BindingKind::Neutral }, { "port_r", "game/front", BindingKind::Real } };
    std::set<std::string> files
        = { "game/front", "game/front/a.cpp", "game/front/a.h", "game/shell/b.cpp", "game/frontier/a.cpp" };
    std::vector<std::string> missing = unlisted(
        std::string(kHeader) + c.interim, bindings, [&](const std::string& place) { return files.count(place) != 0; });
    if (c.listed)
        EXPECT_TRUE(missing.empty());
    else
        EXPECT_EQ(missing, std::vector<std::string> { "port_x (game/front)" });
}

KEST_TABLE(Rows, InterimListingTest, kest_test::table_rows(kListingCases), kest_test::CaseName());

// The other direction on small texts: which rows still name a stand-in.
struct StaleCase {
    const char* name;
    const char* interim;
    std::vector<std::string> stale;
};

// The files the stale-row cases read: an interim file, a file of placeholders, a file that refers to INTERIM.md, and
// an ordinary file.
std::string stale_case_text(const std::string& place)
{
    static const std::map<std::string, std::string> texts = {
        { "game/front/front_interim.cpp", "int Gx_Draw() { return 0; }\n" },
        { "game/front/tables.cpp", "int port_missing_F() { return port_missing_reached(\"F\"); }\n" },
        { "setup_worker/main.cpp", "// Not complete yet (INTERIM.md): prepare_assets stops.\n" },
        { "game/front/front.cpp", "int port_front_real() { return 1; }\n" },
        { "game/shell/latch.cpp",
            "// The body of every \"port_missing_\" placeholder.\n"
            "int port_missing_reached(const char* name) { return 0; }\n" },
    };
    auto text = texts.find(place);
    return text != texts.end() ? text->second : std::string();
}

const StaleCase kStaleCases[] = {
    { "neutral_binding", "| `port_n` | `game/front/front.h` | does nothing |\n", {} },
    { "standin_binding", "| `port_s` | `game/front/front.cpp` | answers 1 |\n", {} },
    { "hook_slot_left_unbound", "| `port_u` | `game/rules/rules_hooks.h` | does nothing |\n", {} },
    { "one_of_several_names_bound", "| `port_n`, `port_gone` | `game/front/front.h` | does nothing |\n", {} },
    { "real_binding", "| `port_r` | `game/front/front.cpp` | answers 1 |\n",
        { "port_r: bound to its real function", "row of port_r: names no stand-in" } },
    { "real_among_standins", "| `port_n`, `port_r` | `game/front/front.h` | does nothing |\n",
        { "port_r: bound to its real function" } },
    { "unknown_name_ordinary_file", "| `port_gone` | `game/front/front.cpp` | answers 1 |\n",
        { "row of port_gone: names no stand-in" } },
    { "name_held_by_interim_file", "| `Gx_Draw` | `game/front/front_interim.cpp` | answers 0 |\n", {} },
    { "name_not_in_interim_file", "| `Gx_Gone` | `game/front/front_interim.cpp` | answers 0 |\n",
        { "row of Gx_Gone: names no stand-in" } },
    { "interim_file_not_there", "| `Gx_Draw` | `game/front/gone_interim.cpp` | answers 0 |\n",
        { "row of Gx_Draw: names no stand-in" } },
    { "placeholder_file", "| the placeholders | `game/front/tables.cpp` | fault |\n", {} },
    { "file_referring_to_the_list", "| `prepare_assets` | `setup_worker/main.cpp` | stops |\n", {} },
    { "nothing_named_ordinary_file", "| the screens | `game/front/front.cpp` | fault |\n",
        { "row of game/front/front.cpp: names no stand-in" } },
};

class InterimStaleTest : public kest_test::TableTest<StaleCase> { };

KEST_TABLE_TEST(InterimStaleTest, KeepsOnlyRowsThatNameAStandin)
{
    const StaleCase& c = table_row();
    const std::vector<ServiceBinding> bindings = { { "port_n", "game/front", BindingKind::Neutral },
        { "port_s", "game/front", BindingKind::Standin }, { "port_r", "game/front", BindingKind::Real } };
    EXPECT_EQ(stale_rows(std::string(kHeader) + c.interim, bindings, { "port_u" }, stale_case_text), c.stale);
}

KEST_TABLE(Rows, InterimStaleTest, kest_test::table_rows(kStaleCases), kest_test::CaseName());

TEST(InterimPlaceholderTest, AFileOfPlaceholdersIsNamedByARow)
{
    // The fault latch's own file calls port_missing_reached without defining a placeholder.
    const std::vector<std::string> files = { "game/front/tables.cpp", "game/front/front.cpp", "game/shell/latch.cpp" };
    EXPECT_EQ(
        unlisted_placeholder_files(
            std::string(kHeader) + "| the placeholders | `game/front/tables.cpp` | fault |\n", files, stale_case_text),
        std::vector<std::string> {});
    EXPECT_EQ(
        unlisted_placeholder_files(
            std::string(kHeader) + "| the placeholders | `game/front/other.cpp` | fault |\n", files, stale_case_text),
        std::vector<std::string> { "game/front/tables.cpp" });
}

// A table of every kind of slot the services have: results of several types, none, and pointer arguments.
struct SampleHooks {
    int (*answer)(int value);
    void (*act)();
    const char* (*text)();
    uint32_t (*fill)(uint32_t* pixels, int upper);
    int32_t (*event)(PointerEvent event);
};

TEST(NeutralTableTest, EverySlotIsTheNeutralFunctionOfItsType)
{
    static_assert(kest::slot_count<SampleHooks>() == 5);
    static_assert(kest::slot_count<RulesServices>() * sizeof(void (*)()) == sizeof(RulesServices));
    SampleHooks hooks = kest::neutral_table<SampleHooks>();
    ASSERT_NE(hooks.answer, nullptr);
    ASSERT_NE(hooks.act, nullptr);
    ASSERT_NE(hooks.text, nullptr);
    ASSERT_NE(hooks.fill, nullptr);
    ASSERT_NE(hooks.event, nullptr);
    EXPECT_EQ(hooks.answer(7), 0);
    hooks.act();
    EXPECT_EQ(hooks.text(), nullptr);
    uint32_t pixel = 0xFF102030u;
    EXPECT_EQ(hooks.fill(&pixel, 1), 0u);
    EXPECT_EQ(pixel, 0xFF102030u);
    EXPECT_EQ(hooks.event(PointerEvent { kPointerPress, 3, 4 }), 0);
    EXPECT_EQ(hooks.answer, kest::neutral<int (*)(int)>());
}

TEST(ProgramBindingsTest, EverySlotOfTheGameServicesIsBound)
{
    constexpr size_t kSlots = kest::slot_count<ProgramServices>();
    static_assert(sizeof(ProgramServices) == kSlots * sizeof(void (*)()), "the services hold function pointers only");
    const ProgramServices& services = program_game_services();
    std::vector<size_t> unbound;
    for (size_t slot = 0; slot < kSlots; ++slot) {
        void (*function)() = nullptr;
        std::memcpy(
            &function, reinterpret_cast<const unsigned char*>(&services) + slot * sizeof(function), sizeof(function));
        if (function == nullptr)
            unbound.push_back(slot);
    }
    EXPECT_EQ(unbound, std::vector<size_t> {});
}

TEST(ProgramBindingsTest, EachServiceIsBoundOnceByAnExistingOwnerFolder)
{
    const std::vector<ServiceBinding>& bindings = program_service_bindings();
    ASSERT_FALSE(bindings.empty());
    std::set<std::string> seen;
    for (const ServiceBinding& binding : bindings) {
        EXPECT_TRUE(seen.insert(binding.service).second) << binding.service << " is bound twice";
        std::string owner = binding.owner;
        EXPECT_EQ(owner.compare(0, 5, "game/"), 0) << binding.service << ": " << owner;
        EXPECT_TRUE(platform::dir_exists(std::string(KEST_SOURCE_DIR) + "/" + owner)) << owner;
    }
}

// The hook tables name each slot's owner; the service is bound by that owner's binding.
TEST(ProgramBindingsTest, EachHookSlotIsBoundByTheOwnerItsTableNames)
{
    std::map<std::string, std::string> owners;
    for (const ServiceBinding& binding : program_service_bindings())
        owners[binding.service] = binding.owner;
    std::vector<std::string> wrong;
    auto check = [&](const char* slot, const char* owner) {
        auto bound = owners.find(slot);
        if (bound != owners.end() && bound->second != std::string("game/") + owner)
            wrong.push_back(std::string(slot) + ": " + owner + ", bound by " + bound->second);
    };
#define KEST_TEST_SLOT_OWNER(owner, result, slot, parameters) check(#slot, #owner);
    KEST_RULES_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_BATTLE_VIEW_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_EFFECTS_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_AI_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_CUTSCENE_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_CAMPAIGN_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_SAVES_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_INTRO_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_DESIGN_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_COMBAT_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_FRONT_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_WAR_ROOM_HOOKS(KEST_TEST_SLOT_OWNER)
    KEST_SURVIVAL_HOOKS(KEST_TEST_SLOT_OWNER)
#undef KEST_TEST_SLOT_OWNER
    EXPECT_EQ(wrong, std::vector<std::string> {});
}

// The program installs a function for every row of the campaign event data's bindings table that names one, each
// row its own function: no bound name is left without its port.
TEST(ProgramBindingsTest, EveryCampaignEventBindingHasItsFunction)
{
    port_campaign_event_functions_install(nullptr);
    port_bind_hooks();
    std::set<EventCallback> seen;
    for (uint32_t i = 0; i < kEventBindingCount; ++i) {
        const EventBinding& row = event_bindings.gEventBindings[i];
        if (row.kind == EventBindingKind::Placeholder) {
            EXPECT_EQ(row.function, nullptr) << row.name;
            EXPECT_NE(row.object, nullptr) << row.name;
            continue;
        }
        EXPECT_NE(row.function, nullptr) << row.name;
        EXPECT_TRUE(seen.insert(row.function).second) << row.name;
    }
    EXPECT_EQ(seen.size(), kEventBindingCount - 2);
}

TEST(ProgramBindingsTest, InterimListsEveryBoundStandin)
{
    std::string interim = read_text(std::string(KEST_SOURCE_DIR) + "/INTERIM.md");
    ASSERT_FALSE(interim.empty()) << "cannot read INTERIM.md in " << KEST_SOURCE_DIR;
    std::vector<std::string> missing = unlisted(interim, program_service_bindings(), repository_file_exists);
    EXPECT_EQ(missing, std::vector<std::string> {})
        << "bound stand-ins that INTERIM.md does not list on a row naming a file of their owner's folder";
}

TEST(ProgramBindingsTest, EachRowOfInterimStillNamesAStandin)
{
    std::string interim = read_text(std::string(KEST_SOURCE_DIR) + "/INTERIM.md");
    ASSERT_FALSE(interim.empty()) << "cannot read INTERIM.md in " << KEST_SOURCE_DIR;
    std::vector<std::string> stale
        = stale_rows(interim, program_service_bindings(), unbound_hook_slots(), repository_text);
    EXPECT_EQ(stale, std::vector<std::string> {}) << "rows of INTERIM.md whose service is built";
}

// A file of placeholders is named by a row of INTERIM.md or, when they are part of the design, by the table of kept
// placeholders in docs/architecture.md.
TEST(ProgramBindingsTest, InterimNamesEveryFileOfPlaceholders)
{
    std::string interim = read_text(std::string(KEST_SOURCE_DIR) + "/INTERIM.md");
    ASSERT_FALSE(interim.empty()) << "cannot read INTERIM.md in " << KEST_SOURCE_DIR;
    std::string kept = read_text(std::string(KEST_SOURCE_DIR) + "/docs/architecture.md");
    ASSERT_NE(kept.find("Placeholders the system keeps"), std::string::npos)
        << "docs/architecture.md has no table of kept placeholders";
    interim += "\n" + kept;
    std::vector<std::string> files;
    source_files("game", files);
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(unlisted_placeholder_files(interim, files, repository_text), std::vector<std::string> {})
        << "files of port_missing_ placeholders that no row of INTERIM.md names";
}

// The computer player hands over the Zadide victim's unit record; the bound service starts the unit-removal task of
// that unit's slot, once (a second strike waits while the first runs).
class ZadideBindingTest : public combat_test::Fixture<> {
protected:
    void TearDown() override
    {
        PortRetailAi_CaptureViewReset();
        port_native_effects_reset();
        combat_test::Fixture<>::TearDown();
    }

    // Binds the program's hooks, builds a computer player's tank and its human victim, and loads a tile-effect file
    // in a native folder of that name: the kit's playable scripts, or its plain file. Answers the victim.
    UnitRecord* prepare(const char* folder, bool playable)
    {
        port_bind_hooks();
        kit::BattleBuilder battle({ "....", "...." });
        battle.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).current(1);
        battle.unit(1, kit::kTank, 0, 0).unit(2, kit::kTank, 2, 1);
        build(kit::CombatData(), battle);
        kit::NativeDataFolder native(folder);
        kit::EffectFileWriter tilefx("tilefx.bin");
        if (playable)
            kit::playable_tilefx_scripts(tilefx);
        EXPECT_TRUE(tilefx.write(native.folder()));
        const EffectScriptFunctions functions = port_effect_script_functions();
        port_effect_script_functions_install(&functions);
        port_native_effects_reset();
        EXPECT_EQ(port_native_tilefx_load(), 1);
        port_effect_script_functions_install(nullptr);
        return &state().units_ptr[battle.slot(1)];
    }
    // The unit that the first running removal task holds, or null without a task.
    static UnitRecord* removed_unit()
    {
        const TaskRecord* task = PortCapture_Root()->first_child;
        if (task == nullptr)
            return nullptr;
        UnitRecord* removed = nullptr;
        std::memcpy(&removed, task->user, sizeof(removed));
        return removed;
    }
};

TEST_F(ZadideBindingTest, TheComputerPlayersStrikeRemovesItsVictim)
{
    // The removal's script as the game's data holds it: its task waits a frame before it reads its unit.
    UnitRecord* victim = prepare("zadide_binding", true);
    EXPECT_EQ(ai_hooks().PortTile_ZadideStart(nullptr), 0);
    ASSERT_EQ(ai_hooks().PortTile_ZadideStart(victim), 1);
    EXPECT_EQ(removed_unit(), victim);
    EXPECT_EQ(ai_hooks().PortTile_ZadideStart(victim), 0) << "the first removal still runs";
}

TEST_F(ZadideBindingTest, AScriptThatCallsItsFunctionsAtOnceFindsItsVictim)
{
    // The kit's plain tile-effect file: the removal's first command calls its scroll function in the frame the task
    // is created, before the task holds its unit.
    UnitRecord* victim = prepare("zadide_at_once", false);
    ASSERT_EQ(ai_hooks().PortTile_ZadideStart(victim), 1);
    EXPECT_EQ(removed_unit(), victim);
}

// Every CO power function, unit filter, apply and extra callback that commander_rules.bin names by address is
// bound to the map effects' function of the same name once the program's hooks are bound: none is left to the
// unbound-callback stub.
TEST(ProgramBindingsTest, EveryCoPowerAddressBindsTheEffectsFunction)
{
    port_bind_hooks();
    struct Bound {
        const char* name;
        uint32_t address;
        CoCallback function;
    };
    const Bound bound[] = {
#define KEST_TEST_CO_POWER_FUNCTION(name, address) { #name, address, &::name },
        KEST_CO_POWER_FUNCTIONS(KEST_TEST_CO_POWER_FUNCTION)
#undef KEST_TEST_CO_POWER_FUNCTION
    };
    EXPECT_EQ(sizeof(bound) / sizeof(bound[0]), 32u);
    for (const Bound& entry : bound) {
        EXPECT_EQ(native_commanders::callback(entry.address), entry.function) << entry.name;
        EXPECT_NE(native_commanders::callback(entry.address), port_co_unavailable) << entry.name;
    }
}

// Every service the map effects call is bound once the program's hooks are: to its owner's function, or neutral as
// a stand-in that the binding records (and INTERIM.md lists). A slot left at its default would silently do nothing.
TEST(ProgramBindingsTest, EveryEffectsHookIsBoundToAServiceOrAListedStandin)
{
    port_bind_hooks();
    std::set<std::string> standins;
    for (const ServiceBinding& standin : standins_of(program_service_bindings()))
        standins.insert(standin.service);
    const EffectsHooks& hooks = effects_hooks();
    std::vector<std::string> unbound;
#define KEST_TEST_EFFECTS_SLOT(owner, result, slot, parameters)                                                        \
    if (hooks.slot == kest::neutral<decltype(hooks.slot)>() && standins.count(#slot) == 0)                             \
        unbound.push_back(#slot);
    KEST_EFFECTS_HOOKS(KEST_TEST_EFFECTS_SLOT)
#undef KEST_TEST_EFFECTS_SLOT
    EXPECT_EQ(unbound, std::vector<std::string> {});
}

TEST(ProgramBindingsTest, EveryCutsceneHookIsBoundToItsService)
{
    port_bind_hooks();
    const CutsceneHooks& hooks = cutscene_hooks();
    std::vector<std::string> unbound;
#define KEST_TEST_CUTSCENE_SLOT(owner, result, slot, parameters)                                                       \
    if (hooks.slot == kest::neutral<decltype(hooks.slot)>())                                                           \
        unbound.push_back(#slot);
    KEST_CUTSCENE_HOOKS(KEST_TEST_CUTSCENE_SLOT)
#undef KEST_TEST_CUTSCENE_SLOT
    EXPECT_EQ(unbound, std::vector<std::string> {});
}

// The front end's hooks are bound like the effects' ones; the slots whose services nobody offers yet (the
// screens of other subsystems that the front end hosts and the skill
// editor's drawing) stay neutral, with their rows in INTERIM.md.
TEST(ProgramBindingsTest, EveryFrontHookIsBoundOrLeftNeutralWithItsRow)
{
    port_bind_hooks();
    std::set<std::string> standins;
    for (const ServiceBinding& standin : standins_of(program_service_bindings()))
        standins.insert(standin.service);
    const FrontHooks& hooks = front_hooks();
    std::vector<std::string> unbound;
#define KEST_TEST_FRONT_SLOT(owner, result, slot, parameters)                                                          \
    if (hooks.slot == kest::neutral<decltype(hooks.slot)>() && standins.count(#slot) == 0)                             \
        unbound.push_back(#slot);
    KEST_FRONT_HOOKS(KEST_TEST_FRONT_SLOT)
#undef KEST_TEST_FRONT_SLOT
    EXPECT_EQ(unbound, std::vector<std::string> {});
}

// The object attack script's records of the computer player's playback: with the program's functions handed over,
// the write-back record writes the attacker's fight record back to its unit.
class ObjectScriptBindingTest : public combat_test::Fixture<> {
protected:
    void TearDown() override
    {
        port_native_effects_reset();
        combat_test::Fixture<>::TearDown();
    }
};

TEST_F(ObjectScriptBindingTest, TheAttackScriptWritesTheAttackerBack)
{
    port_bind_hooks();
    kit::BattleBuilder battle({ "....", "...." });
    battle.player(1, kit::kComputer, 0).player(2, kit::kHuman, 1).current(1);
    battle.unit(1, kit::kTank, 0, 0).hp(100);
    build(kit::CombatData(), battle);
    kit::NativeDataFolder native("object_script_binding");
    kit::EffectFileWriter objectfx("objectfx.bin");
    ASSERT_TRUE(objectfx.write(native.folder()));
    const EffectScriptFunctions functions = port_effect_script_functions();
    port_effect_script_functions_install(&functions);
    port_native_effects_reset();
    ASSERT_EQ(port_native_objectfx_load(), 1);
    port_effect_script_functions_install(nullptr);

    EXPECT_EQ(PortObject_data_02168380[4].target.func, static_cast<TaskFunc>(PortObject_func_020dd138));
    ASSERT_EQ(PortObject_data_02168380[9].target.func, static_cast<TaskFunc>(PortObject_Combat_WriteBackAttacker));
    UnitRecord& tank = state().units_ptr[battle.slot(0)];
    state().fighters[0].unit = &tank;
    state().fighters[0].hp = 37;
    state().fighters[0].ammunition = 2;
    EXPECT_EQ(PortObject_data_02168380[9].target.func(nullptr), 1);
    EXPECT_EQ(hp(battle.slot(0)), 37);
    EXPECT_EQ(ammo(battle.slot(0)), 2);
    EXPECT_EQ(PortObject_data_02168380[4].target.func(nullptr), 1) << "the playback's empty step";
}

} // namespace
} // namespace program_bindings_test
