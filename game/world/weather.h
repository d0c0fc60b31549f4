#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"

class AudioStreamPlayer;
class Campfire;
class Survival;
class Tween;
class WorldAtmosphere;

// The only thing that takes life from the camp fire. Now and then rain falls for a while and drains the
// fire steadily; now and then, rain or not, a gust of wind takes half of what is left. Both are timed by
// random waits in seconds of play, whatever the clock's speed or the realm.
//
// The rules run on the host or in solo play; every peer presents the rain and the gusts from the two
// replicated fields `raining` and `gusts`, comparing them with what it last showed.
class Weather : public Node {
    QCLASS(Weather, Node)
public:
    struct Range {
        double least;
        double most;
    };
    static constexpr Range FIRST_RAIN{110.0, 190.0};
    static constexpr Range RAIN_GAP{130.0, 270.0};
    static constexpr Range RAIN_SECONDS{40.0, 80.0};
    static constexpr double RAIN_DRAIN = 0.6;  // fire life per second of rain
    static constexpr Range GUST_GAP{360.0, 720.0};
    static constexpr double GUST_SHARE = 0.5;
    static constexpr const char* RAIN_SOUND =
        "assets/audio/survival-sounds/Environment/Rain Moderate Loop 2.wav";
    static constexpr float RAIN_VOLUME = -14.0f;
    static constexpr float DRY_VOLUME = -60.0f;
    static constexpr double RAIN_FADE = 2.5;
    static constexpr double GUST_TRAUMA = 0.25;
    // The per-frame presentation also runs on co-op guests.
    static constexpr bool NET_LOCAL_PROCESS = true;

    // Replicated under these names.
    bool raining = false;
    int64_t gusts = 0;

    // On every peer, when the shown rain changes: whether it falls now.
    Signal<bool> rain_changed;
    // On every peer, when a gust is shown.
    Signal<> gust_struck;

    Weather();

    // The fire it drains, the clock whose end stops it and the atmosphere that shows rain and gusts
    // (any may be missing); draws the waits before the first rain and the first gust.
    void bind(Campfire* fire, Survival* clock, WorldAtmosphere* atmosphere = nullptr);
    // Rain starts now and lasts `seconds`.
    void start_rain(double seconds);
    // Draws the next gust's wait; a burning fire loses half its life and the gust is counted.
    void gust();

    double get_until_rain() const { return _until_rain; }
    double get_rain_left() const { return _rain_left; }
    double get_until_gust() const { return _until_gust; }
    AudioStreamPlayer* get_rain_player() const { return _rain_player; }

    static void _bind(ClassInfo& info);

    void _process(double delta) override;

private:
    void _advance(double seconds);
    void _present_rain();
    void _present_gust();

    ObjectRef<Campfire> _fire;
    ObjectRef<Survival> _clock;
    ObjectRef<WorldAtmosphere> _atmosphere;
    double _until_rain = 0.0;
    double _rain_left = 0.0;
    double _until_gust = 0.0;
    bool _shown_rain = false;
    int64_t _shown_gusts = 0;
    AudioStreamPlayer* _rain_player = nullptr;
    std::shared_ptr<Tween> _fade;
};
