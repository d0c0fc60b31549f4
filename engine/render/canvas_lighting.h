#pragma once

#include <vector>

#include "engine/core/color.h"
#include "engine/core/vector2.h"

class ImageTexture;

// One light as the backend draws it into a light buffer: a textured quad in screen pixels.
struct CanvasLight {
    Vector2 corners[4];                     // the texture's quad on screen, clockwise from its top-left
    Vector2 uv_from{0, 0}, uv_to{1, 1};     // the quad's part of the base texture
    Vector2 centre;                         // where shadows are cast from, on screen
    const ImageTexture* texture = nullptr;  // nullptr: a plain square of light
    Color color{1, 1, 1, 1};                // colour times energy
    int blend = 0;                          // PointLight2D::BlendMode
    int item_mask = 1;
    bool shadow = false;
};

// A shadow-casting polygon, already on screen.
struct CanvasOccluder {
    std::vector<Vector2> points;
    int mask = 1;
};

// The light of one canvas layer: the items drawn on it (unless unshaded) are multiplied by the ambient
// colour (its CanvasModulate, else white) plus the sum of its lights.
struct CanvasLighting {
    int layer = 0;
    Color ambient{1, 1, 1, 1};
    std::vector<CanvasLight> lights;
    std::vector<CanvasOccluder> occluders;
};
