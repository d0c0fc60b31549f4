#pragma once

#include <memory>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/variant.h"
#include "engine/io/resource.h"

// A canvas shader of ours: GLSL that defines `void fragment()`, loaded by logical path
// ("assets/shaders/hit_flash" is assets/shaders/hit_flash.glsl). It declares its parameters as uniforms
// with optional defaults (`uniform float amount = 0.0;`), and reads and writes these built-ins:
//   COLOR (in: texel times MODULATE; out: the pixel), UV, TEXTURE (the item's texture), MODULATE (the
//   item's tint), TIME (seconds), SCREEN_SIZE, SCREEN_UV, SCREEN_PIXEL_SIZE, and SCREEN_TEXTURE (a copy
//   of what was drawn beneath the item; reading it makes the renderer take that copy).
class Shader : public Resource {
    QCLASS(Shader, Resource)
public:
    enum UniformType { TYPE_FLOAT, TYPE_INT, TYPE_BOOL, TYPE_VEC2, TYPE_VEC3, TYPE_VEC4, TYPE_SAMPLER2D };
    struct Uniform {
        String name;
        UniformType type = TYPE_FLOAT;
        // float, int, bool, Vector2, or Color for vec3 (alpha unused) and vec4; nil for samplers.
        Variant default_value;
    };

    // Reads the uniform declarations; a malformed default is an error naming the line.
    [[nodiscard]] Error set_code(const String& code, String& message);
    const String& get_code() const { return _code; }
    // The code with uniform defaults removed, as the GPU compiles it.
    const String& get_compiled_code() const { return _compiled; }
    const std::vector<Uniform>& get_uniforms() const { return _uniforms; }
    const Uniform* find_uniform(const String& name) const;
    bool reads_screen() const { return _reads_screen; }
    // Changes with every set_code, so the backend knows to compile again.
    uint64_t get_version() const { return _version; }

    // Whether a value can be stored in a uniform of this type (numbers convert between the number kinds).
    static bool accepts(UniformType type, const Variant& value);
    static Variant convert(UniformType type, const Variant& value);

    static std::shared_ptr<Shader> load_from_file(const String& file, Error& error);
    // Missing shaders draw as if there were none.
    static std::shared_ptr<Shader> make_placeholder();

private:
    String _code;
    String _compiled;
    std::vector<Uniform> _uniforms;
    bool _reads_screen = false;
    uint64_t _version = 0;
};
