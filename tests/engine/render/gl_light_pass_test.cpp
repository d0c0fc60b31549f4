#include "engine/render/gl_light_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "engine/render/canvas_item_material.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/render/gradient_texture2d.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader_material.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/light_occluder2d.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "engine/ui/color_rect.h"
#include "tests/support/canvas_window.h"
#include "tests/support/virtual_display.h"

namespace {

std::shared_ptr<ImageTexture> solid(int w, int h, Color c) {
    auto img = std::make_shared<Image>(w, h);
    img->fill(c);
    return ImageTexture::create_from_image(img);
}

std::shared_ptr<Shader> shader(const char* code) {
    auto s = std::make_shared<Shader>();
    String message;
    EXPECT_EQ(s->set_code(code, message), OK);
    return s;
}

Sprite2D* sprite(Node* parent, Vector2 at, Vector2 size, Color c,
                 std::shared_ptr<Material> material = nullptr) {
    auto* s = new Sprite2D();
    s->set_texture(solid(static_cast<int>(size.x), static_cast<int>(size.y), c));
    s->set_position(at);
    s->set_material(std::move(material));
    parent->add_child(s);
    return s;
}

const char* FIRST = "light_scene_1.png";
const char* SECOND = "light_scene_2.png";

// Runs in a child process (see run_windowed_child): draws two frames of the lit scene and saves both.
int draw_lit_scene() {
    CanvasWindow window;
    if (int failed = window.open("quorvel light test", 320, 240)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    SceneTree tree;
    Viewport* vp = tree.get_root_viewport();
    vp->set_size(display.get_window_size());
    vp->set_clear_color(Color(0, 0, 0));
    Node* world = tree.get_root();

    auto* night = new CanvasModulate();
    night->set_color(Color(0.1f, 0.1f, 0.1f));
    world->add_child(night);
    sprite(world, Vector2(160, 120), Vector2(320, 240), Color(1, 1, 1));  // the lit ground
    auto soft = std::make_shared<Gradient>(
        std::vector<Gradient::Stop>{{0.0f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 1, 1, 0)}});
    auto* light = new PointLight2D();
    light->set_texture(GradientTexture2D::radial(soft, 128));
    light->set_position(Vector2(60, 120));
    light->set_shadow_enabled(true);
    world->add_child(light);
    // A wall right of the light: the ground behind it stays in the dark.
    auto* wall = new LightOccluder2D();
    wall->set_polygon({Vector2(80, 60), Vector2(84, 60), Vector2(84, 100), Vector2(80, 100)});
    world->add_child(wall);

    sprite(world, Vector2(60, 120), Vector2(16, 16), Color(1, 0.5f, 0.5f));  // lit, in the light
    sprite(world, Vector2(250, 60), Vector2(16, 16), Color(1, 1, 1), CanvasItemMaterial::unshaded());
    sprite(world, Vector2(250, 180), Vector2(16, 16), Color(1, 1, 1));  // lit, in the dark
    sprite(world, Vector2(160, 210), Vector2(16, 16), Color(1, 0, 0),
           CanvasItemMaterial::shared(Material::BLEND_ADD, Material::LIGHT_MODE_UNSHADED));
    auto flash = std::make_shared<ShaderMaterial>(shader(R"(uniform float amount = 0.0;
uniform vec4 flash_color = vec4(0.0, 1.0, 0.0, 1.0);
void fragment() {
    COLOR.rgb = mix(COLOR.rgb, flash_color.rgb, amount);
})"));
    flash->set_light_mode(Material::LIGHT_MODE_UNSHADED);
    sprite(world, Vector2(200, 120), Vector2(16, 16), Color(1, 1, 1), flash);
    // A broken shader: reported, and the item draws plain and unshaded.
    auto broken = std::make_shared<ShaderMaterial>(shader("void fragment() { COLOR = nonsense; }"));
    sprite(world, Vector2(290, 120), Vector2(16, 16), Color(0, 0, 1), broken);

    // The interface layer: untouched by the night tint.
    auto* ui = new CanvasLayer();
    ui->set_layer(1);
    world->add_child(ui);
    auto* badge = new ColorRect(Color(1, 1, 0));
    badge->set_position(Vector2(10, 10));
    badge->set_size(Vector2(20, 20));
    ui->add_child(badge);
    // The glitch: a full-screen rect whose shader turns what lies beneath inside out; second frame only.
    auto* fx_layer = new CanvasLayer();
    fx_layer->set_layer(2);
    fx_layer->set_visible(false);
    world->add_child(fx_layer);
    auto* invert = new ColorRect();
    fx_layer->add_child(invert);
    invert->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    invert->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    invert->set_material(std::make_shared<ShaderMaterial>(
        shader("void fragment() { COLOR = vec4(1.0 - texture(SCREEN_TEXTURE, SCREEN_UV).rgb, 1.0); }")));

    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(backend);
    if (backend.read_pixels(320, 240)->save_png(FIRST) != OK) return 3;
    display.swap_buffers();

    flash->set_shader_parameter("amount", 1.0);
    fx_layer->set_visible(true);
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(backend);
    if (backend.read_pixels(320, 240)->save_png(SECOND) != OK) return 4;
    display.swap_buffers();
    return 0;
}

bool near(Color a, Color b, float tol = 0.08f) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

}  // namespace

// Two frames of a night scene in a real window: one soft light over a dark tint, with a shadow, an
// unshaded and an additive sprite, a shader parameter that changes between the frames, and in the
// second a full-screen shader that reads the screen beneath it.
TEST(GLLightPass, LightsTintShadersAndTheScreenCopyInAWindow) {
    std::string why;
    std::remove(FIRST);
    std::remove(SECOND);
    int code = run_windowed_child(draw_lit_scene, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image one, two;
    ASSERT_EQ(one.load_png(FIRST), OK);
    ASSERT_EQ(two.load_png(SECOND), OK);
    const Color dark(0.1f, 0.1f, 0.1f);
    EXPECT_TRUE(near(one.get_pixel(60, 120), Color(1, 0.6f, 0.6f), 0.12f));  // lit sprite under the light
    EXPECT_TRUE(near(one.get_pixel(250, 180), dark));                        // lit sprite in the dark
    EXPECT_TRUE(near(one.get_pixel(250, 60), Color(1, 1, 1)));               // unshaded sprite
    EXPECT_TRUE(near(one.get_pixel(160, 210), Color(1, 0.1f, 0.1f)));        // red added onto the dark
    EXPECT_TRUE(near(one.get_pixel(200, 120), Color(1, 1, 1)));              // no flash yet
    EXPECT_TRUE(near(one.get_pixel(290, 120), Color(0, 0, 1)));              // the broken shader, plain
    EXPECT_TRUE(near(one.get_pixel(20, 20), Color(1, 1, 0)));                // the interface, untinted
    // The light fades with distance, and the wall's shadow falls behind it.
    Color near_light = one.get_pixel(60, 150), far_light = one.get_pixel(60, 175);
    EXPECT_GT(near_light.r, far_light.r + 0.1f);
    EXPECT_GT(far_light.r, dark.r + 0.05f);
    EXPECT_GT(one.get_pixel(100, 90).r, 0.2f);        // lit ground beside the wall's shadow
    EXPECT_TRUE(near(one.get_pixel(100, 75), dark));  // in the shadow, past the wall

    // Second frame: everything turned inside out by the screen-reading rect, the flash now green.
    EXPECT_TRUE(near(two.get_pixel(200, 120), Color(1, 0, 1)));
    EXPECT_TRUE(near(two.get_pixel(250, 60), Color(0, 0, 0)));
    EXPECT_TRUE(near(two.get_pixel(250, 180), Color(0.9f, 0.9f, 0.9f)));
    EXPECT_TRUE(near(two.get_pixel(20, 20), Color(0, 0, 1)));
}

namespace {

// Runs in a child: asks for the light buffers of two masks under each set of lights and exits 0 only when
// the two are one buffer exactly where every light reaches both masks or neither.
int share_buffers() {
    CanvasWindow window;
    if (int failed = window.open("quorvel light buffers", 64, 64)) return failed;
    GLLightPass pass;
    String message;
    if (!pass.init(message)) return 2;
    struct Row {
        std::vector<int> light_masks;
        bool shared;
    };
    const Row rows[] = {
        {{3, 3}, true},   // both lights reach both masks
        {{3, 4}, true},   // the second reaches neither
        {{3, 1}, false},  // the second reaches only the first mask
        {{2}, false},
        {{}, true},  // the ambient alone
    };
    auto white = [](const ImageTexture*) { return 0u; };
    for (size_t i = 0; i < std::size(rows); ++i) {
        CanvasLighting lighting;
        lighting.ambient = Color(0.2f, 0.2f, 0.2f);
        for (int mask : rows[i].light_masks) {
            CanvasLight light;
            light.corners[0] = Vector2(0, 0);
            light.corners[1] = Vector2(64, 0);
            light.corners[2] = Vector2(64, 64);
            light.corners[3] = Vector2(0, 64);
            light.item_mask = mask;
            lighting.lights.push_back(light);
        }
        pass.begin_frame(64, 64);
        const unsigned int one = pass.buffer_for(0, lighting, 1, white);
        const unsigned int two = pass.buffer_for(0, lighting, 2, white);
        if ((one == two) != rows[i].shared) return 10 + static_cast<int>(i);
        // Another layer's lighting never shares with this one.
        if (pass.buffer_for(1, lighting, 1, white) == one) return 20 + static_cast<int>(i);
    }
    return 0;
}

}  // namespace

// Each light buffer is a full-screen fill: masks that the same lights reach must share one, and masks
// that a light tells apart must not.
TEST(GLLightPass, MasksReachedByTheSameLightsShareOneBuffer) {
    std::string why;
    int code = run_windowed_child(share_buffers, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    EXPECT_EQ(code, 0) << "10 + n: row n shared wrongly or not at all; 20 + n: two layers shared";
}
