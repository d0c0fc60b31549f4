/*
 * Checks the easing formulas directly, then runs tweens on a node in a small tree and samples the
 * node between runs. Tweens are moved on by the tree's advance, which Stage::run calls in fixed
 * frames, so expected values follow from the seconds run so far. Those seconds add up within a
 * test, and each check relies on the runs before it.
 */
#include "engine/scene/tween.h"

#include <gtest/gtest.h>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"

namespace {

// The raw node pointer stays valid while the tree keeps the node; a test that frees it must not
// read it afterwards.
struct Stage {
    SceneTree tree;
    Node2D* node = new Node2D();
    Stage() { tree.get_root()->add_child(node); }
    void run(double seconds, double frame = 1.0 / 60) {
        // The small slack absorbs rounding in the summed time, so half a second gives 30 frames
        // and not a 31st.
        for (double t = 0; t < seconds - 1e-9; t += frame) tree.advance(frame);
    }
};

}  // namespace

TEST(Tween, EachTransitionAtStartMiddleAndEnd) {
    using T = Tween;
    struct Row {
        T::TransitionType trans;
        T::EaseType ease;
        double mid;
    };
    // Each middle value is taken at 1 of 2 seconds. Quad gives 0.5 squared = 0.25 easing in and 1
    // - 0.25 = 0.75 easing out. Back leaves the 0 to 1 range, with about -0.088 in and 1.088 out,
    // so results must not be clamped.
    const Row rows[] = {
        {T::TRANS_LINEAR, T::EASE_IN, 0.5},
        {T::TRANS_SINE, T::EASE_IN, 1 - std::cos(M_PI / 4)},
        {T::TRANS_SINE, T::EASE_OUT, std::sin(M_PI / 4)},
        {T::TRANS_SINE, T::EASE_IN_OUT, 0.5},
        {T::TRANS_QUAD, T::EASE_IN, 0.25},
        {T::TRANS_QUAD, T::EASE_OUT, 0.75},
        {T::TRANS_QUAD, T::EASE_IN_OUT, 0.5},
        {T::TRANS_CUBIC, T::EASE_IN, 0.125},
        {T::TRANS_CUBIC, T::EASE_OUT, 0.875},
        {T::TRANS_CUBIC, T::EASE_IN_OUT, 0.5},
        {T::TRANS_QUART, T::EASE_IN, 0.0625},
        {T::TRANS_QUART, T::EASE_OUT, 0.9375},
        {T::TRANS_QUART, T::EASE_IN_OUT, 0.5},
        {T::TRANS_EXPO, T::EASE_IN, std::pow(2, -5) - 0.001},
        {T::TRANS_EXPO, T::EASE_OUT, 1.001 * (1 - std::pow(2, -5))},
        {T::TRANS_EXPO, T::EASE_IN_OUT, 0.50025},
        {T::TRANS_BACK, T::EASE_IN, 0.125 * (2.70158 * 0.5 - 1.70158) * 2},
        {T::TRANS_BACK, T::EASE_OUT, 1 + 0.25 * (2.70158 * -0.5 + 1.70158)},
        {T::TRANS_BACK, T::EASE_IN_OUT, 0.5},
        {T::TRANS_BOUNCE, T::EASE_IN, 1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)},
        {T::TRANS_BOUNCE, T::EASE_OUT, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
        {T::TRANS_BOUNCE, T::EASE_IN_OUT, 0.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "trans " << r.trans << " ease " << r.ease);
        // Exponential curves keep a thousandth off their ends; the tween sets the exact final value.
        EXPECT_NEAR(Tween::interpolate(r.trans, r.ease, 0.0, 2.0), 0.0, 1.1e-3);
        EXPECT_NEAR(Tween::interpolate(r.trans, r.ease, 1.0, 2.0), r.mid, 1e-9);
        EXPECT_NEAR(Tween::interpolate(r.trans, r.ease, 2.0, 2.0), 1.0, 1.1e-3);
    }
}

TEST(Tween, SequentialByDefaultWithParallelSteps) {
    Stage s;
    std::vector<std::string> log;
    auto tw = s.node->create_tween();
    tw->tween_property(s.node, "position", Vector2(60, 0), 1.0);
    // Joins the step before it, so the callback that follows waits for the longer of the two, at 1
    // s.
    tw->parallel()->tween_property(s.node, "modulate:a", 0.0, 0.5);
    tw->tween_callback([&] { log.push_back("after move"); });
    // The target is added to the position where this step starts, so (60, 0) goes to (60, 30).
    tw->tween_property(s.node, "position", Vector2(0, 30), 0.5)->as_relative();
    tw->tween_interval(0.25);
    // With no duration the method is called once, with the final value, which logs "m2".
    tw->tween_method([&](const Variant& v) { log.push_back("m" + std::to_string(v.to_int())); }, 0, 2, 0.0);
    bool finished = false;
    tw->finished.connect([&] { finished = true; });

    s.run(0.5);
    EXPECT_NEAR(s.node->get_position().x, 30, 1e-3);
    EXPECT_NEAR(s.node->get_modulate().a, 0.0, 1e-6);
    EXPECT_TRUE(log.empty());
    s.run(0.5);
    EXPECT_EQ(s.node->get_position().x, 60.0f);
    EXPECT_NEAR(s.node->get_position().y, 0.0f, 1e-3);  // the next step already took the time left over
    EXPECT_EQ(log, (std::vector<std::string>{"after move"}));
    s.run(0.5);
    EXPECT_NEAR(s.node->get_position().y, 30, 1e-3);
    // The moves end at 1.5 s, but the interval holds the tween open until 1.75 s. The 0.3 s below
    // carries it past that.
    EXPECT_FALSE(finished);
    s.run(0.3);
    EXPECT_TRUE(finished);
    EXPECT_EQ(log, (std::vector<std::string>{"after move", "m2"}));
    EXPECT_FALSE(tw->is_valid());
}

TEST(Tween, FromValuesLoopsAndKill) {
    Stage s;
    auto tw = s.node->create_tween()->set_loops();  // forever
    // The fixed start makes each pass begin at 0 again, although the previous one left x at 10.
    tw->tween_property(s.node, "position:x", 10.0, 0.5)->from(0.0);
    int loops = 0;
    tw->loop_finished.connect([&](int) { ++loops; });
    s.run(0.25);
    EXPECT_NEAR(s.node->get_position().x, 5, 1e-3);
    s.run(1.0);
    // At 1.25 s two passes of 0.5 s are done and the third is halfway, which is why x is 5 again.
    EXPECT_EQ(loops, 2);
    EXPECT_NEAR(s.node->get_position().x, 5, 1e-3);
    tw->kill();
    s.run(0.25);
    EXPECT_NEAR(s.node->get_position().x, 5, 1e-3);
    EXPECT_FALSE(tw->is_running());

    // A forever loop of zero length must not hang the frame.
    auto spin = s.node->create_tween()->set_loops();
    int calls = 0;
    spin->tween_callback([&] { ++calls; });
    s.tree.advance(1.0 / 60);
    EXPECT_LE(calls, 2);
}

TEST(Tween, PauseTimeScaleAndPhysicsModes) {
    Stage s;
    s.tree.set_time_scale(0.5);
    auto plain = s.node->create_tween();
    plain->tween_property(s.node, "position:x", 100.0, 1.0);
    auto unscaled =
        s.node->create_tween()->set_ignore_time_scale()->set_pause_mode(Tween::TWEEN_PAUSE_PROCESS);
    unscaled->tween_property(s.node, "position:y", 100.0, 1.0);
    auto physics = s.tree.create_tween()->set_process_mode(Tween::TWEEN_PROCESS_PHYSICS);
    physics->tween_property(s.node, "rotation", 1.0, 1.0);
    s.run(0.5);
    // Half a real second is 0.25 s at half scale, so x reaches 25 of 100. The unscaled tween gets
    // the full 0.5 s and reaches 50.
    EXPECT_NEAR(s.node->get_position().x, 25, 0.5);
    EXPECT_NEAR(s.node->get_position().y, 50, 0.5);
    EXPECT_NEAR(s.node->get_rotation(), 0.25, 0.01);
    s.tree.set_pause(true);
    s.run(0.5);
    EXPECT_NEAR(s.node->get_position().x, 25, 0.5);   // bound to a pausable node: waits
    EXPECT_NEAR(s.node->get_position().y, 100, 0.5);  // runs while paused, in real time
    EXPECT_NEAR(s.node->get_rotation(), 0.25, 0.01);  // unbound: stops while paused
}

// The node goes a tenth of a second into a one-second tween. Losing it invalidates the tween but
// does not count as finishing, so the signal must stay silent. The checks read the tween and not
// the freed node.
TEST(Tween, DiesWithItsBoundNode) {
    Stage s;
    auto tw = s.node->create_tween();
    bool finished = false;
    tw->finished.connect([&] { finished = true; });
    tw->tween_property(s.node, "position:x", 10.0, 1.0);
    s.run(0.1);
    s.node->queue_free();
    s.run(0.1);
    EXPECT_FALSE(tw->is_valid());
    EXPECT_FALSE(finished);
}
