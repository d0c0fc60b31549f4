/*
 * Strikes trees with different tools and follows them from the first blow to the dropped logs. A
 * blow answers at once with an outcome, adds the tool's chop power to the tree's progress and
 * sends its sounds and effects to the session, where the tests read them back. The blow that
 * completes the progress only marks the tree as felled; when the step ends, a falling tree and a
 * pile of hidden logs replace it. So outcomes are checked before the tree is advanced and the
 * replacements after. A client's replica goes through the same fall without logs or effects of its
 * own.
 */
#include "game/props/choppable_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/core/random.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/nightmare_spider.h"
#include "game/fx/effect_replay.h"
#include "game/items/items.h"
#include "game/props/canopy_fade.h"
#include "tests/game/props/tree_fixture.h"

namespace {

using ChoppableTreeTest = TreeFixture;

const Vector2 EAST(1, 0);

}  // namespace

TEST_F(ChoppableTreeTest, EveryKindIsASolidStrikeTargetWithItsCrownShadowAndTrunk) {
    for (const char* scene : {ChoppableTree::PINE, ChoppableTree::OAK, ChoppableTree::GREEN_OAK}) {
        SCOPED_TRACE(scene);
        ChoppableTree* t = plant(scene);
        EXPECT_TRUE(t->is_class("ChoppableTree"));
        EXPECT_EQ(t->scene_file_path, scene);
        EXPECT_EQ(t->get_collision_layer(), Player::WORLD_LAYER);
        EXPECT_TRUE(t->is_in_group("melee_targets"));
        EXPECT_FALSE(t->is_physics_processing()) << "a standing tree costs nothing per tick";
        auto* trunk = dynamic_cast<CollisionShape2D*>(t->get_node_or_null("TrunkCollision"));
        ASSERT_NE(trunk, nullptr);
        EXPECT_NE(t->get_canopy(), nullptr);
        EXPECT_EQ(t->get_canopy()->get_name(), StringName("Canopy"));
        EXPECT_NE(t->get_shadow(), nullptr);
        EXPECT_EQ(t->aim_box(), ChoppableTree::AIM_BOX);
        // The fields other code reaches by name.
        t->set("hits", Variant(int64_t{3}));
        t->set("progress", Variant(int64_t{9}));
        EXPECT_EQ(t->hits, 3);
        EXPECT_EQ(t->get("progress").to_int(), 9);
        EXPECT_FALSE(t->get("felled").to_bool());
        // The strike's clear-line ray meets the trunk before it reaches the foot.
        tree.advance(FRAME);
        EXPECT_EQ(player->strike_targets(EAST), std::vector<Node2D*>{t});
        t->free();
    }
}

TEST_F(ChoppableTreeTest, TheToolsChopPowerFellsItAndTheBlowBeforeTheLastCreaks) {
    struct Row {
        StringName tool;
        int creak_on;
        int fell_on;
    };
    // A tree falls when its progress reaches 15. The wood axe adds 3 a blow: 12 after the fourth,
    // when one more like it is enough and the tree creaks, and 15 on the fifth. Fists add 1 and
    // need all fifteen blows.
    const Row rows[] = {{Items::WOOD_AXE, 4, 5}, {Items::FISTS, 14, 15}, {Items::BROWN_AXE, 2, 3}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tool.str());
        hold(r.tool);
        ChoppableTree* t = plant();
        const int64_t power = Items::tool(r.tool).chop;
        for (int blow = 1; blow <= r.fell_on; ++blow) {
            SCOPED_TRACE(blow);
            session->mirrored.clear();
            // The 999 has no say in the felling: progress grows by the tool's chop power alone, so
            // the wood axe still needs its five blows.
            const StringName outcome = t->receive_strike(999, player, EAST);
            EXPECT_EQ(outcome, StringName(blow == r.fell_on ? "fell" : "wood"));
            EXPECT_EQ(t->hits, blow);
            EXPECT_EQ(t->progress, blow * power);
            EXPECT_EQ(sounds("tree_creak").size(), blow == r.creak_on ? 1u : 0u);
            EXPECT_EQ(sounds("chop").size(), 1u);
        }
        EXPECT_TRUE(t->felled);
        EXPECT_FALSE(t->is_in_group("melee_targets"));
        // A felled tree takes nothing more, even before it is replaced.
        EXPECT_EQ(t->receive_strike(1, player, EAST), StringName());
        EXPECT_EQ(t->hits, r.fell_on);
        tree.advance(FRAME);
        EXPECT_TRUE(all<ChoppableTree>().empty());
        ASSERT_EQ(all<ResourcePile>().size(), 1u);
        ASSERT_EQ(all<FallingTree>().size(), 1u);
        clear();
    }
}

// For fists the share is 1 / 15, and ten times that is 0.67, which rounds to 1: 3 + 1 chips and 1
// + 1 leaves. For the wood axe it is 3 / 15, which adds 2 to each count and 0.2 x 0.17 to the
// pitch.
TEST_F(ChoppableTreeTest, EachBlowShedsChipsAndLeavesAndSoundsByTheToolAndTheProgress) {
    struct Row {
        StringName tool;
        int chips, leaves;
        double db, pitch;
        double impulse;
    };
    // After one blow the share is power / 15; the counts add it x 10, rounded.
    const Row rows[] = {
        {Items::WOOD_AXE, 10 + 2, 3 + 2, 0.0, 1.0 + 0.2 * 0.17, 0.75 + 0.2},
        {Items::FISTS, 3 + 1, 1 + 1, -7.0, 0.75 + 1.0 / 15.0 * 0.17, 0.3 + 1.0 / 15.0},
    };
    const Vector2 direction = Vector2(-0.6f, 0.8f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tool.str());
        hold(r.tool);
        ChoppableTree* t = plant(ChoppableTree::OAK, Vector2(100, 50));
        session->mirrored.clear();
        ASSERT_EQ(t->receive_strike(1, player, direction), StringName("wood"));
        const auto chips = mirrored("wood_chips");
        ASSERT_EQ(chips.size(), 1u);
        EXPECT_EQ(chips[0].args[0].to_vector2(), Vector2(100, 50));
        EXPECT_DOUBLE_EQ(chips[0].args[1].to_float(), 16.0);
        // Chips fly back against the blow and upwards: (-0.6, 0.8) gives (0.6, -0.8 - 0.7), about
        // (0.37, -0.93) once normalized.
        const Vector2 fly = (-direction + Vector2(0, -0.7f)).normalized();
        EXPECT_NEAR(chips[0].args[2].to_vector2().x, fly.x, 1e-6);
        EXPECT_NEAR(chips[0].args[2].to_vector2().y, fly.y, 1e-6);
        EXPECT_EQ(chips[0].args[3].to_int(), r.chips);
        const auto leaves = mirrored("leaves");
        ASSERT_EQ(leaves.size(), 1u);
        EXPECT_EQ(leaves[0].args[1].to_rect2(), t->crown_box());
        EXPECT_EQ(leaves[0].args[2].to_color(), t->leaf_color);
        EXPECT_EQ(leaves[0].args[3].to_int(), r.leaves);
        const auto chop = sounds("chop");
        ASSERT_EQ(chop.size(), 1u);
        EXPECT_DOUBLE_EQ(chop[0].args[2].to_float(), r.db);
        EXPECT_NEAR(chop[0].args[3].to_float(), r.pitch, 1e-12);
        EXPECT_DOUBLE_EQ(chop[0].args[4].to_float(), 0.03);
        // A blow from the right sways the crown to the left; the impulse waits out the blow's hold.
        EXPECT_NEAR(t->get_sway(), -0.012, 1e-12);
        EXPECT_DOUBLE_EQ(t->get_freeze(), Player::hitstop_for(StringName("wood")));
        while (t->get_freeze() > 0.0) tree.advance(FRAME);
        // Released on the tick the hold ends, less that tick's pull of the spring.
        const double pull = (ChoppableTree::STIFFNESS * 0.012 + ChoppableTree::DAMPING * r.impulse) * FRAME;
        // The crown leans to -0.012 and moves further left, so the spring and the damping both
        // push the other way and take the pull off the speed. For the wood axe that speed starts
        // at 0.75 + 0.2 = 0.95.
        EXPECT_NEAR(t->get_sway_velocity(), -r.impulse + pull, 1e-9);
        t->free();
    }
}

// The box loses 15 % of the cover on each side and keeps its top 55 %: a width of 200 gives 30 off
// the left and 140 across, a height of 180 gives 99, and the upper edge stays at -200.
TEST_F(ChoppableTreeTest, TheCrownBoxIsTheMiddleOfTheCanopysCover) {
    ChoppableTree* t = plant(ChoppableTree::OAK);
    t->get_canopy()->cover_rect = Rect2(-100, -200, 200, 180);
    EXPECT_EQ(t->crown_box(), Rect2(-70, -200, 140, 99));
}

// A blow that cannot chop still moves the crown and holds it for 0.05 s; hits and progress stay as
// they were, so a wrong tool does not undo work already done.
TEST_F(ChoppableTreeTest, AToolThatCannotChopIsDeflectedAndTheTreeKeepsItsProgress) {
    hold(Items::WOOD_SWORD);
    ChoppableTree* t = plant();
    t->hits = 2;
    t->progress = 6;
    const Vector2 direction(0.8f, 0.6f);
    EXPECT_EQ(t->receive_strike(30, player, direction), StringName("deflect"));
    EXPECT_EQ(t->hits, 2);
    EXPECT_EQ(t->progress, 6);
    const auto sparks = mirrored("sparks");
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_DOUBLE_EQ(sparks[0].args[1].to_float(), 16.0 + 6.0);
    // The kit throws sparks against the direction it is given: this one sends them back at the striker.
    EXPECT_EQ(sparks[0].args[2].to_vector2(), direction);
    ASSERT_EQ(sounds("deflect").size(), 1u);
    EXPECT_DOUBLE_EQ(sounds("deflect")[0].args[2].to_float(), -4.0);
    EXPECT_TRUE(mirrored("wood_chips").empty());
    EXPECT_DOUBLE_EQ(t->get_freeze(), 0.05);
    EXPECT_NEAR(t->get_sway(), 0.012, 1e-12);
}

// Two motions follow each other: during the hold the canopy only shifts sideways by up to 1.2 px,
// then it returns to its place and the impulse kept back until then swings its rotation.
TEST_F(ChoppableTreeTest, TheCrownShiversWhileTheBlowHoldsThenSwaysAndSettlesAndStopsTicking) {
    hold(Items::WOOD_AXE);
    ChoppableTree* t = plant();
    t->receive_strike(1, player, EAST);
    EXPECT_TRUE(t->is_physics_processing());
    tree.advance(FRAME);
    EXPECT_LE(std::abs(t->get_canopy()->get_position().x), 1.2f);
    EXPECT_GT(t->get_freeze(), 0.0);
    run(0.06);
    EXPECT_EQ(t->get_canopy()->get_position(), Vector2());
    EXPECT_GT(t->get_sway_velocity(), 0.0);
    double widest = 0.0;
    for (int i = 0; i < 600 && t->is_physics_processing(); ++i) {
        tree.advance(FRAME);
        widest = std::max(widest, std::abs(t->get_sway()));
        EXPECT_DOUBLE_EQ(t->get_canopy()->get_rotation(), t->get_sway());
    }
    // Wider than the 0.012 the blow sets directly, so the swing must come from the impulse.
    EXPECT_GT(widest, 0.02);
    EXPECT_FALSE(t->is_physics_processing());
    // Exactly zero, not merely close: a leftover angle would stay on the crown for good once the
    // tree stops ticking.
    EXPECT_EQ(t->get_sway(), 0.0);
    EXPECT_EQ(t->get_sway_velocity(), 0.0);
    EXPECT_EQ(t->get_canopy()->get_rotation(), 0.0);
}

TEST_F(ChoppableTreeTest, TheFallGoesWithTheBlowOrEitherWayFromAboveAndTheHostMirrorsIt) {
    hold(Items::BROWN_AXE);
    struct Row {
        Vector2 direction;
        double side;  // 0: either
    };
    const Row rows[] = {{{1, 0}, 1},           {{-1, 0}, -1},      {{-0.3f, 0.954f}, -1},
                        {{0.21f, -0.978f}, 1}, {{0.2f, 0.98f}, 0}, {{-0.2f, -0.98f}, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.direction.x);
        std::set<double> sides;
        // If the odds are even, the chance that twenty-four falls all go one way is about one in
        // eight million, so both sides can be expected in the set.
        for (int n = 0; n < (r.side == 0 ? 24 : 1); ++n) {
            ChoppableTree* t = plant(ChoppableTree::GREEN_OAK, Vector2(30, -20));
            t->progress = 10;
            session->mirrored.clear();
            ASSERT_EQ(t->receive_strike(1, player, r.direction), StringName("fell"));
            EXPECT_TRUE(mirrored("fell").empty()) << "nothing changes before the step ends";
            tree.advance(FRAME);
            const auto fell = mirrored("fell");
            ASSERT_EQ(fell.size(), 1u);
            EXPECT_EQ(fell[0].host, t);
            EXPECT_EQ(fell[0].position, Vector2(30, -20));
            const double side = fell[0].args[0].to_float();
            ASSERT_EQ(all<FallingTree>().size(), 1u);
            EXPECT_EQ(all<FallingTree>()[0]->get_side(), side);
            // The falling tree stands half a pixel lower than the tree it replaces, at -20 + 0.5,
            // while the mirrored effect above keeps the exact foot.
            EXPECT_EQ(all<FallingTree>()[0]->get_position(), Vector2(30, -19.5f));
            sides.insert(side);
            clear();
        }
        if (r.side != 0)
            EXPECT_EQ(sides, std::set<double>{r.side});
        else
            EXPECT_EQ(sides, (std::set<double>{-1.0, 1.0}));
    }
}

// The fall runs on a clock that starts at the felling: the crown lands between 0.90 and 0.94 s,
// the logs show between 1.66 and 1.72 s, the crown is fading by 2.0 s and the falling tree goes
// between 2.45 and 2.52 s. The pile exists from the start but cannot be focused or taken before
// its moment.
TEST_F(ChoppableTreeTest, TheLogsAppearOnlyWhenTheFallDropsThemAndTheFallingTreeGoes) {
    hold(Items::WOOD_AXE);
    player->set_position(Vector2(0, 0));
    ChoppableTree* t = plant(ChoppableTree::PINE, Vector2(30, 0));
    t->progress = 12;
    const Color tint(0.9f, 0.95f, 1.0f, 1.0f);
    t->get_canopy()->set_modulate(tint);
    ASSERT_EQ(t->receive_strike(1, player, EAST), StringName("fell"));
    tree.advance(FRAME);
    const double felled_at = FRAME;
    ASSERT_EQ(all<ResourcePile>().size(), 1u);
    ResourcePile* logs = all<ResourcePile>()[0];
    FallingTree* fall = all<FallingTree>()[0];
    EXPECT_EQ(logs->scene_file_path, ChoppableTree::LOGS);
    EXPECT_EQ(logs->resource, Items::WOOD);
    EXPECT_EQ(logs->amount, ChoppableTree::LOGS_WOOD);
    EXPECT_EQ(logs->title, "logs");
    EXPECT_EQ(logs->get_position(), Vector2(30, 0));
    CanopyFade* canopy = fall->get_canopy();
    ASSERT_NE(canopy, nullptr);
    // The crown moves over to the falling tree with the tint set on it. Its own fading for actors
    // must be off, because the fall now drives its opacity.
    EXPECT_EQ(canopy->get_parent(), fall);
    EXPECT_FALSE(canopy->is_processing()) << "a falling crown no longer fades";
    EXPECT_EQ(sounds("tree_creak").size(), 1u);
    EXPECT_DOUBLE_EQ(sounds("tree_creak")[0].args[2].to_float(), -2.0);
    EXPECT_DOUBLE_EQ(camera->get_trauma(), 0.0);
    session->mirrored.clear();

    double t_now = felled_at;
    auto run_to = [&](double when) {
        // Times are counted from the felling, not from the previous stop, so running part of a
        // frame too long at one stop does not shift the next.
        while (t_now < when - 1e-9) {
            tree.advance(FRAME);
            t_now += FRAME;
        }
    };
    run_to(felled_at + 0.9);
    EXPECT_DOUBLE_EQ(camera->get_trauma(), 0.0);
    EXPECT_TRUE(sounds("tree_fall").empty());
    run_to(felled_at + 0.94);
    EXPECT_NEAR(camera->get_trauma(), 0.5, 0.01);
    EXPECT_EQ(sounds("tree_fall").size(), 1u);
    EXPECT_EQ(mirrored("leaves").size(), 1u);
    EXPECT_EQ(mirrored("leaves")[0].args[3].to_int(), 22);
    run_to(felled_at + 1.66);
    EXPECT_FALSE(logs->can_interact());
    EXPECT_EQ(player->focus.get(), nullptr) << "the hidden logs cannot be focused";
    EXPECT_NEAR(canopy->get_rotation(), FallingTree::REST_ANGLE, 1e-6);
    run_to(felled_at + 1.72);
    EXPECT_TRUE(logs->can_interact());
    EXPECT_EQ(player->focus.get(), logs);
    EXPECT_EQ(sounds("logs_settle").size(), 1u);
    run_to(felled_at + 2.0);
    EXPECT_LT(canopy->get_modulate().a, 1.0f);
    EXPECT_FLOAT_EQ(canopy->get_modulate().r, tint.r) << "the fade keeps the crown's tint";
    player->interact_with_focus();
    EXPECT_EQ(player->inventory->count(Items::WOOD), ChoppableTree::LOGS_WOOD);
    tree.advance(FRAME);
    auto* body = dynamic_cast<CollisionObject2D*>(logs->get_node_or_null("Body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->get_collision_layer(), 0u) << "taken logs stand in the way of nothing";
    run_to(felled_at + 2.45);
    EXPECT_EQ(all<FallingTree>().size(), 1u);
    run_to(felled_at + 2.52);
    EXPECT_TRUE(all<FallingTree>().empty());
}

// A replica lands at the same moment as the host's tree and shakes the view just as hard. Sounds,
// dust and leaves are left to the host's mirrored effects, so that a client does not get them
// twice.
TEST_F(ChoppableTreeTest, AReplicaFallsAndShakesTheViewButLeavesNoLogsNorSoundsNorDust) {
    ChoppableTree* t = plant(ChoppableTree::OAK, Vector2(200, 0));
    session->mirrored.clear();
    t->topple_replica(-1.0);
    EXPECT_TRUE(t->felled);
    EXPECT_FALSE(t->is_in_group("melee_targets"));
    tree.advance(FRAME);
    EXPECT_TRUE(all<ChoppableTree>().empty());
    EXPECT_TRUE(all<ResourcePile>().empty());
    ASSERT_EQ(all<FallingTree>().size(), 1u);
    EXPECT_TRUE(all<FallingTree>()[0]->replica);
    EXPECT_EQ(all<FallingTree>()[0]->get_side(), -1.0);
    run(0.9);
    EXPECT_DOUBLE_EQ(camera->get_trauma(), 0.0);
    run(0.05);
    EXPECT_NEAR(camera->get_trauma(), 0.5, 0.01);
    run(2.0);
    EXPECT_TRUE(all<FallingTree>().empty());
    EXPECT_TRUE(session->mirrored.empty()) << "a replica makes no sound, dust or leaves";
}

TEST_F(ChoppableTreeTest, ASwingThatFellsATreeAndWoundsACreatureFeelsLikeTheFelling) {
    hold(Items::WOOD_AXE);
    // Held by reference because the felled tree is freed while the swing's frames run, and the
    // check after the loop may find it gone.
    ObjectRef<ChoppableTree> t = plant(ChoppableTree::PINE, Vector2(40, 0));
    t->progress = 12;
    auto* creature = new NightmareSpider();
    creature->set_breed(NightmareSpider::WEAVER);
    creature->set_variant(NightmareSpider::NORMAL);
    creature->set_position(Vector2(30, 40));
    entities->add_child(creature);
    tree.advance(FRAME);
    const int64_t health = creature->health;
    ASSERT_TRUE(player->begin_swing(EAST * 40));
    for (int i = 0; i < 120 && player->weapon->get_elapsed() < player->weapon->get_timing().impact; ++i)
        tree.advance(FRAME);
    EXPECT_TRUE(!t || t->felled);
    EXPECT_LT(creature->health, health) << "the felled tree does not take the rest of the swing";
    EXPECT_GT(creature->health, 0);
    // A felling and a wound meet in one swing, and the felling's hold and shake win. The shake
    // comes from the player's swing: a tree struck directly, as in the test of the logs, leaves
    // the view still until its crown lands.
    EXPECT_DOUBLE_EQ(player->weapon->get_hitstop(), 0.1);
    EXPECT_NEAR(camera->get_trauma(), 0.5, 0.01);
}

// A chosen tree turns the shot towards its foot, not the point aimed at: (195, -120) in the near
// crown becomes (1, 0), and (310, 60) becomes (300, 150) normalized, about (0.89, 0.45). With no
// tree chosen the aim stays as it is. The expected directions take the player to stand at the
// origin.
TEST_F(ChoppableTreeTest, TheBowAimsAtTheTreeWhoseAimBoxItPointsInto) {
    const StringName bow = (*Items::WEAPONS.find(StringName("ranger")))[0];
    ASSERT_EQ(Items::tool(bow).style, StringName("bow"));
    hold(bow);
    ChoppableTree* near_tree = plant(ChoppableTree::PINE, Vector2(200, 0));
    ChoppableTree* far_tree = plant(ChoppableTree::OAK, Vector2(300, 150));
    tree.advance(FRAME);
    struct Row {
        const char* label;
        Vector2 aim;
        ChoppableTree* chosen;
    };
    const Row rows[] = {
        {"into the near crown", {195, -120}, near_tree},
        {"into the far crown", {310, 60}, far_tree},
        {"just off the line to the near tree", {400, 30}, near_tree},
        {"nowhere near a tree", {-300, -200}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const Vector2 got = player->assisted_direction(r.aim);
        const Vector2 want = r.chosen ? r.chosen->get_global_position().normalized() : r.aim.normalized();
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
    }
}

// The return value tells whether the arguments were accepted, not whether a tree fell: a side that
// is missing, not a number or not finite gives false, while a host that is no tree gives true and
// topples nothing.
TEST_F(ChoppableTreeTest, TheHostsFallReplayedOnAClientTopplesOnlyATreeAndOnlyFromAFiniteSide) {
    ChoppableTree* t = plant(ChoppableTree::PINE, Vector2(200, 0));
    for (double side : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(EffectReplay::replay(StringName("fell"), t, Array{side}));
        EXPECT_FALSE(t->felled);
    }
    EXPECT_FALSE(EffectReplay::replay(StringName("fell"), t, Array{}));
    EXPECT_FALSE(EffectReplay::replay(StringName("fell"), t, Array{Variant("left")}));
    // Played under the entities when the tree is not tracked here: nothing falls.
    EXPECT_TRUE(EffectReplay::replay(StringName("fell"), entities, Array{1.0}));
    EXPECT_FALSE(t->felled);
    EXPECT_TRUE(EffectReplay::replay(StringName("fell"), t, Array{-1.0}));
    EXPECT_TRUE(t->felled);
    tree.advance(FRAME);
    ASSERT_EQ(all<FallingTree>().size(), 1u);
    EXPECT_TRUE(all<FallingTree>()[0]->replica);
    EXPECT_EQ(all<FallingTree>()[0]->get_side(), -1.0);
    EXPECT_TRUE(all<ResourcePile>().empty());
}
