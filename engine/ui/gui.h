#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/input/input_event.h"

class Control;
class SceneTree;
class CanvasLayer;

// The interface of one tree: which control the pointer is over, which one holds the pointer while a
// button is down, which one has the keyboard focus, and the tooltip. It takes input between the nodes'
// _input and _unhandled_input, and lays every control out after each frame.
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
    void layout();
    // The tree's hook: true when the interface used the event.
    bool handle(const InputEventRef& event);

    double tooltip_delay = 0.5;
    Control* get_tooltip() const { return _tooltip_panel.get(); }

    void _control_entered(Control* control);
    void _control_leaving(Control* control);

private:
    bool _handle_mouse(const InputEventRef& event, Vector2 position, bool is_button, bool pressed);
    bool _deliver_pointer(Control* target, const InputEventRef& event, Vector2 position);
    bool _handle_key(const InputEventRef& event);
    Control* _neighbor(Control* from, int side) const;
    Control* _next_in_order(Control* from, bool forward) const;
    void _set_hover(Control* control);
    void _frame();
    // The controls that lay out the rest, in the order a walk of the tree meets them.
    std::vector<Control*> _layout_roots() const;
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
};
