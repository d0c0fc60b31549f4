#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/string_name.h"
#include "engine/scene/node.h"

// The self-check of a shipped build (`--release-smoke`): a short scripted solo run that saves, continues,
// raises the Nightmare and tries to save again, then prints its verdict line and quits with status 0 when
// every check held, else 1. It keeps a checkpoint of its own, which it deletes at the end, so the user's is
// never touched. The world adds it on both passes: the continue reloads the world, and start flags carry
// the first pass's findings into the second.
class ReleaseSmoke : public Node {
    QCLASS(ReleaseSmoke, Node)
public:
    static constexpr const char* FILE_PATTERN = "export-smoke-{}.save";
    static constexpr const char* DEVELOPER_SCENE = "tests/Integration";
    static constexpr const char* ART_SOURCE = "assets/generated/ovrek/source/walk-e.png";
    static constexpr const char* CALLING = "engineer";
    static constexpr int64_t WOOD = 13;
    static constexpr int64_t EXPERIENCE = 77;
    static constexpr double NIGHTMARE_SECONDS = 1.0;

    // Start flags kept across the reload.
    static inline const StringName SMOKE_RELOAD{"smoke_reload"};
    static inline const StringName SMOKE_SLOTS{"smoke_slots"};
    static inline const StringName SMOKE_MATERIALS{"smoke_materials"};
    static inline const StringName SMOKE_FAILURES{"smoke_failures"};

    ReleaseSmoke();

    int64_t failures = 0;

    // A check that does not hold is counted and its message goes to the error log; the run goes on.
    void _check(bool holds, const char* message);

    void _ready() override;

private:
    void _first_pass();
    void _second_pass();
    void _in_the_nightmare();
    // Deletes the check's checkpoint and its companions, prints the verdict and quits with its status.
    void _finish();
};
