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
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"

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

}  // namespace

BENCHMARK_MAIN();
