#pragma once

#include <map>
#include <memory>

#include "engine/render/material.h"
#include "engine/render/shader.h"
#include "engine/render/texture2d.h"

// A material drawn by a shader of ours, with its parameters by name. Items that need their own values
// (each spider's hit flash) take a duplicate; the shader itself stays shared.
class ShaderMaterial : public Material {
    QCLASS(ShaderMaterial, Material)
public:
    ShaderMaterial() = default;
    explicit ShaderMaterial(std::shared_ptr<Shader> shader) { set_shader(std::move(shader)); }
    // Loads the shader by logical path ("assets/shaders/hit_flash").
    static std::shared_ptr<ShaderMaterial> load(const String& logical_path);

    std::shared_ptr<Shader> get_shader() const { return _shader; }
    bool has_shader() const override { return _shader && !_shader->get_compiled_code().empty(); }
    // Values set before keep theirs where the new shader has a parameter of that name and kind.
    void set_shader(std::shared_ptr<Shader> shader);

    // Refused, with a warning, for a name the shader does not declare or a value of the wrong kind.
    bool set_shader_parameter(const String& name, const Variant& value);
    // The value set, else the shader's default; nil for an unknown name.
    Variant get_shader_parameter(const String& name) const;
    bool set_shader_texture(const String& name, std::shared_ptr<Texture2D> texture);
    std::shared_ptr<Texture2D> get_shader_texture(const String& name) const;

    // An independent copy: same shader, same values now, its own values from here on.
    std::shared_ptr<ShaderMaterial> duplicate() const;

    // The "shader_parameter/<name>" paths tweens and property paths use.
    static constexpr const char* PARAMETER_PREFIX = "shader_parameter/";
    bool get_path(const String& path, Variant& out) const;
    bool set_path(const String& path, const Variant& value);

protected:
    std::shared_ptr<Material> _duplicate() const override { return duplicate(); }

private:
    std::shared_ptr<Shader> _shader;
    std::map<String, Variant> _values;
    std::map<String, std::shared_ptr<Texture2D>> _textures;
};
