#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/core/error.h"
#include "engine/core/variant.h"
#include "engine/io/resource.h"

// The colours and strengths that the realm lighting, the Nightmare's fog and the atmosphere read. A new
// theme holds the defaults below; a theme file names the fields it changes, each a colour ("#rrggbb" or a
// list of three or four fractions), a real or a vector (a list of two reals). A field of the wrong kind,
// out of its range or unknown keeps its default and is told in the warning log, so one slip in a file
// never darkens the whole valley.
class WorldTheme : public Resource {
    QCLASS(WorldTheme, Resource)
public:
    // The theme the world applies at start-up.
    static constexpr const char* DEFAULT_PATH = "assets/themes/zevive_dovo";

    // Light
    Color forest_color = Color::hex_rgb(0x54447a);
    Color nightmare_color = Color::hex_rgb(0x3f2a5c);
    Color day_color = Color::hex_rgb(0xfff6e4);
    // Overlay
    Color overlay_tint = Color::hex_rgb(0x2a1148);
    double overlay_strength = 0.2;  // 0 to 1
    Color smoke_color = Color::hex_rgb(0x4b3a68);
    double smoke_opacity = 0.3;   // 0 to 1
    double smoke_scale = 0.0016;  // 0.0002 to 0.01
    Vector2 smoke_wind{0.014f, -0.005f};
    double nightmare_smoke = 1.4;  // 1 to 3
    double fire_clearing = 0.8;    // 0 to 1
    // Nightmare fog
    Color fog_color{0.13f, 0.12f, 0.15f, 1.0f};
    Color fog_edge_color{0.29f, 0.27f, 0.31f, 1.0f};
    // Rain
    Color rain_color = Color::hex_rgb(0xa9a4d6);

    // Takes the fields that `fields` names; `source` names the file in warnings.
    void read(const Dictionary& fields, const String& source);

    // A JSON object of fields; a file that is no such object is an error, and the loader then hands out
    // the defaults.
    static std::shared_ptr<WorldTheme> load_from_file(const String& file, Error& error);
    static std::shared_ptr<WorldTheme> make_placeholder();

    static void _bind(ClassInfo& info);
};
