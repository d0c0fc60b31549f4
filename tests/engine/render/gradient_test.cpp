/*
 * Checks colour ramps and the textures baked from them. A gradient is sampled directly at offsets
 * inside and outside its stops, then handed to a one-row ramp texture and to a square radial dot
 * whose pixels are read back through their images. Refilling the dot shows that a changed fill
 * reaches both the pixels and the version number.
 */
#include "engine/render/gradient.h"

#include <gtest/gtest.h>

#include "engine/render/gradient_texture1d.h"
#include "engine/render/gradient_texture2d.h"

namespace {

void expect_color(Color got, Color want, float tol = 0.01f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

}  // namespace

TEST(Gradient, SamplesBetweenStopsAndHoldsPastTheEnds) {
    // Stops given out of order are kept in order of offset.
    Gradient g({{1.0f, Color(1, 0.55f, 0.2f, 0)}, {0.0f, Color(1, 0.97f, 0.75f, 1)}});
    g.add_point(0.5f, Color(0, 0, 0, 0.5f));
    struct Row {
        float at;
        Color want;
    };
    // At 0.25 the offset is halfway from the stop at 0 to the added one at 0.5, so red is (1 + 0)
    // / 2 = 0.5 and alpha is (1 + 0.5) / 2 = 0.75.
    const Row rows[] = {
        {-1.0f, Color(1, 0.97f, 0.75f, 1)},          {0.0f, Color(1, 0.97f, 0.75f, 1)},
        {0.25f, Color(0.5f, 0.485f, 0.375f, 0.75f)}, {0.5f, Color(0, 0, 0, 0.5f)},
        {0.75f, Color(0.5f, 0.275f, 0.1f, 0.25f)},   {2.0f, Color(1, 0.55f, 0.2f, 0)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at);
        expect_color(g.sample(r.at), r.want);
    }
    // With no stops a sample is opaque white.
    expect_color(Gradient().sample(0.3f), Color(1, 1, 1, 1));
    expect_color(Gradient({{0.4f, Color(0, 1, 0, 1)}}).sample(0.9f), Color(0, 1, 0, 1));
}

TEST(GradientTexture, RampsAndRadialDots) {
    auto g = std::make_shared<Gradient>(
        std::vector<Gradient::Stop>{{0.0f, Color(0, 0, 0, 1)}, {1.0f, Color(1, 1, 1, 1)}});
    GradientTexture1D ramp(g, 5);
    ASSERT_EQ(ramp.get_width(), 5);
    EXPECT_EQ(ramp.get_height(), 1);
    expect_color(ramp.get_image()->get_pixel(0, 0), Color(0, 0, 0, 1));
    // Five pixels span offsets 0 to 1 in steps of 1/4, so pixel 2 reads 0.5.
    expect_color(ramp.get_image()->get_pixel(2, 0), Color(0.5f, 0.5f, 0.5f, 1));
    expect_color(ramp.get_image()->get_pixel(4, 0), Color(1, 1, 1, 1));

    // The soft dot: opaque white in the middle, clear at the edge.
    auto soft = std::make_shared<Gradient>(std::vector<Gradient::Stop>{
        {0.0f, Color(1, 1, 1, 1)}, {0.45f, Color(1, 1, 1, 0.55f)}, {1.0f, Color(1, 1, 1, 0)}});
    auto dot = GradientTexture2D::radial(soft, 32);
    const Image& img = *dot->get_image();
    EXPECT_GT(img.get_pixel(15, 15).a, 0.9f);
    // The centre of 32 pixels lies between 15 and 16, so both are equally far from it.
    EXPECT_NEAR(img.get_pixel(16, 16).a, img.get_pixel(15, 15).a, 0.01f);
    EXPECT_LT(img.get_pixel(0, 15).a, 0.05f);
    // The corner is about 1.4 radii out, past the last stop, whose clear colour holds there.
    EXPECT_EQ(img.get_pixel(0, 0).a, 0.0f);
    // 0.45 of the radius out from the centre reads the middle stop.
    EXPECT_NEAR(img.get_pixel(16 + 7, 16).a, 0.55f, 0.06f);

    uint64_t before = dot->get_version();
    dot->set_fill(GradientTexture2D::FILL_LINEAR, Vector2(0, 0), Vector2(0, 1));
    EXPECT_NE(dot->get_version(), before);
    EXPECT_GT(dot->get_image()->get_pixel(5, 0).a, dot->get_image()->get_pixel(5, 31).a);
}
