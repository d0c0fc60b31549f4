#pragma once

#include <memory>

#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"

// A one-pixel-high ramp of a gradient, left (offset 0) to right (offset 1), built in code.
class GradientTexture1D : public ImageTexture {
    QCLASS(GradientTexture1D, ImageTexture)
public:
    GradientTexture1D(std::shared_ptr<Gradient> gradient = nullptr, int width = 256);

    std::shared_ptr<Gradient> get_gradient() const { return _gradient; }
    void set_gradient(std::shared_ptr<Gradient> gradient);
    // At least one pixel.
    void set_width(int width);
    // Builds the pixels again after the gradient's stops changed.
    void rebuild();

private:
    std::shared_ptr<Gradient> _gradient;
    int _width = 256;
};
