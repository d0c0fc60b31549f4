// The classic figure in its five views and their three mirrors, mid-swing with the axe, the sword and the
// spear, drawn in a real window: one arm, the tool in the hand, the blade's trail behind it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/math_funcs.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_hands.h"
#include "game/actors/player_weapon.h"
#include "game/items/items.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int CELL_W = 170;
constexpr int CELL_H = 200;
constexpr int COLUMNS = 8;
constexpr int ROWS = 3;
// The drawing child writes this relative path and the test reads it back, so both must share a
// working directory.
const char* SHOT = "classic_weapon_swings.png";
const Color BACKGROUND(0.16f, 0.2f, 0.17f);
// One tool for each row, top to bottom. A list longer than ROWS does not compile, while a shorter
// one leaves empty names at its end.
const StringName TOOLS[ROWS] = {Items::WOOD_AXE, Items::WOOD_SWORD, Items::SPEAR};

// Runs as the windowed child, so the return code tells the test how it went: 0 for a saved
// picture, 3 for placeholder frames, 5 for a failed save, or whatever code the window gave when it
// did not open.
int draw_swings_in_window() {
    const int w = CELL_W * COLUMNS, h = CELL_H * ROWS;
    CanvasWindow window;
    if (int failed = window.open("quorvel weapon swings", w, h)) return failed;
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(w), static_cast<float>(h)));
    tree.get_root_viewport()->set_clear_color(BACKGROUND);
    if (PlayerHands::frames()->is_placeholder()) return 3;
    std::vector<PlayerWeapon*> weapons;
    for (int row = 0; row < ROWS; ++row)
        for (int octant = 0; octant < COLUMNS; ++octant) {
            auto* bearer = new Node2D();
            // Centred in its column and 36 pixels above the bottom of its cell: octant 2 in row 1
            // stands at (425, 364).
            bearer->set_position(Vector2(CELL_W * (octant + 0.5f), CELL_H * (row + 1) - 36.0f));
            auto* figure = new PlayerAnimation();
            figure->set_name("Visual");
            figure->set_carries_lantern(false);
            figure->set_artwork_height(130);
            figure->set_frames(PlayerHands::frames());
            bearer->add_child(figure);
            auto* weapon = new PlayerWeapon();
            weapon->set_name("Weapon");
            bearer->add_child(weapon);
            tree.get_root()->add_child(bearer);
            weapon->equip(TOOLS[row]);
            Vector2 dir = Vector2::from_angle(octant * Math::PI / 4.0);
            // Posed and turned before the swing, because a basic tool's swing does not turn the
            // figure itself.
            figure->set_combat_pose(true);
            figure->face(dir);
            weapon->swing(dir);
            weapons.push_back(weapon);
        }
    // Into the follow-through of every tool, where the trail is longest.
    for (int tick = 0; tick < 13; ++tick)
        for (PlayerWeapon* weapon : weapons) weapon->advance(SceneTree::PHYSICS_STEP, Vector2(1, 0));
    CanvasRenderer renderer(&tree);
    tree.advance(0.0);
    renderer.render(window.backend);
    // Read before the swap, since a back buffer need not keep its picture afterwards.
    std::shared_ptr<Image> shot = window.backend.read_pixels(w, h);
    window.display.swap_buffers();
    return shot->save_png(SHOT) == OK ? 0 : 5;
}

bool background(Color c) {
    // Sums the three channel differences and ignores alpha: 0.03 off in each gives 0.09, still
    // ground, while 0.05 off in each gives 0.15 and counts as painted.
    return std::abs(c.r - BACKGROUND.r) + std::abs(c.g - BACKGROUND.g) + std::abs(c.b - BACKGROUND.b) < 0.12f;
}

}  // namespace

TEST(WeaponPresentationWindow, TheClassicFigureSwingsItsToolsInEveryView) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // Without this, a picture left by an earlier run could be loaded as this run's.
    std::remove(SHOT);
    int code = run_windowed_child(draw_swings_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    std::printf("the weapon swings' screenshot: %s\n", std::filesystem::absolute(SHOT).c_str());
    for (int row = 0; row < ROWS; ++row)
        for (int col = 0; col < COLUMNS; ++col) {
            SCOPED_TRACE(testing::Message() << TOOLS[row].str() << " octant " << col);
            int painted = 0, bright = 0;
            for (int y = 0; y < CELL_H; ++y)
                for (int x = 0; x < CELL_W; ++x) {
                    // Maps a pixel of the cell to the sheet: (169, 199) in the last cell is (1359,
                    // 599), the sheet's last pixel.
                    Color c = shot.get_pixel(col * CELL_W + x, row * CELL_H + y);
                    if (background(c)) continue;
                    ++painted;
                    // The additive ribbon lifts the ground toward its pale colour.
                    if (c.b > 0.45f && c.g > 0.42f && c.r > 0.4f) ++bright;
                }
            EXPECT_GT(painted, 1500) << "a figure with its tool";
            EXPECT_GT(bright, 20) << "a trail behind the blade";
        }
}
