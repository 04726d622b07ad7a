// The Combat arena's rules read from the kit's combat_arena.bin: the tables and each stage decoded, and every
// damaged form refused with the record left as it was.
#include "game/combat/arena_rules.h"
#include "tests/case_name.h"
#include "tests/param_tables.h"
#include "tools/fixture_kit/combat_arena_writer.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace arena_rules_test {
namespace {

// Builds arena files in memory with the kit's builder, decodes one stage of each and checks the
// resulting record. A test changes builder fields first and then calls bytes(), because the
// decoder sees nothing but those bytes and the stage number. This helper starts from a zeroed
// record and passes the decoder's result out through the pointer, so entries left unwritten read
// as zero. The damage table goes through a separate parameterised test, which calls the decoder
// directly on a record filled with a pattern.
CombatArenaRules decoded(const kit::Bytes& file, uint32_t stage, int* result)
{
    CombatArenaRules rules {};
    *result = cm_arena_rules_decode(&rules, file.data(), file.size(), stage);
    return rules;
}

TEST(ArenaRulesTest, TablesAndTheStageAreTakenAsWritten)
{
    kit::CombatArenaBuilder arena = kit::combat_arena();
    // The two bytes differ, so a decoder that swapped them would give 0x3412 and fail the check
    // below.
    arena.power_cost[3] = 0x1234;
    arena.power_time[3] = 0x0258; // 600 frames
    arena.stages[2].time_limit = 7;
    arena.stages[2].enemy_co = 10;
    int result = 0;
    const CombatArenaRules rules = decoded(arena.bytes(), 2, &result);
    // Stops here on a refusal, since the later checks would then be comparing an empty record.
    ASSERT_EQ(result, 1);
    // The kit: kind 4 moves 8 + 2 x 4 = 16 on terrain 5, 0 on the sea (7) and off the map (0).
    EXPECT_EQ(rules.speed[4][5], 16);
    EXPECT_EQ(rules.speed[4][7], 0);
    EXPECT_EQ(rules.speed[4][0], 0);
    // Kind row 3: capture 63, cooldown 23, damage 10 + 15 = 25, charges 8 and 23.
    EXPECT_EQ(rules.kinds[3][kArenaCaptureLow], 63);
    EXPECT_EQ(rules.kinds[3][kArenaCooldown], 23);
    EXPECT_EQ(rules.kinds[3][kArenaDamage + 5], 25);
    EXPECT_EQ(rules.kinds[3][kArenaHitCharge], 8);
    EXPECT_EQ(rules.kinds[3][kArenaKillCharge], 23);
    EXPECT_EQ(rules.power_cost[3], 0x1234);
    EXPECT_EQ(rules.power_time[3], 600);
    EXPECT_EQ(rules.power_cost[0], 0); // CO 0 has no power
    // Stage 2: 4 enemies, fire mode 2, three spawns; the third of kind 3 at (4, 3), facing 3, radius 3, group 2.
    EXPECT_EQ(rules.time_limit, 7);
    EXPECT_EQ(rules.max_enemies, 4);
    EXPECT_EQ(rules.fire_mode, 2);
    EXPECT_EQ(rules.enemy_co, 10);
    // Asserted because the next lines index spawn 2, which needs a count of at least three.
    ASSERT_EQ(rules.spawn_count, 3);
    const ArenaSpawn& third = rules.spawns[2];
    EXPECT_EQ(third.kind, 3);
    EXPECT_EQ(third.x, 4);
    EXPECT_EQ(third.y, 3);
    EXPECT_EQ(third.flags, 3);
    EXPECT_EQ(third.wake_radius, 3);
    EXPECT_EQ(third.group, 2);
    // With three spawns the used indices are 0 to 2; the entry just past them has to read as kind
    // 0.
    EXPECT_EQ(rules.spawns[3].kind, 0);
}

TEST(ArenaRulesTest, TheLastStageHoldsThirtyOneSpawns)
{
    int result = 0;
    const CombatArenaRules rules = decoded(kit::combat_arena().bytes(), 5, &result);
    ASSERT_EQ(result, 1);
    // 31 is the largest count accepted: the damage table below has 32 refused.
    EXPECT_EQ(rules.spawn_count, 31);
    // Spawn 30: kind 1 + 30 mod 5 = 1 at (2 + 30 mod 12, 3 + 30 / 12) = (8, 5).
    EXPECT_EQ(rules.spawns[30].kind, 1);
    EXPECT_EQ(rules.spawns[30].x, 8);
    EXPECT_EQ(rules.spawns[30].y, 5);
}

// Spawn records past the count are not examined.
TEST(ArenaRulesTest, RecordsPastTheCountAreNotExamined)
{
    kit::CombatArenaBuilder arena = kit::combat_arena();
    // Kind 9 would be refused inside the count, as kind 6 is below, so success shows that the
    // check stops at the count.
    arena.stages[3].spawns[3][0] = 9; // stage 3 holds four spawns; its count says three
    arena.stages[3].count = 3;
    int result = 0;
    const CombatArenaRules rules = decoded(arena.bytes(), 3, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rules.spawn_count, 3);
    EXPECT_EQ(rules.spawns[3].kind, 0);
}

// One refused input. The function may edit the builder before writing or alter the finished bytes,
// and the stage is the one requested from the decoder, so it has to match the stage that was
// damaged.
struct Damage {
    const char* name;
    uint32_t stage;
    std::function<kit::Bytes(kit::CombatArenaBuilder&)> make;
};

// Writes the file undamaged, for the row where the stage number alone is at fault.
kit::Bytes written(kit::CombatArenaBuilder& arena)
{
    return arena.bytes();
}

const Damage kDamages[] = {
    { "OneByteLong", 0,
        [](kit::CombatArenaBuilder& a) {
            kit::Bytes b = a.bytes();
            // The length must match exactly: one extra byte is refused just as one missing byte
            // is.
            b.push_back(0);
            return b;
        } },
    { "OneByteShort", 0,
        [](kit::CombatArenaBuilder& a) {
            kit::Bytes b = a.bytes();
            b.pop_back();
            return b;
        } },
    { "WrongMagic", 0,
        [](kit::CombatArenaBuilder& a) {
            a.magic = "KESTCM01";
            return a.bytes();
        } },
    { "StageSix", 6, written },
    { "NoEnemies", 1,
        [](kit::CombatArenaBuilder& a) {
            a.stages[1].max_enemies = 0;
            return a.bytes();
        } },
    { "SixteenEnemies", 1,
        [](kit::CombatArenaBuilder& a) {
            a.stages[1].max_enemies = 16;
            return a.bytes();
        } },
    { "FireModeThree", 1,
        [](kit::CombatArenaBuilder& a) {
            // The first value past mode 2, which the decode test above accepts.
            a.stages[1].fire_mode = 3;
            return a.bytes();
        } },
    { "NoSpawn", 4,
        [](kit::CombatArenaBuilder& a) {
            a.stages[4].count = 0;
            return a.bytes();
        } },
    { "ThirtyTwoSpawns", 4,
        [](kit::CombatArenaBuilder& a) {
            a.stages[4].count = 32;
            return a.bytes();
        } },
    { "SpawnKindZero", 2,
        [](kit::CombatArenaBuilder& a) {
            a.stages[2].spawns[1][0] = 0;
            return a.bytes();
        } },
    { "SpawnKindSix", 2,
        [](kit::CombatArenaBuilder& a) {
            // This is the last of stage 2's three spawns, so the kind check has to run through to
            // the end of the count.
            a.stages[2].spawns[2][0] = 6;
            return a.bytes();
        } },
};

class ArenaRulesDamageTest : public kest_test::TableTest<Damage> { };

KEST_TABLE_TEST(ArenaRulesDamageTest, IsRefusedAndTheRecordStaysAsItWas)
{
    kit::CombatArenaBuilder arena = kit::combat_arena();
    // The builder is local to the test, so one row's edits cannot reach the next.
    const kit::Bytes file = table_row().make(arena);
    CombatArenaRules rules;
    // A nonzero pattern makes even a stray clearing of the record visible, which a zeroed record
    // would hide.
    std::memset(&rules, 0x5A, sizeof(rules));
    CombatArenaRules before;
    // Copied as raw bytes so that any padding matches too; the memcmp below covers the whole
    // record.
    std::memcpy(&before, &rules, sizeof(rules));
    EXPECT_EQ(cm_arena_rules_decode(&rules, file.data(), file.size(), table_row().stage), 0);
    EXPECT_EQ(std::memcmp(&rules, &before, sizeof(rules)), 0);
}

KEST_TABLE(Damaged, ArenaRulesDamageTest, kest_test::table_rows(kDamages), kest_test::CaseName());

TEST(ArenaRulesTest, MissingPointersAreRefused)
{
    const kit::Bytes file = kit::combat_arena().bytes();
    CombatArenaRules rules {};
    EXPECT_EQ(cm_arena_rules_decode(nullptr, file.data(), file.size(), 0), 0);
    // The size stays the real one, so a length check alone would not explain the refusal.
    EXPECT_EQ(cm_arena_rules_decode(&rules, nullptr, file.size(), 0), 0);
    // The same record and file succeed once both pointers are given, which ties the two refusals
    // to the null arguments.
    EXPECT_EQ(cm_arena_rules_decode(&rules, file.data(), file.size(), 0), 1);
}

} // namespace
} // namespace arena_rules_test
