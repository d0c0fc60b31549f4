/*
 * Draws a frame's batches with OpenGL and keeps the GPU copies of textures and the programs linked
 * for shaders. init() has to succeed before render() is used. render() first has the light pass
 * make the light buffers, then clears the window, uploads all vertices and indices at once and
 * issues one draw call per non-empty batch, choosing its blend, program and textures.
 * _texture_for() and _program_for() fill their caches on first use, keyed by texture id and shader
 * version; a texture leaves when the freed hook calls _release(), while programs stay until the
 * destructor.
 */
#include "engine/render/gl_canvas_backend.h"

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/render/gl_light_pass.h"
#include "engine/render/gl_program.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader_material.h"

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

// The light pass, shared by the canvas shader and ours: the pixel times the light buffer (ambient plus
// the lights that reach the batch's light mask); light-only keeps just what the lights add.
#define LIGHTING                                                             \
    "vec4 apply_light(vec4 c) {\n"                                           \
    "    if (u_light_mode == 0) return c;\n"                                 \
    "    vec3 l = texture(u_light, gl_FragCoord.xy / u_screen).rgb;\n"       \
    "    if (u_light_mode == 2) {\n"                                         \
    "        vec3 extra = max(l - u_ambient, vec3(0.0));\n"                  \
    "        c.a *= clamp(max(extra.r, max(extra.g, extra.b)), 0.0, 1.0);\n" \
    "    }\n"                                                                \
    "    c.rgb *= l;\n"                                                      \
    "    return c;\n"                                                        \
    "}\n"

// Sampler arrays may only be indexed by constants here, hence the switch.
const char* FRAGMENT_SHADER = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
flat in int v_light_mask;
uniform sampler2D u_textures[15];
uniform sampler2D u_light;
uniform vec2 u_screen;
uniform vec3 u_ambient;
uniform int u_light_mode;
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
    default: return texture(u_textures[14], uv);
    }
}
)" LIGHTING R"(
void main() {
    frag_color = apply_light(texel(v_slot, v_uv) * v_color);
}
)";

// Each case sets the equation, because blend state lasts from batch to batch and BLEND_SUB changes
// it. For a source of 0.6 with alpha 0.5 over 0.5, add gives 0.8, subtract 0.2 and mix 0.55.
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
            // Alpha takes GL_ONE where colour takes GL_SRC_ALPHA: half-transparent over opaque
            // gives 0.5 + 1 * 0.5 = 1, whereas GL_SRC_ALPHA would leave 0.25 + 0.5 = 0.75 in the
            // target.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

// What our shaders see around their own code: the built-ins and the light pass. Their `fragment()` runs
// between reading the texel and writing the pixel.
const char* USER_PRELUDE = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
flat in int v_slot;
flat in int v_light_mask;
uniform sampler2D TEXTURE;
uniform sampler2D SCREEN_TEXTURE;
uniform sampler2D u_light;
uniform vec2 u_screen;
uniform vec3 u_ambient;
uniform int u_light_mode;
uniform float TIME;
out vec4 frag_color;
vec4 COLOR;
vec4 MODULATE;
vec2 UV;
vec2 SCREEN_UV;
vec2 SCREEN_SIZE;
vec2 SCREEN_PIXEL_SIZE;
)" LIGHTING "#line 1\n";

// fragment() finds COLOR filled with the texel times the item's colour and may change it; the
// light is applied to what it leaves. SCREEN_UV flips y because gl_FragCoord counts from the
// bottom: in a window 720 pixels high the lowest row, at 0.5, gets 719.5 / 720.
const char* USER_MAIN = R"(
void main() {
    UV = v_uv;
    MODULATE = v_color;
    SCREEN_SIZE = u_screen;
    SCREEN_PIXEL_SIZE = 1.0 / u_screen;
    // Top-left at 0, as the screen copy is laid out.
    SCREEN_UV = vec2(gl_FragCoord.x, u_screen.y - gl_FragCoord.y) / u_screen;
    COLOR = texture(TEXTURE, UV) * v_color;
    fragment();
    frag_color = apply_light(COLOR);
}
)";

// Texture units of our shaders: the item's texture, the screen copy, then sampler parameters; the light
// buffer keeps the last unit, as in the canvas shader.
constexpr int UNIT_TEXTURE = 0;
constexpr int UNIT_SCREEN = 1;
constexpr int UNIT_FIRST_PARAMETER = 2;
// One past the canvas shader's slots. With the 15 samplers of its array this is unit 15, the last
// of the 16 that OpenGL 3.3 guarantees to a fragment shader.
constexpr int UNIT_LIGHT = CanvasBatch::MAX_TEXTURE_SLOTS;

// The result indexes _samplers, so it must follow the order of mins and mags in init().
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

GLCanvasBackend::GLCanvasBackend() : _started(std::chrono::steady_clock::now()) {}

GLCanvasBackend::~GLCanvasBackend() {
    // The hook holds this object's address, so it is cleared first; a texture freed later would
    // otherwise call into a destroyed backend. The deletes below need the GL context to be current
    // still.
    ImageTexture::texture_freed_hook() = nullptr;
    for (auto& [id, t] : _textures) glDeleteTextures(1, &t.id);
    for (auto& [v, p] : _user_programs)
        if (p.id) glDeleteProgram(p.id);
    if (_screen_fbo) glDeleteFramebuffers(1, &_screen_fbo);
    if (_screen_texture) glDeleteTextures(1, &_screen_texture);
    if (_white) glDeleteTextures(1, &_white);
    if (_samplers[0]) glDeleteSamplers(4, _samplers);
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_ibo) glDeleteBuffers(1, &_ibo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_program) glDeleteProgram(_program);
}

// Needs a current GL context. The program stays in a local until the light pass is ready too, so a
// failed init() leaves _program unset and the destructor does not delete it a second time.
Error GLCanvasBackend::init(String& message) {
    GLuint prog = gl_link_program(VERTEX_SHADER, FRAGMENT_SHADER, "the canvas shader", message);
    if (!prog) return ERR_COMPILATION_FAILED;
    _lights = std::make_unique<GLLightPass>();
    if (!_lights->init(message)) {
        glDeleteProgram(prog);
        return ERR_COMPILATION_FAILED;
    }
    _program = prog;
    // glUniform calls act on the program in use, hence this before the units are set. A program
    // remembers its sampler units, so setting them once is enough.
    glUseProgram(_program);
    _u_screen = glGetUniformLocation(_program, "u_screen");
    _u_light_mode = glGetUniformLocation(_program, "u_light_mode");
    _u_ambient = glGetUniformLocation(_program, "u_ambient");
    glUniform1i(glGetUniformLocation(_program, "u_light"), UNIT_LIGHT);
    for (int i = 0; i < CanvasBatch::MAX_TEXTURE_SLOTS; ++i) {
        String name = "u_textures[" + std::to_string(i) + "]";
        glUniform1i(glGetUniformLocation(_program, name.c_str()), i);
    }
    glGenVertexArrays(1, &_vao);
    // The vertex array records the attribute layout and the index buffer binding, so it has to be
    // bound before either is set.
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    const GLsizei stride = sizeof(BatchVertex);
    // Each attribute reads consecutive floats starting at the member it names, so BatchVertex must
    // keep the position pair, the uv pair, the four colour values, and the slot with its light
    // mask, each group side by side.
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

    // Used wherever there is no texture: sampling it gives 1, so the vertex colour comes through
    // unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    // Sampler objects override the filter stored in a texture, so one texture can be drawn nearest
    // in one batch and linear in another without being changed.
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

// Gives the GL texture for an image, creating it on first use and uploading again when the version
// differs. It binds to whichever unit is active, so the caller selects the unit beforehand; the
// white fallback returns without binding, so the caller also binds the result itself.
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
        // A new level 0 makes the smaller levels stale, so they are marked missing and the texture
        // is limited to level 0 until they are built again.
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

// A new shader version is linked anew, and the old version's program stays in the map. A failure
// is stored as well: later frames get nullptr straight away instead of linking again.
const GLCanvasBackend::UserProgram* GLCanvasBackend::_program_for(const Shader& shader) {
    UserProgram& p = _user_programs[shader.get_version()];
    if (p.id || p.failed) return p.failed ? nullptr : &p;
    String fragment = String(USER_PRELUDE) + shader.get_compiled_code() + USER_MAIN;
    String what = "shader " + (shader.get_path().empty() ? String("(made in code)") : shader.get_path());
    String message;
    p.id = gl_link_program(VERTEX_SHADER, fragment.c_str(), what, message);
    if (!p.id) {
        // Reported once; the items using it draw plain and unshaded from here on.
        p.failed = true;
        Log::warning_once("shader-compile:" + std::to_string(shader.get_version()), message);
        return nullptr;
    }
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "TEXTURE"), UNIT_TEXTURE);
    glUniform1i(glGetUniformLocation(p.id, "SCREEN_TEXTURE"), UNIT_SCREEN);
    glUniform1i(glGetUniformLocation(p.id, "u_light"), UNIT_LIGHT);
    p.u_screen = glGetUniformLocation(p.id, "u_screen");
    p.u_time = glGetUniformLocation(p.id, "TIME");
    p.u_light_mode = glGetUniformLocation(p.id, "u_light_mode");
    p.u_ambient = glGetUniformLocation(p.id, "u_ambient");
    // Kept in the order of get_uniforms(), since _set_parameters() pairs the two lists by index. A
    // uniform the linker dropped as unused gets -1.
    for (const Shader::Uniform& u : shader.get_uniforms())
        p.parameters.push_back(glGetUniformLocation(p.id, u.name.c_str()));
    return &p;
}

void GLCanvasBackend::_set_parameters(const ShaderMaterial& material, const UserProgram& p) {
    const auto& uniforms = material.get_shader()->get_uniforms();
    int unit = UNIT_FIRST_PARAMETER;
    for (size_t i = 0; i < uniforms.size() && i < p.parameters.size(); ++i) {
        const Shader::Uniform& u = uniforms[i];
        int loc = p.parameters[i];
        if (u.type == Shader::TYPE_SAMPLER2D) {
            // Parameters have the units from 2 up to the one before UNIT_LIGHT. A sampler beyond
            // those is left out, so it cannot take the light buffer's place.
            if (unit >= UNIT_LIGHT) continue;
            std::shared_ptr<Texture2D> tex = material.get_shader_texture(u.name);
            // A parameter's texture samples as its own filter asks, mipmaps included.
            const Texture2D::Filter f = tex ? tex->get_filter() : Texture2D::FILTER_LINEAR;
            const bool mip = f == Texture2D::FILTER_LINEAR_MIPMAP || f == Texture2D::FILTER_NEAREST_MIPMAP;
            glActiveTexture(GL_TEXTURE0 + unit);
            const GLuint id = _texture_for(tex ? tex->get_base() : nullptr, mip);
            glBindTexture(GL_TEXTURE_2D, id);
            glBindSampler(unit, _samplers[id == _white ? 0 : sampler_index(f)]);
            glUniform1i(loc, unit++);
            continue;
        }
        if (loc < 0) continue;
        Variant v = material.get_shader_parameter(u.name);
        switch (u.type) {
            case Shader::TYPE_FLOAT:
                glUniform1f(loc, static_cast<float>(v.to_float()));
                break;
            case Shader::TYPE_INT:
            case Shader::TYPE_BOOL:
                glUniform1i(loc, u.type == Shader::TYPE_BOOL ? (v.to_bool() ? 1 : 0)
                                                             : static_cast<int>(v.to_float()));
                break;
            case Shader::TYPE_VEC2:
                // A variant holding another type sets nothing, and the uniform keeps what it held.
                // The same goes for vec3 and vec4, which both read a Color.
                if (const Vector2* w = v.get_if<Vector2>()) glUniform2f(loc, w->x, w->y);
                break;
            case Shader::TYPE_VEC3:
                if (const Color* c = v.get_if<Color>()) glUniform3f(loc, c->r, c->g, c->b);
                break;
            case Shader::TYPE_VEC4:
                if (const Color* c = v.get_if<Color>()) glUniform4f(loc, c->r, c->g, c->b, c->a);
                break;
            default:
                break;
        }
    }
}

// Copies what has been drawn so far into _screen_texture, because a shader cannot sample the
// window it is drawing to. Storage is allocated again only when the size changes. In the blit the
// target's y runs from height to 0, so the window's bottom row lands in the copy's last row.
void GLCanvasBackend::_copy_screen(int width, int height) {
    if (!_screen_texture || _screen_width != width || _screen_height != height) {
        if (!_screen_texture) glGenTextures(1, &_screen_texture);
        glBindTexture(GL_TEXTURE_2D, _screen_texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        if (!_screen_fbo) glGenFramebuffers(1, &_screen_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _screen_fbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _screen_texture, 0);
        _screen_width = width;
        _screen_height = height;
    }
    // Turned upside down on the way, so the copy's first row is the screen's top, as SCREEN_UV counts.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _screen_fbo);
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A batch's lighting field is an index into this frame's lighting list; a negative or too large
// one means the batch is drawn unlit. Framebuffer 0 is left bound at the end, which is what
// read_pixels() then reads.
void GLCanvasBackend::render(const CanvasBatcher& batches, int width, int height, Color clear,
                             const std::vector<CanvasLighting>& lighting) {
    _last_draw_calls = 0;
    const auto& verts = batches.get_vertices();
    const auto& idx = batches.get_indices();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    // The light buffers come first: drawing them changes the target, which the canvas must not see.
    std::vector<GLuint> light_of(batches.get_batches().size(), 0);
    _lights->begin_frame(width, height);
    auto texture_of = [this](const ImageTexture* t) { return _texture_for(t, false); };
    for (size_t i = 0; i < light_of.size(); ++i) {
        const CanvasBatch& b = batches.get_batches()[i];
        if (b.index_count == 0 || b.lighting < 0 || b.lighting >= static_cast<int>(lighting.size())) continue;
        light_of[i] = _lights->buffer_for(b.lighting, lighting[b.lighting], b.light_mask, texture_of);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glClearColor(clear.r, clear.g, clear.b, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    // The return comes after the clear, so a frame without items still shows the clear colour.
    if (verts.empty() || idx.empty()) return;
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Capacity only grows, and to double the need: 60,000 bytes reserve 120,000, and a later frame
    // of 100,000 keeps that size.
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
    float seconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - _started).count();
    for (size_t bi = 0; bi < batches.get_batches().size(); ++bi) {
        const CanvasBatch& b = batches.get_batches()[bi];
        if (b.index_count == 0) continue;
        // 0 is unlit, 1 multiplies by the light buffer, 2 also scales alpha by what the lights
        // add: with an ambient of 0.2 and a buffer value of 0.7 the extra is 0.5, so alpha is
        // halved.
        int light_mode = 0;
        Color ambient(1, 1, 1, 1);
        if (light_of[bi]) {
            light_mode = b.light_mode == Material::LIGHT_MODE_LIGHT_ONLY ? 2 : 1;
            ambient = lighting[b.lighting].ambient;
            glActiveTexture(GL_TEXTURE0 + UNIT_LIGHT);
            glBindTexture(GL_TEXTURE_2D, light_of[bi]);
            glBindSampler(UNIT_LIGHT, _samplers[0]);
        }
        const auto* sm =
            b.material && b.material->has_shader() ? static_cast<const ShaderMaterial*>(b.material) : nullptr;
        const UserProgram* user = sm ? _program_for(*sm->get_shader()) : nullptr;
        if (sm && !user) light_mode = 0;
        apply_blend(b.blend);
        if (user) {
            // Copied for each such batch, so its shader sees the batches drawn before it in this
            // frame.
            if (sm->get_shader()->reads_screen()) {
                _copy_screen(width, height);
                glActiveTexture(GL_TEXTURE0 + UNIT_SCREEN);
                glBindTexture(GL_TEXTURE_2D, _screen_texture);
                glBindSampler(UNIT_SCREEN, _samplers[1]);
            }
            glUseProgram(user->id);
            glUniform2f(user->u_screen, static_cast<float>(width), static_cast<float>(height));
            glUniform1f(user->u_time, seconds);
            glUniform1i(user->u_light_mode, light_mode);
            glUniform3f(user->u_ambient, ambient.r, ambient.g, ambient.b);
            _set_parameters(*sm, *user);
        } else {
            glUseProgram(_program);
            glUniform2f(_u_screen, static_cast<float>(width), static_cast<float>(height));
            glUniform1i(_u_light_mode, light_mode);
            glUniform3f(_u_ambient, ambient.r, ambient.g, ambient.b);
        }
        // A shader batch has one item texture, in unit 0; the units after it hold the screen copy
        // and the parameters set above. The canvas program gets all its slots bound, the unused
        // ones to white, so nothing an earlier batch bound is left in them.
        int units = user ? 1 : CanvasBatch::MAX_TEXTURE_SLOTS;
        for (int i = 0; i < units; ++i) {
            glActiveTexture(GL_TEXTURE0 + i);
            Texture2D::Filter f = i < b.texture_count ? b.filters[i] : Texture2D::FILTER_LINEAR;
            bool mip = f == Texture2D::FILTER_LINEAR_MIPMAP || f == Texture2D::FILTER_NEAREST_MIPMAP;
            GLuint id = i < b.texture_count ? _texture_for(b.textures[i], mip) : _white;
            glBindTexture(GL_TEXTURE_2D, id);
            glBindSampler(i, _samplers[id == _white ? 0 : sampler_index(f)]);
        }
        // With an index buffer bound, the last argument is a byte offset: a first_index of 6
        // starts at byte 24.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.first_index) * sizeof(uint32_t)));
        ++_last_draw_calls;
    }
    // Leaves unit 0 active, because _texture_for() binds to the active unit when the next frame's
    // light pass asks for textures.
    glActiveTexture(GL_TEXTURE0);
}

// Call it after render() and before the buffers are swapped, since a swap leaves the back buffer's
// content undefined. An empty image returns before any GL call. GL delivers the bottom row first,
// hence the flip.
std::shared_ptr<Image> GLCanvasBackend::read_pixels(int width, int height) const {
    auto img = std::make_shared<Image>(width, height);
    if (img->is_empty()) return img;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img->data().data());
    img->flip_y();
    return img;
}
