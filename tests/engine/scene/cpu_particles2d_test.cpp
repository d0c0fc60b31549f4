/*
 * Exercises a particle emitter by letting simulated time pass and then counting its live particles
 * or reading their position, life, colour and size. Every test puts one emitter into a scene tree
 * through Stage and sets it up before time moves. Time passes either through Stage's run, which
 * advances the whole tree in equal frames, or through one direct advance call on the emitter where
 * a single exact step matters. The two tests that check random spread seed the shared generator
 * first, so their thresholds meet the same draws on each run.
 */
#include "engine/scene/cpu_particles2d.h"

#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/signal_recorder.h"

namespace {

// Owns the tree and hands the emitter to its root, so fx must not be used once the Stage is gone.
// Gravity is zeroed here, and a test that wants falling particles sets its own.
struct Stage {
    SceneTree tree;
    CPUParticles2D* fx = new CPUParticles2D();
    Stage() {
        fx->gravity = Vector2();
        tree.get_root()->add_child(fx);
    }
    void run(double seconds, double frame = 1.0 / 60) {
        // Adding 0.5 rounds to the nearest frame count. A bare cast could turn 0.4 s at 60 frames
        // a second into 23 frames instead of 24 when the quotient lands just under.
        int frames = static_cast<int>(seconds / frame + 0.5);
        for (int i = 0; i < frames; ++i) tree.advance(frame);
    }
};

}  // namespace

TEST(CPUParticles2D, AOneShotBurstReleasesAllAtOnceAndFinishesOnce) {
    Stage s;
    s.fx->set_amount(20);
    s.fx->set_lifetime(0.5);
    s.fx->set_one_shot(true);
    s.fx->set_explosiveness(1.0f);
    SignalRecorder rec;
    rec.watch(s.fx->finished, "finished");
    s.run(1.0 / 60);
    EXPECT_EQ(s.fx->get_active_count(), 20);
    s.run(0.4);
    // After 25 frames, about 0.417 s, the 0.5 s lives are still running. The next 12 frames reach
    // about 0.617 s, past their end.
    EXPECT_EQ(s.fx->get_active_count(), 20);
    EXPECT_EQ(rec.count("finished"), 0u);
    s.run(0.2);
    EXPECT_EQ(s.fx->get_active_count(), 0);
    EXPECT_FALSE(s.fx->is_emitting());
    // Another second without a restart shows that the signal is not repeated.
    s.run(1.0);
    EXPECT_EQ(rec.count("finished"), 1u);
    EXPECT_EQ(s.fx->get_active_count(), 0);

    // A restart is a fresh burst.
    s.fx->restart();
    s.run(1.0 / 60);
    EXPECT_EQ(s.fx->get_active_count(), 20);
    s.run(1.0);
    EXPECT_EQ(rec.count("finished"), 2u);
}

TEST(CPUParticles2D, AContinuousEmitterSpreadsReleasesOverItsLifetime) {
    Stage s;
    s.fx->set_amount(10);
    s.fx->set_lifetime(1.0);
    // One particle every tenth of a second; each lives a full second, so ten live once it runs.
    s.run(0.25);
    // Releases at 0, 0.1 and 0.2 s give three. Sampling at 0.25 s, and later at 0.75 s, stays
    // midway between releases, so rounding in the frame times cannot change the count.
    EXPECT_EQ(s.fx->get_active_count(), 3);
    s.run(0.5);
    EXPECT_EQ(s.fx->get_active_count(), 8);
    for (int i = 0; i < 5; ++i) {
        s.run(0.5);
        EXPECT_EQ(s.fx->get_active_count(), 10);
    }
    // Switched off, the ones alive run out their lives and no more come.
    s.fx->set_emitting(false);
    s.run(0.55);
    // Emission stops at about 3.25 s. At 3.8 s only particles released from about 2.8 s on can be
    // alive, so at most five remain; the last, from 3.2 s, is gone by 4.3 s.
    EXPECT_LE(s.fx->get_active_count(), 5);
    s.run(0.5);
    EXPECT_EQ(s.fx->get_active_count(), 0);
    // A single long frame releases and retires as many frames would.
    s.fx->set_emitting(true);
    // Passing the same value twice makes run take exactly one frame.
    s.run(3.35, 3.35);
    EXPECT_EQ(s.fx->get_active_count(), 10);
}

TEST(CPUParticles2D, ExplosivenessBunchesTheReleasesAtTheCycleStart) {
    struct Row {
        float explosiveness;
        int after_first_fifth;
    };
    // Releases fall over the first (1 - explosiveness) of the cycle.
    const Row rows[] = {{0.0f, 4}, {0.5f, 8}, {0.8f, 20}, {1.0f, 20}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.explosiveness);
        Stage s;
        s.fx->set_amount(20);
        s.fx->set_lifetime(1.0);
        s.fx->set_explosiveness(r.explosiveness);
        // Stopping just short of 0.2 s keeps out a release due exactly then. With explosiveness 0,
        // releases come every 0.05 s, so four have happened; with 0.5 they come every 0.025 s,
        // giving eight.
        s.fx->advance(0.2 - 1e-6);
        EXPECT_EQ(s.fx->get_active_count(), r.after_first_fifth);
    }
}

TEST(CPUParticles2D, LifetimeRandomnessShortensLivesWithinItsShare) {
    Random::seed_shared(7);
    Stage s;
    s.fx->set_amount(64);
    s.fx->set_lifetime(2.0);
    s.fx->lifetime_randomness = 0.35f;
    s.fx->set_explosiveness(1.0f);
    s.fx->set_one_shot(true);
    s.fx->advance(0.01);
    // Both start outside the possible range, so the first particle replaces them.
    float shortest = 10, longest = 0;
    for (const auto& p : s.fx->get_particles()) {
        shortest = std::min(shortest, p.life);
        longest = std::max(longest, p.life);
    }
    // A share of 0.35 may cut a 2 s life to no less than 1.3 s. The last two checks make sure the
    // lives really spread across that range.
    EXPECT_GE(shortest, 2.0f * 0.65f - 1e-4f);
    EXPECT_LE(longest, 2.0f);
    EXPECT_LT(shortest, 1.5f);
    EXPECT_GT(longest, 1.8f);
}

TEST(CPUParticles2D, MotionColourAndScaleOverLife) {
    Stage s;
    s.fx->set_position(Vector2(100, 50));
    s.fx->set_amount(1);
    s.fx->set_lifetime(1.0);
    s.fx->set_explosiveness(1.0f);
    s.fx->set_one_shot(true);
    s.fx->direction = Vector2(0, -1);
    s.fx->spread = 0.0f;
    // Equal limits and no spread take chance out of the launch, so the path can be worked out
    // exactly.
    s.fx->initial_velocity_min = s.fx->initial_velocity_max = 100.0f;
    s.fx->gravity = Vector2(0, 100);
    s.fx->color_ramp = std::make_shared<Gradient>(
        std::vector<Gradient::Stop>{{0.0f, Color(1, 1, 1, 1)}, {1.0f, Color(1, 0, 0, 0)}});
    s.fx->scale_amount_min = s.fx->scale_amount_max = 4.0f;
    s.fx->scale_amount_curve = std::make_shared<Curve>();
    s.fx->scale_amount_curve->add_point(0.0f, 1.0f);
    s.fx->scale_amount_curve->add_point(1.0f, 0.0f);
    s.run(0.5, 1.0 / 120);
    const auto& p = s.fx->get_particles()[0];
    ASSERT_TRUE(p.active);
    // World coordinates: up at 100 px/s slowed by gravity 100 px/s^2 for half a second.
    EXPECT_NEAR(p.position.x, 100.0f, 0.01f);
    // The tolerance leaves room for stepwise integration, which at 120 steps a second can miss the
    // exact height by about 0.2.
    EXPECT_NEAR(p.position.y, 50.0f - 50.0f + 12.5f, 0.6f);
    // Moving the emitter leaves a world particle where it is.
    s.fx->set_position(Vector2(0, 0));
    s.run(1.0 / 120, 1.0 / 120);
    EXPECT_NEAR(s.fx->get_particles()[0].position.x, 100.0f, 0.01f);

    s.fx->update_draw();
    const auto& cmds = s.fx->get_draw_commands();
    ASSERT_EQ(cmds.size(), 2u);  // the canvas transform, then the one quad
    const DrawCommand& quad = cmds[1];
    ASSERT_EQ(quad.points.size(), 4u);
    // The extra step puts the age near 0.508, so green and alpha are about 0.492 and the side
    // about 1.97, inside the tolerances.
    EXPECT_NEAR(quad.colors[0].g, 0.5f, 0.02f);
    EXPECT_NEAR(quad.colors[0].a, 0.5f, 0.02f);
    // No texture: a square of the particle's scale, here 4 x (1 - 0.5).
    EXPECT_NEAR(quad.points[1].x - quad.points[0].x, 2.0f, 0.05f);
}

TEST(CPUParticles2D, EmissionShapesKeepToTheirArea) {
    Random::seed_shared(3);
    Stage s;
    s.fx->set_amount(50);
    s.fx->set_explosiveness(1.0f);
    s.fx->local_coords = true;
    s.fx->emission_shape = CPUParticles2D::EMISSION_SHAPE_RECTANGLE;
    s.fx->emission_rect_extents = Vector2(24, 8);
    // So short a step fills all 50 places while leaving the particles practically where they were
    // born.
    s.fx->advance(1e-4);
    float widest = 0;
    for (const auto& p : s.fx->get_particles()) {
        EXPECT_LE(std::abs(p.position.x), 24.0f);
        EXPECT_LE(std::abs(p.position.y), 8.0f);
        widest = std::max(widest, std::abs(p.position.x));
    }
    EXPECT_GT(widest, 16.0f);

    s.fx->emission_shape = CPUParticles2D::EMISSION_SHAPE_POINTS;
    s.fx->emission_points = {Vector2(0, -5), Vector2(3, 3)};
    // A fresh burst is needed so that the particles read below were placed by the points, not the
    // rectangle.
    s.fx->restart();
    s.fx->advance(1e-4);
    for (const auto& p : s.fx->get_particles())
        EXPECT_TRUE(p.position.distance_to(Vector2(0, -5)) < 0.01f ||
                    p.position.distance_to(Vector2(3, 3)) < 0.01f);
}
