#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_event.h"

class Control;
class Node;
class SceneTree;
class CanvasLayer;

// The interface of one tree: which control the pointer is over, which one holds the pointer while a
// button is down, which one has the keyboard focus, and the tooltip. It takes input between the nodes'
// _input and _unhandled_input, and after each frame (and before each pointer event) lays out again the
// outermost controls that something under them asked it to: a still interface costs nothing.
class Gui {
public:
    explicit Gui(SceneTree* tree);
    ~Gui();
    // The tree's interface, made on first use.
    static Gui* of(SceneTree* tree);
    // nullptr when the tree has none yet.
    static Gui* find(const SceneTree* tree);

    Control* get_focus_owner() const { return _focus.get(); }
    // nullptr takes the focus away.
    void set_focus(Control* control);
    Control* get_hovered() const { return _hover.get(); }
    Vector2 get_mouse_position() const { return _mouse; }
    // The topmost control under a viewport point that takes the pointer (its filter is not IGNORE).
    Control* control_at(Vector2 viewport_position) const;
    // Every visible control, bottom to top in drawing order.
    std::vector<Control*> controls_in_draw_order() const;
    // Lays out what was asked for since the last time.
    void layout();
    bool is_laying_out() const { return _laying_out; }
    // The tree's hook: true when the interface used the event.
    bool handle(const InputEventRef& event);

    double tooltip_delay = 0.5;
    Control* get_tooltip() const { return _tooltip_panel.get(); }

    void _control_entered(Control* control);
    void _control_leaving(Control* control);
    // The outermost control at or above `from` is laid out again on the next pass.
    void _queue_layout(Node* from);
    // A redraw a control asked for outside a layout pass: the next pass first checks whether what the
    // control needs changed with it.
    void _redraw_queued(Control* control);

private:
    bool _handle_mouse(const InputEventRef& event, Vector2 position, bool is_button, bool pressed);
    bool _deliver_pointer(Control* target, const InputEventRef& event, Vector2 position);
    bool _handle_key(const InputEventRef& event);
    Control* _neighbor(Control* from, int side) const;
    Control* _next_in_order(Control* from, bool forward) const;
    void _set_hover(Control* control);
    void _frame();
    // The outermost controls to lay out now, taken off the queue. One under a hidden layer is queued
    // again: it waits until it shows.
    std::vector<Control*> _every_root();
    std::vector<Control*> _queued_roots();
    void _queue_root(Control* root);
    void _check_redrawn();
    void _show_tooltip();
    void _hide_tooltip();

    SceneTree* _tree;
    ObjectRef<Control> _focus;
    ObjectRef<Control> _hover;
    ObjectRef<Control> _capture;
    ObjectRef<Control> _tooltip_panel;
    ObjectRef<CanvasLayer> _tooltip_layer;
    int _buttons_down = 0;
    // Every control in the tree, in the order they entered it; the interface's walks start from these
    // rather than from the whole tree, which in a forest is mostly things that are not controls.
    std::vector<Control*> _controls;
    Vector2 _mouse;
    double _hover_time = 0.0;
    // Outermost controls (or controls that were, when they asked) waiting to be laid out.
    std::vector<ObjectID> _queued;
    // Controls redrawn since the last pass.
    std::vector<ObjectID> _redrawn;
    // Everything is laid out on the next pass: the window's size or a theme changed.
    bool _everything = true;
    uint64_t _theme_revision = 0;
    bool _laying_out = false;
};
