/*
 * Pins down the map's bounds in world pixels and in tiles. The rect is half-open, the cell range
 * must cover it with no remainder, and clamping works on the closed range, so a clamped point may
 * lie on a far edge that the rect itself excludes.
 */
#include "game/world/map_area.h"

#include <gtest/gtest.h>

TEST(MapArea, RectKeepsItsNearEdgesAndDropsItsFarEdges) {
    struct Row {
        Vector2 point;
        bool inside;
    };
    // Half a pixel either side of an edge shows which side owns it: x = 4095.5 is inside and 4096
    // is outside, while -4096 is inside and -4096.5 is outside.
    const Row rows[] = {
        {{0, 0}, true},     {{-4096, -2688}, true}, {{4095.5f, 2687.5f}, true}, {{4096, 0}, false},
        {{0, 2688}, false}, {{-4096.5f, 0}, false}, {{0, -2688.5f}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.point.x << ", " << r.point.y);
        EXPECT_EQ(MapArea::RECT.has_point(r.point), r.inside);
    }
}

TEST(MapArea, CellsTileTheRectExactly) {
    // Being constexpr, this also requires the cell range to be computable at compile time.
    constexpr Rect2i cells = MapArea::cells();
    EXPECT_EQ(cells.position, Vector2i(-64, -42));
    EXPECT_EQ(cells.size, Vector2i(128, 84));
    EXPECT_EQ(cells.end(), Vector2i(64, 42));
    // The outermost cells lie just inside the world's corners: the first touches the near corner and the
    // last ends on the far one.
    EXPECT_EQ(Vector2(cells.position.x * MapArea::TILE, cells.position.y * MapArea::TILE),
              MapArea::RECT.position);
    EXPECT_EQ(Vector2(cells.end().x * MapArea::TILE, cells.end().y * MapArea::TILE), MapArea::RECT.end());
    // The end is exclusive: columns run from -64 to 63 and rows from -42 to 41.
    EXPECT_TRUE(cells.has_point({63, 41}));
    EXPECT_FALSE(cells.has_point({64, 0}));
    EXPECT_FALSE(cells.has_point({0, 42}));
    EXPECT_EQ(cells.get_area(), 128 * 84);
}

TEST(MapArea, ClampMovesAPointOntoTheRectAxisByAxis) {
    struct Row {
        Vector2 point, clamped;
    };
    // Corner overshoots change both axes, single overshoots leave the other coordinate alone, and
    // points inside or on an edge come back unchanged.
    const Row rows[] = {
        {{10000, 0}, {4096, 0}},          {{-5000, 100}, {-4096, 100}},
        {{12, -3000}, {12, -2688}},       {{-1, 9999}, {-1, 2688}},
        {{9000, -9000}, {4096, -2688}},   {{4096, 2688}, {4096, 2688}},
        {{-4096, -2688}, {-4096, -2688}}, {{123.5f, -77.25f}, {123.5f, -77.25f}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.point.x << ", " << r.point.y);
        EXPECT_EQ(MapArea::clamp(r.point), r.clamped);
    }
}
