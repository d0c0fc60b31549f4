/*
 * Checks that drawing calls on a canvas list become valid indexed triangles. A table runs each
 * kind of shape through the same checks, and separate tests cover a concave outline and the effect
 * of a transform on positions, commands and bounds.
 */
#include "engine/render/canvas_draw_list.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CanvasDrawList, ShapesBecomeTrianglesInTheItemsCoordinates) {
    struct Row {
        const char* name;
        void (*draw)(CanvasDrawList&);
        // A lower bound, so that finer tessellation or extra smoothing triangles do not fail the
        // test.
        size_t min_triangles;
    };
    // Some minimums follow from geometry: an outline has four sides of two triangles, an arc of 8
    // points has 7 segments and so 14 triangles, and a simple polygon of 5 corners splits into 5 -
    // 2 = 3.
    const Row rows[] = {
        {"line", [](CanvasDrawList& l) { l.add_line(Vector2(0, 0), Vector2(10, 0), Color(), 2, false); }, 2},
        {"smooth line",
         [](CanvasDrawList& l) { l.add_line(Vector2(0, 0), Vector2(10, 0), Color(), 2, true); }, 6},
        {"rect", [](CanvasDrawList& l) { l.add_rect(Rect2(0, 0, 4, 4), Color(), true, -1, false); }, 2},
        {"outline", [](CanvasDrawList& l) { l.add_rect(Rect2(0, 0, 4, 4), Color(), false, 1, false); }, 8},
        {"circle", [](CanvasDrawList& l) { l.add_circle(Vector2(), 30, Color(), true, -1, false); }, 30},
        {"arc", [](CanvasDrawList& l) { l.add_arc(Vector2(), 10, 0, 3.14, 8, Color(), 3, false); }, 14},
        {"concave",
         [](CanvasDrawList& l) {
             l.add_polygon({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(5, 3), Vector2(0, 10)},
                           {Color()}, {}, nullptr);
         },
         3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CanvasDrawList list;
        r.draw(list);
        EXPECT_EQ(list.commands.size(), 1u);
        EXPECT_EQ(list.indices.size() % 3, 0u);
        EXPECT_GE(list.indices.size() / 3, r.min_triangles);
        for (uint32_t i : list.indices) EXPECT_LT(i, list.vertices.size());
    }
}

TEST(CanvasDrawList, ConcavePolygonKeepsItsNotchEmpty) {
    CanvasDrawList list;
    list.add_polygon({Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(5, 3), Vector2(0, 10)},
                     {Color()}, {}, nullptr);
    // The point (5, 8) lies in the notch: no triangle may cover it.
    Vector2 p(5, 8);
    for (size_t t = 0; t + 2 < list.indices.size(); t += 3) {
        Vector2 a = list.vertices[list.indices[t]].position, b = list.vertices[list.indices[t + 1]].position,
                c = list.vertices[list.indices[t + 2]].position;
        // A point is strictly inside when all three cross products have the same sign. Both signs
        // are accepted because the winding of the triangles is not fixed here, and a point on an
        // edge gives zero and counts as outside.
        float d1 = (p - a).cross(b - a), d2 = (p - b).cross(c - b), d3 = (p - c).cross(a - c);
        bool inside = (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
        EXPECT_FALSE(inside) << "triangle " << t / 3;
    }
    // Guards against passing with nothing drawn: five corners need exactly three triangles.
    EXPECT_EQ(list.indices.size(), 9u);
}

TEST(CanvasDrawList, SetTransformMovesWhatFollows) {
    CanvasDrawList list;
    list.add_rect(Rect2(0, 0, 1, 1), Color(), true, -1, false);
    list.set_transform(Transform2D::from_parts(Vector2(0, -22), 0.0, Vector2(1, 0.5f)));
    list.add_rect(Rect2(0, 0, 10, 10), Color(), true, -1, false);
    ASSERT_EQ(list.vertices.size(), 8u);
    EXPECT_EQ(list.vertices[2].position, Vector2(1, 1));
    // The corner (10, 10) is halved in y and then lifted by 22: 10 * 0.5 - 22 = -17. The first
    // rectangle was added before the transform and stays where it was.
    EXPECT_EQ(list.vertices[6].position, Vector2(10, -17));
    EXPECT_EQ(list.commands[1].type, DrawCommand::SET_TRANSFORM);
    // The bounds join both rectangles after transforming: y runs from -22 to the first one's lower
    // edge at 1, a height of 23.
    EXPECT_EQ(list.bounds, Rect2(0, -22, 10, 23));
}
