/*
 * Checks what queries on the physics space report and when they notice a change. Tests place
 * bodies through the fixture, then ask by shape, point, ray or swept motion, often with no step in
 * between, because additions, moves and reshaping must show at once. Others use a probe node or a
 * zero-length advance to pin down the changes that must wait for the end of a step or frame.
 * Results are compared as ordered lists of colliders, so the order of joining is tested along with
 * the contents.
 */
#include "engine/physics/physics_space2d.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"

namespace {

class PhysicsSpace2DTest : public PhysicsFixture {
protected:
    // The default mask has all 32 bits set, so a query sees every layer unless the test narrows
    // it.
    PhysicsShapeQueryParameters2D circle_query(float radius, Vector2 at, uint32_t mask = 0xFFFFFFFFu) {
        PhysicsShapeQueryParameters2D q;
        q.shape = std::make_shared<CircleShape2D>(radius);
        q.transform = Transform2D(0.0, at);
        q.collision_mask = mask;
        return q;
    }
    // Keeps the order of the hits, so comparing with a list checks the order too.
    std::vector<Object*> colliders(const std::vector<PhysicsShapeResult2D>& hits) {
        std::vector<Object*> out;
        for (const auto& h : hits) out.push_back(h.collider);
        return out;
    }
};

}  // namespace

TEST_F(PhysicsSpace2DTest, ABodyAddedThisTickIsSeenByTheNextQueryAtOnce) {
    auto* probe = new TickProbe();
    root()->add_child(probe);
    StaticBody2D* built = nullptr;
    size_t seen_after_build = 0;
    // Starts at 99 so that the zero expected below can only come from the query inside the
    // callback.
    size_t seen_after_removal = 99;
    probe->on_tick = [&] {
        // Set on the first tick, this keeps later ticks from building a second wall.
        if (built) return;
        built = wall({100, 0}, {32, 8}, 8);
        auto q = circle_query(20, {100, 0}, 8);
        seen_after_build = space()->intersect_shape(q, 1).size();
        root()->remove_child(built);
        seen_after_removal = space()->intersect_shape(q, 1).size();
        // Put back so that the query after the tick shows that a removed body can join again.
        root()->add_child(built);
    };
    tick();
    EXPECT_EQ(seen_after_build, 1u);
    EXPECT_EQ(seen_after_removal, 0u);
    EXPECT_EQ(space()->intersect_shape(circle_query(20, {100, 0}), 1).size(), 1u);
}

TEST_F(PhysicsSpace2DTest, OverlapsComeInJoiningOrderWhereverTheBodiesStand) {
    // Joined right to left across grid cells; the answer still follows the order of joining.
    std::vector<Object*> joined;
    // Centres run 300, 200, 100, 0, -100, -200. The query circle at x = 50 has radius 300, and the
    // farthest centres are 250 away, well within 300 + 60, so all six overlap it.
    for (int i = 0; i < 6; ++i) joined.push_back(post({static_cast<float>(300 - i * 100), 0}, 60));
    auto q = circle_query(300, {50, 0});
    EXPECT_EQ(colliders(space()->intersect_shape(q)), joined);
    // The limit keeps the first two to join, at x = 300 and 200, though the posts at 100 and 0 are
    // nearer to the query's centre.
    EXPECT_EQ(colliders(space()->intersect_shape(q, 2)), (std::vector<Object*>{joined[0], joined[1]}));
    EXPECT_TRUE(space()->intersect_shape(q, 0).empty());
}

TEST_F(PhysicsSpace2DTest, MasksExclusionsAndKindsChooseWhatAQuerySees) {
    auto* tree_body = post({0, 0}, 10, 1);
    auto* fence = wall({0, 0}, {40, 8}, 8);
    auto* hurtbox = add<Area2D>(std::make_shared<CircleShape2D>(10), {0, 0}, 32, 0);
    auto* hidden = add<Area2D>(std::make_shared<CircleShape2D>(10), {0, 0}, 32, 0);
    // Same place, layer and shape as the hurtbox, so its absence from the results below can only
    // come from this flag.
    hidden->set_monitorable(false);
    auto q = circle_query(5, {0, 0});
    // The mask covers every layer, yet neither area appears: a query looks at bodies only until
    // areas are asked for.
    EXPECT_EQ(colliders(space()->intersect_shape(q)), (std::vector<Object*>{tree_body, fence}));
    q.collision_mask = 8;
    EXPECT_EQ(colliders(space()->intersect_shape(q)), (std::vector<Object*>{fence}));
    q.collision_mask = 1 | 8 | 32;
    q.collide_with_areas = true;
    // The fence's layer 8 is still in the mask, so the exclusion alone has to drop it.
    q.exclude = {fence->get_instance_id()};
    EXPECT_EQ(colliders(space()->intersect_shape(q)), (std::vector<Object*>{tree_body, hurtbox}));
    q.collide_with_bodies = false;
    EXPECT_EQ(colliders(space()->intersect_shape(q)), (std::vector<Object*>{hurtbox}));
}

TEST_F(PhysicsSpace2DTest, TouchingIsNotOverlappingUnlessTheMarginReaches) {
    // The centres are 20 apart and the radii add up to 10 + 10, so the circles meet exactly at x =
    // 10. The margin of 0.05 set below turns that contact into an overlap.
    post({20, 0}, 10);
    auto q = circle_query(10, {0, 0});
    EXPECT_TRUE(space()->intersect_shape(q).empty());
    q.margin = 0.05f;
    EXPECT_EQ(space()->intersect_shape(q).size(), 1u);
}

TEST_F(PhysicsSpace2DTest, RaysReportTheFirstHitWithItsNormal) {
    auto* near_rock = post({100, 0}, 10);
    wall({200, 0}, {20, 200});
    // Stands behind the ray's start, so a test along the endless line instead of the segment would
    // wrongly see it.
    post({-100, 0}, 10);
    PhysicsRayQueryParameters2D ray;
    ray.from = {0, 0};
    ray.to = {300, 0};
    auto hit = space()->intersect_ray(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near_rock);
    // The rock's near side is at 100 - 10 = 90, and the normal points back towards the start of
    // the ray.
    EXPECT_NEAR(hit->position.x, 90.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);

    ray.exclude = {near_rock->get_instance_id()};
    hit = space()->intersect_ray(ray);
    ASSERT_TRUE(hit);
    // With the rock excluded the wall is next, and its near face is at 200 - 20 / 2 = 190.
    EXPECT_NEAR(hit->position.x, 190.0f, 1e-4f);

    // A ray that starts inside a shape passes out through it.
    ray.from = {100, 0};
    // The rock can be hit again, so reaching 190 from its centre shows that the shape around the
    // start is skipped.
    ray.exclude.clear();
    hit = space()->intersect_ray(ray);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 190.0f, 1e-4f);

    // At y = 50 the ray clears the rock, whose radius is 10, and it ends at x = 150, short of the
    // wall's face at 190.
    ray.from = {0, 50};
    ray.to = {150, 50};
    EXPECT_FALSE(space()->intersect_ray(ray));
}

TEST_F(PhysicsSpace2DTest, PointsFindTheShapesHoldingThem) {
    auto* rock = post({0, 0}, 10);
    auto* fence = wall({5, 0}, {20, 4}, 8, 0.3);
    PhysicsPointQueryParameters2D p;
    p.position = {5, 0};
    EXPECT_EQ(colliders(space()->intersect_point(p)), (std::vector<Object*>{rock, fence}));
    // About 16.1 from the rock's centre, beyond its radius of 10, and about 10.3 from the turned
    // fence's long axis, beyond its half thickness of 2.
    p.position = {14, -8};
    EXPECT_TRUE(space()->intersect_point(p).empty());
}

TEST_F(PhysicsSpace2DTest, CastMotionGivesTheSafeAndUnsafeShares) {
    wall({100, 0}, {20, 100});
    PhysicsShapeQueryParameters2D q = circle_query(5, {0, 0});
    q.motion = {200, 0};
    auto f = space()->cast_motion(q);
    // The circle's front starts at x = 5 and the wall's face is at 90, so contact comes after 85
    // of the 200 units, a share of 0.425. The safe share must stop just short of that.
    EXPECT_NEAR(f.unsafe, 85.0f / 200.0f, 1e-5f);
    EXPECT_LT(f.safe, f.unsafe);
    EXPECT_GT(f.safe, f.unsafe - 0.001f);

    // Now the front gets only to x = 55, so the whole motion is free and both shares are exactly
    // 1.
    q.motion = {50, 0};
    f = space()->cast_motion(q);
    EXPECT_EQ(f.safe, 1.0f);
    EXPECT_EQ(f.unsafe, 1.0f);

    // Here the circle starts inside the wall, which spans 90 to 110, so no part of the motion is
    // free.
    q.transform = Transform2D(0.0, {95, 0});
    f = space()->cast_motion(q);
    EXPECT_EQ(f.safe, 0.0f);
    EXPECT_EQ(f.unsafe, 0.0f);
}

TEST_F(PhysicsSpace2DTest, MovedAndReshapedBodiesAreSeenAtOnce) {
    auto* rock = post({0, 0}, 10);
    auto q = circle_query(5, {100, 0});
    EXPECT_TRUE(space()->intersect_shape(q).empty());
    // No tick follows: setting the position must reach the space by itself.
    rock->set_position({100, 0});
    EXPECT_EQ(space()->intersect_shape(q).size(), 1u);

    auto* shape_node = static_cast<CollisionShape2D*>(rock->get_child(0));
    shape_node->set_disabled(true);
    EXPECT_TRUE(space()->intersect_shape(q).empty());
    shape_node->set_disabled(false);
    // The radius is changed on the shape resource, not on the node. The rock now ends at x = 101,
    // while the query circle begins at 105; with the old radius of 10 they would overlap.
    std::static_pointer_cast<CircleShape2D>(shape_node->get_shape())->set_radius(1);
    EXPECT_TRUE(space()->intersect_shape(circle_query(5, {110, 0})).empty());
    // The shape's offset within the body puts its centre at 100 + 10 = 110, right under the query.
    shape_node->set_position({10, 0});
    EXPECT_EQ(space()->intersect_shape(circle_query(5, {110, 0})).size(), 1u);
}

TEST_F(PhysicsSpace2DTest, AreasFollowTheBodyThatCarriesThemAndPlainParentsByTheStep) {
    auto* spider = walker({0, 0}, 8, 4, 1);
    auto* hurtbox = add<Area2D>(std::make_shared<CapsuleShape2D>(4, 20), {0, -10}, 32, 0, 0.0, spider);
    PhysicsPointQueryParameters2D p;
    p.collide_with_areas = true;
    p.collide_with_bodies = false;
    p.position = {500, -10};
    EXPECT_TRUE(space()->intersect_point(p).empty());
    // Nothing stands in the way, so the spider goes the full 500 and its child area must be found
    // at (500, -10) before any tick.
    spider->move_and_collide({500, 0});
    ASSERT_EQ(space()->intersect_point(p).size(), 1u);
    EXPECT_EQ(space()->intersect_point(p)[0].collider, hurtbox);

    auto* holder = new Node2D();
    root()->add_child(holder);
    auto* trigger = add<Area2D>(std::make_shared<CircleShape2D>(5), {0, 0}, 1, 0, 0.0, holder);
    // The holder is a plain node, not a body, so the area keeps its old place in the space until
    // the next step; hence the empty answer before the tick.
    holder->set_position({-300, 0});
    p.position = {-300, 0};
    EXPECT_TRUE(space()->intersect_point(p).empty());
    tick();
    ASSERT_EQ(space()->intersect_point(p).size(), 1u);
    EXPECT_EQ(space()->intersect_point(p)[0].collider, trigger);
}

TEST_F(PhysicsSpace2DTest, FarAndHugeBodiesAreStillFound) {
    // Both bodies reach past this rectangle: the rock lies wholly outside it, and the huge wall
    // spans -2000 to 2000 on each axis. The second query, at (-1900, 1900), is also outside the
    // rectangle but inside the wall.
    space()->configure_grid(Rect2(-512, -512, 1024, 1024), 32);
    auto* far_rock = post({5000, -7000}, 10);
    auto* huge = wall({0, 0}, {4000, 4000}, 2);
    EXPECT_EQ(colliders(space()->intersect_shape(circle_query(5, {5000, -7000}))),
              (std::vector<Object*>{far_rock}));
    EXPECT_EQ(colliders(space()->intersect_shape(circle_query(5, {-1900, 1900}))),
              (std::vector<Object*>{huge}));
}

TEST_F(PhysicsSpace2DTest, LayerChangeDeferredToTheEndOfThePhysicsStep) {
    auto* fence = wall({0, 0}, {32, 8}, 8);
    auto q = circle_query(5, {0, 0}, 8);
    auto* probe = new TickProbe();
    root()->add_child(probe);
    int ticks = 0;
    std::vector<size_t> seen;
    probe->on_tick = [&] {
        seen.push_back(space()->intersect_shape(q).size());
        if (ticks++ == 0) {
            // The step is still running, so the query right after this must find the fence as
            // before.
            fence->set_collision_layer_deferred(0);
            seen.push_back(space()->intersect_shape(q).size());
        }
    };
    tick(2);
    // The first tick records 1 before the request and 1 after it; the second tick finds the layer
    // cleared and records 0.
    EXPECT_EQ(seen, (std::vector<size_t>{1, 1, 0}));
    EXPECT_EQ(fence->get_collision_layer(), 0u);
}

TEST_F(PhysicsSpace2DTest, ALayerChangeAskedBetweenStepsWaitsForTheNextStep) {
    auto* fence = wall({0, 0}, {32, 8}, 8);
    fence->set_collision_mask_deferred(4);
    fence->set_collision_layer_deferred(16);
    // Advancing by zero time runs no physics step, so the requested layer must still be pending.
    tree.advance(0.0);
    EXPECT_EQ(fence->get_collision_layer(), 8u);
    tick();
    EXPECT_EQ(fence->get_collision_layer(), 16u);
    EXPECT_EQ(fence->get_collision_mask(), 4u);
    EXPECT_EQ(space()->intersect_shape(circle_query(5, {0, 0}, 16)).size(), 1u);
}

TEST_F(PhysicsSpace2DTest, RelayingTheGridKeepsEveryBody) {
    std::vector<Object*> joined;
    // Centres run from -1400 to 1400 in steps of 700, all within the reach of the 1800 query.
    for (int i = 0; i < 5; ++i) joined.push_back(post({static_cast<float>(i * 700 - 1400), 0}, 40));
    auto everything = circle_query(1800, {0, 0});
    EXPECT_EQ(colliders(space()->intersect_shape(everything)), joined);
    // The grid is laid out anew with bodies already in it; they must be carried over with their
    // joining order intact.
    space()->configure_grid(Rect2(-4096, -2688, 8192, 5376), 32);
    EXPECT_EQ(colliders(space()->intersect_shape(everything)), joined);
    // The point (700, 30) is 30 from the fourth post's centre, inside 40 + 5.
    EXPECT_EQ(colliders(space()->intersect_shape(circle_query(5, {700, 30}))),
              (std::vector<Object*>{joined[3]}));
}

TEST_F(PhysicsSpace2DTest, LayerChangeDeferredToTheEndOfTheFrame) {
    auto* spider = walker({0, 0}, 8, 4, 1);
    auto q = circle_query(5, {0, 0}, 4);
    spider->call_deferred([spider] { spider->set_collision_layer(0); });
    EXPECT_EQ(space()->intersect_shape(q).size(), 1u);
    // Unlike the deferred layer setters, call_deferred needs no physics step: a frame of zero
    // length is enough to run it.
    tree.advance(0.0);
    EXPECT_TRUE(space()->intersect_shape(q).empty());
}

TEST_F(PhysicsSpace2DTest, EachTreeHasItsOwnSpace) {
    post({0, 0}, 10);
    SceneTree other;
    EXPECT_NE(PhysicsSpace2D::of(&other), space());
    EXPECT_TRUE(PhysicsSpace2D::of(&other)->intersect_shape(circle_query(5, {0, 0})).empty());
    // Any node inside a tree leads to that tree's space, while a node in no tree gives null.
    EXPECT_EQ(PhysicsSpace2D::of(root()), space());
    Node loose;
    EXPECT_EQ(PhysicsSpace2D::of(&loose), nullptr);
}
