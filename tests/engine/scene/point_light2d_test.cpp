/*
 * Builds a small lit scene and checks what the canvas renderer collects from it before anything is
 * drawn. Lights, tint and occluders are gathered into one lighting record for their layer, while
 * the sprites become batches that refer to such a record by index, or carry -1 when no lighting
 * applies. The scene holds one layer with lighting and one without, and mixes light masks with
 * unshaded materials to show what splits or joins batches.
 */
#include "engine/scene/point_light2d.h"

#include <gtest/gtest.h>

#include "engine/render/canvas_item_material.h"
#include "engine/render/image_texture.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/canvas_modulate.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/light_occluder2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"

namespace {

Sprite2D* square(Node* parent, Vector2 at, int light_mask = 1, std::shared_ptr<Material> m = nullptr) {
    auto img = std::make_shared<Image>(8, 8);
    img->fill(Color(1, 1, 1));
    // Being static, the texture is made on the first call and shared by every square, so differing
    // textures cannot be what splits the batches.
    static auto tex = ImageTexture::create_from_image(img);
    auto* s = new Sprite2D();
    s->set_texture(tex);
    s->set_position(at);
    s->set_light_mask(light_mask);
    s->set_material(std::move(m));
    parent->add_child(s);
    return s;
}

}  // namespace

TEST(CanvasLighting, GathersLightsAndTintPerLayerAndBatchesByMask) {
    SceneTree tree;
    Node* root = tree.get_root();
    auto* tint = new CanvasModulate();
    tint->set_color(Color(0.2f, 0.2f, 0.3f));
    root->add_child(tint);
    auto* light = new PointLight2D();
    light->set_position(Vector2(100, 50));
    light->set_texture_scale(2.0);
    light->set_energy(1.5);
    light->set_color(Color(1, 0.5f, 0.25f));
    light->set_offset(Vector2(0, -10));
    light->set_item_cull_mask(2);
    root->add_child(light);
    // A disabled light must not be gathered, which is why only one is expected below.
    auto* off = new PointLight2D();
    off->set_enabled(false);
    root->add_child(off);
    auto* wall = new LightOccluder2D();
    wall->set_position(Vector2(10, 0));
    wall->set_polygon({Vector2(0, 0), Vector2(4, 0), Vector2(4, 4)});
    root->add_child(wall);
    square(root, Vector2(10, 10));
    square(root, Vector2(20, 10));
    square(root, Vector2(30, 10), 2);
    square(root, Vector2(40, 10), 2, CanvasItemMaterial::unshaded());
    square(root, Vector2(50, 10), 1, CanvasItemMaterial::unshaded());
    auto* ui = new CanvasLayer();
    ui->set_layer(1);
    root->add_child(ui);
    square(ui, Vector2(10, 10));

    CanvasRenderer r(&tree);
    r.build_batches();
    ASSERT_EQ(r.get_lighting().size(), 1u);  // the interface layer has neither light nor tint
    const CanvasLighting& world = r.get_lighting()[0];
    EXPECT_EQ(world.layer, 0);
    EXPECT_EQ(world.ambient, Color(0.2f, 0.2f, 0.3f));
    ASSERT_EQ(world.lights.size(), 1u);
    const CanvasLight& l = world.lights[0];
    // No texture: a one-pixel square scaled twice, around the offset centre.
    EXPECT_EQ(l.centre, Vector2(100, 40));
    // One pixel scaled by 2 reaches 1 to each side of the centre (100, 40).
    EXPECT_EQ(l.corners[0], Vector2(99, 39));
    EXPECT_EQ(l.corners[2], Vector2(101, 41));
    // Energy is multiplied into the colour: 0.5 x 1.5 = 0.75 for green, while alpha stays 1.
    EXPECT_EQ(l.color, Color(1.5f, 0.75f, 0.375f, 1));
    EXPECT_EQ(l.item_mask, 2);
    ASSERT_EQ(world.occluders.size(), 1u);
    // Occluder points arrive in world space: (4, 0) moved by the wall's (10, 0).
    EXPECT_EQ(world.occluders[0].points[1], Vector2(14, 0));
    // Lights, tints and occluders draw nothing themselves.
    EXPECT_EQ(r.get_draw_order().size(), 6u);

    // Mask 1 pair, mask 2, the two unshaded ones together whatever their masks, the interface.
    const auto& b = r.get_batcher().get_batches();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].lighting, 0);
    EXPECT_EQ(b[0].light_mask, 1);
    // Twelve indices are two quads of six, so both mask 1 squares share this batch.
    EXPECT_EQ(b[0].index_count, 12u);
    EXPECT_EQ(b[1].light_mask, 2);
    // Unshaded squares take no lighting even on the lit layer, so their differing masks need not
    // separate them.
    EXPECT_EQ(b[2].lighting, -1);
    EXPECT_EQ(b[2].index_count, 12u);
    EXPECT_EQ(b[3].lighting, -1);
}
