/*
 * Routes pointer and key events to controls and decides when controls are laid out. A pointer
 * event first brings the layout up to date, then goes to the control holding the capture or,
 * failing that, to the topmost one under the pointer, and climbs through parent controls until one
 * uses or stops it. Other events start at the focused control, and only if nobody uses them may
 * they move the focus. Layout requests gather in a queue of object ids, which layout() reduces to
 * outermost controls before running them. Handlers and layout passes may free controls, so the
 * code holds references or ids across those calls and looks again afterwards.
 */
#include "engine/ui/gui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/class_cast.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/scene/canvas_layer.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "engine/ui/control.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"

namespace {

// Names the tree's extension slot; of() and find() must use the same one.
constexpr const char* KEY = "gui";
constexpr int TOOLTIP_LAYER = 128;

// The same pointer event with its position in a control's own coordinates.
InputEventRef localized(const InputEventRef& event, const Control& control) {
    if (const auto* b = event->as<InputEventMouseButton>()) {
        auto copy =
            InputEventMouseButton::make(b->button_index, b->pressed, control.to_local_point(b->position));
        copy->device = b->device;
        copy->double_click = b->double_click;
        copy->factor = b->factor;
        copy->button_mask = b->button_mask;
        copy->modifiers = b->modifiers;
        return copy;
    }
    if (const auto* m = event->as<InputEventMouseMotion>()) {
        auto copy = std::make_shared<InputEventMouseMotion>();
        copy->device = m->device;
        copy->position = control.to_local_point(m->position);
        // Motion is a difference between two points, so only the basis of the inverse transform
        // applies. At a scale of 2, a move of 10 on screen becomes 5 in the control, wherever the
        // control stands.
        Transform2D inv = control.get_global_transform_with_canvas().affine_inverse();
        copy->relative = inv.basis_xform(m->relative);
        copy->button_mask = m->button_mask;
        copy->modifiers = m->modifiers;
        return copy;
    }
    // Events without a position are passed on as the same object, not a copy.
    return event;
}

// The nearest layer at or above the node decides; a node under none counts as layer 0.
int layer_of(const Node* n) {
    for (; n; n = n->get_parent())
        if (auto* layer = class_cast<CanvasLayer>(n)) return layer->get_layer();
    return 0;
}

// A control whose clipping ancestors all contain the point.
bool inside_clips(const Control* c, Vector2 viewport_pos) {
    // Starts at the parent, since control_at() tests the control's own area separately. The point
    // is converted anew for each ancestor, as each has its own coordinates.
    for (const Node* n = c->get_parent(); n; n = n->get_parent()) {
        auto* p = class_cast<Control>(n);
        if (p && p->is_clipping_contents() && !p->has_point(p->to_local_point(viewport_pos))) return false;
    }
    return true;
}

}  // namespace

Gui::Gui(SceneTree* tree) : _tree(tree) {
    // Both callbacks hold a bare `this`, so the object has to live as long as the tree can call
    // them; of() keeps it in a slot of that same tree.
    tree->gui_input_hook = [this](const InputEventRef& e) { return handle(e); };
    tree->frame_ended.connect([this] { _frame(); });
    tree->get_root_viewport()->size_changed.connect([this] { _everything = true; });
}

Gui::~Gui() = default;

Gui* Gui::of(SceneTree* tree) {
    if (!tree) return nullptr;
    std::shared_ptr<void>& slot = tree->extension(KEY);
    // The slot owns the object through a shared_ptr<void>, which still runs Gui's own destructor
    // because make_shared recorded the type.
    if (!slot) slot = std::make_shared<Gui>(tree);
    return static_cast<Gui*>(slot.get());
}

Gui* Gui::find(const SceneTree* tree) {
    if (!tree) return nullptr;
    // An empty slot is left empty here, so looking for an interface doesn't make one.
    std::shared_ptr<void>& slot = const_cast<SceneTree*>(tree)->extension(KEY);
    return static_cast<Gui*>(slot.get());
}

void Gui::set_focus(Control* control) {
    Control* old = _focus.get();
    if (old == control) return;
    // The new owner is stored before either signal goes out, so a handler asking for the focus
    // owner gets the new one. The old control hears of its loss before the new one hears of its
    // gain.
    _focus = ObjectRef<Control>(control);
    if (old) {
        old->queue_redraw();
        old->focus_exited.emit();
    }
    if (control) {
        control->queue_redraw();
        control->focus_entered.emit();
    }
}

void Gui::_control_entered(Control* control) {
    _controls.push_back(control);
    _queue_layout(control);
}

void Gui::_control_leaving(Control* control) {
    // _controls holds plain pointers, so a control must be taken out before it can be freed.
    _controls.erase(std::remove(_controls.begin(), _controls.end(), control), _controls.end());
    // What it leaves is arranged without it; it is asked for again wherever it enters next.
    control->_layout_queued = false;
    control->_redraw_check_queued = false;
    // The request starts at the parent: the siblings need arranging again, not the control that
    // goes.
    if (Node* parent = control->get_parent()) _queue_layout(parent);
    // Losing the focus this way emits focus_exited, while the hover and the capture are dropped
    // without a signal.
    if (_focus.get() == control) set_focus(nullptr);
    if (_hover.get() == control) _hover.reset();
    if (_capture.get() == control) _capture.reset();
}

std::vector<Control*> Gui::controls_in_draw_order() const {
    struct Entry {
        Control* c;
        int layer;
        int z;
        size_t order;
    };
    std::vector<Entry> entries;
    if (_controls.empty()) return {};
    // Walks the tree depth first with a stack. A parent is listed before its children, and
    // children are pushed last to first so that the first is popped first.
    std::vector<Node*> stack{_tree->get_root()};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // Skipping a hidden layer or item here also skips everything below it, since its children
        // are not pushed.
        if (auto* layer = class_cast<CanvasLayer>(n); layer && !layer->is_visible()) continue;
        if (auto* item = class_cast<CanvasItem>(n); item && !item->is_visible()) continue;
        if (auto* c = class_cast<Control>(n))
            entries.push_back({c, layer_of(c), c->get_z_in_tree(), entries.size()});
        const auto& kids = n->get_children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    // The sort must be stable: controls with equal layer and z keep their tree order, which puts
    // later siblings and children on top.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        return a.z < b.z;
    });
    std::vector<Control*> out;
    for (const Entry& e : entries) out.push_back(e.c);
    return out;
}

Control* Gui::control_at(Vector2 pos) const {
    std::vector<Control*> order = controls_in_draw_order();
    // Goes from the top of the drawing order down, so the first hit is the one in front. An
    // ignoring control is passed over, and what lies behind it can still be found.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Control* c = *it;
        if (c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) continue;
        if (c->has_point(c->to_local_point(pos)) && inside_clips(c, pos)) return c;
    }
    return nullptr;
}

namespace {

// The path of child indices from the root down to a node.
std::vector<int> tree_path(const Node* n) {
    // The second child of the root's third child gives {2, 1}; the root itself gives an empty
    // path. Compared element by element, these paths follow tree order, a parent before its
    // children.
    std::vector<int> path;
    for (; n->get_parent(); n = n->get_parent()) path.push_back(n->get_index());
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

namespace {

// The outermost control at or above `from` (nullptr: none), and whether a hidden layer holds it.
Control* outermost(Node* from, bool& hidden) {
    Control* top = nullptr;
    hidden = false;
    // Goes on to the root even past nodes that are not controls, so a control found higher up
    // replaces the earlier one, and a hidden layer counts wherever it sits on the way.
    for (Node* n = from; n; n = n->get_parent()) {
        if (auto* c = class_cast<Control>(n)) top = c;
        if (auto* layer = class_cast<CanvasLayer>(n); layer && !layer->is_visible()) hidden = true;
    }
    return top;
}

}  // namespace

void Gui::_queue_layout(Node* from) {
    Control* top = nullptr;
    for (Node* n = from; n; n = n->get_parent()) {
        if (auto* c = class_cast<Control>(n)) {
            // Asked already: the pass finds the outermost control above it then.
            if (c->_layout_queued) return;
            top = c;
        }
    }
    if (top) _queue_root(top);
}

void Gui::_queue_root(Control* root) {
    // The flag and the queue entry belong together: _queue_layout() gives up at a flagged control,
    // so a flag without an entry would swallow later requests from below it.
    root->_layout_queued = true;
    _queued.push_back(root->get_instance_id());
}

void Gui::_redraw_queued(Control* control) {
    // The pass itself redraws what it resizes. A control redrawn every frame (a map, a filling bar)
    // costs a look at its own minimum, not its whole interface's layout.
    if (_laying_out || control->_redraw_check_queued) return;
    control->_redraw_check_queued = true;
    _redrawn.push_back(control->get_instance_id());
}

void Gui::_check_redrawn() {
    std::vector<ObjectID> redrawn;
    // The list is taken away first, so requests that arrive during the loop land in a fresh one.
    redrawn.swap(_redrawn);
    for (ObjectID id : redrawn) {
        auto* c = class_cast<Control>(ObjectDB::get(id));
        // The id may name a control that has since been freed or has left this tree; it is
        // skipped.
        if (!c || c->get_tree() != _tree) continue;
        c->_redraw_check_queued = false;
        // Only a changed minimum asks for a layout; a redraw that leaves the minimum as it was
        // ends here.
        if (c->get_minimum_size() != c->_own_min) _queue_layout(c);
    }
}

std::vector<Control*> Gui::_every_root() {
    // Flags are cleared before the queue is emptied, so that roots under hidden layers can be
    // queued again below and later requests are not mistaken for ones already waiting.
    for (ObjectID id : _queued)
        if (auto* c = class_cast<Control>(ObjectDB::get(id)); c && c->get_tree() == _tree)
            c->_layout_queued = false;
    _queued.clear();
    // A control lays out its whole subtree of controls, so only the outermost ones are laid out; one
    // below any other control is reached through it or not at all.
    std::vector<Control*> roots;
    for (Control* c : _controls) {
        bool hidden = false;
        if (outermost(c, hidden) != c) continue;
        if (hidden)
            _queue_root(c);
        else
            roots.push_back(c);
    }
    return roots;
}

std::vector<Control*> Gui::_queued_roots() {
    std::vector<ObjectID> queued;
    // Swapped out because _queue_root() below appends to _queued while this loop runs.
    queued.swap(_queued);
    std::vector<Control*> roots;
    for (ObjectID id : queued) {
        auto* c = class_cast<Control>(ObjectDB::get(id));
        if (!c || c->get_tree() != _tree) continue;
        c->_layout_queued = false;
        bool hidden = false;
        // The queued control may have gained a control above it since it asked, so the outermost
        // one is looked up again.
        Control* top = outermost(c, hidden);
        // Several queued controls can end up under the same root, which is laid out once.
        if (std::find(roots.begin(), roots.end(), top) != roots.end()) continue;
        if (hidden) {
            // A flag still set means the root already has an entry, either back in _queued or
            // further on in the taken list, where its own turn queues it again.
            if (!top->_layout_queued) _queue_root(top);
        } else {
            roots.push_back(top);
        }
    }
    return roots;
}

void Gui::layout() {
    // Runs every frame and on every pointer event: only the outermost controls something under them
    // changed for (or all, after the window or a theme changed) are laid out; a still interface, or
    // none, costs nothing.
    if (_controls.empty()) {
        _queued.clear();
        _redrawn.clear();
        return;
    }
    // Has to come before the test for an empty queue, since a changed minimum adds to that queue.
    if (!_redrawn.empty()) _check_redrawn();
    if (Theme::revision() != _theme_revision) {
        _theme_revision = Theme::revision();
        _everything = true;
    }
    if (!_everything && _queued.empty()) return;
    std::vector<Control*> roots = _everything ? _every_root() : _queued_roots();
    // Cleared before the pass runs, so a resize or a theme change during the pass is kept for the
    // next one.
    _everything = false;
    if (roots.size() > 1) {
        // A walk that takes the last child first meets them in the reverse of tree order.
        std::vector<std::pair<std::vector<int>, Control*>> placed;
        placed.reserve(roots.size());
        for (Control* c : roots) placed.emplace_back(tree_path(c), c);
        // Descending paths put later siblings first: roots at {0}, {1, 2} and {1} are laid out as
        // {1, 2}, {1}, {0}.
        std::sort(placed.begin(), placed.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        for (size_t i = 0; i < placed.size(); ++i) roots[i] = placed[i].second;
    }
    std::vector<ObjectID> ids;
    ids.reserve(roots.size());
    for (Control* c : roots) ids.push_back(c->get_instance_id());
    // Restoring the earlier value, not false, keeps the flag set for an outer pass when layout()
    // is entered again from within one.
    const bool nested = _laying_out;
    _laying_out = true;
    // Asked again before each: a layout pass may free controls.
    for (ObjectID id : ids)
        if (auto* c = class_cast<Control>(ObjectDB::get(id)); c && c->is_inside_tree()) c->update_layout();
    _laying_out = nested;
}

void Gui::_frame() {
    layout();
    // Time counts only while a control with tooltip text is hovered, no tooltip shows and no
    // button is down. With the default delay of 0.5 and frames of 0.125 s, it appears on the
    // fourth. Moving within the same control doesn't restart the count, as _set_hover() returns
    // early.
    if (_hover && !_tooltip_panel && !_hover->tooltip_text.empty() && _buttons_down == 0) {
        _hover_time += _tree->get_process_delta();
        if (_hover_time >= tooltip_delay) _show_tooltip();
    }
}

void Gui::_show_tooltip() {
    Control* owner = _hover.get();
    if (!owner) return;
    auto* layer = new CanvasLayer();
    layer->set_layer(TOOLTIP_LAYER);
    Control* content = owner->_make_custom_tooltip(owner->tooltip_text);
    auto* panel = new PanelContainer();
    // The tooltip must not take the pointer: if control_at() found the panel or its content, the
    // hover would leave the owner and _set_hover() would hide the tooltip at once.
    panel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    if (!content) {
        auto* label = new Label();
        label->set_text(owner->tooltip_text);
        content = label;
    }
    content->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    panel->add_child(content);
    layer->add_child(panel);
    // The panel has to be in the tree and laid out before its size and the area around it are read
    // for placing.
    _tree->get_root()->add_child(layer);
    panel->update_layout();
    // Beside the pointer, kept inside the window.
    Vector2 area = panel->get_parent_area_size();
    Vector2 size = panel->get_size();
    Vector2 at = _mouse + Vector2(12, 16);
    // In an area 800 wide, a panel of 200 with the pointer at 700 would start at 712 and is moved
    // back to 600. The inner max keeps the upper bound from going below 0, which std::clamp
    // requires; a panel larger than the area starts at 0.
    at.x = std::clamp(at.x, 0.0f, std::max(0.0f, area.x - size.x));
    at.y = std::clamp(at.y, 0.0f, std::max(0.0f, area.y - size.y));
    panel->set_position(at);
    _tooltip_panel = ObjectRef<Control>(panel);
    _tooltip_layer = ObjectRef<CanvasLayer>(layer);
}

void Gui::_hide_tooltip() {
    // Freeing the layer takes the panel and its content with it. The references are dropped at
    // once, so get_tooltip() returns nullptr even before the deferred free happens.
    if (CanvasLayer* layer = _tooltip_layer.get()) layer->queue_free();
    _tooltip_layer.reset();
    _tooltip_panel.reset();
    _hover_time = 0.0;
}

void Gui::_set_hover(Control* control) {
    Control* old = _hover.get();
    if (old == control) return;
    // Also resets the hover time, so each newly hovered control waits the full delay.
    _hide_tooltip();
    _hover = ObjectRef<Control>(control);
    if (old) {
        old->queue_redraw();
        old->mouse_exited.emit();
    }
    if (control) {
        control->queue_redraw();
        control->mouse_entered.emit();
    }
}

bool Gui::handle(const InputEventRef& event) {
    if (const auto* b = event->as<InputEventMouseButton>())
        return _handle_mouse(event, b->position, true, b->pressed);
    if (const auto* m = event->as<InputEventMouseMotion>())
        return _handle_mouse(event, m->position, false, false);
    return _handle_key(event);
}

bool Gui::_handle_mouse(const InputEventRef& event, Vector2 pos, bool is_button, bool pressed) {
    _mouse = pos;
    // Hit testing needs current positions, so pending layout runs before control_at().
    layout();
    if (is_button) _hide_tooltip();
    Control* target = _capture.get();
    if (!target) target = control_at(pos);
    if (!is_button) {
        // While a control holds the pointer the hover stays put, even when the pointer moves over
        // others.
        if (!_capture) _set_hover(target);
        if (!target) return false;
        return _deliver_pointer(target, event, pos);
    }
    if (pressed) {
        // Only the first button down sets the capture; a second one pressed meanwhile goes to the
        // same control. A press over nothing captures nothing.
        if (_buttons_down++ == 0) _capture = ObjectRef<Control>(target);
        // The focus goes to the nearest control, from the target up, that accepts it. The search
        // ends at a stopping control, and finding none leaves the focus where it is. This happens
        // before the press is delivered.
        for (Control* c = target; c; c = class_cast<Control>(c->get_parent())) {
            if (c->get_mouse_filter() == Control::MOUSE_FILTER_IGNORE) continue;
            if (c->get_focus_mode() != Control::FOCUS_NONE) {
                c->grab_focus();
                break;
            }
            if (c->get_mouse_filter() == Control::MOUSE_FILTER_STOP) break;
        }
    } else if (_buttons_down > 0 && --_buttons_down == 0) {
        // The last button is up. The target was chosen before the capture is dropped, so the
        // captured control gets the release even if the pointer has left it; only then is the
        // hover brought up to date. The count test before this keeps a release without a press
        // from going below zero.
        _capture.reset();
        bool used = target && _deliver_pointer(target, event, pos);
        _set_hover(control_at(pos));
        return used;
    }
    return target && _deliver_pointer(target, event, pos);
}

bool Gui::_deliver_pointer(Control* target, const InputEventRef& event, Vector2 /*pos*/) {
    // A wheel turn that a control does not use goes on up even past a stopping control, so a list of
    // buttons still scrolls under the pointer.
    const auto* b = event->as<InputEventMouseButton>();
    bool wheel =
        b && (b->button_index == MOUSE_BUTTON_WHEEL_UP || b->button_index == MOUSE_BUTTON_WHEEL_DOWN ||
              b->button_index == MOUSE_BUTTON_WHEEL_LEFT || b->button_index == MOUSE_BUTTON_WHEEL_RIGHT);
    bool stopped = false;
    for (Control* c = target; c;) {
        ObjectRef<Control> keep(c);
        // The parent is noted before any handler runs, because the control may be gone or moved
        // afterwards. The climb ends at the first parent that is not a control.
        Control* parent = class_cast<Control>(c->get_parent());
        ObjectRef<Control> parent_ref(parent);
        Control::MouseFilter filter = c->get_mouse_filter();
        if (filter != Control::MOUSE_FILTER_IGNORE) {
            InputEventRef local = localized(event, *c);
            // The control's own handler comes first; the signal follows only if that left the
            // event unhandled and the control alive.
            c->_gui_input(local);
            if (keep && !_tree->is_input_handled()) keep->gui_input.emit(local);
            // A handler may free the control (a button that closes its own panel): stop there.
            if (_tree->is_input_handled() || !keep) return true;
            if (filter == Control::MOUSE_FILTER_STOP) {
                if (!wheel) return true;
                stopped = true;
            }
        }
        c = parent_ref.get();
    }
    // A wheel turn that passed a stopping control counts as used even if nothing above took it. An
    // event that met only passing or ignoring controls is reported as unused.
    return stopped;
}

Control* Gui::_next_in_order(Control* from, bool forward) const {
    std::vector<Control*> order;
    for (Control* c : controls_in_draw_order())
        if (c->get_focus_mode() == Control::FOCUS_ALL) order.push_back(c);
    if (order.empty()) return nullptr;
    auto it = std::find(order.begin(), order.end(), from);
    // A control outside the order, such as one that takes focus by click only, leads to the first
    // entry going forward and the last going back.
    if (it == order.end()) return forward ? order.front() : order.back();
    size_t i = static_cast<size_t>(it - order.begin());
    // Wraps at both ends. Adding size() - 1 steps back without an unsigned underflow: from 0 among
    // 4, (0 + 3) % 4 = 3.
    return order[(i + (forward ? 1 : order.size() - 1)) % order.size()];
}

Control* Gui::_neighbor(Control* from, int side) const {
    // A neighbour set by hand wins over the search by position.
    if (Control* set = from->focus_neighbor[side].get()) return set;
    // Sides are numbered left, up, right, down, in step with the action list in _handle_key(); y
    // grows downwards.
    const Vector2 dirs[4] = {Vector2(-1, 0), Vector2(0, -1), Vector2(1, 0), Vector2(0, 1)};
    Vector2 dir = dirs[side];
    Rect2 fr = from->get_global_transform_with_canvas().xform(Rect2(Vector2(), from->get_size()));
    Vector2 origin = fr.get_center();
    Control* best = nullptr;
    float best_score = 0;
    for (Control* c : controls_in_draw_order()) {
        if (c == from || c->get_focus_mode() != Control::FOCUS_ALL) continue;
        Rect2 r = c->get_global_transform_with_canvas().xform(Rect2(Vector2(), c->get_size()));
        Vector2 d = r.get_center() - origin;
        float along = d.dot(dir);
        // Centres level with or behind the starting one are no candidates for this direction.
        if (along <= 0.5f) continue;
        // Prefer what lies straight that way: sideways distance costs more than distance ahead.
        float across = std::abs(d.cross(dir));
        // The lowest score wins: a control 100 ahead and 10 aside scores 120 and beats one 60
        // ahead and 40 aside, which scores 140. On a tie the one drawn earlier stays.
        float score = along + across * 2.0f;
        if (!best || score < best_score) {
            best = c;
            best_score = score;
        }
    }
    return best;
}

bool Gui::_handle_key(const InputEventRef& event) {
    Control* focus = _focus.get();
    if (!focus || !focus->is_visible_in_tree()) return false;
    // Climbs like _deliver_pointer(), but the event is passed unchanged and mouse filters play no
    // part.
    for (Control* c = focus; c;) {
        ObjectRef<Control> keep(c);
        Control* parent = class_cast<Control>(c->get_parent());
        ObjectRef<Control> parent_ref(parent);
        c->_gui_input(event);
        if (keep && !_tree->is_input_handled()) keep->gui_input.emit(event);
        if (_tree->is_input_handled()) return true;
        c = parent_ref.get();
    }
    // Focus moves on a press only, and only after every control on the way up has left the event
    // unhandled, so a control can keep Tab or the arrows for itself.
    if (!event->is_pressed()) return false;
    Control* next = nullptr;
    const auto* key = event->as<InputEventKey>();
    if (key && key->keycode == KEY_TAB) {
        next = _next_in_order(focus, (key->modifiers & KEY_MASK_SHIFT) == 0);
    } else {
        static const char* const actions[4] = {"ui_left", "ui_up", "ui_right", "ui_down"};
        for (int side = 0; side < 4; ++side)
            if (event->is_action_pressed(actions[side], true)) next = _neighbor(focus, side);
    }
    // With nowhere to go the event is reported as unused and stays available to the rest of the
    // tree.
    if (!next) return false;
    next->grab_focus();
    return true;
}
