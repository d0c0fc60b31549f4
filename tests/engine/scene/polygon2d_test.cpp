/*
 * Builds a four-point polygon textured from an atlas region, rebuilds its draw list with
 * update_draw and checks the vertices that come out. The same polygon is then given bad input,
 * with update_draw called again after each change, before the list is read.
 */
#include "engine/scene/polygon2d.h"

#include <gtest/gtest.h>

#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"

TEST(Polygon2D, UvsInTexturePixelsLandOnTheSheetAndColoursMultiply) {
    auto sheet = ImageTexture::create_from_image(std::make_shared<Image>(256, 128));
    // A forearm cut from the right half of the sheet.
    auto arm = std::make_shared<AtlasTexture>(sheet, Rect2(128, 0, 128, 128));
    Polygon2D p;
    p.set_polygon({Vector2(0, 0), Vector2(10, 0), Vector2(10, 40), Vector2(0, 40)});
    p.set_uv({Vector2(0, 0), Vector2(128, 0), Vector2(128, 128), Vector2(0, 128)});
    p.set_texture(arm);
    p.set_color(Color(1, 1, 1, 0.5f));
    p.set_vertex_colors({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)});
    p.set_offset(Vector2(-5, -40));
    p.update_draw();
    const CanvasDrawList& list = p.get_draw_list();
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_EQ(list.indices.size(), 6u);
    EXPECT_EQ(list.vertices[0].position, Vector2(-5, -40));
    // The region starts at x 128 of a 256-wide sheet, so u is (128 + 0) / 256 = 0.5; the opposite
    // corner gives (128 + 128) / 256 = 1.
    EXPECT_EQ(list.vertices[0].uv, Vector2(0.5f, 0));
    EXPECT_EQ(list.vertices[2].uv, Vector2(1, 1));
    EXPECT_EQ(list.vertices[1].color, Color(0, 1, 0, 0.5f));
    EXPECT_EQ(list.surfaces[0].texture->get_base(), sheet.get());

    // Too few colours: the polygon colour alone; too few points: nothing.
    p.set_vertex_colors({Color(1, 0, 0)});
    p.update_draw();
    EXPECT_EQ(p.get_draw_list().vertices[3].color, Color(1, 1, 1, 0.5f));
    // Two points enclose no area.
    p.set_polygon({Vector2(), Vector2(1, 1)});
    p.update_draw();
    EXPECT_TRUE(p.get_draw_list().vertices.empty());
}
