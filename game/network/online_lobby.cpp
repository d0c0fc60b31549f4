#include "game/network/online_lobby.h"

QCLASS_IMPL(OnlineLobby)

OnlineLobby::OnlineLobby() {
    set_name("online");
    // Gap: its per-frame upkeep of an open room (heartbeats, polls, the relay's pump) comes with the online
    // lobby client; it inherits the session's running while paused for that.
    set_process(false);
    set_physics_process(false);
}

void OnlineLobby::close() {
    // Gap: leaving the room, freeing the relay bridge and forgetting the token come with the online lobby
    // client; no room can be open before it.
}
