#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/random.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"

namespace {

struct Run {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    Survival* clock = nullptr;
};

// The world root as it holds the clock: the wave, the fire and the solo player under Entities.
std::unique_ptr<Run> build() {
    auto run = std::make_unique<Run>();
    Services::install(*run->tree);
    Node* world = new Node();
    world->set_name("World");
    run->tree->get_root()->add_child(world);
    run->tree->set_current_scene(world);
    auto* wave = new NightmareWave();
    wave->set_name("NightmareWave");
    world->add_child(wave);
    Node* entities = new Node();
    entities->set_name("Entities");
    world->add_child(entities);
    auto* fire = new Campfire();
    fire->set_name("Campfire");
    entities->add_child(fire);
    auto* player = new Player();
    player->set_name("Player");
    entities->add_child(player);
    run->clock = new Survival();
    run->clock->set_name("Survival");
    world->add_child(run->clock);
    run->clock->bind(wave, fire, player);
    return run;
}

// A whole run of 29 nights, headless, from dusk of the first night to the winning dawn, in frames of the
// given length (milliseconds). The figure is simulated seconds per wall second.
void BM_WholeRun(benchmark::State& state) {
    const double frame = static_cast<double>(state.range(0)) / 1000.0;
    double simulated = 0.0;
    Random::seed_shared(29);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Run> run = build();
        state.ResumeTiming();
        while (!run->clock->aubrel()) {
            run->tree->advance(frame);
            simulated += frame;
        }
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["sim_per_wall"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["nights"] = Survival::NIGHTS;
}
BENCHMARK(BM_WholeRun)
    ->Name("BM_WholeRun/nights29/frame_ms")
    ->Arg(1000)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
