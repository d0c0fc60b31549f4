/*
 * Works out each frame which spiders lie off screen and draws an arrow toward each. `_process`
 * advances the pulse and asks for a redraw, `_draw` calls `arrows`, and that uses `tip_toward` to
 * place each tip. No arrow is kept between frames, so a spider that dies or comes into view loses
 * its arrow at the next drawing.
 */
#include "game/ui/straggler_pointers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/world/nightmare_wave.h"

QCLASS_IMPL(StragglerPointers)

StragglerPointers::StragglerPointers() {
    set_name("StragglerPointers");
    set_anchors_preset(PRESET_FULL_RECT);
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

// On an 800 by 600 screen at the origin the centre is (400, 300) and the inner half size (366,
// 266). A point offset by (600, 800) gives d = (0.6, 0.8); the edges lie at 610 and 332.5 along
// it, so the tip is (599.5, 566).
Vector2 StragglerPointers::tip_toward(Rect2 screen, Vector2 point) {
    const Vector2 centre = screen.position + screen.size / 2.0f;
    const Vector2 d = (point - centre).normalized();
    const Vector2 half = screen.size / 2.0f - Vector2(MARGIN, MARGIN);
    float reach = std::numeric_limits<float>::max();
    // Along d, the distance to the inner rectangle's edge on each axis that d moves on; the nearer holds.
    if (d.x != 0.0f) reach = std::min(reach, half.x / std::abs(d.x));
    if (d.y != 0.0f) reach = std::min(reach, half.y / std::abs(d.y));
    // A point at the very centre has no direction, so the centre itself is returned.
    if (reach == std::numeric_limits<float>::max()) return centre;
    return centre + d * reach;
}

std::vector<StragglerPointers::Arrow> StragglerPointers::arrows() const {
    std::vector<Arrow> found;
    const NightmareWave* w = wave.get();
    SceneTree* tree = get_tree();
    if (!w || !tree || w->remaining < 1 || w->remaining > SHOWN_AT) return found;
    const Viewport* view = get_viewport();
    if (!view) return found;
    const Rect2 screen = view->get_visible_rect();
    const Vector2 centre = screen.position + screen.size / 2.0f;
    // A client's copies carry no wave: every live spider it sees counts.
    const bool rules = Session::runs_rules(this);
    for (Node* node : tree->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
        const auto* spider = dynamic_cast<const NightmareSpider*>(node);
        if (!spider || spider->dead) continue;
        if (rules && spider->wave != static_cast<const CreatureWave*>(w)) continue;
        // The canvas transform includes the camera, which puts the spider in the same space as
        // `screen`.
        const Vector2 at = spider->get_global_transform_with_canvas().get_origin();
        if (screen.has_point(at)) continue;
        found.push_back({tip_toward(screen, at), (at - centre).normalized()});
    }
    return found;
}

void StragglerPointers::_process(double delta) {
    _pulse += delta;
    queue_redraw();
}

void StragglerPointers::_draw() {
    // The size swings between 11 and 15 pixels, about once a second.
    const float s = SIZE + SIZE_SWING * static_cast<float>(std::sin(PULSE_RATE * _pulse));
    // Drawn in screen pixels from the overlay's own corner.
    const Vector2 corner = get_global_position();
    for (const Arrow& a : arrows()) {
        const Vector2 tip = a.tip - corner;
        // A quarter turn of the direction gives the base's line. At s = 13 the point lies 13 ahead
        // of the tip position and the base 7.8 behind it, 10.4 to either side.
        const Vector2 n(-a.direction.y, a.direction.x);
        draw_colored_polygon({tip + a.direction * s, tip - a.direction * (0.6f * s) + n * (0.8f * s),
                              tip - a.direction * (0.6f * s) - n * (0.8f * s)},
                             COLOR);
    }
}
