/*
 * Keeps a number within limits and tells listeners when it moves. Values, whether set directly, by
 * ratio or again after a limit changes, pass through one private clamp.
 */
#include "engine/ui/range.h"

#include <algorithm>
#include <cmath>

QCLASS_IMPL(Range)

void Range::_bind(ClassInfo& info) {
    info.property("value", &Range::get_value, &Range::set_value);
}

// Limits are applied after snapping, so they win over the grid: with 0 to 10 and step 3, 11 snaps
// to 12 and ends at 10. NaN or infinity keeps the current value.
double Range::_clamped(double v) const {
    if (!std::isfinite(v)) return _value;
    if (_step > 0) v = std::round((v - _min) / _step) * _step + _min;
    if (rounded) v = std::round(v);
    double top = _max - _page;
    if (!allow_greater && v > top) v = top;
    if (!allow_lesser && v < _min) v = _min;
    return v;
}

void Range::set_value(double v) {
    double next = _clamped(v);
    if (next == _value) return;
    _value = next;
    queue_redraw();
    value_changed.emit(_value);
}

void Range::set_value_no_signal(double v) {
    _value = _clamped(v);
    queue_redraw();
}

void Range::set_min(double v) {
    _min = v;
    // Storing the value again fits it to the new limit, without emitting `value_changed` even if
    // it moves.
    set_value_no_signal(_value);
    changed.emit();
}
void Range::set_max(double v) {
    _max = v;
    set_value_no_signal(_value);
    changed.emit();
}
void Range::set_step(double v) {
    _step = v < 0 ? 0 : v;
    changed.emit();
}
void Range::set_page(double v) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    _page = std::clamp(v, 0.0, std::max(0.0, _max - _min));
    set_value_no_signal(_value);
    changed.emit();
}

double Range::get_as_ratio() const {
    double span = _max - _page - _min;
    return span <= 0 ? 0.0 : std::clamp((_value - _min) / span, 0.0, 1.0);
}

void Range::set_as_ratio(double ratio) {
    set_value(_min + std::clamp(ratio, 0.0, 1.0) * (_max - _page - _min));
}
