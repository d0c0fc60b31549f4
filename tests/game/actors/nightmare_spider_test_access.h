#pragma once

#include "engine/core/vector2.h"
#include "game/actors/nightmare_spider.h"

// The tests set up and read the creature's combat timers, pushes and presentation state the way its own
// combat and tick leave them.
class NightmareSpiderTestAccess {
public:
    static bool& bitten(NightmareSpider& s) { return s._bitten; }
    static Vector2& knockback(NightmareSpider& s) { return s._knockback; }
    static Vector2& pending_knockback(NightmareSpider& s) { return s._pending_knockback; }
    static double& freeze(NightmareSpider& s) { return s._freeze; }
    static Vector2& snare_point(NightmareSpider& s) { return s._snare_point; }
    static double& slowed(NightmareSpider& s) { return s._slowed; }
    static double& slow_factor(NightmareSpider& s) { return s._slow_factor; }
    static double slowed(const NightmareSpider& s) { return s._slowed; }
    static double slow_factor(const NightmareSpider& s) { return s._slow_factor; }
    static double& cooldown(NightmareSpider& s) { return s._cooldown; }
    static double& flash(NightmareSpider& s) { return s._flash; }
    static double& squash(NightmareSpider& s) { return s._squash; }
    static double& phase(NightmareSpider& s) { return s._phase; }
    static double& wobble(NightmareSpider& s) { return s._wobble; }
};
