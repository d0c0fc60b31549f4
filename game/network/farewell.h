#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MultiplayerPeer;

// A host that left keeps its transport a little longer, so that the farewell it sent reaches every guest
// over a lossy link: each told guest is let go once it has acknowledged what was sent to it, and the
// transport closes when all have gone or the time is up. Nothing it hears is acted on any more.
class Farewell {
public:
    // How long the transport goes on resending to guests that have not acknowledged, in milliseconds.
    static constexpr uint64_t LIMIT_MS = 3000;

    Farewell() = default;
    ~Farewell();
    Farewell(const Farewell&) = delete;
    Farewell& operator=(const Farewell&) = delete;

    // Takes over `transport`, whose farewell has been sent to `told`, at `now` on the process clock.
    void carry(std::shared_ptr<MultiplayerPeer> transport, const std::vector<int64_t>& told, uint64_t now);
    // Once a frame: reads the transport, lets go of guests that have gone, closes when done.
    void poll(uint64_t now);
    // Closes at once: a new session needs the address.
    void end();
    bool carrying() const { return _transport != nullptr; }

private:
    std::shared_ptr<MultiplayerPeer> _transport;
    std::vector<int64_t> _waiting;
    uint64_t _until = 0;
};
