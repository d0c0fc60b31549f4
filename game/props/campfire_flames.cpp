/*
 * Plays a strip of flame pictures over the parent campfire. The frame callback runs the clock and
 * asks for a redraw, while drawing reads fuel and picture scale afresh from the fire, so no copy
 * of them can go stale.
 */
#include "game/props/campfire_flames.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/scene/sprite2d.h"
#include "game/props/campfire.h"

QCLASS_IMPL(CampfireFlames)

Campfire* CampfireFlames::_fire() const {
    return object_cast<Campfire>(get_parent());
}

void CampfireFlames::_ready() {
    _sheet = ResourceLoader::load<Texture2D>(SHEET);
    queue_redraw();
}

void CampfireFlames::_process(double delta) {
    _clock += delta;
    // At 1.25 seconds, 12.5 wraps to 4.5 and gives frame 4.
    const int frame = static_cast<int>(std::fmod(_clock * FPS, static_cast<double>(FRAMES)));
    const Campfire* fire = _fire();
    // A flare changes the picture's scale between frames, so it needs redraws of its own.
    if (frame != _frame || (fire && fire->flaring())) {
        _frame = std::clamp(frame, 0, FRAMES - 1);
        queue_redraw();
    }
}

void CampfireFlames::_draw() {
    const Campfire* fire = _fire();
    if (!fire || fire->out || !_sheet) return;
    const double share = fire->max_life > 0.0 ? std::clamp(fire->life / fire->max_life, 0.0, 1.0) : 0.0;
    // Height shrinks more than width: at half fuel they are 0.725 and 0.945 of the picture's
    // scale.
    const double strength = Math::lerp(0.45, 1.0, share);
    const Sprite2D* sprite = fire->get_sprite();
    const Vector2 picture = sprite ? sprite->get_scale() : Vector2(1, 1);
    const Vector2 scale(picture.x * static_cast<float>(Math::lerp(0.8, 1.0, strength)),
                        picture.y * static_cast<float>(strength));
    // The flames node sits on the fire's position; the frame's ground point is drawn there.
    draw_set_transform(Vector2(), 0.0, scale);
    const Rect2 source(static_cast<float>(_frame * FRAME_SIZE), 0.0f, FRAME_SIZE, FRAME_SIZE);
    draw_texture_rect_region(_sheet, Rect2(-GROUND_POINT.x, -GROUND_POINT.y, FRAME_SIZE, FRAME_SIZE), source);
}
