#pragma once

#include <memory>

#include "engine/core/error.h"
#include "engine/core/rect2.h"
#include "engine/io/resource.h"

class ImageTexture;

// A picture that can be drawn. The renderer binds the ImageTexture that holds the pixels and maps the
// texture's region of it, so a cut-out of a sheet batches with the sheet itself.
class Texture2D : public Resource {
    QCLASS(Texture2D, Resource)
public:
    // How texels are sampled when drawn larger or smaller. A canvas item may override its texture's choice.
    enum Filter {
        FILTER_DEFAULT,
        FILTER_NEAREST,
        FILTER_LINEAR,
        FILTER_NEAREST_MIPMAP,
        FILTER_LINEAR_MIPMAP
    };

    virtual int get_width() const = 0;
    virtual int get_height() const = 0;
    Vector2 get_size() const {
        return Vector2(static_cast<float>(get_width()), static_cast<float>(get_height()));
    }

    // The texture whose pixels are drawn, and this texture's rectangle in it, in its pixels.
    virtual const ImageTexture* get_base() const = 0;
    virtual Rect2 get_base_region() const = 0;
    // Maps a destination rectangle and a source rectangle (in this texture's pixels) to the base texture,
    // clipping both where the source runs past the texture's edges. False when nothing is left to draw.
    virtual bool get_rect_region(const Rect2& dst, const Rect2& src, Rect2& out_dst, Rect2& out_src) const;

    Filter get_filter() const { return _filter; }
    void set_filter(Filter filter) { _filter = filter; }

    // PNG or SVG (at its own size) by file name; the loader's entry point.
    static std::shared_ptr<Texture2D> load_from_file(const String& file, Error& error);
    static std::shared_ptr<Texture2D> make_placeholder();

private:
    Filter _filter = FILTER_DEFAULT;
};
