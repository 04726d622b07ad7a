// Stand-ins of the battle cutscene's services that the battle rules call, until the cutscene is built
// (INTERIM.md).
#pragma once

// Ends any running battle cutscene and frees its buffers; none runs yet.
void port_cutscene_reset();
