#pragma once

#include <memory>

#include "engine/render/texture2d.h"

// A rectangle of a sheet drawn as a texture of its own. A region running past the sheet's edges is
// clipped: the part outside stays empty rather than repeating or smearing the edge pixels.
class AtlasTexture : public Texture2D {
    QCLASS(AtlasTexture, Texture2D)
public:
    AtlasTexture() = default;
    AtlasTexture(std::shared_ptr<Texture2D> atlas, Rect2 region)
        : _atlas(std::move(atlas)), _region(region) {}

    std::shared_ptr<Texture2D> get_atlas() const { return _atlas; }
    void set_atlas(std::shared_ptr<Texture2D> atlas) { _atlas = std::move(atlas); }
    Rect2 get_region() const { return _region; }
    void set_region(Rect2 region) { _region = region; }

    int get_width() const override { return static_cast<int>(_region.size.x); }
    int get_height() const override { return static_cast<int>(_region.size.y); }
    const ImageTexture* get_base() const override { return _atlas ? _atlas->get_base() : nullptr; }
    // The region as it lies in the base texture, clipped to the atlas.
    Rect2 get_base_region() const override;
    bool get_rect_region(const Rect2& dst, const Rect2& src, Rect2& out_dst, Rect2& out_src) const override;

private:
    std::shared_ptr<Texture2D> _atlas;
    Rect2 _region;
};
