#pragma once

#include "engine/core/color.h"
#include "engine/scene/node2d.h"

class PointLight2D;

// The sword of light that falls onto a judged point and bursts into a ring there. The verdicts and the
// wild knight's judgment drop one on each creature they judge, and their hit lands when the sword does.
// Pure presentation: it hurts nothing and holds no game state. Shown on a guest through the mirrored
// effect, never as a replicated node.
class VerdictFx : public Node2D {
    QCLASS(VerdictFx, Node2D)
public:
    // The fall; the skills wait exactly this long before their hit.
    static constexpr double LAND_SECONDS = 0.18;
    static constexpr double FADE_SECONDS = 0.55;
    static constexpr float DROP = 330.0f;
    static constexpr Color GOLD{1.0f, 0.84f, 0.36f};
    static constexpr Color CORE{1.0f, 0.98f, 0.82f};
    static constexpr const char* LIGHT_TEXTURE = "assets/lighting/soft_light";

    // Offers the sword to the co-op layer first, which on the host sends it to the guests near `at`, then
    // makes it at `at` under `host`. Nothing is made without a host.
    static VerdictFx* play(Node* host, Vector2 at);

    // Seconds since it appeared, in game time.
    double elapsed = 0.0;
    PointLight2D* light() const { return _light; }

    void _enter_tree() override;
    void _process(double delta) override;
    void _draw() override;

private:
    PointLight2D* _light = nullptr;
};
