/*
 * Checks how an atlas region is turned into a source rectangle on its sheet and a destination
 * rectangle on the canvas. The first tests call the mapping directly, for regions inside, partly
 * outside and wholly outside the sheet; the last goes through a draw list and reads the resulting
 * vertices and texture coordinates.
 */
#include "engine/render/atlas_texture.h"

#include <gtest/gtest.h>

#include "engine/render/canvas_draw_list.h"
#include "engine/render/image_texture.h"

namespace {

// Only the sheet's size matters to these tests, so its pixels are left unset.
std::shared_ptr<ImageTexture> sheet(int w, int h) {
    return ImageTexture::create_from_image(std::make_shared<Image>(w, h));
}

}  // namespace

TEST(AtlasTexture, RegionInsideTheSheetMapsStraight) {
    auto atlas = std::make_shared<AtlasTexture>(sheet(1024, 512), Rect2(256, 0, 256, 256));
    EXPECT_EQ(atlas->get_size(), Vector2(256, 256));
    EXPECT_EQ(atlas->get_base_region(), Rect2(256, 0, 256, 256));
    Rect2 d, s;
    ASSERT_TRUE(atlas->get_rect_region(Rect2(0, 0, 256, 256), Rect2(0, 0, 256, 256), d, s));
    EXPECT_EQ(d, Rect2(0, 0, 256, 256));
    EXPECT_EQ(s, Rect2(256, 0, 256, 256));
}

TEST(AtlasTexture, RegionPastTheEdgesIsClippedWithoutMovingTexels) {
    struct Row {
        Rect2 region;
        Rect2 dst;  // drawn at twice the size
        Rect2 want_dst;
        Rect2 want_src;
    };
    // In the first row the region ends at 448 + 128 = 576 on a 512 sheet, so 64 of its 128 columns
    // remain, and at double size 128 of 256. In the second, the top 32 of 64 rows are lost, so the
    // drawing starts 64 lower, at 10 + 64 = 74.
    const Row rows[] = {
        // Runs 64 px past the right edge of a 512-wide sheet.
        {Rect2(448, 0, 128, 128), Rect2(0, 0, 256, 256), Rect2(0, 0, 128, 256), Rect2(448, 0, 64, 128)},
        // Starts 32 px above the top.
        {Rect2(0, -32, 64, 64), Rect2(10, 10, 128, 128), Rect2(10, 74, 128, 64), Rect2(0, 0, 64, 32)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.region.position.x);
        AtlasTexture atlas(sheet(512, 256), r.region);
        Rect2 d, s;
        // The source rectangle is given in the region's own coordinates, so it starts at zero
        // wherever the region lies on the sheet.
        ASSERT_TRUE(atlas.get_rect_region(r.dst, Rect2(Vector2(), r.region.size), d, s));
        EXPECT_EQ(d, r.want_dst);
        EXPECT_EQ(s, r.want_src);
    }
    // Wholly outside: nothing is drawn.
    AtlasTexture outside(sheet(64, 64), Rect2(100, 100, 16, 16));
    CanvasDrawList list;
    list.add_texture(std::make_shared<AtlasTexture>(sheet(64, 64), Rect2(100, 100, 16, 16)), Vector2(),
                     Color());
    EXPECT_TRUE(list.vertices.empty());
    Rect2 d, s;
    EXPECT_FALSE(outside.get_rect_region(Rect2(0, 0, 16, 16), Rect2(0, 0, 16, 16), d, s));
}

TEST(AtlasTexture, DrawnUvsCoverOnlyTheRegionAndMirrorInPlace) {
    auto atlas = std::make_shared<AtlasTexture>(sheet(256, 256), Rect2(0, 128, 128, 128));
    CanvasDrawList list;
    // The negative width asks for mirroring. The region is the sheet's lower left quarter, u from
    // 0 to 0.5 and v from 0.5 to 1, so mirroring swaps only the u values.
    list.add_texture_rect_region(atlas, Rect2(0, 0, -128, 128), Rect2(0, 0, 128, 128), Color(1, 1, 1));
    ASSERT_EQ(list.vertices.size(), 4u);
    // Mirrored: the left corner shows the region's right edge, and the quad stays where it was asked.
    EXPECT_EQ(list.vertices[0].position, Vector2(0, 0));
    EXPECT_EQ(list.vertices[2].position, Vector2(128, 128));
    EXPECT_EQ(list.vertices[0].uv, Vector2(0.5f, 0.5f));
    EXPECT_EQ(list.vertices[2].uv, Vector2(0.0f, 1.0f));
    ASSERT_EQ(list.surfaces.size(), 1u);
    EXPECT_EQ(list.surfaces[0].texture->get_base(), atlas->get_base());
}
