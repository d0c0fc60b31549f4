#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/game_scenes.h"
#include "game/props/choppable_tree.h"
#include "game/props/falling_tree.h"
#include "game/props/resource_pile.h"
#include "game/services/services.h"
#include "game/world/follow_camera.h"
#include "tests/game/fx/fx_fixture.h"

// A world's `Entities` on a real tree with the game's services, a session that keeps what is mirrored
// (every effect and sound the props make passes through it), a real player and a follow camera on it.
class TreeFixture : public testing::Test {
protected:
    static constexpr double FRAME = SceneTree::PHYSICS_STEP;
    SceneTree tree;
    RecordingSession* session = nullptr;
    Node2D* entities = nullptr;
    Player* player = nullptr;
    FollowCamera* camera = nullptr;

    void SetUp() override {
        session = new RecordingSession();
        session->set_name("Session");
        tree.get_root()->add_child(session);
        Services::install(tree);
        register_game_scenes();
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        entities->add_child(player);
        camera = new FollowCamera();
        camera->target_path = "../Entities/Player";
        camera->set_trauma_decay(0.0);
        tree.get_root()->add_child(camera);
    }

    ChoppableTree* plant(const char* scene = ChoppableTree::PINE, Vector2 at = Vector2(40, 0)) {
        auto* t = dynamic_cast<ChoppableTree*>(SceneRegistry::instantiate(scene));
        t->set_position(at);
        entities->add_child(t);
        return t;
    }
    void hold(const StringName& tool) {
        player->inventory->add(tool, 1);
        player->weapon->equip(tool);
        ASSERT_EQ(player->weapon->get_equipped(), tool);
    }
    void run(double seconds) {
        for (double t = 0.0; t < seconds - 1e-9; t += FRAME) tree.advance(FRAME);
    }
    // What was mirrored of one kind since the last clear; sounds are kind "sfx" with their cue first.
    std::vector<RecordingSession::Mirrored> mirrored(const char* kind) const {
        std::vector<RecordingSession::Mirrored> found;
        for (const RecordingSession::Mirrored& m : session->mirrored)
            if (m.kind == kind) found.push_back(m);
        return found;
    }
    std::vector<RecordingSession::Mirrored> sounds(const char* cue) const {
        std::vector<RecordingSession::Mirrored> found;
        for (const RecordingSession::Mirrored& m : mirrored("sfx"))
            if (m.args[0].to_string_name() == cue) found.push_back(m);
        return found;
    }
    // Everything but the player, so each row of a table starts from an empty world.
    void clear() {
        const std::vector<Node*> children = entities->get_children();
        for (Node* child : children)
            if (child != player) child->free();
    }
    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> found;
        for (Node* child : entities->get_children())
            if (auto* t = dynamic_cast<T*>(child); t && !child->is_queued_for_deletion()) found.push_back(t);
        return found;
    }
};
