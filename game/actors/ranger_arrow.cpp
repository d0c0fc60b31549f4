#include "game/actors/ranger_arrow.h"

#include "engine/core/color.h"

QCLASS_IMPL(RangerArrow)

namespace {

constexpr Color SHAFT = Color::hex_rgb(0xe9d8a6);
constexpr Color HEAD = Color::hex_rgb(0xf7f0d5);
constexpr float SHAFT_WIDTH = 2.5f;

}  // namespace

void RangerArrow::_ready() {
    // Set after whatever the thrower gave: every arrow flies the same.
    _speed = SPEED;
    _remaining = RANGE;
    radius = RADIUS;
    Projectile::_ready();
}

void RangerArrow::_draw() {
    // The lift is turned back against the flight's rotation, so it stays vertical on screen.
    draw_set_transform(Vector2(0.0f, -HEIGHT).rotated(-get_rotation()));
    draw_line(Vector2(-10.0f, 0.0f), Vector2(7.0f, 0.0f), SHAFT, SHAFT_WIDTH, true);
    draw_colored_polygon({{12.0f, 0.0f}, {5.0f, -3.5f}, {6.5f, 0.0f}, {5.0f, 3.5f}}, HEAD);
    draw_set_transform(Vector2());
}
