#pragma once

#include <gtest/gtest.h>

#include "engine/scene/node2d.h"
#include "game/quests/alchemist.h"
#include "game/quests/stray_dog.h"
#include "tests/game/actors/player_fixture.h"

// Players, a camp and the quest's characters on a real tree, advanced by physics ticks.
class FollowerFixture : public PlayerFixture {
protected:
    // Where the fire burns: the characters only need its position.
    Node2D* camp_at(Vector2 at) {
        auto* camp = new Node2D();
        camp->set_name("Campfire");
        camp->set_position(at);
        tree.get_root()->add_child(camp);
        return camp;
    }
    StrayDog* dog_at(Vector2 at, Node2D* camp = nullptr) {
        auto* dog = new StrayDog();
        dog->set_position(at);
        dog->fire = camp;
        tree.get_root()->add_child(dog);
        return dog;
    }
    Alchemist* alchemist_at(Vector2 at, Node2D* camp = nullptr) {
        auto* alchemist = new Alchemist();
        alchemist->set_position(at);
        alchemist->fire = camp;
        tree.get_root()->add_child(alchemist);
        return alchemist;
    }
    // This peer becomes a guest of a co-op run: the host's rules no longer run here.
    void become_client() {
        if (Node* installed = tree.get_root()->get_node("Session")) installed->free();
        auto* client = new ClientSession();
        client->set_name("Session");
        client->active = true;
        client->playing = true;
        tree.get_root()->add_child(client);
    }
    void seconds(double s) {
        for (double t = 0.0; t < s - 1e-9; t += SceneTree::PHYSICS_STEP)
            tree.advance(SceneTree::PHYSICS_STEP);
    }
};
