// Mixes of id families the compiler must refuse, one case per family pair and per typed parameter
// (tests/tools/CMakeLists.txt, id_families_mix_*). Each case is compiled twice: with ID_MIX_WRONG=0 it uses the
// right family and must compile, so that the refusal with ID_MIX_WRONG=1 proves the mix, not a broken snippet.
#include "game/design/design_model.h"
#include "game/rules/battle_state.h"
#include "game/rules/range_map.h"
#include "game/shell/base/shared_ids.h"
#include "game/shell/data/native_presentation.h"

#if ID_MIX_WRONG
// The preprocessor drops the argument that is not picked, so the compiler sees only one of the two
// expressions.
#define ID_MIX_PICK(right, wrong) wrong
#else
#define ID_MIX_PICK(right, wrong) right
#endif

bool id_mix_case(UnitType type, TerrainKind kind, PlayerController controller, UnitDomain domain);

// The parameters supply a value of each family without naming a constant. A branch uses only some
// of them, hence the void casts. The first ID_MIX_ name that is defined selects the body; with
// none defined the #error stops the right build as well, so a misspelt case cannot pass for a
// refusal.
bool id_mix_case(UnitType type, TerrainKind kind, PlayerController controller, UnitDomain domain)
{
    (void)type;
    (void)kind;
    (void)controller;
    (void)domain;
#if defined(ID_MIX_UNIT_TERRAIN)
    return type == ID_MIX_PICK(kTypeSub, kKindSea);
#elif defined(ID_MIX_UNIT_CONTROLLER)
    return type != ID_MIX_PICK(kTypeFoot, kControllerHuman);
#elif defined(ID_MIX_UNIT_DOMAIN)
    // Ordering has to be refused across families as well as equality.
    return type < ID_MIX_PICK(kTypeLast, kDomainAir);
#elif defined(ID_MIX_TERRAIN_CONTROLLER)
    return kind == ID_MIX_PICK(kKindPlain, kControllerHuman);
#elif defined(ID_MIX_TERRAIN_DOMAIN)
    return kind >= ID_MIX_PICK(kKindSea, kDomainSea);
#elif defined(ID_MIX_CONTROLLER_DOMAIN)
    return controller == ID_MIX_PICK(kControllerComputer, kDomainGround);
#elif defined(ID_MIX_BUILT_FROM_OTHER)
    // Explicit construction with braces must not turn one family into another either.
    return UnitType { ID_MIX_PICK(type, kind) } == kTypeFoot;
#elif defined(ID_MIX_SWAPPED_ARGUMENTS)
    // Whole calls are picked, so both arguments change places at once. The commas inside the
    // call's parentheses do not split the macro's arguments.
    return ID_MIX_PICK(UnitType_CanEnterTerrain(type, kind), UnitType_CanEnterTerrain(kind, type)) == 1;
#elif defined(ID_MIX_SWAPPED_DESIGN_ARGUMENTS)
    return ID_MIX_PICK(design_unit_can_stand(kTypeLander, kKindShoal), design_unit_can_stand(kKindShoal, kTypeLander));
#elif defined(ID_MIX_INTEGER_AS_UNIT_TYPE)
    // Both picks carry the number 5; only the spelled-out UnitType makes it acceptable as the
    // parameter.
    MoveSearch_LoadMoveCosts(ID_MIX_PICK(UnitType { 5u }, 5u));
    return true;
    // The record fields hold their family at the record's width: the same refusals hold for them.
#elif defined(ID_MIX_UNIT_FIELD_TERRAIN)
    const UnitRecord unit {};
    return unit.type == ID_MIX_PICK(kTypeSub, kKindSea);
#elif defined(ID_MIX_CONTROLLER_FIELD_DOMAIN)
    // The braces matter for a const object: without an initialiser a plain struct would not
    // compile, and the right build would fail too.
    const PlayerRecord player {};
    return player.controller != ID_MIX_PICK(kControllerComputer, kDomainAir);
#elif defined(ID_MIX_RULES_CONTROLLER_FIELD_UNIT)
    const BattleRules rules {};
    // The element of an array field must keep its family just as a single field does.
    return rules.controller[1] == ID_MIX_PICK(kControllerHuman, kTypeFoot);
#elif defined(ID_MIX_DOMAIN_FIELD_CONTROLLER)
    const UnitTypeStats stats {};
    return stats.kind_flags == ID_MIX_PICK(kDomainSea, kControllerHuman);
#elif defined(ID_MIX_SITE_FIELD_UNIT)
    const SiteEntry site {};
    return site.kind == ID_MIX_PICK(kKindCity, kTypeFoot);
#elif defined(ID_MIX_FIELD_AGAINST_FIELD)
    const UnitRecord unit {};
    const SiteEntry site {};
    const Combatant fighter {};
    // Neither side is a constant here, so the refusal must come from the types of the two fields.
    return ID_MIX_PICK(fighter.terrain_kind == site.kind, unit.type == site.kind);
#elif defined(ID_MIX_UNIT_FIELD_ASSIGNED_TERRAIN)
    UnitRecord unit {};
    // From here on the mix is in an assignment, which could convert silently even where a
    // comparison is refused. The return reads the field back.
    unit.type = ID_MIX_PICK(kTypeSub, kKindSea);
    return unit.type == type;
#elif defined(ID_MIX_UNIT_FIELD_ASSIGNED_FIELD)
    UnitRecord unit {};
    const SiteEntry site {};
    const UnitRecord other {};
    // The source is itself a record field, so this covers a copy from one record to another.
    unit.type = ID_MIX_PICK(other.type, site.kind);
    return unit.type == type;
#elif defined(ID_MIX_FIGHT_FIELD_ASSIGNED_UNIT)
    Combatant fighter {};
    // Here the value comes from a parameter, not from a constant or another field.
    fighter.terrain_kind = ID_MIX_PICK(kind, type);
    return fighter.terrain_kind == kind;
#elif defined(ID_MIX_CONTROLLER_FIELD_ASSIGNED_INTEGER)
    PlayerRecord player {};
    // A bare integer belongs to no family, so the field must refuse it even if a controller with
    // that number exists.
    player.controller = ID_MIX_PICK(controller, 2);
    return player.controller == controller;
#elif defined(ID_MIX_DOMAIN_FIELD_ASSIGNED_INTEGER)
    UnitTypeStats stats {};
    // The same rule for the domain field: a plain 0x10 is refused, while a UnitDomain value is
    // stored and compares equal afterwards.
    stats.kind_flags = ID_MIX_PICK(domain, 0x10);
    return stats.kind_flags == domain;
#else
#error "no ID_MIX_ case named"
#endif
}
