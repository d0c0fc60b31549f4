/*
 * Fills the engine's input map with the game's default controls. A table pairs action names with a
 * dead zone and events, and install() registers the rows the map lacks, so running it again is
 * harmless to existing bindings.
 */
#include "game/services/control_bindings.h"

#include <fmt/format.h>

#include <vector>

#include "engine/input/input_map.h"

namespace {

struct Binding {
    const char* action;
    float deadzone;
    std::vector<InputEventRef> events;
};

std::vector<Binding> bindings() {
    using M = InputMap;
    const float d = InputMap::DEFAULT_DEADZONE;
    const float move = ControlBindings::MOVE_DEADZONE;
    std::vector<Binding> rows = {
        {"move_left", move, {M::key(KEY_A), M::key(KEY_LEFT), M::joy_axis(JOY_AXIS_LEFT_X, -1)}},
        {"move_right", move, {M::key(KEY_D), M::key(KEY_RIGHT), M::joy_axis(JOY_AXIS_LEFT_X, 1)}},
        {"move_up", move, {M::key(KEY_W), M::key(KEY_UP), M::joy_axis(JOY_AXIS_LEFT_Y, -1)}},
        {"move_down", move, {M::key(KEY_S), M::key(KEY_DOWN), M::joy_axis(JOY_AXIS_LEFT_Y, 1)}},
        {"swing", d, {M::mouse_button(MOUSE_BUTTON_LEFT), M::joy_button(JOY_BUTTON_A)}},
        {"interact", d, {M::key(KEY_F), M::joy_button(JOY_BUTTON_X)}},
        {"ping", d, {M::key(KEY_G)}},
        {"build_menu", d, {M::key(KEY_B), M::joy_button(JOY_BUTTON_BACK)}},
        {"build_cycle", d, {M::key(KEY_Q), M::joy_button(JOY_BUTTON_LEFT_SHOULDER)}},
        {"build_rotate", d, {M::key(KEY_R), M::joy_button(JOY_BUTTON_RIGHT_SHOULDER)}},
        {"map", d, {M::key(KEY_M), M::joy_button(JOY_BUTTON_RIGHT_STICK)}},
        {"sprint", d, {M::key(KEY_SHIFT)}},
        {"pause", d, {M::key(KEY_ESCAPE), M::joy_button(JOY_BUTTON_START)}},
        {"inventory",
         d,
         {M::key(KEY_C), M::key(KEY_TAB), M::key(KEY_I), M::joy_button(JOY_BUTTON_LEFT_STICK)}},
    };
    // A row keeps only a pointer to its action name, so these formatted names must outlive the
    // call. A static const vector is built once and never changes, which keeps every c_str() in
    // the returned rows valid.
    static const std::vector<String> hotbar_names = [] {
        std::vector<String> names;
        for (int slot = 1; slot <= 6; ++slot) names.push_back(fmt::format("hotbar_{}", slot));
        return names;
    }();
    // Slot 0 pairs hotbar_1 with KEY_1 and slot 5 pairs hotbar_6 with KEY_1 + 5, so the digit key
    // codes must be consecutive.
    for (int slot = 0; slot < 6; ++slot)
        rows.push_back({hotbar_names[slot].c_str(), d, {M::key(static_cast<Key>(KEY_1 + slot))}});
    return rows;
}

}  // namespace

void ControlBindings::install() {
    for (const Binding& b : bindings()) {
        if (InputMap::has_action(b.action)) continue;
        InputMap::add_action(b.action, b.deadzone);
        for (const InputEventRef& e : b.events) InputMap::action_add_event(b.action, e);
    }
    // One action stands for the whole set: when ui_accept exists, no standard menu action is added
    // here.
    if (!InputMap::has_action("ui_accept")) InputMap::add_standard_ui_actions();
}
