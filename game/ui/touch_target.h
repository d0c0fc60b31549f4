#pragma once

#include <cstdint>

#include "engine/ui/control.h"

// A control of the touch layer that one finger at a time owns: the finger that lands on it while no other
// owns it keeps it until that finger lifts or the layer lets go of it. Other fingers' landings and lifts on
// it are taken and go nowhere, and mouse events, the ones a touch screen makes from fingers included, stop
// at it, so nothing beneath a control hears a touch meant for it.
class TouchTarget : public Control {
    QCLASS(TouchTarget, Control)
public:
    TouchTarget();

    // The owning finger's touch index, -1 for none.
    int64_t get_touch_index() const { return _index; }
    bool is_owned() const { return _index >= 0; }

    // The centre of the touch area, in the parent's coordinates; of two areas holding a landing, the one
    // with the nearer centre takes it.
    virtual Vector2 touch_centre() const { return get_rect().get_center(); }
    // Whether a touch at a point of the parent's coordinates starts inside the touch area.
    bool holds(Vector2 point) const { return get_rect().has_point(point); }

    // A finger landing here: it becomes the owner when there is none, else it is ignored.
    void land(int64_t index, Vector2 point);
    // A finger lifting: the owner's lift lets go; answers whether it was the owner.
    bool lift(int64_t index);
    // A finger moving: answers whether it was the owner, which alone moves the control.
    bool move(int64_t index, Vector2 point);
    // Lets go of the owning finger, if any.
    void cancel();

    void _gui_input(const InputEventRef& event) override;

protected:
    // A finger took the control at a point of the parent's coordinates.
    virtual void _taken(Vector2 point) = 0;
    virtual void _dragged(Vector2 point) = 0;
    // The owner is already cleared when this runs.
    virtual void _let_go() = 0;

private:
    int64_t _index = -1;
};
