#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"
#include "game/building/structure.h"
#include "game/world/nightmare_wave.h"

// A body of the world's layer (a trunk, a rock) planted under `parent`.
inline StaticBody2D* plant_world_body(Node* parent, Vector2 at, Shape2DRef shape) {
    auto* body = new StaticBody2D();
    body->set_position(at);
    body->set_collision_layer(NightmareWave::WORLD_LAYER);
    body->set_collision_mask(0);
    auto* holder = new CollisionShape2D();
    holder->set_shape(std::move(shape));
    body->add_child(holder);
    parent->add_child(body);
    return body;
}

// A bare world for routes: the wave beside Entities, with helpers that plant trunks on the world's layer
// and fences on the structures' layer.
class RouteGridFixture : public testing::Test {
protected:
    void SetUp() override {
        world = new Node();
        world->set_name("World");
        tree.get_root()->add_child(world);
        wave = new NightmareWave();
        wave->set_name("NightmareWave");
        world->add_child(wave);
        entities = new Node();
        entities->set_name("Entities");
        world->add_child(entities);
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    }

    StaticBody2D* trunk(Vector2 at, float radius) {
        return world_body(at, std::make_shared<CircleShape2D>(radius));
    }
    StaticBody2D* rock(Vector2 centre, Vector2 size) {
        return world_body(centre, std::make_shared<RectangleShape2D>(size));
    }
    StaticBody2D* world_body(Vector2 at, Shape2DRef shape) {
        return plant_world_body(entities, at, std::move(shape));
    }

    Structure* fence(Vector2 centre, Vector2 size, bool ghost = false) {
        // A wall of any size: the base structure on the fences' layer, with the shape given.
        auto* s = new Structure();
        s->ghost = ghost;
        s->set_collision_layer(Structure::LAYER_STRUCTURES);
        s->set_position(centre);
        auto* shape = new CollisionShape2D();
        shape->set_shape(std::make_shared<RectangleShape2D>(size));
        s->add_child(shape);
        entities->add_child(s);
        return s;
    }

    // A closed pen of fences, 200 x 200 about (400, 0).
    void pen() {
        fence(Vector2(300, 0), Vector2(4, 204));
        fence(Vector2(500, 0), Vector2(4, 204));
        fence(Vector2(400, -100), Vector2(204, 4));
        fence(Vector2(400, 100), Vector2(204, 4));
    }

    SceneTree tree;
    Node* world = nullptr;
    NightmareWave* wave = nullptr;
    Node* entities = nullptr;
};
