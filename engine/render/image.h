#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/core/rect2.h"
#include "engine/io/resource.h"

// Pixels on the CPU, 8-bit RGBA, rows top to bottom. Pictures built in code (the atlas, the fog of war,
// the particle dot) are drawn here and shown through an ImageTexture.
class Image : public Resource {
    QCLASS(Image, Resource)
public:
    enum Interpolation { INTERPOLATE_NEAREST, INTERPOLATE_BILINEAR };

    Image() = default;
    Image(int width, int height) { create(width, height); }

    // Transparent black pixels; a non-positive or oversized side gives an empty image.
    void create(int width, int height);
    // Takes raw RGBA bytes; ERR_INVALID_PARAMETER when their count does not match the size.
    [[nodiscard]] Error create_from_data(int width, int height, std::vector<uint8_t> rgba);
    bool is_empty() const { return _width == 0 || _height == 0; }
    int get_width() const { return _width; }
    int get_height() const { return _height; }
    Vector2 get_size() const { return Vector2(static_cast<float>(_width), static_cast<float>(_height)); }
    const std::vector<uint8_t>& get_data() const { return _data; }
    std::vector<uint8_t>& data() { return _data; }

    void fill(Color c);
    void fill_rect(int x, int y, int w, int h, Color c);
    // Reads and writes outside the image are ignored (reads give transparent black).
    void set_pixel(int x, int y, Color c);
    Color get_pixel(int x, int y) const;
    // The smallest rectangle holding every pixel with non-zero alpha; empty when there is none.
    Rect2 get_used_rect() const;
    // A copy of a region, clipped to the image.
    std::shared_ptr<Image> get_region(int x, int y, int w, int h) const;
    // Copies a region of `src` to (dx, dy), replacing pixels; clipped on both sides.
    void blit_rect(const Image& src, int sx, int sy, int w, int h, int dx, int dy);
    // Like blit_rect, but blends by the source's alpha.
    void blend_rect(const Image& src, int sx, int sy, int w, int h, int dx, int dy);
    void resize(int width, int height, Interpolation interpolation = INTERPOLATE_BILINEAR);
    void flip_y();
    // Changes every pixel's colour to straight colour times alpha (for blending as drawn).
    void premultiply_alpha();

    [[nodiscard]] Error save_png(const String& file) const;
    [[nodiscard]] Error load_png(const String& file);
    [[nodiscard]] Error load_png_from_buffer(const uint8_t* bytes, size_t size);

    static std::shared_ptr<Image> load_from_file(const String& file, Error& error);
    // A magenta and black checkerboard, 16 by 16.
    static std::shared_ptr<Image> make_placeholder();
    // The largest side accepted from a file or in code, so a hostile header cannot claim gigabytes.
    static constexpr int MAX_SIDE = 16384;

private:
    template <class Fn>
    void _each_clipped(const Image& src, int sx, int sy, int w, int h, int dx, int dy, Fn fn);

    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _data;
};
