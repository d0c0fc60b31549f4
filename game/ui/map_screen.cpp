/*
 * Runs the full-screen atlas as an overlay that is either open or closed, with is_open as the one
 * state its handlers check. setup() hands over the world map and the player, which are held as
 * ObjectRefs and looked up again at each use. open() locks the player's controls and starts the
 * fade, and close() undoes both, so the two must stay paired; each returns early when there is
 * nothing to change. The survey text follows the map's revealed signal, while the grid square is
 * polled every frame the screen is open. Window size changes go to _fit(), which shows or hides
 * the sidebar.
 */
#include "game/ui/map_screen.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/progress_bar.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/building/builder.h"
#include "game/ui/map_view.h"
#include "game/ui/ui_style.h"
#include "game/world/map_area.h"
#include "game/world/world_map.h"

QCLASS_IMPL(MapScreen)

namespace {
const StringName CLICK{"click"};
const StringName MAP_ACTION{"map"};
const StringName PAUSE_ACTION{"pause"};
const StringName CANCEL_ACTION{"ui_cancel"};
}  // namespace

void MapScreen::_bind(ClassInfo& info) {
    info.property("is_open", &MapScreen::is_open);
    // The other overlays close the atlas by name as they open.
    info.method("close", [](Object& self, const Array&) {
        static_cast<MapScreen&>(self).close();
        return Variant();
    });
}

MapScreen::MapScreen() {
    set_name("MapScreen");
}

// Can run again if the node is moved in the tree: the controls are built only the first time,
// while the size connection is made on each entry and dropped in _exit_tree().
void MapScreen::_enter_tree() {
    CanvasLayer::_enter_tree();
    set_layer(LAYER);
    if (!_built) _build();
    if (!is_open) hide();
    SceneTree* tree = get_tree();
    if (Viewport* window = tree ? tree->get_root_viewport() : nullptr)
        window->size_changed.connect(this, &MapScreen::_fit);
    _fit();
}

void MapScreen::_exit_tree() {
    SceneTree* tree = get_tree();
    if (Viewport* window = tree ? tree->get_root_viewport() : nullptr)
        window->size_changed.disconnect_owner(this);
    CanvasLayer::_exit_tree();
}

// May run before the screen enters the tree, so it builds the controls itself: view must exist to
// be bound.
void MapScreen::setup(WorldMap* map, Player* player) {
    if (!_built) _build();
    if (WorldMap* old = _map.get(); old && old != map) old->revealed.disconnect_owner(this);
    if (map) {
        // Disconnecting first leaves exactly one connection when setup() is called again with the
        // same map.
        map->revealed.disconnect_owner(this);
        map->revealed.connect(this, &MapScreen::_update_survey);
    }
    _map = map;
    _player = player;
    view->bind(map, player);
    Node* parent = get_parent();
    auto* builder = parent ? parent->get_node_as<Builder>("Builder") : nullptr;
    // Connected once however often setup() runs; if no Builder was found, the next call looks
    // again.
    if (builder && !_builder_bound) {
        _builder_bound = true;
        builder->opened_changed.connect(
            [this](bool opened) {
                if (opened) close();
            },
            this);
    }
    _update_survey();
}

void MapScreen::open() {
    if (is_open) return;
    Player* player = _player.get();
    if (player && player->dead) return;
    // Closed before the player is locked below, so an overlay that releases the controls as it
    // closes cannot undo this lock.
    UiStyle::close_other_overlays(this);
    is_open = true;
    if (player) {
        player->set_controls_locked(true);
        player->set_busy(true);
    }
    show();
    // The deferred call holds an ObjectRef, not a raw pointer, because the screen may be gone by
    // the time it runs.
    ObjectRef<MapScreen> self(this);
    call_deferred([self] {
        if (MapScreen* screen = self.get()) screen->_focus_close();
    });
    _update_survey();
    _update_grid();
    if (_fade) _fade->kill();
    _screen->set_modulate(Color(1, 1, 1, 0));
    _fade = create_tween();
    if (_fade) _fade->tween_property(_screen, "modulate", Color(1, 1, 1, 1), FADE_SECONDS);
    Sfx::play_ui(CLICK, this, OPEN_VOLUME_DB, OPEN_PITCH);
}

void MapScreen::close() {
    if (!is_open) return;
    // Cleared first, so a nested call to close() returns at the guard above.
    is_open = false;
    if (Player* player = _player.get()) {
        player->set_controls_locked(false);
        // Build mode keeps the player busy for as long as it is open, whoever closes what.
        Node* parent = get_parent();
        const auto* builder = parent ? parent->get_node_as<Builder>("Builder") : nullptr;
        player->set_busy(builder && builder->is_open);
    }
    if (_fade) _fade->kill();
    _fade.reset();
    // A fade killed halfway would leave the screen partly transparent.
    _screen->set_modulate(Color(1, 1, 1, 1));
    hide();
}

void MapScreen::toggle() {
    if (is_open)
        close();
    else
        open();
}

// Checks is_open again, since the atlas may have closed between the deferral and this call.
void MapScreen::_focus_close() {
    if (is_open && _close && _close->is_inside_tree()) _close->grab_focus();
}

void MapScreen::_unhandled_input(const InputEventRef& event) {
    if (!event || !event->is_pressed() || event->is_echo()) return;
    SceneTree* tree = get_tree();
    if (event->is_action_pressed(MAP_ACTION)) {
        toggle();
        if (tree) tree->set_input_as_handled();
        return;
    }
    // Pause and cancel are taken only while the atlas is open; otherwise they pass on to other
    // handlers.
    if (is_open && (event->is_action_pressed(PAUSE_ACTION) || event->is_action_pressed(CANCEL_ACTION))) {
        close();
        if (tree) tree->set_input_as_handled();
    }
}

void MapScreen::_process(double /*delta*/) {
    if (is_open) _update_grid();
}

// ---- texts ----

String MapScreen::survey_text(double share) {
    // NaN and either infinity count as 0. A share of 0.426 gives 42.6, shown as "43% explored".
    const double clamped = std::clamp(std::isfinite(share) ? share : 0.0, 0.0, 1.0);
    return fmt::format("{}% explored", std::lround(clamped * 100.0));
}

// Counts cells from the top left corner of MapArea::RECT: 1300 units across and 600 down is column
// 2, row 1, shown as "C · 02". The cell counts must match those in MapView::_draw_grid().
String MapScreen::grid_square(Vector2 world) {
    const Rect2 rect = MapArea::RECT;
    const int columns = static_cast<int>(std::ceil(rect.size.x / MapView::GRID_SPACING));
    const int rows = static_cast<int>(std::ceil(rect.size.y / MapView::GRID_SPACING));
    const Vector2 from_corner = MapArea::clamp(world.is_finite() ? world : Vector2()) - rect.position;
    // The far edges of the world belong to the last column and row.
    const int column =
        std::clamp(static_cast<int>(std::floor(from_corner.x / MapView::GRID_SPACING)), 0, columns - 1);
    const int row =
        std::clamp(static_cast<int>(std::floor(from_corner.y / MapView::GRID_SPACING)), 0, rows - 1);
    return fmt::format("GRID  {} · {:02d}\nNORTH IS ALWAYS UP", static_cast<char>('A' + column), row + 1);
}

void MapScreen::_update_survey() {
    const WorldMap* map = _map.get();
    const double share = map ? map->explored_share() : 0.0;
    if (_survey) _survey->set_text(survey_text(share));
    if (_bar) _bar->set_value(share * 100.0);
}

void MapScreen::_update_grid() {
    const Player* player = _player.get();
    if (_grid && player) _grid->set_text(grid_square(player->get_global_position()));
}

void MapScreen::_fit() {
    if (!_sidebar) return;
    SceneTree* tree = get_tree();
    const Viewport* window = tree ? tree->get_root_viewport() : nullptr;
    if (!window) return;
    const Vector2 visible = window->get_visible_rect().size;
    // Both limits must hold: a 1280 by 600 window has the width but not the height, so the sidebar
    // is hidden.
    _sidebar->set_visible(visible.x >= SIDEBAR_MIN_WIDTH && visible.y >= SIDEBAR_MIN_HEIGHT);
}
