/*
 * Keeps a tree of owned nodes consistent while handlers change it: child order, sibling names,
 * groups and the scene tree's hook lists are updated together. Adding a child to a node inside the
 * tree sends an enter pass from parent to children, then a ready pass from children to parent.
 * Removing runs the exit pass first, unlinks the child, and then announces that it has left.
 * Freeing goes through removal, marks the whole subtree, and releases memory leaves first, at once
 * or after the tree's current walk.
 */
#include "engine/scene/node.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/message_queue.h"
#include "engine/scene/canvas_item.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"

QCLASS_IMPL(Node)

void Node::_bind(ClassInfo& info) {
    info.property("name", &Node::get_name, &Node::set_name_by_value);
}

Node::Node() = default;

// The derived part is already gone here, so the exit pass that remove_child starts reaches Node's
// empty _exit_tree for this node, not an override. The children are still complete and run their
// own.
Node::~Node() {
    // A node deleted directly (not through free) must still leave the tree whole.
    if (_parent) _parent->remove_child(this);
    while (!_children.empty()) {
        Node* child = _children.back();
        // Popped and cut loose before the delete; otherwise the child's destructor would call
        // remove_child on this half-destroyed parent.
        _children.pop_back();
        child->_parent = nullptr;
        delete child;
    }
}

void Node::set_name_by_value(StringName name) {
    set_name(name);
}

void Node::set_name(const StringName& name) {
    if (name == _name) return;
    if (_parent) {
        // The old name is released before a new one is sought, so the node can get it back: Enemy2
        // renamed to Enemy beside a sibling Enemy finds Enemy2 free and keeps it.
        _parent->_children_by_name.erase(_name);
        _parent->_child_name_freed(_name);
        _name = _parent->_unique_child_name(name);
        _parent->_children_by_name[_name] = this;
    } else {
        _name = name;
    }
    renamed.emit();
}

// Recurses to the topmost node. Inside the tree the result starts with a slash, as in
// "/root/World"; in a detached subtree it starts with the bare name of that subtree's top.
String Node::get_path() const {
    if (!_parent) return _tree ? "/" + _name.str() : _name.str();
    return _parent->get_path() + "/" + _name.str();
}

Node* Node::get_child(int index) const {
    // Negative indices count from the end: with three children, -1 becomes 2, while -4 becomes -1
    // and yields nullptr.
    if (index < 0) index += get_child_count();
    if (index < 0 || index >= get_child_count()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

int Node::get_index() const {
    // remove_child leaves the old _index in place, so the parent decides whether it means
    // anything.
    return _parent ? _index : -1;
}

unsigned Node::overridden_hooks() const {
    if (!_hooks_known) {
        // The class table is used only if it belongs to the object's exact type; a subclass
        // without its own table would otherwise be judged by its base's overrides. The answer is
        // cached for good, so the first call must wait until construction is over, as typeid
        // inside a constructor names the class being built.
        const ClassInfo& info = get_class_info();
        _hooks = info.type() && *info.type() == typeid(*this)
                     ? info.traits()
                     : HOOK_PROCESS | HOOK_PHYSICS_PROCESS | HOOK_INPUT | HOOK_UNHANDLED_INPUT;
        _hooks_known = true;
    }
    return _hooks;
}

// Lifts the deeper node until both are level, then climbs both until they share a parent, where
// the sibling index decides. For /root/A/X against /root/B, X is lifted to A, and A's index is
// compared with B's. A node never comes before itself, which keeps the order strict enough for
// sorting.
bool Node::_tree_order_before(const Node* a, const Node* b) {
    int depth_a = 0, depth_b = 0;
    for (const Node* n = a->_parent; n; n = n->_parent) ++depth_a;
    for (const Node* n = b->_parent; n; n = n->_parent) ++depth_b;
    const Node* x = a;
    const Node* y = b;
    for (int d = depth_a; d > depth_b; --d) x = x->_parent;
    for (int d = depth_b; d > depth_a; --d) y = y->_parent;
    // One holds the other: the parent comes first.
    if (x == y) return depth_a < depth_b;
    while (x->_parent != y->_parent) {
        x = x->_parent;
        y = y->_parent;
    }
    return x->_index < y->_index;
}

StringName Node::_unique_child_name(const StringName& wanted) const {
    StringName base = wanted.empty() ? get_class_info().name() : wanted;
    if (wanted.empty()) base = StringName("@" + base.str());
    auto taken = [&](const StringName& n) { return _children_by_name.count(n) != 0; };
    if (!taken(base)) return base;
    // A wave spawns many children of one name under one parent: start from the
    // lowest number that may still be free instead of trying 2, 3, 4 ... each time.
    int& next = _next_name_suffix.try_emplace(base, 2).first->second;
    // The counter stays on the number handed out, so a name the caller doesn't take leaves no gap;
    // if it is taken, the next search steps past it. With Spark, Spark2 and Spark3 in use, it
    // stops at 4 and returns Spark4.
    for (;; ++next) {
        StringName candidate(base.str() + std::to_string(next));
        if (!taken(candidate)) return candidate;
    }
}

void Node::_child_name_freed(const StringName& name) {
    if (_next_name_suffix.empty()) return;
    // The freed name may be any base followed by a number that base was given;
    // that number is free again, so the base's search starts there next time.
    const String& text = name.str();
    size_t digits_start = text.size();
    while (digits_start > 0 && text[digits_start - 1] >= '0' && text[digits_start - 1] <= '9') --digits_start;
    // Each split of the trailing digits is tried, because the base may itself end in digits:
    // Enemy12 can be Enemy with 12 or Enemy1 with 2.
    for (size_t split = digits_start; split < text.size(); ++split) {
        // Generated numbers never start with 0, and the limit of nine digits keeps std::stoi
        // within int.
        if (text[split] == '0' || text.size() - split > 9) continue;
        auto it = _next_name_suffix.find(StringName(text.substr(0, split)));
        if (it == _next_name_suffix.end()) continue;
        int number = std::stoi(text.substr(split));
        // The counter only moves down here: if it stands at 7 and number 3 is freed, it drops to
        // 3, and the next search hands out 3 first.
        if (number >= 2 && number < it->second) it->second = number;
    }
}

void Node::add_child(Node* child) {
    // A refused child is left untouched and still belongs to the caller. The ancestor test
    // prevents a cycle, which would make the upward walks endless.
    if (!child || child == this || child->_parent || child->is_ancestor_of(this)) return;
    child->_name =
        _unique_child_name(child->_name.empty() ? StringName(child->get_class().str()) : child->_name);
    child->_parent = this;
    child->_index = static_cast<int>(_children.size());
    _children.push_back(child);
    _children_by_name[child->_name] = child;
    // All links are in place by now, so the hooks can use the child's path, index and siblings.
    // Under a detached parent nothing runs until that parent's subtree enters the tree.
    if (_tree) {
        child->_propagate_enter_tree(_tree);
        child_entered_tree.emit(child);
        child->_propagate_ready();
    }
}

void Node::remove_child(Node* child) {
    if (!child || child->_parent != this) return;
    // The exit pass runs while the child is still linked, so its handlers can still reach the
    // parent and the tree.
    if (child->_tree) {
        child_exiting_tree.emit(child);
        child->_propagate_exit_tree();
    }
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it != _children.end()) {
        size_t from = static_cast<size_t>(_children.erase(it) - _children.begin());
        for (; from < _children.size(); ++from) _children[from]->_index = static_cast<int>(from);
    }
    _children_by_name.erase(child->_name);
    _child_name_freed(child->_name);
    if (CanvasItem* item = child->_as_canvas_item) item->_global_stale();
    child->_parent = nullptr;
    child->_propagate_after_exit_tree();
}

void Node::move_child(Node* child, int to_index) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    // Only the moved subtree changes places with the rest: it leaves the tree's lists under its old place
    // and takes them again under its new one.
    std::vector<Node*> moved;
    if (_tree) {
        std::vector<Node*> stack{child};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            moved.push_back(n);
            stack.insert(stack.end(), n->_children.begin(), n->_children.end());
        }
    }
    auto relist = [&](bool list) {
        for (Node* n : moved)
            for (unsigned hook : {HOOK_PROCESS, HOOK_PHYSICS_PROCESS, HOOK_INPUT}) {
                if (list)
                    _tree->_list(n, hook);
                else
                    _tree->_unlist(n, hook);
            }
    };
    relist(false);
    _children.erase(it);
    // The child is already erased, so the count is one short and 1 is added back: of four children
    // three remain, and -1 becomes 3, the last place.
    if (to_index < 0) to_index += static_cast<int>(_children.size()) + 1;
    to_index = std::clamp(to_index, 0, static_cast<int>(_children.size()));
    _children.insert(_children.begin() + to_index, child);
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->_index = static_cast<int>(i);
    relist(true);
    child_order_changed.emit();
}

// The node goes through a full exit and enter, lands last among its new siblings and may get a
// numbered name. _ready does not run again unless request_ready was called.
void Node::reparent(Node* new_parent) {
    if (!new_parent || new_parent == _parent) return;
    if (_parent) _parent->remove_child(this);
    new_parent->add_child(this);
}

bool Node::is_ancestor_of(const Node* node) const {
    for (const Node* n = node ? node->_parent : nullptr; n; n = n->_parent)
        if (n == this) return true;
    return false;
}

// Walks the path part by part from this node, or from the root after a leading slash. Empty parts
// and "." stay in place, so "" gives this node and "A//B" equals "A/B".
Node* Node::get_node_or_null(const String& path) const {
    const Node* current = this;
    size_t pos = 0;
    if (!path.empty() && path[0] == '/') {
        if (!_tree) return nullptr;
        current = nullptr;  // the first part names the root
        pos = 1;
    }
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        String part = path.substr(pos, slash == String::npos ? String::npos : slash - pos);
        pos = slash == String::npos ? path.size() + 1 : slash + 1;
        if (part.empty() || part == ".") {
            // No node has been reached yet, as with "/" alone, so there is nothing to stay on.
            if (!current) return nullptr;
            continue;
        }
        if (!current) {
            Node* root = _tree->get_root();
            if (part != root->get_name().str()) return nullptr;
            current = root;
            continue;
        }
        if (part == "..") {
            current = current->_parent;
        } else {
            auto it = current->_children_by_name.find(StringName(part));
            current = it == current->_children_by_name.end() ? nullptr : it->second;
        }
        if (!current) return nullptr;
    }
    return const_cast<Node*>(current);
}

Node* Node::find_child(const StringName& name, bool recursive) const {
    // Direct children are all checked before any descent, so a near match wins over one deeper in
    // an earlier branch.
    for (Node* c : _children)
        if (c->_name == name) return c;
    if (recursive)
        for (Node* c : _children)
            if (Node* found = c->find_child(name, true)) return found;
    return nullptr;
}

void Node::add_to_group(const StringName& group) {
    if (is_in_group(group)) return;
    // The node keeps its own list even outside the tree; _propagate_enter_tree registers these
    // groups later.
    _groups.push_back(group);
    if (_tree) _tree->_add_to_group(group, this);
}

void Node::remove_from_group(const StringName& group) {
    auto it = std::find(_groups.begin(), _groups.end(), group);
    if (it == _groups.end()) return;
    _groups.erase(it);
    if (_tree) _tree->_remove_from_group(group, this);
}

bool Node::is_in_group(const StringName& group) const {
    return std::find(_groups.begin(), _groups.end(), group) != _groups.end();
}

void Node::set_process(bool enabled) {
    if (_process_enabled == enabled) return;
    // The node is unlisted while the old flag still stands and offered again under the new one,
    // whichever way it changed.
    if (_tree) _tree->_unlist(this, HOOK_PROCESS);
    _process_enabled = enabled;
    if (_tree) _tree->_list(this, HOOK_PROCESS);
}

void Node::set_physics_process(bool enabled) {
    if (_physics_enabled == enabled) return;
    if (_tree) _tree->_unlist(this, HOOK_PHYSICS_PROCESS);
    _physics_enabled = enabled;
    if (_tree) _tree->_list(this, HOOK_PHYSICS_PROCESS);
}

// The lists are ordered by priority: a node leaves its place under the old one and takes the new one's.
void Node::set_process_priority(int priority) {
    if (_process_priority == priority) return;
    if (_tree) _tree->_unlist(this, HOOK_PROCESS);
    _process_priority = priority;
    if (_tree) _tree->_list(this, HOOK_PROCESS);
}

void Node::set_physics_process_priority(int priority) {
    if (_physics_priority == priority) return;
    if (_tree) _tree->_unlist(this, HOOK_PHYSICS_PROCESS);
    _physics_priority = priority;
    if (_tree) _tree->_list(this, HOOK_PHYSICS_PROCESS);
}

void Node::set_process_mode(ProcessMode mode) {
    _process_mode = mode;
    // Outside the tree the mode is only stored; entering the tree resolves it.
    if (_tree) _update_process_owner();
}

void Node::_update_process_owner() {
    if (_process_mode != PROCESS_MODE_INHERIT)
        _effective_mode = _process_mode;
    else
        _effective_mode = _parent ? _parent->_effective_mode : PROCESS_MODE_PAUSABLE;
    // Children with a mode of their own don't depend on this node, so the walk stops at them and
    // their subtrees stay as they are.
    for (Node* c : _children)
        if (c->_process_mode == PROCESS_MODE_INHERIT) c->_update_process_owner();
}

bool Node::can_process() const {
    if (!_tree) return false;
    // _effective_mode never holds INHERIT, so the default branch stands for PAUSABLE.
    switch (_effective_mode) {
        case PROCESS_MODE_ALWAYS:
            return true;
        case PROCESS_MODE_DISABLED:
            return false;
        case PROCESS_MODE_WHEN_PAUSED:
            return _tree->is_paused();
        default:
            return !_tree->is_paused();
    }
}

double Node::get_process_delta_time() const {
    return _tree ? _tree->get_process_delta() : 0.0;
}
double Node::get_physics_process_delta_time() const {
    return _tree ? _tree->get_physics_delta() : 0.0;
}

void Node::queue_free() {
    if (_queued_for_deletion || _freed) return;
    _queued_for_deletion = true;
    if (_tree) {
        _tree->_queue_delete(this);
    } else if (SceneTree* tree = SceneTree::get_singleton()) {
        tree->_queue_delete(this);
    } else {
        // No tree will ever flush it: free it at the next flush of deferred calls.
        ObjectID id = get_instance_id();
        // Captures the id, not the pointer, because the node may be deleted before the flush.
        MessageQueue::push([id] {
            if (Node* n = dynamic_cast<Node*>(ObjectDB::get(id))) n->free();
        });
    }
}

void Node::_mark_freed() {
    _freed = true;
    _unregister_instance();
    // The whole subtree is marked before any memory goes, so a later free or queue_free on a
    // descendant returns at once, even while the release is deferred.
    for (Node* c : _children) c->_mark_freed();
}

void Node::free() {
    if (_freed) return;
    if (_parent) _parent->remove_child(this);
    _mark_freed();
    // While the tree walks a list of nodes, the memory must stay valid; it is released after the walk.
    if (SceneTree::dispatch_locked())
        SceneTree::_defer_release(this);
    else
        _destroy(this);
}

void Node::_destroy(Node* node) {
    // Leaves first, so a parent's destructor never sees its children already half gone.
    while (!node->_children.empty()) {
        Node* child = node->_children.back();
        node->_children.pop_back();
        // With the parent link cleared, ~Node skips remove_child, and no signals are emitted
        // during the teardown.
        child->_parent = nullptr;
        _destroy(child);
    }
    node->_children_by_name.clear();
    delete node;
}

void Node::call_deferred(std::function<void()> fn) const {
    MessageQueue::push(std::move(fn), this);
}

std::shared_ptr<Tween> Node::create_tween() {
    // A node outside the tree borrows the singleton tree; with neither, the caller gets nullptr
    // and must check for it.
    SceneTree* tree = _tree ? _tree : SceneTree::get_singleton();
    if (!tree) return nullptr;
    std::shared_ptr<Tween> tween = tree->create_tween();
    tween->bind_node(this);
    return tween;
}

void Node::_propagate_enter_tree(SceneTree* tree) {
    // Set first, because the hooks and handlers below rely on get_tree. The parent's mode is
    // resolved before its children enter and inherit it.
    _tree = tree;
    _update_process_owner();
    for (const StringName& g : _groups) tree->_add_to_group(g, this);
    tree->_node_added(this);
    _enter_tree();
    tree_entered.emit();
    // Children may be added or removed by handlers: walk a snapshot and skip the ones that left.
    std::vector<Node*> children = _children;
    // A child added by a handler above has already entered through add_child; the _tree test keeps
    // it from entering twice.
    for (Node* c : children)
        if (c->_parent == this && !c->_tree) c->_propagate_enter_tree(tree);
}

void Node::_propagate_ready() {
    std::vector<Node*> children = _children;
    for (Node* c : children)
        if (c->_parent == this && c->_tree) c->_propagate_ready();
    // Tested after the children, since one of their handlers may have taken this node out of the
    // tree.
    if (!_tree || _ready_done) return;
    // Set before the hook, so a request_ready made inside _ready is not overwritten.
    _ready_done = true;
    _ready();
    ready.emit();
}

void Node::_propagate_exit_tree() {
    std::vector<Node*> children = _children;
    // Mirrors entry in reverse: the last child leaves first, and children leave before their
    // parent.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->_parent == this && (*it)->_tree) (*it)->_propagate_exit_tree();
    SceneTree* tree = _tree;
    if (!tree) return;
    _exit_tree();
    tree_exiting.emit();
    for (const StringName& g : _groups) tree->_remove_from_group(g, this);
    tree->_node_removed(this);
    // Cleared last, so _exit_tree and tree_exiting handlers still see the tree.
    _tree = nullptr;
}

void Node::_propagate_after_exit_tree() {
    std::vector<Node*> children = _children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->_parent == this) (*it)->_propagate_after_exit_tree();
    // By now the subtree is unlinked, so handlers find is_inside_tree false.
    tree_exited.emit();
}
