/*
 * Turns anchors and offsets into a control's rectangle, resolves theme items and ties the control
 * to its tree's Gui. Placement setters change the anchors or offsets, recompute the rectangle
 * through _compute_rect, then call _placed, which asks the Gui for a layout if something differs.
 * A layout pass runs from parent to children, so each child is measured against a parent already
 * settled. Theme lookups try the control's own overrides, then the themes on it and its ancestors,
 * then the default theme. Without a _gui, which is set on entering a tree and cleared on leaving,
 * layout requests do nothing.
 */
#include "engine/ui/control.h"

#include <algorithm>
#include <cmath>

#include "engine/core/class_cast.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/gui.h"

QCLASS_IMPL(Control)

void Control::_bind(ClassInfo& info) {
    info.property("position", &Control::get_position, &Control::set_position);
    info.property("size", &Control::get_size, &Control::set_size);
    info.property("scale", &Control::get_scale, &Control::set_scale);
    info.property("rotation", &Control::get_rotation, &Control::set_rotation);
    info.property("custom_minimum_size", &Control::get_custom_minimum_size,
                  &Control::set_custom_minimum_size);
}

namespace {

struct PresetAnchors {
    float l, t, r, b;
};

// Indexed by LayoutPreset, so the rows must stay in the enum's order. Each holds left, top, right
// and bottom as fractions of the parent: the second, {1, 0, 1, 0}, pins all sides to the top right
// corner.
const PresetAnchors PRESETS[] = {
    {0, 0, 0, 0},       {1, 0, 1, 0},       {0, 1, 0, 1},
    {1, 1, 1, 1},       {0, 0.5f, 0, 0.5f}, {0.5f, 0, 0.5f, 0},
    {1, 0.5f, 1, 0.5f}, {0.5f, 1, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f},
    {0, 0, 0, 1},       {0, 0, 1, 0},       {1, 0, 1, 1},
    {0, 1, 1, 1},       {0, 0.5f, 1, 0.5f}, {0.5f, 0, 0.5f, 1},
    {0, 0, 1, 1},
};

// The offsets of one axis for a pair of anchors, the control keeping `size` and `margin` from the edges.
void preset_offsets(float a_begin, float a_end, float size, float margin, float& begin, float& end) {
    // Equal anchors give a fixed size, different ones a stretched span. With size 100 and margin
    // 8, anchor 0 gives 8 and 108, anchor 1 gives -108 and -8, and an anchor between them gives
    // -50 and 50, ignoring the margin. Anchors 0 and 1 together give 8 and -8, a span 16 shorter
    // than the parent.
    if (a_begin == a_end) {
        if (a_begin == 0.0f) {
            begin = margin;
            end = margin + size;
        } else if (a_begin == 1.0f) {
            begin = -margin - size;
            end = -margin;
        } else {
            begin = -size / 2;
            end = size / 2;
        }
    } else {
        begin = margin;
        end = -margin;
    }
}

}  // namespace

Control::Control() {
    _tell_redraws = true;
    // Connected here rather than in _enter_tree, so a subclass that overrides the hook cannot cut the
    // control off from the interface's focus, hover and layout.
    tree_entered.connect(
        [this] {
            _gui = Gui::of(get_tree());
            _gui->_control_entered(this);
        },
        this);
    // The id is kept for the destructor, which cuts this handler off and reports the leaving
    // itself.
    _leaving_link = tree_exiting.connect(
        [this] {
            if (_gui) _gui->_control_leaving(this);
            _gui = nullptr;
        },
        this);
    // Containers leave hidden children out, so showing or hiding one changes the arrangement.
    visibility_changed.connect([this] { _queue_layout(); }, this);
    child_order_changed.connect([this] { _queue_layout(); }, this);
}

Control::~Control() {
    // Deleted straight out of a tree, the node leaves it only in ~Node, when this part is gone: it
    // leaves the interface now.
    if (!_gui) return;
    // Left connected, the handler would run from ~Node and use members that are already destroyed.
    tree_exiting.disconnect(_leaving_link);
    _gui->_control_leaving(this);
    _gui = nullptr;
}

void Control::_queue_layout() {
    if (_gui) _gui->_queue_layout(this);
}

void Control::_redraw_queued() {
    if (_gui) _gui->_redraw_queued(this);
}

void Control::_placed(const std::array<float, 4>& anchor, const std::array<float, 4>& offset) {
    // Compared by value, so writing back the same placement asks for no layout.
    if (_gui && !_gui->is_laying_out() && (anchor != _anchor || offset != _offset)) _gui->_queue_layout(this);
}

void Control::_enter_tree() {}
void Control::_exit_tree() {}

// Looks at the direct parent only: below a node that is not a control, the viewport's size counts,
// not that of a control higher up. With neither, the default size stands in, so a control can be
// placed before it enters a tree.
Vector2 Control::get_parent_area_size() const {
    if (auto* parent = class_cast<Control>(get_parent())) return parent->get_size();
    if (Viewport* vp = get_viewport()) return vp->get_size();
    return Vector2(Viewport::DEFAULT_WIDTH, Viewport::DEFAULT_HEIGHT);
}

void Control::set_anchor(Side side, float anchor, bool keep_offset) {
    const auto was_anchor = _anchor;
    const auto was_offset = _offset;
    Vector2 parent = get_parent_area_size();
    float extent = (side == SIDE_LEFT || side == SIDE_RIGHT) ? parent.x : parent.y;
    // Cancels the anchor's move: going from 0 to 1 in a parent 800 wide turns an offset of 10 into
    // -790, which is still the point 10.
    if (!keep_offset) _offset[side] -= (anchor - _anchor[side]) * extent;
    _anchor[side] = anchor;
    _compute_rect(parent);
    _placed(was_anchor, was_offset);
}

void Control::set_offset(Side side, float offset) {
    const auto was_offset = _offset;
    _offset[side] = offset;
    _compute_rect(get_parent_area_size());
    _placed(_anchor, was_offset);
}

// Each side goes through set_anchor, so with `keep_offsets` the rectangle passes through
// intermediate shapes and resized can fire more than once.
void Control::set_anchors_preset(LayoutPreset preset, bool keep_offsets) {
    const PresetAnchors& p = PRESETS[preset];
    set_anchor(SIDE_LEFT, p.l, keep_offsets);
    set_anchor(SIDE_TOP, p.t, keep_offsets);
    set_anchor(SIDE_RIGHT, p.r, keep_offsets);
    set_anchor(SIDE_BOTTOM, p.b, keep_offsets);
}

// Leaves the anchors alone, so the control lands where the preset says only if they already match
// it. The size comes from the combined minimum, not the current size.
void Control::set_offsets_preset(LayoutPreset preset, int margin) {
    const PresetAnchors& p = PRESETS[preset];
    const auto was_offset = _offset;
    Vector2 size = get_combined_minimum_size();
    float m = static_cast<float>(margin);
    preset_offsets(p.l, p.r, size.x, m, _offset[SIDE_LEFT], _offset[SIDE_RIGHT]);
    preset_offsets(p.t, p.b, size.y, m, _offset[SIDE_TOP], _offset[SIDE_BOTTOM]);
    _compute_rect(get_parent_area_size());
    _placed(_anchor, was_offset);
}

void Control::set_anchors_and_offsets_preset(LayoutPreset preset, int margin) {
    const PresetAnchors& p = PRESETS[preset];
    const auto was_anchor = _anchor;
    const auto was_offset = _offset;
    // Written directly, so the rectangle is computed once, with anchors and offsets both in place.
    _anchor = {p.l, p.t, p.r, p.b};
    set_offsets_preset(preset, margin);
    // The call inside set_offsets_preset compares only offsets; this one also catches a change of
    // anchors alone.
    _placed(was_anchor, was_offset);
}

void Control::set_position(Vector2 position) {
    Vector2 parent = get_parent_area_size();
    Vector2 size = _size;
    const auto was_offset = _offset;
    // All four offsets change so that the size is kept: with anchors 0 and 1 in a parent 400 wide,
    // moving a control 100 wide to 50 gives offsets of 50 and -250.
    _offset[SIDE_LEFT] = position.x - _anchor[SIDE_LEFT] * parent.x;
    _offset[SIDE_TOP] = position.y - _anchor[SIDE_TOP] * parent.y;
    _offset[SIDE_RIGHT] = position.x + size.x - _anchor[SIDE_RIGHT] * parent.x;
    _offset[SIDE_BOTTOM] = position.y + size.y - _anchor[SIDE_BOTTOM] * parent.y;
    _compute_rect(parent);
    _placed(_anchor, was_offset);
}

void Control::set_size(Vector2 size) {
    _apply_size(size, get_parent_area_size());
}

void Control::_apply_size(Vector2 size, Vector2 parent) {
    const auto was_offset = _offset;
    // The start stays put and only the end moves. If the size asked for is below the minimum, the
    // rectangle is held to the minimum while the offsets keep the request.
    _offset[SIDE_RIGHT] = _pos.x + size.x - _anchor[SIDE_RIGHT] * parent.x;
    _offset[SIDE_BOTTOM] = _pos.y + size.y - _anchor[SIDE_BOTTOM] * parent.y;
    _compute_rect(parent);
    _placed(_anchor, was_offset);
}

void Control::set_global_position(Vector2 position) {
    CanvasItem* parent = get_parent_item();
    set_position(parent ? parent->get_global_transform().xform_inv(position) : position);
}

// The rectangle is stored as offsets against the current anchors, so a later _compute_rect with
// the same parent size arrives at the same place.
void Control::_set_rect(Rect2 rect) {
    Vector2 parent = get_parent_area_size();
    const auto was_offset = _offset;
    _offset[SIDE_LEFT] = rect.position.x - _anchor[SIDE_LEFT] * parent.x;
    _offset[SIDE_TOP] = rect.position.y - _anchor[SIDE_TOP] * parent.y;
    _offset[SIDE_RIGHT] = rect.end().x - _anchor[SIDE_RIGHT] * parent.x;
    _offset[SIDE_BOTTOM] = rect.end().y - _anchor[SIDE_BOTTOM] * parent.y;
    _compute_rect(parent);
    _placed(_anchor, was_offset);
}

void Control::_compute_rect(Vector2 parent) {
    Vector2 begin(_anchor[SIDE_LEFT] * parent.x + _offset[SIDE_LEFT],
                  _anchor[SIDE_TOP] * parent.y + _offset[SIDE_TOP]);
    Vector2 end(_anchor[SIDE_RIGHT] * parent.x + _offset[SIDE_RIGHT],
                _anchor[SIDE_BOTTOM] * parent.y + _offset[SIDE_BOTTOM]);
    _own_min = get_minimum_size();
    // With anchors 0 and 1, offsets 10 and -10 and a parent 200 wide, the span is 10 to 190; a
    // minimum of 220 makes it end at 230 instead.
    Vector2 min(std::max(_own_min.x, _custom_min.x), std::max(_own_min.y, _custom_min.y));
    // A control never shrinks below what its content needs; it grows toward its end.
    Vector2 size(std::max(end.x - begin.x, min.x), std::max(end.y - begin.y, min.y));
    bool size_changed = size != _size;
    // Both are stored before the notifications, so _resized and listeners of resized read the new
    // rectangle. A move that keeps the size notifies nobody here.
    _pos = begin;
    _size = size;
    if (size_changed) {
        queue_redraw();
        _resized();
        resized.emit();
    }
}

void Control::set_custom_minimum_size(Vector2 size) {
    if (size == _custom_min) return;
    _custom_min = size;
    update_minimum_size();
}

Vector2 Control::get_combined_minimum_size() const {
    Vector2 own = get_minimum_size();
    return Vector2(std::max(own.x, _custom_min.x), std::max(own.y, _custom_min.y));
}

// The signal goes out at once while the layout is only queued, so a listener may still see the old
// size. Change the state that get_minimum_size reads before calling this.
void Control::update_minimum_size() {
    queue_redraw();
    _queue_layout();
    minimum_size_changed.emit();
}

void Control::set_h_size_flags(int flags) {
    _size_flags[0] = flags;
    update_minimum_size();
}
void Control::set_v_size_flags(int flags) {
    _size_flags[1] = flags;
    update_minimum_size();
}
void Control::set_stretch_ratio(float ratio) {
    _stretch_ratio = ratio;
    update_minimum_size();
}

Transform2D Control::get_transform() const {
    // Scale and rotation turn about the pivot.
    Transform2D about = Transform2D::from_parts(Vector2(), _rotation, _scale);
    Transform2D t = about;
    // Keeps the pivot fixed at _pos + _pivot: with position 10, pivot 50 and scale 2 on one axis,
    // the origin is 10 + 50 - 100 = -40, and the pivot lands at -40 + 100 = 60.
    t.origin = _pos + _pivot - about.basis_xform(_pivot);
    return t;
}

void Control::set_focus_mode(FocusMode mode) {
    _focus_mode = mode;
    if (mode == FOCUS_NONE && has_focus()) release_focus();
}

bool Control::has_focus() const {
    Gui* gui = Gui::find(get_tree());
    return gui && gui->get_focus_owner() == this;
}

void Control::grab_focus() {
    if (_focus_mode == FOCUS_NONE || !is_inside_tree()) return;
    Gui::of(get_tree())->set_focus(this);
}

void Control::release_focus() {
    // The check keeps a control that lacks the focus from clearing another's.
    if (has_focus()) Gui::of(get_tree())->set_focus(nullptr);
}

Vector2 Control::to_local_point(Vector2 viewport_position) const {
    return get_global_transform_with_canvas().affine_inverse().xform(viewport_position);
}

Vector2 Control::get_local_mouse_position() const {
    Gui* gui = Gui::find(get_tree());
    return to_local_point(gui ? gui->get_mouse_position() : Vector2());
}

void Control::accept_event() {
    if (SceneTree* tree = get_tree()) tree->set_input_as_handled();
}

// ---- theme ----

void Control::set_theme(std::shared_ptr<Theme> theme) {
    _theme = std::move(theme);
    queue_redraw();
    // Everything below reads it: the outermost control's pass reaches all of them, and what they keep
    // from the themes they read is asked again.
    Theme::count_change();
    _queue_layout();
}

void Control::set_theme_type_variation(const StringName& type) {
    if (type == _theme_type_variation) return;
    _theme_type_variation = type;
    update_minimum_size();
}

// A colour does not enter the minimum size, so a redraw is enough; the constant, font and style
// overrides can change it and go through update_minimum_size.
void Control::add_theme_color_override(const StringName& n, Color c) {
    _color_overrides[n] = c;
    queue_redraw();
}
void Control::add_theme_constant_override(const StringName& n, int v) {
    _constant_overrides[n] = v;
    update_minimum_size();
}
void Control::add_theme_font_size_override(const StringName& n, int v) {
    _font_size_overrides[n] = v;
    update_minimum_size();
}
void Control::add_theme_font_override(const StringName& n, std::shared_ptr<Font> f) {
    _font_overrides[n] = std::move(f);
    update_minimum_size();
}
void Control::add_theme_stylebox_override(const StringName& n, std::shared_ptr<StyleBox> s) {
    _style_overrides[n] = std::move(s);
    update_minimum_size();
}
void Control::remove_theme_color_override(const StringName& n) {
    _color_overrides.erase(n);
    queue_redraw();
}

// An explicit type is searched alone, with no fallback to the class chain. Otherwise the variation
// comes first, then the class names from the control's own up to Control, where the walk stops.
std::vector<StringName> Control::_theme_types(const StringName& type) const {
    std::vector<StringName> types;
    if (!type.empty()) {
        types.push_back(type);
        return types;
    }
    if (!_theme_type_variation.empty()) types.push_back(_theme_type_variation);
    static const StringName CONTROL("Control");
    for (const ClassInfo* c = &get_class_info(); c; c = c->parent()) {
        types.push_back(c->name());
        if (c->name() == CONTROL) break;
    }
    return types;
}

// An override on this control wins whatever `type` was asked for; overrides on ancestors are not
// read. The nearest theme with any matching type wins, even if a farther one matches a more
// specific type. `find` must fill `out` when it returns true.
template <class T, class Find>
bool Control::_lookup(const StringName& name, const StringName& type,
                      const std::map<StringName, T>& overrides, Find find, T& out) const {
    auto it = overrides.find(name);
    if (it != overrides.end()) {
        out = it->second;
        return true;
    }
    std::vector<StringName> types = _theme_types(type);
    auto search = [&](const Theme& theme) {
        for (const StringName& t : types)
            if (find(theme, name, t, out)) return true;
        return false;
    };
    // Nodes that are not controls are stepped over, so a theme still reaches controls below them.
    for (const Node* n = this; n; n = n->get_parent()) {
        auto* c = class_cast<Control>(n);
        if (c && c->_theme && search(*c->_theme)) return true;
    }
    return search(*Theme::get_default());
}

Color Control::get_theme_color(const StringName& name, const StringName& type) const {
    Color out(1, 1, 1, 1);
    _lookup(
        name, type, _color_overrides,
        [](const Theme& t, const StringName& n, const StringName& k, Color& o) {
            const Color* c = t.find_color(n, k);
            if (c) o = *c;
            return c != nullptr;
        },
        out);
    return out;
}

int Control::get_theme_constant(const StringName& name, const StringName& type) const {
    // A constant found nowhere reads as 0, just like one set to 0.
    int out = 0;
    _lookup(
        name, type, _constant_overrides,
        [](const Theme& t, const StringName& n, const StringName& k, int& o) {
            const int* c = t.find_constant(n, k);
            if (c) o = *c;
            return c != nullptr;
        },
        out);
    return out;
}

int Control::get_theme_font_size(const StringName& name, const StringName& type) const {
    int out = 0;
    if (_lookup(
            name, type, _font_size_overrides,
            [](const Theme& t, const StringName& n, const StringName& k, int& o) {
                const int* c = t.find_font_size(n, k);
                if (c) o = *c;
                return c != nullptr;
            },
            out))
        return out;
    // The nearest theme supplies its default size and ends the walk, whatever that size is.
    for (const Node* n = this; n; n = n->get_parent())
        if (auto* c = class_cast<Control>(n); c && c->_theme) return c->_theme->get_default_font_size();
    return Theme::get_default()->get_default_font_size();
}

std::shared_ptr<Font> Control::get_theme_font(const StringName& name, const StringName& type) const {
    std::shared_ptr<Font> out;
    if (_lookup(
            name, type, _font_overrides,
            [](const Theme& t, const StringName& n, const StringName& k, std::shared_ptr<Font>& o) {
                o = t.find_font(n, k);
                return o != nullptr;
            },
            out))
        return out;
    // Unlike the size, a theme without a default font is passed over in favour of one farther out.
    // The final fallback is returned untested, and Button checks for null before using it.
    for (const Node* n = this; n; n = n->get_parent())
        if (auto* c = class_cast<Control>(n); c && c->_theme && c->_theme->get_default_font())
            return c->_theme->get_default_font();
    return Theme::get_default()->get_default_font();
}

std::shared_ptr<StyleBox> Control::get_theme_stylebox(const StringName& name, const StringName& type) const {
    std::shared_ptr<StyleBox> out;
    _lookup(
        name, type, _style_overrides,
        [](const Theme& t, const StringName& n, const StringName& k, std::shared_ptr<StyleBox>& o) {
            o = t.find_stylebox(n, k);
            return o != nullptr;
        },
        out);
    // The empty box lets callers draw and measure without a null test. An override stored as null
    // ends the lookup and ends up here too.
    if (!out) out = std::make_shared<StyleBoxEmpty>();
    return out;
}

bool Control::has_theme_stylebox(const StringName& name, const StringName& type) const {
    std::shared_ptr<StyleBox> out;
    return _lookup(
        name, type, _style_overrides,
        [](const Theme& t, const StringName& n, const StringName& k, std::shared_ptr<StyleBox>& o) {
            o = t.find_stylebox(n, k);
            return o != nullptr;
        },
        out);
}

// ---- layout ----

void Control::update_layout() {
    // Starts from the parent's current size, so nothing above this control is placed again.
    _layout_pass(get_parent_area_size());
}

void Control::_layout_pass(Vector2 parent_size) {
    // The order matters: _layout_children shares out _size, so the control's own rectangle comes
    // first. The recursion then recomputes each child from the offsets a container has just
    // written, against the same _size, and carries on to the levels below.
    _compute_rect(parent_size);
    _layout_children();
    for (Node* child : get_children())
        if (auto* c = class_cast<Control>(child)) c->_layout_pass(_size);
}
