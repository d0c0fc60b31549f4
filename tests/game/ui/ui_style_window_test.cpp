// A styled panel with a heading, a line and two buttons beside a skull on the ground with its shadow, lit
// at night by a flickering light, drawn in a real window: the kit's look must read as one piece, the
// skull must stand on its foot, and the light must pool around it.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/io/resource_loader.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "game/lighting/flickering_light.h"
#include "game/props/prop_art.h"
#include "game/ui/ui_style.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 760;
constexpr int H = 420;
// The skull's foot on screen, and the panel's box.
const Vector2 FOOT(560, 300);
const Rect2 PANEL_BOX(40, 60, 300, 0);
const Color GROUND(0.3f, 0.36f, 0.28f);

// The shot is kept for a person to look at; it lives outside the source tree.
std::string shot_path() {
    return (std::filesystem::temp_directory_path() / "quorvel_ui_style_kit.png").string();
}

void build_scene(SceneTree& tree) {
    Node* root = tree.get_root();
    auto* ground = new Polygon2D();
    ground->set_polygon({Vector2(0, 0), Vector2(W, 0), Vector2(W, H), Vector2(0, H)});
    ground->set_color(GROUND);
    root->add_child(ground);
    auto* night = new CanvasModulate();
    night->set_color(Color(0.22f, 0.24f, 0.34f));
    root->add_child(night);

    auto* skull = new Node2D();
    skull->set_position(FOOT);
    skull->add_child(PropArt::shadow(96));
    skull->add_child(PropArt::sprite(ResourceLoader::load<Texture2D>("assets/environment/skull.png"), 88, 112,
                                     Vector2(64, 116)));
    root->add_child(skull);

    auto* light = new FlickeringLight();
    light->set_texture(ResourceLoader::load<Texture2D>("assets/lighting/soft_light"));
    light->set_color(Color(1.0f, 0.72f, 0.42f));
    light->base_energy = 1.3;
    light->base_texture_scale = 1.5;
    light->flicker_amount = 0.2;
    light->set_position(FOOT + Vector2(-40, -50));
    root->add_child(light);

    auto* layer = new CanvasLayer();
    layer->set_layer(5);
    root->add_child(layer);
    auto* panel = new PanelContainer();
    panel->add_theme_stylebox_override("panel", UiStyle::panel());
    panel->set_position(PANEL_BOX.position);
    panel->set_custom_minimum_size(Vector2(PANEL_BOX.size.x, 0));
    layer->add_child(panel);
    auto* column = new VBoxContainer();
    panel->add_child(column);
    column->add_child(UiStyle::label("The fire burns low", 24, UiStyle::ACCENT));
    column->add_child(UiStyle::label("Three logs left before the night falls.", 13, UiStyle::MUTED));
    column->add_child(UiStyle::label("Not enough stone for a ward.", 13, UiStyle::DANGER));
    column->add_child(UiStyle::button("Feed the fire"));
    column->add_child(UiStyle::primary_button("Begin the night"));
    auto* keys = new HBoxContainer();
    column->add_child(keys);
    keys->add_theme_constant_override("separation", 7);
    for (Control* c : {static_cast<Control*>(UiStyle::key_cap("F")),
                       static_cast<Control*>(UiStyle::label("interact", 12, UiStyle::TEXT)),
                       static_cast<Control*>(UiStyle::icon_button("close", "Close"))}) {
        c->set_v_size_flags(Control::SIZE_SHRINK_CENTER);
        keys->add_child(c);
    }
}

int draw_kit_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel style kit", W, H)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(Color(0, 0, 0));
    build_scene(tree);
    if (UiStyle::HEADING_FONT()->is_placeholder() || PropArt::SHADOW()->is_placeholder()) return 3;
    // Let the flame flicker and the primary button take a breath.
    for (int i = 0; i < 40; ++i) tree.advance(1.0 / 60.0);
    CanvasRenderer renderer(&tree);
    renderer.render(backend);
    std::shared_ptr<Image> shot = backend.read_pixels(W, H);
    display.swap_buffers();
    return shot->save_png(shot_path()) == OK ? 0 : 5;
}

double luminance(const Image& shot, Rect2 box) {
    double sum = 0;
    int n = 0;
    for (int y = static_cast<int>(box.position.y); y < static_cast<int>(box.position.y + box.size.y); ++y)
        for (int x = static_cast<int>(box.position.x); x < static_cast<int>(box.position.x + box.size.x);
             ++x) {
            sum += shot.get_pixel(x, y).get_luminance();
            ++n;
        }
    return n ? sum / n : 0;
}

}  // namespace

TEST(UiStyleWindow, PanelAndButtonsBesideALitSkullOnItsShadow) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    std::remove(shot_path().c_str());
    int code = run_windowed_child(draw_kit_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(shot_path()), OK);
    std::printf("the style kit's screenshot: %s\n", shot_path().c_str());

    // The light pools around the skull; the far corner stays night.
    const double lit = luminance(shot, Rect2(FOOT.x - 90, FOOT.y - 40, 40, 30));
    const double dark = luminance(shot, Rect2(W - 40, 10, 30, 30));
    EXPECT_GT(lit, dark * 2.0);
    // The skull stands on its foot: bone just above the foot point, none a skull's height below it.
    const double bone = luminance(shot, Rect2(FOOT.x - 20, FOOT.y - 40, 40, 20));
    EXPECT_GT(bone, lit);
    const double below = luminance(shot, Rect2(FOOT.x - 20, FOOT.y + 70, 40, 20));
    EXPECT_LT(below, bone * 0.6);
    // The primary button is the amber block in the panel: find a row of strongly amber pixels.
    int amber = 0;
    for (int y = 60; y < H; ++y)
        for (int x = 40; x < 340; ++x) {
            Color c = shot.get_pixel(x, y);
            if (c.r > 0.8f && c.g > 0.5f && c.g < 0.8f && c.b < 0.4f) ++amber;
        }
    EXPECT_GT(amber, 3000);
}
