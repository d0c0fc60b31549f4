/*
 * Turns input into build mode's actions and drives its per-frame feedback: the range ring, the
 * eased preview and the dragged line. Input events record the pointer's position and which device
 * aims, and the aim point is worked out from that state on demand. An open frame tests the spot
 * first, then moves and tints the preview by the resulting status, then places again if a drag has
 * reached a new buildable spot. A press that build mode acts on is marked handled, so it goes no
 * further.
 */
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/building/structure.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"

namespace {

const StringName BUILD_MENU("build_menu");
const StringName BUILD_ROTATE("build_rotate");
const StringName BUILD_CYCLE("build_cycle");
const StringName SWING("swing");
const StringName UI_CANCEL("ui_cancel");
const StringName PAUSE("pause");
constexpr int RING_SEGMENTS = 96;
constexpr float RING_WIDTH = 1.5f;
constexpr float INNER_RING_INSET = 4.0f;
constexpr float INNER_RING_WIDTH = 4.0f;
constexpr double RING_ALPHA = 0.16;
constexpr double INNER_RING_ALPHA = 0.4;
constexpr double BREATH_RATE = 5.0;

}  // namespace

void Builder::_ready() {
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect([this](DimensionManager::Realm) { _on_realm_changed(); }, this);
}

// A replayed click's own point wins over both local ways of aiming. Without the pointer, the
// player's octant becomes an angle in steps of 45 degrees: octant 2 gives (0, 64), straight down
// the screen. With no player the result is the origin.
Vector2 Builder::aim_point() const {
    if (_aim_override) return *_aim_override;
    if (_pointer) {
        const SceneTree* tree = get_tree();
        return tree ? tree->get_root_viewport()->screen_to_world(_mouse) : _mouse;
    }
    const Player* p = get_player();
    if (!p) return Vector2();
    const int octant = p->animation() ? p->animation()->get_octant() : 0;
    const double angle = octant * Math::PI / 4.0;
    return p->get_global_position() + Vector2(static_cast<float>(std::cos(angle) * GAMEPAD_REACH),
                                              static_cast<float>(std::sin(angle) * GAMEPAD_REACH));
}

void Builder::_process(double delta) {
    const double wanted = is_open && selected ? 1.0 : 0.0;
    const double before = _ring;
    const double step = delta / RING_FADE_SECONDS;
    _ring = wanted > _ring ? std::min(wanted, _ring + step) : std::max(wanted, _ring - step);
    // The ring keeps fading after build mode closes, hence its place above the open check. Testing
    // the old value as well gives one last redraw at zero, which wipes the final faint ring.
    if (_ring > 0.0 || before > 0.0) queue_redraw();
    if (!is_open) return;
    _test();
    if (Structure* ghost = get_ghost()) {
        const Vector2 at = ghost->get_position();
        if (at.distance_to(_target) > GHOST_JUMP)
            ghost->set_position(_target);
        else
            ghost->set_position(at.lerp(_target, static_cast<float>(1.0 - std::exp(-GHOST_FOLLOW * delta))));
        const Color toward = status.empty() ? VALID_TINT : INVALID_TINT;
        _tint = _tint.lerp(toward, static_cast<float>(1.0 - std::exp(-TINT_FOLLOW * delta)));
        _pulse += delta;
        Color shown = _tint;
        // The breathing scales a copy by 0.64 to 1.0, so it does not feed back into the eased
        // tint.
        shown.a *= static_cast<float>(0.82 + 0.18 * std::sin(BREATH_RATE * _pulse));
        ghost->set_modulate(shown);
    }
    // Relies on the status `_test` set earlier this frame. Comparing with the last placed spot
    // keeps a drag that rests on one spot from placing there every frame.
    if (_dragging && status.empty() && (!_last_placed || *_last_placed != _target)) place();
}

void Builder::_draw() {
    const Player* p = get_player();
    if (_ring <= 0.0 || !p) return;
    const Vector2 centre = p->get_interpolated_global_transform().origin - get_global_position();
    // The ring grows as it fades in, from about 169 to the full 176 of RANGE.
    const auto radius = static_cast<float>(RANGE * (0.96 + 0.04 * _ring));
    Color outer = RING_COLOR;
    outer.a = static_cast<float>(RING_ALPHA * _ring);
    Color inner = RING_COLOR;
    inner.a = static_cast<float>(RING_ALPHA * _ring * INNER_RING_ALPHA);
    draw_arc(centre, radius, 0.0, Math::TAU, RING_SEGMENTS, outer, RING_WIDTH);
    draw_arc(centre, radius - INNER_RING_INSET, 0.0, Math::TAU, RING_SEGMENTS, inner, INNER_RING_WIDTH);
}

// Writes `number` only when it returns true. The physical key code makes the position on the
// keyboard count, not the layout, and echoes are dropped so that a held key selects once.
bool Builder::_is_number_key(const InputEvent& event, int& number) const {
    const auto* key = event.as<InputEventKey>();
    if (!key || !key->pressed || key->echo) return false;
    if (key->physical_keycode < KEY_1 || key->physical_keycode > KEY_9) return false;
    number = static_cast<int>(key->physical_keycode - KEY_1) + 1;
    return true;
}

void Builder::_unhandled_input(const InputEventRef& event) {
    if (!event || !is_inside_tree()) return;
    const InputEvent& e = *event;
    // A release ends a line wherever it happens, before anything else looks at it.
    if (e.is_action_released(SWING)) _dragging = false;
    // Recorded even while closed, so that opening aims at the pointer's present place.
    if (const auto* mouse = e.as<InputEventMouse>()) _mouse = mouse->position;
    if (e.is_action_pressed(BUILD_MENU)) {
        toggle();
        get_tree()->set_input_as_handled();
        return;
    }
    if (!is_open) return;
    if (e.as<InputEventMouseMotion>()) {
        _pointer = true;
        return;
    }
    if (e.as<InputEventJoypadButton>() || e.as<InputEventJoypadMotion>()) _pointer = false;
    int number = 0;
    if (_is_number_key(e, number)) {
        const std::vector<const Blueprint*> offered = options();
        // With three blueprints offered, key 3 selects index 2, while key 5 selects nothing but is
        // still consumed.
        if (number <= static_cast<int>(offered.size())) select(offered[static_cast<size_t>(number - 1)]);
        get_tree()->set_input_as_handled();
        return;
    }
    const auto* button = e.as<InputEventMouseButton>();
    const bool button_pressed = button && button->pressed;
    if (e.is_action_pressed(BUILD_ROTATE)) {
        rotate_by(1);
    } else if (e.is_action_pressed(BUILD_CYCLE)) {
        cycle(1);
    } else if (button_pressed && button->button_index == MOUSE_BUTTON_WHEEL_UP) {
        rotate_by(-1);
    } else if (button_pressed && button->button_index == MOUSE_BUTTON_WHEEL_DOWN) {
        rotate_by(1);
    } else if (e.is_action_pressed(SWING)) {
        // Must come before `_primary`, so that a mouse click after gamepad use aims under the
        // pointer.
        if (button) _pointer = true;
        _primary();
    } else if ((button_pressed && button->button_index == MOUSE_BUTTON_RIGHT) ||
               e.is_action_pressed(UI_CANCEL) || e.is_action_pressed(PAUSE)) {
        close();
    } else {
        return;
    }
    get_tree()->set_input_as_handled();
}
