#pragma once

#include <memory>

#include "engine/render/texture2d.h"
#include "engine/scene/node2d.h"

class Campfire;

// The campfire's pixel flames: a sheet of frames side by side played by a clock of its own, sized by the
// fire's fuel and by the scale its picture has at the moment, so the flames grow, flare and gutter with
// the fire. A child of the fire; nothing is drawn while the fire is out.
class CampfireFlames : public Node2D {
    QCLASS(CampfireFlames, Node2D)
public:
    static constexpr const char* SHEET = "assets/generated/pixel/campfire_flames.png";
    static constexpr int FRAMES = 8;
    static constexpr int FRAME_SIZE = 128;
    static constexpr double FPS = 10.0;
    // The frame's point that stands on the fire's position.
    static constexpr Vector2 GROUND_POINT{64.0f, 104.0f};

    int get_frame() const { return _frame; }

    void _ready() override;
    void _process(double delta) override;
    void _draw() override;

private:
    Campfire* _fire() const;

    std::shared_ptr<Texture2D> _sheet;
    double _clock = 0.0;
    int _frame = 0;
};
