#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/render/image.h"
#include "engine/render/texture2d.h"

// A texture that owns its pixels on the CPU; the drawing backend uploads them when first drawn and again
// after every update, so pictures built in code can change in place.
class ImageTexture : public Texture2D {
    QCLASS(ImageTexture, Texture2D)
public:
    ImageTexture();
    ~ImageTexture() override;

    static std::shared_ptr<ImageTexture> create_from_image(std::shared_ptr<Image> image);
    // Replaces the pixels; the size may change.
    void set_image(std::shared_ptr<Image> image);
    // Uploads the image's current pixels again (after it was drawn into).
    void update(std::shared_ptr<Image> image) { set_image(std::move(image)); }
    std::shared_ptr<Image> get_image() const { return _image; }

    int get_width() const override { return _image ? _image->get_width() : 0; }
    int get_height() const override { return _image ? _image->get_height() : 0; }
    const ImageTexture* get_base() const override { return this; }
    Rect2 get_base_region() const override { return Rect2(Vector2(), get_size()); }

    // Changes with every set_image, so the backend knows when to upload again.
    uint64_t get_version() const { return _version; }
    // A number that no other texture of this run ever carries, for the backend's table of uploads.
    uint64_t get_texture_id() const { return _texture_id; }

    // Called with the id of every texture freed, so the drawing backend can release its copy.
    static std::function<void(uint64_t)>& texture_freed_hook();

private:
    std::shared_ptr<Image> _image;
    uint64_t _version = 0;
    uint64_t _texture_id = 0;
};
