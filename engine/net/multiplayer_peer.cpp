/*
 * Queues transport events and hands them out oldest first; an empty queue leaves the caller's
 * event untouched.
 */
#include "engine/net/multiplayer_peer.h"

bool MultiplayerPeer::take_event(Event& out) {
    if (_events.empty()) return false;
    out = std::move(_events.front());
    _events.pop_front();
    return true;
}

void MultiplayerPeer::_queue_peer(Event::Kind kind, int64_t peer) {
    Event e;
    e.kind = kind;
    e.peer = peer;
    _queue(std::move(e));
}
