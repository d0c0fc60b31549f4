#include <benchmark/benchmark.h>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"

namespace {

class Body : public Node2D {
public:
    void _physics_process(double delta) override { translate(Vector2(static_cast<float>(delta), 0.0f)); }
};

void build(SceneTree& tree, int count) {
    Node* world = new Node2D();
    tree.get_root()->add_child(world);
    for (int i = 0; i < count; ++i) {
        auto* body = new Body();
        body->set_process(false);  // only the physics hook is measured
        if (i % 10 == 0) body->add_to_group("nightmare_spiders");
        world->add_child(body);
    }
    tree.advance(SceneTree::PHYSICS_STEP);  // builds the dispatch lists outside the timed loop
}

// One physics tick over the tree: the interpolation snapshot and one virtual hook per node.
void BM_PhysicsTick(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    SceneTree tree;
    build(tree, count);
    for (auto _ : state) tree.advance(SceneTree::PHYSICS_STEP);
    // Seconds per node per tick, printed with an SI prefix ("9.6n" is 9.6 ns).
    state.counters["per_node_tick"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PhysicsTick)->Name("BM_PhysicsTick/nodes")->Arg(5000);

void BM_GroupLookup(benchmark::State& state) {
    SceneTree tree;
    build(tree, 5000);
    size_t found = 0;
    for (auto _ : state) {
        found += tree.get_nodes_in_group("nightmare_spiders").size();
        benchmark::DoNotOptimize(tree.get_first_node_in_group("nightmare_spiders"));
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_GroupLookup)->Name("BM_GroupLookup/members500_of_5000");

}  // namespace

BENCHMARK_MAIN();
