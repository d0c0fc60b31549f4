#pragma once

#include <functional>
#include <vector>

#include "engine/core/variant.h"
#include "engine/render/canvas_lighting.h"

class ImageTexture;

// Draws the light buffers: for one canvas layer and one light mask, a picture of the screen's size that
// starts as the ambient colour and gets every light that reaches that mask added (or taken away, or
// blended in), with the shadows of occluders left out by the stencil. Items then multiply by it.
class GLLightPass {
public:
    GLLightPass() = default;
    ~GLLightPass();
    GLLightPass(const GLLightPass&) = delete;
    GLLightPass& operator=(const GLLightPass&) = delete;

    bool init(String& message);
    // Forgets last frame's buffers (they are kept for reuse).
    void begin_frame(int width, int height);
    // The light buffer's texture for this lighting and mask, drawn on first use in the frame; masks reached
    // by the same lights share one.
    // `texture_of` gives the GL texture of a light's picture (nullptr: plain white).
    unsigned int buffer_for(int lighting_index, const CanvasLighting& lighting, int mask,
                            const std::function<unsigned int(const ImageTexture*)>& texture_of);

private:
    struct Buffer {
        unsigned int fbo = 0, texture = 0, stencil = 0;
        int lighting = -1, mask = 0;
    };
    void _draw_shadows(const CanvasLight& light, const std::vector<CanvasOccluder>& occluders);
    void _upload(const std::vector<float>& verts);

    unsigned int _program = 0, _vao = 0, _vbo = 0;
    int _u_screen = -1, _u_color = -1, _u_texture = -1;
    int _width = 0, _height = 0;
    std::vector<Buffer> _buffers;
    size_t _used = 0;
};
