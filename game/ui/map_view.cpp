/*
 * Converts between world, atlas and control coordinates for both map modes, and turns left clicks
 * into pings. to_view() maps a world point to the screen, and the two input handlers run the same
 * sums backward, so a change to one side must be made on the other. _input() serves the minimap
 * and _gui_input() the whole map, each refusing the other's mode. _process() advances the clock
 * behind the animations and asks for a redraw, which _draw() passes to the method for the current
 * mode.
 */
#include "game/ui/map_view.h"

#include <algorithm>

#include "engine/input/input_event_mouse_button.h"
#include "engine/render/image_texture.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/world/world_map.h"

QCLASS_IMPL(MapView)

namespace {

// The fixed size for a missing map keeps the divisions in _whole_area() and to_view() away from
// zero.
Vector2 atlas_size(const WorldMap* map) {
    return map ? Vector2(static_cast<float>(map->size.x), static_cast<float>(map->size.y))
               : Vector2(512, 336);
}

}  // namespace

void MapView::_bind(ClassInfo& info) {
    info.property("zoom", &MapView::zoom);
    info.property("whole", &MapView::whole);
    info.property("label_markers", &MapView::label_markers);
}

MapView::MapView() {
    set_name("MapView");
    // Until it is made clickable as a whole map, the pointer reaches whatever lies beneath.
    set_mouse_filter(MOUSE_FILTER_IGNORE);
}

void MapView::bind(WorldMap* map, Player* player) {
    _map = map;
    _player = player;
    queue_redraw();
}

WorldMap* MapView::get_map() const {
    return _map.get();
}

Player* MapView::get_player() const {
    return _player.get();
}

void MapView::set_clickable(bool clickable) {
    _clickable = clickable;
    set_mouse_filter(clickable && whole ? MOUSE_FILTER_STOP : MOUSE_FILTER_IGNORE);
}

float MapView::disc_radius() const {
    const Vector2 size = get_size();
    return std::min(size.x, size.y) / 2.0f - RIM_ROOM;
}

// Fits the atlas into the control with one scale for both axes and centres it. A control of 1072
// by 736 with a 512 by 336 atlas gives scale 2 and an area of 1024 by 672 at (24, 32). A control
// smaller than the margins gives an empty area, which callers test for.
Rect2 MapView::_whole_area() const {
    const Vector2 atlas = atlas_size(_map.get());
    const Vector2 size = get_size();
    const float s = std::min((size.x - WHOLE_MARGIN_X) / atlas.x, (size.y - WHOLE_MARGIN_Y) / atlas.y);
    const Vector2 drawn = atlas * std::max(s, 0.0f);
    return Rect2((size - drawn) / 2.0f, drawn);
}

Vector2 MapView::home() const {
    const Player* player = _player.get();
    return WorldMap::to_map(player ? player->get_global_position() : Vector2());
}

Vector2 MapView::to_view(Vector2 world) const {
    if (whole) {
        const Rect2 area = _whole_area();
        // The width alone gives the scale, since _whole_area() keeps the atlas's proportions.
        return area.position + WorldMap::to_map(world) * (area.size.x / atlas_size(_map.get()).x);
    }
    return disc_centre() + (WorldMap::to_map(world) - home()) * static_cast<float>(zoom);
}

void MapView::_process(double delta) {
    _time += delta;
    if (is_visible_in_tree()) queue_redraw();
}

bool MapView::_takes_presses() const {
    if (!_clickable || whole || !_map.get()) return false;
    const Player* player = _player.get();
    // MapScreen::open() locks the controls, so the minimap takes no clicks while the atlas is
    // open.
    if (!player || player->is_controls_locked()) return false;
    if (!is_visible_in_tree()) return false;
    const CanvasLayer* layer = get_canvas_layer_node();
    return !layer || layer->is_visible();
}

void MapView::_input(const InputEventRef& event) {
    const auto* press = event ? event->as<InputEventMouseButton>() : nullptr;
    if (!press || !press->pressed || press->button_index != MOUSE_BUTTON_LEFT || !_takes_presses()) return;
    const Vector2 click = to_local_point(press->position);
    const Vector2 from_centre = click - disc_centre();
    if (from_centre.length() > disc_radius()) return;
    WorldMap* map = _map.get();
    // Undoes to_view(): at zoom 2, a click 30 pixels right of the centre lands 15 atlas pixels
    // right of the player.
    map->request_ping(WorldMap::to_world(home() + from_centre / static_cast<float>(zoom)));
    // Taken here, before the player would read the same press as a swing.
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
}

void MapView::_gui_input(const InputEventRef& event) {
    const auto* press = event ? event->as<InputEventMouseButton>() : nullptr;
    if (!press || !press->pressed || press->button_index != MOUSE_BUTTON_LEFT) return;
    if (!_clickable || !whole) return;
    WorldMap* map = _map.get();
    if (!map) return;
    const Rect2 area = _whole_area();
    // The frame and the margins around the map are no place on it.
    if (area.size.x <= 0 || area.size.y <= 0 || !area.has_point(press->position)) return;
    // In the area of 1024 by 672 at (24, 32), a click at (536, 368) becomes (256, 168), the middle
    // of a 512 by 336 atlas.
    const Vector2 atlas = (press->position - area.position) * atlas_size(map) / area.size;
    map->request_ping(WorldMap::to_world(atlas));
    accept_event();
}

void MapView::_draw() {
    WorldMap* map = _map.get();
    if (!map || !map->terrain || !map->fog) return;
    if (whole)
        _draw_whole(*map);
    else
        _draw_round(*map);
}
