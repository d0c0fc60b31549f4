#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/render/canvas_batcher.h"
#include "engine/render/image.h"

// Puts the batches on screen with OpenGL 3.3 core: one shader over up to 16 textures, one vertex buffer
// refilled each frame. Only ever made while a window's GL context is current.
class GLCanvasBackend {
public:
    GLCanvasBackend();
    ~GLCanvasBackend();
    GLCanvasBackend(const GLCanvasBackend&) = delete;
    GLCanvasBackend& operator=(const GLCanvasBackend&) = delete;

    // Compiles the shader and makes the buffers; the message says what failed.
    Error init(String& message);
    bool is_ready() const { return _program != 0; }

    // Clears to `clear` and draws every batch into a picture of the given size in pixels.
    void render(const CanvasBatcher& batches, int width, int height, Color clear);
    // The picture just drawn (before it is shown), top row first.
    std::shared_ptr<Image> read_pixels(int width, int height) const;
    int get_last_draw_calls() const { return _last_draw_calls; }

private:
    struct GpuTexture {
        unsigned int id = 0;
        uint64_t version = 0;
        bool has_mipmaps = false;
    };
    unsigned int _texture_for(const ImageTexture* texture, bool mipmaps);
    void _release(uint64_t texture_id);

    unsigned int _program = 0;
    unsigned int _vao = 0, _vbo = 0, _ibo = 0;
    unsigned int _white = 0;
    unsigned int _samplers[4] = {0, 0, 0, 0};
    int _u_screen = -1;
    size_t _vbo_capacity = 0, _ibo_capacity = 0;
    std::unordered_map<uint64_t, GpuTexture> _textures;
    int _last_draw_calls = 0;
};
