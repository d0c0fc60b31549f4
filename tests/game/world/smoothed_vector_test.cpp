#include "game/world/smoothed_vector.h"

#include <gtest/gtest.h>

namespace {

struct StepRow {
    float value;
    float velocity;
    float target;
    double smooth_time;
    double delta;
    double new_value;
    double new_velocity;
};

}  // namespace

// One step of the spring on one axis; the other axis carries the same row mirrored, so the two must not
// mix. A smoothing time of zero is kept from dividing by zero and lands almost exactly on the target.
TEST(SmoothedVector, StepsLikeTheDampedSpringOnEachAxis) {
    const StepRow rows[] = {
        {6, 0, 0, 0.09, 1.0 / 60, 5.67773, -34.10048}, {0, 0, 40, 0.4, 1.0 / 60, 0.12769, 15.33550},
        {10, 5, -3, 0.25, 0.1, 7.72942, -36.90203},    {3, -2, 3, 0.0, 1.0 / 60, 3.0, 0.00008},
        {1, 0, 0, 2.0, 1.0 / 30, 0.99948, -0.03224},   {5, 0, 5, 0.4, 1.0 / 60, 5.0, 0.0},
    };
    for (const StepRow& r : rows) {
        SCOPED_TRACE(testing::Message() << r.value << " -> " << r.target << " over " << r.smooth_time);
        SmoothedVector s{Vector2(r.value, -r.value), Vector2(r.velocity, -r.velocity)};
        Vector2 out = s.step(Vector2(r.target, -r.target), r.smooth_time, r.delta);
        EXPECT_NEAR(out.x, r.new_value, 1e-4);
        EXPECT_NEAR(out.y, -r.new_value, 1e-4);
        EXPECT_NEAR(s.velocity.x, r.new_velocity, 1e-3);
        EXPECT_NEAR(s.velocity.y, -r.new_velocity, 1e-3);
        EXPECT_EQ(out.x, s.value.x);
    }
}

// Released from a jump, the spring closes about two thirds of it in 0.1 s and about 94 % in 0.2 s at a
// smoothing time of 0.09 s, without ever passing the target.
TEST(SmoothedVector, SpringsBackWithoutOvershoot) {
    SmoothedVector s{Vector2(6, 0), Vector2()};
    for (int frame = 1; frame <= 12; ++frame) {
        s.step(Vector2(), 0.09, 1.0 / 60);
        EXPECT_GT(s.value.x, 0.0f) << frame;
        if (frame == 6) {
            EXPECT_NEAR(1.0 - s.value.x / 6.0, 0.65, 0.01);
        } else if (frame == 12) {
            EXPECT_NEAR(1.0 - s.value.x / 6.0, 0.94, 0.01);
        }
    }
}
