#include "game/props/canopy_fade.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "tests/game/props/tree_fixture.h"

namespace {

class CanopyFadeTest : public TreeFixture {
protected:
    CanopyFade* canopy = nullptr;

    void SetUp() override {
        TreeFixture::SetUp();
        canopy = new CanopyFade();
        canopy->set_position(Vector2(500, 300));
        entities->add_child(canopy);
        // The player of the fixture stays out of the way.
        player->set_position(Vector2(-900, 0));
    }
    Node2D* actor(Vector2 offset) {
        auto* a = new Node2D();
        a->add_to_group(CanopyFade::REVEAL_GROUP);
        a->set_position(canopy->get_position() + offset);
        entities->add_child(a);
        return a;
    }
};

}  // namespace

TEST_F(CanopyFadeTest, AnActorFadesItOnlyFromBehindTheFootLineAndUnderTheCover) {
    // The cover is (-64, -200) to (64, -10), and the actor's focus 40 px above its feet.
    struct Row {
        const char* label;
        Vector2 offset;
        bool hides;
    };
    const Row rows[] = {
        {"on the foot line, close", {0, 0}, false},
        {"just in front", {0, 2}, false},
        {"just behind", {0, -1}, true},
        {"well behind", {20, -120}, true},
        {"behind, its focus above the cover", {0, -161}, false},
        {"behind, just inside the cover's left edge", {-64, -50}, true},
        {"behind, on the cover's right edge", {64, -50}, false},
        {"beside the crown", {90, -50}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Node2D* a = actor(r.offset);
        EXPECT_EQ(canopy->hides_actor(), r.hides);
        run(0.5);
        EXPECT_FLOAT_EQ(canopy->get_modulate().a, r.hides ? 0.42f : 1.0f);
        a->free();
        run(0.5);
        EXPECT_FLOAT_EQ(canopy->get_modulate().a, 1.0f);
    }
}

TEST_F(CanopyFadeTest, ItFadesAtItsSpeedAndComesBackAtTheSame) {
    Node2D* a = actor(Vector2(0, -60));
    // 0.58 of opacity at 9 a second: 0.0644 s, so four frames.
    run(3 * FRAME);
    EXPECT_NEAR(canopy->get_modulate().a, 1.0f - 27.0f / 60.0f, 1e-5);
    run(FRAME);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 0.42f);
    a->set_position(a->get_position() + Vector2(0, 200));
    run(3 * FRAME);
    EXPECT_NEAR(canopy->get_modulate().a, 0.42f + 27.0f / 60.0f, 1e-5);
    run(FRAME);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 1.0f);
}

TEST_F(CanopyFadeTest, TwoActorsFadeItOnceAndItStaysFadedUntilTheLastLeaves) {
    Node2D* first = actor(Vector2(-20, -60));
    Node2D* second = actor(Vector2(20, -90));
    run(0.2);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 0.42f);
    first->free();
    run(0.2);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 0.42f);
    second->remove_from_group(CanopyFade::REVEAL_GROUP);
    run(0.2);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 1.0f);
}

TEST_F(CanopyFadeTest, APlayerBehindATreesCrownSeesThroughItAndTheTintStays) {
    ChoppableTree* t = plant(ChoppableTree::OAK, Vector2(0, 0));
    t->get_canopy()->set_modulate(Color(0.9f, 0.9f, 0.9f, 1.0f));
    player->set_position(Vector2(0, -60));
    run(0.2);
    EXPECT_FLOAT_EQ(t->get_canopy()->get_modulate().a, 0.42f);
    EXPECT_FLOAT_EQ(t->get_canopy()->get_modulate().r, 0.9f);
    player->set_position(Vector2(0, 60));
    run(0.2);
    EXPECT_FLOAT_EQ(t->get_canopy()->get_modulate().a, 1.0f);
}

TEST_F(CanopyFadeTest, ACrownInAnotherTreeOnTheSameFrameSeesOnlyItsOwnActors) {
    // Crowns share where the actors stand within a frame; a second game tree at the same frame count has
    // actors of its own, and none of this one's.
    actor(Vector2(0, -60));
    SceneTree other;
    auto* far_canopy = new CanopyFade();
    far_canopy->set_position(canopy->get_position());
    other.get_root()->add_child(far_canopy);
    while (other.get_process_frames() < tree.get_process_frames()) other.advance(FRAME);
    ASSERT_EQ(other.get_process_frames(), tree.get_process_frames());
    for (int i = 0; i < 12; ++i) {
        run(FRAME);
        other.advance(FRAME);
    }
    ASSERT_EQ(other.get_process_frames(), tree.get_process_frames());
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 0.42f);
    EXPECT_FLOAT_EQ(far_canopy->get_modulate().a, 1.0f);
}

TEST_F(CanopyFadeTest, ACrownAtRestLeavesTheFrameAndWakesWhereverItStandsNow) {
    // Nobody behind: after its first frame the crown rests, off the tree's per-frame step.
    run(FRAME);
    EXPECT_FALSE(canopy->is_processing());
    // Moved while it rests, it is found where it stands now, not where it came to rest.
    canopy->set_position(Vector2(-1400, 900));
    Node2D* a = actor(Vector2(0, -60));
    run(0.2);
    EXPECT_TRUE(canopy->is_processing());
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 0.42f);
    a->set_position(a->get_position() + Vector2(0, 200));
    run(0.2);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 1.0f);
    EXPECT_FALSE(canopy->is_processing());
    // Taken out of the tree at rest and put back elsewhere, it fades again; turned off, it stays clear.
    auto* holder = new Node2D();
    holder->set_position(Vector2(3000, 0));
    entities->add_child(holder);
    entities->remove_child(canopy);
    holder->add_child(canopy);
    canopy->set_position(Vector2());
    a->set_position(Vector2(3000, -60));
    run(0.2);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 0.42f);
    a->set_position(Vector2(3000, 200));
    run(0.2);
    entities->remove_child(holder);
    entities->add_child(holder);
    canopy->set_process(false);
    a->set_position(Vector2(3000, -60));
    run(0.2);
    EXPECT_FLOAT_EQ(canopy->get_modulate().a, 1.0f);
}
