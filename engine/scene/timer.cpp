/*
 * Counts down on frames or on physics ticks, emits timeout at zero, then stops or begins the next
 * period.
 */
#include "engine/scene/timer.h"

QCLASS_IMPL(Timer)

void Timer::_bind(ClassInfo& info) {
    info.property("wait_time", &Timer::wait_time);
    info.property("one_shot", &Timer::one_shot);
    info.property("autostart", &Timer::autostart);
}

void Timer::_ready() {
    if (autostart && !_active) start();
}

void Timer::start(double seconds) {
    if (seconds > 0) wait_time = seconds;
    _time_left = wait_time;
    _active = true;
}

void Timer::stop() {
    _active = false;
    _time_left = 0.0;
}

void Timer::_process(double delta) {
    if (process_callback == TIMER_PROCESS_IDLE) _tick(delta);
}

void Timer::_physics_process(double delta) {
    if (process_callback == TIMER_PROCESS_PHYSICS) _tick(delta);
}

void Timer::_tick(double delta) {
    if (!_active || _paused) return;
    _time_left -= delta;
    if (_time_left > 0.0) return;
    if (one_shot) {
        _active = false;
        _time_left = 0.0;
    } else {
        // Keep the cadence: the overshoot counts toward the next period.
        _time_left += wait_time;
        // A tick emits once however long it was: wait_time 0.1 with a delta of 0.5 ends below
        // zero, so the next running tick fires again.
        if (_time_left < 0.0) _time_left = 0.0;
    }
    // Emitted last, so a start() or stop() in a handler is not overwritten here.
    timeout.emit();
}
