/*
 * Reads a theme from a JSON object, field by field, into a WorldTheme that starts with its
 * defaults. The properties bound in _bind decide which fields exist, and each property's type
 * picks the reader that checks the value. A field that is unknown or refused is logged and passed
 * over while the rest still apply, so a theme fails to load only when its file cannot be read or
 * is not a JSON object.
 */
#include "game/world/world_theme.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "engine/io/json.h"

QCLASS_IMPL(WorldTheme)

namespace {

// A theme file is a few lines written by hand.
constexpr size_t FILE_LIMIT = 64 * 1024;

// The span a number field may take, both ends included.
struct Range {
    const char* field;
    double least, most;
};
// The names must match those bound in _bind: a number field without a row here is accepted at any
// finite value.
constexpr Range RANGES[] = {{"overlay_strength", 0.0, 1.0},
                            {"smoke_opacity", 0.0, 1.0},
                            {"smoke_scale", 0.0002, 0.01},
                            {"nightmare_smoke", 1.0, 3.0},
                            {"fire_clearing", 0.0, 1.0}};

// Takes either case; -1 marks a character that is no hex digit, so it must be tested before the
// result is shifted in.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool fraction(const Variant& v, float& out) {
    if (!v.is_num()) return false;
    const double d = v.to_float();
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(d >= 0.0 && d <= 1.0)) return false;
    out = static_cast<float>(d);
    return true;
}

// "#rrggbb", fully opaque, or a list of three or four fractions.
bool read_colour(const Variant& v, Color& out) {
    if (const String* text = v.get_if<String>()) {
        if (text->size() != 7 || (*text)[0] != '#') return false;
        uint32_t rgb = 0;
        for (size_t i = 1; i < 7; ++i) {
            const int d = hex_digit((*text)[i]);
            if (d < 0) return false;
            // Each digit moves the earlier ones up four bits: "2a" gives 2, then 2 * 16 + 10 = 42.
            // Six digits fill 24 bits.
            rgb = rgb << 4 | static_cast<uint32_t>(d);
        }
        out = Color::hex_rgb(rgb);
        return true;
    }
    const Array* parts = v.get_if<Array>();
    if (!parts || parts->size() < 3 || parts->size() > 4) return false;
    // Filled apart from `out`, so a list that fails at its third part leaves the caller's colour
    // untouched. With three parts the alpha stays as Color's own default.
    Color c;
    if (!fraction((*parts)[0], c.r) || !fraction((*parts)[1], c.g) || !fraction((*parts)[2], c.b))
        return false;
    if (parts->size() == 4 && !fraction((*parts)[3], c.a)) return false;
    out = c;
    return true;
}

bool read_vector(const Variant& v, Vector2& out) {
    const Array* parts = v.get_if<Array>();
    if (!parts || parts->size() != 2 || !(*parts)[0].is_num() || !(*parts)[1].is_num()) return false;
    const Vector2 w(static_cast<float>((*parts)[0].to_float()), static_cast<float>((*parts)[1].to_float()));
    // Tested after the narrowing to float, so a number too large for a float, such as 1e300, is
    // refused as infinite.
    if (!w.is_finite()) return false;
    out = w;
    return true;
}

bool read_real(const String& field, const Variant& v, double& out) {
    if (!v.is_num()) return false;
    const double d = v.to_float();
    if (!std::isfinite(d)) return false;
    // For smoke_scale, 0.01 passes as the upper end and 0.02 is refused.
    for (const Range& r : RANGES)
        if (field == r.field && !(d >= r.least && d <= r.most)) return false;
    out = d;
    return true;
}

}  // namespace

// A property added here can be set from a theme file at once, under the name given. One that is
// neither a colour nor a vector is read as a number.
void WorldTheme::_bind(ClassInfo& info) {
    info.property("forest_color", &WorldTheme::forest_color);
    info.property("nightmare_color", &WorldTheme::nightmare_color);
    info.property("day_color", &WorldTheme::day_color);
    info.property("overlay_tint", &WorldTheme::overlay_tint);
    info.property("overlay_strength", &WorldTheme::overlay_strength);
    info.property("smoke_color", &WorldTheme::smoke_color);
    info.property("smoke_opacity", &WorldTheme::smoke_opacity);
    info.property("smoke_scale", &WorldTheme::smoke_scale);
    info.property("smoke_wind", &WorldTheme::smoke_wind);
    info.property("nightmare_smoke", &WorldTheme::nightmare_smoke);
    info.property("fire_clearing", &WorldTheme::fire_clearing);
    info.property("fog_color", &WorldTheme::fog_color);
    info.property("fog_edge_color", &WorldTheme::fog_edge_color);
    info.property("rain_color", &WorldTheme::rain_color);
}

// Fields that are absent keep the value the theme already has, so a file may name just the ones it
// changes.
void WorldTheme::read(const Dictionary& fields, const String& source) {
    for (int64_t i = 0; i < fields.size(); ++i) {
        const String field = fields.key_at(i).to_string();
        const Variant& value = fields.value_at(i);
        const PropertyInfo* property = get_class_info().find_property(StringName(field));
        if (!property) {
            Log::warning(fmt::format("The theme {} has a field \"{}\" that no theme has; it is left out.",
                                     source, field));
            continue;
        }
        Variant taken;
        bool ok = false;
        if (property->type == Variant::COLOR) {
            Color c;
            ok = read_colour(value, c);
            taken = c;
        } else if (property->type == Variant::VECTOR2) {
            Vector2 w;
            ok = read_vector(value, w);
            taken = w;
        } else {
            double d = 0.0;
            ok = read_real(field, value, d);
            taken = d;
        }
        // The property is set only with a value its reader accepted, and may still refuse it; both
        // refusals end in the same warning.
        if (ok) ok = property->set(*this, taken);
        if (!ok)
            Log::warning(
                fmt::format("The theme {} gives \"{}\" a value of the wrong kind or out of its range; "
                            "it keeps its default.",
                            source, field));
    }
}

// Returns null with `error` set when the file cannot be read or parsed. Refused fields do not
// count as an error: the theme comes back with `error` at OK.
std::shared_ptr<WorldTheme> WorldTheme::load_from_file(const String& file, Error& error) {
    String text;
    error = Files::read_text(file, text, FILE_LIMIT);
    if (error != OK) return nullptr;
    Variant parsed;
    // Valid JSON with something other than an object at the top, such as a list, counts as a parse
    // error too.
    if (Json::parse(text, parsed) != OK || !parsed.get_if<Dictionary>()) {
        error = ERR_PARSE_ERROR;
        return nullptr;
    }
    auto theme = std::make_shared<WorldTheme>();
    theme->read(*parsed.get_if<Dictionary>(), file);
    return theme;
}

// The same defaults a loaded theme starts from, with no file read over them.
std::shared_ptr<WorldTheme> WorldTheme::make_placeholder() {
    return std::make_shared<WorldTheme>();
}
