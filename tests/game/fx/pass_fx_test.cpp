/*
 * Attaches a PassFx overlay to a half-scaled host on a 1280 by 720 screen and checks that it
 * covers the screen, keeps its own time, places and frees its pieces, and lets clicks through.
 * Real time is counted by `until`, one FRAME for each step of the tree, whatever the pause or time
 * scale. Checks for freed pieces wait two frames longer than the piece's life.
 */
#include "game/fx/pass_fx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/viewport.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "tests/support/ui_screen.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A page of the interface under the overlay, on a 1280 by 720 screen, paused or not.
class PassFxTest : public testing::Test {
protected:
    void SetUp() override {
        // The screen gets its size before the overlay is attached, so that there is something to
        // cover from the start.
        screen.tree.get_root_viewport()->set_size(Vector2(1280, 720));
        host = screen.place(new Control(), Rect2(0, 0, 1280, 720));
        // The host sits inside a scaled layout, which the overlay must not follow.
        host->set_scale(Vector2(0.5f, 0.5f));
        fx = PassFx::attach(host);
        frames(1);
    }
    // Leaves `elapsed` alone, so the frame run in SetUp is not counted by `until`.
    void frames(int count) {
        for (int i = 0; i < count; ++i) screen.tree.advance(FRAME);
    }
    // Runs until `seconds` of real time have passed since `start`, which counts frames already run.
    void until(double seconds) {
        // The half frame makes it stop at the nearest whole frame: for 0.2 s it runs 12 frames,
        // and rounding errors in the sum cannot add a thirteenth.
        while (elapsed + FRAME * 0.5 < seconds) {
            screen.tree.advance(FRAME);
            elapsed += FRAME;
        }
    }
    // The first label found, or null when there is none; looking it up again is how a test sees
    // that a banner has gone.
    Label* banner() {
        for (Node* child : fx->get_children())
            if (auto* label = object_cast<Label>(child)) return label;
        return nullptr;
    }

    UiScreen screen;
    Control* host = nullptr;
    PassFx* fx = nullptr;
    double elapsed = 0.0;
};

}  // namespace

TEST_F(PassFxTest, CoversTheScreenFromItsCornerOutsideTheHostsLayout) {
    EXPECT_EQ(fx->get_parent(), host);
    EXPECT_EQ(fx->get_size(), Vector2(1280, 720));
    EXPECT_EQ(fx->get_global_transform().origin, Vector2(0, 0));
    // Following the host's scale of 0.5 would put this point at (50, 50).
    EXPECT_EQ(fx->get_global_transform().xform(Vector2(100, 100)), Vector2(100, 100)) << "not scaled";
    EXPECT_EQ(fx->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
}

TEST_F(PassFxTest, ABannerLivesItsSecondsWhilePausedAndSlowed) {
    screen.tree.set_pause(true);
    // On scaled time a life of 1.4 s would last about 4.7 s, and in a paused tree it would not
    // pass at all, so the moments below hold only if the banner runs on real time.
    screen.tree.set_time_scale(0.3);
    fx->banner("PAGE COMPLETE", Color(0.9f, 0.76f, 0.42f), 40, 1.4, -40.0);
    Label* label = banner();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->get_size(), Vector2(1280, 64));
    // Centred, then moved by the last argument: 328 - 40 = 288.
    EXPECT_FLOAT_EQ(label->get_position().y, (720 - 64) / 2.0f - 40.0f);
    EXPECT_EQ(label->get_theme_constant("outline_size"), 6);
    EXPECT_FLOAT_EQ(label->get_modulate().a, 0.0f);
    EXPECT_FLOAT_EQ(label->get_scale().x, PassFx::BANNER_START);
    until(0.2);
    EXPECT_NEAR(label->get_modulate().a, 1.0f, 1e-4);
    EXPECT_GT(std::abs(label->get_scale().x - 1.0f), 0.01f) << "still settling past its size";
    until(0.35);
    EXPECT_NEAR(label->get_scale().x, 1.0f, 1e-4);
    until(0.85);
    EXPECT_NEAR(label->get_modulate().a, 1.0f, 1e-4) << "held until the fade";
    // Only three frames into the fade, so the alpha has left 1 but is still well above 0.
    until(0.9);
    EXPECT_LT(label->get_modulate().a, 0.95f);
    EXPECT_GT(label->get_modulate().a, 0.0f);
    until(1.4 + 2 * FRAME);
    EXPECT_EQ(banner(), nullptr) << "gone at the end of its life";
}

TEST_F(PassFxTest, TheBannersOutlineGrowsWithItsTypeInWholePixels) {
    // The rows fit the type size divided by six with the fraction dropped: 64 / 6 is 10.67 and
    // gives 10, where rounding would give 11.
    const std::pair<int, int> rows[] = {{40, 6}, {54, 9}, {64, 10}, {140, 23}};
    for (auto [font_px, outline] : rows) {
        fx->banner("X", Color(1, 1, 1), font_px, 1.0);
        // The newest banner is the last child. The earlier ones are still there, as no frame runs
        // between the rows, so banner() would keep finding the first.
        Label* label = object_cast<Label>(fx->get_child(fx->get_child_count() - 1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->get_theme_constant("outline_size"), outline) << font_px;
    }
}

TEST_F(PassFxTest, TierWavesWalkFromTheCrownTowardTheMiddle) {
    screen.tree.set_pause(true);
    const Vector2 crown(40, 30);
    const Vector2 middle(640, 360);
    fx->tier(crown, Color(0.8f, 0.3f, 1.0f), 5);
    // Positions of the emitters in child order, which is the order in which the waves were
    // started.
    auto bursts = [this] {
        std::vector<Vector2> at;
        for (Node* child : fx->get_children())
            if (auto* burst = object_cast<CPUParticles2D>(child)) at.push_back(burst->get_position());
        return at;
    };
    EXPECT_TRUE(bursts().empty()) << "even the first wave waits for its timer";
    // Late enough for the last wave at 0.88 s and too early for any emitter to be freed, so all
    // five are present together.
    until(1.0);
    std::vector<Vector2> at = bursts();
    ASSERT_EQ(at.size(), 5u);
    for (size_t wave = 0; wave < at.size(); ++wave) {
        SCOPED_TRACE(wave);
        // Steps of a fifth of the way: wave 0 sits on the crown and wave 4 at 0.8, which is (520,
        // 294). The middle itself is never reached.
        Vector2 expected = crown.lerp(middle, static_cast<float>(wave) / 5.0f);
        EXPECT_NEAR(at[wave].x, expected.x, 1e-3);
        EXPECT_NEAR(at[wave].y, expected.y, 1e-3);
    }
    EXPECT_NEAR(at.back().distance_to(crown) / middle.distance_to(crown), 0.8, 1e-5);
    // Each emitter is freed 1.2 s after its wave; the last one started at 0.88 s.
    until(0.88 + 1.2 + 2 * FRAME);
    EXPECT_TRUE(bursts().empty());
}

TEST_F(PassFxTest, SparksFlyEveryWayAndTheirEmitterIsFreed) {
    fx->burst(Vector2(300, 300), Color(1, 0, 0, 1), 22, 190.0);
    auto* burst = object_cast<CPUParticles2D>(fx->get_child(0));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->get_amount(), 22);
    // Measured to either side of the direction, so 180 degrees covers the full circle.
    EXPECT_FLOAT_EQ(burst->spread, 180.0f);
    EXPECT_FLOAT_EQ(burst->initial_velocity_min, 190.0f * 0.35f);
    EXPECT_FLOAT_EQ(burst->initial_velocity_max, 190.0f);
    EXPECT_DOUBLE_EQ(burst->get_lifetime(), 0.9);
    // The emitter outlasts the 0.9 s lifetime of its sparks by 0.3 s before it is freed.
    until(1.2 + 2 * FRAME);
    EXPECT_EQ(fx->get_child_count(), 0);
}

TEST_F(PassFxTest, AClickUnderTheOverlayReachesTheButton) {
    // A button of the page, under the overlay and every piece of a show.
    host->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    auto* button = screen.place(new Button("Buy"), Rect2(500, 300, 200, 80), host);
    // The button was added after the overlay and would lie above it. Moving the overlay to the end
    // puts it on top, without which the click would prove nothing.
    host->move_child(fx, host->get_child_count() - 1);
    int pressed = 0;
    button->pressed.connect([&pressed] { ++pressed; }, button);
    // Taken through the global transform because the host is drawn at half size: the button's
    // centre at (600, 340) in the host lies at (300, 170) on the screen.
    Vector2 middle = button->get_global_transform().xform(button->get_size() * 0.5f);
    fx->prestige(middle, Color(1, 0.8f, 0.3f), 3);
    fx->flash(Color(1, 1, 1, 0.8f), 2.0);
    // The flash lasts 2 s, so it still covers the button when the click comes two frames later.
    frames(2);
    screen.click(middle);
    EXPECT_EQ(pressed, 1);
}
