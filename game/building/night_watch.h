#pragma once

#include "game/building/structure.h"

// The camp's watch post and bell, one per camp.
// Gap: the post and bell, the group "night_watch", raise, standing, the toll and the debris come with
// the night watch's own build.
class NightWatch : public Structure {
    QCLASS(NightWatch, Structure)
public:
    static constexpr int64_t MAX_HEALTH = 60;
    static constexpr double FOOTPRINT_RADIUS = 14.0;
    NightWatch();

    Shape2DRef footprint() const override;
    double _bar_height() const override { return -90.0; }

protected:
    void _build_body() override;
};
