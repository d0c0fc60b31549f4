/*
 * Turns elapsed time into values: an easing curve maps time to a weight, the weight blends two
 * Variants, and a tweener passes the blend to a property or a method. Steps run one after another,
 * the tweeners within a step together. _step() drives this: it starts the current step, advances
 * its tweeners and carries unused time into the following step, so a chain loses none at its
 * seams. Signals and callbacks run inside _step(), so a pause() or kill() made there takes hold
 * before another step starts.
 */
#include "engine/scene/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/node.h"
#include "engine/scene/scene_tree.h"

namespace {

// Penner's curves over (t, b, c, d): time, start, change, duration.
double ease_in(Tween::TransitionType tr, double t, double b, double c, double d);
double ease_out(Tween::TransitionType tr, double t, double b, double c, double d);

// Four parabolas, each shifted to its own lowest point. 7.5625 is 2.75 squared, so the first arc
// reaches the full change at 1/2.75, where the second begins, also at 1. At half time the result
// is 0.765625 of c.
double bounce_out(double t, double b, double c, double d) {
    t /= d;
    if (t < 1 / 2.75) return c * (7.5625 * t * t) + b;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return c * (7.5625 * t * t + .75) + b;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return c * (7.5625 * t * t + .9375) + b;
    }
    t -= 2.625 / 2.75;
    return c * (7.5625 * t * t + .984375) + b;
}

double ease_in(Tween::TransitionType tr, double t, double b, double c, double d) {
    switch (tr) {
        case Tween::TRANS_LINEAR:
            return c * t / d + b;
        case Tween::TRANS_SINE:
            return -c * std::cos(t / d * (Math::PI / 2)) + c + b;
        case Tween::TRANS_QUAD:
            t /= d;
            return c * t * t + b;
        case Tween::TRANS_CUBIC:
            t /= d;
            return c * t * t * t + b;
        case Tween::TRANS_QUART:
            t /= d;
            return c * t * t * t * t + b;
        case Tween::TRANS_EXPO:
            // 2^-10 is about 0.00098, so taking off c * 0.001 keeps the curve close to b just
            // after t = 0, where b itself is returned.
            return t == 0 ? b : c * std::pow(2, 10 * (t / d - 1)) + b - c * 0.001;
        case Tween::TRANS_BACK: {
            double s = 1.70158;
            t /= d;
            // The bracket is negative until t passes s / (s + 1), about 0.63, so the value first
            // backs away from b: at half time it is about -0.088 of c.
            return c * t * t * ((s + 1) * t - s) + b;
        }
        case Tween::TRANS_BOUNCE:
            // The ease-out bounce, run backwards in time and turned upside down.
            return c - bounce_out(d - t, 0, c, d) + b;
    }
    return b;
}

double ease_out(Tween::TransitionType tr, double t, double b, double c, double d) {
    switch (tr) {
        case Tween::TRANS_LINEAR:
            return c * t / d + b;
        case Tween::TRANS_SINE:
            return c * std::sin(t / d * (Math::PI / 2)) + b;
        case Tween::TRANS_QUAD:
            t /= d;
            return -c * t * (t - 2) + b;
        case Tween::TRANS_CUBIC:
            t = t / d - 1;
            return c * (t * t * t + 1) + b;
        case Tween::TRANS_QUART:
            t = t / d - 1;
            return -c * (t * t * t * t - 1) + b;
        case Tween::TRANS_EXPO:
            return t == d ? b + c : c * 1.001 * (-std::pow(2, -10 * t / d) + 1) + b;
        case Tween::TRANS_BACK: {
            double s = 1.70158;
            t = t / d - 1;
            // Mirrors the ease-in: at half time it stands at about 1.088 of c, past the target,
            // and then comes back.
            return c * (t * t * ((s + 1) * t + s) + 1) + b;
        }
        case Tween::TRANS_BOUNCE:
            return bounce_out(t, b, c, d);
    }
    return b;
}

double ease_in_out(Tween::TransitionType tr, double t, double b, double c, double d) {
    switch (tr) {
        case Tween::TRANS_LINEAR:
            return c * t / d + b;
        case Tween::TRANS_SINE:
            return -c / 2 * (std::cos(Math::PI * t / d) - 1) + b;
        case Tween::TRANS_QUAD:
            // t now runs 0..2 and the halves meet at 1. At three quarters of the time t is 1.5 and
            // the share is 0.875.
            t /= d / 2;
            if (t < 1) return c / 2 * t * t + b;
            return -c / 2 * ((t - 1) * (t - 3) - 1) + b;
        case Tween::TRANS_CUBIC:
            t /= d / 2;
            if (t < 1) return c / 2 * t * t * t + b;
            t -= 2;
            return c / 2 * (t * t * t + 2) + b;
        case Tween::TRANS_QUART:
            t /= d / 2;
            if (t < 1) return c / 2 * t * t * t * t + b;
            t -= 2;
            return -c / 2 * (t * t * t * t - 2) + b;
        case Tween::TRANS_EXPO:
            if (t == 0) return b;
            if (t == d) return b + c;
            t /= d / 2;
            if (t < 1) return c / 2 * std::pow(2, 10 * (t - 1)) + b - c * 0.0005;
            return c / 2 * 1.0005 * (-std::pow(2, -10 * (t - 1)) + 2) + b;
        case Tween::TRANS_BACK: {
            double s = 1.70158 * 1.525;
            t /= d / 2;
            if (t < 1) return c / 2 * (t * t * ((s + 1) * t - s)) + b;
            t -= 2;
            return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b;
        }
        case Tween::TRANS_BOUNCE:
            // Each half plays a whole bounce at double speed and half height; the second is raised
            // by c * .5.
            if (t < d / 2) return ease_in(tr, t * 2, 0, c, d) * .5 + b;
            return ease_out(tr, t * 2 - d, 0, c, d) * .5 + c * .5 + b;
    }
    return b;
}

double blend(double a, double b, double w) {
    return a + (b - a) * w;
}

}  // namespace

double Tween::interpolate(TransitionType trans, EaseType ease, double t, double d) {
    // A tween without length is already at its end; this also keeps a zero d out of the divisions
    // in the curves.
    if (d <= 0) return 1.0;
    t = std::clamp(t, 0.0, d);
    switch (ease) {
        case EASE_IN:
            return ease_in(trans, t, 0, 1, d);
        case EASE_OUT:
            return ease_out(trans, t, 0, 1, d);
        case EASE_IN_OUT:
            return ease_in_out(trans, t, 0, 1, d);
        case EASE_OUT_IN:
            // Eases out over 0..0.5, then in over 0.5..1: a cubic at a quarter of d gives 0.5 *
            // 0.875 = 0.4375.
            if (t < d / 2) return ease_out(trans, t * 2, 0, 0.5, d);
            return ease_in(trans, t * 2 - d, 0.5, 0.5, d);
    }
    return t / d;
}

Variant Tween::interpolate_variant(const Variant& from, const Variant& to, double w) {
    if (from.get_type() == Variant::INT && to.get_type() == Variant::INT)
        return Math::round_half_away(
            blend(static_cast<double>(from.to_int()), static_cast<double>(to.to_int()), w));
    if (from.is_num() && to.is_num()) return blend(from.to_float(), to.to_float(), w);
    float wf = static_cast<float>(w);
    if (const Vector2* a = from.get_if<Vector2>())
        if (const Vector2* b = to.get_if<Vector2>()) return a->lerp(*b, wf);
    if (const Color* a = from.get_if<Color>())
        if (const Color* b = to.get_if<Color>()) return a->lerp(*b, wf);
    if (const Rect2* a = from.get_if<Rect2>())
        if (const Rect2* b = to.get_if<Rect2>())
            return Rect2(a->position.lerp(b->position, wf), a->size.lerp(b->size, wf));
    // A mismatched pair, such as a Vector2 and a number, also lands here and holds `from` until
    // the weight reaches 1.
    return w >= 1.0 ? to : from;
}

// Gives a relative tween its end value. A pair with no sum here returns b, which makes the given
// value absolute.
static Variant add_variants(const Variant& a, const Variant& b) {
    if (a.get_type() == Variant::INT && b.get_type() == Variant::INT) return a.to_int() + b.to_int();
    if (a.is_num() && b.is_num()) return a.to_float() + b.to_float();
    if (const Vector2* x = a.get_if<Vector2>())
        if (const Vector2* y = b.get_if<Vector2>()) return *x + *y;
    if (const Color* x = a.get_if<Color>())
        if (const Color* y = b.get_if<Color>()) return *x + *y;
    return b;
}

std::shared_ptr<Tween> Tween::bind_node(Node* node) {
    // Only the id is kept; _step() looks the node up each time. Passing null unbinds the tween.
    _bound = node ? node->get_instance_id() : 0;
    _is_bound = node != nullptr;
    return shared_from_this();
}

// Rewinds and halts but keeps the steps. Clearing _step_started makes the first step call start()
// on its tweeners again after play().
void Tween::stop() {
    _running = false;
    _current = 0;
    _loops_done = 0;
    _step_started = false;
    _total_elapsed = 0;
}

template <class T>
T* Tween::_append(std::unique_ptr<T> tweener) {
    // Must be set before the tweener starts, since EasedTweener::start() reads the tween's
    // defaults through it.
    tweener->_tween = this;
    T* raw = tweener.get();
    // chain() outranks both parallel flags, and a first tweener has no step to join. With
    // set_parallel(), adding A, B, chain() and C gives the steps [A, B] and [C].
    bool join = !_steps.empty() && !_chain_next && (_parallel_default || _parallel_next);
    if (!join) _steps.emplace_back();
    _steps.back().push_back(std::move(tweener));
    _parallel_next = false;
    _chain_next = false;
    return raw;
}

PropertyTweener* Tween::tween_property(Object* target, const String& property, const Variant& final_value,
                                       double duration) {
    return _append(std::make_unique<PropertyTweener>(target, property, final_value, duration));
}

MethodTweener* Tween::tween_method(std::function<void(const Variant&)> method, const Variant& from,
                                   const Variant& to, double duration) {
    return _append(std::make_unique<MethodTweener>(std::move(method), from, to, duration));
}

IntervalTweener* Tween::tween_interval(double duration) {
    return _append(std::make_unique<IntervalTweener>(duration));
}

CallbackTweener* Tween::tween_callback(std::function<void()> callback) {
    return _append(std::make_unique<CallbackTweener>(std::move(callback)));
}

// The order of the checks matters: a tween whose node is gone ends even while it is paused.
// Waiting answers true, so the tween is kept.
bool Tween::_step(double scaled, double unscaled) {
    if (_killed || _done) return false;
    if (_is_bound) {
        auto* node = dynamic_cast<Node*>(ObjectDB::get(_bound));
        if (!node) {
            _killed = true;  // the node it animated is gone
            return false;
        }
        if (_pause_mode == TWEEN_PAUSE_BOUND && !node->can_process()) return true;
    }
    // Without a node to ask, BOUND follows the tree's pause just as STOP does.
    if (_pause_mode != TWEEN_PAUSE_PROCESS && (!_is_bound || _pause_mode == TWEEN_PAUSE_STOP) && _tree &&
        _tree->is_paused())
        return true;
    if (!_running) return true;
    if (_steps.empty()) {
        _done = true;
        finished.emit();
        return false;
    }
    // A handler may drop the last outside reference; this one keeps the tween alive until the
    // method returns.
    std::shared_ptr<Tween> keep = shared_from_this();
    double rem = (_ignore_time_scale ? unscaled : scaled) * _speed_scale;
    _total_elapsed += rem;
    bool loop_used_time = false;
    while (_running && !_killed) {
        if (!_step_started) {
            for (auto& t : _steps[_current]) t->start();
            _step_started = true;
        }
        // A step lasts as long as its slowest tweener, so the least leftover counts: with tweeners
        // leaving 0.03 and 0.06, the next step gets 0.03. One that finished on an earlier tick
        // answers rem and so sets no limit.
        double leftover = rem;
        bool active = false;
        for (auto& t : _steps[_current]) {
            if (_killed) return false;
            double left = t->is_finished() ? rem : t->step(rem);
            if (!t->is_finished()) active = true;
            leftover = std::min(leftover, left);
        }
        if (leftover < rem) loop_used_time = true;
        rem = leftover;
        if (active) break;
        step_finished.emit(static_cast<int>(_current));
        _step_started = false;
        if (++_current < _steps.size()) continue;
        _current = 0;
        ++_loops_done;
        if (_loops > 0 && _loops_done >= _loops) {
            _done = true;
            _running = false;
            finished.emit();
            return false;
        }
        loop_finished.emit(_loops_done);
        // A loop of zero length would spin forever inside one frame.
        if (!loop_used_time) break;
        loop_used_time = false;
        if (rem <= 0) break;
    }
    return !_killed;
}

// ---- tweeners ----

PropertyTweener::PropertyTweener(Object* target, String property, Variant final_value, double duration)
    : _target(target ? target->get_instance_id() : 0),
      _property(std::move(property)),
      _final(std::move(final_value)),
      _duration(duration) {}

// Reads the property when the step begins, not when the tweener was made, so it picks up where an
// earlier step left it. A relative loop thus keeps moving: from 10 with a final of 5, the first
// run ends at 15 and the second at 20.
void PropertyTweener::start() {
    EasedTweener::start();
    Object* target = ObjectDB::get(_target);
    Variant current = target ? target->get_indexed(_property) : Variant();
    _initial = _has_from ? _from : current;
    _delta_final = _relative ? add_variants(current, _final) : _final;
}

double PropertyTweener::step(double delta) {
    Object* target = ObjectDB::get(_target);
    if (!target) {
        // With its object gone the tweener counts as finished and hands on all its time, so the
        // tween can proceed.
        _finished = true;
        return delta;
    }
    _elapsed += delta;
    if (_elapsed < _delay) return 0.0;
    double t = _elapsed - _delay;
    if (t < _duration) {
        double w = eased(t, _duration);
        target->set_indexed(_property, Tween::interpolate_variant(_initial, _delta_final, w));
        return 0.0;
    }
    // Writes the end value itself rather than an eased one. With a duration of 0.4, 0.35 elapsed
    // and a delta of 0.1, the time left over is 0.05.
    target->set_indexed(_property, _delta_final);
    _finished = true;
    return t - _duration;
}

MethodTweener::MethodTweener(std::function<void(const Variant&)> method, Variant from, Variant to,
                             double duration)
    : _method(std::move(method)), _from(std::move(from)), _to(std::move(to)), _duration(duration) {}

double MethodTweener::step(double delta) {
    _elapsed += delta;
    if (_elapsed < _delay) return 0.0;
    double t = _elapsed - _delay;
    if (t < _duration) {
        _method(Tween::interpolate_variant(_from, _to, eased(t, _duration)));
        return 0.0;
    }
    _method(_to);
    _finished = true;
    return t - _duration;
}

double IntervalTweener::step(double delta) {
    _elapsed += delta;
    if (_elapsed < _duration) return 0.0;
    _finished = true;
    return _elapsed - _duration;
}

double CallbackTweener::step(double delta) {
    _elapsed += delta;
    if (_elapsed < _delay) return 0.0;
    _finished = true;
    if (_callback) _callback();
    // Read after the callback, which may have dropped the tween; the reference held in _step()
    // keeps this object alive.
    return _elapsed - _delay;
}
