/*
 * Places one span's rails and draws them: setup fixes the node's position and stores both ends
 * relative to it, and _draw lifts those ends to each height in TOPS.
 */
#include "game/building/rails.h"

#include <cmath>

#include "engine/io/resource_loader.h"
#include "engine/render/texture2d.h"
#include "game/building/fence.h"

QCLASS_IMPL(Rails)

Rails::Rails() {
    set_name("Rails");
    set_texture_filter(Texture2D::FILTER_NEAREST);
}

void Rails::setup(Vector2 from, Vector2 to) {
    const Vector2 direction = (to - from).normalized();
    // The direction has length 1, so this means within about 6 degrees of vertical. It also keeps
    // the division below away from 0.
    _end_on = std::abs(direction.x) < 0.1f;
    Vector2 a = from;
    Vector2 b = to;
    // Pulled in so that the rails meet the posts' edges rather than their centre lines.
    if (!_end_on) {
        // Dividing by the sideways share moves each end 3.5 across at any slope: on a 45 degree
        // span the pull is about 4.95 along the line.
        const float pull = POST_HALF_WIDTH / std::abs(direction.x);
        a += direction * pull;
        b -= direction * pull;
    }
    home = (from + to) * 0.5f + Vector2(0.0f, -0.5f);
    start = a - home;
    end = b - home;
    set_position(home);
}

void Rails::_draw() {
    std::shared_ptr<Texture2D> plank = ResourceLoader::load<Texture2D>(Fence::RAIL);
    const std::vector<Color> white(4, Color(1.0f, 1.0f, 1.0f));
    const std::vector<Vector2> corners{{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (float top : TOPS) {
        const Vector2 a = start + Vector2(0.0f, -top);
        const Vector2 b = end + Vector2(0.0f, -top);
        std::vector<Vector2> band;
        // On a vertical span a band reaching downward would have no width, so it is widened
        // sideways. Both orders of points must match `corners`, which ties each to a corner of the
        // picture.
        if (_end_on) {
            const Vector2 across(THICKNESS / 2.0f, 0.0f);
            band = {a - across, a + across, b + across, b - across};
        } else {
            const Vector2 down(0.0f, THICKNESS);
            band = {a, b, b + down, a + down};
        }
        draw_polygon(band, white, corners, plank);
    }
}
