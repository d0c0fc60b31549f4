/*
 * Builds small trees of containers and plain rectangles, lays them out and compares the resulting
 * sizes and positions with figures worked out by hand. Some tests call update_layout on one
 * control to see its arithmetic alone, others advance the tree to see that a frame does the layout
 * by itself. The figures rest on the theme's defaults, above all the 4-px separation, so a change
 * to those moves many expectations at once.
 */
#include <gtest/gtest.h>

#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/box_container.h"
#include "engine/ui/center_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "engine/ui/margin_container.h"
#include "engine/ui/panel_container.h"

namespace {

// Makes a rectangle that has nothing but a minimum size, so whatever else it measures comes from
// its container. The flags go to both axes, despite the parameter's name. The caller has to add it
// to a tree.
Control* sized(Vector2 min, int h_flags = Control::SIZE_FILL, float ratio = 1.0f) {
    auto* c = new ColorRect();
    c->set_custom_minimum_size(min);
    c->set_h_size_flags(h_flags);
    c->set_v_size_flags(h_flags);
    c->set_stretch_ratio(ratio);
    return c;
}

}  // namespace

TEST(ControlLayout, BoxSharesSpareRoomByRatio) {
    struct Row {
        const char* what;
        std::vector<std::tuple<float, int, float>> kids;  // min width, flags, ratio
        std::vector<float> widths;
        std::vector<float> xs;
    };
    // Worked widths for the table: with one gap 296 px remain. Beside a fixed 50 the expanding
    // child gets 246. Ratios 1:3 split 296 into 74 and 222, the second starting at 74 + 4 = 78. An
    // even share would be 148, less than the minimum of 200, so that child keeps 200 and the other
    // gets the remaining 96. The lone 40-px child is centred in a 300-px slot at 130.
    const int E = Control::SIZE_EXPAND_FILL, F = Control::SIZE_FILL, C = Control::SIZE_SHRINK_CENTER;
    // A 300-px row with the default 4-px separation.
    const Row rows[] = {
        {"no expand", {{50, F, 1}, {30, F, 1}}, {50, 30}, {0, 54}},
        {"one expands", {{50, F, 1}, {30, E, 1}}, {50, 246}, {0, 54}},
        {"ratios 1:3", {{0, E, 1}, {0, E, 3}}, {74, 222}, {0, 78}},
        {"a minimum beats its share", {{200, E, 1}, {0, E, 1}}, {200, 96}, {0, 204}},
        {"shrink centre inside its slot", {{40, C | Control::SIZE_EXPAND, 1}}, {40}, {130}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SceneTree tree;
        auto* box = new HBoxContainer();
        tree.get_root()->add_child(box);
        std::vector<Control*> kids;
        for (auto [w, flags, ratio] : r.kids) {
            kids.push_back(sized(Vector2(w, 10), flags, ratio));
            box->add_child(kids.back());
        }
        // The row gets its width by hand, since left alone it would have no spare room beyond its
        // minimum to share out.
        box->set_size(Vector2(300, 20));
        box->update_layout();
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_FLOAT_EQ(kids[i]->get_size().x, r.widths[i]) << i;
            EXPECT_FLOAT_EQ(kids[i]->get_position().x, r.xs[i]) << i;
        }
    }
}

TEST(ControlLayout, ContainersReportAndHonourMinimumSizes) {
    SceneTree tree;
    auto* v = new VBoxContainer();
    v->add_child(sized(Vector2(80, 20)));
    v->add_child(sized(Vector2(40, 30)));
    tree.get_root()->add_child(v);
    // The widest child gives 80. The heights add up with one gap: 20 + 4 + 30 = 54.
    EXPECT_EQ(v->get_combined_minimum_size(), Vector2(80, 54));
    v->update_layout();
    EXPECT_EQ(v->get_size(), Vector2(80, 54));  // grown to its minimum

    auto* grid = new GridContainer();
    grid->set_columns(2);
    // Two columns put the third child at the start of a second row. The columns are max(10, 20) =
    // 20 and 30 wide, the rows max(10, 5) = 10 and 25 high.
    for (Vector2 m : {Vector2(10, 10), Vector2(30, 5), Vector2(20, 25)}) grid->add_child(sized(m));
    tree.get_root()->add_child(grid);
    EXPECT_EQ(grid->get_combined_minimum_size(), Vector2(20 + 4 + 30, 10 + 4 + 25));
    grid->update_layout();
    auto* third = static_cast<Control*>(grid->get_child(2));
    EXPECT_EQ(third->get_position(), Vector2(0, 14));
    EXPECT_EQ(static_cast<Control*>(grid->get_child(1))->get_position(), Vector2(24, 0));

    auto* margin = new MarginContainer();
    margin->set_margin_all(8);
    Control* inner = sized(Vector2(10, 10));
    margin->add_child(inner);
    tree.get_root()->add_child(margin);
    margin->set_size(Vector2(100, 50));
    margin->update_layout();
    // 8 px go from each side: 100 - 16 = 84 wide and 50 - 16 = 34 high.
    EXPECT_EQ(inner->get_rect(), Rect2(8, 8, 84, 34));

    auto* center = new CenterContainer();
    Control* dot = sized(Vector2(10, 6));
    center->add_child(dot);
    tree.get_root()->add_child(center);
    center->set_size(Vector2(100, 50));
    center->update_layout();
    // The child keeps its minimum size and the spare room is halved: (100 - 10) / 2 = 45 and (50 -
    // 6) / 2 = 22.
    EXPECT_EQ(dot->get_rect(), Rect2(45, 22, 10, 6));

    auto* panel = new PanelContainer();
    panel->add_child(sized(Vector2(10, 10)));
    tree.get_root()->add_child(panel);
    // The default panel style keeps 8 px on each side.
    EXPECT_EQ(panel->get_combined_minimum_size(), Vector2(26, 26));
}

TEST(ControlLayout, AnchorPresetsFollowTheViewport) {
    struct Row {
        Control::LayoutPreset preset;
        Rect2 rect;  // in a 1280 x 720 viewport, for a control of minimum 100 x 40 and margin 10
    };
    // The margin counts from the anchored edge: bottom right gives 1280 - 10 - 100 = 1170 and 720
    // - 10 - 40 = 670. The centred control ignores it, as (1280 - 100) / 2 = 590 shows. A full
    // rectangle loses it on both sides, leaving 1260 x 700.
    const Row rows[] = {
        {Control::PRESET_TOP_LEFT, Rect2(10, 10, 100, 40)},
        {Control::PRESET_BOTTOM_RIGHT, Rect2(1170, 670, 100, 40)},
        {Control::PRESET_CENTER, Rect2(590, 340, 100, 40)},
        {Control::PRESET_TOP_WIDE, Rect2(10, 10, 1260, 40)},
        {Control::PRESET_FULL_RECT, Rect2(10, 10, 1260, 700)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.preset);
        SceneTree tree;
        Control* c = sized(Vector2(100, 40));
        tree.get_root()->add_child(c);
        c->set_anchors_and_offsets_preset(r.preset, 10);
        c->update_layout();
        EXPECT_EQ(c->get_rect(), r.rect);
    }
    // Anchored controls follow a resized window.
    SceneTree tree;
    Control* c = sized(Vector2(100, 40));
    tree.get_root()->add_child(c);
    // Set while the viewport still has its first size, so only a control that keeps its anchors
    // can end at 800 - 100 = 700 and 600 - 40 = 560.
    c->set_anchors_and_offsets_preset(Control::PRESET_BOTTOM_RIGHT, 0);
    tree.get_root_viewport()->set_size(Vector2(800, 600));
    tree.advance(0.0);  // the interface lays out after every frame
    EXPECT_EQ(c->get_position(), Vector2(700, 560));
}

TEST(ControlLayout, WrappedLabelGrowsDownAsItNarrows) {
    SceneTree tree;
    auto* label = new Label("the fire gutters and the forest leans closer every night");
    label->set_autowrap_mode(Label::AUTOWRAP_WORD);
    tree.get_root()->add_child(label);
    // Wide enough for the whole sentence on one line, which gives the line height that the narrow
    // case is measured against.
    label->set_size(Vector2(2000, 0));
    label->update_layout();
    float one_line = label->get_combined_minimum_size().y;
    EXPECT_EQ(label->get_line_count(), 1);
    // The requested height is 0 again, so any height found afterwards is the label's own growth to
    // its wrapped text.
    label->set_size(Vector2(120, 0));
    label->update_layout();
    EXPECT_GT(label->get_line_count(), 2);
    EXPECT_GT(label->get_combined_minimum_size().y, one_line * 2);
    EXPECT_GE(label->get_size().y, label->get_combined_minimum_size().y);
    // Without wrapping the minimum width is the text's own.
    auto* plain = new Label("Wood");
    tree.get_root()->add_child(plain);
    EXPECT_GT(plain->get_combined_minimum_size().x, 10.0f);
    // Clipped text may be cut anywhere, so it no longer demands any width.
    plain->set_clip_text(true);
    EXPECT_EQ(plain->get_combined_minimum_size().x, 0.0f);
}

TEST(ControlLayout, AHiddenLayerIsLaidOutAtTheEndOfTheFrameItShowsIn) {
    SceneTree tree;
    tree.get_root_viewport()->set_size(Vector2(800, 600));
    auto* layer = new CanvasLayer();
    tree.get_root()->add_child(layer);
    auto* box = new VBoxContainer();
    layer->add_child(box);
    box->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    Control* child = sized(Vector2(40, 30));
    box->add_child(child);
    tree.advance(SceneTree::PHYSICS_STEP);
    // The box fills the 800-px window and stretches its child across, while the height stays at
    // the minimum of 30 because the child does not expand.
    EXPECT_EQ(child->get_size(), Vector2(800, 30));
    layer->hide();
    // Changed while hidden: the next frame must leave the old size, and the change must still be
    // remembered when the layer shows.
    child->set_custom_minimum_size(Vector2(40, 90));
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(child->get_size(), Vector2(800, 30)) << "nothing hidden is laid out";
    layer->show();
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(child->get_size(), Vector2(800, 90)) << "laid out before the frame is drawn";
}

// The interface skips its frame's layout while no control is in the tree; a control
// arriving after the last one left, nested under a plain node, is laid out all the same.
TEST(ControlLayout, ControlArrivingAfterTheLastLeftIsLaidOut) {
    SceneTree tree;
    Control* first = sized(Vector2(10, 10));
    tree.get_root()->add_child(first);
    tree.advance(0.0);
    first->free();
    // A frame with no control in the tree, so that the skipping has set in before the next control
    // comes.
    tree.advance(0.0);

    // A plain node between the root and the control: the arrival has to be noticed although the
    // root's new child is not a control itself.
    auto* holder = new Node();
    tree.get_root()->add_child(holder);
    Control* c = sized(Vector2(100, 40));
    holder->add_child(c);
    c->set_anchors_and_offsets_preset(Control::PRESET_BOTTOM_RIGHT, 0);
    // Resized after the anchors were set, so the place checked below can only come from the coming
    // frame's layout.
    tree.get_root_viewport()->set_size(Vector2(800, 600));
    tree.advance(0.0);
    EXPECT_EQ(c->get_position(), Vector2(700, 560));
}
