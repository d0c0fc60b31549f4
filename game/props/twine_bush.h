#pragma once

#include "engine/core/color.h"
#include "engine/scene/node2d.h"

class Sprite2D;

// A bush scattered through the forest for its looks. Nobody can use it; it keeps `ripe` and `_regrow`
// only because saved runs and co-op copies carry a bush by them, and a bush restored bare is tinted and
// shrunk through `_sprite`.
class TwineBush : public Node2D {
    QCLASS(TwineBush, Node2D)
public:
    static constexpr const char* ART = "assets/forest-kit/objects/bush/bush_004.png";
    static constexpr float WIDTH = 54.0f;
    static constexpr Color BARE{0.42f, 0.36f, 0.42f};
    // The bush spans 37 px of its picture and stands on (18, 34).
    static constexpr float SPAN = 37.0f;
    static constexpr Vector2 FOOT{18.0f, 34.0f};
    static constexpr float SHADOW_SHARE = 0.9f;
    static constexpr float SHADOW_ALPHA = 0.55f;

    bool ripe = true;
    Sprite2D* _sprite = nullptr;
    double _regrow = 0.0;

    TwineBush();

    // Never: the bush is not an interactable and joins no group.
    bool can_interact() const { return false; }

    static void _bind(ClassInfo& info);

    void _ready() override;
};
