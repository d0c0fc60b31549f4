// The engineer's devices at night in a real window: a placed turret by its engineer's lantern, the
// placement preview with its lane at the pointer, a spike bomb in the top of its lob and a Deploy Turret
// fan in flight, beside the rings of a ranger's Leaf Vortex and Thorn Snare and a cleric's Sanctified
// Ground, all caught a fifth of a second after their casts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/math_funcs.h"
#include "engine/input/input.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/actors/player_skill_casts.h"
#include "game/actors/spike_bomb.h"
#include "game/game_scenes.h"
#include "game/items/player_class.h"
#include "game/services/services.h"
#include "tests/game/actors/player_input_fixture.h"
#include "tests/support/canvas_window.h"
#include "tests/support/night_scene.h"
#include "tests/support/pixel_count.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

using PC = PlayerClass;
constexpr int W = 1000, H = 600;
std::string SHOT;
const Color GROUND(0.3f, 0.36f, 0.3f);
const Vector2 ENGINEER(220, 330);
const Vector2 TURRET(300, 300);
constexpr double TURRET_BEARING = -0.35;
const Vector2 POINTER(470, 130);
constexpr double PREVIEW_BEARING = 0.3;
const Vector2 FAN_TOWARD(420, 470);
const Vector2 BOMB_POINT(90, 470);
const Vector2 RANGER(780, 400);
const Vector2 SNARE(850, 140);
const Vector2 CLERIC(130, 120);
const Vector2 BLESSED(150, 150);
// Ticks from the casts to the picture: the bomb near the top of its lob, the rings most of the way out.
constexpr int TICKS = 12;

Player* figure(Node* entities, const char* name, Vector2 at, const StringName& calling) {
    auto* p = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    p->set_name(name);
    p->set_position(at);
    entities->add_child(p);
    p->take_role(calling);
    p->level = 10;
    p->level_damage_bonus = 9;
    return p;
}

int draw_devices_in_window() {
    CanvasWindow window;
    if (int failed = window.open("quorvel engineer devices", W, H)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    // The forest floor lies under the rings that the skills lay on the ground.
    Node2D* entities = lay_night_scene(tree, Vector2(W, H), 1.0f, GROUND, Color(0.08f, 0.08f, 0.12f),
                                       Vector2(W / 2.0f, H / 2.0f));
    Player* engineer = figure(entities, "Engineer", ENGINEER, PC::ENGINEER);
    Player* ranger = figure(entities, "Ranger", RANGER, PC::RANGER);
    Player* cleric = figure(entities, "Cleric", CLERIC, PC::CLERIC);
    auto pointer = std::make_shared<InputEventMouseMotion>();
    pointer->position = POINTER;
    Input::get_singleton()->parse_input_event(pointer);
    tree.advance(SceneTree::PHYSICS_STEP);

    // No calling holds the placed turret, so it is set down the way its cast's own step does.
    engineer->turret_bearing = TURRET_BEARING;
    PlayerSkillCasts::run(*engineer, StringName("turret"), TURRET, Vector2(1, 0), true);
    engineer->cast(PC::E, FAN_TOWARD);
    engineer->cast(PC::R, BOMB_POINT);
    ranger->cast(PC::E, RANGER);
    ranger->cast(PC::R, SNARE);
    cleric->cast(PC::R, BLESSED);
    // Armed after the casts, which disarm: the preview turned its own way at the pointer.
    engineer->turret_bearing = PREVIEW_BEARING;
    PlayerInputTestAccess::armed(*engineer) = StringName("turret");
    for (int i = 0; i < TICKS; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    CanvasRenderer renderer(&tree);
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
    window.display.swap_buffers();
    return shot->save_png(SHOT.c_str()) == OK ? 0 : 5;
}

// The pixels near a circle that match a test, sampled at many points round it.
template <class Test>
int round_count(const Image& shot, Vector2 centre, double radius, Test test) {
    int n = 0;
    for (int k = 0; k < 180; ++k) {
        const Vector2 at = centre + Vector2::from_angle(k * Math::TAU / 180.0) * static_cast<float>(radius);
        n += count_pixels(shot, at, 2, 2, test) > 0;
    }
    return n;
}

bool bright(Color c) {
    return c.r + c.g + c.b > 0.9f;
}

}  // namespace

TEST(EngineerDevicesWindow, TheTurretPreviewBombFanAndRingsShowAtNight) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    SHOT = "/tmp/quorvel_engineer_devices_" + std::to_string(getpid()) + ".png";
    int code = run_windowed_child(draw_devices_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT.c_str()), OK);
    std::printf("the engineer's devices' screenshot: %s\n", SHOT.c_str());

    // The night itself is dark.
    EXPECT_EQ(count_pixels(shot, Vector2(520, 30), 20, 10, bright), 0);
    // The turret stands by its engineer's lantern: its iron and brass show above its foot.
    EXPECT_GT(count_pixels(shot, TURRET + Vector2(0, -12), 18, 14, [](Color c) { return c.r + c.g + c.b > 0.5f; }), 40);
    // The preview's pale blue foot ring round the pointer, and its amber lane running off along the bearing.
    const auto pale_blue = [](Color c) { return c.b > 0.6f && c.b > c.r + 0.15f; };
    EXPECT_GT(round_count(shot, POINTER, 32.0, pale_blue), 120);
    const Vector2 lane = Vector2::from_angle(PREVIEW_BEARING);
    const Vector2 edge = Vector2(-lane.y, lane.x) * 26.0f;
    const auto amber = [](Color c) { return c.r > 0.2f && c.r > c.g && c.r > c.b + 0.08f; };
    EXPECT_GT(count_pixels(shot, POINTER + lane * 200.0f + edge, 3, 3, amber), 3);
    EXPECT_EQ(count_pixels(shot, POINTER + lane * 340.0f + edge, 3, 3, amber), 0) << "the lane ends at 300 px";
    // The fan's first salvo has flown on from its muzzle; its shots glow where they fly.
    const Vector2 toward = (FAN_TOWARD - ENGINEER).normalized();
    const float flown = 28.0f + 600.0f * static_cast<float>((TICKS - 1) * SceneTree::PHYSICS_STEP);
    EXPECT_GT(count_pixels(shot, ENGINEER + toward * flown, 12, 12, bright), 6);
    // The rings of the three ground skills, about 0.84 of the way out, each in its own colour.
    const auto green = [](Color c) { return c.g > 0.45f && c.g > c.r + 0.1f && c.g > c.b + 0.2f; };
    EXPECT_GT(round_count(shot, RANGER, 170.25 * 0.84, green), 60);
    const auto rose = [](Color c) { return c.r > 0.35f && c.r > c.g + 0.15f && c.b > c.g; };
    EXPECT_GT(round_count(shot, SNARE, 124.85 * 0.84, rose), 40);
    const auto cream = [](Color c) { return c.r > 0.5f && c.g > 0.45f && c.b < c.g; };
    EXPECT_GT(round_count(shot, BLESSED, 158.9 * 0.84, cream), 40);
}
