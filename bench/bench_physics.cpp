#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/physics/character_body2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"

namespace {

// The playing field of the valley and its layers, as the game uses them.
const Rect2 FIELD(-4096.0f, -2688.0f, 8192.0f, 5376.0f);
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
// rectangles, half of those structures.
void grow_forest(SceneTree& tree, Lcg& rng) {
    PhysicsSpace2D::of(&tree)->configure_grid(FIELD);
    auto* entities = new Node2D();
    tree.get_root()->add_child(entities);
    for (int i = 0; i < 3000; ++i) {
        Vector2 at(rng.range(FIELD.position.x, FIELD.end().x), rng.range(FIELD.position.y, FIELD.end().y));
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

class Walker : public CharacterBody2D {
public:
    float heading = 0.0f;
    void _physics_process(double) override {
        heading += 0.02f;
        velocity = Vector2::from_angle(heading) * 180.0f;
        move_and_slide();
    }
};

// One physics tick of 300 creatures walking and sliding among the forest, spread over `spread` px
// around the camp.
void BM_MoveAndSlide(benchmark::State& state) {
    SceneTree tree;
    Lcg rng{104729};
    grow_forest(tree, rng);
    const float spread = static_cast<float>(state.range(0));
    for (int i = 0; i < 300; ++i) {
        Vector2 at(rng.range(-spread, spread), rng.range(-spread, spread) * 0.65f);
        auto* w = place<Walker>(tree.get_root(), std::make_shared<CircleShape2D>(11.0f), at, 0.0, CREATURES,
                                WORLD | STRUCTURES);
        w->heading = rng.range(0.0f, 6.28f);
        w->set_process(false);
    }
    tree.advance(SceneTree::PHYSICS_STEP);
    for (auto _ : state) tree.advance(SceneTree::PHYSICS_STEP);
}
BENCHMARK(BM_MoveAndSlide)
    ->Name("BM_MoveAndSlide/characters300/statics3000/spread")
    ->Arg(600)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond);

// The route grid's build: every one of the 254 x 166 cells tested with a world circle of 26 px and a
// structure circle of 20 px, one hit enough.
void BM_RouteGridBuild(benchmark::State& state) {
    SceneTree tree;
    Lcg rng{104729};
    grow_forest(tree, rng);
    PhysicsSpace2D* space = PhysicsSpace2D::of(&tree);
    PhysicsShapeQueryParameters2D world;
    world.shape = std::make_shared<CircleShape2D>(26.0f);
    world.collision_mask = WORLD;
    PhysicsShapeQueryParameters2D fences;
    fences.shape = std::make_shared<CircleShape2D>(20.0f);
    fences.collision_mask = STRUCTURES;
    int64_t solid = 0;
    for (auto _ : state) {
        solid = 0;
        for (int y = -83; y <= 82; ++y)
            for (int x = -127; x <= 126; ++x) {
                Vector2 at(x * 32.0f, y * 32.0f);
                world.transform = Transform2D(0.0, at);
                fences.transform = world.transform;
                bool blocked = !space->intersect_shape(world, 1).empty();
                blocked = !space->intersect_shape(fences, 1).empty() || blocked;
                solid += blocked;
            }
        benchmark::DoNotOptimize(solid);
    }
    state.counters["solid_cells"] = static_cast<double>(solid);
    state.counters["queries"] = 42164.0 * 2;
}
BENCHMARK(BM_RouteGridBuild)->Name("BM_RouteGridBuild/cells42164x2")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
