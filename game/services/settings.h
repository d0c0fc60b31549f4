#pragma once

#include <cstdint>

#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

// The user's preferences: the two sound volumes, the strength of screen shake, full-screen mode, whether
// aimed skills show an aim arrow first, and the address and port last typed for a direct co-op game. It
// keeps them in the settings file and pushes the volumes and the window mode to the engine. One instance
// lives for the whole process (see Services).
class Settings : public Node {
    QCLASS(Settings, Node)
public:
    static constexpr const char* PATH = "settings.cfg";  // in the user data directory
    static constexpr const char* EFFECTS_BUS = "Effects";
    static constexpr int ADDRESS_LIMIT = 255;  // characters kept of a stored address

    Settings();

    // Linear factors 0..1, applied to the buses in decibels.
    double master_volume = 0.85;
    double effects_volume = 1.0;
    double screen_shake = 1.0;  // factor on the camera's shake
    bool fullscreen = false;
    bool aim_arrows = false;  // an aimed skill is armed by its first press and cast by the second
    String last_address;
    int64_t last_port = 0;

    // Pushes the volumes to the buses and the window mode to the display, then emits changed.
    void apply();
    // Writes all seven keys to the file, replacing it whole; a failed write is logged and the values are
    // written again at the next save.
    void save();
    // Reads the file over the current values, each key bounded as it is read; a missing or damaged file
    // leaves them as they are.
    void load();

    // The decibels of a bus for a linear volume: 0 gives -80 dB rather than minus infinity.
    static double volume_db(double linear);

    // Emitted at the end of every apply.
    Signal<> changed;

    void _enter_tree() override;

private:
    bool _started = false;
};
