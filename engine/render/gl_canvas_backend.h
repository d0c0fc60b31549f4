#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/render/canvas_batcher.h"
#include "engine/render/canvas_lighting.h"
#include "engine/render/image.h"

class GLLightPass;
class Shader;
class ShaderMaterial;

// Puts the batches on screen with OpenGL 3.3 core: the canvas shader over up to 15 textures (our own
// shaders for shader materials), one vertex buffer refilled each frame, light buffers for lit batches
// and a copy of the screen for shaders that read it. Only ever made while a window's GL context is current.
class GLCanvasBackend {
public:
    GLCanvasBackend();
    ~GLCanvasBackend();
    GLCanvasBackend(const GLCanvasBackend&) = delete;
    GLCanvasBackend& operator=(const GLCanvasBackend&) = delete;

    // Compiles the shader and makes the buffers; the message says what failed.
    [[nodiscard]] Error init(String& message);
    bool is_ready() const { return _program != 0; }

    // Clears to `clear` and draws every batch into a picture of the given size in pixels; a lit batch
    // is multiplied by the light of `lighting[batch.lighting]`.
    void render(const CanvasBatcher& batches, int width, int height, Color clear,
                const std::vector<CanvasLighting>& lighting = {});
    // The picture just drawn (before it is shown), top row first.
    std::shared_ptr<Image> read_pixels(int width, int height) const;
    int get_last_draw_calls() const { return _last_draw_calls; }

private:
    struct GpuTexture {
        unsigned int id = 0;
        uint64_t version = 0;
        bool has_mipmaps = false;
    };
    struct UserProgram {
        unsigned int id = 0;
        bool failed = false;
        int u_screen = -1, u_time = -1, u_light_mode = -1, u_ambient = -1;
        std::vector<int> parameters;  // locations, in the shader's order of uniforms
    };
    unsigned int _texture_for(const ImageTexture* texture, bool mipmaps);
    // The compiled program of a shader, by its version; nullptr when it did not compile.
    const UserProgram* _program_for(const Shader& shader);
    void _set_parameters(const ShaderMaterial& material, const UserProgram& program);
    void _copy_screen(int width, int height);
    void _release(uint64_t texture_id);

    unsigned int _program = 0;
    unsigned int _vao = 0, _vbo = 0, _ibo = 0;
    unsigned int _white = 0;
    unsigned int _samplers[4] = {0, 0, 0, 0};
    int _u_screen = -1, _u_light_mode = -1, _u_ambient = -1;
    std::unique_ptr<GLLightPass> _lights;
    std::unordered_map<uint64_t, UserProgram> _user_programs;
    unsigned int _screen_fbo = 0, _screen_texture = 0;
    int _screen_width = 0, _screen_height = 0;
    std::chrono::steady_clock::time_point _started;
    size_t _vbo_capacity = 0, _ibo_capacity = 0;
    std::unordered_map<uint64_t, GpuTexture> _textures;
    int _last_draw_calls = 0;
};
