#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "tests/game/actors/player_test_access.h"
#include "tests/game/fx/fx_fixture.h"

// A solid box of the world layer, centred at a point, under a parent.
inline StaticBody2D* solid_box(Node* parent, Vector2 at, Vector2 size) {
    auto* body = new StaticBody2D();
    body->set_position(at);
    body->set_collision_layer(Player::WORLD_LAYER);
    body->set_collision_mask(0);
    auto* shape = new CollisionShape2D();
    shape->set_shape(std::make_shared<RectangleShape2D>(size));
    body->add_child(shape);
    parent->add_child(body);
    return body;
}

// A headless world with the game's services, in which real player scenes are spawned and ticked.
class PlayerFixture : public testing::Test {
protected:
    SceneTree tree;

    void SetUp() override {
        Services::install(tree);
        register_game_scenes();
    }

    // The real player scene, in the world at a point, owned by a peer (0 in solo play).
    Player* spawn(Vector2 at = Vector2(), int64_t network_id = 0) {
        auto* player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        player->set_position(at);
        player->network_id = network_id;
        tree.get_root()->add_child(player);
        return player;
    }
    StaticBody2D* wall(Vector2 at, Vector2 size) { return solid_box(tree.get_root(), at, size); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    }
    Session* session() { return Services::session(&tree); }
    // Puts a session that records what it is handed in the service's place, before any player asks.
    RecordingSession* record_session() {
        Node* installed = tree.get_root()->get_node("Session");
        if (installed) installed->free();
        auto* recording = new RecordingSession();
        recording->set_name("Session");
        tree.get_root()->add_child(recording);
        return recording;
    }
    // The texts floating under a node, in the order they were made.
    std::vector<String> float_texts(Node* under) const {
        std::vector<String> texts;
        for (Node* child : under->get_children())
            if (auto* label = dynamic_cast<Label*>(child); label && !child->is_queued_for_deletion())
                texts.push_back(label->get_text());
        return texts;
    }

    // Stands a co-op client's session in for the one installed: a co-op run in which this peer is a guest.
    CommandingClient* become_client() {
        tree.get_root()->get_node("Session")->free();
        auto* client = new CommandingClient();
        client->set_name("Session");
        client->active = true;
        client->playing = true;
        tree.get_root()->add_child(client);
        return client;
    }

    // A co-op run in which this peer is the host.
    void host_a_run() {
        session()->active = true;
        session()->playing = true;
    }
};
