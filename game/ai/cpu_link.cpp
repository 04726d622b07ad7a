#include "game/ai/cpu_link.h"

#include "game/shell/base/fault_latch.h"

int Link_SendPacket()
{
    port_task_fault("retail AI attempted unsupported wireless packet transport");
    return 0;
}
