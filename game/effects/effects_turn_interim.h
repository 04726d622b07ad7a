// Stand-in of the map effects' service that the turn cycle and the victory rules call, until the map-effect layer is
// built (INTERIM.md): PortRetailAi_CaptureViewPending (1 while a map-effect presentation is pending or running) is
// bound neutral in game/shell/program/program_bindings.cpp: no map effect is ever pending (0).
#pragma once
