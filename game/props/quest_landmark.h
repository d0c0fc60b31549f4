#pragma once

#include "engine/core/string_name.h"
#include "engine/physics/static_body2d.h"

// A solid building that the quest chain reveals in the forest: the abandoned cabin. Players walk round
// its walls, and its roof turns see-through while an actor stands behind it.
class QuestLandmark : public StaticBody2D {
    QCLASS(QuestLandmark, StaticBody2D)
public:
    static inline const StringName CABIN{"cabin"};
    static constexpr const char* CABIN_ART = "assets/cabin.png";
    static constexpr float CABIN_WIDTH = 270.0f;
    static constexpr float CABIN_SPAN = 850.0f;
    static constexpr Vector2 CABIN_FOOT{980.0f, 1100.0f};
    static constexpr Rect2 CABIN_BOUNDS{-160.0f, -125.0f, 200.0f, 104.0f};
    static constexpr Rect2 CABIN_ROOF{-180.0f, -270.0f, 340.0f, 265.0f};
    // On the world layer, and solid to players.
    static constexpr uint32_t LAYER = 1;
    static constexpr uint32_t MASK = 2;
    static constexpr float SHADOW_SHARE = 0.7f;
    static constexpr float SHADOW_ALPHA = 0.35f;

    // Builds the landmark of `kind` at `position`, adds it to `entities` and answers it; nullptr, with a
    // warning, for a kind there is no building of.
    static QuestLandmark* place(Node* entities, const StringName& kind, Vector2 position);
};
