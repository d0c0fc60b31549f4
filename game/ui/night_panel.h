#pragma once

#include "engine/core/object.h"
#include "engine/ui/panel_container.h"

class HBoxContainer;
class Label;
class Survival;

// The night clock that only a standing night watch reveals: the nights that remain, the clock face and
// its speed, and the time until dawn. After the winning dawn it tells that the long night is over.
class NightPanel : public PanelContainer {
    QCLASS(NightPanel, PanelContainer)
public:
    static constexpr float MIN_WIDTH = 230.0f;
    // The dawn line's tint when less than an hour is left.
    static constexpr Color DAWN_NEAR{1.0f, 0.86f, 0.6f};

    NightPanel();

    // Follows the clock's changes and fills the panel now.
    void bind(Survival* clock);

    // "1 NIGHT REMAINS", else "%d NIGHTS REMAIN"; also the night notice's title.
    static String remaining_text(int64_t nights);
    // "Dawn in 11h 55m", or "Aubrel in …" on the last night: the hours left, never below 0, in whole
    // minutes rounded up.
    static String dawn_text(double hours_left, bool last_night);

    Label* get_night_line() const { return _night; }
    Label* get_clock() const { return _clock; }
    Label* get_speed() const { return _speed; }
    Label* get_dawn_line() const { return _dawn; }

    void refresh();
    void _process(double delta) override;

private:
    void _on_night_began(int64_t night);
    void _on_speed_changed(double speed);

    ObjectRef<Survival> _clock_source;
    Label* _night = nullptr;
    Label* _clock = nullptr;
    Label* _speed = nullptr;
    Label* _dawn = nullptr;
};
