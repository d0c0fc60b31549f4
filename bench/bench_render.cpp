// The canvas at the size of a busy Nightmare: 5,000 sprites cut from 10 sheets in a y-sorted world, plus 200
// text labels. Reports draw calls per frame and the CPU time to walk the canvas and build the batches.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <vector>

#include "engine/core/pcg32.h"
#include "engine/render/font.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_hands.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"

namespace {

class Label : public Node2D {
public:
    std::shared_ptr<Font> font;
    String text;
    void _draw() override {
        draw_string(font, Vector2(), text, HORIZONTAL_ALIGNMENT_CENTER, 80, 15, Color(1, 0.84f, 0.46f), 4,
                    Color(0.05f, 0.02f, 0.07f, 0.9f));
    }
};

struct BenchScene {
    SceneTree tree;
    Node2D* entities = new Node2D();
    std::vector<Sprite2D*> sprites;
    CanvasRenderer renderer{&tree};

    BenchScene() {
        Pcg32 rng(104729);
        tree.get_root_viewport()->set_size(Vector2(1280, 720));
        auto* cam = new Camera2D();
        cam->set_position(Vector2(640, 360));
        tree.get_root()->add_child(cam);
        entities->set_y_sort_enabled(true);
        tree.get_root()->add_child(entities);
        std::vector<std::shared_ptr<ImageTexture>> sheets;
        for (int i = 0; i < 10; ++i) {
            auto img = std::make_shared<Image>(1024, 512);
            img->fill(Color(0.1f * i, 0.5f, 0.5f, 1));
            sheets.push_back(ImageTexture::create_from_image(img));
        }
        for (int i = 0; i < 5000; ++i) {
            auto* s = new Sprite2D();
            s->set_texture(sheets[i % 10]);
            s->set_hframes(4);
            s->set_vframes(2);
            s->set_frame(static_cast<int>(rng.randi() % 8));
            s->set_scale(Vector2(0.25f, 0.25f));
            s->set_position(
                Vector2(static_cast<float>(rng.randf()) * 1280, static_cast<float>(rng.randf()) * 720));
            entities->add_child(s);
            sprites.push_back(s);
        }
        auto font = Font::load_system("Lato");
        auto* layer = new CanvasLayer();
        tree.get_root()->add_child(layer);
        for (int i = 0; i < 200; ++i) {
            auto* l = new Label();
            l->font = font;
            l->text = fmt::format("+{} XP", i * 7 % 300);
            l->set_position(Vector2(static_cast<float>(i % 20) * 60, static_cast<float>(i / 20) * 70 + 20));
            (i % 2 ? static_cast<Node*>(layer) : static_cast<Node*>(entities))->add_child(l);
        }
        renderer.build_batches();  // first _draw of every item and the glyphs, outside the timing
    }
};

void report(benchmark::State& state, BenchScene& scene) {
    state.counters["draw_calls"] = scene.renderer.get_draw_calls();
    state.counters["items"] = scene.renderer.get_batcher().get_items_drawn();
    state.counters["vertices"] = static_cast<double>(scene.renderer.get_batcher().get_vertices().size());
}

// Nothing moves: the cost of ordering and batching alone.
void BM_BuildBatches_still(benchmark::State& state) {
    BenchScene scene;
    for (auto _ : state) {
        scene.renderer.build_batches();
        benchmark::DoNotOptimize(scene.renderer.get_batcher().get_vertices().data());
    }
    report(state, scene);
}
BENCHMARK(BM_BuildBatches_still)
    ->Name("BM_BuildBatches/still/5000sprites_10sheets_200labels")
    ->Unit(benchmark::kMillisecond);

// Every sprite moves and changes frame each frame, so the y-sort reorders and every sprite redraws.
void BM_BuildBatches_moving(benchmark::State& state) {
    BenchScene scene;
    Pcg32 rng(7);
    for (auto _ : state) {
        state.PauseTiming();
        for (Sprite2D* s : scene.sprites) {
            s->translate(
                Vector2(static_cast<float>(rng.randf()) * 2 - 1, static_cast<float>(rng.randf()) * 2 - 1));
            s->set_frame((s->get_frame() + 1) % 8);
        }
        state.ResumeTiming();
        scene.renderer.build_batches();
        benchmark::DoNotOptimize(scene.renderer.get_batcher().get_vertices().data());
    }
    report(state, scene);
}
BENCHMARK(BM_BuildBatches_moving)
    ->Name("BM_BuildBatches/moving/5000sprites_10sheets_200labels")
    ->Unit(benchmark::kMillisecond);

// A night: a dark tint, 40 soft lights over 2,000 lit sprites, and 20 ember emitters of 64 particles.
struct LitScene {
    SceneTree tree;
    std::vector<CPUParticles2D*> emitters;
    CanvasRenderer renderer{&tree};

    LitScene() {
        Pcg32 rng(15485863);
        tree.get_root_viewport()->set_size(Vector2(1280, 720));
        auto* night = new CanvasModulate();
        night->set_color(Color(0.1f, 0.1f, 0.2f));
        tree.get_root()->add_child(night);
        auto img = std::make_shared<Image>(128, 128);
        img->fill(Color(1, 1, 1, 1));
        auto sheet = ImageTexture::create_from_image(img);
        auto* world = new Node2D();
        world->set_y_sort_enabled(true);
        tree.get_root()->add_child(world);
        auto random_spot = [&] {
            return Vector2(static_cast<float>(rng.randf()) * 1280, static_cast<float>(rng.randf()) * 720);
        };
        for (int i = 0; i < 2000; ++i) {
            auto* s = new Sprite2D();
            s->set_texture(sheet);
            s->set_scale(Vector2(0.25f, 0.25f));
            s->set_position(random_spot());
            world->add_child(s);
        }
        for (int i = 0; i < 40; ++i) {
            auto* l = new PointLight2D();
            l->set_texture(sheet);
            l->set_texture_scale(2.0);
            l->set_position(random_spot());
            l->set_shadow_enabled(i % 4 == 0);
            world->add_child(l);
        }
        for (int i = 0; i < 20; ++i) {
            auto* p = new CPUParticles2D();
            p->set_amount(64);
            p->set_lifetime(1.2);
            p->direction = Vector2(0, -1);
            p->spread = 20;
            p->initial_velocity_min = 20;
            p->initial_velocity_max = 60;
            p->gravity = Vector2(0, -20);
            p->scale_amount_min = 1.5f;
            p->scale_amount_max = 3.0f;
            p->color_ramp = std::make_shared<Gradient>(std::vector<Gradient::Stop>{
                {0.0f, Color(1, 0.9f, 0.6f, 1)}, {1.0f, Color(0.9f, 0.2f, 0.05f, 0)}});
            p->set_position(random_spot());
            world->add_child(p);
            emitters.push_back(p);
        }
        // Run the emitters up to their steady count, outside the timing.
        for (int i = 0; i < 90; ++i) tree.advance(1.0 / 60);
        renderer.build_batches();
    }
};

// The particle work of one frame: simulating 20 x 64 particles and recording their quads.
void BM_Particles(benchmark::State& state) {
    LitScene scene;
    for (auto _ : state) {
        for (CPUParticles2D* p : scene.emitters) {
            p->advance(1.0 / 60);
            p->queue_redraw();
            p->update_draw();
        }
    }
    int alive = 0;
    for (CPUParticles2D* p : scene.emitters) alive += p->get_active_count();
    state.counters["particles"] = alive;
}
BENCHMARK(BM_Particles)->Name("BM_Particles/20emitters_64particles")->Unit(benchmark::kMillisecond);

// A whole lit frame on the CPU: the particles' frame, then ordering, gathering the lights and batching.
void BM_LitFrame(benchmark::State& state) {
    LitScene scene;
    for (auto _ : state) {
        scene.tree.advance(1.0 / 60);
        scene.renderer.build_batches();
        benchmark::DoNotOptimize(scene.renderer.get_batcher().get_vertices().data());
    }
    state.counters["lights"] = static_cast<double>(scene.renderer.get_lighting()[0].lights.size());
    state.counters["draw_calls"] = scene.renderer.get_draw_calls();
}
BENCHMARK(BM_LitFrame)
    ->Name("BM_LitFrame/40lights_2000sprites_20x64particles")
    ->Unit(benchmark::kMillisecond);

// One classic figure swinging a sword, drawn on frames whose pose is already worked out: the key pose, the
// arm's inverse kinematics, the two bones and the trail's fourteen samples, as every drawn frame costs.
void BM_WeaponPresent(benchmark::State& state) {
    SceneTree tree;
    auto* bearer = new Node2D();
    auto* figure = new PlayerAnimation();
    figure->set_name("Visual");
    figure->set_carries_lantern(false);
    figure->set_frames(PlayerHands::frames());
    bearer->add_child(figure);
    auto* weapon = new PlayerWeapon();
    weapon->set_name("Weapon");
    bearer->add_child(weapon);
    tree.get_root()->add_child(bearer);
    weapon->equip(Items::WOOD_SWORD);
    figure->set_combat_pose(true);
    figure->face(Vector2(1, 0));
    weapon->swing(Vector2(1, 0.3f));
    // The trail's window is full and still growing here.
    const double times[] = {0.2, 0.205, 0.21, 0.215};
    int i = 0;
    weapon->present(times[0]);
    int prepared = weapon->get_pose_preparations();
    for (auto _ : state) {
        weapon->present(times[i++ & 3]);
        Vector2 hand = weapon->get_last_hand();
        benchmark::DoNotOptimize(hand);
    }
    state.counters["preparations"] = weapon->get_pose_preparations() - prepared;
    state.counters["placeholder_set"] = PlayerHands::frames()->is_placeholder() ? 1 : 0;
}
BENCHMARK(BM_WeaponPresent)->Name("BM_WeaponPresent/classic_sword_swing")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
