/*
 * Draws a web as an ellipse around the barricade's centre, working everything out from the hit
 * count on each draw. The barricade supplies both the number of spokes and rings and the
 * measurements, so the drawing and the strike box share one size. A faint fill goes down first,
 * then the spokes, then the rings strung between them.
 */
#include "game/quests/barricade_webs.h"

#include <cmath>
#include <vector>

#include "engine/core/math_funcs.h"
#include "game/quests/barricade.h"

QCLASS_IMPL(BarricadeWebs)

namespace {

constexpr int WASH_POINTS = 24;
constexpr float WASH_REACH = 0.8f;
constexpr float WASH_ALPHA = 0.12f;
constexpr float SPOKE_ALPHA = 0.75f;
constexpr float SPOKE_WIDTH = 1.5f;
constexpr float RING_ALPHA = 0.6f;
constexpr float RING_WIDTH = 1.2f;
constexpr double TURN = 0.2;
constexpr float SAG = 0.1f;

// A point on spoke s at the given share of its length. Spoke 0 at full length lies 0.2 radians
// round, at about (49.0, -26.5).
Vector2 spoke_end(int s, float share) {
    const double a = Math::TAU * s / Barricade::SPOKES + TURN;
    return Barricade::CENTRE + Vector2(static_cast<float>(std::cos(a)) * Barricade::REACH.x * share,
                                       static_cast<float>(std::sin(a)) * Barricade::REACH.y * share);
}

}  // namespace

BarricadeWebs::BarricadeWebs() {
    set_name("Webs");
}

void BarricadeWebs::_draw() {
    const Barricade::Shape shape = Barricade::shape_for(hits);
    const float left = 1.0f - static_cast<float>(hits) / static_cast<float>(Barricade::HITS);
    // After the last strike nothing is left to fill; at 3 of 6 hits the fill's alpha is 0.12 * 0.5
    // = 0.06.
    if (left > 0.0f) {
        std::vector<Vector2> wash;
        for (int i = 0; i < WASH_POINTS; ++i) {
            const double a = Math::TAU * i / WASH_POINTS;
            wash.push_back(Barricade::CENTRE +
                           Vector2(static_cast<float>(std::cos(a)) * Barricade::REACH.x * WASH_REACH,
                                   static_cast<float>(std::sin(a)) * Barricade::REACH.y * WASH_REACH));
        }
        draw_colored_polygon(wash, Barricade::SILK.with_alpha(WASH_ALPHA * left));
    }
    // Spokes vanish from the highest index down, so those standing are always consecutive, which
    // the rings rely on.
    for (int s = 0; s < shape.spokes; ++s)
        draw_line(Barricade::CENTRE, spoke_end(s, 1.0f), Barricade::SILK.with_alpha(SPOKE_ALPHA), SPOKE_WIDTH,
                  true);
    for (int r = 0; r < shape.rings; ++r) {
        // Shares run 0.25, 0.5, 0.75 and 1, so the outermost ring is the first to go.
        const float share = static_cast<float>(r + 1) / Barricade::RINGS;
        // A ring runs between neighbouring spokes that both still stand; only the whole web closes it.
        const int sags = shape.closed ? shape.spokes : shape.spokes - 1;
        for (int s = 0; s < sags; ++s) {
            // The wrap matters only for the closed web, where spoke 10 joins back to spoke 0.
            const Vector2 a = spoke_end(s, share), b = spoke_end((s + 1) % Barricade::SPOKES, share);
            const Vector2 middle = (a + b) * 0.5f;
            // Pulls the middle of the thread a tenth of the way to the centre, so one 50 units out
            // hangs at 45.
            const Vector2 sagged = middle + (Barricade::CENTRE - middle) * SAG;
            draw_line(a, sagged, Barricade::SILK.with_alpha(RING_ALPHA), RING_WIDTH, true);
            draw_line(sagged, b, Barricade::SILK.with_alpha(RING_ALPHA), RING_WIDTH, true);
        }
    }
}
