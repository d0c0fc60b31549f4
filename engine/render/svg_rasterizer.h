#pragma once

#include <memory>

#include "engine/core/error.h"
#include "engine/render/image.h"

// Turns an SVG picture into pixels at a chosen scale (the ground shadow is drawn from one).
class SvgRasterizer {
public:
    // Scale 1 gives the picture's own size in pixels.
    static std::shared_ptr<Image> rasterize_file(const String& file, double scale, Error& error);
    static std::shared_ptr<Image> rasterize_data(const String& svg_text, double scale, Error& error);
};
