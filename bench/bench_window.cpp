// The game in its window at 1280 x 720, as a player sees the worst of it: the whole generated forest, the
// HUD, and a night-29 Nightmare called at the fire, its wave closed in on the ranger who fights beside it.
// Each timed frame is what the executable's loop does once (events, one physics tick, the frame, drawing
// and the buffer swap); the physics tick inside it is timed apart. Drawing runs on the machine's GL, which
// under Xvfb is the software rasteriser, so a frame's process CPU time (the rasteriser's threads with
// ours) is given beside its wall time.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/world.h"
#include "tests/game/ui/windowed_run.h"
#include "tests/support/canvas_window.h"
#include "tests/support/scripted_player.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr ScreenSize SIZE{1280, 720};
// The wave rises out of sight and needs some seconds to reach the camp; those ticks run undrawn.
constexpr int APPROACH_TICKS = 8 * SceneTree::PHYSICS_TICKS_PER_SECOND;
// Frames drawn before the timing, while the first frames upload the sheets and glyphs.
constexpr int WARM_FRAMES = 10;
constexpr int TIMED_FRAMES = 150;
// On a machine loaded enough to make the frames this slow, fewer are timed (`cut_off`), so that the case
// still ends within a minute.
constexpr double FRAMES_WALL_MS = 30'000.0;
const char* SHOT = "bench_window_night29_1280x720.png";

double cpu_ms(clockid_t which) {
    timespec t{};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t at =
        std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[at];
}

double mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// The physics tick of a frame runs between the tree's tick signal and its frame signal: with one tick
// per frame, that span is the tick, its deferred calls included.
class TickTimer {
public:
    explicit TickTimer(SceneTree& tree) : _tree(tree) {
        _begin = tree.physics_frame.connect([this] {
            _wall = wall_ms();
            _cpu = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
            _open = true;
        });
        _end = tree.process_frame.connect([this] {
            if (!_open) return;
            _open = false;
            last_ms = wall_ms() - _wall;
            last_cpu_ms = cpu_ms(CLOCK_THREAD_CPUTIME_ID) - _cpu;
        });
    }
    ~TickTimer() {
        _tree.physics_frame.disconnect(_begin);
        _tree.process_frame.disconnect(_end);
    }
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    double last_ms = 0.0;
    double last_cpu_ms = 0.0;

private:
    SceneTree& _tree;
    ConnectionId _begin{};
    ConnectionId _end{};
    double _wall = 0.0;
    double _cpu = 0.0;
    bool _open = false;
};

int on_screen(NightmareWave& wave) {
    const Rect2 view = wave.visible_world_rect();
    int n = 0;
    for (NightmareSpider* s : wave.tracked()) n += s && view.has_point(s->get_global_position());
    return n;
}

void BM_WindowFrame(benchmark::State& state) {
    std::string why;
    if (!ensure_display(why)) {
        state.SkipWithError(("no display to open the window on: " + why).c_str());
        return;
    }
    CanvasWindow window;
    if (int failed = window.open("Quorvel", SIZE.w, SIZE.h)) {
        state.SkipWithError(failed == WINDOW_UNAVAILABLE ? "no window opens on this display"
                                                         : "the window opened but GL did not start");
        return;
    }
    Random::seed_shared(ScriptedPlayer::SEED);
    SceneTree tree;
    World* world = start_windowed_run(tree, SIZE);
    auto script = world ? std::make_unique<ScriptedPlayer>(world, StringName("ranger")) : nullptr;
    auto* wave = world ? world->get_node_as<NightmareWave>("NightmareWave") : nullptr;
    if (!script || !script->ready() || !wave) {
        state.SkipWithError("the world did not start");
        return;
    }
    // A lone ranger falls to a night-29 wave within seconds, and the end page then stops the world: the
    // figure here is the fight, so the ranger is at the top level and does not fall.
    Player* player = script->player();
    player->add_experience(Player::experience_for(Player::MAX_LEVEL));
    player->boon_stats.health = 1'000'000;
    player->apply_level();
    player->health = player->max_health;
    CanvasRenderer renderer(&tree);
    auto frame = [&] {
        window.display.poll_events();
        Clock::advance_manual(static_cast<uint64_t>(SceneTree::PHYSICS_STEP * 1e6));
        tree.advance(SceneTree::PHYSICS_STEP);
        renderer.render(window.backend);
        window.display.swap_buffers();
    };
    // The last night, and its Nightmare called as the cheats call it.
    script->clock()->skip_to(Survival::NIGHTS);
    TickTimer tick(tree);
    frame();
    const double summoned = wall_ms();
    if (!script->clock()->summon_nightmare()) {
        state.SkipWithError("the night clock refused the Nightmare");
        return;
    }
    const double summon_ms = wall_ms() - summoned;
    frame();
    const double rise_ms = summon_ms + tick.last_ms;
    const int64_t risen = wave->remaining;
    double approach_worst_ms = 0.0;
    for (int i = 0; i < APPROACH_TICKS; ++i) {
        Clock::advance_manual(static_cast<uint64_t>(SceneTree::PHYSICS_STEP * 1e6));
        tree.advance(SceneTree::PHYSICS_STEP);
        approach_worst_ms = std::max(approach_worst_ms, tick.last_ms);
    }
    for (int i = 0; i < WARM_FRAMES; ++i) frame();

    std::vector<double> frames_ms, frames_cpu_ms, ticks_ms, ticks_cpu_ms;
    int64_t seen = 0;
    bool cut_off = false;
    for (auto _ : state) {
        const double began = wall_ms();
        while (static_cast<int>(frames_ms.size()) < TIMED_FRAMES) {
            if (wall_ms() - began > FRAMES_WALL_MS) {
                cut_off = true;
                break;
            }
            const double wall = wall_ms();
            const double cpu = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
            frame();
            frames_ms.push_back(wall_ms() - wall);
            frames_cpu_ms.push_back(cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu);
            ticks_ms.push_back(tick.last_ms);
            ticks_cpu_ms.push_back(tick.last_cpu_ms);
            seen += on_screen(*wave);
        }
        // The case's time is the mean frame's.
        state.SetIterationTime(mean(frames_ms) / 1e3);
    }
    renderer.render(window.backend);
    std::shared_ptr<Image> picture = window.backend.read_pixels(SIZE.w, SIZE.h);
    window.display.swap_buffers();
    if (picture->save_png(SHOT) == OK)
        std::fprintf(stderr, "the measured scene: %s\n", std::filesystem::absolute(SHOT).c_str());

    state.counters["frames"] = static_cast<double>(frames_ms.size());
    state.counters["cut_off"] = cut_off ? 1 : 0;
    state.counters["frame_ms_mean"] = mean(frames_ms);
    state.counters["frame_ms_p95"] = percentile(frames_ms, 0.95);
    state.counters["frame_ms_worst"] = percentile(frames_ms, 1.0);
    state.counters["frame_cpu_ms_mean"] = mean(frames_cpu_ms);
    state.counters["tick_ms_mean"] = mean(ticks_ms);
    state.counters["tick_ms_worst"] = percentile(ticks_ms, 1.0);
    state.counters["tick_cpu_ms_worst"] = percentile(ticks_cpu_ms, 1.0);
    // The call that raised the wave and the tick after it, which build its routes and spawn it, apart from
    // the fight's ticks.
    state.counters["rise_tick_ms"] = rise_ms;
    // The ticks of the wave's run in to the camp, before the timed frames.
    state.counters["approach_tick_ms_worst"] = approach_worst_ms;
    state.counters["wave_level"] = static_cast<double>(wave->level);
    state.counters["risen"] = static_cast<double>(risen);
    state.counters["on_screen_mean"] =
        frames_ms.empty() ? 0.0 : static_cast<double>(seen) / static_cast<double>(frames_ms.size());
    state.counters["alive_at_end"] = static_cast<double>(wave->remaining);
    state.counters["draw_calls"] = renderer.get_draw_calls();
    state.counters["player_fell"] = script->player()->dead ? 1 : 0;
}
BENCHMARK(BM_WindowFrame)
    ->Name("BM_WindowFrame/night29_at_fire/1280x720")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
