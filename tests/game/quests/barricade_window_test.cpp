// The quest's web barricades at night in a real window, after 0, 2 and 5 strikes, beside two glinting
// pickups (a journal page and one with art of its own), and a letter open in the reader over the scene at
// 1280 x 720. The webs must thin from left to right, the pickups must glint and the sheet must stand in
// the lower left on its floor line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/resource_loader.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/camera2d.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/game_scenes.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_pickup.h"
#include "game/services/services.h"
#include "game/ui/letter_panel.h"
#include "tests/support/canvas_window.h"
#include "tests/support/night_scene.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 1280, H = 720;
constexpr float ZOOM = 2.0f;
const Color GROUND(0.3f, 0.36f, 0.27f);
const Color NIGHT(0.2f, 0.2f, 0.27f);
constexpr float WEB_X[3] = {-200, 0, 200};
constexpr int WEB_HITS[3] = {0, 2, 5};
constexpr float WEB_Y = 60;
constexpr Vector2 PAGE_AT{-90, 130};
constexpr Vector2 TOTEM_AT{90, 130};
std::string SHOT;

Vector2 to_screen(Vector2 world) {
    return world * ZOOM + Vector2(W / 2.0f, H / 2.0f);
}

int draw(bool letter) {
    CanvasWindow window;
    if (int failed = window.open("quorvel barricades", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    Node* root = tree.get_root();
    Node2D* entities = lay_night_scene(tree, Vector2(W, H), ZOOM, GROUND, NIGHT);
    auto* light = new PointLight2D();
    light->set_texture(ResourceLoader::load<Texture2D>("assets/lighting/soft_light"));
    light->set_texture_scale(6.0);
    light->set_energy(1.1);
    light->set_color(Color(1.0f, 0.8f, 0.6f));
    light->set_item_cull_mask(3);
    light->set_position(Vector2(0, 80));
    root->add_child(light);
    auto* camera = new Camera2D();
    camera->set_zoom(Vector2(ZOOM, ZOOM));
    root->add_child(camera);
    for (int i = 0; i < 3; ++i) {
        auto* web = new Barricade();
        web->locked = false;
        web->set_position(Vector2(WEB_X[i], WEB_Y));
        entities->add_child(web);
        for (int h = 0; h < WEB_HITS[i]; ++h) web->receive_strike(1, nullptr, Vector2(1, 0));
    }
    auto* page = new QuestPickup();
    page->set_position(PAGE_AT);
    entities->add_child(page);
    auto* totem = new QuestPickup();
    // A pickup with art of its own (the totem and the research have theirs); any item picture will do.
    totem->art = ResourceLoader::load<Texture2D>("assets/items/consumables/mushroom.png");
    totem->set_position(TOTEM_AT);
    entities->add_child(totem);
    auto* panel = new LetterPanel();
    root->add_child(panel);
    // Past the strikes' shake, at the pickups' first glint.
    for (int i = 0; i < 64; ++i) tree.advance(1.0 / 60.0);
    if (letter) {
        panel->show_text("Field notes",
                         "The webs thicken by the cabin every night. Whatever keeps me here does not want me "
                         "found, and the dog will not leave the door.\n\nIf you read this, bring light.",
                         "\u2014 M. Verrow, Log #2");
        for (int i = 0; i < 20; ++i) tree.advance(1.0 / 60.0);
    }
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png((SHOT + (letter ? "_letter.png" : ".png")).c_str()) == OK ? 0 : 5;
}

float brightness(Color c) {
    return c.r + c.g + c.b;
}

// Pale silk pixels within the web's reach around its centre.
int silk(const Image& shot, float x) {
    int n = 0;
    const Vector2 from = to_screen(Vector2(x, WEB_Y) + Barricade::CENTRE - Barricade::REACH);
    const Vector2 to = to_screen(Vector2(x, WEB_Y) + Barricade::CENTRE + Barricade::REACH);
    for (int py = static_cast<int>(from.y); py < static_cast<int>(to.y); ++py)
        for (int px = static_cast<int>(from.x); px < static_cast<int>(to.x); ++px) {
            const Color c = shot.get_pixel(px, py);
            if (c.b > 0.6f && brightness(c) > 1.8f) ++n;
        }
    return n;
}

int glints(const Image& shot, Vector2 foot) {
    int n = 0;
    const Vector2 from = to_screen(foot + Vector2(-12, -48)), to = to_screen(foot + Vector2(12, -32));
    for (int py = static_cast<int>(from.y); py < static_cast<int>(to.y); ++py)
        for (int px = static_cast<int>(from.x); px < static_cast<int>(to.x); ++px)
            if (brightness(shot.get_pixel(px, py)) > 2.5f) ++n;
    return n;
}

}  // namespace

TEST(BarricadeWindow, WebsThinWithTheirStrikesBesideGlintingPickupsAndALetterStandsInTheLowerLeft) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_barricades_" + std::to_string(getpid());
    for (bool letter : {false, true}) {
        const int code = run_windowed_child([letter] { return draw(letter); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
    }
    Image shot, with_letter;
    ASSERT_EQ(shot.load_png((SHOT + ".png").c_str()), OK);
    ASSERT_EQ(with_letter.load_png((SHOT + "_letter.png").c_str()), OK);
    std::printf("the barricades' screenshots: %s.png, %s_letter.png\n", SHOT.c_str(), SHOT.c_str());
    const int whole = silk(shot, WEB_X[0]), struck = silk(shot, WEB_X[1]), thin = silk(shot, WEB_X[2]);
    EXPECT_GT(whole, 400);
    EXPECT_LT(struck, whole);
    EXPECT_LT(thin, struck);
    EXPECT_GT(thin, 50);
    EXPECT_GT(glints(shot, PAGE_AT), 3) << "the page does not glint";
    EXPECT_GT(glints(shot, TOTEM_AT), 3) << "the pickup with art does not glint";
    // The sheet: paper-coloured pixels fill its rectangle and none that the letter brought lie outside it.
    const Rect2 sheet = LetterPanel::sheet_rect(Vector2(W, H));
    auto paper = [](Color c) { return c.r > 0.75f && c.g > 0.65f && c.b > 0.45f && c.r - c.b > 0.15f; };
    int inside = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Paper the letter brought: the pickup's page is paper in both pictures.
            if (!paper(with_letter.get_pixel(x, y)) || paper(shot.get_pixel(x, y))) continue;
            if (sheet.has_point(Vector2(x + 0.5f, y + 0.5f)))
                ++inside;
            else if (x > sheet.position.x + sheet.size.x + 16 || y > sheet.position.y + sheet.size.y + 16)
                ++outside;
        }
    EXPECT_GT(inside, static_cast<int>(0.6f * sheet.size.x * sheet.size.y));
    EXPECT_EQ(outside, 0);
}
