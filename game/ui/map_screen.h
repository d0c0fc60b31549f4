#pragma once

#include <array>
#include <memory>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/scene/canvas_layer.h"
#include "game/ui/ui_style.h"

class Button;
class Control;
class Font;
class Label;
class MapView;
class Player;
class ProgressBar;
class Tween;
class WorldMap;

// The full-screen field atlas, child "MapScreen" of the world root: the whole map beside a sidebar with
// the share of the valley explored, the legend of field signs and the grid square the player stands in.
// It is an overlay over the running game, never a pause: while it shows, the player's controls are
// locked, and it closes the pack, the letter reader and build mode as it opens (and build mode closes it).
class MapScreen : public CanvasLayer {
    QCLASS(MapScreen, CanvasLayer)
public:
    static constexpr int LAYER = 22;
    static constexpr float DIM_ALPHA = 0.84f;
    static constexpr float SIDEBAR_WIDTH = 196.0f;
    // The least visible area that has room for the sidebar beside the map.
    static constexpr float SIDEBAR_MIN_WIDTH = 950.0f;
    static constexpr float SIDEBAR_MIN_HEIGHT = 650.0f;
    static constexpr float PANEL_INSET = 24.0f;
    static constexpr double FADE_SECONDS = 0.18;
    static constexpr double OPEN_VOLUME_DB = -6.0;
    static constexpr double OPEN_PITCH = 0.8;
    // The title's typeface: the first of these that is really installed.
    static constexpr const std::array<const char*, 3>& SERIF_FAMILIES = UiStyle::SERIF_FAMILIES;

    struct LegendRow {
        const char* kind;
        Color color;
        const char* label;
        const char* detail;
    };
    static constexpr std::array<LegendRow, 3> LEGEND{{
        {"camp", Color::hex_rgb(0xefb66b), "Campfire", "Your shelter in the dark"},
        {"quest", Color::hex_rgb(0xe39b9c), "Point of interest", "A lead worth following"},
        {"note", Color::hex_rgb(0xdfd3a3), "Journal page", "Words left behind"},
    }};

    MapScreen();

    // Whether the atlas shows; the touch controls read it to hide themselves.
    bool is_open = false;
    MapView* view = nullptr;

    // Keeps the atlas and the player and binds the map view to them; follows the atlas's reveals and,
    // when build mode is a sibling, closes whenever it opens.
    void setup(WorldMap* map, Player* player);
    void open();
    void close();
    void toggle();

    // "%d%% explored" of a share from 0 to 1, to the nearest whole per cent.
    static String survey_text(double share);
    // The grid square of a world point, as the whole map's grid labels it.
    static String grid_square(Vector2 world);
    // The file of the title's serif typeface; empty when none of SERIF_FAMILIES is installed.
    static String serif_file();

    Control* get_screen() const { return _screen; }
    Control* get_sidebar() const { return _sidebar; }
    Label* get_survey_label() const { return _survey; }
    ProgressBar* get_survey_bar() const { return _bar; }
    Label* get_grid_label() const { return _grid; }
    Label* get_title() const { return _title; }
    Button* get_close_button() const { return _close; }

    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _unhandled_input(const InputEventRef& event) override;

    static void _bind(ClassInfo& info);

private:
    // Building the screen (map_screen_build.cpp).
    void _build();
    Control* _build_heading();
    Control* _build_sidebar();
    Control* _build_footer();
    static std::shared_ptr<Font> _title_font();
    static std::shared_ptr<Font> _font_with(uint32_t codepoint);

    void _update_survey();
    void _update_grid();
    // The sidebar shows only where the window leaves room for it beside the map.
    void _fit();
    void _focus_close();

    ObjectRef<WorldMap> _map;
    ObjectRef<Player> _player;
    Control* _screen = nullptr;
    Control* _sidebar = nullptr;
    Label* _survey = nullptr;
    ProgressBar* _bar = nullptr;
    Label* _grid = nullptr;
    Label* _title = nullptr;
    Button* _close = nullptr;
    std::shared_ptr<Tween> _fade;
    bool _built = false;
    bool _builder_bound = false;
};
