// The six kinds of projectile in flight at night, beside a ranger and a cleric who each hold an aimed
// skill armed, drawn in a real window: the lit kinds show by the lanterns' light, the glowing kinds by
// their own, and each armed skill's arrow points at the pointer in its own colour and length.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/input/input.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/render/image_texture.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/viewport.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/player.h"
#include "game/actors/projectile.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/shadow_bolt.h"
#include "game/actors/thrown_spear.h"
#include "game/actors/turret_shot.h"
#include "game/game_scenes.h"
#include "game/items/player_class.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "tests/support/canvas_window.h"
#include "tests/support/pixel_count.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 800, H = 420;
std::string SHOT;
const Color GROUND(0.3f, 0.36f, 0.3f);
const Vector2 RANGER(90, 120);
const Vector2 CLERIC(90, 330);
const Vector2 POINTER(700, 120);
// Where each kind flies, left to right, all along +x but the holy wave, which goes down-right.
const Vector2 ARROW_AT(150, 150);
const Vector2 SPEAR_AT(150, 360);
const Vector2 FIRE_AT(360, 230);
const Vector2 WAVE_AT(460, 300);
const Vector2 SHOT_AT(560, 230);
const Vector2 SHADOW_AT(660, 300);

Projectile* fly(Node* entities, Projectile* p, Vector2 at, Vector2 direction) {
    p->set_position(at);
    p->set_direction(direction);
    entities->add_child(p);
    return p;
}

int draw_projectiles_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel projectiles", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    Services::settings(&tree)->aim_arrows = true;
    tree.get_root_viewport()->set_size(Vector2(W, H));
    tree.get_root_viewport()->set_clear_color(Color(0, 0, 0));
    auto* night = new CanvasModulate();
    night->set_color(Color(0.08f, 0.08f, 0.12f));
    tree.get_root()->add_child(night);
    auto ground_image = std::make_shared<Image>(W, H);
    ground_image->fill(GROUND);
    auto* ground = new Sprite2D();
    ground->set_texture(ImageTexture::create_from_image(ground_image));
    ground->set_position(Vector2(W / 2.0f, H / 2.0f));
    tree.get_root()->add_child(ground);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    tree.get_root()->add_child(entities);
    auto* ranger = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    ranger->set_position(RANGER);
    entities->add_child(ranger);
    ranger->take_role(PlayerClass::RANGER);
    auto* cleric = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    cleric->set_name("Cleric");
    cleric->set_position(CLERIC);
    entities->add_child(cleric);
    cleric->take_role(PlayerClass::CLERIC);
    auto pointer = std::make_shared<InputEventMouseMotion>();
    pointer->position = POINTER;
    Input::get_singleton()->parse_input_event(pointer);
    tree.advance(SceneTree::PHYSICS_STEP);
    ranger->activate_ability(PlayerClass::RIGHT_CLICK);
    cleric->activate_ability(PlayerClass::E);

    fly(entities, new RangerArrow(), ARROW_AT, Vector2(1, 0));
    fly(entities, new ThrownSpear(), SPEAR_AT, Vector2(1, 0));
    fly(entities, new HolyFireBolt(), FIRE_AT, Vector2(1, 0));
    fly(entities, new HolyWave(), WAVE_AT, Vector2(1, 1));
    fly(entities, new TurretShot(), SHOT_AT, Vector2(1, 0));
    fly(entities, new ShadowBolt(), SHADOW_AT, Vector2(1, 0));
    // A few ticks into their flight, so each has moved and the wave has swelled a little.
    for (int i = 0; i < 3; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

bool bright(Color c) {
    return c.r + c.g + c.b > 0.9f;
}

}  // namespace

TEST(ProjectileWindow, TheSixKindsAndTheAimArrowsShowAtNight) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_projectiles_" + std::to_string(getpid()) + ".png";
    int code = run_windowed_child(draw_projectiles_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the projectiles' screenshot: %s\n", SHOT.c_str());

    // The night itself is dark.
    EXPECT_EQ(count_pixels(shot, Vector2(400, 40), 20, 10, bright), 0);
    // The glowing kinds show bright wherever they are. Three ticks of flight, drawn where the second left
    // them (the picture is taken right on a tick, which draws the tick before), move each 18 to 25 px on.
    const float moved = static_cast<float>(2 * SceneTree::PHYSICS_STEP);
    EXPECT_GT(count_pixels(shot, FIRE_AT + Vector2(610 * moved, 0), 8, 8, bright), 20);
    EXPECT_GT(count_pixels(shot, SHOT_AT + Vector2(600 * moved, 0), 4, 4, bright), 4);
    EXPECT_GT(count_pixels(shot, WAVE_AT + Vector2(560 * moved, 560 * moved) * 0.7071f, 30, 30, bright), 40);
    // The shadow bolt glows violet: more blue than green.
    EXPECT_GT(count_pixels(shot, SHADOW_AT + Vector2(560 * moved, 0), 6, 6,
                    [](Color c) { return c.b > 0.6f && c.b > c.g + 0.2f; }),
              6);
    // The ranger's arrow is drawn 42 px above its point of flight, in the lantern's light.
    const Vector2 arrow = ARROW_AT + Vector2(760 * moved, -RangerArrow::HEIGHT);
    EXPECT_GT(count_pixels(shot, arrow, 12, 4, [](Color c) { return c.r > 0.3f && c.r > c.b; }), 4);
    // The bow's aim arrow runs 520 px from the ranger toward the pointer in pale gold; the cleric's wave
    // arrow 380 px, up to the right toward the same pointer, in its pale yellow.
    const auto gold = [](Color c) { return c.r > 0.8f && c.g > 0.7f && c.b > 0.45f && c.b < c.g; };
    EXPECT_GT(count_pixels(shot, RANGER + Vector2(300, 0), 20, 3, gold), 20);
    EXPECT_GT(count_pixels(shot, RANGER + Vector2(505, 0), 6, 6, gold), 6) << "the head near 520 px";
    EXPECT_EQ(count_pixels(shot, RANGER + Vector2(560, 0), 10, 3, gold), 0) << "and nothing past it";
    const Vector2 toward = (POINTER - CLERIC).normalized();
    EXPECT_GT(count_pixels(shot, CLERIC + toward * 200.0f, 6, 6, gold), 6);
}
