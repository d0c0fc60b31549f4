// The atlas terrain, painted from the world: ground, camp glow, trail and clearing once, then boulders,
// chests and the trees' shadows, crowns and highlights over a copy of them on every paint.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/gradient_noise.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/node2d.h"
#include "game/props/boulder.h"
#include "game/props/chest.h"
#include "game/props/twine_bush.h"
#include "game/world/map_area.h"
#include "game/world/world.h"
#include "game/world/world_map.h"

namespace {

constexpr double GROUND_FREQUENCY = 0.06;
// The atlas darkens toward its border over this many pixels, by at most EDGE_DARKENING.
constexpr double EDGE_PIXELS = 22.0;
constexpr double EDGE_DARKENING = 0.55;
// The camp's warm glow: around the world point CAMP_POINT, fading out over CAMP_GLOW_PIXELS.
const Vector2 CAMP_POINT{100.0f, 0.0f};
constexpr double CAMP_GLOW_PIXELS = 34.0;
constexpr double CAMP_GLOW_STRENGTH = 0.55;
// The trail's band reaches this many atlas rows above and below its centre line.
constexpr double TRAIL_HALF_ROWS = 3.0;
const Vector2 CLEARING_POINT{50.0f, 20.0f};
const Vector2 CLEARING_RADII{430.0f, 300.0f};
constexpr double CLEARING_SOFTNESS = 0.55;
constexpr double BOULDER_RADIUS = 1.8;
constexpr double CHEST_RADIUS = 1.6;
constexpr double BUSH_RADIUS = 1.4;
// A tree's three discs, offset from its foot in atlas pixels.
constexpr double SHADOW_RADIUS = 4.6;
const Vector2 SHADOW_OFFSET{1.2f, -1.6f};
constexpr double CROWN_RADIUS = 4.2;
const Vector2 CROWN_OFFSET{0.0f, -3.0f};
constexpr double HIGHLIGHT_RADIUS = 2.0;
const Vector2 HIGHLIGHT_OFFSET{-1.2f, -4.4f};

// A tree scene's trunk: what tells a tree from the other children of Entities.
const StringName TRUNK("TrunkCollision");

}  // namespace

void WorldMap::_put(uint8_t* pixel, const Color& colour) {
    pixel[0] = _byte(colour.r);
    pixel[1] = _byte(colour.g);
    pixel[2] = _byte(colour.b);
    pixel[3] = _byte(colour.a);
}

void WorldMap::_ellipse(Vector2 centre, Vector2 radii, Color colour, double softness) {
    if (!_terrain || !(radii.x > 0.0f && radii.y > 0.0f)) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - radii.x)));
    const int x1 = std::min(size.x - 1, static_cast<int>(std::ceil(centre.x + radii.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - radii.y)));
    const int y1 = std::min(size.y - 1, static_cast<int>(std::ceil(centre.y + radii.y)));
    std::vector<uint8_t>& bytes = _terrain->data();
    const double target[4] = {colour.r, colour.g, colour.b, colour.a};
    // A hard edge blends by a weight of 1: the colour itself, written without reading what was there.
    uint8_t solid[4];
    _put(solid, colour);
    for (int y = y0; y <= y1; ++y) {
        const double ry = (y + 0.5 - centre.y) / radii.y;
        for (int x = x0; x <= x1; ++x) {
            const double rx = (x + 0.5 - centre.x) / radii.x;
            const double reach2 = rx * rx + ry * ry;
            if (reach2 > 1.0) continue;
            uint8_t* p = &bytes[(static_cast<size_t>(y) * size.x + x) * 4];
            if (softness <= 0.0) {
                std::copy(solid, solid + 4, p);
                continue;
            }
            const double weight = 1.0 - _smooth_step(1.0 - softness, 1.0, std::sqrt(reach2));
            for (int i = 0; i < 4; ++i) {
                const double present = p[i] / 255.0;
                p[i] = _byte(present + (target[i] - present) * weight);
            }
        }
    }
}

void WorldMap::_disc(Vector2 centre, double radius, Color colour) {
    const auto r = static_cast<float>(radius);
    _ellipse(centre, Vector2(r, r), colour, 0.0);
}

void WorldMap::_paint_base() {
    GradientNoise noise(static_cast<int32_t>(World::WORLD_SEED), GROUND_FREQUENCY);
    const Vector2 camp = to_map(CAMP_POINT);
    std::vector<uint8_t>& bytes = _terrain->data();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const double n = noise.get_noise_2d(x, y);
            Color c = GROUND_DARK.lerp(GROUND, static_cast<float>(0.5 + 0.5 * n));
            const int border = std::min({x, size.x - 1 - x, y, size.y - 1 - y});
            const double edge = std::clamp(border / EDGE_PIXELS, 0.0, 1.0);
            const auto keep = static_cast<float>(1.0 - EDGE_DARKENING * (1.0 - edge));
            c = Color(c.r * keep, c.g * keep, c.b * keep, 1.0f);
            const double dx = x - camp.x;
            const double dy = y - camp.y;
            const double warmth = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) / CAMP_GLOW_PIXELS, 0.0, 1.0);
            c = c.lerp(CAMP_GLOW, static_cast<float>(warmth * warmth * CAMP_GLOW_STRENGTH));
            _put(&bytes[(static_cast<size_t>(y) * size.x + x) * 4], c);
        }
    // The trail the forest keeps open, a band of rows around its centre line in every column.
    for (int x = 0; x < size.x; ++x) {
        const double world_x = MapArea::RECT.position.x + (x + 0.5) * SCALE;
        const double world_y = std::sin(world_x * 0.004) * 65.0 + 90.0;
        const double row = (world_y - MapArea::RECT.position.y) / SCALE;
        const int top = std::max(0, static_cast<int>(std::floor(row - TRAIL_HALF_ROWS)));
        const int bottom = std::min(size.y, static_cast<int>(std::ceil(row + TRAIL_HALF_ROWS)));
        for (int y = top; y < bottom; ++y) _put(&bytes[(static_cast<size_t>(y) * size.x + x) * 4], TRAIL);
    }
    _ellipse(to_map(CLEARING_POINT), CLEARING_RADII / static_cast<float>(SCALE), CLEARING, CLEARING_SOFTNESS);
    _base = _terrain->get_data();
}

void WorldMap::paint() {
    if (!_terrain) return;
    // The ground, trail and clearing never change within a world: each repaint starts from their copy.
    if (_base.empty()) {
        _paint_base();
    } else {
        _terrain->data() = _base;
    }
    std::vector<Vector2> trees;
    if (Node* entities = _entities.get()) {
        for (Node* child : entities->get_children()) {
            auto* placed = object_cast<Node2D>(child);
            if (!placed || child->is_queued_for_deletion()) continue;
            const Vector2 at = to_map(placed->get_position());
            if (child->find_child(TRUNK, false)) {
                trees.push_back(at);
            } else if (const auto* boulder = object_cast<Boulder>(child)) {
                _disc(at, BOULDER_RADIUS + static_cast<double>(boulder->form), STONE);
            } else if (object_cast<Chest>(child)) {
                _disc(at, CHEST_RADIUS, CHEST);
            } else if (object_cast<TwineBush>(child)) {
                _disc(at, BUSH_RADIUS, BUSH);
            }
        }
    }
    // Three passes, so that no tree's shadow falls over another's crown.
    for (const Vector2& at : trees) _disc(at + SHADOW_OFFSET, SHADOW_RADIUS, TREE_SHADOW);
    for (const Vector2& at : trees) _disc(at + CROWN_OFFSET, CROWN_RADIUS, TREE);
    for (const Vector2& at : trees) _disc(at + HIGHLIGHT_OFFSET, HIGHLIGHT_RADIUS, TREE_LIGHT);
    terrain->update(_terrain);
}
