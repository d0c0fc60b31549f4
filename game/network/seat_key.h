#pragma once

#include <cstddef>

#include "engine/core/error.h"
#include "engine/core/variant.h"

// A client's proof that a seat of a co-op run is its own: the host draws a key for each member of its
// lobby and sends it to that client alone. The client keeps it in `seat.cfg` in the user data folder,
// readable by the user alone, with the place it joined (an address and port, or an online room's code), so
// that a game restarted after a crash or a close can take its seat back when it joins that place again.
// One entry: the next key replaces it. It goes when the run ends, and stays through a lost connection, a
// leave, a quit and a crash, since the seat waits on the host through all of these.
class SeatKey {
public:
    static constexpr const char* PATH = "seat.cfg";  // in the user data directory
    static constexpr size_t SIZE = 16;

    // A fresh key from the system's secure random source; empty when the source fails.
    static PackedByteArray draw();
    // A key in the form a peer must send: exactly SIZE bytes. Anything else counts as no key.
    static bool is_key(const Variant& value);

    // The place of an address and port, or of an online room's code.
    static String place_of(const String& address, int port);
    static String place_of_room(const String& code);

    // Keeps `key` for `place`, replacing the entry there was.
    [[nodiscard]] static Error keep(const String& place, const PackedByteArray& key);
    // The key kept for `place`; empty when the entry is for another place, or there is none or it is
    // unreadable.
    static PackedByteArray kept_for(const String& place);
    // Removes the entry; no entry is no fault.
    [[nodiscard]] static Error forget();
};
