/*
 * Tests the motion of character bodies against walls: single moves with move_and_collide, probes
 * with test_move, and sliding with move_and_slide, which Mover calls on every physics tick. Most
 * tests place a wall, give a body a motion or velocity, and compare the resulting position with
 * one worked out from the sizes, less the safe margin. The later tests cover repeatability, input
 * that is not finite, and drawing between ticks.
 */
#include "engine/physics/character_body2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/engine/physics/physics_fixture.h"

namespace {

using CharacterBody2DTest = PhysicsFixture;

// Moves the body in its physics processing, as the game's actors do.
class Mover : public CharacterBody2D {
public:
    void _physics_process(double) override { move_and_slide(); }
};

}  // namespace

TEST_F(CharacterBody2DTest, MoveAndCollideStopsAMarginShortOfTheWall) {
    // The near face is at 100 - 20 / 2 = 90, so a circle of radius 10 touches it with its centre
    // at 80. The contact point lies on the face, at 90.
    auto* w = wall({100, 0}, {20, 200});
    auto* body = walker({0, 0}, 10);
    auto hit = body->move_and_collide({200, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->get_collider(), w);
    EXPECT_NEAR(hit->get_normal().x, -1.0f, 1e-6f);
    EXPECT_NEAR(body->get_position().x, 80.0f - CharacterBody2D::DEFAULT_SAFE_MARGIN, 1e-4f);
    EXPECT_NEAR(hit->get_position().x, 90.0f, 1e-4f);
    // Travel and remainder together make up the whole requested motion, however early the hit
    // came.
    EXPECT_NEAR((hit->get_travel() + hit->get_remainder()).x, 200.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hit->get_depth(), 0.0f);

    // A test-only move reports the same without moving.
    Vector2 before = body->get_position();
    EXPECT_TRUE(body->move_and_collide({5, 0}, true));
    EXPECT_EQ(body->get_position(), before);
    // Resting a margin away from the wall does not block a move away from it.
    EXPECT_FALSE(body->move_and_collide({-5, 0}));
}

TEST_F(CharacterBody2DTest, SlidesAlongAWallAndKeepsTheSidewaysVelocity) {
    // The wall's top is at 50 - 10 = 40, so the circle's centre stops just above 30. At 240 px per
    // second it falls 4 px per tick and gets there in the eighth tick; the remaining ticks only
    // slide.
    auto* w = wall({0, 50}, {1000, 20});
    auto* body = add<Mover>(std::make_shared<CircleShape2D>(10), {0, 0}, 2, 1);
    body->velocity = {120, 240};
    tick(30);
    EXPECT_NEAR(body->get_position().y, 30.0f, CharacterBody2D::DEFAULT_SAFE_MARGIN + 1e-3f);
    // Together with the check above, this requires the body to stop short of contact but by no
    // more than about the margin.
    EXPECT_LT(body->get_position().y, 30.0f);
    EXPECT_NEAR(body->get_position().x, 120.0f * 30 / 60, 1e-2f);
    EXPECT_NEAR(body->velocity.x, 120.0f, 1e-4f);
    // move_and_slide writes the velocity back without the part that points into the wall.
    EXPECT_NEAR(body->velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(body->get_real_velocity().x, 120.0f, 1e-2f);
    EXPECT_NEAR(body->get_real_velocity().y, 0.0f, 1e-2f);

    // The tick that met the wall reports it with the collider and the normal.
    body->velocity = {0, 60};
    tick();
    ASSERT_EQ(body->get_slide_collision_count(), 1);
    EXPECT_EQ(body->get_slide_collision(0).get_collider(), w);
    EXPECT_NEAR(body->get_slide_collision(0).get_normal().y, -1.0f, 1e-6f);
    EXPECT_EQ(body->get_last_slide_collision()->get_collider_id(), w->get_instance_id());
}

TEST_F(CharacterBody2DTest, ComesToRestInACorner) {
    // The two faces are at y = 40 and x = 40, so the centre comes to rest just short of 30 on both
    // axes. Each wall takes away one part of the velocity, which leaves none.
    wall({0, 50}, {200, 20});
    wall({50, 0}, {20, 200});
    auto* body = add<Mover>(std::make_shared<CircleShape2D>(10), {0, 0}, 2, 1);
    body->velocity = {300, 200};
    tick(30);
    EXPECT_NEAR(body->get_position().x, 30.0f, 0.1f);
    EXPECT_NEAR(body->get_position().y, 30.0f, 0.1f);
    EXPECT_LT(body->get_position().x, 30.0f);
    EXPECT_LT(body->get_position().y, 30.0f);
    EXPECT_TRUE(body->velocity.is_zero_approx());
    EXPECT_TRUE(body->get_real_velocity().is_zero_approx());
}

TEST_F(CharacterBody2DTest, ACapsuleSlidesAlongARotatedWallWithoutSinkingIn) {
    wall({0, 40}, {400, 20}, 1, 0.25);
    post({60, -10}, 6);
    auto* body = add<Mover>(std::make_shared<CapsuleShape2D>(6, 24), {0, 0}, 2, 1);
    body->velocity = {200, 200};
    tick(60);
    // Whatever the path, it never ends up inside anything.
    PhysicsShapeQueryParameters2D q;
    q.shape = std::make_shared<CapsuleShape2D>(6, 24);
    q.transform = body->get_global_transform();
    // The body itself is on layer 2, so with this mask the query cannot find it, only the
    // obstacles.
    q.collision_mask = 1;
    EXPECT_TRUE(space()->intersect_shape(q).empty());
    // Passing x = 60 shows that the body kept sliding and did not get stuck on the way.
    EXPECT_GT(body->get_position().x, 60.0f);
}

TEST_F(CharacterBody2DTest, TestMoveCountsAnOverlapAtTheStartAsAContact) {
    auto* w = wall({0, 20}, {200, 20});
    // The wall's top is at y = 10 and the circle reaches down to 12, which gives the overlap of 2.
    auto* body = walker({0, 0}, 12);
    KinematicCollision2D probe;
    // Standing 2 px inside the wall and moving along it.
    ASSERT_TRUE(body->test_move(body->get_global_transform(), {5, 0}, &probe));
    EXPECT_EQ(probe.get_collider(), w);
    EXPECT_NEAR(probe.get_normal().y, -1.0f, 1e-6f);
    EXPECT_NEAR(probe.get_depth(), 2.0f, 1e-4f);
    EXPECT_EQ(body->get_position(), Vector2(0, 0));

    // Clear of it, the same motion meets nothing; toward it, it meets the wall.
    Transform2D clear(0.0, {0, -5});
    // From y = -5 the circle reaches down to 7, which leaves 3 px of room: sideways motion is
    // free, but 10 px downward is not.
    EXPECT_FALSE(body->test_move(clear, {5, 0}, &probe));
    ASSERT_TRUE(body->test_move(clear, {0, 10}, &probe));
    EXPECT_NEAR(probe.get_normal().y, -1.0f, 1e-6f);
}

TEST_F(CharacterBody2DTest, PushedOutOfAnOverlapByTheNextMove) {
    wall({0, 20}, {200, 20});
    auto* body = add<Mover>(std::make_shared<CircleShape2D>(12), {0, 0}, 2, 1);
    body->velocity = {0, 0};
    tick();
    // Even with no velocity the move resolves the overlap: the centre goes to 10 - 12 = -2, and a
    // margin further. The push counts as a slide collision.
    EXPECT_NEAR(body->get_position().y, -2.0f - CharacterBody2D::DEFAULT_SAFE_MARGIN, 1e-4f);
    EXPECT_EQ(body->get_slide_collision_count(), 1);
}

TEST_F(CharacterBody2DTest, MasksChooseWhatStopsTheBody) {
    wall({50, 0}, {10, 100}, 8);
    auto* body = walker({0, 0}, 5, 2, 1);
    EXPECT_FALSE(body->move_and_collide({100, 0}));
    body->set_position({0, 0});
    // Layer numbers start at 1, so number 4 is the bit 1 << 3 = 8, the wall's layer. The position
    // was reset because the unhindered move had carried the body past the wall.
    body->set_collision_mask_value(4, true);
    EXPECT_EQ(body->get_collision_mask(), 1u | 8u);
    EXPECT_TRUE(body->move_and_collide({100, 0}));
}

TEST_F(CharacterBody2DTest, TheSameScriptedRunGivesBitIdenticalPositions) {
    // Each call builds its own tree, so the second run cannot inherit any state from the first.
    auto once = [] {
        SceneTree t;
        auto place = [&](CollisionObject2D* o, Shape2DRef s, Vector2 at, double angle) {
            o->set_position(at);
            o->set_rotation(angle);
            auto* cs = new CollisionShape2D();
            cs->set_shape(std::move(s));
            o->add_child(cs);
            t.get_root()->add_child(o);
        };
        // The remainders scatter the obstacles without a random source: i = 11 gives x = 407 % 400
        // - 200 = -193. Every third one is a rotated rectangle and the others are circles.
        for (int i = 0; i < 40; ++i) {
            float x = static_cast<float>((i * 37) % 400 - 200);
            float y = static_cast<float>((i * 91) % 300 - 150);
            if (i % 3 == 0)
                place(new StaticBody2D(), std::make_shared<RectangleShape2D>(Vector2(30, 12)), {x, y},
                      i * 0.4);
            else
                place(new StaticBody2D(), std::make_shared<CircleShape2D>(6.0f + i % 5), {x, y}, 0.0);
        }
        std::vector<Mover*> movers;
        for (int i = 0; i < 12; ++i) {
            auto* m = new Mover();
            // Movers are on layer 2 and look only for layer 1, so they collide with the obstacles
            // but not with each other.
            m->set_collision_layer(2);
            m->set_collision_mask(1);
            Shape2DRef s = i % 2 ? Shape2DRef(std::make_shared<CircleShape2D>(7))
                                 : Shape2DRef(std::make_shared<CapsuleShape2D>(5, 18));
            place(m, s, {static_cast<float>(i * 20 - 120), 180}, 0.0);
            movers.push_back(m);
        }
        std::vector<Vector2> trace;
        for (int step = 0; step < 240; ++step) {
            for (size_t i = 0; i < movers.size(); ++i) {
                double a = step * 0.05 + static_cast<double>(i);
                // The velocity is set anew on each step because sliding changes it. The constant
                // -60 carries the movers from their start at y = 180 up into the obstacles.
                movers[i]->velocity = Vector2::from_angle(a) * 150.0f + Vector2(0, -60);
            }
            t.advance(SceneTree::PHYSICS_STEP);
            for (Mover* m : movers) trace.push_back(m->get_position());
        }
        return trace;
    };
    std::vector<Vector2> a = once();
    std::vector<Vector2> b = once();
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than comparing values: 0.0 and -0.0 are equal as floats but
    // would fail here.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector2)), 0);
}

TEST_F(CharacterBody2DTest, MotionThatIsNotANumberLeavesTheBodyInPlace) {
    wall({100, 0}, {20, 200});
    auto* body = add<Mover>(std::make_shared<CircleShape2D>(10), {0, 0}, 2, 1);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const Vector2 rows[] = {{nan, 0}, {0, nan}, {inf, 0}, {-inf, inf}};
    // Each row has at least one part that is not finite. The body must stay put both in its own
    // tick and in a direct move, and the direct move reports no collision.
    for (Vector2 v : rows) {
        SCOPED_TRACE(testing::Message() << v.x << "," << v.y);
        body->velocity = v;
        tick();
        EXPECT_EQ(body->get_position(), Vector2(0, 0));
        EXPECT_FALSE(body->move_and_collide(v));
        EXPECT_EQ(body->get_position(), Vector2(0, 0));
    }
    PhysicsShapeQueryParameters2D q;
    // With a finite place near the origin this circle would cover the wall, so the empty result
    // comes from the bad transform.
    q.shape = std::make_shared<CircleShape2D>(500);
    q.transform = Transform2D(0.0, {nan, 0});
    q.motion = {100, 0};
    EXPECT_TRUE(space()->intersect_shape(q).empty());
    // An unsafe fraction of 1 means that the cast met nothing along its whole motion.
    EXPECT_EQ(space()->cast_motion(q).unsafe, 1.0f);
    PhysicsRayQueryParameters2D ray;
    ray.to = {inf, 0};
    EXPECT_FALSE(space()->intersect_ray(ray));
}

TEST_F(CharacterBody2DTest, BodiesMovedOnTicksAreStillDrawnBetweenThem) {
    auto* body = add<Mover>(std::make_shared<CircleShape2D>(10), {0, 0}, 2, 1);
    body->velocity = {60, 0};
    tick();
    // Half a tick later the drawn place is halfway along the tick's move.
    tree.advance(SceneTree::PHYSICS_STEP * 0.5);
    // At 60 px per second one tick moves the body from 0 to 1, so half a tick later it is drawn at
    // 0.5 while its real position is already 1.
    EXPECT_NEAR(body->get_interpolated_transform().origin.x, 0.5f, 1e-3f);
    EXPECT_NEAR(body->get_position().x, 1.0f, 1e-4f);
}
