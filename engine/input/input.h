#pragma once

#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/vector2.h"
#include "engine/input/input_event.h"

// What the devices and the game's actions hold now. Every event, from a device or made by code, goes
// through parse_input_event: it updates this state and is then dispatched to the tree.
class Input : public Object {
    QCLASS(Input, Object)
public:
    static Input* get_singleton();

    // Actions. "Just" holds for the one frame (or physics tick, read inside one) in which the change
    // happened.
    bool is_action_pressed(const StringName& action) const;
    bool is_action_just_pressed(const StringName& action) const;
    bool is_action_just_released(const StringName& action) const;
    float get_action_strength(const StringName& action) const;
    float get_action_raw_strength(const StringName& action) const;
    // Strength of `positive` minus strength of `negative`.
    float get_axis(const StringName& negative, const StringName& positive) const;
    // Four actions as one vector of length at most 1; a length within `deadzone` (by default the mean
    // dead zone of the four actions) reads as zero, and the rest is rescaled so the edge of the dead zone
    // starts from zero.
    Vector2 get_vector(const StringName& negative_x, const StringName& positive_x,
                       const StringName& negative_y, const StringName& positive_y,
                       float deadzone = -1.0f) const;
    // Holds an action with a strength until released, as touch controls do with the movement actions.
    // No event is sent.
    void action_press(const StringName& action, float strength = 1.0f);
    void action_release(const StringName& action);

    // Devices.
    bool is_key_pressed(Key keycode) const;
    bool is_physical_key_pressed(Key physical) const;
    bool is_mouse_button_pressed(MouseButton button) const;
    uint32_t get_mouse_button_mask() const { return _mouse_mask; }
    bool is_joy_button_pressed(int device, JoyButton button) const;
    float get_joy_axis(int device, JoyAxis axis) const;
    std::vector<int> get_connected_joypads() const;
    String get_joy_name(int device) const;
    // Called by the device layer when a pad is plugged in or out; emits joy_connection_changed.
    void set_joy_connected(int device, bool connected, const String& name = String());

    // The pointer in viewport pixels, and in the world through the canvas transform of the tree's
    // viewport (its current camera).
    Vector2 get_mouse_position() const { return _mouse_position; }
    Vector2 get_world_mouse_position() const;

    // With emulation on, the first finger also sends left-button and motion events marked as emulated,
    // unless a node took its landing: then it sends none until it lifts.
    void set_emulate_mouse_from_touch(bool enabled) { _emulate_mouse = enabled; }
    bool is_emulating_mouse_from_touch() const { return _emulate_mouse; }

    // Updates the state and dispatches the event to the tree. An event sent while another is being
    // dispatched waits until that one is done, so each handler sees whole events in order.
    void parse_input_event(const InputEventRef& event);
    // Releases every key, button and action (the window lost the focus, so releases would never come).
    void release_all();
    // Back to nothing held, no pads and emulation on.
    void reset();

    Signal<int, bool> joy_connection_changed;

private:
    struct Source {
        bool pressed = false;
        float strength = 0.0f;
        float raw = 0.0f;
    };
    struct ActionState {
        std::map<uint64_t, Source> sources;
        bool pressed = false;
        float strength = 0.0f;
        float raw = 0.0f;
        uint64_t pressed_physics = UINT64_MAX;
        uint64_t pressed_process = UINT64_MAX;
        uint64_t released_physics = UINT64_MAX;
        uint64_t released_process = UINT64_MAX;
    };
    struct Joypad {
        bool connected = false;
        String name;
        std::set<int> buttons;
        float axes[JOY_AXIS_MAX] = {};
    };

    const ActionState* _state(const StringName& action) const;
    void _set_source(const StringName& action, uint64_t source, const InputActionMatch& match);
    void _update_state(const InputEvent& event);
    void _process_event(const InputEventRef& event);
    void _emulate_mouse_from(const InputEventRef& event, bool taken);

    std::unordered_map<StringName, ActionState> _actions;
    std::set<Key> _keys;
    std::set<Key> _physical_keys;
    uint32_t _mouse_mask = 0;
    Vector2 _mouse_position;
    std::map<int, Joypad> _joypads;
    bool _emulate_mouse = true;
    // The first finger's landing was taken by a node.
    bool _touch_taken = false;
    bool _dispatching = false;
    std::deque<InputEventRef> _pending;
};
