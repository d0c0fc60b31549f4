/*
 * Keeps a material's parameter values and textures by name, checked against the uniforms its
 * shader declares. Values go through Shader::accepts and Shader::convert before they are stored,
 * and reads fall back to the shader's default. The path methods reach the same values through a
 * prefix, so the shader must be set before any parameter can be.
 */
#include "engine/render/shader_material.h"

#include "engine/core/log.h"
#include "engine/io/resource_loader.h"

QCLASS_IMPL(ShaderMaterial)

namespace {
// How a warning names the shader: its logical path, or that it was made in code.
String shader_name(const Shader* shader) {
    if (!shader) return "(none)";
    return shader->get_path().empty() ? String("(made in code)") : shader->get_path();
}
}  // namespace

std::shared_ptr<ShaderMaterial> ShaderMaterial::load(const String& logical_path) {
    return std::make_shared<ShaderMaterial>(ResourceLoader::load<Shader>(logical_path));
}

// Drops each stored value or texture that the new shader does not declare with a fitting type.
// With a null shader both maps end up empty.
void ShaderMaterial::set_shader(std::shared_ptr<Shader> shader) {
    _shader = std::move(shader);
    for (auto it = _values.begin(); it != _values.end();) {
        const Shader::Uniform* u = _shader ? _shader->find_uniform(it->first) : nullptr;
        // erase returns the next entry, so the iterator stays valid whether the entry is kept or
        // dropped.
        it = u && Shader::accepts(u->type, it->second) ? std::next(it) : _values.erase(it);
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        const Shader::Uniform* u = _shader ? _shader->find_uniform(it->first) : nullptr;
        it = u && u->type == Shader::TYPE_SAMPLER2D ? std::next(it) : _textures.erase(it);
    }
}

bool ShaderMaterial::set_shader_parameter(const String& name, const Variant& value) {
    const Shader::Uniform* u = _shader ? _shader->find_uniform(name) : nullptr;
    String where = shader_name(_shader.get());
    if (!u) {
        Log::warning_once("shader-param:" + where + ":" + name,
                          "shader " + where + " has no parameter " + name + "; the value is dropped");
        return false;
    }
    // Sampler names are refused here too, since accepts() takes no value for them; they go through
    // set_shader_texture.
    if (!Shader::accepts(u->type, value)) {
        Log::warning_once("shader-param-kind:" + where + ":" + name,
                          "shader " + where + " parameter " + name + " cannot take that kind of value");
        return false;
    }
    // Stored already converted, so 1 set on a float uniform is read back as a float.
    _values[name] = Shader::convert(u->type, value);
    return true;
}

Variant ShaderMaterial::get_shader_parameter(const String& name) const {
    auto it = _values.find(name);
    if (it != _values.end()) return it->second;
    const Shader::Uniform* u = _shader ? _shader->find_uniform(name) : nullptr;
    return u ? u->default_value : Variant();
}

// A null texture is stored like any other, and get_shader_texture then returns null just as for a
// name never set.
bool ShaderMaterial::set_shader_texture(const String& name, std::shared_ptr<Texture2D> texture) {
    const Shader::Uniform* u = _shader ? _shader->find_uniform(name) : nullptr;
    if (!u || u->type != Shader::TYPE_SAMPLER2D) {
        String where = shader_name(_shader.get());
        Log::warning_once(
            "shader-texture:" + where + ":" + name,
            "shader " + where + " has no texture parameter " + name + "; the texture is dropped");
        return false;
    }
    _textures[name] = std::move(texture);
    return true;
}

std::shared_ptr<Texture2D> ShaderMaterial::get_shader_texture(const String& name) const {
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : it->second;
}

// The maps are copied, so later sets stay apart, but the shader and the textures themselves are
// shared. Filtering is not needed because the values already fit this shader.
std::shared_ptr<ShaderMaterial> ShaderMaterial::duplicate() const {
    auto copy = std::make_shared<ShaderMaterial>();
    _copy_modes_to(*copy);
    copy->_shader = _shader;
    copy->_values = _values;
    copy->_textures = _textures;
    return copy;
}

// False means only that the path lacks the prefix. An unknown parameter still returns true, with
// nil in `out`.
bool ShaderMaterial::get_path(const String& path, Variant& out) const {
    if (path.rfind(PARAMETER_PREFIX, 0) != 0) return false;
    out = get_shader_parameter(path.substr(std::char_traits<char>::length(PARAMETER_PREFIX)));
    return true;
}

// Unlike get_path, false covers both a path without the prefix and a value that
// set_shader_parameter refused.
bool ShaderMaterial::set_path(const String& path, const Variant& value) {
    if (path.rfind(PARAMETER_PREFIX, 0) != 0) return false;
    return set_shader_parameter(path.substr(std::char_traits<char>::length(PARAMETER_PREFIX)), value);
}
