/*
 * Flies a sprite along an arc and frees it on landing. Waiting and flight advance in _process,
 * while _place works out the whole pose from the progress alone.
 */
#include "game/props/tossed_wood.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"

QCLASS_IMPL(TossedWood)

void TossedWood::_ready() {
    spin = Random::shared().randf_range(-MAX_SPIN, MAX_SPIN);
    set_visible(delay <= 0.0);
    _place();
}

void TossedWood::_process(double delta) {
    // With a delay of 0.1 and 0.09 waited, a frame of 0.03 leaves 0.02 s of flight.
    if (_waited < delay) {
        _waited += delta;
        if (_waited < delay) return;
        // The part of this frame after leaving already counts as flight.
        delta = _waited - delay;
        set_visible(true);
    }
    _progress = flight > 0.0 ? std::min(1.0, _progress + delta / flight) : 1.0;
    _place();
    if (_progress >= 1.0) queue_free();
}

void TossedWood::_place() {
    const double p = _progress;
    Vector2 at = from.lerp(to, static_cast<float>(p));
    // Y grows downward, so subtracting lifts the wood; the sine is zero at both ends.
    at.y -= static_cast<float>(LIFT * std::sin(Math::PI * p));
    set_position(at);
    set_rotation(spin * p);
    const auto s = static_cast<float>(Math::lerp(START_SCALE, END_SCALE, p));
    set_scale(Vector2(s, s));
}
