/*
 * Builds prop sprites and shadows through PropArt and checks them by where points of the picture
 * land in the world, not only by their raw scale and offset. Each case makes a sprite,
 * world_point_of refreshes its draw commands and maps a picture point through the drawn rectangle
 * and the global transform, and the result is compared with the asked foot and width. A span of
 * zero and the shared shadow texture are covered separately.
 */
#include "game/props/prop_art.h"

#include <gtest/gtest.h>

#include "engine/render/image_texture.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "tests/support/resource_root.h"
#include "tests/support/warning_capture.h"

namespace {

std::shared_ptr<ImageTexture> picture(int w, int h) {
    return ImageTexture::create_from_image(std::make_shared<Image>(w, h));
}

// Where a point of the picture lands in the world: through the drawn rectangle and every transform above.
Vector2 world_point_of(Sprite2D& s, Vector2 texture_point) {
    s.update_draw();
    const DrawCommand* drawn = nullptr;
    // If there are several texture rectangles, the last one drawn is kept.
    for (const DrawCommand& c : s.get_draw_commands())
        if (c.type == DrawCommand::TEXTURE_RECT) drawn = &c;
    // EXPECT_TRUE records the failure but carries on, so the return below is what keeps a null
    // command from being read.
    EXPECT_TRUE(drawn);
    if (!drawn) return Vector2();
    const Vector2 size = s.get_texture()->get_size();
    const Vector2 local = drawn->rect.position + texture_point * (drawn->rect.size / size);
    return s.get_global_transform().xform(local);
}

}  // namespace

TEST(PropArt, TheFootOfThePictureStandsOnThePropsOriginAtTheAskedWidth) {
    struct Row {
        int w, h;
        float width, span;
        Vector2 foot;
    };
    // The scale follows from width over span: the chest gets 46 / 112, about 0.41, so 112 picture
    // pixels cover 46 units.
    const Row rows[] = {
        {128, 128, 46, 112, Vector2(64, 116)},         // a chest
        {64, 96, 64, 0.88f * 64, Vector2(32, 62.4f)},  // a turret-like picture
        {512, 256, 22, 112, Vector2(300, 250)},        // a big picture with its object off-centre
        {40, 40, 40, 40, Vector2(20, 38)},             // width equal to span: the picture's own size
    };
    SceneTree tree;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.w << "x" << r.h);
        auto* prop = new Node2D();
        prop->set_position(Vector2(300, -120));
        tree.get_root()->add_child(prop);
        Sprite2D* s = PropArt::sprite(picture(r.w, r.h), r.width, r.span, r.foot);
        prop->add_child(s);
        EXPECT_FALSE(s->is_centered());
        EXPECT_EQ(s->get_texture_filter(), Texture2D::FILTER_LINEAR_MIPMAP);
        const Vector2 foot = world_point_of(*s, r.foot);
        EXPECT_NEAR(foot.x, 300, 1e-3);
        EXPECT_NEAR(foot.y, -120, 1e-3);
        // A span of the picture comes out at the asked width.
        const Vector2 a = world_point_of(*s, Vector2(0, 0));
        const Vector2 b = world_point_of(*s, Vector2(r.span, 0));
        EXPECT_NEAR(b.x - a.x, r.width, 1e-3);
        EXPECT_NEAR(s->get_scale().x, s->get_scale().y, 1e-6);
        prop->free();
    }
}

TEST(PropArt, SpanOfNothingDrawsThePictureAtItsOwnSizeAndSaysSo) {
    WarningCapture warnings;
    // A span of zero gives no usable ratio, so the scale stays at 1, yet the foot must still be
    // moved to the origin and exactly one warning logged.
    Sprite2D* s = PropArt::sprite(picture(32, 32), 20, 0, Vector2(16, 30));
    EXPECT_EQ(s->get_scale(), Vector2(1, 1));
    EXPECT_EQ(s->get_offset(), Vector2(-16, -30));
    EXPECT_EQ(warnings.lines().size(), 1u);
    s->free();
}

TEST(PropArt, ShadowIsTheSharedEllipseCentredAtTheAskedWidthAndAlpha) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    ASSERT_FALSE(PropArt::SHADOW()->is_placeholder());
    EXPECT_EQ(PropArt::SHADOW()->get_width(), 100);
    EXPECT_EQ(PropArt::SHADOW(), PropArt::SHADOW());
    struct Row {
        float width;
        float alpha;
    };
    for (const Row& r : {Row{100, 0.7f}, Row{54, 0.6f}, Row{30, 0.6f}}) {
        SCOPED_TRACE(r.width);
        // Alpha 0.7 goes through the call without an alpha, so the first row also pins the default
        // value.
        Sprite2D* s = r.alpha == 0.7f ? PropArt::shadow(r.width) : PropArt::shadow(r.width, r.alpha);
        EXPECT_EQ(s->get_texture(), PropArt::SHADOW());
        EXPECT_TRUE(s->is_centered());
        EXPECT_EQ(s->get_modulate(), Color(1, 1, 1, r.alpha));
        const Vector2 left = world_point_of(*s, Vector2(0, 0));
        const Vector2 right = world_point_of(*s, Vector2(100, 0));
        EXPECT_NEAR(right.x - left.x, r.width, 1e-3);
        // The sprite has no parent and sits at the origin, so its edges must mirror each other:
        // width 54 gives -27 and 27, which sum to zero.
        EXPECT_NEAR(left.x + right.x, 0, 1e-3);
        s->free();
    }
}
