/*
 * Plays a VerdictFx and follows it frame by frame to its end, checking what it hands to the
 * session, when its ring appears, how its light fades and when it is gone.
 */
#include "game/fx/verdict_fx.h"

#include <gtest/gtest.h>

#include "engine/scene/point_light2d.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

class VerdictFxTest : public FxTest {};

}  // namespace

TEST_F(VerdictFxTest, IsMirroredOnceThenFallsFadesAndGoesAtItsEnd) {
    // Stands in the tree before the effect is played, so that the hand-over has somewhere to
    // arrive.
    RecordingSession* session = record_session();
    VerdictFx* fx = VerdictFx::play(entities, Vector2(40, 60));
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(session->mirrored.size(), 1u);
    EXPECT_EQ(session->mirrored[0].kind, StringName("verdict"));
    EXPECT_EQ(session->mirrored[0].args, (Array{Vector2(40, 60)}));
    EXPECT_EQ(fx->get_position(), Vector2(40, 60));
    EXPECT_EQ(fx->get_z_index(), 20);
    ASSERT_NE(fx->light(), nullptr);
    EXPECT_DOUBLE_EQ(fx->light()->get_energy(), 0.6);

    // The sword only falls at first: the ring is drawn once it has landed.
    auto frames = [this](int n) {
        for (int i = 0; i < n; ++i) tree.advance(FRAME);
    };
    frames(6);
    fx->update_draw();
    // Taken 0.1 s in as the measure for the later count, so the test does not depend on how many
    // commands the sword itself needs.
    const size_t falling = fx->get_draw_commands().size();
    frames(12);
    fx->update_draw();
    EXPECT_GT(fx->get_draw_commands().size(), falling);
    // At 18 frames, 0.3 s of 0.73 have passed, which leaves about 0.353 of the starting 0.6.
    EXPECT_NEAR(fx->light()->get_energy(), 0.6 * (1.0 - 0.3 / 0.73), 1e-3) << "fading over its whole life";
    // Frames already run are taken off, so the total is 43.
    frames(43 - 18);
    EXPECT_EQ(all<VerdictFx>().size(), 1u) << "still fading at 43 frames, 0.717 s";
    frames(1);
    EXPECT_TRUE(all<VerdictFx>().empty()) << "gone at 44 frames, past 0.73 s";
}

TEST_F(VerdictFxTest, NothingIsMadeWithoutAHost) {
    EXPECT_EQ(VerdictFx::play(nullptr, Vector2()), nullptr);
}
