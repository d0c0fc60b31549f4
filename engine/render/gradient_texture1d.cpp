/*
 * Bakes a gradient into a row of pixels and sets it as the texture's image, at once in each
 * setter; a change inside the gradient itself shows only after rebuild.
 */
#include "engine/render/gradient_texture1d.h"

#include <algorithm>

QCLASS_IMPL(GradientTexture1D)

GradientTexture1D::GradientTexture1D(std::shared_ptr<Gradient> gradient, int width)
    : _gradient(std::move(gradient)), _width(std::max(1, width)) {
    rebuild();
}

void GradientTexture1D::set_gradient(std::shared_ptr<Gradient> gradient) {
    _gradient = std::move(gradient);
    rebuild();
}

void GradientTexture1D::set_width(int width) {
    _width = std::max(1, width);
    rebuild();
}

void GradientTexture1D::rebuild() {
    auto img = std::make_shared<Image>(_width, 1);
    for (int x = 0; x < _width; ++x) {
        // Both end pixels sit exactly on 0 and 1: at width 5, x = 1 gives 0.25. Width 1 would
        // divide by zero.
        float t = _width == 1 ? 0.0f : static_cast<float>(x) / static_cast<float>(_width - 1);
        img->set_pixel(x, 0, _gradient ? _gradient->sample(t) : Color(1, 1, 1, 1));
    }
    set_image(img);
}
