/*
 * Checks how a camera maps between world and screen and which camera a viewport uses. The mapping
 * is tried in both directions on the camera itself, and then through the transforms the renderer
 * collects, where the kind of canvas layer decides whether the camera applies. The cameras are put
 * in the tree before they are queried, since the first one becomes current there.
 */
#include "engine/scene/camera2d.h"

#include <gtest/gtest.h>

#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"

namespace {

void expect_near(Vector2 a, Vector2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

TEST(Camera2D, ScreenAndWorldRoundTripAtEveryZoom) {
    struct Row {
        float zoom;
        Vector2 screen;
        Vector2 world;
    };
    // Viewport 1280 x 720, camera at (1000, 500) with offset (0, -24): the screen centre looks at (1000,
    // 476).
    const Row rows[] = {
        {1.0f, Vector2(640, 360), Vector2(1000, 476)},
        {2.0f, Vector2(640, 360), Vector2(1000, 476)},
        {2.0f, Vector2(0, 0), Vector2(1000 - 320, 476 - 180)},
        {0.5f, Vector2(0, 0), Vector2(1000 - 1280, 476 - 720)},
        {0.5f, Vector2(1280, 720), Vector2(1000 + 1280, 476 + 720)},
    };
    SceneTree tree;
    auto* cam = new Camera2D();
    cam->set_position(Vector2(1000, 500));
    cam->set_offset(Vector2(0, -24));
    tree.get_root()->add_child(cam);
    ASSERT_TRUE(cam->is_current());
    Viewport* vp = tree.get_root_viewport();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.zoom);
        cam->set_zoom(Vector2(r.zoom, r.zoom));
        // The world point is the looked-at point plus (screen - (640, 360)) / zoom. At zoom 2 the
        // corner (0, 0) gives 1000 - 320 = 680 and 476 - 180 = 296. The centre reads the same at
        // zoom 1 and 2, so the offset is in world units. No frame passes after set_zoom, so the
        // new zoom must count at once.
        expect_near(cam->screen_to_world(r.screen), r.world);
        expect_near(cam->world_to_screen(r.world), r.screen);
        expect_near(vp->screen_to_world(r.screen), r.world);
        Rect2 seen = cam->get_visible_world_rect();
        expect_near(seen.size, Vector2(1280 / r.zoom, 720 / r.zoom));
        expect_near(seen.get_center(), Vector2(1000, 476));
    }
}

TEST(Camera2D, FirstCameraIsCurrentUntilAnotherIsMadeCurrent) {
    SceneTree tree;
    auto* a = new Camera2D();
    auto* b = new Camera2D();
    tree.get_root()->add_child(a);
    tree.get_root()->add_child(b);
    Viewport* vp = tree.get_root_viewport();
    EXPECT_EQ(vp->get_camera_2d(), a);
    b->make_current();
    EXPECT_EQ(vp->get_camera_2d(), b);
    EXPECT_FALSE(a->is_current());
    b->free();
    // The freed camera leaves the viewport with none: the first one does not take over, and the
    // canvas transform falls back to identity.
    EXPECT_EQ(vp->get_camera_2d(), nullptr);
    EXPECT_EQ(vp->get_canvas_transform(), Transform2D());
}

TEST(Camera2D, WorldMovesWithCameraButAFixedLayerStaysPut) {
    SceneTree tree;
    auto* cam = new Camera2D();
    cam->set_position(Vector2(100, 0));
    cam->set_zoom(Vector2(2, 2));
    tree.get_root()->add_child(cam);
    auto* world = new Node2D();
    tree.get_root()->add_child(world);
    auto* hud_layer = new CanvasLayer();
    tree.get_root()->add_child(hud_layer);
    auto* hud = new Node2D();
    hud->set_position(Vector2(10, 10));
    hud_layer->add_child(hud);
    auto* follow_layer = new CanvasLayer();
    follow_layer->set_follow_viewport(true);
    tree.get_root()->add_child(follow_layer);
    auto* follower = new Node2D();
    follow_layer->add_child(follower);

    CanvasRenderer r(&tree);
    r.collect();
    // Items that draw nothing are still listed with their transform, so plain nodes can serve as
    // probes. The value (-1, -1) stands for an item not found and equals none of the expected
    // positions.
    auto screen_of = [&](CanvasItem* item) {
        for (const auto& d : r.get_draw_order())
            if (d.item == item) return d.transform.origin;
        return Vector2(-1, -1);
    };
    // The node sits at the world origin: (0 - 100) * 2 + 640 = 440 across, and 360 down.
    expect_near(screen_of(world), Vector2(640 - 200, 360));
    expect_near(screen_of(hud), Vector2(10, 10));
    expect_near(screen_of(follower), Vector2(640 - 200, 360));
    // The item's own answer must agree with what the renderer used for it.
    expect_near(hud->get_global_transform_with_canvas().origin, Vector2(10, 10));
}
