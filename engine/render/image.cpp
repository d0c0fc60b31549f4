/*
 * Holds a picture as rows of RGBA bytes and edits, scales, loads and saves it. The code depends on
 * the byte vector being exactly width * height * 4 long, so size and data change together, and
 * pixel access is clipped to the image before the vector is indexed. Colours go in through
 * to_byte, while copying and nearest scaling move raw bytes. Loading decodes into a separate
 * vector and hands it to create_from_data, so a failed load leaves the old picture in place.
 */
#include "engine/render/image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/io/resource_loader.h"
#include "stb_image.h"
#include "stb_image_write.h"

QCLASS_IMPL(Image)

namespace {

uint8_t to_byte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

void Image::create(int width, int height) {
    // A side that is not positive or is over the limit makes an empty image, not an error.
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) width = height = 0;
    _width = width;
    _height = height;
    // The cast comes first so the product is worked out in size_t, not int. Zeros mean transparent
    // black.
    _data.assign(static_cast<size_t>(width) * height * 4, 0);
}

Error Image::create_from_data(int width, int height, std::vector<uint8_t> rgba) {
    // Checked before anything is stored, so a refused call changes nothing.
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
        rgba.size() != static_cast<size_t>(width) * height * 4)
        return ERR_INVALID_PARAMETER;
    _width = width;
    _height = height;
    _data = std::move(rgba);
    return OK;
}

void Image::fill(Color c) {
    fill_rect(0, 0, _width, _height, c);
}

void Image::fill_rect(int x, int y, int w, int h, Color c) {
    // Clips to the image: x = -2 with w = 5 fills columns 0 to 2. A rectangle wholly outside
    // leaves the loops nothing to do.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(_width, x + w), y1 = std::min(_height, y + h);
    uint8_t px[4] = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)};
    for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx)
            std::memcpy(&_data[(static_cast<size_t>(yy) * _width + xx) * 4], px, 4);
}

void Image::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_data[(static_cast<size_t>(y) * _width + x) * 4];
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

Color Image::get_pixel(int x, int y) const {
    // Reading outside gives transparent black, where set_pixel outside does nothing.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return Color(0, 0, 0, 0);
    const uint8_t* p = &_data[(static_cast<size_t>(y) * _width + x) * 4];
    return Color::from_rgba8(p[0], p[1], p[2], p[3]);
}

Rect2 Image::get_used_rect() const {
    // The box starts inside out, so the first pixel with any alpha sets all four sides, and x1
    // stays -1 if there is none. The far sides are inclusive, hence the + 1 below: a single pixel
    // measures 1 by 1.
    int x0 = _width, y0 = _height, x1 = -1, y1 = -1;
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x)
            if (_data[(static_cast<size_t>(y) * _width + x) * 4 + 3] != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return Rect2();
    return Rect2(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
                 static_cast<float>(y1 - y0 + 1));
}

std::shared_ptr<Image> Image::get_region(int x, int y, int w, int h) const {
    auto out = std::make_shared<Image>();
    // Both corners are clamped, so a region over the edge comes back smaller: x = -2 with w = 5
    // gives 3 columns. With nothing left the result is an empty image, not null.
    int x0 = std::clamp(x, 0, _width), y0 = std::clamp(y, 0, _height);
    int x1 = std::clamp(x + w, 0, _width), y1 = std::clamp(y + h, 0, _height);
    if (x1 <= x0 || y1 <= y0) return out;
    out->create(x1 - x0, y1 - y0);
    out->blit_rect(*this, x0, y0, x1 - x0, y1 - y0, 0, 0);
    return out;
}

// Calls fn with source and target positions for each pixel that lies inside both images. Skipped
// pixels don't shift the rest, so the part that remains lands where it would have without
// clipping.
template <class Fn>
void Image::_each_clipped(const Image& src, int sx, int sy, int w, int h, int dx, int dy, Fn fn) {
    for (int y = 0; y < h; ++y) {
        int syy = sy + y, dyy = dy + y;
        if (syy < 0 || syy >= src._height || dyy < 0 || dyy >= _height) continue;
        for (int x = 0; x < w; ++x) {
            int sxx = sx + x, dxx = dx + x;
            if (sxx < 0 || sxx >= src._width || dxx < 0 || dxx >= _width) continue;
            fn(sxx, syy, dxx, dyy);
        }
    }
}

// Copies bytes, alpha included, so transparent source pixels erase what was there; blend_rect is
// the one that mixes.
void Image::blit_rect(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
    _each_clipped(src, sx, sy, w, h, dx, dy, [&](int sxx, int syy, int dxx, int dyy) {
        std::memcpy(&_data[(static_cast<size_t>(dyy) * _width + dxx) * 4],
                    &src._data[(static_cast<size_t>(syy) * src._width + sxx) * 4], 4);
    });
}

void Image::blend_rect(const Image& src, int sx, int sy, int w, int h, int dx, int dy) {
    _each_clipped(src, sx, sy, w, h, dx, dy, [&](int sxx, int syy, int dxx, int dyy) {
        Color s = src.get_pixel(sxx, syy), d = get_pixel(dxx, dyy);
        // Source over target with straight alpha. Red at 0.5 over blue at 0.5 gives a = 0.75 and
        // keep = 0.25, so red is 0.5 / 0.75 = 0.67 and blue 0.25 / 0.75 = 0.33.
        float a = s.a + d.a * (1 - s.a);
        // Both pixels are fully transparent, and the division by a below would fail.
        if (a <= 0) {
            set_pixel(dxx, dyy, Color(0, 0, 0, 0));
            return;
        }
        float keep = d.a * (1 - s.a);
        set_pixel(dxx, dyy,
                  Color((s.r * s.a + d.r * keep) / a, (s.g * s.a + d.g * keep) / a,
                        (s.b * s.a + d.b * keep) / a, a));
    });
}

void Image::resize(int width, int height, Interpolation interpolation) {
    Image out(width, height);
    // With no pixels to read or none to write there is nothing to scale, so this image just takes
    // over the new one.
    if (out.is_empty() || is_empty()) {
        _width = out._width;
        _height = out._height;
        _data = std::move(out._data);
        return;
    }
    float fx = static_cast<float>(_width) / width, fy = static_cast<float>(_height) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (interpolation == INTERPOLATE_NEAREST) {
                // Samples at the pixel's centre: from 4 columns to 2, fx is 2 and the new columns
                // read old columns 1 and 3.
                int sx = std::min(_width - 1, static_cast<int>((x + 0.5f) * fx));
                int sy = std::min(_height - 1, static_cast<int>((y + 0.5f) * fy));
                std::memcpy(&out._data[(static_cast<size_t>(y) * width + x) * 4],
                            &_data[(static_cast<size_t>(sy) * _width + sx) * 4], 4);
                continue;
            }
            // The half steps line up pixel centres. From 2 columns to 4, x = 1 lands at 0.25, a
            // quarter of the way from column 0 to 1, while x = 0 lands at -0.25 and is clamped to
            // the edge.
            float sx = std::clamp((x + 0.5f) * fx - 0.5f, 0.0f, static_cast<float>(_width - 1));
            float sy = std::clamp((y + 0.5f) * fy - 0.5f, 0.0f, static_cast<float>(_height - 1));
            int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            // On the last column or row the neighbour is the pixel itself, which keeps the reads
            // in range.
            int x1 = std::min(x0 + 1, _width - 1), y1 = std::min(y0 + 1, _height - 1);
            float tx = sx - x0, ty = sy - y0;
            for (int ch = 0; ch < 4; ++ch) {
                auto at = [&](int px, int py) {
                    return _data[(static_cast<size_t>(py) * _width + px) * 4 + ch];
                };
                // Bytes become int in the subtraction, so a darker neighbour gives a negative step
                // and doesn't wrap round.
                float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
                float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
                out._data[(static_cast<size_t>(y) * width + x) * 4 + ch] =
                    static_cast<uint8_t>(std::lround(top + (bottom - top) * ty));
            }
        }
    _width = out._width;
    _height = out._height;
    _data = std::move(out._data);
}

void Image::flip_y() {
    size_t row = static_cast<size_t>(_width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in; with an odd height the middle row stays put.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = &_data[y * row];
        uint8_t* b = &_data[(_height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

// Adding 127 rounds to the nearest: 201 at alpha 128 gives 25855 / 255 = 101. Nothing records that
// this was done, so a second call darkens again, and blend_rect expects colours that haven't been
// multiplied.
void Image::premultiply_alpha() {
    for (size_t i = 0; i + 3 < _data.size(); i += 4)
        for (int ch = 0; ch < 3; ++ch)
            _data[i + ch] = static_cast<uint8_t>((_data[i + ch] * _data[i + 3] + 127) / 255);
}

Error Image::save_png(const String& file) const {
    if (is_empty()) return ERR_INVALID_DATA;
    int ok = stbi_write_png(file.c_str(), _width, _height, 4, _data.data(), _width * 4);
    return ok ? OK : ERR_FILE_CANT_WRITE;
}

Error Image::load_png_from_buffer(const uint8_t* bytes, size_t size) {
    // The decoder takes its length as an int, so a larger size can't be passed on.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return ERR_INVALID_DATA;
    int w = 0, h = 0, n = 0;
    // Reads only the header first, so a picture over the size limit is refused before memory is
    // spent on its pixels.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n)) return ERR_FILE_CORRUPT;
    if (w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return ERR_FILE_CORRUPT;
    // The 4 asks for RGBA whatever the file holds; n only receives the file's own channel count.
    unsigned char* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
    if (!pixels) return ERR_FILE_CORRUPT;
    // The pixels belong to stb, so they are copied out and then given back with its own free call.
    std::vector<uint8_t> data(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return create_from_data(w, h, std::move(data));
}

Error Image::load_png(const String& file) {
    std::vector<uint8_t> bytes;
    Error err = ResourceLoader::read_file(file, bytes);
    return err == OK ? load_png_from_buffer(bytes.data(), bytes.size()) : err;
}

// Sets error on success as well as on failure; the result is null unless it is OK.
std::shared_ptr<Image> Image::load_from_file(const String& file, Error& error) {
    auto img = std::make_shared<Image>();
    error = img->load_png(file);
    return error == OK ? img : nullptr;
}

std::shared_ptr<Image> Image::make_placeholder() {
    auto img = std::make_shared<Image>(16, 16);
    // Squares of 4 pixels: (0, 0) is black, (4, 0) magenta, and (4, 4) black again.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img->set_pixel(x, y, ((x / 4 + y / 4) % 2) ? Color(1, 0, 1, 1) : Color(0, 0, 0, 1));
    return img;
}
