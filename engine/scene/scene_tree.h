#pragma once

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/error.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/input/input_event.h"
#include "engine/scene/tree_order_list.h"

class Node;
class Node2D;
class Tween;
class Viewport;

// A one-shot countdown owned by the tree. Its flags say whether it runs while paused, on physics ticks
// instead of frames, and whether it ignores the time scale.
class SceneTreeTimer {
public:
    double time_left = 0.0;
    bool process_always = true;
    bool process_in_physics = false;
    bool ignore_time_scale = false;
    Signal<> timeout;
};

// The tree of nodes and the one loop step that the window, the headless run and the tests all call.
class SceneTree : public Object {
    QCLASS(SceneTree, Object)
public:
    static constexpr int PHYSICS_TICKS_PER_SECOND = 60;
    static constexpr double PHYSICS_STEP = 1.0 / PHYSICS_TICKS_PER_SECOND;
    static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 8;

    SceneTree();
    ~SceneTree() override;

    // The most recently created tree still alive; static kits reach the game through it.
    static SceneTree* get_singleton();

    Node* get_root() const { return _root; }
    // The picture the tree is drawn into: its size, camera and canvas transform.
    Viewport* get_root_viewport() const { return _viewport.get(); }

    // One frame of `frame_seconds` real time: physics ticks as many as are due (the rest carried), then
    // the frame's processing, deferred calls, frees and a pending scene change.
    void advance(double frame_seconds);
    // Physics ticks run by the last advance.
    int get_last_tick_count() const { return _last_ticks; }
    uint64_t get_physics_frames() const { return _physics_frames; }
    uint64_t get_process_frames() const { return _process_frames; }
    // The share of the next tick already passed, for drawing between ticks.
    double get_physics_interpolation_fraction() const { return _accumulator / PHYSICS_STEP; }
    void set_physics_interpolation_enabled(bool enabled) { _interpolation = enabled; }
    bool is_physics_interpolation_enabled() const { return _interpolation; }
    double get_process_delta() const { return _process_delta; }
    // The last frame's real seconds, before the time scale: sound plays at its own pace in a slowdown.
    double get_process_real_delta() const { return _process_real_delta; }
    double get_physics_delta() const { return PHYSICS_STEP * _time_scale; }
    bool is_in_physics_tick() const { return _in_physics; }

    void set_time_scale(double scale) { _time_scale = scale < 0 ? 0 : scale; }
    double get_time_scale() const { return _time_scale; }
    void set_pause(bool paused);
    bool is_paused() const { return _paused; }

    // Members in join order, as a snapshot that stays valid while members leave.
    std::vector<Node*> get_nodes_in_group(const StringName& group) const;
    Node* get_first_node_in_group(const StringName& group) const;
    bool has_group(const StringName& group) const;
    size_t get_node_count_in_group(const StringName& group) const;
    void call_group(const StringName& group, const StringName& method, const Array& args = Array());

    // Input goes to _input from the last node in tree order to the first, then to the interface hook,
    // then to _unhandled_input in the same order, until a handler marks it handled.
    void push_input(const InputEventRef& event);
    void set_input_as_handled() { _input_handled = true; }
    bool is_input_handled() const { return _input_handled; }
    // Where the interface layer takes events between _input and _unhandled_input; answers true when used.
    std::function<bool(const InputEventRef&)> gui_input_hook;

    std::shared_ptr<SceneTreeTimer> create_timer(double seconds, bool process_always = true,
                                                 bool process_in_physics = false,
                                                 bool ignore_time_scale = false);
    std::shared_ptr<Tween> create_tween();

    // Replaces the current scene at the end of the frame with a fresh instance of a registered scene.
    // Tree metadata survives.
    [[nodiscard]] Error change_scene(const String& path);
    [[nodiscard]] Error reload_current_scene();
    Node* get_current_scene() const { return _current_scene; }
    void set_current_scene(Node* scene);

    void quit(int exit_code = 0);
    // The window manager asks the program to close: `close_requested` tells whoever listens, and the tree
    // quits at once unless one of them turned `auto_accept_quit` off to decide itself.
    void request_close();
    bool auto_accept_quit = true;
    Signal<> close_requested;
    bool is_quit_requested() const { return _quit_requested; }
    int get_exit_code() const { return _exit_code; }

    // Hooks run once per tick after the nodes' physics processing (the physics server steps there).
    ConnectionId add_physics_step_hook(std::function<void(double)> hook);
    void remove_physics_step_hook(ConnectionId id);

    Signal<Node*> node_added;
    Signal<Node*> node_removed;
    Signal<> process_frame;
    Signal<> physics_frame;
    Signal<> tree_changed;
    // After the frame's processing, deferred calls, frees and scene change: the interface lays itself out
    // here, so what is drawn and hit-tested next matches this frame's state.
    Signal<> frame_ended;

    // Per-tree state of the layers above the scene (the interface's focus and hover), made on first use
    // by the layer that keys it and freed with the tree.
    std::shared_ptr<void>& extension(const char* key) { return _extensions[key]; }

    // Memory of nodes freed while the tree walks its lists is released after the walk.
    static bool dispatch_locked();
    static void _defer_release(Node* node);
    static void _release_deferred();

private:
    friend class Node;
    friend class Node2D;

    struct Group {
        std::vector<Node*> members;
    };

    void _add_to_group(const StringName& group, Node* node);
    void _remove_from_group(const StringName& group, Node* node);
    void _node_added(Node* node);
    void _node_removed(Node* node);
    void _queue_delete(Node* node);
    // A node's place on the list of one hook (Node::Hook), taken when it belongs there now. A change of
    // what puts it there is made between an unlist and a list.
    void _list(Node* node, unsigned hook);
    void _unlist(Node* node, unsigned hook);
    TreeOrderList& _list_of(unsigned hook);
    // Only a Node2D moved since it last stood still has a pose to keep for interpolation; the rest drop
    // off this list at the end of the tick they stand still in.
    void _start_moving(Node2D* node);
    void _stop_moving(Node2D* node);
    void _end_tick_poses();
    void _physics_tick();
    void _process_step(double real_delta);
    void _process_timers(double scaled, double unscaled, bool physics);
    void _process_tweens(double scaled, double unscaled, bool physics);
    void _flush_delete_queue();
    void _apply_scene_change();
    void _dispatch_input(const InputEventRef& event, bool unhandled);

    Node* _root = nullptr;
    std::unique_ptr<Viewport> _viewport;
    std::map<std::string, std::shared_ptr<void>> _extensions;
    Node* _current_scene = nullptr;
    std::unordered_map<StringName, Group> _groups;
    TreeOrderList _process_list;
    TreeOrderList _physics_list;
    // Input goes to every listener in one order, the reverse of the tree's.
    TreeOrderList _input_list;
    std::vector<Node2D*> _moving;
    std::vector<ObjectID> _delete_queue;
    std::vector<std::shared_ptr<SceneTreeTimer>> _timers;
    std::vector<std::shared_ptr<Tween>> _tweens;
    Signal<double> _physics_hooks;
    double _accumulator = 0.0;
    double _time_scale = 1.0;
    double _process_delta = 0.0;
    double _process_real_delta = 0.0;
    int _last_ticks = 0;
    uint64_t _physics_frames = 0;
    uint64_t _process_frames = 0;
    bool _paused = false;
    bool _interpolation = true;
    bool _in_physics = false;
    bool _input_handled = false;
    bool _quit_requested = false;
    int _exit_code = 0;
    String _pending_scene;
    bool _scene_change_pending = false;
};
