/*
 * Builds a timeline out of small tweener objects: the tween_...() methods append a tweener to a
 * list of steps and return it for further setup, while the setters return the tween. The tween
 * owns its tweeners, so the pointers handed out are borrowed and end with it. Outside the class,
 * only SceneTree can create a tween or advance it through _step(). Each tweener reports the time
 * it did not need, which lets one step flow into the next within a tick.
 */
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

class Node;
class SceneTree;
class Tween;

// One animated piece of a tween step.
class Tweener {
public:
    virtual ~Tweener() = default;
    // Called each time the step begins, on later loops too, so the state of a run has to be reset
    // here.
    virtual void start() {
        _elapsed = 0.0;
        _finished = false;
    }
    // Advances by `delta`; answers the time not used once finished (so a step can hand it on).
    virtual double step(double delta) = 0;
    bool is_finished() const { return _finished; }

protected:
    friend class Tween;
    // Set by the tween that owns this tweener, which is why a plain pointer is enough.
    Tween* _tween = nullptr;
    double _elapsed = 0.0;
    double _delay = 0.0;
    bool _finished = false;
};

// An easing curve and its direction, shared by every interpolating tweener.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    enum TransitionType {
        TRANS_LINEAR,
        TRANS_SINE,
        TRANS_QUAD,
        TRANS_CUBIC,
        TRANS_QUART,
        TRANS_EXPO,
        TRANS_BACK,
        TRANS_BOUNCE
    };
    enum EaseType { EASE_IN, EASE_OUT, EASE_IN_OUT, EASE_OUT_IN };
    enum ProcessMode { TWEEN_PROCESS_PHYSICS, TWEEN_PROCESS_IDLE };
    // BOUND waits while the bound node cannot process, STOP waits while the tree is paused, and
    // PROCESS ignores pausing.
    enum PauseMode { TWEEN_PAUSE_BOUND, TWEEN_PAUSE_STOP, TWEEN_PAUSE_PROCESS };

    // The eased share of the way at `t` of `duration`: 0 at the start, 1 at the end (back and bounce
    // may leave 0..1 between).
    static double interpolate(TransitionType trans, EaseType ease, double t, double duration);
    // Blends numbers, vectors, rectangles and colours; other kinds jump at the end.
    static Variant interpolate_variant(const Variant& from, const Variant& to, double weight);

    class PropertyTweener* tween_property(Object* target, const String& property, const Variant& final_value,
                                          double duration);
    class MethodTweener* tween_method(std::function<void(const Variant&)> method, const Variant& from,
                                      const Variant& to, double duration);
    class IntervalTweener* tween_interval(double duration);
    class CallbackTweener* tween_callback(std::function<void()> callback);

    // The setters answer the tween itself, so `auto t = node->create_tween()->set_loops();` keeps it alive.
    // Later tweeners run beside the previous one instead of after it.
    std::shared_ptr<Tween> set_parallel(bool parallel = true) {
        _parallel_default = parallel;
        return shared_from_this();
    }
    // Only the next tweener joins the previous step.
    std::shared_ptr<Tween> parallel() {
        _parallel_next = true;
        return shared_from_this();
    }
    // Makes just the next tweener open a new step, even under set_parallel().
    std::shared_ptr<Tween> chain() {
        _chain_next = true;
        return shared_from_this();
    }
    // 0 loops means forever.
    std::shared_ptr<Tween> set_loops(int loops = 0) {
        _loops = loops;
        return shared_from_this();
    }
    // Tweeners read the default when they start, so a change also reaches those added earlier but
    // not yet started, unless they set their own.
    std::shared_ptr<Tween> set_trans(TransitionType t) {
        _default_trans = t;
        return shared_from_this();
    }
    std::shared_ptr<Tween> set_ease(EaseType e) {
        _default_ease = e;
        return shared_from_this();
    }
    std::shared_ptr<Tween> set_process_mode(ProcessMode m) {
        _process_mode = m;
        return shared_from_this();
    }
    std::shared_ptr<Tween> set_pause_mode(PauseMode m) {
        _pause_mode = m;
        return shared_from_this();
    }
    // Picks which of the two deltas _step() uses; the speed scale applies to either.
    std::shared_ptr<Tween> set_ignore_time_scale(bool ignore = true) {
        _ignore_time_scale = ignore;
        return shared_from_this();
    }
    std::shared_ptr<Tween> set_speed_scale(double s) {
        _speed_scale = s;
        return shared_from_this();
    }
    std::shared_ptr<Tween> bind_node(Node* node);

    // Final: play() cannot revive the tween, since _step() tests _killed first, and `finished` is
    // not emitted.
    void kill() {
        _killed = true;
        _running = false;
    }
    // Keeps the place, so play() goes on in mid-step; stop() rewinds instead.
    void pause() { _running = false; }
    void play() { _running = true; }
    void stop();
    bool is_running() const { return _running && !_killed && !_done; }
    bool is_valid() const { return !_killed && !_done; }
    bool is_physics() const { return _process_mode == TWEEN_PROCESS_PHYSICS; }
    // Counted in the tween's own time: two ticks of 0.1 at a speed scale of 2 make 0.4.
    double get_total_elapsed_time() const { return _total_elapsed; }
    TransitionType default_trans() const { return _default_trans; }
    EaseType default_ease() const { return _default_ease; }

    Signal<> finished;
    Signal<int> loop_finished;
    Signal<int> step_finished;

private:
    friend class SceneTree;
    explicit Tween(SceneTree* tree) : _tree(tree) {}
    template <class T>
    T* _append(std::unique_ptr<T> tweener);
    // Advances the tween; false once it is over and can be dropped.
    bool _step(double scaled, double unscaled);

    SceneTree* _tree;
    // The outer list runs in order, the tweeners of an inner list together. Unique pointers keep a
    // returned tweener's address fixed as the lists grow.
    std::vector<std::vector<std::unique_ptr<Tweener>>> _steps;
    ObjectID _bound = 0;
    // Tells an unbound tween, which runs on, from one whose node is gone, which ends.
    bool _is_bound = false;
    size_t _current = 0;
    // Holds start() to one call per run of a step, though the step may span many ticks.
    bool _step_started = false;
    int _loops = 1;
    int _loops_done = 0;
    TransitionType _default_trans = TRANS_LINEAR;
    EaseType _default_ease = EASE_IN_OUT;
    ProcessMode _process_mode = TWEEN_PROCESS_IDLE;
    PauseMode _pause_mode = TWEEN_PAUSE_BOUND;
    bool _ignore_time_scale = false;
    double _speed_scale = 1.0;
    bool _parallel_default = false;
    bool _parallel_next = false;
    bool _chain_next = false;
    bool _running = true;
    bool _killed = false;
    bool _done = false;
    double _total_elapsed = 0.0;
};

// A tweener that follows an easing curve: its own, or the tween's default when none is set.
template <class Self>
class EasedTweener : public Tweener {
public:
    // Returns Self rather than the base, so a chain can go on to the subclass's own setters, such
    // as as_relative().
    Self* set_trans(Tween::TransitionType t) {
        _trans = t;
        // The flag is needed because TRANS_LINEAR is a real choice too and cannot stand for "not
        // set".
        _has_trans = true;
        return static_cast<Self*>(this);
    }
    Self* set_ease(Tween::EaseType e) {
        _ease = e;
        _has_ease = true;
        return static_cast<Self*>(this);
    }
    Self* set_delay(double d) {
        _delay = d;
        return static_cast<Self*>(this);
    }
    void start() override {
        Tweener::start();
        if (!_has_trans) _trans = _tween->default_trans();
        if (!_has_ease) _ease = _tween->default_ease();
    }

protected:
    double eased(double t, double duration) const { return Tween::interpolate(_trans, _ease, t, duration); }

private:
    bool _has_trans = false, _has_ease = false;
    Tween::TransitionType _trans = Tween::TRANS_LINEAR;
    Tween::EaseType _ease = Tween::EASE_IN_OUT;
};

// Holds its target by id, so an object freed midway ends the tweener instead of leaving a dangling
// pointer.
class PropertyTweener : public EasedTweener<PropertyTweener> {
public:
    PropertyTweener(Object* target, String property, Variant final_value, double duration);
    PropertyTweener* from(const Variant& value) {
        _from = value;
        _has_from = true;
        return this;
    }
    PropertyTweener* from_current() {
        _has_from = false;
        return this;
    }
    // Makes the final value an offset from what the property holds when the tweener starts.
    PropertyTweener* as_relative() {
        _relative = true;
        return this;
    }
    void start() override;
    double step(double delta) override;

private:
    ObjectID _target;
    String _property;
    // _final and _from are kept as given; start() works out _initial and _delta_final for each
    // run. _delta_final is the value to end on, not a difference.
    Variant _final, _from, _initial, _delta_final;
    double _duration;
    bool _has_from = false, _relative = false;
};

// Both ends are fixed at creation, so each loop covers the same range.
class MethodTweener : public EasedTweener<MethodTweener> {
public:
    MethodTweener(std::function<void(const Variant&)> method, Variant from, Variant to, double duration);
    double step(double delta) override;

private:
    std::function<void(const Variant&)> _method;
    Variant _from, _to;
    double _duration;
};

// Alone in a step it is a pause; beside others it sets a shortest length for the step.
class IntervalTweener : public Tweener {
public:
    explicit IntervalTweener(double duration) : _duration(duration) {}
    double step(double delta) override;

private:
    double _duration;
};

// Fires once per run after its delay and hands on the rest; without a delay it uses no time.
class CallbackTweener : public Tweener {
public:
    explicit CallbackTweener(std::function<void()> callback) : _callback(std::move(callback)) {}
    CallbackTweener* set_delay(double d) {
        _delay = d;
        return this;
    }
    double step(double delta) override;

private:
    std::function<void()> _callback;
};
