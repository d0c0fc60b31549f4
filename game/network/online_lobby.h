#pragma once

#include "engine/scene/node.h"

class RelayBridge;

// The client of the online lobby service, through which players meet by a room code instead of a LAN
// address. The session makes one as its child `online` at start, and it lives as long as the process.
//
// Gap: rooms, the membership token, heartbeats, polls, relay tickets, the ready flag, the start and the
// relay bridge are the online lobby client's own work, which is not part of this build. Until then it
// only answers that no online room is open and no request is under way.
class OnlineLobby : public Node {
    QCLASS(OnlineLobby, Node)
public:
    OnlineLobby();

    // True only while an online room is open or being opened.
    bool enabled = false;
    // True while an operation on the room is in flight; the host cannot begin meanwhile.
    bool busy = false;
    // The relay bridge of the open room, a child of this client, or none. The host's session flushes its
    // farewell through it.
    RelayBridge* bridge = nullptr;

    // Leaves the room and forgets it; it never fails. With no room open there is nothing to leave.
    void close();
};
