// Stand-in of the map effects' service that the attacks call, until the tile effects are built (INTERIM.md): the
// destruction effect of a unit that is not carried (PortTile_UnitDestroyedEffect) is bound neutral in
// game/shell/program/program_bindings.cpp: it shows nothing yet.
#pragma once
