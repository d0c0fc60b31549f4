/*
 * Fills a tile layer from one atlas and checks which cells are accepted, what they draw and how
 * they are cleared. Cells are stored by set_cell, and update_draw turns them into draw commands,
 * so it has to run before the commands are read.
 */
#include "engine/scene/tile_map_layer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/image_texture.h"

TEST(TileMapLayer, CellsShowTheirTileCutFromTheAtlasAndRefuseTilesOutsideIt) {
    // Four tiles across, two down.
    auto atlas = ImageTexture::create_from_image(std::make_shared<Image>(256, 128));
    TileMapLayer layer(64);
    EXPECT_EQ(layer.add_source(atlas), 0);
    EXPECT_EQ(layer.get_atlas_grid(0), Vector2i(4, 2));

    EXPECT_TRUE(layer.set_cell(Vector2i(-2, 3), 0, Vector2i(3, 1)));
    EXPECT_TRUE(layer.set_cell(Vector2i(0, 0), 0, Vector2i(1, 0)));
    struct Refused {
        int source;
        Vector2i tile;
    };
    // With a 4 by 2 grid the valid columns are 0 to 3 and rows 0 to 1; the last entry names a
    // source that was never added.
    for (Refused r : {Refused{0, Vector2i(4, 0)}, Refused{0, Vector2i(0, 2)}, Refused{0, Vector2i(-1, 0)},
                      Refused{1, Vector2i(0, 0)}}) {
        SCOPED_TRACE(r.source);
        EXPECT_FALSE(layer.set_cell(Vector2i(5, 5), r.source, r.tile));
    }
    EXPECT_EQ(layer.get_cell_source_id(Vector2i(5, 5)), -1);
    EXPECT_EQ(layer.get_cell_atlas_coords(Vector2i(5, 5)), Vector2i(-1, -1));
    EXPECT_EQ(layer.get_cell_atlas_coords(Vector2i(-2, 3)), Vector2i(3, 1));
    EXPECT_EQ(layer.get_used_cell_count(), 2);

    // A cell covers its square of the grid, negative cells included, with its tile's square of the atlas.
    layer.update_draw();
    const auto& commands = layer.get_draw_commands();
    ASSERT_EQ(commands.size(), 2u);
    // Searching by position keeps the test independent of command order. Cell (-2, 3) times 64
    // gives (-128, 192), and tile (3, 1) is cut at (192, 64).
    auto at = std::find_if(commands.begin(), commands.end(),
                           [](const DrawCommand& c) { return c.rect.position == Vector2(-128, 192); });
    ASSERT_NE(at, commands.end());
    EXPECT_EQ(at->rect.size, Vector2(64, 64));
    EXPECT_EQ(at->src_rect, Rect2(192, 64, 64, 64));

    // Source -1 clears a cell, as erasing does.
    EXPECT_TRUE(layer.set_cell(Vector2i(-2, 3), -1, Vector2i()));
    layer.erase_cell(Vector2i(0, 0));
    EXPECT_EQ(layer.get_used_cell_count(), 0);
}
