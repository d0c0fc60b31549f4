#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/world/world.h"

// The forest that the benchmarks of several areas walk through, the same on every run.
namespace bench_forest {

// The playing field of the valley and its layers, as the game uses them.
inline const Rect2 FIELD(-4096.0f, -2688.0f, 8192.0f, 5376.0f);
constexpr uint32_t WORLD = 1;
constexpr uint32_t CREATURES = 4;
constexpr uint32_t STRUCTURES = 8;

// A small fixed generator so every run places the same forest.
struct Lcg {
    uint64_t state;
    float unit() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>((state >> 40) & 0xFFFFFF) / 16777216.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

template <class T>
T* place(Node* parent, Shape2DRef shape, Vector2 at, double angle, uint32_t layer, uint32_t mask) {
    auto* body = new T();
    body->set_position(at);
    body->set_rotation(angle);
    body->set_collision_layer(layer);
    body->set_collision_mask(mask);
    auto* cs = new CollisionShape2D();
    cs->set_shape(std::move(shape));
    body->add_child(cs);
    parent->add_child(body);
    return body;
}

// 3,000 trees, rocks and fences: two thirds circles on the world layer, one third rotated
// rectangles, half of those structures. With `camp_every`, every such body stands within `camp_reach`
// px of the camp instead, where the players walk, so that they meet some.
inline void grow_forest(SceneTree& tree, Lcg& rng, int camp_every = 0, float camp_reach = 500.0f) {
    PhysicsSpace2D::of(&tree)->configure_grid(FIELD);
    auto* entities = new Node2D();
    tree.get_root()->add_child(entities);
    for (int i = 0; i < 3000; ++i) {
        Vector2 at;
        if (camp_every > 0 && i % camp_every == 0) {
            const float x = rng.range(-camp_reach, camp_reach);
            at = Vector2(x, rng.range(-camp_reach, camp_reach));
        } else {
            at = Vector2(rng.range(FIELD.position.x, FIELD.end().x),
                         rng.range(FIELD.position.y, FIELD.end().y));
        }
        if (i % 3 != 2) {
            place<StaticBody2D>(entities, std::make_shared<CircleShape2D>(rng.range(8.0f, 30.0f)), at, 0.0,
                                WORLD, 0);
        } else {
            Vector2 size(rng.range(32.0f, 64.0f), rng.range(8.0f, 14.0f));
            place<StaticBody2D>(entities, std::make_shared<RectangleShape2D>(size), at,
                                rng.range(0.0f, 3.14f), i % 2 ? STRUCTURES : WORLD, 0);
        }
    }
}

// The valley the game itself grows from its seed, as every run starts it: the world scene started on
// `tree` with the game's services, one tick advanced. Answers the world root.
inline World* grow_generated_forest(SceneTree& tree) {
    register_game_scenes();
    Services::install(tree);
    if (tree.change_scene(World::SCENE) != OK) return nullptr;
    tree.advance(SceneTree::PHYSICS_STEP);
    return dynamic_cast<World*>(tree.get_current_scene());
}

}  // namespace bench_forest
