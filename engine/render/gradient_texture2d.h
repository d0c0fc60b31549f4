#pragma once

#include <memory>

#include "engine/core/vector2.h"
#include "engine/render/gradient.h"
#include "engine/render/image_texture.h"

// A gradient spread over a picture, built in code: along the line from `fill_from` to `fill_to`, or
// outward from `fill_from` with `fill_to` on the edge (a soft dot, a hurt vignette). Both points are in
// 0..1 of the picture.
class GradientTexture2D : public ImageTexture {
    QCLASS(GradientTexture2D, ImageTexture)
public:
    enum Fill { FILL_LINEAR, FILL_RADIAL };

    GradientTexture2D(std::shared_ptr<Gradient> gradient = nullptr, int width = 64, int height = 64,
                      Fill fill = FILL_LINEAR, Vector2 from = Vector2(0, 0), Vector2 to = Vector2(1, 0));
    // A radial gradient from the centre to the middle of the right edge.
    static std::shared_ptr<GradientTexture2D> radial(std::shared_ptr<Gradient> gradient, int size);

    void set_gradient(std::shared_ptr<Gradient> gradient);
    void set_size(int width, int height);
    void set_fill(Fill fill, Vector2 from, Vector2 to);
    std::shared_ptr<Gradient> get_gradient() const { return _gradient; }
    Fill get_fill() const { return _fill; }
    void rebuild();

private:
    std::shared_ptr<Gradient> _gradient;
    int _width, _height;
    Fill _fill;
    Vector2 _from, _to;
};
