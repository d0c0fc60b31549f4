/*
 * Drives the game frame by frame: advance turns real time into fixed ticks, runs them, then runs
 * one processing step however many ticks there were. Both kinds of step emit a signal, run timers
 * and tweens, call node hooks from a copied list under a DispatchLock, and flush deferred calls
 * once the lock is gone. Queued deletions and a pending scene change wait for the end of the
 * processing step. _node_added and _node_removed keep the hook lists and the moving list in step
 * with the tree.
 */
#include "engine/scene/scene_tree.h"

#include <algorithm>

#include "engine/core/message_queue.h"
#include "engine/scene/node.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/tween.h"
#include "engine/scene/viewport.h"

QCLASS_IMPL(SceneTree)

namespace {

// Oldest first, so the back is the newest living tree, the one get_singleton returns.
std::vector<SceneTree*>& live_trees() {
    static std::vector<SceneTree*> trees;
    return trees;
}

// A depth rather than a flag, since a walk can start inside another; all trees share it.
int g_dispatch_lock = 0;
std::vector<Node*> g_deferred_release;

// Holds the lock while the tree walks raw node lists; releases deferred frees when the last walk ends.
struct DispatchLock {
    DispatchLock() { ++g_dispatch_lock; }
    ~DispatchLock() {
        // The count is already 0 here, so dispatch_locked answers false while the deferred nodes
        // are destroyed.
        if (--g_dispatch_lock == 0) SceneTree::_release_deferred();
    }
};

}  // namespace

bool SceneTree::dispatch_locked() {
    return g_dispatch_lock > 0;
}
void SceneTree::_defer_release(Node* node) {
    g_deferred_release.push_back(node);
}
void SceneTree::_release_deferred() {
    std::vector<Node*> release;
    // Swapped out first, so a node deferred during this loop goes to the emptied global list
    // instead of growing the vector being walked.
    release.swap(g_deferred_release);
    for (Node* n : release) Node::_destroy(n);
}

SceneTree::SceneTree()
    : _viewport(std::make_unique<Viewport>()),
      _process_list([](const Node* n) { return n->_process_priority; }),
      _physics_list([](const Node* n) { return n->_physics_priority; }),
      _input_list([](const Node*) { return 0; }) {
    _root = new Node();
    _root->set_name("root");
    _root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
    live_trees().push_back(this);
    _root->_propagate_enter_tree(this);
    _root->_propagate_ready();
}

// Deferred calls and queued deletions run first, while the tree is still whole. The root then
// leaves the tree before it is destroyed, and calls queued on the way out are dropped by the
// clear, not run. The tree leaves live_trees last, so get_singleton can still find it during the
// teardown.
SceneTree::~SceneTree() {
    MessageQueue::flush();
    _flush_delete_queue();
    _timers.clear();
    _tweens.clear();
    _root->_propagate_exit_tree();
    _root->_propagate_after_exit_tree();
    _root->_mark_freed();
    Node::_destroy(_root);
    _root = nullptr;
    MessageQueue::clear();
    auto& trees = live_trees();
    trees.erase(std::remove(trees.begin(), trees.end(), this), trees.end());
}

SceneTree* SceneTree::get_singleton() {
    auto& trees = live_trees();
    return trees.empty() ? nullptr : trees.back();
}

void SceneTree::set_pause(bool paused) {
    _paused = paused;
}

// ---- groups ----

void SceneTree::_add_to_group(const StringName& group, Node* node) {
    // Duplicates are not checked: a node added twice is listed twice, and each removal takes out
    // one entry.
    _groups[group].members.push_back(node);
}

void SceneTree::_remove_from_group(const StringName& group, Node* node) {
    auto it = _groups.find(group);
    if (it == _groups.end()) return;
    auto& m = it->second.members;
    auto pos = std::find(m.begin(), m.end(), node);
    if (pos != m.end()) m.erase(pos);
}

std::vector<Node*> SceneTree::get_nodes_in_group(const StringName& group) const {
    auto it = _groups.find(group);
    return it == _groups.end() ? std::vector<Node*>() : it->second.members;
}

Node* SceneTree::get_first_node_in_group(const StringName& group) const {
    auto it = _groups.find(group);
    return (it == _groups.end() || it->second.members.empty()) ? nullptr : it->second.members.front();
}

bool SceneTree::has_group(const StringName& group) const {
    return get_node_count_in_group(group) > 0;
}

size_t SceneTree::get_node_count_in_group(const StringName& group) const {
    auto it = _groups.find(group);
    return it == _groups.end() ? 0 : it->second.members.size();
}

void SceneTree::call_group(const StringName& group, const StringName& method, const Array& args) {
    // Ids are gathered before any call, because a called method may free a later member; its id
    // then finds no object and is skipped.
    std::vector<ObjectID> ids;
    for (Node* n : get_nodes_in_group(group)) ids.push_back(n->get_instance_id());
    for (ObjectID id : ids)
        if (Object* o = ObjectDB::get(id)) o->call(method, args);
}

// ---- membership ----

void SceneTree::_node_added(Node* node) {
    // Listing comes before the signals, so their listeners find the node already in place.
    _list(node, Node::HOOK_PROCESS);
    _list(node, Node::HOOK_PHYSICS_PROCESS);
    _list(node, Node::HOOK_INPUT);
    // Its children enter after it and are reset as they do.
    if (Node2D* n2 = node->_as_node2d) n2->_reset_pose();
    node_added.emit(node);
    tree_changed.emit();
}

void SceneTree::_node_removed(Node* node) {
    _unlist(node, Node::HOOK_PROCESS);
    _unlist(node, Node::HOOK_PHYSICS_PROCESS);
    _unlist(node, Node::HOOK_INPUT);
    // The moving list holds raw pointers, so a node must give up its slot when it leaves.
    if (Node2D* n2 = node->_as_node2d) _stop_moving(n2);
    if (node == _current_scene) _current_scene = nullptr;
    node_removed.emit(node);
    tree_changed.emit();
}

void SceneTree::_queue_delete(Node* node) {
    _delete_queue.push_back(node->get_instance_id());
}

void SceneTree::_flush_delete_queue() {
    // Freeing a node may queue others, so rounds repeat until none are left. Each round works on
    // its own swapped-out batch, and an id whose node is already gone is skipped.
    while (!_delete_queue.empty()) {
        std::vector<ObjectID> queue;
        queue.swap(_delete_queue);
        for (ObjectID id : queue)
            if (auto* n = dynamic_cast<Node*>(ObjectDB::get(id))) n->free();
    }
}

// ---- the lists ----

namespace {

// Whether a node in the tree belongs on the list of a hook now: its class overrides the hook and the node
// has it on. Input and unhandled input share one list.
bool belongs(const Node* node, unsigned hook, bool process_on, bool physics_on) {
    switch (hook) {
        case Node::HOOK_PROCESS:
            return process_on && (node->overridden_hooks() & Node::HOOK_PROCESS);
        case Node::HOOK_PHYSICS_PROCESS:
            return physics_on && (node->overridden_hooks() & Node::HOOK_PHYSICS_PROCESS);
        default:
            // The enabled flags play no part for input: a node that overrides either handler stays
            // listed, and _dispatch_input checks the flags per event.
            return (node->overridden_hooks() & (Node::HOOK_INPUT | Node::HOOK_UNHANDLED_INPUT)) != 0;
    }
}

}  // namespace

TreeOrderList& SceneTree::_list_of(unsigned hook) {
    if (hook == Node::HOOK_PROCESS) return _process_list;
    if (hook == Node::HOOK_PHYSICS_PROCESS) return _physics_list;
    return _input_list;
}

void SceneTree::_list(Node* node, unsigned hook) {
    if (!belongs(node, hook, node->_process_enabled, node->_physics_enabled)) return;
    _list_of(hook).insert(node);
}

void SceneTree::_unlist(Node* node, unsigned hook) {
    // The flags must still have the values they had when the node was listed. If one were cleared
    // first, this test would fail and the node would stay on the list.
    if (!belongs(node, hook, node->_process_enabled, node->_physics_enabled)) return;
    _list_of(hook).erase(node);
}

void SceneTree::_start_moving(Node2D* node) {
    node->_moving_slot = static_cast<int>(_moving.size());
    _moving.push_back(node);
}

void SceneTree::_stop_moving(Node2D* node) {
    const int slot = node->_moving_slot;
    if (slot < 0) return;
    // Removes in constant time by moving the last node into the gap: taking A out of [A, B, C]
    // leaves [C, B], with C's slot now 0. When the node is itself the last, it is written over
    // itself, and setting its slot to -1 at the end still leaves it right.
    Node2D* last = _moving.back();
    _moving[static_cast<size_t>(slot)] = last;
    last->_moving_slot = slot;
    _moving.pop_back();
    node->_moving_slot = -1;
}

void SceneTree::_end_tick_poses() {
    // From the back, so a node that stood still this tick leaves in the place of one already done.
    for (size_t i = _moving.size(); i-- > 0;) {
        Node2D* n = _moving[i];
        n->_tick_end();
        // Equal poses mean nothing is left to blend; the next pose change puts the node back on
        // the list.
        if (n->_prev_pose == n->_tick_pose) _stop_moving(n);
    }
}

// ---- the loop ----

void SceneTree::advance(double frame_seconds) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 instead of
    // spoiling the accumulator.
    if (!(frame_seconds >= 0.0)) frame_seconds = 0.0;
    _accumulator += frame_seconds;
    int ticks = static_cast<int>(_accumulator / PHYSICS_STEP);
    // Keep a tick's worth of float error from dropping a tick: 1/60 s frames must give one tick each.
    double rest = _accumulator - ticks * PHYSICS_STEP;
    // If the quotient comes out as 0.9999999999, the cast gives 0 ticks and rest is almost a full
    // step; this turns it into 1 tick with nothing carried.
    if (rest > PHYSICS_STEP - 1e-9) {
        ++ticks;
        rest = 0.0;
    }
    // A long frame does not have to be caught up: after 0.5 s about 30 ticks are due, 8 run and
    // the others are dropped, so slow ticks cannot pile up more ticks. The carried rest stays
    // below one step, which keeps the interpolation fraction under 1.
    if (ticks > MAX_PHYSICS_STEPS_PER_FRAME) {
        ticks = MAX_PHYSICS_STEPS_PER_FRAME;
        rest = std::min(rest, PHYSICS_STEP * 0.999);
    }
    // Rounding can make ticks * PHYSICS_STEP slightly larger than the accumulator, hence the floor
    // at 0.
    _accumulator = rest < 0 ? 0 : rest;
    _last_ticks = ticks;
    for (int i = 0; i < ticks; ++i) _physics_tick();
    _process_step(frame_seconds);
}

void SceneTree::_physics_tick() {
    double unscaled = PHYSICS_STEP;
    double scaled = PHYSICS_STEP * _time_scale;
    _in_physics = true;
    physics_frame.emit();
    {
        // The block ends the lock before the flush below, so nodes freed during the tick are
        // released before deferred calls run.
        DispatchLock lock;
        // A Node2D off the list stands where both its kept poses are already.
        for (Node2D* n : _moving) n->_tick_begin();
        _process_timers(scaled, unscaled, true);
        _process_tweens(scaled, unscaled, true);
        // A copy, since a hook may add or remove nodes. Each node is checked again just before its
        // call, because an earlier one may have taken it out of the tree or switched it off; the
        // lock keeps its memory readable for that check.
        std::vector<Node*> list = _physics_list.nodes();
        for (Node* n : list)
            if (n->_tree == this && n->_physics_enabled && n->can_process()) n->_physics_process(scaled);
        _physics_hooks.emit(scaled);
        // Runs after the step hooks, so the closing poses include what they moved.
        _end_tick_poses();
    }
    _in_physics = false;
    ++_physics_frames;
    MessageQueue::flush();
}

// Takes the real frame time, not a multiple of the tick. The order at the end matters: deferred
// calls may still queue deletions, which are carried out before the scene changes, and frame_ended
// comes after all of it.
void SceneTree::_process_step(double real_delta) {
    double scaled = real_delta * _time_scale;
    _process_delta = scaled;
    _process_real_delta = real_delta;
    process_frame.emit();
    {
        DispatchLock lock;
        _process_timers(scaled, real_delta, false);
        _process_tweens(scaled, real_delta, false);
        std::vector<Node*> list = _process_list.nodes();
        for (Node* n : list)
            if (n->_tree == this && n->_process_enabled && n->can_process()) n->_process(scaled);
    }
    ++_process_frames;
    MessageQueue::flush();
    _flush_delete_queue();
    if (_scene_change_pending) _apply_scene_change();
    frame_ended.emit();
}

void SceneTree::_process_timers(double scaled, double unscaled, bool physics) {
    // Works on a copy, so a timer created by a timeout handler starts counting on a later pass.
    std::vector<std::shared_ptr<SceneTreeTimer>> timers = _timers;
    for (auto& t : timers) {
        if (t->process_in_physics != physics) continue;
        if (_paused && !t->process_always) continue;
        // At time scale 0.5 a 1/60 s tick takes 1/120 s off a timer, or the full 1/60 s if it
        // ignores the scale.
        t->time_left -= t->ignore_time_scale ? unscaled : scaled;
        if (t->time_left <= 0.0) {
            t->time_left = 0.0;
            // Removed before the signal, so the tree no longer holds the timer when its handlers
            // run; the copy keeps it alive until they finish.
            _timers.erase(std::remove(_timers.begin(), _timers.end(), t), _timers.end());
            t->timeout.emit();
        }
    }
}

void SceneTree::_process_tweens(double scaled, double unscaled, bool physics) {
    std::vector<std::shared_ptr<Tween>> tweens = _tweens;
    for (auto& t : tweens) {
        if (t->is_physics() != physics) continue;
        // A false result from _step ends the tween's place in the tree. Pause is not tested here,
        // unlike for timers.
        if (!t->_step(scaled, unscaled))
            _tweens.erase(std::remove(_tweens.begin(), _tweens.end(), t), _tweens.end());
    }
}

std::shared_ptr<SceneTreeTimer> SceneTree::create_timer(double seconds, bool process_always,
                                                        bool process_in_physics, bool ignore_time_scale) {
    auto timer = std::make_shared<SceneTreeTimer>();
    timer->time_left = seconds;
    timer->process_always = process_always;
    timer->process_in_physics = process_in_physics;
    timer->ignore_time_scale = ignore_time_scale;
    _timers.push_back(timer);
    return timer;
}

std::shared_ptr<Tween> SceneTree::create_tween() {
    auto tween = std::shared_ptr<Tween>(new Tween(this));
    _tweens.push_back(tween);
    return tween;
}

ConnectionId SceneTree::add_physics_step_hook(std::function<void(double)> hook) {
    return _physics_hooks.connect(std::move(hook));
}

void SceneTree::remove_physics_step_hook(ConnectionId id) {
    _physics_hooks.disconnect(id);
}

// ---- input ----

void SceneTree::push_input(const InputEventRef& event) {
    if (!event) return;
    _input_handled = false;
    _dispatch_input(event, false);
    // The interface hook is asked only if no _input handler took the event, and its true answer
    // skips the unhandled pass.
    if (!_input_handled && gui_input_hook && gui_input_hook(event)) _input_handled = true;
    if (!_input_handled) _dispatch_input(event, true);
}

void SceneTree::_dispatch_input(const InputEventRef& event, bool unhandled) {
    // Reverse tree order: the last drawn (topmost) node hears it first.
    std::vector<ObjectID> order;
    const std::vector<Node*>& listeners = _input_list.nodes();
    order.reserve(listeners.size());
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        order.push_back((*it)->get_instance_id());
    // This walk takes no DispatchLock, so it goes by ids and looks each one up again: a handler
    // may free a node still waiting its turn.
    for (ObjectID id : order) {
        if (_input_handled) return;
        auto* n = dynamic_cast<Node*>(ObjectDB::get(id));
        if (!n || n->_tree != this || !n->can_process()) continue;
        if (unhandled) {
            if (n->_unhandled_input_enabled) n->_unhandled_input(event);
        } else if (n->_input_enabled) {
            n->_input(event);
        }
    }
}

// ---- scenes ----

void SceneTree::set_current_scene(Node* scene) {
    _current_scene = scene;
}

Error SceneTree::change_scene(const String& path) {
    // An unknown path is refused at once and leaves the current scene alone. A second request in
    // the same frame replaces the first.
    if (!SceneRegistry::has(path)) return ERR_FILE_NOT_FOUND;
    _pending_scene = path;
    _scene_change_pending = true;
    return OK;
}

Error SceneTree::reload_current_scene() {
    if (!_current_scene || _current_scene->scene_file_path.empty()) return ERR_UNCONFIGURED;
    return change_scene(_current_scene->scene_file_path);
}

void SceneTree::_apply_scene_change() {
    // Cleared first, so a request made while the scenes are being swapped stays set for the end of
    // the next frame.
    _scene_change_pending = false;
    if (_current_scene) {
        _current_scene->free();
        _current_scene = nullptr;
    }
    // Runs calls deferred while the old scene was being freed, before the new one is built.
    MessageQueue::flush();
    Node* scene = SceneRegistry::instantiate(_pending_scene);
    if (!scene) return;
    // Set before add_child, so nodes entering with the scene already see it as current.
    _current_scene = scene;
    _root->add_child(scene);
}

void SceneTree::request_close() {
    close_requested.emit();
    // Read after the signal, so a listener can still turn it off.
    if (auto_accept_quit) quit();
}

void SceneTree::quit(int exit_code) {
    // Only records the request; the frame in progress runs to its end.
    _quit_requested = true;
    _exit_code = exit_code;
}
