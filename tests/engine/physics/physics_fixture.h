/*
 * Shared setup for physics tests: each test gets its own scene tree, and one template builds a
 * body or area with a single collision shape and adds it to that tree. The helpers for fixed
 * bodies go through the template with mask 0, the one for moving bodies with mask 1 unless told
 * otherwise. Time moves only when a test advances the tree.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/physics/area2d.h"
#include "engine/physics/capsule_shape2d.h"
#include "engine/physics/character_body2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"

// A real tree with helpers that place bodies and areas with one shape each.
class PhysicsFixture : public testing::Test {
protected:
    SceneTree tree;

    Node* root() { return tree.get_root(); }
    PhysicsSpace2D* space() { return PhysicsSpace2D::of(&tree); }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    }

    template <class T>
    T* add(Shape2DRef shape, Vector2 at, uint32_t layer = 1, uint32_t mask = 1, double angle = 0.0,
           Node* parent = nullptr) {
        // Position, angle, layers and shape are all set before the body is added to its parent, so
        // it joins the space complete.
        auto* body = new T();
        body->set_position(at);
        body->set_rotation(angle);
        body->set_collision_layer(layer);
        body->set_collision_mask(mask);
        auto* cs = new CollisionShape2D();
        cs->set_shape(std::move(shape));
        body->add_child(cs);
        (parent ? parent : root())->add_child(body);
        return body;
    }
    StaticBody2D* wall(Vector2 at, Vector2 size, uint32_t layer = 1, double angle = 0.0) {
        return add<StaticBody2D>(std::make_shared<RectangleShape2D>(size), at, layer, 0, angle);
    }
    StaticBody2D* post(Vector2 at, float radius, uint32_t layer = 1) {
        return add<StaticBody2D>(std::make_shared<CircleShape2D>(radius), at, layer, 0);
    }
    CharacterBody2D* walker(Vector2 at, float radius, uint32_t layer = 2, uint32_t mask = 1) {
        return add<CharacterBody2D>(std::make_shared<CircleShape2D>(radius), at, layer, mask);
    }
};

// Runs a callback in its physics processing, as game nodes do their work.
class TickProbe : public Node {
public:
    std::function<void()> on_tick;
    void _physics_process(double) override {
        // Calling an empty std::function throws, so a probe without a callback does nothing.
        if (on_tick) on_tick();
    }
};
