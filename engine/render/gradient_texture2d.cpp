/*
 * Bakes a gradient into a picture by turning each pixel into an offset along a line or out from a
 * point. The constructor and setters store their values and then rebuild, which makes a fresh
 * image and sets it on the texture; the gradient is shared, so changes to its stops need a rebuild
 * call.
 */
#include "engine/render/gradient_texture2d.h"

#include <algorithm>

QCLASS_IMPL(GradientTexture2D)

GradientTexture2D::GradientTexture2D(std::shared_ptr<Gradient> gradient, int width, int height, Fill fill,
                                     Vector2 from, Vector2 to)
    : _gradient(std::move(gradient)),
      _width(std::max(1, width)),
      _height(std::max(1, height)),
      _fill(fill),
      _from(from),
      _to(to) {
    rebuild();
}

std::shared_ptr<GradientTexture2D> GradientTexture2D::radial(std::shared_ptr<Gradient> gradient, int size) {
    return std::make_shared<GradientTexture2D>(std::move(gradient), size, size, FILL_RADIAL,
                                               Vector2(0.5f, 0.5f), Vector2(1.0f, 0.5f));
}

void GradientTexture2D::set_gradient(std::shared_ptr<Gradient> gradient) {
    _gradient = std::move(gradient);
    rebuild();
}

void GradientTexture2D::set_size(int width, int height) {
    _width = std::max(1, width);
    _height = std::max(1, height);
    rebuild();
}

void GradientTexture2D::set_fill(Fill fill, Vector2 from, Vector2 to) {
    _fill = fill;
    _from = from;
    _to = to;
    rebuild();
}

void GradientTexture2D::rebuild() {
    auto img = std::make_shared<Image>(_width, _height);
    Vector2 axis = _to - _from;
    float len2 = axis.length_squared();
    float radius = axis.length();
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            // Pixel centres, so a radial dot is symmetric.
            Vector2 p((static_cast<float>(x) + 0.5f) / static_cast<float>(_width),
                      (static_cast<float>(y) + 0.5f) / static_cast<float>(_height));
            // Stays 0 when both points are the same, which fills the picture with the colour at
            // offset 0 instead of dividing by zero.
            float t = 0.0f;
            if (_fill == FILL_RADIAL) {
                // Distance is measured in fractions of the picture, so one that isn't square gets
                // an ellipse.
                t = radius > 0.0f ? p.distance_to(_from) / radius : 0.0f;
            } else if (len2 > 0.0f) {
                // Projects the pixel on to the axis: from (0, 0) to (1, 1), the point (0.5, 0)
                // gives 0.5 / 2 = 0.25.
                Vector2 d = p - _from;
                t = (d.x * axis.x + d.y * axis.y) / len2;
            }
            img->set_pixel(x, y,
                           _gradient ? _gradient->sample(std::clamp(t, 0.0f, 1.0f)) : Color(1, 1, 1, 1));
        }
    }
    set_image(img);
}
