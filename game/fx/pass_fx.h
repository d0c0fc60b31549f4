#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/color.h"
#include "engine/ui/control.h"

class Tween;

// A see-through sheet over a whole interface page that plays short celebrations on top of it: spark
// bursts, growing rings, full-screen flashes and large banners. It is drawn in screen pixels from the
// screen's top-left corner whatever its host's layout and scale, lets every pointer event through, and
// runs while the game is paused, its clocks deaf to the time scale. Every piece of an effect is a child
// that frees itself when it ends; the sheet keeps nothing else.
class PassFx : public Control {
    QCLASS(PassFx, Control)
public:
    static constexpr double SPARK_LIFE = 0.9;
    // An emitter outlives its sparks by this much before it is freed.
    static constexpr double EMITTER_GRACE = 0.3;
    static constexpr double SPARK_GRAVITY = 260.0;
    static constexpr float RING_SIDE = 256.0f;
    static constexpr float RING_BORDER = 4.0f;
    static constexpr float RING_START = 0.1f;
    static constexpr double BANNER_GROW = 0.35;
    static constexpr double BANNER_APPEAR = 0.2;
    static constexpr double BANNER_FADE = 0.55;
    static constexpr float BANNER_START = 2.6f;
    static constexpr int TIER_WAVES = 5;
    static constexpr double TIER_WAVE_GAP = 0.22;
    static constexpr Color BANNER_OUTLINE{0.04f, 0.02f, 0.06f, 0.95f};
    static constexpr Color WARM_WHITE{1.0f, 0.95f, 0.8f};
    static constexpr Color PALE_GOLD{1.0f, 0.92f, 0.6f};

    PassFx();

    // A new sheet over `host`, at the screen's origin, sized to the viewport at the end of this frame.
    static PassFx* attach(Control* host);

    // The shows: one offer bought at `at`; a prestige level reached; every fifth one, a tier.
    void purchase(Vector2 at, Color tint);
    void prestige(Vector2 at, Color tint, int64_t level);
    void tier(Vector2 at, Color tint, int64_t level);

    // The pieces. Positions are screen pixels; colours carry their own opacity.
    void burst(Vector2 at, Color tint, int count, double speed);
    void ring(Vector2 at, Color tint, double radius, double seconds);
    void flash(Color tint, double seconds);
    // A banner's whole life is `seconds` (at least 0.9); `shift` moves it down from the screen's middle.
    void banner(const String& text, Color tint, int font_px, double seconds, double shift = 0.0);

    void _enter_tree() override;

private:
    Vector2 _screen() const;
    void _fit();
    // A tween on `piece` that runs while paused at real speed.
    std::shared_ptr<Tween> _tween(Node* piece);
    // Calls `then` after `seconds` of real time, paused or not, unless this sheet is gone by then.
    void _after(double seconds, std::function<void()> then);
};
