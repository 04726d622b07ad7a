// Link play: a linked machine would receive every action of the computer player as a packet. This system has no
// link play (gLinkPlay is only ever cleared), so nothing reaches the sender; if something did, it refuses.
#pragma once

// Sends the link packet: reports "retail AI attempted unsupported wireless packet transport" and answers 0.
int Link_SendPacket();
