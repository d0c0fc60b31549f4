#include "engine/scene/sprite2d.h"

#include <gtest/gtest.h>

#include "engine/render/image_texture.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"

TEST(Sprite2D, FrameGridRegionOffsetAndFlip) {
    auto sheet = ImageTexture::create_from_image(std::make_shared<Image>(1024, 512));
    struct Row {
        bool region;
        int hframes, vframes, frame;
        bool centered, flip_h;
        Rect2 want_dst;
        Rect2 want_src;
    };
    const Row rows[] = {
        {false, 1, 1, 0, true, false, Rect2(-512, -256, 1024, 512), Rect2(0, 0, 1024, 512)},
        // A 4 x 2 grid of 256-px cells: frame 5 is column 1 of row 1.
        {false, 4, 2, 5, true, false, Rect2(-128, -128, 256, 256), Rect2(256, 256, 256, 256)},
        {false, 4, 2, 5, false, true, Rect2(0, 0, -256, 256), Rect2(256, 256, 256, 256)},
        // Frames inside a region.
        {true, 2, 1, 1, false, false, Rect2(0, 0, 128, 256), Rect2(640, 0, 128, 256)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frame);
        Sprite2D s;
        s.set_texture(sheet);
        s.set_region_enabled(r.region);
        s.set_region_rect(Rect2(512, 0, 256, 256));
        s.set_hframes(r.hframes);
        s.set_vframes(r.vframes);
        s.set_frame(r.frame);
        s.set_centered(r.centered);
        s.set_flip_h(r.flip_h);
        s.update_draw();
        ASSERT_EQ(s.get_draw_commands().size(), 1u);
        EXPECT_EQ(s.get_draw_commands()[0].rect, r.want_dst);
        EXPECT_EQ(s.get_draw_commands()[0].src_rect, r.want_src);
    }
    Sprite2D s;
    s.set_hframes(3);
    s.set_frame(7);
    EXPECT_EQ(s.get_frame(), 2);  // clamped to the grid
}

// A body moved only on physics ticks is drawn between its last two tick positions.
TEST(Sprite2D, DrawnTransformIsInterpolatedBetweenTicks) {
    class Walker : public Sprite2D {
    public:
        void _physics_process(double) override { translate(Vector2(6, 0)); }
    };
    SceneTree tree;
    auto* w = new Walker();
    w->set_texture(ImageTexture::create_from_image(std::make_shared<Image>(4, 4)));
    tree.get_root()->add_child(w);
    tree.advance(SceneTree::PHYSICS_STEP);        // one tick: 0 -> 6
    tree.advance(SceneTree::PHYSICS_STEP * 1.5);  // one more tick (6 -> 12) and half of the next
    CanvasRenderer r(&tree);
    r.collect();
    ASSERT_EQ(r.get_draw_order().size(), 1u);
    EXPECT_EQ(w->get_position().x, 12.0f);
    EXPECT_NEAR(r.get_draw_order()[0].transform.origin.x, 9.0f, 1e-3f);
}
