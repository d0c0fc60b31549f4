#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "bench/forest.h"
#include "engine/core/pcg32.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "game/actors/engineer_volley.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/projectile.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/turret_shot.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/building/structure.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/items/player_class.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/chest.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/map_area.h"
#include "game/world/nightmare_wave.h"
#include "game/world/save_game.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "game/world/world_map.h"
#include "tests/game/world/late_run.h"
#include "tests/support/scripted_player.h"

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

// The CPU time this thread has taken, in milliseconds.
double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// What a player beside the fire who fells every creature that comes within its reach leaves of the wave
// after a step: each such creature dies at once, credited to the player. Answers how many fell.
int fell_within_reach(NightmareWave& wave, Player& player, double margin = 40.0) {
    int felled = 0;
    for (NightmareSpider* s : wave.tracked()) {
        if (!s || s->dead) continue;
        if (s->get_global_position().distance_to(player.get_global_position()) > s->reach + margin) continue;
        s->dead = true;
        s->remove_from_group("melee_targets");
        s->remove_from_group("nightmare_spiders");
        s->died.emit(s, &player);
        s->queue_free();
        ++felled;
    }
    return felled;
}

// A whole run of 29 nights, headless, from dusk of the first night to its end, in frames of the given
// length (milliseconds), with a player at the fire who fells what reaches it. The run ends at the
// winning dawn or at a loss; `won` is the share of runs that reached the dawn. The figure is simulated
// seconds per wall second.
void BM_WholeRun(benchmark::State& state) {
    const double frame = static_cast<double>(state.range(0)) / 1000.0;
    double simulated = 0.0;
    int64_t won = 0, nights = 0;
    Random::seed_shared(29);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Run> run = build();
        auto* wave = run->tree->get_current_scene()->get_node_as<NightmareWave>("NightmareWave");
        auto* player = run->tree->get_current_scene()->get_node_as<Player>("Entities/Player");
        state.ResumeTiming();
        while (!run->clock->aubrel() && !run->clock->over) {
            run->tree->advance(frame);
            fell_within_reach(*wave, *player);
            simulated += frame;
        }
        won += run->clock->aubrel();
        nights += run->clock->night;
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sim_per_wall"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["won"] = static_cast<double>(won) / runs;
    state.counters["nights"] = static_cast<double>(nights) / runs;
}
BENCHMARK(BM_WholeRun)
    ->Name("BM_WholeRun/nights29/frame_ms")
    ->Arg(1000)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond);

// The whole run again on the world the game starts, its forest, clock, weather, wild spawns and Entity
// included, played by the scripted ranger who keeps the fire, in frames of the given length: to the winning
// dawn or a loss, or until a run has taken 40 s of wall time (`cut_off`), so that with the world's start
// and end about it the case ends within a minute. The figures are the night reached and simulated seconds
// per wall second.
void BM_WholeWorld(benchmark::State& state) {
    using Wall = std::chrono::steady_clock;
    const double frame = static_cast<double>(state.range(0)) / 1000.0;
    double simulated = 0.0;
    int64_t won = 0, nights = 0, cut_off = 0, swings = 0, casts = 0, defeated = 0;
    Random::seed_shared(ScriptedPlayer::SEED);
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<SceneTree>();
        World::set_flag(tree.get(), World::SKIP_TITLE);
        const StringName calling("ranger");
        World::set_flag(tree.get(), World::PLAYER_CLASS, calling);
        World* world = bench_forest::grow_generated_forest(*tree);
        auto script = world ? std::make_unique<ScriptedPlayer>(world, calling) : nullptr;
        if (!script || !script->ready()) {
            state.SkipWithError("the world did not start");
            return;
        }
        state.ResumeTiming();
        const Wall::time_point begin = Wall::now();
        while (!script->ended()) {
            if (Wall::now() - begin > std::chrono::seconds(40)) {
                ++cut_off;
                break;
            }
            tree->advance(frame);
            simulated += frame;
        }
        state.PauseTiming();
        won += script->clock()->aubrel();
        nights += script->clock()->night;
        swings += script->swings;
        casts += script->casts;
        defeated += script->clock()->nightmares_defeated;
        script.reset();
        tree.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["sim_per_wall"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["won"] = static_cast<double>(won) / runs;
    state.counters["night"] = static_cast<double>(nights) / runs;
    state.counters["cut_off"] = static_cast<double>(cut_off);
    state.counters["swings"] = static_cast<double>(swings) / runs;
    state.counters["casts"] = static_cast<double>(casts) / runs;
    state.counters["nightmares_defeated"] = static_cast<double>(defeated) / runs;
}
BENCHMARK(BM_WholeWorld)
    ->Name("BM_WholeWorld/nights29/frame_ms")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One physics tick of five players walking among 3,000 static bodies, steering round in a slow circle so
// that they keep meeting trunks and gliding along them. With no players it gives what the tree's own
// walk over the forest costs, so the players' share is the difference.
void BM_PlayerTick(benchmark::State& state) {
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    const StringName left("move_left"), right("move_right"), up("move_up"), down("move_down");
    bench_forest::Lcg rng{104729};
    bench_forest::grow_forest(tree, rng, 4);
    const int64_t players = state.range(0);
    for (int64_t i = 0; i < players; ++i) {
        auto* player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        player->set_position(Vector2(rng.range(-300.0f, 300.0f), rng.range(-200.0f, 200.0f)));
        tree.get_root()->add_child(player);
    }
    Input* input = Input::get_singleton();
    double heading = 0.0;
    auto steer = [&] {
        heading += 0.01;
        const float x = static_cast<float>(std::cos(heading)), y = static_cast<float>(std::sin(heading));
        input->action_release(left);
        input->action_release(right);
        input->action_release(up);
        input->action_release(down);
        input->action_press(x < 0 ? left : right, std::abs(x));
        input->action_press(y < 0 ? up : down, std::abs(y));
    };
    steer();
    tree.advance(SceneTree::PHYSICS_STEP);
    // Steering is four action presses, next to nothing beside the tick, so it stays inside the timing.
    for (auto _ : state) {
        steer();
        tree.advance(SceneTree::PHYSICS_STEP);
    }
}
BENCHMARK(BM_PlayerTick)
    ->Name("BM_PlayerTick/statics3000/players")
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMicrosecond);

// The valley the game grows from its seed, kept to what a fight in it needs: the scene's ground, light,
// fog and camera, the forest as generation leaves it (trees, boulders, bushes, chests, bones, the quest's
// pieces, the ground's dressing), the fire and the player at the camp, and the wave. The interface and the
// rest of the run about the fight (its clock, weather, wild spawns, the Entity, music, quests, saves, the
// atlas) are freed, so that a figure is the fight's own; BM_WholeWorld times the world with all of them.
struct Valley {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    World* world = nullptr;
    NightmareWave* wave = nullptr;
    Node* entities = nullptr;
    Campfire* fire = nullptr;
    Player* player = nullptr;
    int obstacles = 0;  // the static bodies among the entities
};

std::unique_ptr<Valley> grow_valley() {
    auto valley = std::make_unique<Valley>();
    World::set_flag(valley->tree.get(), World::SKIP_TITLE);
    valley->world = bench_forest::grow_generated_forest(*valley->tree);
    if (!valley->world) return valley;
    static const char* const KEPT[] = {"Ground",           "Clearing",          "Entities",
                                       "Camera",           "RealmLighting",     "NightmareSmoke",
                                       "NightmareFogVeil", "ForestEnvironment", "NightmareWave"};
    std::vector<Node*> dropped;
    for (Node* child : valley->world->get_children())
        if (std::none_of(std::begin(KEPT), std::end(KEPT),
                         [&](const char* name) { return child->get_name() == StringName(name); }))
            dropped.push_back(child);
    for (Node* child : dropped) child->free();
    valley->wave = valley->world->get_node_as<NightmareWave>("NightmareWave");
    valley->entities = valley->world->get_node("Entities");
    valley->fire = valley->world->get_node_as<Campfire>("Entities/Campfire");
    valley->player = valley->world->get_node_as<Player>("Entities/Player");
    if (valley->entities)
        for (Node* child : valley->entities->get_children())
            valley->obstacles += object_cast<StaticBody2D>(child) != nullptr;
    valley->tree->advance(SceneTree::PHYSICS_STEP);
    return valley;
}

// The valley grown, or a skipped case that says why not.
bool grown(const Valley& valley, benchmark::State& state) {
    if (valley.wave && valley.entities && valley.fire && valley.player) return true;
    state.SkipWithError("the world did not start");
    return false;
}

// The route grid built afresh, as at every wave start: every cell of the valley tested.
void BM_RouteGrid_Build(benchmark::State& state) {
    std::unique_ptr<Valley> valley = grow_valley();
    if (!grown(*valley, state)) return;
    for (auto _ : state) valley->wave->_build_grid();
    const Rect2i r = NightmareWave::region();
    state.counters["cells"] = r.get_area();
    state.counters["obstacles"] = valley->obstacles;
}
BENCHMARK(BM_RouteGrid_Build)->Name("BM_RouteGrid/build/254x166")->Unit(benchmark::kMillisecond);

// The whole start of a fresh world from seed 104729: the ground, the props, the bones, the trees and the
// dressing, with the rest of the start (its clock, wave and Entity) around them. The figure is the time of
// one start.
void BM_ForestGeneration(benchmark::State& state) {
    register_game_scenes();
    double total_ms = 0.0;
    size_t children = 0;
    for (auto _ : state) {
        SceneTree tree;
        Services::install(tree);
        const auto from = std::chrono::steady_clock::now();
        if (tree.change_scene(World::SCENE) != OK) {
            state.SkipWithError("the world did not start");
            return;
        }
        tree.advance(SceneTree::PHYSICS_STEP);
        total_ms +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
        children = size_t(tree.get_current_scene()->get_node("Entities")->get_child_count());
    }
    state.counters["generation_ms"] = total_ms / double(state.iterations());
    state.counters["children"] = double(children);
}
BENCHMARK(BM_ForestGeneration)
    ->Name("BM_ForestGeneration/seed104729")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A burst of 100 route requests from the spawn ring, 640 to 1150 px from the fire, to players about
// the camp, as a fresh wave asks them. The figure is the time of one route.
void BM_RouteGrid_Burst(benchmark::State& state) {
    std::unique_ptr<Valley> valley = grow_valley();
    if (!grown(*valley, state)) return;
    valley->wave->_build_grid();
    Pcg32 rng(29);
    std::vector<std::pair<Vector2, Vector2>> asks;
    for (int i = 0; i < 100; ++i) {
        const double a = rng.randf() * 6.283185307179586;
        const double d = rng.randf_range(640, 1150);
        const Vector2 from = Vector2(1.0f, 0.0f).rotated(a) * float(d);
        const Vector2 to(float(rng.randf_range(-300, 300)), float(rng.randf_range(-300, 300)));
        asks.emplace_back(from, to);
    }
    size_t points = 0;
    for (auto _ : state)
        for (const auto& [from, to] : asks) points += valley->wave->route_between(from, to).size();
    benchmark::DoNotOptimize(points);
    state.counters["per_route"] = benchmark::Counter(
        double(state.iterations()) * 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RouteGrid_Burst)->Name("BM_RouteGrid/burst100/254x166")->Unit(benchmark::kMillisecond);

// Each timed physics tick's wall time and this thread's CPU time, as the worst and the sum over every run
// of a case: on a loaded machine a tick's wall time holds whatever ran in between, which its CPU time
// leaves out.
struct TickTimes {
    using Wall = std::chrono::steady_clock;
    double worst_ms = 0.0, total_ms = 0.0, worst_cpu_ms = 0.0, total_cpu_ms = 0.0;
    int64_t ticks = 0;

    // Runs one tick, `step`, and answers its wall time in milliseconds.
    template <class Step>
    double time(Step&& step) {
        const Wall::time_point begin = Wall::now();
        const double cpu_begin = thread_cpu_ms();
        step();
        const double cpu_ms = thread_cpu_ms() - cpu_begin;
        const double ms = std::chrono::duration<double, std::milli>(Wall::now() - begin).count();
        worst_ms = std::max(worst_ms, ms);
        total_ms += ms;
        worst_cpu_ms = std::max(worst_cpu_ms, cpu_ms);
        total_cpu_ms += cpu_ms;
        ++ticks;
        return ms;
    }

    void report(benchmark::State& state) const {
        const double n = ticks ? static_cast<double>(ticks) : 1.0;
        state.counters["worst_tick_ms"] = worst_ms;
        state.counters["mean_tick_ms"] = total_ms / n;
        state.counters["worst_tick_cpu_ms"] = worst_cpu_ms;
        state.counters["mean_tick_cpu_ms"] = total_cpu_ms / n;
    }
};

// A whole night-29 Nightmare in the generated valley: the wave rises about the camp and hunts the player
// who stands beside the fire and fells every creature that comes within its reach, until the last kill
// ends it. Each physics tick is timed with the blows that follow it; the figure is the worst tick after
// the start, and the start (the grid built, the ring scanned, the wave spawned) is given apart.
void BM_Nightmare_Night29(benchmark::State& state) {
    using Wall = std::chrono::steady_clock;
    TickTimes times;
    double start_ms = 0.0;
    int64_t creatures = 0, unfinished = 0, over_goal = 0, fallen = 0;
    Random::seed_shared(29);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Valley> valley = grow_valley();
        if (!grown(*valley, state)) return;
        SceneTree& tree = *valley->tree;
        Player* player = valley->player;
        NightmareWave* wave = valley->wave;
        wave->level = 29;
        state.ResumeTiming();

        Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
        const Wall::time_point begin = Wall::now();
        tree.advance(SceneTree::PHYSICS_STEP);
        start_ms += std::chrono::duration<double, std::milli>(Wall::now() - begin).count();
        creatures += wave->remaining;

        // Three minutes of the game's time at most; a wave still alive then is counted as unfinished.
        for (int tick = 0; tick < 180 * SceneTree::PHYSICS_TICKS_PER_SECOND && wave->remaining > 0; ++tick)
            over_goal += times.time([&] {
                tree.advance(SceneTree::PHYSICS_STEP);
                fell_within_reach(*wave, *player);
            }) > 0.8;
        unfinished += wave->remaining > 0;
        fallen += player->dead;
        state.PauseTiming();
        valley.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    times.report(state);
    state.counters["start_ms"] = start_ms / runs;
    state.counters["creatures"] = static_cast<double>(creatures) / runs;
    state.counters["sim_s"] = static_cast<double>(times.ticks) * SceneTree::PHYSICS_STEP / runs;
    state.counters["unfinished"] = static_cast<double>(unfinished);
    // Runs in which the player fell: its creatures then give up the hunt for the fire's side, out of reach.
    state.counters["fallen"] = static_cast<double>(fallen);
    // Ticks slower than the 0.8 ms a tick of a full Nightmare may take.
    state.counters["over_goal"] = static_cast<double>(over_goal) / runs;
}
BENCHMARK(BM_Nightmare_Night29)
    ->Name("BM_Nightmare/night29/player_at_fire")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A level-15 engineer at the fire casts Forgefire into a night-29 wave once twenty of its creatures are
// within the skill's reach, in the generated valley: the figure is the slowest physics tick while the six
// volleys' 90 shots are out (the cast's own tick included), in milliseconds.
void BM_Forgefire(benchmark::State& state) {
    TickTimes times;
    int64_t shots = 0, near = 0;
    Random::seed_shared(29);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Valley> valley = grow_valley();
        if (!grown(*valley, state)) return;
        SceneTree& tree = *valley->tree;
        // In the game the title page has set up the interface's font long before a run; the valley's
        // interface is gone, so without this the first damage number could pay the process's font set-up
        // inside the cast's tick.
        auto* label = new Label();
        label->set_text("30");
        tree.get_root()->add_child(label);
        benchmark::DoNotOptimize(label->get_minimum_size());
        label->queue_free();
        Player* engineer = valley->player;
        engineer->take_role(PlayerClass::ENGINEER);
        engineer->level = 15;
        engineer->level_damage_bonus = 14;
        NightmareWave* wave = valley->wave;
        wave->level = 29;
        tree.advance(SceneTree::PHYSICS_STEP);
        Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
        // The wave walks in from the valley's edge; the cast waits for its front, a minute at most.
        const double reach = engineer->effect_reach(Player::FORGEFIRE_RADIUS);
        auto within = [&] {
            int64_t n = 0;
            for (NightmareSpider* s : wave->tracked())
                if (s && !s->dead &&
                    s->get_global_position().distance_to(engineer->get_global_position()) <= reach)
                    ++n;
            return n;
        };
        for (int tick = 0; tick < 60 * SceneTree::PHYSICS_TICKS_PER_SECOND && within() < 20; ++tick)
            tree.advance(SceneTree::PHYSICS_STEP);
        // Nothing bites the engineer while the figure is taken.
        engineer->max_health = engineer->health = 1000000000;
        near += within();
        state.ResumeTiming();

        // The cast, then until the last shot of the last salvo has flown its 270 px.
        const int flight =
            static_cast<int>(std::ceil((2 * EngineerVolley::SALVO_INTERVAL + EngineerVolley::RANGE / 600.0) /
                                       SceneTree::PHYSICS_STEP)) +
            2;
        for (int tick = 0; tick <= flight; ++tick)
            times.time([&] {
                if (tick == 0) {
                    engineer->cast(PlayerClass::T, engineer->get_global_position() + Vector2(0.0f, 100.0f));
                    for (Node* child : valley->entities->get_children())
                        shots += dynamic_cast<TurretShot*>(child) != nullptr;
                }
                tree.advance(SceneTree::PHYSICS_STEP);
            });
        state.PauseTiming();
        valley.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    times.report(state);
    // The first salvo of each of the six fans leaves with the cast; the creatures within reach at the cast.
    state.counters["first_salvo_shots"] = static_cast<double>(shots) / runs;
    state.counters["creatures_in_reach"] = static_cast<double>(near) / runs;
}
BENCHMARK(BM_Forgefire)->Name("BM_Forgefire/night29/level15")->Iterations(3)->Unit(benchmark::kMillisecond);

// ---- the field atlas ----

// The world as it starts, with a forest stood in it where generation does not plant one yet: 2,600 trees
// (known to the atlas by their trunk), 139 boulders and 30 chests over the tree area, none within 378 px
// of the fire.
struct AtlasWorld {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    World* world = nullptr;
    WorldMap* atlas = nullptr;
    Node* entities = nullptr;
    int trees = 0;
};

std::unique_ptr<AtlasWorld> atlas_world() {
    auto run = std::make_unique<AtlasWorld>();
    register_game_scenes();
    Services::install(*run->tree);
    if (run->tree->change_scene(World::SCENE) != OK) return run;  // without a world, as below
    run->tree->advance(SceneTree::PHYSICS_STEP);
    run->world = dynamic_cast<World*>(run->tree->get_current_scene());
    if (!run->world) return run;
    run->entities = run->world->get_node("Entities");
    run->atlas = run->world->get_node_as<WorldMap>("WorldMap");
    Pcg32 rng(104729);
    const Rect2 area = MapArea::RECT.grow(-220.0f);
    auto spot = [&] {
        for (;;) {
            const Vector2 at(float(rng.randf_range(area.position.x, area.end().x)),
                             float(rng.randf_range(area.position.y, area.end().y)));
            if (at.length() >= 378.0f) return at;
        }
    };
    for (; run->trees < 2600; ++run->trees) {
        auto* tree = new Node2D();
        tree->set_position(spot());
        auto* trunk = new Node2D();
        trunk->set_name("TrunkCollision");
        tree->add_child(trunk);
        run->entities->add_child(tree);
    }
    for (int i = 0; i < 139; ++i) {
        auto* boulder = new Boulder();
        boulder->form = i % 2;
        boulder->set_position(spot());
        run->entities->add_child(boulder);
    }
    for (int i = 0; i < 30; ++i) {
        auto* chest = new Chest();
        chest->set_position(spot());
        run->entities->add_child(chest);
    }
    run->tree->advance(SceneTree::PHYSICS_STEP);
    return run;
}

// The paint of an atlas that has not painted yet: the ground's noise over every pixel, the trail and the
// clearing, then the props and the trees.
void BM_WorldMap_FirstPaint(benchmark::State& state) {
    std::unique_ptr<AtlasWorld> run = atlas_world();
    if (!run->atlas) {
        state.SkipWithError("the world has no atlas");
        return;
    }
    Player* player = run->world->get_node_as<Player>("Entities/Player");
    for (auto _ : state) {
        state.PauseTiming();
        WorldMap fresh;
        fresh.setup(run->entities, player);
        state.ResumeTiming();
        fresh.paint();
        benchmark::DoNotOptimize(fresh.get_terrain_image()->get_data().data());
    }
    state.counters["trees"] = run->trees;
}
BENCHMARK(BM_WorldMap_FirstPaint)->Name("BM_WorldMap/first_paint/forest")->Unit(benchmark::kMillisecond);

// The repaint of every struck hour, from the kept ground.
void BM_WorldMap_Repaint(benchmark::State& state) {
    std::unique_ptr<AtlasWorld> run = atlas_world();
    if (!run->atlas) {
        state.SkipWithError("the world has no atlas");
        return;
    }
    for (auto _ : state) run->atlas->paint();
    state.counters["trees"] = run->trees;
}
BENCHMARK(BM_WorldMap_Repaint)->Name("BM_WorldMap/repaint/forest")->Unit(benchmark::kMillisecond);

// One reveal as the player enters a new atlas cell, walking the valley row after row; the fog texture's
// refresh is included. A fog cleared all over is laid afresh, untimed.
void BM_WorldMap_RevealCell(benchmark::State& state) {
    std::unique_ptr<AtlasWorld> run = atlas_world();
    if (!run->atlas) {
        state.SkipWithError("the world has no atlas");
        return;
    }
    Player* player = run->world->get_node_as<Player>("Entities/Player");
    WorldMap* atlas = run->atlas;
    int step = 0;
    const int columns = atlas->size.x;
    const int rows = 6;  // walks 55 atlas rows apart, so each cell clears new fog
    for (auto _ : state) {
        if (step == columns * rows) {
            state.PauseTiming();
            atlas->setup(run->entities, player);
            step = 0;
            state.ResumeTiming();
        }
        const int row = step / columns;
        const int column = row % 2 ? columns - 1 - step % columns : step % columns;
        atlas->reveal(WorldMap::to_world(Vector2(column + 0.5f, 28.0f + 55.0f * row)));
        ++step;
    }
}
BENCHMARK(BM_WorldMap_RevealCell)->Name("BM_WorldMap/reveal/cell")->Unit(benchmark::kMicrosecond);

// A fence placed in the generated valley with its grid built, and then a line of ten: the time of the
// refresh that the next route makes of the cells about them, per fence.
void BM_RouteGrid_FenceRefresh(benchmark::State& state) {
    std::unique_ptr<Valley> valley = grow_valley();
    if (!grown(*valley, state)) return;
    valley->wave->_build_grid();
    const int64_t count = state.range(0);
    double refresh_s = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Structure*> fences;
        for (int64_t i = 0; i < count; ++i) {
            Structure* f = Blueprint::find(Blueprint::FENCE)->create(0);
            f->set_position(Vector2(-320.0f + 64.0f * static_cast<float>(i), 200.0f));
            valley->entities->add_child(f);
            fences.push_back(f);
        }
        state.ResumeTiming();
        const auto t0 = Clock::now();
        valley->wave->_refresh_stale();
        refresh_s += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        for (Structure* f : fences) f->free();
        valley->wave->_refresh_stale();
        state.ResumeTiming();
    }
    state.counters["refresh_us"] =
        refresh_s * 1e6 / (static_cast<double>(state.iterations()) * static_cast<double>(count));
}
BENCHMARK(BM_RouteGrid_FenceRefresh)
    ->Name("BM_RouteGrid/fence_refresh/254x166")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond);

// An open build mode's frame among 300 structures about the camp in the generated valley: the spot's check
// with the fence selected, and the dismantle pick with the tool. The figures are one frame of each.
void BM_Builder_Frame(benchmark::State& state) {
    std::unique_ptr<Valley> valley = grow_valley();
    if (!grown(*valley, state)) return;
    Player* player = valley->player;
    player->inventory->add(Items::WOOD, 1000);
    player->inventory->add(Items::BONE, 1000);
    player->inventory->add(Items::STONE, 1000);
    const StringName kinds[] = {Blueprint::FENCE, Blueprint::TRAP, Blueprint::SPIKES, Blueprint::TAR};
    int made = 0;
    for (int ring = 1; made < 300; ++ring)
        for (int i = 0; i < 12 * ring && made < 300; ++i) {
            const double a = 6.283185307179586 * i / (12.0 * ring);
            const Vector2 at = Vector2(1.0f, 0.0f).rotated(a) * float(60.0 * ring);
            Structure* s = Blueprint::find(kinds[made % 4])->create(made % 4);
            s->set_position(at);
            valley->entities->add_child(s);
            ++made;
        }
    World* world = valley->world;
    Builder* with_fence = new Builder();
    Builder* with_tool = new Builder();
    for (Builder* b : {with_fence, with_tool}) {
        b->setup(player, valley->entities);
        world->add_child(b);
        b->open();
    }
    with_tool->select(Blueprint::find(Blueprint::DISMANTLE));
    valley->tree->advance(SceneTree::PHYSICS_STEP);
    double check_s = 0.0, pick_s = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        with_fence->_process(1.0 / 60.0);
        const auto t1 = Clock::now();
        with_tool->_process(1.0 / 60.0);
        const auto t2 = Clock::now();
        check_s += std::chrono::duration<double>(t1 - t0).count();
        pick_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["check_ms"] = check_s * 1000.0 / n;
    state.counters["pick_ms"] = pick_s * 1000.0 / n;
    state.counters["structures"] = made;
}
BENCHMARK(BM_Builder_Frame)->Name("BM_Builder/frame/structures300")->Unit(benchmark::kMicrosecond);

// ---- the checkpoint ----

// A solo run played late, as the checkpoint's tests play it, in a tree of its own.
struct LateGame {
    std::unique_ptr<SceneTree> tree = std::make_unique<SceneTree>();
    World* world = nullptr;
};

// The world root built from its seeds as a run opens it, and not played.
World* open_world(SceneTree& tree) {
    World::set_flag(&tree, World::SKIP_TITLE);
    World::set_flag(&tree, World::PLAYER_CLASS, StringName("engineer"));
    if (tree.change_scene(World::SCENE) != OK) return nullptr;
    tree.advance(SceneTree::PHYSICS_STEP);
    return dynamic_cast<World*>(tree.get_current_scene());
}

std::unique_ptr<LateGame> late_game() {
    auto run = std::make_unique<LateGame>();
    register_game_scenes();
    Services::install(*run->tree);
    run->world = open_world(*run->tree);
    if (run->world) late_run::play(run->world, *run->tree);
    return run;
}

// A whole save of that run, as leaving it saves: the snapshot, its encoding, the write and its flushes,
// the verification read, the backup of the checkpoint before it and the rename, in a folder of its own.
void BM_Checkpoint_Save(benchmark::State& state) {
    std::unique_ptr<LateGame> run = late_game();
    if (!run->world) {
        state.SkipWithError("the world did not open");
        return;
    }
    const String folder = Files::user_data_dir() + "/bench-checkpoint";
    std::filesystem::create_directories(folder);
    SaveGame::path = folder + "/forest.save";
    for (auto _ : state)
        if (SaveGame::save_world(run->world) != OK) {
            state.SkipWithError(SaveGame::last_error.c_str());
            break;
        }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(SaveGame::path));
    std::filesystem::remove_all(folder);
    SaveGame::path.clear();
}
BENCHMARK(BM_Checkpoint_Save)->Name("BM_Checkpoint/save/late_game")->Unit(benchmark::kMillisecond);

// Putting that run's checkpoint back into a world just built from its seeds; the build is not timed.
void BM_Checkpoint_Restore(benchmark::State& state) {
    std::unique_ptr<LateGame> run = late_game();
    if (!run->world) {
        state.SkipWithError("the world did not open");
        return;
    }
    const Dictionary saved = SaveGame::snapshot(run->world);
    for (auto _ : state) {
        state.PauseTiming();
        World* fresh = open_world(*run->tree);
        state.ResumeTiming();
        if (!fresh || SaveGame::apply_snapshot(fresh, saved) != OK) {
            state.SkipWithError("the checkpoint was refused");
            break;
        }
    }
    state.counters["entities"] = static_cast<double>(saved.get("entities").get_if<Array>()->size());
}
BENCHMARK(BM_Checkpoint_Restore)
    ->Name("BM_Checkpoint/restore/late_game")
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// One physics tick of the bench forest with 40 creatures that outlive every shot, and 0 or 100
// projectiles kept in flight among them: each one that lands or runs out of range is replaced at once by
// a new arrow from a point of the valley's middle, so the count holds; the replacement is part of the
// tick, as a thrower's shot is. With none, it gives what the forest and the creatures cost alone, so the
// projectiles' share is the difference.
void BM_Projectiles(benchmark::State& state) {
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    bench_forest::Lcg rng{104729};
    bench_forest::grow_forest(tree, rng);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    constexpr float SPREAD = 1200.0f;
    for (int i = 0; i < 40; ++i) {
        auto* s = new NightmareSpider();
        const Vector2 at(rng.range(-SPREAD, SPREAD), rng.range(-SPREAD, SPREAD));
        s->set_position(at);
        s->destination = at;
        entities->add_child(s);
        s->max_health = 1000000000;
        s->health = s->max_health;
    }
    std::vector<ObjectRef<Projectile>> flying(static_cast<size_t>(state.range(0)));
    int64_t launched = 0;
    auto refill = [&] {
        for (ObjectRef<Projectile>& shot : flying) {
            if (Projectile* p = shot.get(); p && !p->is_queued_for_deletion()) continue;
            auto* arrow = new RangerArrow();
            arrow->set_position(Vector2(rng.range(-SPREAD, SPREAD), rng.range(-SPREAD, SPREAD)));
            arrow->set_direction(Vector2::from_angle(rng.range(0.0f, 6.2831853f)));
            arrow->pierce = 1;
            entities->add_child(arrow);
            shot = arrow;
            ++launched;
        }
    };
    refill();
    tree.advance(SceneTree::PHYSICS_STEP);
    launched = 0;
    for (auto _ : state) {
        refill();
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    state.counters["launched_per_tick"] =
        static_cast<double>(launched) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_Projectiles)
    ->Name("BM_Projectiles/forest3000/creatures40/projectiles")
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
