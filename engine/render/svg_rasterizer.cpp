/*
 * Draws an SVG, from a file or from text, into an Image at a chosen scale. Both entry points only
 * open a librsvg handle and release it afterwards; render does the shared work of sizing, drawing
 * through a Cairo surface and converting the pixels. Failure gives null, with the reason in
 * `error`.
 */
#include "engine/render/svg_rasterizer.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace {

// Borrows the handle; the caller releases it.
std::shared_ptr<Image> render(RsvgHandle* handle, double scale, Error& error) {
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) || w <= 0 || h <= 0) {
        // Without a usable size in pixels, such as when width and height are missing, the size
        // comes from the logical bounds of the whole document.
        RsvgRectangle ink{}, logical{};
        if (!rsvg_handle_get_geometry_for_element(handle, nullptr, &ink, &logical, nullptr)) {
            error = ERR_FILE_CORRUPT;
            return nullptr;
        }
        w = logical.width;
        h = logical.height;
    }
    // Rounded up so a partial pixel at the edge is kept: 10.2 wide at scale 2 is 20.4, giving 21.
    int pw = static_cast<int>(std::ceil(w * scale)), ph = static_cast<int>(std::ceil(h * scale));
    // Sizes over MAX_SIDE must stop here, because Image would come out empty and the pixel loop
    // would write past its data.
    if (!(scale > 0) || pw <= 0 || ph <= 0 || pw > Image::MAX_SIDE || ph > Image::MAX_SIDE) {
        error = ERR_INVALID_PARAMETER;
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* cr = cairo_create(surface);
    // The viewport covers the whole surface, and that is what applies the scale.
    RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    gboolean ok = rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    // Cairo requires a flush before its pixels are read directly.
    cairo_surface_flush(surface);
    std::shared_ptr<Image> img;
    if (ok) {
        img = std::make_shared<Image>(pw, ph);
        const unsigned char* src = cairo_image_surface_get_data(surface);
        // Cairo chooses the row length, so rows are stepped by stride rather than by pw * 4.
        int stride = cairo_image_surface_get_stride(surface);
        auto& out = img->data();
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                // Cairo keeps native-endian premultiplied ARGB; the image wants straight RGBA.
                uint32_t px = *reinterpret_cast<const uint32_t*>(src + y * stride + x * 4);
                uint32_t a = px >> 24;
                uint32_t r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
                // Alpha 0 would divide by zero, and at 255 the colour is already straight. Adding
                // a / 2 rounds to nearest: r = 64 at a = 128 gives (16320 + 64) / 128 = 128.
                if (a > 0 && a < 255) {
                    r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                    g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                    b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
                }
                uint8_t* d = &out[(static_cast<size_t>(y) * pw + x) * 4];
                d[0] = static_cast<uint8_t>(r);
                d[1] = static_cast<uint8_t>(g);
                d[2] = static_cast<uint8_t>(b);
                d[3] = static_cast<uint8_t>(a);
            }
        error = OK;
    } else {
        error = ERR_FILE_CORRUPT;
    }
    // Reached on success and failure alike, after the pixels have been copied out.
    cairo_surface_destroy(surface);
    return img;
}

}  // namespace

std::shared_ptr<Image> SvgRasterizer::rasterize_file(const String& file, double scale, Error& error) {
    GError* gerr = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &gerr);
    if (!handle) {
        // A GError belongs to the caller and must be freed.
        if (gerr) g_error_free(gerr);
        error = ERR_FILE_CANT_READ;
        return nullptr;
    }
    auto img = render(handle, scale, error);
    g_object_unref(handle);
    return img;
}

// Text that librsvg cannot parse is reported as ERR_FILE_CORRUPT, where rasterize_file reports
// ERR_FILE_CANT_READ for any failure to open its handle.
std::shared_ptr<Image> SvgRasterizer::rasterize_data(const String& svg_text, double scale, Error& error) {
    GError* gerr = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg_text.data()), svg_text.size(), &gerr);
    if (!handle) {
        if (gerr) g_error_free(gerr);
        error = ERR_FILE_CORRUPT;
        return nullptr;
    }
    auto img = render(handle, scale, error);
    g_object_unref(handle);
    return img;
}
