/*
 * Loads pictures as ImageTexture objects, choosing the SVG or plain image loader by file name, and
 * gives the default mapping of a source rectangle into the base texture.
 */
#include "engine/render/texture2d.h"

#include "engine/render/image_texture.h"
#include "engine/render/svg_rasterizer.h"

QCLASS_IMPL(Texture2D)

bool Texture2D::get_rect_region(const Rect2& dst, const Rect2& src, Rect2& out_dst, Rect2& out_src) const {
    // This default only shifts the source: with a base region at (64, 0), a source at (8, 8)
    // becomes (72, 8).
    Rect2 base = get_base_region();
    out_dst = dst;
    out_src = Rect2(src.position + base.position, src.size);
    return src.size.x != 0 && src.size.y != 0;
}

std::shared_ptr<Texture2D> Texture2D::load_from_file(const String& file, Error& error) {
    std::shared_ptr<Image> img;
    bool svg = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
    if (svg) {
        img = SvgRasterizer::rasterize_file(file, 1.0, error);
    } else {
        img = Image::load_from_file(file, error);
    }
    if (!img) return nullptr;
    return ImageTexture::create_from_image(img);
}

std::shared_ptr<Texture2D> Texture2D::make_placeholder() {
    return ImageTexture::create_from_image(Image::make_placeholder());
}
