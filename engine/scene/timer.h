#pragma once

#include "engine/scene/node.h"

// A countdown node: follows its own pause mode, runs on frames or on physics ticks.
class Timer : public Node {
    QCLASS(Timer, Node)
public:
    enum ProcessCallback { TIMER_PROCESS_PHYSICS, TIMER_PROCESS_IDLE };

    double wait_time = 1.0;
    bool one_shot = false;
    bool autostart = false;
    ProcessCallback process_callback = TIMER_PROCESS_IDLE;

    // Starts (or restarts) the countdown; a positive `seconds` replaces wait_time.
    void start(double seconds = -1.0);
    void stop();
    bool is_stopped() const { return !_active; }
    double get_time_left() const { return _active ? _time_left : 0.0; }
    void set_paused(bool paused) { _paused = paused; }
    bool is_paused() const { return _paused; }

    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    Signal<> timeout;

    static void _bind(ClassInfo& info);

private:
    void _tick(double delta);
    double _time_left = 0.0;
    bool _active = false;
    bool _paused = false;
};
