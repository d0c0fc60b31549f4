// The interface lays out again only what changed: these check that every kind of change reaches the
// next frame's layout, and that what stood still is left alone yet still drawn and hit where it is.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/box_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"

namespace {

// A rectangle with only a minimum size, whose measurements otherwise come from the container it is
// added to.
Control* block(Vector2 min) {
    auto* c = new ColorRect();
    c->set_custom_minimum_size(min);
    return c;
}

// A row that something changes in, and a column beside it that nothing touches; each counts its own
// layout passes.
struct Screen {
    SceneTree tree;
    HBoxContainer* row = new HBoxContainer();
    Label* label = new Label("Wood");
    // Some tests destroy this control. From then on the pointer dangles and must not be read,
    // which is why places() walks the children instead of these fields.
    Control* after_label = block(Vector2(30, 20));
    PanelContainer* panel = new PanelContainer();
    // Kept here as well as in the panel, so a test can alter the very style object in use.
    std::shared_ptr<StyleBoxFlat> panel_style = std::make_shared<StyleBoxFlat>();
    Control* in_panel = block(Vector2(20, 20));
    VBoxContainer* column = new VBoxContainer();
    Control* still_child = block(Vector2(50, 40));
    int row_passes = 0;
    int column_passes = 0;

    Screen() {
        // Made on first use: made here, so that its making is not a change of the screen's.
        Theme::get_default();
        tree.get_root_viewport()->set_size(Vector2(800, 600));
        row->add_child(label);
        row->add_child(after_label);
        panel_style->set_content_margin_all(4);
        panel->add_theme_stylebox_override("panel", panel_style);
        panel->add_child(in_panel);
        row->add_child(panel);
        tree.get_root()->add_child(row);
        // Kept well below the row, so that the two never overlap under the pointer however the row
        // grows.
        column->set_position(Vector2(0, 300));
        column->add_child(still_child);
        tree.get_root()->add_child(column);
        // The first frame lays out everything just built. The counters are connected only
        // afterwards, so they start at zero on a settled screen and any pass they show was caused
        // by the test.
        tree.advance(0.0);
        row->sort_children.connect([this] { ++row_passes; });
        column->sort_children.connect([this] { ++column_passes; });
    }

    // Every control's place under `top`, as the frame left them.
    static std::vector<Rect2> places(Control* top) {
        // Goes depth first, parent before children, so two lists can be compared entry by entry.
        // The rectangles are relative to each parent. A child that is no control is skipped
        // together with whatever is under it.
        std::vector<Rect2> out{top->get_rect()};
        for (Node* n : top->get_children())
            if (auto* c = dynamic_cast<Control*>(n))
                for (Rect2 r : places(c)) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST(Relayout, AStillInterfaceIsNotLaidOutAgainYetIsHitWhereItStands) {
    Screen s;
    for (int i = 0; i < 5; ++i) s.tree.advance(1.0 / 60);
    auto motion = std::make_shared<InputEventMouseMotion>();
    // 10 px into the column's child, which stands at (0, 300) and is at least 50 x 40.
    motion->position = Vector2(10, 310);
    s.tree.push_input(motion);
    EXPECT_EQ(s.row_passes, 0);
    EXPECT_EQ(s.column_passes, 0);
    // Drawn anew, every frame even, with nothing it needs changed: not laid out either.
    for (int i = 0; i < 3; ++i) {
        // A colour affects the drawing but no size, so it may ask for a redraw and must not ask
        // for a layout.
        static_cast<ColorRect*>(s.still_child)->set_color(Color(0.1f * static_cast<float>(i), 0, 0));
        s.tree.advance(1.0 / 60);
    }
    EXPECT_EQ(s.column_passes, 0);
    Gui* gui = Gui::of(&s.tree);
    // The hover was set by the motion sent before the redraws, so they must not have lost it.
    EXPECT_EQ(gui->get_hovered(), s.still_child);
    // The row stands at the origin, so the control's own x plus 5 is a point inside it, in screen
    // pixels.
    EXPECT_EQ(gui->control_at(Vector2(s.after_label->get_position().x + 5, 5)), s.after_label);
}

TEST(Relayout, EveryChangeIsLaidOutOnTheNextFrame) {
    struct Row {
        const char* what;
        // Makes one change to a settled screen. A change that needs preparing runs a frame of its
        // own and clears the counters, so that only the last step is counted.
        std::function<void(Screen&)> change;
        bool everything;  // the change reaches every interface, the untouched one too
    };
    const Row rows[] = {
        {"a label's text", [](Screen& s) { s.label->set_text("Wood, stone and iron"); }, false},
        {"a child's minimum", [](Screen& s) { s.in_panel->set_custom_minimum_size(Vector2(60, 90)); }, false},
        {"a child hidden", [](Screen& s) { s.after_label->hide(); }, false},
        {"a child moved first", [](Screen& s) { s.row->move_child(s.panel, 0); }, false},
        {"a child added", [](Screen& s) { s.row->add_child(block(Vector2(70, 10))); }, false},
        {"a child freed", [](Screen& s) { s.after_label->free(); }, false},
        {"a child's expand flag",
         [](Screen& s) { s.after_label->set_h_size_flags(Control::SIZE_EXPAND_FILL); }, false},
        {"a child pushed aside by a caller", [](Screen& s) { s.after_label->set_position(Vector2(400, 0)); },
         false},
        {"a child taken out of the row", [](Screen& s) { s.after_label->set_as_top_level(true); }, false},
        {"the row resized", [](Screen& s) { s.row->set_size(Vector2(700, 0)); }, false},
        {"the row's alignment",
         [](Screen& s) {
             // Alignment only shows when the row has room to spare, so the row is widened first.
             // That pass is taken and wiped from the counter before the alignment changes.
             s.row->set_custom_minimum_size(Vector2(600, 0));
             s.tree.advance(0.0);
             s.row_passes = 0;
             s.row->set_alignment(BoxContainer::ALIGNMENT_END);
         },
         false},
        {"a style's margin changed in place, then redrawn",
         [](Screen& s) {
             s.panel_style->set_content_margin_all(12);
             // The style is changed behind the panel's back, and this call on the panel is what
             // brings the new margin to the next frame.
             s.panel->queue_redraw();
         },
         false},
        {"the row given a theme", [](Screen& s) { s.row->set_theme(std::make_shared<Theme>()); }, true},
        {"a theme changed in place",
         [](Screen& s) {
             auto theme = std::make_shared<Theme>();
             s.row->set_theme(theme);
             // The theme has to be in use and settled first. Otherwise the pass counted would be
             // the one for assigning it, not the one for changing it in place.
             s.tree.advance(0.0);
             s.row_passes = 0;
             s.column_passes = 0;
             // Widens the default gap of 4 px to 30. The column is expected to be laid out too,
             // although the theme hangs on the row alone.
             theme->set_constant("separation", "BoxContainer", 30);
         },
         true},
        {"the window resized", [](Screen& s) { s.tree.get_root_viewport()->set_size(Vector2(640, 480)); },
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Screen s;
        r.change(s);
        s.tree.advance(0.0);
        // The row may need more than one pass, so any number from one up will do. The column's
        // count is exact: one pass if the change reaches everything, none otherwise.
        EXPECT_GE(s.row_passes, 1) << "laid out again";
        EXPECT_EQ(s.column_passes, r.everything ? 1 : 0);
        // What the frame left is what a whole pass makes of it.
        std::vector<Rect2> laid = Screen::places(s.row);
        // A forced full layout must change nothing. If the frame had skipped a control that needed
        // a new place, the two lists would differ here. For the child pushed to x = 400 this also
        // shows that the row has pulled it back.
        s.row->update_layout();
        EXPECT_EQ(laid, Screen::places(s.row));
    }
}

TEST(Relayout, ALabelThatChangesGrowsItsRow) {
    Screen s;
    const float before = s.after_label->get_position().x;
    s.label->set_text("Wood, stone, iron and the last of the rope");
    s.tree.advance(0.0);
    EXPECT_GT(s.after_label->get_position().x, before + 50);
    // The label starts the row at x = 0, so the next child stands at the label's width plus one
    // gap.
    EXPECT_EQ(s.after_label->get_position().x, s.label->get_size().x + 4);  // the default separation
    // Deleted outright while in the tree, a control leaves its row, which closes up.
    delete s.after_label;
    s.tree.advance(0.0);
    // With the middle child gone the panel takes its place, one gap after the label and not two.
    EXPECT_EQ(s.panel->get_position().x, s.label->get_size().x + 4);
}

TEST(Relayout, ControlsUnderAHiddenLayerWaitForItToShow) {
    // Created before the screen for the same reason as in the struct above: creating it later
    // could count as a change.
    Theme::get_default();
    SceneTree tree;
    auto* layer = new CanvasLayer();
    layer->hide();
    tree.get_root()->add_child(layer);
    auto* box = new VBoxContainer();
    box->add_child(block(Vector2(10, 10)));
    layer->add_child(box);
    int passes = 0;
    // Connected before any frame has run, so even the box's very first layout would be counted.
    box->sort_children.connect([&] { ++passes; });
    tree.advance(0.0);
    tree.advance(0.0);
    EXPECT_EQ(passes, 0);
    // A resize reaches every interface in view, yet a hidden layer must only remember it.
    tree.get_root_viewport()->set_size(Vector2(640, 480));
    tree.advance(0.0);
    EXPECT_EQ(passes, 0);
    layer->show();
    tree.advance(0.0);
    // One pass settles both the first layout and the resize that were held back, and the following
    // frame finds nothing more to do.
    EXPECT_EQ(passes, 1);
    tree.advance(0.0);
    EXPECT_EQ(passes, 1);
}

TEST(Relayout, ALabelsKeptMinimumFollowsWhatItIsMeasuredFrom) {
    struct Row {
        const char* what;
        // Changes something the label's minimum depends on, after that minimum has already been
        // measured and kept.
        std::function<void(SceneTree&, Label&)> change;
        std::function<void(Label&)> dress;  // makes a fresh label like the changed one, where needed
    };
    // Shared by several rows whose lambdas capture it by reference, so it has to outlive the loop
    // and must not be altered by a row.
    auto big = std::make_shared<Theme>();
    big->set_font_size("font_size", "Label", 40);
    big->set_font_size("font_size", "HeaderLarge", 36);
    const Row rows[] = {
        {"its text", [](SceneTree&, Label& l) { l.set_text("Wood, stone, iron and rope"); }, nullptr},
        {"its font size", [](SceneTree&, Label& l) { l.add_theme_font_size_override("font_size", 30); },
         [](Label& l) { l.add_theme_font_size_override("font_size", 30); }},
        {"its kind",
         [&](SceneTree& tree, Label& l) {
             // The theme comes first and is measured under, so the kept minimum belongs to size
             // 40. Only the later switch of kind, to size 36, is then under test.
             static_cast<Control*>(l.get_parent())->set_theme(big);
             tree.advance(0.0);
             (void)l.get_combined_minimum_size();
             l.set_theme_type_variation("HeaderLarge");
         },
         [](Label& l) { l.set_theme_type_variation("HeaderLarge"); }},
        {"its parent's theme",
         [&](SceneTree&, Label& l) { static_cast<Control*>(l.get_parent())->set_theme(big); }, nullptr},
        {"a theme above it changed in place",
         [](SceneTree& tree, Label& l) {
             // An empty theme is put in place and measured under before it gets a font size, so
             // the parent keeps the same theme object and only its content changes.
             auto theme = std::make_shared<Theme>();
             static_cast<Control*>(l.get_parent())->set_theme(theme);
             tree.advance(0.0);
             (void)l.get_combined_minimum_size();
             theme->set_font_size("font_size", "Label", 28);
         },
         nullptr},
        {"moved under a bigger theme",
         [&](SceneTree& tree, Label& l) {
             auto* other = new VBoxContainer();
             other->set_theme(big);
             tree.get_root()->add_child(other);
             // Settles the new parent before the move, so that the move itself is the only thing
             // left to notice.
             tree.advance(0.0);
             l.reparent(other);
         },
         nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SceneTree tree;
        auto* box = new VBoxContainer();
        auto* label = new Label("Wood");
        box->add_child(label);
        tree.get_root()->add_child(box);
        tree.advance(0.0);
        // A copy, not a reference, because the label's minimum is about to change.
        const Vector2 before = label->get_combined_minimum_size();
        r.change(tree, *label);
        // A label made afresh where it stands now is measured from nothing kept.
        auto* fresh = new Label(label->get_text());
        if (r.dress) r.dress(*fresh);
        // Put beside the label, wherever that now stands, so both inherit the same themes and must
        // measure alike.
        label->get_parent()->add_child(fresh);
        // Without this check a change that had no effect would let the comparison with the fresh
        // label pass for nothing.
        EXPECT_NE(label->get_combined_minimum_size(), before);
        EXPECT_EQ(label->get_combined_minimum_size(), fresh->get_combined_minimum_size());
        tree.advance(0.0);
        // The box gives each child its minimum height, so equality shows that the frame used the
        // new figure as well.
        EXPECT_EQ(label->get_size().y, label->get_combined_minimum_size().y);
    }
}
