#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "bench/forest.h"
#include "engine/physics/character_body2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_tree.h"

namespace {

using namespace bench_forest;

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
