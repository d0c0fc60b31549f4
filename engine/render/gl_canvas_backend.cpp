#include "engine/render/gl_canvas_backend.h"

#include <epoxy/gl.h>

#include "engine/render/image_texture.h"

namespace {

// Kept to what GLES 3.0 also accepts, so the same shader serves a later web or mobile build.
const char* VERTEX_SHADER = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_slot_mask;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
flat out int v_slot;
flat out int v_light_mask;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_slot = int(a_slot_mask.x + 0.5);
    v_light_mask = int(a_slot_mask.y + 0.5);
    vec2 ndc = a_position / u_screen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Sampler arrays may only be indexed by constants here, hence the switch.
const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
flat in int v_light_mask;
uniform sampler2D u_textures[16];
out vec4 frag_color;
vec4 texel(int slot, vec2 uv) {
    switch (slot) {
    case 0: return texture(u_textures[0], uv);
    case 1: return texture(u_textures[1], uv);
    case 2: return texture(u_textures[2], uv);
    case 3: return texture(u_textures[3], uv);
    case 4: return texture(u_textures[4], uv);
    case 5: return texture(u_textures[5], uv);
    case 6: return texture(u_textures[6], uv);
    case 7: return texture(u_textures[7], uv);
    case 8: return texture(u_textures[8], uv);
    case 9: return texture(u_textures[9], uv);
    case 10: return texture(u_textures[10], uv);
    case 11: return texture(u_textures[11], uv);
    case 12: return texture(u_textures[12], uv);
    case 13: return texture(u_textures[13], uv);
    case 14: return texture(u_textures[14], uv);
    default: return texture(u_textures[15], uv);
    }
}
void main() {
    // Gap: the light mask selects which 2D lights reach this pixel once PointLight2D and the light
    // buffer exist (the lights work); until then every pixel is drawn unlit.
    frag_color = texel(v_slot, v_uv) * v_color;
}
)";

unsigned int compile(GLenum kind, const char* source, String& message) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        message = String("the canvas shader did not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

void apply_blend(Material::BlendMode mode) {
    switch (mode) {
        case Material::BLEND_ADD:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
            break;
        case Material::BLEND_SUB:
            glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_SRC_ALPHA, GL_ONE);
            break;
        case Material::BLEND_MUL:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_DST_ALPHA, GL_ZERO);
            break;
        case Material::BLEND_PREMULT_ALPHA:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Material::BLEND_MIX:
        default:
            glBlendEquation(GL_FUNC_ADD);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

int sampler_index(Texture2D::Filter f) {
    switch (f) {
        case Texture2D::FILTER_NEAREST:
            return 0;
        case Texture2D::FILTER_NEAREST_MIPMAP:
            return 2;
        case Texture2D::FILTER_LINEAR_MIPMAP:
            return 3;
        default:
            return 1;
    }
}

}  // namespace

GLCanvasBackend::GLCanvasBackend() = default;

GLCanvasBackend::~GLCanvasBackend() {
    ImageTexture::texture_freed_hook() = nullptr;
    for (auto& [id, t] : _textures) glDeleteTextures(1, &t.id);
    if (_white) glDeleteTextures(1, &_white);
    if (_samplers[0]) glDeleteSamplers(4, _samplers);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_program) glDeleteProgram(_program);
}

Error GLCanvasBackend::init(String& message) {
    GLuint vs = compile(GL_VERTEX_SHADER, VERTEX_SHADER, message);
    if (!vs) return ERR_COMPILATION_FAILED;
    GLuint fs = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER, message);
    if (!fs) {
        glDeleteShader(vs);
        return ERR_COMPILATION_FAILED;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(prog, sizeof log - 1, nullptr, log);
        message = String("the canvas shader did not link: ") + log;
        glDeleteProgram(prog);
        return ERR_LINK_FAILED;
    }
    _program = prog;
    glUseProgram(_program);
    _u_screen = glGetUniformLocation(_program, "u_screen");
    for (int i = 0; i < CanvasBatch::MAX_TEXTURE_SLOTS; ++i) {
        String name = "u_textures[" + std::to_string(i) + "]";
        glUniform1i(glGetUniformLocation(_program, name.c_str()), i);
    }

    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    const GLsizei stride = sizeof(BatchVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(BatchVertex, slot)));

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    glGenSamplers(4, _samplers);
    const GLint mins[4] = {GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    const GLint mags[4] = {GL_NEAREST, GL_LINEAR, GL_NEAREST, GL_LINEAR};
    for (int i = 0; i < 4; ++i) {
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MIN_FILTER, mins[i]);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_MAG_FILTER, mags[i]);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(_samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ImageTexture::texture_freed_hook() = [this](uint64_t id) { _release(id); };
    return OK;
}

void GLCanvasBackend::_release(uint64_t texture_id) {
    auto it = _textures.find(texture_id);
    if (it == _textures.end()) return;
    glDeleteTextures(1, &it->second.id);
    _textures.erase(it);
}

unsigned int GLCanvasBackend::_texture_for(const ImageTexture* texture, bool mipmaps) {
    if (!texture || !texture->get_image() || texture->get_image()->is_empty()) return _white;
    GpuTexture& t = _textures[texture->get_texture_id()];
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    if (t.version != texture->get_version()) {
        const Image& img = *texture->get_image();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.get_width(), img.get_height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, img.get_data().data());
        t.version = texture->get_version();
        t.has_mipmaps = false;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // Mipmaps only for textures drawn with a mipmap filter; the glyph pages change too often to pay for them.
    if (mipmaps && !t.has_mipmaps) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
        t.has_mipmaps = true;
    }
    return t.id;
}

void GLCanvasBackend::render(const CanvasBatcher& batches, int width, int height, Color clear) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    _last_draw_calls = 0;
    const auto& verts = batches.get_vertices();
    const auto& idx = batches.get_indices();
    if (verts.empty() || idx.empty()) return;
    glUseProgram(_program);
    glUniform2f(_u_screen, static_cast<float>(width), static_cast<float>(height));
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    size_t vbytes = verts.size() * sizeof(BatchVertex), ibytes = idx.size() * sizeof(uint32_t);
    // Orphaning the buffers lets the driver hand out fresh memory instead of waiting on last frame's draw.
    if (vbytes > _vbo_capacity) _vbo_capacity = vbytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vbo_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), verts.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    if (ibytes > _ibo_capacity) _ibo_capacity = ibytes * 2;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_ibo_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), idx.data());
    glEnable(GL_BLEND);
    // Gap: a batch whose material carries its own shader switches program here once ShaderMaterial exists
    // (the materials work); every material now draws with the canvas shader and differs only in blend.
    for (const CanvasBatch& b : batches.get_batches()) {
        if (b.index_count == 0) continue;
        apply_blend(b.blend);
        for (int i = 0; i < CanvasBatch::MAX_TEXTURE_SLOTS; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            Texture2D::Filter f = i < b.texture_count ? b.filters[i] : Texture2D::FILTER_LINEAR;
            bool mip = f == Texture2D::FILTER_LINEAR_MIPMAP || f == Texture2D::FILTER_NEAREST_MIPMAP;
            GLuint id = i < b.texture_count ? _texture_for(b.textures[i], mip) : _white;
            glBindTexture(GL_TEXTURE_2D, id);
            glBindSampler(i, _samplers[id == _white ? 0 : sampler_index(f)]);
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.first_index) * sizeof(uint32_t)));
        ++_last_draw_calls;
    }
    glActiveTexture(GL_TEXTURE0);
}

std::shared_ptr<Image> GLCanvasBackend::read_pixels(int width, int height) const {
    auto img = std::make_shared<Image>(width, height);
    if (img->is_empty()) return img;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img->data().data());
    img->flip_y();
    return img;
}
