/*
 * Paints coloured light into half-float off-screen pictures kept in a pool. After a successful
 * init, each frame calls begin_frame once, which marks the pool as free, and then buffer_for for
 * each lighting and mask, which returns a finished picture or draws one: ambient first, then light
 * after light as textured quads. A light with shadows first marks them in the stencil, and its
 * quad then skips those pixels. Shadows and lights share one program, vertex array and vertex
 * buffer, so each upload replaces the one before. It all needs the GL context current, the
 * destructor too.
 */
#include "engine/render/gl_light_pass.h"

#include <epoxy/gl.h>

#include "engine/render/gl_program.h"

namespace {

// Positions are pixels with y pointing down, so y is flipped for GL. On an 800 by 600 screen,
// (200, 150) gives ndc (-0.5, -0.5) and leaves as (-0.5, 0.5), in the upper left quarter.
const char* LIGHT_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
uniform vec2 u_screen;
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    vec2 ndc = a_position / u_screen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// The light's texel, weighted by its own alpha (a soft dot fades out), times colour and energy.
const char* LIGHT_FRAGMENT = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D u_texture;
uniform vec4 u_color;
out vec4 frag_color;
void main() {
    vec4 t = texture(u_texture, v_uv);
    float a = t.a * u_color.a;
    frag_color = vec4(t.rgb * u_color.rgb * a, a);
}
)";

// PointLight2D's blend modes; the buffer's alpha stays 1.
void apply_light_blend(int mode) {
    // Reverse subtract takes the light from what is there: 1.0 less 0.3 leaves 0.7. Nothing is
    // clamped in a half-float buffer, so a value can fall below zero and later lights add on to
    // that.
    if (mode == 1) {
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    } else if (mode == 2) {
        // The shader has already multiplied the colour by its alpha, hence GL_ONE for the source;
        // what is there keeps the remaining 1 - alpha.
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    } else {
        // Other modes add. The equation is set again because GL would otherwise keep the
        // subtraction of an earlier light.
        glBlendEquation(GL_FUNC_ADD);
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    }
}

// Whether every light of `lighting` that reaches one mask reaches the other too. A light's shadows hang
// on the light alone, so two such masks see one light buffer.
bool reached_alike(const CanvasLighting& lighting, int a, int b) {
    // With lights of masks 1 and 3, masks 1 and 5 are reached by both and match, while masks 1 and
    // 2 differ over the first light. With no lights, all masks match.
    for (const CanvasLight& light : lighting.lights)
        if (((light.item_mask & a) != 0) != ((light.item_mask & b) != 0)) return false;
    return true;
}

}  // namespace

GLLightPass::~GLLightPass() {
    for (Buffer& b : _buffers) {
        glDeleteFramebuffers(1, &b.fbo);
        glDeleteTextures(1, &b.texture);
        glDeleteRenderbuffers(1, &b.stencil);
    }
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_program) glDeleteProgram(_program);
}

// On failure it returns with the GL names still 0, which the destructor skips.
bool GLLightPass::init(String& message) {
    _program = gl_link_program(LIGHT_VERTEX, LIGHT_FRAGMENT, "the light shader", message);
    if (!_program) return false;
    _u_screen = glGetUniformLocation(_program, "u_screen");
    _u_color = glGetUniformLocation(_program, "u_color");
    _u_texture = glGetUniformLocation(_program, "u_texture");
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glEnableVertexAttribArray(0);
    // Four floats a vertex: position at byte 0, uv at byte 8. The vertex array remembers _vbo from
    // these calls, so the buffer must be bound before them.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    return true;
}

void GLLightPass::begin_frame(int width, int height) {
    // Buffers have the size they were made with, so a new screen size drops them all and
    // buffer_for makes others when asked.
    if (width != _width || height != _height) {
        for (Buffer& b : _buffers) {
            glDeleteFramebuffers(1, &b.fbo);
            glDeleteTextures(1, &b.texture);
            glDeleteRenderbuffers(1, &b.stencil);
        }
        _buffers.clear();
        _width = width;
        _height = height;
    }
    // buffer_for searches only the first _used entries, so at zero no picture from the last frame
    // can be returned, though its storage stays for reuse.
    _used = 0;
}

// Fills whatever is bound to GL_ARRAY_BUFFER, so _vbo must be bound first, as buffer_for does.
void GLLightPass::_upload(const std::vector<float>& verts) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(float)), verts.data(),
                 GL_STREAM_DRAW);
}

void GLLightPass::_draw_shadows(const CanvasLight& light, const std::vector<CanvasOccluder>& occluders) {
    // Each edge throws a quad away from the light, far past the screen's corners.
    const float far = 4.0f * static_cast<float>(_width + _height);
    std::vector<float> v;
    for (const CanvasOccluder& o : occluders) {
        if (!(o.mask & light.item_mask)) continue;
        size_t n = o.points.size();
        for (size_t i = 0; i < n; ++i) {
            // The modulo closes the outline: with 4 points, the last edge runs from point 3 back
            // to point 0.
            Vector2 a = o.points[i], b = o.points[(i + 1) % n];
            // On an 800 by 600 screen far is 5600, so a light at (100, 100) pushes the point (100,
            // 150) out to (100, 5750).
            Vector2 fa = a + (a - light.centre).normalized() * far;
            Vector2 fb = b + (b - light.centre).normalized() * far;
            const Vector2 tri[6] = {a, b, fb, a, fb, fa};
            for (const Vector2& p : tri) v.insert(v.end(), {p.x, p.y, 0.0f, 0.0f});
        }
    }
    // With no shadow cast the stencil stays 0 everywhere, and the light is drawn whole.
    if (v.empty()) return;
    _upload(v);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 4));
}

// Pictures are matched by index, so an index must mean the same lighting for the whole frame. A
// call that draws leaves its own program, vertex array, viewport and blending set and framebuffer
// 0 bound; the caller has to set its own again.
unsigned int GLLightPass::buffer_for(int lighting_index, const CanvasLighting& lighting, int mask,
                                     const std::function<unsigned int(const ImageTexture*)>& texture_of) {
    // Masks that the same lights reach get the same picture: it is drawn once.
    for (size_t i = 0; i < _used; ++i)
        if (_buffers[i].lighting == lighting_index && reached_alike(lighting, _buffers[i].mask, mask))
            return _buffers[i].texture;
    // The pool grows only when every buffer is taken this frame.
    if (_used == _buffers.size()) {
        Buffer b;
        glGenTextures(1, &b.texture);
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // Half floats, so lights may add up past white and a later subtracting light still counts.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, _width, _height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
        // There is a single level, and GL's default minifying filter expects mipmaps; without
        // these settings the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glGenRenderbuffers(1, &b.stencil);
        glBindRenderbuffer(GL_RENDERBUFFER, b.stencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _width, _height);
        glGenFramebuffers(1, &b.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, b.texture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, b.stencil);
        _buffers.push_back(b);
    }
    Buffer& b = _buffers[_used++];
    b.lighting = lighting_index;
    b.mask = mask;
    glBindFramebuffer(GL_FRAMEBUFFER, b.fbo);
    glViewport(0, 0, _width, _height);
    glClearColor(lighting.ambient.r, lighting.ambient.g, lighting.ambient.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(_program);
    glUniform2f(_u_screen, static_cast<float>(_width), static_cast<float>(_height));
    glUniform1i(_u_texture, 0);
    glActiveTexture(GL_TEXTURE0);
    // A bound sampler object would override the filter and wrap settings of the light's own
    // texture.
    glBindSampler(0, 0);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glEnable(GL_BLEND);
    for (const CanvasLight& light : lighting.lights) {
        if (!(light.item_mask & mask)) continue;
        bool shadowed = light.shadow && !lighting.occluders.empty();
        if (shadowed) {
            // The stencil is emptied for each light, since shadows belong to one light. With
            // colour writes off, the shadow quads only write 1, and overlapping quads do no harm.
            glEnable(GL_STENCIL_TEST);
            glClear(GL_STENCIL_BUFFER_BIT);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            glStencilFunc(GL_ALWAYS, 1, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            _draw_shadows(light, lighting.occluders);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // Now the light passes only where the stencil is still 0, and no longer changes it.
            glStencilFunc(GL_EQUAL, 0, 0xff);
            glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        }
        apply_light_blend(light.blend);
        glBindTexture(GL_TEXTURE_2D, texture_of(light.texture));
        glUniform4f(_u_color, light.color.r, light.color.g, light.color.b, light.color.a);
        const Vector2* c = light.corners;
        Vector2 f = light.uv_from, t = light.uv_to;
        // Two triangles, corners 0-1-2 and 0-2-3. Corner 0 takes uv_from and corner 2 takes uv_to,
        // so the corners must come in order round the quad.
        std::vector<float> v = {c[0].x, c[0].y, f.x, f.y, c[1].x, c[1].y, t.x, f.y, c[2].x, c[2].y, t.x, t.y,
                                c[0].x, c[0].y, f.x, f.y, c[2].x, c[2].y, t.x, t.y, c[3].x, c[3].y, f.x, t.y};
        _upload(v);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        // Left on, the test would cut this light's shadows out of a later light that has none.
        if (shadowed) glDisable(GL_STENCIL_TEST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return b.texture;
}
