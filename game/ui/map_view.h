#pragma once

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/variant.h"
#include "engine/ui/control.h"

class CanvasItem;
class Player;
class WorldMap;

// The field atlas drawn on screen, in one of two modes: the round minimap that follows the player in a
// corner of the heads-up display, or the whole valley on the atlas screen with its lettered grid and the
// markers' labels. It keeps no map of its own: every frame it reads the images, markers and pings of the
// bound WorldMap and where the player stands and faces. Either mode can turn a click into a ping.
class MapView : public Control {
    QCLASS(MapView, Control)
public:
    static constexpr double GRID_SPACING = 512.0;
    static constexpr int SEGMENTS = 72;
    static constexpr Color RIM{0.86f, 0.64f, 0.36f, 0.85f};
    static constexpr Color RIM_DARK{0.03f, 0.02f, 0.04f, 0.95f};
    static constexpr Color GRID{0.8f, 0.84f, 0.66f, 0.09f};
    static constexpr Color RING{1.0f, 0.45f, 0.3f, 0.75f};
    static constexpr Color ARROW{1.0f, 0.96f, 0.84f, 1.0f};
    static constexpr Color CAMP_CORE{1.0f, 0.92f, 0.6f, 1.0f};
    // The pixels between the disc and the control's edge, holding the rim, its ticks and the north badge.
    static constexpr float RIM_ROOM = 17.0f;
    // Room around the whole map for the grid's labels and the caption.
    static constexpr float WHOLE_MARGIN_X = 48.0f;
    static constexpr float WHOLE_MARGIN_Y = 64.0f;
    static constexpr int RING_ARCS = 48;
    static constexpr double RING_TURN = 0.2;
    static constexpr int LABEL_SIZE = 12;
    static constexpr const char* CAPTION = "FIELD SURVEY  /  UNCHARTED GROUND REMAINS IN SHADOW";

    MapView();

    // Keeps the atlas and the player to draw. Set `whole` before `clickable`.
    void bind(WorldMap* map, Player* player);

    // Screen pixels per atlas pixel on the minimap.
    double zoom = 2.0;
    bool whole = false;
    bool label_markers = false;
    bool is_clickable() const { return _clickable; }
    // The whole map catches the pointer itself; a minimap lets it through to what lies beneath and takes
    // its presses from the game's early input instead, so it must know its mode first.
    void set_clickable(bool clickable);

    // The sign of a legend entry (`kind`, `color`) drawn on another control, centred at (8, 9) of it.
    static void draw_legend(CanvasItem* canvas, const Dictionary& entry);

    // The minimap's disc: its centre and radius in the control's own pixels.
    Vector2 disc_centre() const { return get_size() / 2.0f; }
    float disc_radius() const;
    // The whole map's drawn area in the control's own pixels.
    Rect2 _whole_area() const;
    // The player's atlas point: the minimap's centre.
    Vector2 home() const;
    // Where a world point is drawn in the control's own pixels, in the current mode.
    Vector2 to_view(Vector2 world) const;

    WorldMap* get_map() const;
    Player* get_player() const;
    double get_time() const { return _time; }

    void _process(double delta) override;
    void _input(const InputEventRef& event) override;
    void _gui_input(const InputEventRef& event) override;
    void _draw() override;

    static void _bind(ClassInfo& info);

private:
    // Drawing (map_view_draw.cpp).
    void _draw_round(WorldMap& map);
    void _draw_whole(WorldMap& map);
    void _draw_grid(Rect2 area, float scale);
    void _draw_labels(Rect2 area, const Array& markers);
    void _draw_compass(Rect2 area);
    void _draw_marker(Vector2 at, const Dictionary& marker, float scale);
    // The dashes of a ring; when `clip`, only those lying wholly within `clip_radius` of `clip_centre`.
    void _draw_ring(Vector2 centre, float radius, bool clip, Vector2 clip_centre, float clip_radius);
    void _draw_pings(WorldMap& map, bool clip, Vector2 clip_centre, float clip_radius);
    void _draw_wanderer(Vector2 at, float scale);
    // An arrowhead at the rim of a circle toward `toward`: the tip `tip_radius` from the centre.
    void _draw_rim_arrow(Vector2 centre, Vector2 toward, float tip_radius, float length, float width,
                         Color color);

    // Whether the minimap takes presses now: shown, bound, and its player free to act.
    bool _takes_presses() const;

    ObjectRef<WorldMap> _map;
    ObjectRef<Player> _player;
    bool _clickable = false;
    double _time = 0.0;
};
