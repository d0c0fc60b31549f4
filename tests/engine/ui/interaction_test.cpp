/*
 * Sends synthetic mouse, key and action input through a UiScreen and checks what the controls make
 * of it: signals, focus, text, values and scroll offsets. Each test places its controls at fixed
 * pixel rectangles, so the points it clicks follow from those numbers. Signal handlers write into
 * locals of the test, and the order of the recorded entries is often the thing under test. Where a
 * position comes from a container, the layout is run by hand before input relies on it.
 */
#include <gtest/gtest.h>

#include "engine/input/input_event_action.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/input/input_map.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/gui.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/option_button.h"
#include "engine/ui/scroll_bar.h"
#include "engine/ui/scroll_container.h"
#include "engine/ui/slider.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/ui_screen.h"

namespace {

using Screen = UiScreen;

// Records what reaches the tree's unhandled input.
class Floor : public Node {
public:
    int heard = 0;
    void _unhandled_input(const InputEventRef& e) override {
        // Counts presses and releases alike but no motion or keys, so a stray hover event cannot
        // raise the number.
        if (e->as<InputEventMouseButton>()) ++heard;
    }
};

}  // namespace

TEST(ControlInput, ButtonHoverPressAndRelease) {
    Screen s;
    auto* b = s.place(new Button("Relight"), Rect2(100, 100, 120, 40));
    SignalRecorder rec;
    rec.watch(b->pressed, "pressed");
    rec.watch(b->button_down, "down");
    rec.watch(b->button_up, "up");
    rec.watch(b->mouse_entered, "entered");
    rec.watch(b->mouse_exited, "exited");
    s.move(Vector2(150, 120));
    EXPECT_EQ(b->get_draw_mode(), BaseButton::DRAW_HOVER);
    s.press(Vector2(150, 120), true);
    EXPECT_EQ(b->get_draw_mode(), BaseButton::DRAW_HOVER_PRESSED);
    EXPECT_TRUE(b->has_focus());
    s.press(Vector2(150, 120), false);
    // A press that ends outside the button does not fire it.
    s.press(Vector2(150, 120), true);
    // The pointer leaves while the button is still held. The list below expects "exited" after the
    // second "up", so hover is given up on release and not on this move.
    s.move(Vector2(400, 400));
    s.press(Vector2(400, 400), false);
    EXPECT_EQ(rec.names(),
              (std::vector<std::string>{"entered", "down", "up", "pressed", "down", "up", "exited"}));
    EXPECT_EQ(b->get_draw_mode(), BaseButton::DRAW_NORMAL);
    // Disabled buttons ignore presses; toggles flip.
    b->set_disabled(true);
    s.click(Vector2(150, 120));
    EXPECT_EQ(rec.count("pressed"), 1u);
    b->set_disabled(false);
    b->set_toggle_mode(true);
    // In toggle mode one full click leaves the button down after the release, which an ordinary
    // button would not be.
    s.click(Vector2(150, 120));
    EXPECT_TRUE(b->is_pressed());
}

TEST(ControlInput, FreeingAButtonInsideItsOwnPressIsSafe) {
    Screen s;
    auto* panel = s.place(new ColorRect(), Rect2(0, 0, 300, 300));
    auto* b = s.place(new Button("Close"), Rect2(10, 10, 100, 30), panel);
    int presses = 0;
    // The handler destroys the button whose signal is still being emitted, so the emitting code
    // must not touch the button once the handler returns.
    b->pressed.connect([&] {
        ++presses;
        panel->free();  // the panel and its button go now, inside the handler
    });
    s.click(Vector2(20, 20));
    EXPECT_EQ(presses, 1);
    // The panel was the root's one child and took the button with it, so zero shows that both have
    // gone.
    EXPECT_EQ(s.tree.get_root()->get_child_count(), 0);
    s.click(Vector2(20, 20));  // nothing left to hit
    EXPECT_EQ(presses, 1);
}

TEST(ControlInput, MouseFilterStopPassIgnore) {
    struct Row {
        Control::MouseFilter top;
        bool parent_hears;
        bool floor_hears;
    };
    const Row rows[] = {
        {Control::MOUSE_FILTER_STOP, false, false},
        {Control::MOUSE_FILTER_PASS, true, false},    // the parent stops it
        {Control::MOUSE_FILTER_IGNORE, true, false},  // the parent is hit directly
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.top);
        // A new screen for each row keeps the counts of one filter out of the next.
        Screen s;
        auto* floor = new Floor();
        s.tree.get_root()->add_child(floor);
        auto* parent = s.place(new ColorRect(), Rect2(0, 0, 200, 200));
        // Covers 50 to 100 on both axes inside the parent, so the press at (60, 60) lies over both
        // and only the filter decides who hears it.
        auto* top = s.place(new ColorRect(), Rect2(50, 50, 50, 50), parent);
        top->set_mouse_filter(r.top);
        int parent_heard = 0;
        parent->gui_input.connect([&](InputEventRef) { ++parent_heard; });
        s.press(Vector2(60, 60), true);
        EXPECT_EQ(parent_heard > 0, r.parent_hears);
        EXPECT_EQ(floor->heard > 0, r.floor_hears);
    }
    // A passing control over nothing lets the event through to the game.
    Screen s;
    auto* floor = new Floor();
    s.tree.get_root()->add_child(floor);
    auto* pass = s.place(new ColorRect(), Rect2(0, 0, 100, 100));
    pass->set_mouse_filter(Control::MOUSE_FILTER_PASS);
    // Inside the passing control, whose parent is no control that could stop the event, so it
    // falls to the floor. The second press, at (500, 500), meets no control and arrives the same
    // way.
    s.press(Vector2(10, 10), true);
    EXPECT_EQ(floor->heard, 1);
    s.press(Vector2(500, 500), true);
    EXPECT_EQ(floor->heard, 2);
}

TEST(ControlInput, FocusWalksByArrowsAndTab) {
    Screen s;
    auto* row = s.place(new HBoxContainer(), Rect2(0, 0, 600, 40));
    std::vector<Button*> buttons;
    for (const char* t : {"Ranger", "Cleric", "Berserker"}) {
        buttons.push_back(new Button(t));
        row->add_child(buttons.back());
    }
    auto* below = s.place(new Button("Begin"), Rect2(0, 100, 100, 40));
    // Gives the buttons their places side by side now. Until then the arrow keys have no left and
    // right to go by.
    row->update_layout();
    buttons[0]->grab_focus();
    s.action("ui_right");
    EXPECT_TRUE(buttons[1]->has_focus());
    s.action("ui_right");
    s.action("ui_right");  // nothing further right: focus stays
    EXPECT_TRUE(buttons[2]->has_focus());
    // The button below is the only one lower down, so it is reached even from the far end of the
    // row.
    s.action("ui_down");
    EXPECT_TRUE(below->has_focus());
    // Tab follows the order in the tree, where this button was added last, so the next one is the
    // first of the row. Shift+Tab takes the same step back.
    s.key(KEY_TAB);
    EXPECT_TRUE(buttons[0]->has_focus());  // wraps to the first
    s.key(KEY_TAB, 0, KEY_MASK_SHIFT);
    EXPECT_TRUE(below->has_focus());
    int accepted = 0;
    below->pressed.connect([&] { ++accepted; });
    // The action and the bare space key must each press the focused button once, which makes two.
    s.action("ui_accept");
    s.key(KEY_SPACE, ' ');
    EXPECT_EQ(accepted, 2);
}

TEST(ControlInput, LineEditLimitsEditsAndSubmits) {
    Screen s;
    auto* edit = s.place(new LineEdit(), Rect2(0, 0, 300, 32));
    edit->set_max_length(8);
    std::vector<String> changes, submits;
    edit->text_changed.connect([&](String t) { changes.push_back(t); });
    edit->text_submitted.connect([&](String t) { submits.push_back(t); });
    s.click(Vector2(10, 10));
    ASSERT_TRUE(edit->has_focus());
    // Twenty characters are typed into a limit of eight: the first eight fit and signal a change
    // each, the other twelve are dropped in silence.
    s.type("Wanderer of the wood");
    EXPECT_EQ(edit->get_text(), "Wanderer");
    EXPECT_EQ(changes.size(), 8u);  // a key that no longer fits changes nothing
    // Backspace leaves seven characters and Home moves the caret to the front, so exactly one more
    // fits. Counted in bytes the result would be nine long, in characters it is eight.
    s.key(KEY_BACKSPACE);
    s.key(KEY_HOME);
    s.type("\xC3\xA9");  // a two-byte character counts as one
    EXPECT_EQ(edit->length(), 8);
    s.key(KEY_A, 0, KEY_MASK_CTRL);
    s.key(KEY_C, 0, KEY_MASK_CTRL);
    // Ends the selection made by Ctrl+A, so nothing is left selected when Enter submits.
    s.key(KEY_END);
    s.key(KEY_ENTER);
    ASSERT_EQ(submits.size(), 1u);
    EXPECT_EQ(submits[0], edit->get_text());
    edit->set_text("");
    // The clipboard still holds the text copied before the submit, so pasting into the emptied
    // field must bring back the submitted string whole.
    s.key(KEY_V, 0, KEY_MASK_CTRL);
    EXPECT_EQ(edit->get_text(), submits[0]);
    // The line break and the tab are removed, not turned into spaces.
    edit->set_text("a\nb\tc");  // one line of printable text
    EXPECT_EQ(edit->get_text(), "abc");
}

TEST(ControlInput, SliderSnapsToItsStep) {
    Screen s;
    auto* slider = s.place(new HSlider(), Rect2(0, 0, 214, 20));
    slider->set_max(10);
    slider->set_step(0.5);
    std::vector<double> values;
    slider->value_changed.connect([&](double v) { values.push_back(v); });
    // 3.3 is 6.6 steps of 0.5. It goes to the nearest whole step, the seventh, which is 3.5.
    slider->set_value(3.3);
    EXPECT_DOUBLE_EQ(slider->get_value(), 3.5);
    slider->set_value(99);
    EXPECT_DOUBLE_EQ(slider->get_value(), 10);
    // Not a number is refused and the old value stays. A plain clamp would not ensure that, since
    // comparisons with it are false.
    slider->set_value(std::nan(""));
    EXPECT_DOUBLE_EQ(slider->get_value(), 10);
    // The 14-px grabber travels 200 px: the middle of the track is 5.
    s.click(Vector2(107, 10));
    EXPECT_DOUBLE_EQ(slider->get_value(), 5);
    slider->grab_focus();
    s.action("ui_left");
    EXPECT_DOUBLE_EQ(slider->get_value(), 4.5);
    // One entry for each real change: the refused value adds none, and the click adds one although
    // it is both a press and a release.
    EXPECT_EQ(values, (std::vector<double>{3.5, 10, 5, 4.5}));
}

TEST(ControlInput, ScrollIsClampedToTheContent) {
    Screen s;
    auto* scroll = s.place(new ScrollContainer(), Rect2(0, 0, 200, 100));
    auto* list = new VBoxContainer();
    scroll->add_child(list);
    std::vector<Control*> rows;
    for (int i = 0; i < 10; ++i) {
        auto* r = new ColorRect();
        r->set_custom_minimum_size(Vector2(150, 36));
        list->add_child(r);
        rows.push_back(r);
    }
    // The scroll range depends on the laid out content, so it has to be computed before the limits
    // are read.
    scroll->update_layout();
    // Ten rows of 36 px and nine gaps of 4 px make 396, so a 100-px window can scroll by 296 at
    // most.
    float content = 10 * 36 + 9 * 4;
    EXPECT_FLOAT_EQ(scroll->get_max_scroll().y, content - 100);
    scroll->set_v_scroll(10000);
    EXPECT_FLOAT_EQ(scroll->get_v_scroll(), content - 100);
    scroll->set_v_scroll(-50);
    EXPECT_FLOAT_EQ(scroll->get_v_scroll(), 0);
    EXPECT_TRUE(scroll->get_v_scroll_bar()->is_visible());
    // The rows are 150 px wide in a 200-px window, so nothing needs scrolling sideways.
    EXPECT_FALSE(scroll->get_h_scroll_bar()->is_visible());
    s.move(Vector2(50, 50));
    s.tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_WHEEL_DOWN, true, Vector2(50, 50)));
    EXPECT_FLOAT_EQ(scroll->get_v_scroll(), 40);
    // The last row ends at 396, the very end of the content, so showing it whole takes the full
    // 296.
    scroll->ensure_control_visible(rows[9]);
    EXPECT_FLOAT_EQ(scroll->get_v_scroll(), content - 100);
    // Rows scrolled out of the window are not hit.
    scroll->set_v_scroll(0);
    // At offset 0 the fourth row spans 120 to 156 and would cover y = 150, but the window ends at
    // 100. A hit test that ignored the clipping would return that row.
    EXPECT_EQ(Gui::of(&s.tree)->control_at(Vector2(10, 150)), nullptr);
}

TEST(ControlInput, OptionButtonPicksFromItsList) {
    Screen s;
    auto* options = s.place(new OptionButton(), Rect2(0, 0, 160, 32));
    options->add_item("Windowed", 0);
    // The id, 7, differs from the index, 1, on purpose: the signal carries the index while
    // get_selected_id returns the id, and equal numbers would hide a mix-up.
    options->add_item("Full screen", 7);
    options->set_item_disabled(1, false);
    int picked = -1;
    options->item_selected.connect([&](int i) { picked = i; });
    // Nothing has been picked yet, so the first item added is the one shown.
    EXPECT_EQ(options->get_text(), "Windowed");
    s.click(Vector2(20, 16));
    ASSERT_TRUE(options->is_popup_open());
    // The popup has only just opened. Its buttons need a layout pass before their positions can be
    // used to aim the next click.
    Gui::of(&s.tree)->layout();
    Button* second = options->get_popup_buttons()[1];
    // Half the size is the button's centre in its own space. The transform carries it to the
    // canvas coordinates that clicks use.
    Vector2 at = second->get_global_transform_with_canvas().xform(second->get_size() / 2);
    s.click(at);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(options->get_selected_id(), 7);
    EXPECT_FALSE(options->is_popup_open());
}
