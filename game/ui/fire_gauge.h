#pragma once

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/scene/node2d.h"

class Campfire;
class Label;

// The campfire's level, the wood to its next level and its life, drawn above the fire in the world: a
// title, a bar with a pale chip trailing the life it lost, and the life in numbers. Below a third of its
// life the bar blinks toward red. It shows the fire and holds nothing of its own.
class FireGauge : public Node2D {
    QCLASS(FireGauge, Node2D)
public:
    static constexpr float WIDTH = 92.0f;
    static constexpr float HEIGHT = 7.0f;
    static constexpr float LIFT = -78.0f;
    static constexpr double LOW = 0.3;
    static constexpr Color FILL{0xd9 / 255.0f, 0x8a / 255.0f, 0x36 / 255.0f};
    static constexpr Color EDGE{1.0f, 0xd0 / 255.0f, 0x8a / 255.0f};
    static constexpr Color WARNING{1.0f, 0.3f, 0.25f};
    static constexpr Color BACKDROP{0.05f, 0.03f, 0.06f, 0.9f};
    static constexpr Color CHIP{1.0f, 0.94f, 0.86f, 0.8f};
    static constexpr Color TITLE_TINT{1.0f, 0.86f, 0.6f};
    static constexpr Color OUTLINE{0.05f, 0.02f, 0.07f, 0.85f};
    // How far the chip falls toward a loss, in shares of the bar per second.
    static constexpr double CHIP_FALL = 0.6;
    // How fast the low fire's bar blinks, in radians per second.
    static constexpr double BLINK_RATE = 7.0;
    static constexpr float TEXT_BOX_WIDTH = 200.0f;

    // A gauge named "FireGauge" for `fire`, to be added as the fire's child.
    static FireGauge* create(Campfire* fire);

    ObjectRef<Campfire> fire;

    Label* get_title() const { return _title; }
    Label* get_value() const { return _value; }
    // The share of life the bar shows (-1 before the first look) and the trailing chip's.
    double get_shown() const { return _shown; }
    double get_chip() const { return _chip; }
    // The fill's colour now: FILL, blended toward WARNING while the fire is low but not out.
    Color fill_color() const;
    // Whether the last frame asked for a redraw.
    bool redrew() const { return _redrew; }

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;

private:
    void _update(double delta);
    void _on_fed(int64_t fed, int64_t level);

    Label* _title = nullptr;
    Label* _value = nullptr;
    double _shown = -1.0;
    double _chip = 1.0;
    double _time = 0.0;
    bool _redrew = false;
    bool _connected = false;
};
