/*
 * Builds each stain's outline once, as a loop of corner points at random reach, and stores it with
 * its colour, so that later redraws repeat the same ragged shape.
 */
#include "game/fx/ground_blobs.h"

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"

QCLASS_IMPL(GroundBlobs)

void GroundBlobs::add_blob(Vector2 centre, double radius, Color color) {
    Blob blob;
    blob.centre = centre;
    blob.radius = static_cast<float>(radius);
    blob.color = color;
    Pcg32& rng = Random::shared();
    for (int k = 0; k < POINTS; ++k) {
        const double angle = Math::TAU * k / POINTS;
        // With a radius of 20, a corner lands 14 to 23 units from the centre, before the vertical
        // flattening.
        const double reach = radius * rng.randf_range(WOBBLE_MIN, WOBBLE_MAX);
        blob.outline.push_back(centre + Vector2(static_cast<float>(std::cos(angle) * reach),
                                                static_cast<float>(FLATTEN * std::sin(angle) * reach)));
    }
    _blobs.push_back(std::move(blob));
    queue_redraw();
}

void GroundBlobs::_draw() {
    for (const Blob& blob : _blobs) draw_colored_polygon(blob.outline, blob.color);
}
