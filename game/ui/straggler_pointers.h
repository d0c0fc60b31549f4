#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/rect2.h"
#include "engine/ui/control.h"

class NightmareWave;

// Arrows on the screen's inner border toward the last few spiders of a wave that are off screen, so that
// the party can hunt down the stragglers. They pulse in size and hold nothing of their own.
class StragglerPointers : public Control {
    QCLASS(StragglerPointers, Control)
public:
    // Arrows show only while at most this many of the wave remain.
    static constexpr int64_t SHOWN_AT = 3;
    static constexpr float MARGIN = 34.0f;
    static constexpr Color COLOR{1.0f, 0.42f, 0.42f, 0.9f};
    static constexpr float SIZE = 13.0f;
    static constexpr float SIZE_SWING = 2.0f;
    // How fast the arrows pulse, in radians per second.
    static constexpr double PULSE_RATE = 6.0;

    StragglerPointers();

    // The wave whose stragglers it points to; set by the heads-up display.
    ObjectRef<NightmareWave> wave;

    // Where the arrow toward a screen point lies: on `screen` shrunk by MARGIN, along the ray from its
    // centre.
    static Vector2 tip_toward(Rect2 screen, Vector2 point);
    // The tips of the arrows to draw now, with the directions they point in.
    struct Arrow {
        Vector2 tip;
        Vector2 direction;
    };
    std::vector<Arrow> arrows() const;

    void _process(double delta) override;
    void _draw() override;

private:
    double _pulse = 0.0;
};
