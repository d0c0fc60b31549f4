#pragma once

#include "engine/core/color.h"
#include "engine/core/transform2d.h"
#include "engine/scene/node.h"

// Anything drawn on a canvas: visibility, tint and draw order. Node2D and Control derive from it.
class CanvasItem : public Node {
    QCLASS(CanvasItem, Node)
public:
    bool is_visible() const { return _visible; }
    void set_visible(bool visible);
    void show() { set_visible(true); }
    void hide() { set_visible(false); }
    // Visible itself and through every canvas-item ancestor.
    bool is_visible_in_tree() const;

    Color get_modulate() const { return _modulate; }
    void set_modulate(Color c) { _modulate = c; }
    Color get_self_modulate() const { return _self_modulate; }
    void set_self_modulate(Color c) { _self_modulate = c; }
    // The tint inherited from canvas-item ancestors times this item's own.
    Color get_modulate_in_tree() const;

    int get_z_index() const { return _z_index; }
    void set_z_index(int z) { _z_index = z; }
    bool is_z_relative() const { return _z_as_relative; }
    void set_z_as_relative(bool relative) { _z_as_relative = relative; }
    int get_z_in_tree() const;
    int get_light_mask() const { return _light_mask; }
    void set_light_mask(int mask) { _light_mask = mask; }

    virtual Transform2D get_transform() const { return Transform2D(); }
    Transform2D get_global_transform() const;
    // The nearest ancestor that is a canvas item, or nullptr where the chain starts.
    CanvasItem* get_parent_item() const;

    // Drawing: asks for _draw to be run again before the next picture.
    void queue_redraw() { _redraw_pending = true; }
    bool is_redraw_pending() const { return _redraw_pending; }
    virtual void _draw() {}

    Signal<> visibility_changed;

    static void _bind(ClassInfo& info);

protected:
    bool _redraw_pending = true;

private:
    bool _visible = true;
    bool _z_as_relative = true;
    int _z_index = 0;
    int _light_mask = 1;
    Color _modulate{1, 1, 1, 1};
    Color _self_modulate{1, 1, 1, 1};
};
