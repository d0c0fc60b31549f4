/*
 * Reads a gamepad axis event against a binding for one half of that axis. A match says only that
 * the axis and the pad agree; whether the half is pressed, and how hard, comes out in the
 * InputActionMatch.
 */
#include "engine/input/input_event_joypad_motion.h"

#include <cmath>

#include <fmt/core.h>

#include "engine/input/input_map.h"

QCLASS_IMPL(InputEventJoypadMotion)

bool InputEventJoypadMotion::is_pressed() const {
    return std::abs(axis_value) >= 0.5f;
}

bool InputEventJoypadMotion::action_match(const InputEvent& event, bool /*exact_match*/, float deadzone,
                                          InputActionMatch& out) const {
    const auto* jm = event.as<InputEventJoypadMotion>();
    if (!jm || jm->axis != axis) return false;
    if (device != InputMap::ALL_DEVICES && device != jm->device) return false;
    // A NaN or infinite reading counts as a centred stick, so it releases the action.
    float value = std::isfinite(jm->axis_value) ? jm->axis_value : 0.0f;
    // Every value of the axis matches, so that moving the stick back to the centre or across releases the
    // half that was pressed.
    bool same_direction = (value < 0.0f) == (axis_value < 0.0f) || value == 0.0f;
    float magnitude = std::fmin(std::abs(value), 1.0f);
    out.raw_strength = same_direction ? magnitude : 0.0f;
    // The test above zero keeps a centred stick released even when the dead zone is 0.
    out.pressed = same_direction && magnitude >= deadzone && magnitude > 0.0f;
    if (out.pressed) {
        float span = 1.0f - deadzone;
        // With a dead zone of 0.5, a magnitude of 0.75 gives (0.75 - 0.5) / 0.5 = 0.5. A dead zone
        // of 1 leaves no span to divide by, so a full push gives 1.
        out.strength = span > 0.0f ? std::fmin(1.0f, std::fmax(0.0f, (magnitude - deadzone) / span)) : 1.0f;
    } else {
        out.strength = 0.0f;
    }
    return true;
}

String InputEventJoypadMotion::as_text() const {
    return fmt::format("InputEventJoypadMotion(axis={}, value={}, device={})", static_cast<int>(axis),
                       axis_value, device);
}

std::shared_ptr<InputEventJoypadMotion> InputEventJoypadMotion::make(JoyAxis axis, float value, int device) {
    auto e = std::make_shared<InputEventJoypadMotion>();
    e->axis = axis;
    e->axis_value = value;
    e->device = device;
    return e;
}
