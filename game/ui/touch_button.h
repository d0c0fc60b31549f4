#pragma once

#include "engine/core/signal.h"
#include "game/ui/touch_target.h"

// A round on-screen button. Its touch area is a square reaching TOUCH_MARGIN past the drawn circle on
// every side, so a thumb that lands a little wide, or in a corner, still hits it. While held it also tells
// how far the finger has slid off its centre.
class TouchButton : public TouchTarget {
    QCLASS(TouchButton, TouchTarget)
public:
    static constexpr float DEFAULT_RADIUS = 40.0f;
    static constexpr float TOUCH_MARGIN = 14.0f;
    static constexpr float IDLE_ALPHA = 0.14f;
    static constexpr float HELD_ALPHA = 0.34f;
    static constexpr float RING_ALPHA = 0.5f;
    static constexpr float RING_WIDTH = 2.5f;
    static constexpr float LABEL_ALPHA = 0.9f;
    // The label's font size as a share of the radius.
    static constexpr float LABEL_SCALE = 0.38f;

    String text;
    // The drawn radius; set before `center`, which sizes the touch area from it.
    float radius = DEFAULT_RADIUS;
    // A finger owns the button.
    bool held = false;
    // The owning finger's offset from the centre, limited to two radii and divided by them: 0 to 1 long.
    Vector2 drag;

    Signal<> pressed;
    Signal<> released;

    // The centre in the parent's coordinates; setting it places the button and its touch area there.
    Vector2 get_center() const { return _center; }
    void set_center(Vector2 center);
    Vector2 touch_centre() const override { return _center; }
    // The label's whole-number font size.
    int label_size() const;

    void _draw() override;

protected:
    void _taken(Vector2 point) override;
    void _dragged(Vector2 point) override;
    void _let_go() override;

private:
    Vector2 _center;
};
