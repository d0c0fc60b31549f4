/*
 * Tests the geometry beneath the physics: the signed distance between two convex shapes, and the
 * first touch when one shape moves toward another. Small helpers build a circle, capsule or box
 * and place its core with a transform. Two tables then run many shape pairs through separation and
 * cast, with expected values worked out from the sizes. The remaining tests cover coinciding
 * centres, an enlarged target and a mirrored shape.
 */
#include "engine/physics/collision_solver2d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/physics/capsule_shape2d.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"

namespace {

ConvexCore2D circle(float r, Vector2 at) {
    return CircleShape2D(r).get_core().transformed(Transform2D(0.0, at));
}
ConvexCore2D capsule(float r, float h, Vector2 at, double angle = 0.0) {
    return CapsuleShape2D(r, h).get_core().transformed(Transform2D(angle, at));
}
ConvexCore2D box(Vector2 size, Vector2 at, double angle = 0.0) {
    return RectangleShape2D(size).get_core().transformed(Transform2D(angle, at));
}

// Compares each coordinate by itself, so the tolerance is per axis and not for the distance
// between the points.
void expect_near(Vector2 got, Vector2 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

}  // namespace

TEST(CollisionSolver2D, SeparationOfShapePairs) {
    // Half the diagonal of a 20 by 20 box. Turned by 45 degrees, such a box has a corner this far
    // out on each axis.
    const float diag = static_cast<float>(std::sqrt(2.0) * 10.0);
    struct Row {
        const char* name;
        ConvexCore2D a;
        ConvexCore2D b;
        float distance;  // negative: overlap depth
        Vector2 normal;  // pushes a away from b
    };
    // Overlap depth is the way out, not the shared width: the circle at y = -8 is 2 px below the
    // box's top at -10, and needs 2 + 5 = 7 px to leave. Off the corner, the distance from (30,
    // 20) to (20, 10) is sqrt(200), less the radius of 2. A capsule's height includes its caps:
    // one of height 40 ends at y = 20, so a circle of radius 5 at y = 30 is 5 away.
    const Row rows[] = {
        {"circles apart", circle(5, {20, 0}), circle(10, {0, 0}), 5.0f, {1, 0}},
        {"circles overlapping", circle(5, {12, 0}), circle(10, {0, 0}), -3.0f, {1, 0}},
        {"circles touching", circle(5, {0, 15}), circle(10, {0, 0}), 0.0f, {0, 1}},
        {"circle beside box", circle(5, {0, -20}), box({40, 20}, {0, 0}), 5.0f, {0, -1}},
        {"circle in box", circle(5, {0, -8}), box({40, 20}, {0, 0}), -7.0f, {0, -1}},
        {"circle off box corner",
         circle(2, {30, 20}),
         box({40, 20}, {0, 0}),
         std::sqrt(200.0f) - 2,
         {0.70710677f, 0.70710677f}},
        {"circle off rotated box corner",
         circle(1, {diag + 3, 0}),
         box({20, 20}, {0, 0}, Math::PI / 4),
         2.0f,
         {1, 0}},
        {"circle over rotated box side",
         circle(1, {8, 8}),
         box({20, 20}, {0, 0}, Math::PI / 4),
         std::sqrt(128.0f) - 10 - 1,
         {0.70710677f, 0.70710677f}},
        {"capsule side to circle", circle(5, {20, 0}), capsule(5, 40, {0, 0}), 10.0f, {1, 0}},
        {"capsule end to circle", circle(5, {0, 30}), capsule(5, 40, {0, 0}), 5.0f, {0, 1}},
        {"capsule lying over box",
         capsule(5, 40, {0, -16}, Math::PI / 2),
         box({40, 20}, {0, 0}),
         1.0f,
         {0, -1}},
        {"capsule crossing box edge",
         capsule(5, 40, {0, -12}, Math::PI / 2),
         box({40, 20}, {0, 0}),
         -3.0f,
         {0, -1}},
        {"boxes side by side", box({10, 10}, {12, 0}), box({10, 10}, {0, 0}), 2.0f, {1, 0}},
        {"boxes overlapping", box({10, 10}, {0, 8}), box({10, 10}, {0, 0}), -2.0f, {0, 1}},
        {"rotated box corner into box",
         box({10, 10}, {0, -5 - std::sqrt(50.0f) + 1}, Math::PI / 4),
         box({20, 10}, {0, 0}),
         -1.0f,
         {0, -1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto s = CollisionSolver2D::separation(r.a, r.b);
        EXPECT_NEAR(s.distance, r.distance, 1e-3f);
        expect_near(s.normal, r.normal, 1e-3f);
    }
}

TEST(CollisionSolver2D, ConcentricShapesStillGetAUnitNormal) {
    // With equal centres no direction is better than another, so only the length of the normal is
    // checked. The depth is the sum of both radii, 5 + 5 = 10.
    auto s = CollisionSolver2D::separation(circle(5, {3, 3}), circle(5, {3, 3}));
    EXPECT_FLOAT_EQ(s.distance, -10.0f);
    EXPECT_NEAR(s.normal.length(), 1.0f, 1e-6f);
}

TEST(CollisionSolver2D, CastsFindTheFirstTouchAndItsNormal) {
    // The fraction and normal have a meaning only in rows that expect a hit; the others fill them
    // with zeros.
    struct Row {
        const char* name;
        ConvexCore2D a;
        Vector2 motion;
        ConvexCore2D b;
        CollisionSolver2D::CastResult result;
        float fraction;
        Vector2 normal;
    };
    // A circle of radius 0 serves as a ray, and fractions are parts of the motion: from x = -50 to
    // the face at -10 is 40 of 100, or 0.4, and a radius of 5 makes it 0.35. The grazing circle
    // passes 3 px beyond the corner's y, so it touches when its centre is 4 px before the corner,
    // by the 3-4-5 triangle. It has then gone 50 - 10 - 4 = 36 px, and the normal is (-4/5, 3/5).
    const Row rows[] = {
        {"ray onto box face",
         circle(0, {-50, 0}),
         {100, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         0.4f,
         {-1, 0}},
        {"ray onto circle",
         circle(0, {0, -50}),
         {0, 100},
         circle(10, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         0.4f,
         {0, -1}},
        {"ray onto capsule cap",
         circle(0, {0, 60}),
         {0, -100},
         capsule(5, 40, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         0.4f,
         {0, 1}},
        {"ray onto rotated box side",
         circle(0, {-50, -2}),
         {100, 0},
         box({20, 20}, {0, 0}, Math::PI / 4),
         CollisionSolver2D::CAST_HIT,
         (50 - (std::sqrt(200.0f) - 2)) / 100,
         {-0.70710677f, -0.70710677f}},
        {"ray passing by",
         circle(0, {-50, 20}),
         {100, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_MISS,
         0,
         {}},
        {"ray too short",
         circle(0, {-50, 0}),
         {30, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_MISS,
         0,
         {}},
        {"circle onto box",
         circle(5, {-50, 0}),
         {100, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         0.35f,
         {-1, 0}},
        {"circle grazing box corner",
         circle(5, {-50, 13}),
         {100, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         (50 - 10 - 4) / 100.0f,
         {-0.8f, 0.6f}},
        {"circle onto circle",
         circle(5, {0, -50}),
         {0, 100},
         circle(5, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         0.4f,
         {0, -1}},
        {"box onto box",
         box({10, 10}, {-50, 0}),
         {100, 0},
         box({10, 10}, {0, 0}),
         CollisionSolver2D::CAST_HIT,
         0.4f,
         {-1, 0}},
        {"capsule onto rotated box",
         capsule(5, 30, {0, -60}),
         {0, 100},
         box({20, 20}, {0, 0}, Math::PI / 4),
         CollisionSolver2D::CAST_HIT,
         (60 - 10 - 5 - std::sqrt(200.0f)) / 100,
         {0, -1}},
        {"circle starting inside",
         circle(5, {0, 0}),
         {100, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_START_INSIDE,
         0,
         {}},
        {"moving away",
         circle(5, {-20, 0}),
         {-100, 0},
         box({20, 20}, {0, 0}),
         CollisionSolver2D::CAST_MISS,
         0,
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        float t = -1;
        Vector2 n;
        auto got = CollisionSolver2D::cast(r.a, r.motion, r.b, 0.0f, t, n);
        // This has to be an assert: after a wrong result the comparisons below would read a
        // fraction and normal that do not belong to the row.
        ASSERT_EQ(got, r.result);
        if (got != CollisionSolver2D::CAST_HIT) continue;
        EXPECT_NEAR(t, r.fraction, 1e-4f);
        expect_near(n, r.normal, 1e-3f);
    }
}

TEST(CollisionSolver2D, GrowingTheTargetMovesTheTouchEarlier) {
    float t;
    Vector2 n;
    // The same cast as the table's circle onto box, with the target grown by 5. The path shortens
    // from 35 to 30 px, so the fraction drops from 0.35 to 0.30.
    ASSERT_EQ(CollisionSolver2D::cast(circle(5, {-50, 0}), {100, 0}, box({20, 20}, {0, 0}), 5.0f, t, n),
              CollisionSolver2D::CAST_HIT);
    EXPECT_NEAR(t, 0.30f, 1e-5f);
}

TEST(CollisionSolver2D, MirroredShapesKeepTheirOutsideOut) {
    // Negating x reverses the order in which a polygon's corners run round it, and with it the
    // side that edge normals derived from that order would face. The box is symmetric, so its
    // outline stays the same.
    Transform2D mirror(Vector2(-1, 0), Vector2(0, 1), Vector2(0, 0));
    ConvexCore2D b = RectangleShape2D(Vector2(20, 20)).get_core().transformed(mirror);
    auto s = CollisionSolver2D::separation(circle(1, {0, -20}), b);
    // The circle's centre is 20 above the box's centre, less the half height of 10 and the radius
    // of 1. Normals turned inward would not give this distance and direction.
    EXPECT_NEAR(s.distance, 9.0f, 1e-5f);
    expect_near(s.normal, {0, -1});
}
