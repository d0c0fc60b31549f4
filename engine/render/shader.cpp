/*
 * Turns shader source into a list of typed uniforms with defaults, plus a second text with those
 * defaults stripped. set_code scans for declarations, read_declaration splits one into type, name
 * and default text, and parse_default turns that text into a Variant. accepts and convert are the
 * pair other code uses to check a value against a uniform's type and then bring it to the stored
 * form.
 */
#include "engine/render/shader.h"

#include <atomic>
#include <cctype>
#include <map>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/vector2.h"
#include "engine/io/resource_loader.h"

QCLASS_IMPL(Shader)

namespace {

// Commas, spaces and tabs all separate numbers, so "1, 2" and "1 2" both give {1, 2}. Empty text
// succeeds with no numbers, which is why callers check the count.
bool parse_numbers(const String& text, std::vector<float>& out) {
    out.clear();
    const char* p = text.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        float f = std::strtof(p, &end);
        // strtof consumed nothing, so this is not a number; going on would loop forever on the
        // same character.
        if (end == p) return false;
        out.push_back(f);
        p = end;
    }
    return true;
}

// A default as GLSL writes it: a number, true/false, or vecN(...) with one or N parts.
bool parse_default(Shader::UniformType type, String text, Variant& out) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = text.find_first_not_of(" \t");
    // A blank default, as in `= ;`, is refused.
    if (start == String::npos) return false;
    text = text.substr(start);
    std::vector<float> n;
    switch (type) {
        case Shader::TYPE_BOOL:
            if (text == "true" || text == "false") {
                out = text == "true";
                return true;
            }
            return false;
        case Shader::TYPE_FLOAT:
        case Shader::TYPE_INT:
            if (!parse_numbers(text, n) || n.size() != 1) return false;
            // An int default is read as a float and truncated: "2.7" gives 2.
            out = type == Shader::TYPE_INT ? Variant(static_cast<int64_t>(n[0]))
                                           : Variant(static_cast<double>(n[0]));
            return true;
        case Shader::TYPE_VEC2:
        case Shader::TYPE_VEC3:
        case Shader::TYPE_VEC4: {
            int want = type == Shader::TYPE_VEC2 ? 2 : type == Shader::TYPE_VEC3 ? 3 : 4;
            String prefix = "vec" + std::to_string(want) + "(";
            if (text.rfind(prefix, 0) != 0 || text.back() != ')') return false;
            // Only the text between the brackets is parsed: "vec2(1.0, 2.0)" passes on "1.0, 2.0".
            if (!parse_numbers(text.substr(prefix.size(), text.size() - prefix.size() - 1), n)) return false;
            // One part fills all components, as in GLSL: vec3(0.5) becomes {0.5, 0.5, 0.5}. Two
            // parts for a vec3 fail the count below.
            if (n.size() == 1) n.assign(want, n[0]);
            if (static_cast<int>(n.size()) != want) return false;
            if (want == 2)
                out = Vector2(n[0], n[1]);
            else
                out = Color(n[0], n[1], n[2], want == 4 ? n[3] : 1.0f);
            return true;
        }
        default:
            return false;
    }
}

// The value of a uniform declared without a default. Samplers get nil.
Variant zero_of(Shader::UniformType type) {
    switch (type) {
        case Shader::TYPE_FLOAT:
            return 0.0;
        case Shader::TYPE_INT:
            return int64_t(0);
        case Shader::TYPE_BOOL:
            return false;
        case Shader::TYPE_VEC2:
            return Vector2();
        case Shader::TYPE_VEC3:
            return Color(0, 0, 0, 1);
        case Shader::TYPE_VEC4:
            return Color(0, 0, 0, 0);
        default:
            return Variant();
    }
}

}  // namespace

namespace {

bool is_word(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One `uniform <type> <name> [= <default>];` found at `at`; false when the text there is none of ours.
struct Declaration {
    size_t begin = 0, end = 0;  // the whole declaration, `;` included
    String type, name, value;
    bool has_value = false;
};

// Works on a local position and reports success only once the closing `;` is found. Arrays such as
// `uniform float a[3];` fail here, because `[` follows the name.
bool read_declaration(const String& code, size_t at, Declaration& d) {
    auto skip_space = [&](size_t i) {
        while (i < code.size() && std::isspace(static_cast<unsigned char>(code[i]))) ++i;
        return i;
    };
    auto read_word = [&](size_t& i, String& out) {
        size_t start = i;
        while (i < code.size() && is_word(code[i])) ++i;
        out = code.substr(start, i - start);
        return !out.empty();
    };
    d.begin = at;
    size_t i = at + 7;  // past "uniform"
    // Whitespace must follow, so a longer word such as "uniforms" is not taken for the keyword.
    if (i >= code.size() || !std::isspace(static_cast<unsigned char>(code[i]))) return false;
    i = skip_space(i);
    if (!read_word(i, d.type)) return false;
    i = skip_space(i);
    if (!read_word(i, d.name) || std::isdigit(static_cast<unsigned char>(d.name[0]))) return false;
    i = skip_space(i);
    if (i < code.size() && code[i] == '=') {
        // The default is everything up to the next `;`, untrimmed; parse_default strips the
        // spaces.
        size_t semi = code.find(';', i);
        if (semi == String::npos) return false;
        d.value = code.substr(i + 1, semi - i - 1);
        d.has_value = true;
        i = semi;
    }
    if (i >= code.size() || code[i] != ';') return false;
    d.end = i + 1;
    return true;
}

}  // namespace

// Builds everything in locals and assigns the members only after the loop, so a bad default leaves
// the shader's earlier code, uniforms and version as they were.
Error Shader::set_code(const String& code, String& message) {
    static const std::map<String, UniformType> kinds = {
        {"float", TYPE_FLOAT}, {"int", TYPE_INT},   {"bool", TYPE_BOOL},          {"vec2", TYPE_VEC2},
        {"vec3", TYPE_VEC3},   {"vec4", TYPE_VEC4}, {"sampler2D", TYPE_SAMPLER2D}};
    std::vector<Uniform> found;
    String compiled;
    size_t copied = 0;
    for (size_t at = code.find("uniform"); at != String::npos; at = code.find("uniform", at + 1)) {
        // The match is the tail of a longer word, such as "my_uniform".
        if (at > 0 && is_word(code[at - 1])) continue;
        Declaration d;
        if (!read_declaration(code, at, d)) continue;
        auto kind = kinds.find(d.type);
        // A type outside the table, such as mat4, is not listed as a uniform, and its text reaches
        // the compiled code unchanged.
        if (kind == kinds.end()) continue;
        Uniform u;
        u.type = kind->second;
        u.name = d.name;
        u.default_value = zero_of(u.type);
        // A sampler with any default is an error. For other types a successful parse replaces the
        // zero set above.
        if (d.has_value && (u.type == TYPE_SAMPLER2D || !parse_default(u.type, d.value, u.default_value))) {
            message = "the default of uniform " + u.name + " cannot be read: " + d.value;
            return ERR_PARSE_ERROR;
        }
        // `copied` marks how far the source has been carried over. The text before the declaration
        // goes in as it is, then the declaration without its default: `uniform float amount =
        // 0.5;` becomes `uniform float amount;`.
        compiled += code.substr(copied, d.begin - copied);
        compiled += "uniform " + d.type + " " + u.name + ";";
        copied = d.end;
        // The loop searches from at + 1, so this resumes exactly after the `;`.
        at = d.end - 1;
        found.push_back(std::move(u));
    }
    compiled += code.substr(copied);
    _code = code;
    _compiled = std::move(compiled);
    _uniforms = std::move(found);
    _reads_screen = code.find("SCREEN_TEXTURE") != String::npos;
    // One counter serves all shaders, so two shaders never share a version after set_code. Version
    // 0 means no code was ever set.
    static std::atomic<uint64_t> next_version{1};
    _version = next_version++;
    return OK;
}

// The pointer leads into _uniforms, so it is good only until the next successful set_code. Null
// when the name is not declared.
const Shader::Uniform* Shader::find_uniform(const String& name) const {
    for (const Uniform& u : _uniforms)
        if (u.name == name) return &u;
    return nullptr;
}

// Samplers fall to the default and take no value here; ShaderMaterial keeps their textures
// separately.
bool Shader::accepts(UniformType type, const Variant& value) {
    switch (type) {
        case TYPE_FLOAT:
        case TYPE_INT:
            return value.is_num();
        case TYPE_BOOL:
            return value.get_type() == Variant::BOOL || value.is_num();
        case TYPE_VEC2:
            return value.get_type() == Variant::VECTOR2;
        case TYPE_VEC3:
        case TYPE_VEC4:
            return value.get_type() == Variant::COLOR;
        default:
            return false;
    }
}

Variant Shader::convert(UniformType type, const Variant& value) {
    switch (type) {
        case TYPE_FLOAT:
            return value.to_float();
        case TYPE_INT:
            return static_cast<int64_t>(value.to_float());
        case TYPE_BOOL:
            return value.get_type() == Variant::BOOL ? value : Variant(value.to_float() != 0.0);
        default:
            return value;
    }
}

// Null on failure, with `error` telling whether reading or parsing failed; parse messages go to
// the log.
std::shared_ptr<Shader> Shader::load_from_file(const String& file, Error& error) {
    std::vector<uint8_t> bytes;
    error = ResourceLoader::read_file(file, bytes);
    if (error != OK) return nullptr;
    auto shader = std::make_shared<Shader>();
    String message;
    error = shader->set_code(String(bytes.begin(), bytes.end()), message);
    if (error != OK) {
        Log::warning("shader " + file + ": " + message);
        return nullptr;
    }
    return shader;
}

// Its compiled code is empty, which makes ShaderMaterial::has_shader() return false.
std::shared_ptr<Shader> Shader::make_placeholder() {
    return std::make_shared<Shader>();
}
