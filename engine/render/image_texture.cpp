/*
 * Gives every texture its own id, reports that id to the hook when the texture dies, and bumps a
 * version on each image swap.
 */
#include "engine/render/image_texture.h"

#include <atomic>

QCLASS_IMPL(ImageTexture)

namespace {
std::atomic<uint64_t> next_texture_id{1};
}

ImageTexture::ImageTexture() : _texture_id(next_texture_id++) {}

ImageTexture::~ImageTexture() {
    auto& hook = texture_freed_hook();
    if (hook) hook(_texture_id);
}

std::function<void(uint64_t)>& ImageTexture::texture_freed_hook() {
    static std::function<void(uint64_t)> hook;
    return hook;
}

std::shared_ptr<ImageTexture> ImageTexture::create_from_image(std::shared_ptr<Image> image) {
    auto tex = std::make_shared<ImageTexture>();
    tex->set_image(std::move(image));
    return tex;
}

void ImageTexture::set_image(std::shared_ptr<Image> image) {
    // Null becomes an empty image, so _image is non-null from here on. The version rises even for
    // the same pointer, which update() relies on.
    _image = image ? std::move(image) : std::make_shared<Image>();
    ++_version;
}
