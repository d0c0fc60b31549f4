#pragma once

#include <functional>

#include "engine/scene/node.h"

// Runs a callback inside the physics tick, after the nodes before it in the tree have taken their step:
// what a rule does in the middle of a step, and what the rest of that step still sees.
class TickHook : public Node {
public:
    std::function<void()> on_tick;
    void _physics_process(double) override {
        if (on_tick) on_tick();
    }
};
