/*
 * Checks how a light's strength, a factor around 1, drives its energy and reach, and how child
 * lights follow it. Each test puts its lights under the root of its own SceneTree and moves time
 * only through tree.advance, so results depend on the frames run and not on real time. Energy is
 * expected to be the base times the strength, while reach takes a share of the strength's
 * departure from 1. No seed is set, so the flicker tests check bounds and relations, not exact
 * values.
 */
#include "game/lighting/flickering_light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_tree.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// The reach a strength gives, by the same rule the light keeps.
double reach_for(const FlickeringLight& light, double strength) {
    // With a base scale of 1 and a radius_response of 0.35, a strength of 1.1 gives 1 + 0.1 * 0.35
    // = 1.035.
    return light.base_texture_scale * (1.0 + (strength - 1.0) * light.radius_response);
}

}  // namespace

TEST(FlickeringLight, StaysWithinItsBoundsOverManyFramesAndKeepsMoving) {
    struct Row {
        double amount;
        double energy;
        double scale;
    };
    // The bands these amounts allow are 0.9 to 1.1, 0.5 to 1.5 and 0.75 to 1.25.
    const Row rows[] = {{0.1, 1.0, 1.0}, {0.5, 2.4, 3.0}, {0.25, 0.6, 0.5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.amount);
        SceneTree tree;
        auto* light = new FlickeringLight();
        light->flicker_amount = r.amount;
        light->base_energy = r.energy;
        light->base_texture_scale = r.scale;
        tree.get_root()->add_child(light);
        // Both starting values lie outside every band above, so the first frame replaces them.
        double low = 10, high = -10;
        for (int i = 0; i < 3000; ++i) {
            tree.advance(FRAME);
            ASSERT_GE(light->strength, 1.0 - r.amount - 1e-9);
            ASSERT_LE(light->strength, 1.0 + r.amount + 1e-9);
            EXPECT_NEAR(light->get_energy(), r.energy * light->strength, 1e-9);
            EXPECT_NEAR(light->get_texture_scale(), reach_for(*light, light->strength), 1e-9);
            // Over 50 simulated seconds the extremes must pass half the band: for an amount of
            // 0.5, below 0.75 and above 1.25.
            low = std::min(low, light->strength);
            high = std::max(high, light->strength);
        }
        // A flame that flickers: it wanders over most of its band, not a hair around 1.
        EXPECT_LT(low, 1.0 - r.amount * 0.5);
        EXPECT_GT(high, 1.0 + r.amount * 0.5);
    }
}

TEST(FlickeringLight, WithoutFlickerSettlesAtItsBase) {
    SceneTree tree;
    auto* light = new FlickeringLight();
    light->flicker_amount = 0.0;
    light->base_energy = 2.5;
    light->base_texture_scale = 1.7;
    tree.get_root()->add_child(light);
    for (int i = 0; i < 600; ++i) tree.advance(FRAME);
    EXPECT_DOUBLE_EQ(light->strength, 1.0);
    EXPECT_DOUBLE_EQ(light->get_energy(), 2.5);
    EXPECT_DOUBLE_EQ(light->get_texture_scale(), 1.7);
}

TEST(FlickeringLight, ReachFollowsOnlyAShareOfTheStrength) {
    SceneTree tree;
    auto* light = new FlickeringLight();
    light->flicker_amount = 0.0;
    tree.get_root()->add_child(light);
    // Held at a strength of 1.1 (no flicker left to move it and a frame too short to matter).
    light->strength = 1.1;
    // A speed of zero closes none of the gap to the target, so the 1.1 set by hand survives the
    // frame that applies it to energy and scale.
    light->response_speed = 0.0;
    tree.advance(FRAME);
    EXPECT_NEAR(light->get_energy(), 1.1, 1e-12);
    EXPECT_NEAR(light->get_texture_scale(), 1.035, 1e-12);
}

TEST(FlickeringLight, ApproachDoesNotDependOnTheFrameRate) {
    // With the target fixed, a second of 30 frames and a second of 120 frames close the same gap.
    double after[2];
    const int rates[2] = {30, 120};
    for (int k = 0; k < 2; ++k) {
        SceneTree tree;
        auto* light = new FlickeringLight();
        light->flicker_amount = 0.0;
        light->sample_interval = Vector2(100.0f, 100.0f);
        tree.get_root()->add_child(light);
        light->strength = 1.4;
        // Both runs cover half a second: 15 frames of 1/30 or 60 frames of 1/120.
        for (int i = 0; i < rates[k] / 2; ++i) tree.advance(1.0 / rates[k]);
        after[k] = light->strength;
    }
    // Exponential decay leaves 0.4 * e^-5, about 0.0027, at either rate. A plain step of gap * 10
    // * delta would leave about 0.0009 at 30 frames and 0.0022 at 120, which the tolerance
    // rejects.
    const double expected = 1.0 + 0.4 * std::exp(-10.0 * 0.5);
    EXPECT_NEAR(after[0], expected, 1e-9);
    EXPECT_NEAR(after[1], expected, 1e-9);
}

TEST(FlickeringLight, OwnerChangeOfBaseEnergyShowsOnTheNextFrame) {
    SceneTree tree;
    auto* light = new FlickeringLight();
    tree.get_root()->add_child(light);
    for (int i = 0; i < 30; ++i) tree.advance(FRAME);
    light->base_energy = 3.0;
    tree.advance(FRAME);
    EXPECT_NEAR(light->get_energy(), 3.0 * light->strength, 1e-12);
    // Shows that flicker is running, so the energy check above was not met by a light resting at
    // 1.
    EXPECT_NE(light->strength, 1.0);
}

TEST(FlickeringLight, MirrorsShowTheFlickerButKeepTheirPlaceAndTheColourTheyTook) {
    SceneTree tree;
    auto* light = new FlickeringLight();
    auto texture = std::make_shared<ImageTexture>();
    light->set_texture(texture);
    light->set_color(Color(1.0f, 0.6f, 0.3f));
    light->set_blend_mode(PointLight2D::BLEND_MODE_MIX);
    light->base_energy = 1.5;
    light->base_texture_scale = 2.0;
    auto* mirror = new PointLight2D();
    mirror->set_position(Vector2(40, -12));
    light->add_child(mirror);
    tree.get_root()->add_child(light);

    // No frame has run yet: the mirror must have its look as soon as the tree holds it.
    EXPECT_EQ(mirror->get_texture(), texture);
    EXPECT_EQ(mirror->get_color(), Color(1.0f, 0.6f, 0.3f));
    EXPECT_EQ(mirror->get_blend_mode(), PointLight2D::BLEND_MODE_MIX);
    light->set_color(Color(0.2f, 0.2f, 1.0f));
    for (int i = 0; i < 200; ++i) {
        tree.advance(FRAME);
        ASSERT_DOUBLE_EQ(mirror->get_energy(), light->get_energy());
        ASSERT_DOUBLE_EQ(mirror->get_texture_scale(), light->get_texture_scale());
    }
    EXPECT_EQ(mirror->get_position(), Vector2(40, -12));
    EXPECT_EQ(mirror->get_color(), Color(1.0f, 0.6f, 0.3f));

    // A mirror freed by its scene is simply no longer followed.
    mirror->free();
    tree.advance(FRAME);
    EXPECT_NEAR(light->get_energy(), 1.5 * light->strength, 1e-12);
}

TEST(FlickeringLight, LeavesTheSharedGeneratorAloneAndLightsDoNotFlickerInStep) {
    const uint64_t before = Random::shared().get_state();
    SceneTree tree;
    auto* a = new FlickeringLight();
    auto* b = new FlickeringLight();
    tree.get_root()->add_child(a);
    tree.get_root()->add_child(b);
    int apart = 0;
    for (int i = 0; i < 120; ++i) {
        tree.advance(FRAME);
        if (a->strength != b->strength) ++apart;
    }
    EXPECT_EQ(Random::shared().get_state(), before);
    // Two independent flickers may coincide now and then, so up to 19 equal frames of the 120 are
    // accepted.
    EXPECT_GT(apart, 100);
}
