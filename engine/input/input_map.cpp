/*
 * Keeps the named actions and their bindings in one table shared by the whole program, and reads
 * events against it. An event goes through event_get_action_status, which settles an
 * InputEventAction by its name and passes other events to event_binding_index, where the first
 * binding whose action_match accepts the event decides the result. Bindings are themselves
 * InputEvents, held by shared pointer.
 */
#include "engine/input/input_map.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"

namespace {

struct Action {
    float deadzone = InputMap::DEFAULT_DEADZONE;
    std::vector<InputEventRef> events;
};

// The vector keeps the order of adding, which the unordered map does not. A name in one must be in
// the other, so adding, erasing and clearing touch both.
struct MapState {
    std::vector<StringName> order;
    std::unordered_map<StringName, Action> actions;
};

// The table is built on the first call, so static objects elsewhere can add actions during their
// own construction.
MapState& state() {
    static MapState s;
    return s;
}

// The pointer stays good until that action is erased or the table is cleared; adding others does
// not move it, as unordered_map keeps its elements in place.
Action* find(const StringName& action) {
    auto& m = state().actions;
    auto it = m.find(action);
    return it == m.end() ? nullptr : &it->second;
}

float sane_deadzone(float deadzone) {
    // std::clamp would let a NaN through, so it is caught first. In the clamp 1.5 becomes 1 and
    // -0.2 becomes 0.
    if (!std::isfinite(deadzone)) return InputMap::DEFAULT_DEADZONE;
    return std::clamp(deadzone, 0.0f, 1.0f);
}

}  // namespace

void InputMap::add_action(const StringName& action, float deadzone) {
    if (action.empty()) return;
    MapState& s = state();
    // Adding a name again changes its dead zone alone; its bindings and its place in the order
    // stay.
    if (s.actions.count(action)) {
        s.actions[action].deadzone = sane_deadzone(deadzone);
        return;
    }
    s.order.push_back(action);
    s.actions[action].deadzone = sane_deadzone(deadzone);
}

void InputMap::erase_action(const StringName& action) {
    MapState& s = state();
    s.actions.erase(action);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), action), s.order.end());
}

bool InputMap::has_action(const StringName& action) {
    return find(action) != nullptr;
}

std::vector<StringName> InputMap::get_actions() {
    return state().order;
}

void InputMap::action_set_deadzone(const StringName& action, float deadzone) {
    if (Action* a = find(action)) a->deadzone = sane_deadzone(deadzone);
}

float InputMap::action_get_deadzone(const StringName& action) {
    const Action* a = find(action);
    return a ? a->deadzone : DEFAULT_DEADZONE;
}

bool InputMap::action_add_event(const StringName& action, const InputEventRef& event) {
    Action* a = find(action);
    if (!a || !event) return false;
    // Duplicates are told by pointer and not by content, so two separate bindings for one key are
    // both kept. An event already there still returns true.
    if (std::find(a->events.begin(), a->events.end(), event) == a->events.end()) a->events.push_back(event);
    return true;
}

void InputMap::action_erase_event(const StringName& action, const InputEventRef& event) {
    if (Action* a = find(action))
        a->events.erase(std::remove(a->events.begin(), a->events.end(), event), a->events.end());
}

void InputMap::action_erase_events(const StringName& action) {
    if (Action* a = find(action)) a->events.clear();
}

std::vector<InputEventRef> InputMap::action_get_events(const StringName& action) {
    const Action* a = find(action);
    return a ? a->events : std::vector<InputEventRef>();
}

int InputMap::event_binding_index(const InputEvent& event, const StringName& action, bool exact_match,
                                  InputActionMatch& out) {
    const Action* a = find(action);
    if (!a) return -1;
    for (size_t i = 0; i < a->events.size(); ++i) {
        // Each binding fills a fresh result, and out is written only on a match, so the caller's
        // values stay as they were when -1 is returned.
        InputActionMatch m;
        if (a->events[i]->action_match(event, exact_match, a->deadzone, m)) {
            out = m;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool InputMap::event_get_action_status(const InputEvent& event, const StringName& action, bool exact_match,
                                       InputActionMatch& out) {
    // An action event needs no binding, and its action need not be in the table.
    if (const auto* ae = event.as<InputEventAction>()) {
        if (ae->action != action) return false;
        // A strength of 3 counts as 1 and a NaN as 0.
        float strength = std::isfinite(ae->strength) ? std::clamp(ae->strength, 0.0f, 1.0f) : 0.0f;
        out.pressed = ae->pressed;
        out.strength = ae->pressed ? strength : 0.0f;
        out.raw_strength = out.strength;
        return true;
    }
    return event_binding_index(event, action, exact_match, out) >= 0;
}

bool InputMap::event_is_action(const InputEvent& event, const StringName& action, bool exact_match) {
    InputActionMatch m;
    return event_get_action_status(event, action, exact_match, m);
}

void InputMap::add_standard_ui_actions() {
    struct Row {
        const char* name;
        Key keys[2];
        JoyButton button;
    };
    static const Row rows[] = {
        {"ui_accept", {KEY_ENTER, KEY_KP_ENTER}, JOY_BUTTON_A},
        {"ui_cancel", {KEY_ESCAPE, KEY_NONE}, JOY_BUTTON_B},
        {"ui_left", {KEY_LEFT, KEY_NONE}, JOY_BUTTON_DPAD_LEFT},
        {"ui_right", {KEY_RIGHT, KEY_NONE}, JOY_BUTTON_DPAD_RIGHT},
        {"ui_up", {KEY_UP, KEY_NONE}, JOY_BUTTON_DPAD_UP},
        {"ui_down", {KEY_DOWN, KEY_NONE}, JOY_BUTTON_DPAD_DOWN},
    };
    for (const Row& r : rows) {
        // A name already in the table keeps its bindings and gets these after them, with its dead
        // zone set to the default.
        add_action(r.name);
        for (Key k : r.keys)
            if (k != KEY_NONE) action_add_event(r.name, key(k));
        action_add_event(r.name, joy_button(r.button));
    }
}

void InputMap::clear() {
    state().order.clear();
    state().actions.clear();
}

InputEventRef InputMap::key(Key physical) {
    auto e = std::make_shared<InputEventKey>();
    e->physical_keycode = physical;
    return e;
}

InputEventRef InputMap::mouse_button(MouseButton button) {
    return InputEventMouseButton::make(button, false);
}

InputEventRef InputMap::joy_button(JoyButton button) {
    return InputEventJoypadButton::make(button, false, ALL_DEVICES);
}

InputEventRef InputMap::joy_axis(JoyAxis axis, float sign) {
    // A binding's value matters only for its sign, so a sign of 0 picks the positive half.
    return InputEventJoypadMotion::make(axis, sign < 0 ? -1.0f : 1.0f, ALL_DEVICES);
}
