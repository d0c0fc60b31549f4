#pragma once

#include <array>
#include <map>
#include <memory>

#include "engine/scene/canvas_item.h"
#include "engine/ui/theme.h"

class Gui;

// A rectangle of the interface: placed by anchors and offsets against its parent (or the viewport),
// sized at least to its minimum, laid out by containers, and hit by the pointer in window pixels.
class Control : public CanvasItem {
    QCLASS(Control, CanvasItem)
public:
    enum LayoutPreset {
        PRESET_TOP_LEFT,
        PRESET_TOP_RIGHT,
        PRESET_BOTTOM_LEFT,
        PRESET_BOTTOM_RIGHT,
        PRESET_CENTER_LEFT,
        PRESET_CENTER_TOP,
        PRESET_CENTER_RIGHT,
        PRESET_CENTER_BOTTOM,
        PRESET_CENTER,
        PRESET_LEFT_WIDE,
        PRESET_TOP_WIDE,
        PRESET_RIGHT_WIDE,
        PRESET_BOTTOM_WIDE,
        PRESET_VCENTER_WIDE,
        PRESET_HCENTER_WIDE,
        PRESET_FULL_RECT,
    };
    enum SizeFlags {
        SIZE_SHRINK_BEGIN = 0,
        SIZE_FILL = 1,
        SIZE_EXPAND = 2,
        SIZE_EXPAND_FILL = 3,
        SIZE_SHRINK_CENTER = 4,
        SIZE_SHRINK_END = 8,
    };
    enum MouseFilter { MOUSE_FILTER_STOP, MOUSE_FILTER_PASS, MOUSE_FILTER_IGNORE };
    enum FocusMode { FOCUS_NONE, FOCUS_CLICK, FOCUS_ALL };
    enum CursorShape {
        CURSOR_ARROW,
        CURSOR_IBEAM,
        CURSOR_POINTING_HAND,
        CURSOR_CROSS,
        CURSOR_DRAG,
        CURSOR_MOVE
    };

    Control();
    ~Control() override;

    // ---- placement ----
    float get_anchor(Side side) const { return _anchor[side]; }
    // Moves the anchor; the offsets keep the control where it is unless `keep_offset`.
    void set_anchor(Side side, float anchor, bool keep_offset = false);
    float get_offset(Side side) const { return _offset[side]; }
    void set_offset(Side side, float offset);
    void set_anchors_preset(LayoutPreset preset, bool keep_offsets = false);
    // Anchors and offsets both from the preset, the control keeping its minimum size (plus `margin`).
    void set_anchors_and_offsets_preset(LayoutPreset preset, int margin = 0);
    void set_offsets_preset(LayoutPreset preset, int margin = 0);

    Vector2 get_position() const { return _pos; }
    void set_position(Vector2 position);
    Vector2 get_size() const { return _size; }
    void set_size(Vector2 size);
    Vector2 get_end() const { return _pos + _size; }
    Rect2 get_rect() const { return Rect2(_pos, _size); }
    Vector2 get_global_position() const { return get_global_transform().origin; }
    void set_global_position(Vector2 position);
    Rect2 get_global_rect() const { return Rect2(get_global_position(), _size); }
    // The size of what the control is placed against: its parent control, else the viewport.
    Vector2 get_parent_area_size() const;

    Vector2 get_custom_minimum_size() const { return _custom_min; }
    void set_custom_minimum_size(Vector2 size);
    // What the control's own content needs; containers add their children's.
    virtual Vector2 get_minimum_size() const { return Vector2(); }
    Vector2 get_combined_minimum_size() const;
    // Tells the parent container that the minimum changed.
    void update_minimum_size();

    int get_h_size_flags() const { return _size_flags[0]; }
    void set_h_size_flags(int flags);
    int get_v_size_flags() const { return _size_flags[1]; }
    void set_v_size_flags(int flags);
    float get_stretch_ratio() const { return _stretch_ratio; }
    void set_stretch_ratio(float ratio);

    Vector2 get_pivot_offset() const { return _pivot; }
    void set_pivot_offset(Vector2 pivot) { _pivot = pivot; }
    Vector2 get_scale() const { return _scale; }
    void set_scale(Vector2 scale) { _scale = scale; }
    double get_rotation() const { return _rotation; }
    void set_rotation(double rotation) { _rotation = rotation; }
    Transform2D get_transform() const override;

    bool is_clipping_contents() const { return _clip_contents; }
    void set_clip_contents(bool clip) { _clip_contents = clip; }

    // ---- pointer and focus ----
    MouseFilter get_mouse_filter() const { return _mouse_filter; }
    void set_mouse_filter(MouseFilter filter) { _mouse_filter = filter; }
    FocusMode get_focus_mode() const { return _focus_mode; }
    void set_focus_mode(FocusMode mode);
    CursorShape get_default_cursor_shape() const { return _cursor; }
    void set_default_cursor_shape(CursorShape shape) { _cursor = shape; }
    String tooltip_text;
    // A control shown as the tooltip instead of the plain text; nullptr for the text.
    virtual Control* _make_custom_tooltip(const String& /*text*/) const { return nullptr; }

    bool has_focus() const;
    void grab_focus();
    void release_focus();
    // Where arrow keys and the D-pad move the focus from here; empty: the nearest control that way.
    ObjectRef<Control> focus_neighbor[4];
    ObjectRef<Control> focus_next;
    ObjectRef<Control> focus_previous;
    // The point in the control's own coordinates under a viewport position.
    Vector2 to_local_point(Vector2 viewport_position) const;
    Vector2 get_local_mouse_position() const;
    bool has_point(Vector2 local_point) const { return Rect2(Vector2(), _size).has_point(local_point); }
    // Marks the event being handled as used, so no other handler receives it.
    void accept_event();

    // Pointer events arrive with positions in the control's own coordinates.
    virtual void _gui_input(const InputEventRef& /*event*/) {}

    // ---- theme ----
    void set_theme(std::shared_ptr<Theme> theme);
    std::shared_ptr<Theme> get_theme() const { return _theme; }
    // The kind the control looks itself up under in themes; its class name unless set.
    const StringName& get_theme_type_variation() const { return _theme_type_variation; }
    void set_theme_type_variation(const StringName& type);
    void add_theme_color_override(const StringName& name, Color c);
    void add_theme_constant_override(const StringName& name, int v);
    void add_theme_font_size_override(const StringName& name, int v);
    void add_theme_font_override(const StringName& name, std::shared_ptr<Font> f);
    void add_theme_stylebox_override(const StringName& name, std::shared_ptr<StyleBox> s);
    void remove_theme_color_override(const StringName& name);
    Color get_theme_color(const StringName& name, const StringName& type = StringName()) const;
    int get_theme_constant(const StringName& name, const StringName& type = StringName()) const;
    int get_theme_font_size(const StringName& name, const StringName& type = StringName()) const;
    std::shared_ptr<Font> get_theme_font(const StringName& name, const StringName& type = StringName()) const;
    std::shared_ptr<StyleBox> get_theme_stylebox(const StringName& name,
                                                 const StringName& type = StringName()) const;
    bool has_theme_stylebox(const StringName& name, const StringName& type = StringName()) const;

    // Lays out this control and everything below it against its parent area (the interface does it after
    // a frame that changed something it reads; tests call it after changing things).
    void update_layout();
    // Places the control at a rectangle of its parent; containers place their children with it.
    void _set_rect(Rect2 rect);

    void _enter_tree() override;
    void _exit_tree() override;

    Signal<InputEventRef> gui_input;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> resized;
    Signal<> minimum_size_changed;

    static void _bind(ClassInfo& info);

protected:
    friend class Container;
    friend class Gui;
    // Called when the size changed by layout or by a caller.
    virtual void _resized() {}
    // Asks the interface to lay out the outermost control above this one again after the frame: for every
    // change to what a layout pass reads.
    void _queue_layout();
    void _redraw_queued() override;
    // It leaves (or rejoins) its parent's arrangement.
    void _top_level_changed() override { _queue_layout(); }
    void _layout_pass(Vector2 parent_size);
    virtual void _layout_children() {}
    // The chain of kinds themes are searched under, most specific first.
    std::vector<StringName> _theme_types(const StringName& type) const;
    template <class T, class Find>
    bool _lookup(const StringName& name, const StringName& type, const std::map<StringName, T>& overrides,
                 Find find, T& out) const;

private:
    void _compute_rect(Vector2 parent_size);
    void _apply_size(Vector2 size, Vector2 parent_size);
    // After a caller changed the anchors or offsets (given as they were before): a container must put
    // its child back, and children anchored to the control follow its new size. The interface's own
    // pass places controls without asking for another.
    void _placed(const std::array<float, 4>& anchor, const std::array<float, 4>& offset);

    std::array<float, 4> _anchor{0, 0, 0, 0};
    std::array<float, 4> _offset{0, 0, 0, 0};
    Vector2 _pos;
    Vector2 _size;
    Vector2 _custom_min;
    std::array<int, 2> _size_flags{SIZE_FILL, SIZE_FILL};
    float _stretch_ratio = 1.0f;
    Vector2 _pivot;
    Vector2 _scale{1, 1};
    double _rotation = 0.0;
    bool _clip_contents = false;
    MouseFilter _mouse_filter = MOUSE_FILTER_STOP;
    FocusMode _focus_mode = FOCUS_NONE;
    CursorShape _cursor = CURSOR_ARROW;
    std::shared_ptr<Theme> _theme;
    StringName _theme_type_variation;
    // The interface of the tree the control is in, and whether its layout is asked for there.
    Gui* _gui = nullptr;
    bool _layout_queued = false;
    bool _redraw_check_queued = false;
    ConnectionId _leaving_link = 0;
    // What the content needed when the control was last placed: a redraw that changed it (a style or
    // texture changed in place) lays the control out again.
    Vector2 _own_min;
    std::map<StringName, Color> _color_overrides;
    std::map<StringName, int> _constant_overrides;
    std::map<StringName, int> _font_size_overrides;
    std::map<StringName, std::shared_ptr<Font>> _font_overrides;
    std::map<StringName, std::shared_ptr<StyleBox>> _style_overrides;
};
