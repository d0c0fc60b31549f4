#pragma once

#include "engine/core/signal.h"
#include "game/ui/touch_target.h"

// The floating move stick: a zone of the screen where a finger lands anywhere, and from where it landed
// the finger's pull is the walking direction. It is drawn only while a finger owns it.
class TouchStick : public TouchTarget {
    QCLASS(TouchStick, TouchTarget)
public:
    // Full deflection this far from where the finger landed.
    static constexpr float RADIUS = 90.0f;
    // A pull up to this share of full deflection walks nowhere: 10.8 pixels.
    static constexpr float DEAD_ZONE = 0.12f;
    static constexpr float KNOB_RADIUS = 34.0f;
    static constexpr float BASE_ALPHA = 0.1f;
    static constexpr float RING_ALPHA = 0.35f;
    static constexpr float RING_WIDTH = 3.0f;
    static constexpr float KNOB_ALPHA = 0.4f;

    // The direction to walk, of length 0 to 1, at every move of the owning finger and (0, 0) on letting go.
    Signal<Vector2> moved;

    // Where the owning finger landed and where it is now, in the parent's coordinates.
    Vector2 get_origin() const { return _origin; }
    Vector2 get_knob() const { return _knob; }

    void _draw() override;

protected:
    void _taken(Vector2 point) override;
    void _dragged(Vector2 point) override;
    void _let_go() override;

private:
    Vector2 _origin;
    Vector2 _knob;
};
