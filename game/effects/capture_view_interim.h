// Stand-in of the capture presentation's preparation that a capture asks before it shows the capture, until the
// capture view is built (INTERIM.md).
#pragma once

// 1: there are no graphics to prepare, so a capture always goes on (its display is bound neutral and shows nothing).
int PortRetailAi_CaptureViewInit();
