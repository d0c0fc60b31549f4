#include <benchmark/benchmark.h>

#include "engine/core/grid_path_finder.h"
#include "engine/core/pcg32.h"

namespace {

using Cell = GridPathFinder::Cell;

// The wave's route grid: 254 x 166 cells of 32 px from (-127, -83), a fifth of them solid.
void build_forest(GridPathFinder& finder, Cell from, Cell to) {
    finder.setup(-127, -83, 254, 166, Vector2(32, 32));
    Pcg32 rng(104729);
    for (int y = -83; y < 83; ++y)
        for (int x = -127; x < 127; ++x)
            if (rng.randf() < 0.2) finder.set_solid(Cell{x, y});
    finder.set_solid(from, false);
    finder.set_solid(to, false);
}

void BM_AStar_reachable(benchmark::State& state) {
    GridPathFinder finder;
    Cell from{-120, -80}, to{120, 80};
    build_forest(finder, from, to);
    size_t length = 0;
    for (auto _ : state) {
        auto path = finder.get_id_path(from, to, true);
        length = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["path_cells"] = static_cast<double>(length);
    state.counters["reached"] = finder.get_id_path(from, to, false).empty() ? 0 : 1;
}

// The worst case: the goal is walled in, so the search opens every cell it can reach before giving the
// partial path.
void BM_AStar_unreachable(benchmark::State& state) {
    GridPathFinder finder;
    Cell from{-120, -80}, to{120, 80};
    build_forest(finder, from, to);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) finder.set_solid(Cell{to.x + dx, to.y + dy});
    for (auto _ : state) {
        auto path = finder.get_id_path(from, to, true);
        benchmark::DoNotOptimize(path.data());
    }
}

}  // namespace

BENCHMARK(BM_AStar_reachable)->Name("BM_AStar/reachable/254x166")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AStar_unreachable)->Name("BM_AStar/unreachable/254x166")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
