// How the player turns input into wishes: the order in which one event is taken, the aim by pointer,
// stick or touch, the movement and the held swing read every tick, and a guest's clicks forwarded to
// the host and taken there.

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/world/map_area.h"

namespace {

const StringName MOVE_LEFT("move_left");
const StringName MOVE_RIGHT("move_right");
const StringName MOVE_UP("move_up");
const StringName MOVE_DOWN("move_down");
const StringName SWING("swing");
const StringName INTERACT("interact");
const StringName PING("ping");
const StringName BUILD_CYCLE("build_cycle");
const StringName BUILD_ROTATE("build_rotate");
const StringName TURRET("turret");
// Position in this list is the slot number, so it must hold at least HOTBAR names for the loop in
// _handle_input.
const StringName HOTBAR_ACTIONS[] = {StringName("hotbar_1"), StringName("hotbar_2"), StringName("hotbar_3"),
                                     StringName("hotbar_4"), StringName("hotbar_5"), StringName("hotbar_6")};

bool is_pad_button(const InputEvent& event) {
    return event.as<InputEventJoypadButton>() != nullptr;
}

// A mouse button's press, or null.
const InputEventMouseButton* mouse_press(const InputEvent& event) {
    const auto* mb = event.as<InputEventMouseButton>();
    return mb && mb->pressed ? mb : nullptr;
}

// The atlas of the world the player stands in: the child "WorldMap" of the world root above it.
Node* world_atlas(const Node* player) {
    // Climbs from the parent upwards, and the nearest ancestor holding such a child wins.
    for (const Node* n = player->get_parent(); n; n = n->get_parent())
        if (Node* atlas = n->get_node("WorldMap")) return atlas;
    return nullptr;
}

}  // namespace

void Player::_unhandled_input(const InputEventRef& event) {
    if (!event || !is_inside_tree()) return;
    // Stays null for anything but a mouse button, which tells _handle_input that the event has no
    // place in the world.
    const Vector2* at = nullptr;
    Vector2 world;
    if (const auto* mb = event->as<InputEventMouseButton>()) {
        world = get_tree()->get_root_viewport()->screen_to_world(mb->position);
        at = &world;
    }
    if (_handle_input(*event, at)) get_tree()->set_input_as_handled();
}

// Takes one event and returns whether it was used up. The first match wins, so the order of the
// checks decides what an input bound to several things does. The host runs a guest's clicks
// through the same path by way of take_click.
bool Player::_handle_input(const InputEvent& event, const Vector2* world_point) {
    const Role r = get_role();
    if (r == Role::REPLICA) return false;
    // A guest's click goes to the host and is then also handled here, so the guest sees its own
    // action without waiting.
    if (r == Role::PREDICTED) _forward_click(event, world_point);
    if (dead || _controls_locked) return false;

    // Read before the busy check, so the stick's aim stays current meanwhile. It returns false
    // because moving a stick uses nothing up.
    if (const auto* motion = event.as<InputEventJoypadMotion>()) {
        if (motion->axis == JOY_AXIS_RIGHT_X || motion->axis == JOY_AXIS_RIGHT_Y) {
            (motion->axis == JOY_AXIS_RIGHT_X ? _stick_aim.x : _stick_aim.y) = motion->axis_value;
            _aim_with_mouse = false;
        }
        return false;
    }
    if (_busy) return false;

    // Tested ahead of the mapped actions, so Y uses the chosen item even if it is also bound to
    // one of them.
    const auto* pad = event.as<InputEventJoypadButton>();
    if (pad && pad->pressed && pad->button_index == JOY_BUTTON_Y) {
        use_chosen();
        return true;
    }
    if (event.is_action_pressed(PING)) {
        // The atlas sits above the actors: it is reached by its name and asked by the method's.
        if (Node* atlas = is_local() ? world_atlas(this) : nullptr)
            atlas->call("request_ping", Array{_aim_point()});
        return true;
    }
    // Echoes are skipped, so holding Space asks for one jump. The physical key is compared, which
    // keeps the abilities in the same place on other keyboard layouts.
    if (const auto* key = event.as<InputEventKey>(); key && key->pressed && !key->echo) {
        const Key k = key->physical_keycode;
        if (k == KEY_SPACE) {
            jump();
            return true;
        }
        if (k == KEY_Q || k == KEY_E || k == KEY_R || k == KEY_T) {
            activate_ability(k == KEY_Q   ? PlayerClass::Q
                             : k == KEY_E ? PlayerClass::E
                             : k == KEY_R ? PlayerClass::R
                                          : PlayerClass::T);
            return true;
        }
    }
    const InputEventMouseButton* press = mouse_press(event);
    if (press && press->button_index == MOUSE_BUTTON_RIGHT) {
        activate_ability(PlayerClass::RIGHT_CLICK);
        return true;
    }
    // Has to come before the swing action: with a skill armed, a left press casts instead of
    // striking.
    if (press && press->button_index == MOUSE_BUTTON_LEFT && !_armed.empty()) {
        // The click that fires a skill must not also begin a swing when it is held on.
        _swing_release_required = true;
        cast(_slot_of(_armed), _aim_point());
        return true;
    }
    // With the turret armed, the pad's two build buttons turn it. Further down the same buttons
    // move the hotbar selection, so this test must come first.
    if (_armed == TURRET) {
        int steps = 0;
        if (press && press->button_index == MOUSE_BUTTON_WHEEL_DOWN) steps = 1;
        if (press && press->button_index == MOUSE_BUTTON_WHEEL_UP) steps = -1;
        if (pad && event.is_action_pressed(BUILD_ROTATE)) steps = 1;
        if (pad && event.is_action_pressed(BUILD_CYCLE)) steps = -1;
        if (steps != 0) {
            turret_bearing = Math::wrap_angle(turret_bearing + steps * TURRET_STEP);
            return true;
        }
    }
    if (event.is_action_pressed(INTERACT)) {
        interact_with_focus();
        return true;
    }
    if (pad && (event.is_action_pressed(BUILD_ROTATE) || event.is_action_pressed(BUILD_CYCLE))) {
        // Going back is written as HOTBAR - 1 steps forward, which avoids a negative remainder:
        // with six slots, slot 0 goes to (0 + 5) % 6 = 5.
        const int64_t step = event.is_action_pressed(BUILD_ROTATE) ? 1 : HOTBAR - 1;
        select_slot((selected_slot + step) % HOTBAR);
        return true;
    }
    if (event.is_action_pressed(SWING)) {
        velocity = Vector2();
        // The device that asked for the swing decides the aim. A pad button or a bare action uses
        // the stick; a mouse button or key uses the pointer.
        _aim_with_mouse = !(is_pad_button(event) || event.as<InputEventAction>());
        Vector2 point;
        // The click's own point is preferred to the current pointer, which may have moved on
        // since.
        if (event.as<InputEventMouseButton>() && world_point)
            point = *world_point;
        else if (!_aim_with_mouse)
            point = _stick_aim_point();
        else
            point = _aim_point();
        _request_swing(point);
        return true;
    }
    for (int n = 0; n < HOTBAR; ++n) {
        if (event.is_action_pressed(HOTBAR_ACTIONS[n])) {
            use_slot(n);
            return true;
        }
    }
    return false;
}

// Sends the host only clicks that would swing. With a skill armed, the same left press casts
// instead, so nothing is sent then.
void Player::_forward_click(const InputEvent& event, const Vector2* world_point) {
    if (dead || _controls_locked || _busy || !_armed.empty()) return;
    Vector2 point;
    const InputEventMouseButton* press = mouse_press(event);
    if (press && press->button_index == MOUSE_BUTTON_LEFT) {
        point = world_point ? *world_point : _aim_point();
    } else if ((is_pad_button(event) || event.as<InputEventAction>()) && event.is_action_pressed(SWING)) {
        point = _stick_aim_point();
    } else {
        return;
    }
    Array args;
    // The button code take_click reads: 1 stands for left, 2 for right.
    args.push_back(Variant(int64_t(1)));
    args.push_back(Variant(point));
    if (Session* session = Services::session(get_tree())) session->command("click", args);
}

// Checks count, types and range before anything is stored, so a malformed message changes nothing
// and returns false. True means only that the message was well formed; the click may still have
// had no effect, for instance while the player is dead.
bool Player::take_click(const Array& args) {
    if (args.size() < 2 || args.size() > 3) return false;
    if (args[0].get_type() != Variant::INT) return false;
    const int64_t button = args[0].to_int();
    if (button != 1 && button != 2) return false;
    const Vector2* point = args[1].get_if<Vector2>();
    if (!point || !point->is_finite()) return false;
    // Stored before the click is handled, because a cast asks _aim_point, which reads this field
    // for a guest's avatar. Clamping keeps the point on the map.
    net_input.network_aim = MapArea::clamp(*point);
    // A bearing that is not a finite real is left out; the click itself still counts.
    if (args.size() == 3 && args[2].get_type() == Variant::FLOAT && std::isfinite(args[2].to_float()))
        turret_bearing = Math::wrap_angle(args[2].to_float());
    // The press lies where the guest aimed in the world; the host's own camera has nothing to do with it.
    const auto press =
        InputEventMouseButton::make(button == 1 ? MOUSE_BUTTON_LEFT : MOUSE_BUTTON_RIGHT, true, Vector2());
    _handle_input(*press, &net_input.network_aim);
    return true;
}

// begin_swing wants an offset from the player, but the buffer keeps the world point, so the aim
// stays on its spot if the player moves meanwhile. A later press replaces the waiting one.
void Player::_request_swing(Vector2 point) {
    if (begin_swing(point - get_global_position())) return;
    // Pressed a little early, while the last swing still recovers: it waits that long, and no longer.
    _buffered = true;
    _buffer_remaining = SWING_BUFFER;
    _buffered_point = point;
}

// Each octant is 45 degrees from the right: octant 2 gives (0, 1), which is down the screen.
// Without an animation the player counts as facing right.
Vector2 Player::_facing_direction() const {
    const int octant = _view.animation ? _view.animation->get_octant() : 0;
    const double angle = octant * Math::PI / 4.0;
    return Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
}

// Below STICK_AIM_MIN the stick counts as released, and the aim falls back to where the figure
// looks.
Vector2 Player::_stick_aim_direction() const {
    if (_stick_aim.length() >= STICK_AIM_MIN) return _stick_aim.normalized();
    return _facing_direction();
}

Vector2 Player::_stick_aim_point() const {
    return get_global_position() + _stick_aim_direction() * static_cast<float>(STRIKE_RANGE);
}

// For a guest's avatar the host must not use its own pointer. With no Input the player's own
// position is returned, an aim without direction.
Vector2 Player::_aim_point() const {
    if (get_role() == Role::REMOTE_CONTROLLED) return net_input.network_aim;
    Input* input = Input::get_singleton();
    return input ? input->get_world_mouse_position() : get_global_position();
}

// A sent move is cut to length 1, so (3, 4) becomes (0.6, 0.8) and a guest gains no speed from a
// longer vector.
Vector2 Player::_movement_input() const {
    // The host drives a guest's avatar by what that guest last sent.
    if (get_role() == Role::REMOTE_CONTROLLED) return net_input.network_move.limit_length(1.0f);
    Input* input = Input::get_singleton();
    if (!input) return Vector2();
    return input->get_vector(MOVE_LEFT, MOVE_RIGHT, MOVE_UP, MOVE_DOWN);
}

// Tells whether the swing is still held this tick, not whether it was just pressed; for a guest's
// avatar it is the last state received.
bool Player::_swing_held() const {
    if (get_role() == Role::REMOTE_CONTROLLED) return net_input.network_swing;
    Input* input = Input::get_singleton();
    return input && input->is_action_pressed(SWING);
}
