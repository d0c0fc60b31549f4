#pragma once

// The game's named input actions and their default bindings. The controls page announces these
// bindings, and a guest's forwarded click relies on the left mouse button pressing "swing".
class ControlBindings {
public:
    // The dead zone of the stick-driven movement actions: a resting stick must not walk the player.
    static constexpr float MOVE_DEADZONE = 0.2f;

    // Adds every action that the input map lacks, with its bindings, and the menus' "ui_" actions.
    // An action already defined keeps its bindings, so a second start-up changes nothing.
    static void install();
};
