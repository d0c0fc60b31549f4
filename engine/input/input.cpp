/*
 * Turns input events into a record of what is held and answers queries from it. parse_input_event
 * queues an event and, unless a dispatch is running, drains the queue: _process_event updates the
 * device state and the actions bound to the event, pushes it to the scene tree, then may derive a
 * mouse event from a touch. An action's pressed flag and strengths are recomputed in _set_source
 * from the sources that hold it, and changes are stamped with the frame counters. The "just"
 * queries compare those stamps with the current counters, so nothing has to be cleared between
 * frames.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_event_screen_drag.h"
#include "engine/input/input_event_screen_touch.h"
#include "engine/input/input_map.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

QCLASS_IMPL(Input)

namespace {

// Where an action's press came from, so that releasing one of two held keys keeps the action held.
constexpr uint64_t SOURCE_API = 0;
constexpr uint64_t SOURCE_ACTION_EVENT = 1;

// The upper half is at least 2 for a binding index of 0 or more, so it never meets the two fixed
// sources; binding 0 on device 1 gives 0x200000001. The cast to uint32_t keeps a negative device
// from spreading its sign bits over the binding.
uint64_t binding_source(int binding, int device) {
    return (static_cast<uint64_t>(binding + 2) << 32) | static_cast<uint32_t>(device);
}

struct Frames {
    uint64_t physics = 0;
    uint64_t process = 0;
    bool in_physics = false;
};

Frames current_frames() {
    Frames f;
    if (SceneTree* tree = SceneTree::get_singleton()) {
        f.physics = tree->get_physics_frames();
        f.process = tree->get_process_frames();
        f.in_physics = tree->is_in_physics_tick();
    }
    return f;
}

// NaN would pass through std::clamp, so a value that is not finite counts as zero, infinity
// included.
float clamp_strength(float s) {
    return std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

Input* Input::get_singleton() {
    static Input input;
    return &input;
}

const Input::ActionState* Input::_state(const StringName& action) const {
    auto it = _actions.find(action);
    return it == _actions.end() ? nullptr : &it->second;
}

bool Input::is_action_pressed(const StringName& action) const {
    const ActionState* s = _state(action);
    return s && s->pressed;
}

bool Input::is_action_just_pressed(const StringName& action) const {
    const ActionState* s = _state(action);
    if (!s || !s->pressed) return false;
    Frames f = current_frames();
    // The two clocks advance separately, so each change is stamped with both: a press stamped
    // physics 120 and process 300 is new in process frame 300 only, and inside a physics tick only
    // while that counter is 120.
    return f.in_physics ? s->pressed_physics == f.physics : s->pressed_process == f.process;
}

bool Input::is_action_just_released(const StringName& action) const {
    const ActionState* s = _state(action);
    // An action that was never released keeps the stamp UINT64_MAX, which no real counter reaches,
    // so it does not read as just released.
    if (!s || s->pressed) return false;
    Frames f = current_frames();
    return f.in_physics ? s->released_physics == f.physics : s->released_process == f.process;
}

float Input::get_action_strength(const StringName& action) const {
    const ActionState* s = _state(action);
    return s ? s->strength : 0.0f;
}

float Input::get_action_raw_strength(const StringName& action) const {
    const ActionState* s = _state(action);
    return s ? s->raw : 0.0f;
}

float Input::get_axis(const StringName& negative, const StringName& positive) const {
    return get_action_strength(positive) - get_action_strength(negative);
}

Vector2 Input::get_vector(const StringName& negative_x, const StringName& positive_x,
                          const StringName& negative_y, const StringName& positive_y, float deadzone) const {
    // Raw strengths, as the dead zone is applied once to the length of the whole vector and not to
    // each action.
    Vector2 v(get_action_raw_strength(positive_x) - get_action_raw_strength(negative_x),
              get_action_raw_strength(positive_y) - get_action_raw_strength(negative_y));
    // Written as a negation so that NaN, like the default of -1, also selects the mean.
    if (!(deadzone >= 0.0f)) {
        deadzone =
            0.25f * (InputMap::action_get_deadzone(positive_x) + InputMap::action_get_deadzone(negative_x) +
                     InputMap::action_get_deadzone(positive_y) + InputMap::action_get_deadzone(negative_y));
    }
    float length = v.length();
    // With a dead zone of 0 this still catches the zero vector, which would divide by zero below.
    if (length <= deadzone) return Vector2();
    if (length > 1.0f) return v / length;
    // Rescale so that the edge of the dead zone reads as zero and full deflection as one.
    float span = 1.0f - deadzone;
    // With a dead zone of 0.2, a length of 0.6 becomes 0.4 / 0.8 = 0.5.
    float scaled = span > 0.0f ? (length - deadzone) / span : 1.0f;
    return v * (scaled / length);
}

Vector2 Input::get_world_mouse_position() const {
    SceneTree* tree = SceneTree::get_singleton();
    return tree ? tree->get_root_viewport()->screen_to_world(_mouse_position) : _mouse_position;
}

void Input::_set_source(const StringName& action, uint64_t source, const InputActionMatch& match) {
    ActionState& s = _actions[action];
    if (match.pressed || match.raw_strength > 0.0f) {
        s.sources[source] =
            Source{match.pressed, clamp_strength(match.strength), clamp_strength(match.raw_strength)};
    } else {
        s.sources.erase(source);
    }
    bool pressed = false;
    float strength = 0.0f;
    float raw = 0.0f;
    // The strongest source wins instead of a sum, so two held keys give 1 and not 2. Strength
    // counts pressed sources only, raw counts them all.
    for (const auto& [id, src] : s.sources) {
        pressed = pressed || src.pressed;
        if (src.pressed) strength = std::max(strength, src.strength);
        raw = std::max(raw, src.raw);
    }
    // Only a change of the combined state is stamped: a second key on a held action is no new
    // press, and lifting one of two is no release. s.pressed still has the old value here, so it
    // is assigned afterwards.
    if (pressed != s.pressed) {
        Frames f = current_frames();
        if (pressed) {
            s.pressed_physics = f.physics;
            s.pressed_process = f.process;
        } else {
            s.released_physics = f.physics;
            s.released_process = f.process;
        }
    }
    s.pressed = pressed;
    s.strength = strength;
    s.raw = raw;
}

void Input::action_press(const StringName& action, float strength) {
    InputActionMatch m;
    m.pressed = true;
    m.strength = clamp_strength(strength);
    m.raw_strength = m.strength;
    _set_source(action, SOURCE_API, m);
}

void Input::action_release(const StringName& action) {
    // An explicit release lets go of the action whatever holds it, as a touch control lifting its finger
    // expects.
    auto it = _actions.find(action);
    if (it == _actions.end()) return;
    // _set_source recomputes over the emptied list and stamps the release if the action was held.
    // A key still down does not press it again by repeating, as echoes are skipped.
    it->second.sources.clear();
    _set_source(action, SOURCE_API, InputActionMatch());
}

bool Input::is_key_pressed(Key keycode) const {
    return _keys.count(keycode) > 0;
}
bool Input::is_physical_key_pressed(Key physical) const {
    return _physical_keys.count(physical) > 0;
}
bool Input::is_mouse_button_pressed(MouseButton button) const {
    return (_mouse_mask & mouse_button_mask(button)) != 0;
}

bool Input::is_joy_button_pressed(int device, JoyButton button) const {
    auto it = _joypads.find(device);
    return it != _joypads.end() && it->second.buttons.count(button) > 0;
}

float Input::get_joy_axis(int device, JoyAxis axis) const {
    auto it = _joypads.find(device);
    if (it == _joypads.end() || axis < 0 || axis >= JOY_AXIS_MAX) return 0.0f;
    return it->second.axes[axis];
}

// An event from a pad that was never announced also creates an entry, so connected is tested. Ids
// come out in ascending order.
std::vector<int> Input::get_connected_joypads() const {
    std::vector<int> out;
    for (const auto& [id, pad] : _joypads)
        if (pad.connected) out.push_back(id);
    return out;
}

String Input::get_joy_name(int device) const {
    auto it = _joypads.find(device);
    return it == _joypads.end() ? String() : it->second.name;
}

void Input::set_joy_connected(int device, bool connected, const String& name) {
    if (connected) {
        Joypad& pad = _joypads[device];
        pad = Joypad();
        pad.connected = true;
        pad.name = name;
    } else {
        auto it = _joypads.find(device);
        if (it == _joypads.end()) return;
        // Let go of what the pad held, or its actions would stay pressed forever.
        for (int b : std::set<int>(it->second.buttons))
            parse_input_event(InputEventJoypadButton::make(static_cast<JoyButton>(b), false, device));
        // Processing a button release erases from the pad's set, hence the copy above; the axes
        // are a fixed array and are walked in place.
        for (int a = 0; a < JOY_AXIS_MAX; ++a)
            if (it->second.axes[a] != 0.0f)
                parse_input_event(InputEventJoypadMotion::make(static_cast<JoyAxis>(a), 0.0f, device));
        // Processing an event creates the pad's entry if it is missing, so the erase follows the
        // releases.
        _joypads.erase(device);
    }
    joy_connection_changed.emit(device, connected);
}

void Input::_update_state(const InputEvent& event) {
    if (const auto* k = event.as<InputEventKey>()) {
        if (k->echo) return;  // a repeat changes nothing that is held
        if (k->pressed) {
            if (k->keycode != KEY_NONE) _keys.insert(k->keycode);
            if (k->physical_keycode != KEY_NONE) _physical_keys.insert(k->physical_keycode);
        } else {
            _keys.erase(k->keycode);
            _physical_keys.erase(k->physical_keycode);
        }
    } else if (const auto* mb = event.as<InputEventMouseButton>()) {
        uint32_t bit = mouse_button_mask(mb->button_index);
        _mouse_mask = mb->pressed ? (_mouse_mask | bit) : (_mouse_mask & ~bit);
        if (mb->position.is_finite()) _mouse_position = mb->position;
    } else if (const auto* mm = event.as<InputEventMouseMotion>()) {
        if (mm->position.is_finite()) _mouse_position = mm->position;
    } else if (const auto* jb = event.as<InputEventJoypadButton>()) {
        Joypad& pad = _joypads[jb->device];
        if (jb->pressed) {
            pad.buttons.insert(jb->button_index);
        } else {
            pad.buttons.erase(jb->button_index);
        }
    } else if (const auto* jm = event.as<InputEventJoypadMotion>()) {
        if (jm->axis >= 0 && jm->axis < JOY_AXIS_MAX)
            _joypads[jm->device].axes[jm->axis] =
                std::isfinite(jm->axis_value) ? std::clamp(jm->axis_value, -1.0f, 1.0f) : 0.0f;
    }

    if (const auto* ae = event.as<InputEventAction>()) {
        InputActionMatch m;
        // An action event names its action, so the bindings are not searched. Its press and
        // release share one source, letting the release undo the press.
        if (InputMap::event_get_action_status(event, ae->action, false, m))
            _set_source(ae->action, SOURCE_ACTION_EVENT, m);
        return;
    }
    for (const StringName& action : InputMap::get_actions()) {
        InputActionMatch m;
        int binding = InputMap::event_binding_index(event, action, false, m);
        if (binding < 0) continue;
        if (event.is_echo()) continue;
        // Binding and device together name the source, so the same button held on two pads counts
        // twice and the action lasts until both let go.
        _set_source(action, binding_source(binding, event.device), m);
    }
}

void Input::parse_input_event(const InputEventRef& event) {
    if (!event) return;
    _pending.push_back(event);
    if (_dispatching) return;
    _dispatching = true;
    while (!_pending.empty()) {
        InputEventRef next = _pending.front();
        _pending.pop_front();
        _process_event(next);
    }
    _dispatching = false;
}

void Input::_process_event(const InputEventRef& event) {
    // State comes first, so a handler that asks Input during the push already sees this event
    // applied.
    _update_state(*event);
    SceneTree* tree = SceneTree::get_singleton();
    if (tree) tree->push_input(event);
    // Emulated events run through _process_event directly, ahead of the queue. They are mouse
    // events, which emulate nothing, so the recursion ends after one step.
    if (_emulate_mouse) _emulate_mouse_from(event, tree && tree->is_input_handled());
}

void Input::_emulate_mouse_from(const InputEventRef& event, bool taken) {
    if (const auto* t = event->as<InputEventScreenTouch>()) {
        if (t->index != 0) return;
        // A finger that an on-screen control took must not also hold the left button, or whatever that
        // button is bound to (a swing) would stay held under the control.
        if (t->pressed && !t->canceled) {
            _touch_taken = taken;
            if (taken) return;
        } else if (_touch_taken) {
            // No press was sent for this finger, so no release is either; the flag is cleared for
            // the next landing.
            _touch_taken = false;
            return;
        }
        auto mb = InputEventMouseButton::make(MOUSE_BUTTON_LEFT, t->pressed && !t->canceled, t->position);
        mb->device = InputEvent::DEVICE_ID_EMULATION;
        mb->double_click = t->double_tap;
        mb->button_mask = mb->pressed ? (_mouse_mask | mouse_button_mask(MOUSE_BUTTON_LEFT))
                                      : (_mouse_mask & ~mouse_button_mask(MOUSE_BUTTON_LEFT));
        _process_event(mb);
    } else if (const auto* d = event->as<InputEventScreenDrag>()) {
        if (d->index != 0 || _touch_taken) return;
        auto mm = std::make_shared<InputEventMouseMotion>();
        mm->device = InputEvent::DEVICE_ID_EMULATION;
        mm->position = d->position;
        mm->relative = d->relative;
        mm->button_mask = mouse_button_mask(MOUSE_BUTTON_LEFT);
        _process_event(mm);
    }
}

void Input::release_all() {
    for (Key k : std::set<Key>(_physical_keys)) parse_input_event(InputEventKey::make(k, false));
    for (int b = MOUSE_BUTTON_LEFT; b <= MOUSE_BUTTON_XBUTTON2; ++b)
        if (is_mouse_button_pressed(static_cast<MouseButton>(b)))
            parse_input_event(
                InputEventMouseButton::make(static_cast<MouseButton>(b), false, _mouse_position));
    for (auto& [id, pad] : _joypads)
        for (int b : std::set<int>(pad.buttons))
            parse_input_event(InputEventJoypadButton::make(static_cast<JoyButton>(b), false, id));
    // Called from a handler, the releases above are still queued, so the sets and the actions are
    // also emptied directly.
    _keys.clear();
    _physical_keys.clear();
    for (auto& [name, s] : _actions) {
        s.sources.clear();
        // The name is already a key, so operator[] in _set_source inserts nothing and the loop's
        // iterators stay valid.
        _set_source(name, SOURCE_API, InputActionMatch());
    }
}

void Input::reset() {
    // Nothing is announced: no release events go out, and dropping the actions also drops their
    // stamps, so nothing reads as just released afterwards.
    _actions.clear();
    _keys.clear();
    _physical_keys.clear();
    _mouse_mask = 0;
    _mouse_position = Vector2();
    _joypads.clear();
    _emulate_mouse = true;
    _touch_taken = false;
    _pending.clear();
    _dispatching = false;
    joy_connection_changed.disconnect_all();
}
