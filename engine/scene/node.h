#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"

class SceneTree;
class Tween;
class Node2D;
class CanvasItem;

// A named node of the tree. A node owns its children: freeing it frees them.
class Node : public Object {
    QCLASS(Node, Object)
public:
    enum ProcessMode {
        PROCESS_MODE_INHERIT,
        PROCESS_MODE_PAUSABLE,
        PROCESS_MODE_WHEN_PAUSED,
        PROCESS_MODE_ALWAYS,
        PROCESS_MODE_DISABLED,
    };

    Node();
    ~Node() override;

    // Lifecycle hooks. Set-up belongs in _enter_tree/_ready, so a node can be configured between
    // construction and add_child.
    virtual void _enter_tree() {}
    virtual void _ready() {}
    virtual void _exit_tree() {}
    virtual void _process(double /*delta*/) {}
    virtual void _physics_process(double /*delta*/) {}
    virtual void _input(const InputEventRef& /*event*/) {}
    virtual void _unhandled_input(const InputEventRef& /*event*/) {}

    const StringName& get_name() const { return _name; }
    void set_name(const StringName& name);
    String get_path() const;

    Node* get_parent() const { return _parent; }
    int get_child_count() const { return static_cast<int>(_children.size()); }
    Node* get_child(int index) const;
    const std::vector<Node*>& get_children() const { return _children; }
    int get_index() const;
    // Takes ownership. A name already used by a sibling gets a number appended.
    void add_child(Node* child);
    // Gives ownership back to the caller.
    void remove_child(Node* child);
    void move_child(Node* child, int to_index);
    void reparent(Node* new_parent);
    bool is_ancestor_of(const Node* node) const;

    // "Entities/Player", "..", "/root/World"; nullptr when absent.
    Node* get_node_or_null(const String& path) const;
    Node* get_node(const String& path) const { return get_node_or_null(path); }
    template <class T>
    T* get_node_as(const String& path) const {
        return dynamic_cast<T*>(get_node_or_null(path));
    }
    bool has_node(const String& path) const { return get_node_or_null(path) != nullptr; }
    Node* find_child(const StringName& name, bool recursive = true) const;

    SceneTree* get_tree() const { return _tree; }
    bool is_inside_tree() const { return _tree != nullptr; }
    bool is_node_ready() const { return _ready_done; }
    // Makes _ready run again the next time the node enters the tree.
    void request_ready() { _ready_done = false; }

    void add_to_group(const StringName& group);
    void remove_from_group(const StringName& group);
    bool is_in_group(const StringName& group) const;
    const std::vector<StringName>& get_groups() const { return _groups; }

    void set_process(bool enabled);
    bool is_processing() const { return _process_enabled; }
    void set_physics_process(bool enabled);
    bool is_physics_processing() const { return _physics_enabled; }
    void set_process_input(bool enabled) { _input_enabled = enabled; }
    bool is_processing_input() const { return _input_enabled; }
    void set_process_unhandled_input(bool enabled) { _unhandled_input_enabled = enabled; }
    bool is_processing_unhandled_input() const { return _unhandled_input_enabled; }
    void set_process_priority(int priority);
    int get_process_priority() const { return _process_priority; }
    void set_physics_process_priority(int priority);
    int get_physics_process_priority() const { return _physics_priority; }
    void set_process_mode(ProcessMode mode);
    ProcessMode get_process_mode() const { return _process_mode; }
    // Whether pause lets this node run now, from its own or its nearest non-inheriting ancestor's mode.
    bool can_process() const;
    double get_process_delta_time() const;
    double get_physics_process_delta_time() const;

    // Frees the node at the end of the frame.
    void queue_free();
    bool is_queued_for_deletion() const { return _queued_for_deletion; }
    // Frees the node and its children now.
    void free();
    void call_deferred(std::function<void()> fn) const;

    std::shared_ptr<Tween> create_tween();

    // The logical path the node was instanced from, empty for nodes built in code.
    String scene_file_path;

    Signal<> ready;
    Signal<> tree_entered;
    Signal<> tree_exiting;
    Signal<> tree_exited;
    Signal<Node*> child_entered_tree;
    Signal<Node*> child_exiting_tree;
    // A child moved to another place among its siblings.
    Signal<> child_order_changed;
    Signal<> renamed;

    static void _bind(ClassInfo& info);

    // The per-tick hooks a node class may override. The tree lists a node for a hook only when its class
    // overrides it, so the thousands of trunks that override nothing cost a tick nothing.
    enum Hook : unsigned {
        HOOK_PROCESS = 1,
        HOOK_PHYSICS_PROCESS = 2,
        HOOK_INPUT = 4,
        HOOK_UNHANDLED_INPUT = 8,
    };
    // The hooks of this node's own class; all of them when its class has no table of its own, as the
    // override cannot be seen then.
    unsigned overridden_hooks() const;

private:
    void set_name_by_value(StringName name);

    friend class SceneTree;
    friend class Node2D;
    friend class TreeOrderList;
    friend class CanvasItem;
    friend class CanvasRenderer;

    void _propagate_enter_tree(SceneTree* tree);
    void _propagate_ready();
    void _propagate_exit_tree();
    void _propagate_after_exit_tree();
    void _update_process_owner();
    // Whether `a` comes before `b` in a walk of the tree that meets a parent before its children.
    static bool _tree_order_before(const Node* a, const Node* b);
    void _mark_freed();
    static void _destroy(Node* node);
    StringName _unique_child_name(const StringName& wanted) const;
    void _child_name_freed(const StringName& name);

    StringName _name;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    std::unordered_map<StringName, Node*> _children_by_name;
    // Per taken base name: every number from 2 below this one is in use.
    mutable std::unordered_map<StringName, int> _next_name_suffix;
    SceneTree* _tree = nullptr;
    std::vector<StringName> _groups;
    ProcessMode _process_mode = PROCESS_MODE_INHERIT;
    ProcessMode _effective_mode = PROCESS_MODE_PAUSABLE;
    int _process_priority = 0;
    int _physics_priority = 0;
    bool _process_enabled = true;
    bool _physics_enabled = true;
    bool _input_enabled = true;
    bool _unhandled_input_enabled = true;
    bool _ready_done = false;
    bool _queued_for_deletion = false;
    bool _freed = false;
    // Set by Node2D itself, so rebuilding the tree's lists needs no cast per node.
    Node2D* _as_node2d = nullptr;
    // The node's place among its parent's children, kept as they change so tree order compares fast.
    int _index = -1;
    mutable unsigned _hooks = 0;
    mutable bool _hooks_known = false;
    // Set by CanvasItem itself, so walking the canvas every frame needs no cast per node.
    CanvasItem* _as_canvas_item = nullptr;
};

// The hooks a class declares its own form of, seen through the type of the member pointer: a class that
// only inherits Node's hook names Node's member. A hook the check cannot reach (declared other than
// public) counts as overridden.
template <class T>
    requires std::derived_from<T, Node>
constexpr unsigned class_traits(const T*) {
    unsigned hooks = 0;
    if constexpr (!requires { requires std::same_as<decltype(&T::_process), decltype(&Node::_process)>; })
        hooks |= Node::HOOK_PROCESS;
    if constexpr (!requires {
                      requires std::same_as<decltype(&T::_physics_process), decltype(&Node::_physics_process)>;
                  })
        hooks |= Node::HOOK_PHYSICS_PROCESS;
    if constexpr (!requires { requires std::same_as<decltype(&T::_input), decltype(&Node::_input)>; })
        hooks |= Node::HOOK_INPUT;
    if constexpr (!requires {
                      requires std::same_as<decltype(&T::_unhandled_input), decltype(&Node::_unhandled_input)>;
                  })
        hooks |= Node::HOOK_UNHANDLED_INPUT;
    return hooks;
}
