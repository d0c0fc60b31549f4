/*
 * Drives a sprite through its frame animations on a scene tree stepped by hand, so the results do
 * not depend on real time. A common fixture gives the sprite two animations, puts it in the tree
 * and records its signals; most tests then play, advance the clock and compare the frame and the
 * signal counts. A frame lasts its relative duration divided by the animation speed and by the
 * sprite's speed scale.
 */
#include "engine/scene/animated_sprite2d.h"

#include <gtest/gtest.h>

#include "engine/render/image_texture.h"
#include "engine/scene/scene_tree.h"
#include "tests/support/signal_recorder.h"

namespace {

// The width is what tells one frame's texture from another when a test reads it back.
std::shared_ptr<Texture2D> frame_tex(int w) {
    return ImageTexture::create_from_image(std::make_shared<Image>(w, 8));
}

// "walk": three frames at 10 per second, the middle one twice as long; "swing": two frames, no loop.
std::shared_ptr<SpriteFrames> make_frames() {
    auto f = std::make_shared<SpriteFrames>();
    f->add_animation("walk");
    f->set_animation_speed("walk", 10);
    f->add_frame("walk", frame_tex(8));
    f->add_frame("walk", frame_tex(16), 2.0);
    f->add_frame("walk", frame_tex(24));
    f->add_animation("swing");
    f->set_animation_speed("swing", 10);
    f->set_animation_loop("swing", false);
    f->add_frame("swing", frame_tex(8));
    f->add_frame("swing", frame_tex(8));
    return f;
}

struct Fixture {
    SceneTree tree;
    AnimatedSprite2D* sprite = new AnimatedSprite2D();
    SignalRecorder rec;
    // The recorder is attached last, so signals raised while the frames are assigned and the
    // sprite enters the tree stay out of the counts.
    Fixture() {
        sprite->set_sprite_frames(make_frames());
        tree.get_root()->add_child(sprite);
        rec.watch(sprite->frame_changed, "frame_changed");
        rec.watch(sprite->animation_looped, "animation_looped");
        rec.watch(sprite->animation_finished, "animation_finished");
    }
    void run(double seconds) {
        // A quotient such as (0.35 - 0.29) / 0.01 can land just under a whole number, and plain
        // truncation would then lose a step.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / 0.01)); i < n; ++i) tree.advance(0.01);
    }
};

}  // namespace

TEST(SpriteFrames, KeepsAnimationsInOrderWithSpeedLoopAndDurations) {
    auto f = make_frames();
    EXPECT_TRUE(f->has_animation("default"));
    // "default" is there without being added and comes first; the others follow in the order they
    // were added.
    EXPECT_EQ(f->get_animation_names(), (std::vector<StringName>{"default", "walk", "swing"}));
    EXPECT_EQ(f->get_frame_count("walk"), 3);
    EXPECT_EQ(f->get_frame_duration("walk", 1), 2.0);
    EXPECT_FALSE(f->get_animation_loop("swing"));
    f->add_frame("walk", frame_tex(4), 0.0, 0);  // inserted first, duration raised to the least
    EXPECT_EQ(f->get_frame_texture("walk", 0)->get_width(), 4);
    EXPECT_EQ(f->get_frame_duration("walk", 0), SpriteFrames::MIN_DURATION);
    EXPECT_EQ(f->get_frame_texture("walk", 9), nullptr);
    EXPECT_EQ(f->get_frame_count("nothing"), 0);
}

TEST(AnimatedSprite2D, FramesLastTheirRelativeDurationAndLoop) {
    Fixture fx;
    fx.sprite->play("walk");
    // Frame 0 lasts 0.1 s, frame 1 0.2 s, frame 2 0.1 s: the cycle is 0.4 s.
    struct Row {
        double until;
        int frame;
    };
    // The times keep clear of the frame changes at 0.1, 0.3, 0.4 and 0.5 s. The row at 0.45 is
    // 0.05 s into the second cycle.
    const Row rows[] = {{0.05, 0}, {0.15, 1}, {0.29, 1}, {0.35, 2}, {0.45, 0}, {0.55, 1}};
    double t = 0;
    for (const Row& r : rows) {
        fx.run(r.until - t);
        t = r.until;
        SCOPED_TRACE(r.until);
        EXPECT_EQ(fx.sprite->get_frame(), r.frame);
    }
    EXPECT_EQ(fx.rec.count("animation_looped"), 1u);
    EXPECT_EQ(fx.rec.count("animation_finished"), 0u);
    // The changes are 0 to 1, 1 to 2, 2 back to 0 and 0 to 1: the wrap counts as a change, the
    // start of playing does not.
    EXPECT_EQ(fx.rec.count("frame_changed"), 4u);
    EXPECT_GT(fx.sprite->get_frame_progress(), 0.0);
    EXPECT_LT(fx.sprite->get_frame_progress(), 1.0);
}

TEST(AnimatedSprite2D, NonLoopingAnimationFinishesOnceAndHoldsItsLastFrame) {
    Fixture fx;
    fx.sprite->play("swing");
    fx.run(0.5);
    // Two frames of 0.1 s are over after 0.2 s, so the remaining 0.3 s must add no signal.
    EXPECT_EQ(fx.rec.names(), (std::vector<std::string>{"frame_changed", "animation_finished"}));
    EXPECT_EQ(fx.sprite->get_frame(), 1);
    EXPECT_FALSE(fx.sprite->is_playing());
    // Played again, it starts over.
    fx.rec.clear();
    fx.sprite->play("swing");
    EXPECT_EQ(fx.sprite->get_frame(), 0);
    fx.run(0.5);
    EXPECT_EQ(fx.rec.count("animation_finished"), 1u);
}

TEST(AnimatedSprite2D, SpeedScaleStopAndBackwards) {
    Fixture fx;
    fx.sprite->set_speed_scale(2.0);
    fx.sprite->play("walk");
    fx.run(0.08);  // frame 0 lasts 0.05 s at double speed
    EXPECT_EQ(fx.sprite->get_frame(), 1);
    fx.sprite->stop();
    // Stopping rewinds to the start of the animation; it is not a pause.
    EXPECT_EQ(fx.sprite->get_frame(), 0);
    EXPECT_EQ(fx.sprite->get_frame_progress(), 0.0);
    fx.run(0.3);
    EXPECT_EQ(fx.sprite->get_frame(), 0);

    fx.sprite->set_speed_scale(1.0);
    fx.sprite->play_backwards("swing");
    // Backwards playing begins on the last frame and ends by holding frame 0. The looping "walk"
    // before it raised no finish, so the count below is 1.
    EXPECT_EQ(fx.sprite->get_frame(), 1);
    fx.run(0.5);
    EXPECT_EQ(fx.sprite->get_frame(), 0);
    EXPECT_EQ(fx.rec.count("animation_finished"), 1u);
    EXPECT_TRUE(fx.sprite->has_animation("walk"));
    EXPECT_FALSE(fx.sprite->has_animation("run"));
}

TEST(AnimatedSprite2D, DrawsTheCurrentFrameCentred) {
    Fixture fx;
    fx.sprite->set_animation("walk");
    fx.sprite->set_frame(2);
    fx.sprite->set_flip_h(true);
    // Records the draw commands directly, without a renderer.
    fx.sprite->update_draw();
    const auto& cmds = fx.sprite->get_draw_commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].texture->get_width(), 24);
    // A 24 x 8 frame centred on the origin starts at (-12, -4). The flip is carried by the
    // negative width while the corner stays where it was.
    EXPECT_EQ(cmds[0].rect, Rect2(-12, -4, -24, 8));
}
