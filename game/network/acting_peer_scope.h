#pragma once

#include <cstdint>

#include "game/network/session.h"

// Sets the session's acting peer for the length of a scope and puts back whatever it was before, so a
// step nested inside another peer's command never leaves the outer one's routing at 0, and an early
// return never leaves a guest's routing in place for the host's own work.
class ActingPeerScope {
public:
    ActingPeerScope(Session* session, int64_t peer) : _session(session) {
        if (!_session) return;
        _previous = _session->acting_peer;
        _session->acting_peer = peer;
    }
    ~ActingPeerScope() {
        if (_session) _session->acting_peer = _previous;
    }
    ActingPeerScope(const ActingPeerScope&) = delete;
    ActingPeerScope& operator=(const ActingPeerScope&) = delete;

private:
    Session* _session;
    int64_t _previous = 0;
};
