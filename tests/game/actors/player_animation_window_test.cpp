// The six callings walking in the eight views, drawn in a real window from the generated frame sets:
// each calling must read as itself at the figure's on-screen height.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/render/display_server.h"
#include "engine/render/gl_canvas_backend.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player_animation.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

// The window is a grid of 8 by 6 cells, 768 by 624 px. The drawing and the pixel checks both work
// from these sizes, so they have to change together.
constexpr int CELL_W = 96;
constexpr int CELL_H = 104;
constexpr int COLUMNS = 8;
const char* CALLINGS[6] = {"ranger", "engineer", "cleric", "berserker", "wild_knight", "sword_slinger"};
const char* SHOT = "callings_walking.png";
// Clears the window and is also the colour the checks take for empty, so artwork too close to it
// would not be counted as painted.
const Color BACKGROUND(0.16f, 0.2f, 0.17f);

// Runs in a process of its own, so the result comes back only as the exit code and the saved
// picture. 0 means drawn and saved, 3 that a calling had only placeholder frames, 5 that saving
// failed; other codes come from opening the window.
int draw_callings_in_window() {
    const int w = CELL_W * COLUMNS, h = CELL_H * 6;
    CanvasWindow window;
    if (int failed = window.open("quorvel callings", w, h)) return failed;
    DisplayServer& display = window.display;
    GLCanvasBackend& backend = window.backend;
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(static_cast<float>(w), static_cast<float>(h)));
    tree.get_root_viewport()->set_clear_color(BACKGROUND);
    std::vector<PlayerAnimation*> figures;
    for (int row = 0; row < 6; ++row)
        for (int octant = 0; octant < COLUMNS; ++octant) {
            auto* fig = new PlayerAnimation();
            fig->set_carries_lantern(false);
            // The origin of a figure is at its feet: centred in the cell and 10 px above its lower
            // edge, (48, 94) for the first one, which leaves room above for the body.
            fig->set_position(Vector2(CELL_W * (octant + 0.5f), CELL_H * (row + 1) - 10.0f));
            tree.get_root()->add_child(fig);
            fig->set_calling(CALLINGS[row]);
            if (fig->get_frames()->is_placeholder()) return 3;
            figures.push_back(fig);
        }
    // Walk each figure along its own view for a moment, a different way into the cycle per column.
    for (int tick = 0; tick < 40; ++tick)
        for (size_t i = 0; i < figures.size(); ++i) {
            int octant = static_cast<int>(i % COLUMNS);
            double a = octant * Math::PI / 4;
            Vector2 dir(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
            // Column 0 takes 40 steps and column 7 only 33, each worth 160 / 60 = 2.67 px of
            // stride. Only the animation may advance: a node that really moved would go 107 px,
            // more than the width of its cell.
            if (tick < 40 - octant) figures[i]->advance(dir * 160.0f, dir, 1.0 / 60.0);
        }
    CanvasRenderer renderer(&tree);
    tree.advance(SceneTree::PHYSICS_STEP);
    renderer.render(backend);
    // Read before the swap, because OpenGL leaves the back buffer undefined afterwards.
    std::shared_ptr<Image> shot = backend.read_pixels(w, h);
    display.swap_buffers();
    return shot->save_png(SHOT) == OK ? 0 : 5;
}

struct Mean {
    double r = 0, g = 0, b = 0;
    int n = 0;
};

// Averages one calling over all its eight views. A pixel counts as background when its three
// channel differences add up to less than 0.12, so a slightly blended edge is dropped too.
Mean figure_colour(const Image& shot, int row) {
    Mean m;
    for (int y = row * CELL_H; y < (row + 1) * CELL_H; ++y)
        for (int x = 0; x < CELL_W * COLUMNS; ++x) {
            Color c = shot.get_pixel(x, y);
            if (std::abs(c.r - BACKGROUND.r) + std::abs(c.g - BACKGROUND.g) + std::abs(c.b - BACKGROUND.b) <
                0.12f)
                continue;
            // Ink outlines and shadows are shared by everyone; the colours are what tell callings apart.
            if (c.r + c.g + c.b < 0.45f) continue;
            m.r += c.r;
            m.g += c.g;
            m.b += c.b;
            ++m.n;
        }
    // A row with nothing painted keeps a mean of zero instead of dividing by zero.
    if (m.n) {
        m.r /= m.n;
        m.g /= m.n;
        m.b /= m.n;
    }
    return m;
}

}  // namespace

TEST(PlayerAnimationWindow, TheSixCallingsWalkInEightViewsAndReadApart) {
    std::string why;
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    // A picture left by an earlier run must not be taken for this one.
    std::remove(SHOT);
    int code = run_windowed_child(draw_callings_in_window, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    std::printf("the callings' screenshot: %s\n", std::filesystem::absolute(SHOT).c_str());
    // Every cell holds a figure of about the artwork height.
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < COLUMNS; ++col) {
            SCOPED_TRACE(testing::Message() << CALLINGS[row] << " view " << col);
            // An empty cell keeps these start values, and bottom - top is then -1 - 104 = -105,
            // which fails the height check as it should.
            int top = CELL_H, bottom = -1, painted = 0;
            for (int y = 0; y < CELL_H; ++y)
                for (int x = 0; x < CELL_W; ++x) {
                    Color c = shot.get_pixel(col * CELL_W + x, row * CELL_H + y);
                    if (std::abs(c.r - BACKGROUND.r) + std::abs(c.g - BACKGROUND.g) +
                            std::abs(c.b - BACKGROUND.b) <
                        0.12f)
                        continue;
                    ++painted;
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            EXPECT_GT(painted, 300);
            EXPECT_GT(bottom - top, 50);
        }
    // Each calling's colours stand apart from every other's.
    Mean means[6];
    for (int row = 0; row < 6; ++row) means[row] = figure_colour(shot, row);
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            // Each pair is compared once. The distance is the sum over the channels, so means that
            // differ by 0.03 in all three (0.09) just pass.
            double d = std::abs(means[a].r - means[b].r) + std::abs(means[a].g - means[b].g) +
                       std::abs(means[a].b - means[b].b);
            EXPECT_GT(d, 0.08) << CALLINGS[a] << " and " << CALLINGS[b] << " look alike";
        }
}
