/*
 * Plays LevelUpFx on a player node, steps the tree in frames of 1/60 s and compares nodes,
 * animated values and draw commands with the numbers expected at chosen moments. Ring shapes are
 * read from the ARC commands, either as time runs or with `elapsed` set by hand. The later tests
 * cover pausing, the player being freed, and the MoveMarker, which is checked in the same way.
 */
#include "game/fx/level_up_fx.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/point_light2d.h"
#include "engine/scene/sprite2d.h"
#include "game/fx/combat_fx.h"
#include "game/fx/move_marker.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

class LevelUpFxTest : public FxTest {
protected:
    // The base goes first because it creates `entities`. The player stands away from the origin,
    // so an effect position of zero shows that it is relative to the player.
    void SetUp() override {
        FxTest::SetUp();
        player = new Node2D();
        player->set_name("Player");
        player->set_position(Vector2(300, 200));
        entities->add_child(player);
    }

    // The arcs the effect draws now, as the renderer would ask for them.
    static std::vector<DrawCommand> arcs(CanvasItem* item) {
        // Brings the command list up to date before it is read; otherwise the arcs could belong to
        // an earlier moment.
        item->update_draw();
        std::vector<DrawCommand> found;
        for (const DrawCommand& c : item->get_draw_commands())
            if (c.type == DrawCommand::ARC) found.push_back(c);
        return found;
    }

    // Advances to the frame nearest `seconds` after the effect started.
    void run_to(double seconds) {
        // The time is absolute and rounded to a whole frame: 0.12 s is 7.2 frames, so 7 are run,
        // and a following 0.3 s means frame 18, only 11 more. A moment already passed runs
        // nothing, so calls must go forward in time.
        for (const int frame = static_cast<int>(std::lround(seconds / FRAME)); _frames < frame; ++_frames)
            tree.advance(FRAME);
    }

    Node2D* player = nullptr;

private:
    // Frames advanced by run_to alone; run() and direct calls to tree.advance are not counted, so
    // mixing them before a run_to would shift its moments.
    int _frames = 0;
};

}  // namespace

TEST_F(LevelUpFxTest, ItIsBuiltOnThePlayersFeetAboveTheWorld) {
    LevelUpFx* fx = LevelUpFx::play(player);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->get_parent(), player);
    EXPECT_EQ(fx->get_name(), "LevelUp");
    EXPECT_EQ(fx->get_position(), Vector2());
    EXPECT_EQ(fx->get_z_index(), 20);
    EXPECT_EQ(fx->get_material(), CombatFx::additive());

    auto* column = dynamic_cast<Sprite2D*>(fx->get_node_or_null("Column"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->get_texture(), CombatFx::soft_dot());
    EXPECT_EQ(column->get_position(), Vector2(0, -60));
    EXPECT_EQ(column->get_scale(), Vector2(0.5f, 1.2f));
    // Still invisible, as no frame has run yet; the flare starts from zero alpha.
    EXPECT_FLOAT_EQ(column->get_modulate().a, 0.0f);

    auto* glow = dynamic_cast<PointLight2D*>(fx->get_node_or_null("Glow"));
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->get_position(), Vector2(0, -30));
    EXPECT_DOUBLE_EQ(glow->get_energy(), 1.3);
    EXPECT_DOUBLE_EQ(glow->get_texture_scale(), 0.6);

    auto* sparks = dynamic_cast<CPUParticles2D*>(fx->get_node_or_null("Sparks"));
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->get_amount(), 54);
    EXPECT_DOUBLE_EQ(sparks->get_lifetime(), 1.15);
    EXPECT_FLOAT_EQ(sparks->get_explosiveness(), 0.72f);
    EXPECT_EQ(sparks->emission_rect_extents, Vector2(24, 8));
    EXPECT_EQ(sparks->gravity, Vector2(0, -36));
    EXPECT_EQ(sparks->texture, nullptr);
    EXPECT_TRUE(sparks->is_emitting());
}

TEST_F(LevelUpFxTest, TheColumnFlaresThenThinsAndTheGlowFades) {
    LevelUpFx* fx = LevelUpFx::play(player);
    auto* column = dynamic_cast<Sprite2D*>(fx->get_node_or_null("Column"));
    auto* glow = dynamic_cast<PointLight2D*>(fx->get_node_or_null("Glow"));
    run_to(0.12);
    // Checked at frame 7, about 0.117 s, just short of the peak, hence the tolerance.
    EXPECT_NEAR(column->get_modulate().a, 0.55f, 0.03f);
    run_to(0.3);
    EXPECT_NEAR(column->get_scale().x, 1.1f, 0.02f);
    EXPECT_NEAR(column->get_scale().y, 4.2f, 0.05f);
    run_to(0.75);
    // Half the peak of 0.55, at the middle of the stretch from 0.3 s to 1.2 s. The light is
    // checked at the same moment: a straight fade from 1.3 to nothing over 1.2 s would leave about
    // 0.49, below the bound of 0.6.
    EXPECT_NEAR(column->get_modulate().a, 0.275f, 0.02f);
    // Eases in: the light holds most of its energy through the first half.
    EXPECT_GT(glow->get_energy(), 0.6);
    run_to(1.18);
    EXPECT_NEAR(column->get_scale().y, 5.2f, 0.05f);
    run_to(1.22);
    // The column is looked up by name because its node is gone by now and the old pointer must not
    // be read. The glow stays in place with no energy left.
    EXPECT_EQ(fx->get_node_or_null("Column"), nullptr);
    EXPECT_NEAR(glow->get_energy(), 0.0, 1e-6);
}

TEST_F(LevelUpFxTest, ThreeRingsSpreadOneAfterAnotherAndTheEffectEndsAtOneAndAHalfSeconds) {
    LevelUpFx* fx = LevelUpFx::play(player);
    struct Moment {
        double at;
        int rings;
    };
    // A ring lives 0.75 s. The first is gone by 0.8; the second starts between 0.1 and 0.2 and so
    // is gone by 1.0. At 1.2 and 1.45 the effect still exists but draws no ring. The moments must
    // ascend for run_to.
    const Moment moments[] = {{0.1, 1}, {0.2, 2}, {0.5, 3}, {0.8, 2}, {1.0, 1}, {1.2, 0}, {1.45, 0}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        run_to(m.at);
        // Must hold before arcs() touches `fx`, which would be a dangling pointer had the effect
        // ended early.
        ASSERT_EQ(player->get_node_or_null("LevelUp"), fx);
        EXPECT_EQ(static_cast<int>(arcs(fx).size()), m.rings);
    }
    run_to(1.52);
    // One frame more, so that a deletion queued at the very end has been carried out before the
    // children are counted.
    tree.advance(FRAME);
    EXPECT_EQ(player->get_child_count(), 0);
}

TEST_F(LevelUpFxTest, ARingEasesOutToItsReachAndThins) {
    LevelUpFx* fx = LevelUpFx::play(player);
    // With processing off, `elapsed` changes only where the loop below sets it.
    fx->set_process(false);
    struct Case {
        double elapsed;
        size_t rings;
        float radius, width, alpha;  // of the first ring, at progress elapsed / 0.75
    };
    // At progress p the radius is 96 (1 - (1 - p)^3), the width 3 + 3 (1 - p) and the alpha 0.9 (1 - p).
    const Case cases[] = {{0.075, 1, 96.0f * 0.271f, 5.7f, 0.81f}, {0.375, 3, 96.0f * 0.875f, 4.5f, 0.45f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        fx->elapsed = c.elapsed;
        // `elapsed` is written directly, so the redraw has to be asked for by hand before arcs()
        // collects the commands.
        fx->queue_redraw();
        std::vector<DrawCommand> ring = arcs(fx);
        ASSERT_EQ(ring.size(), c.rings);
        // Ring 0 is the one that started first. At 0.075 s its progress is 0.1, giving 96 (1 -
        // 0.9^3) = 26.0; at 0.375 s it is 0.5, giving 84.
        EXPECT_NEAR(ring[0].radius, c.radius, 0.01f);
        EXPECT_NEAR(ring[0].width, c.width, 1e-3f);
        EXPECT_NEAR(ring[0].color.a, c.alpha, 1e-3f);
        EXPECT_EQ(ring[0].point_count, 56);
    }
    // The rings lie flat on the ground.
    bool squashed = false;
    // Flatness comes from the transform and not from the arcs, which stay circular: a y scale of
    // 0.45 brings a radius of 84 down to 37.8 vertically.
    for (const DrawCommand& c : fx->get_draw_commands())
        if (c.type == DrawCommand::SET_TRANSFORM)
            squashed = std::abs(c.transform.get_scale().y - 0.45f) < 1e-4f;
    EXPECT_TRUE(squashed);
}

TEST_F(LevelUpFxTest, APausedGameFreezesItAndAFreedPlayerTakesItAlong) {
    LevelUpFx* fx = LevelUpFx::play(player);
    // A second play on the same player adds another effect beside the first instead of replacing
    // it.
    LevelUpFx::play(player);
    EXPECT_EQ(player->get_child_count(), 2);
    run(0.4);
    tree.set_pause(true);
    // Twice the effect's whole life of 1.5 s, so an effect that ignored the pause would be gone by
    // the end.
    run(3.0);
    EXPECT_NEAR(fx->elapsed, 0.4, 1e-6);
    EXPECT_EQ(player->get_child_count(), 2);
    tree.set_pause(false);
    // Brings `elapsed` to about 0.9 s, still inside the effect's life, so its end below can only
    // come from the player being freed.
    run(0.5);
    // Reads null once the effect is deleted, which a plain pointer could not tell.
    ObjectRef<LevelUpFx> held(fx);
    player->queue_free();
    tree.advance(FRAME);
    EXPECT_EQ(held.get(), nullptr);
}

TEST_F(LevelUpFxTest, TheMoveMarkerShrinksFadesAndGoes) {
    auto* marker = new MoveMarker();
    marker->set_position(Vector2(40, 40));
    entities->add_child(marker);
    EXPECT_EQ(marker->get_z_index(), -1);
    EXPECT_EQ(marker->get_material(), CombatFx::unshaded());
    std::vector<DrawCommand> ring = arcs(marker);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_FLOAT_EQ(ring[0].radius, 12.0f);
    EXPECT_EQ(ring[0].point_count, 24);
    EXPECT_FLOAT_EQ(ring[0].width, 1.4f);
    EXPECT_EQ(ring[0].color, Color::hex_rgb(0xd7b777));
    // run() takes whole frames until the time is covered, so 0.275 s becomes 17 frames or 0.283 s;
    // the tolerances below allow for the difference.
    run(0.275);
    EXPECT_NEAR(marker->get_modulate().a, 0.5f, 0.02f);
    ring = arcs(marker);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_NEAR(ring[0].radius, 8.5f, 0.2f);
    bool dot = false;
    // One matching circle anywhere in the list is enough, whatever else the marker draws.
    for (const DrawCommand& c : marker->get_draw_commands())
        dot =
            dot || (c.type == DrawCommand::CIRCLE && c.radius == 1.8f && c.color == Color::hex_rgb(0xf3dfae));
    EXPECT_TRUE(dot);
    run(0.3);
    EXPECT_TRUE(all<MoveMarker>().empty());
}
