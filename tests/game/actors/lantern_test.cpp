#include "game/actors/lantern.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/lighting/flickering_light.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A bearer carrying its lantern as the player does: the light's target 24 px up and the glow hidden,
// both written before the lantern enters the world.
struct Bearer {
    SceneTree tree;
    Node2D* body = new Node2D();
    Lantern* lantern = new Lantern();

    explicit Bearer(bool player_settings = true) {
        lantern->set_name("Lantern");
        if (player_settings) {
            lantern->set_target_position(Vector2(0, -24));
            lantern->set_lantern_visible(false);
        }
        body->add_child(lantern);
        tree.get_root()->add_child(body);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.advance(FRAME);
    }
    Vector2 light() const { return lantern->get_light()->get_position(); }
    float glow_alpha() const { return lantern->get_glow()->get_modulate().a; }
};

}  // namespace

TEST(Lantern, WithThePlayersSettingsTheLightStandsLowFromTheFirstFrame) {
    Bearer b;
    ASSERT_NE(b.lantern->get_light(), nullptr);
    ASSERT_NE(b.lantern->get_glow(), nullptr);
    EXPECT_FALSE(b.lantern->is_physics_interpolated());
    EXPECT_NEAR(b.light().x, 0.0f, 1e-5);
    EXPECT_NEAR(b.light().y, -10.8f, 1e-5);
    EXPECT_EQ(b.glow_alpha(), 0.0f);
    b.frames(30);
    EXPECT_NEAR(b.light().y, -10.8f, 1e-5);
    EXPECT_EQ(b.glow_alpha(), 0.0f);
}

TEST(Lantern, TheHandPointEasesTowardItsTarget) {
    Bearer b(false);
    b.lantern->set_target_position(Vector2(100, 0));
    b.frames(1);
    // At 60 frames a second it closes 1 - e^(-16/60), about 23.4 %, of what is left each frame.
    double share = 1.0 - std::exp(-16.0 / 60.0);
    EXPECT_NEAR(b.lantern->get_hand_point().x, 100.0 * share, 1e-3);
    EXPECT_NEAR(share, 0.234, 0.001);
    b.frames(1);
    EXPECT_NEAR(b.lantern->get_hand_point().x, 100.0 * (1 - (1 - share) * (1 - share)), 1e-3);
    b.frames(60);
    EXPECT_NEAR(b.lantern->get_hand_point().x, 100.0, 1e-3) << "it catches up within a second";
    // The light stands lowered toward the ground by the bias; the glow sits at the hand itself.
    b.lantern->set_target_position(Vector2(0, -40));
    b.lantern->snap();
    EXPECT_NEAR(b.light().y, -40.0f * 0.45f, 1e-4);
    EXPECT_EQ(b.lantern->get_glow()->get_position(), Vector2(0, -40));
}

TEST(Lantern, TheGlowFadesAtMostEightPerSecond) {
    Bearer b(false);
    // A steady flame, so the glow's opacity shows the fade alone.
    b.lantern->get_light()->flicker_amount = 0.0;
    EXPECT_FLOAT_EQ(b.glow_alpha(), 0.5f) << "shown from the start at the glow's opacity";
    b.lantern->set_lantern_visible(false);
    b.frames(1);
    EXPECT_NEAR(b.lantern->get_glow_visibility(), 1.0 - 8.0 / 60.0, 1e-9);
    b.frames(6);
    EXPECT_GT(b.lantern->get_glow_visibility(), 0.0) << "not yet after seven frames";
    b.frames(1);
    EXPECT_EQ(b.lantern->get_glow_visibility(), 0.0) << "gone in 0.125 s";
    EXPECT_EQ(b.glow_alpha(), 0.0f);
    b.lantern->set_lantern_visible(true);
    b.frames(8);
    EXPECT_EQ(b.lantern->get_glow_visibility(), 1.0);
    EXPECT_FLOAT_EQ(b.glow_alpha(), 0.5f);
}

TEST(Lantern, TheGlowBreathesWithTheFlickerOfItsLight) {
    Bearer b(false);
    FlickeringLight* light = b.lantern->get_light();
    ASSERT_TRUE(light->is_class("FlickeringLight"));
    // Stilled, so the strength set here is the one the glow is placed with.
    light->flicker_amount = 0.0;
    struct Row {
        double strength;
        bool shown;
        float alpha;
    };
    const Row rows[] = {{1.0, true, 0.5f}, {0.8, true, 0.4f}, {1.1, true, 0.55f}, {1.1, false, 0.0f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.strength);
        light->strength = r.strength;
        b.lantern->set_lantern_visible(r.shown);
        b.lantern->snap();
        EXPECT_NEAR(b.glow_alpha(), r.alpha, 1e-6);
    }
}

TEST(Lantern, ATeleportCarriesTheLightAndASnapDropsTheEasing) {
    Bearer b;
    b.body->set_position(Vector2(3000, -1200));
    b.frames(1);
    // Placed relative to its bearer, the light is at the new place on the very next frame.
    Vector2 at = b.lantern->get_light()->get_global_position();
    EXPECT_NEAR(at.x, 3000.0f, 1e-3);
    EXPECT_NEAR(at.y, -1210.8f, 1e-3);

    // A new target eases in, but a snap puts the light there at once and stops the easing.
    b.lantern->set_target_position(Vector2(20, -24));
    b.frames(1);
    EXPECT_LT(b.lantern->get_hand_point().x, 20.0f);
    b.lantern->set_lantern_visible(true);
    b.lantern->snap();
    EXPECT_EQ(b.lantern->get_hand_point(), Vector2(20, -24));
    EXPECT_EQ(b.lantern->get_glow_visibility(), 1.0);
    b.frames(1);
    EXPECT_EQ(b.lantern->get_hand_point(), Vector2(20, -24));
}

TEST(Lantern, TunablesKeepToTheirBoundsAndBadTargetsAreDropped) {
    Bearer b(false);
    struct Row {
        double given, sharpness, bias, opacity;
    };
    const Row rows[] = {{100, 60, 1, 1}, {-5, 1, 0, 0}, {0.3, 1, 0.3, 0.3}, {NAN, 1, 0.3, 0.3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.given);
        b.lantern->set_follow_sharpness(r.given);
        b.lantern->set_ground_bias(r.given);
        b.lantern->set_glow_opacity(r.given);
        EXPECT_EQ(b.lantern->get_follow_sharpness(), r.sharpness);
        EXPECT_EQ(b.lantern->get_ground_bias(), r.bias);
        EXPECT_EQ(b.lantern->get_glow_opacity(), r.opacity);
    }
    b.lantern->set_target_position(Vector2(5, 5));
    b.lantern->set_target_position(Vector2(INFINITY, 0));
    EXPECT_EQ(b.lantern->get_target_position(), Vector2(5, 5));
}
