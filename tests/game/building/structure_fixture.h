#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene_tree.h"
#include "game/building/blueprint.h"
#include "game/building/structure.h"
#include "tests/game/fx/fx_fixture.h"

// Structures made the one way the game makes them, from their blueprint, and placed under a world's
// Entities, with a session that records the sounds and effects they make.
class StructureFixture : public FxTest {
protected:
    void SetUp() override {
        FxTest::SetUp();
        session = record_session();
    }

    Structure* place(const StringName& id, Vector2 at, int64_t facing = 0, bool ghost = false) {
        const Blueprint* record = Blueprint::find(id);
        if (!record) return nullptr;
        Structure* made = record->create(facing, ghost);
        if (!made) return nullptr;
        made->set_position(at);
        entities->add_child(made);
        return made;
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    }

    // The effects of one kind handed to the session since the last clear, in order.
    std::vector<RecordingSession::Mirrored> made(const char* kind) const {
        std::vector<RecordingSession::Mirrored> found;
        for (const auto& m : session->mirrored)
            if (m.kind == StringName(kind)) found.push_back(m);
        return found;
    }

    RecordingSession* session = nullptr;
};
