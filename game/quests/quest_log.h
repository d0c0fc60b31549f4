#pragma once

#include <array>

#include "engine/core/vector2.h"
#include "engine/scene/node.h"

// The quest chain of the valley, the world root's child "Quests". Only the totem curse exists so far:
// every creature reads it as it is created.
// Gap: the quest sites, the totem, the dog, the journal pages, the guards and the rest of the chain
// arrive with the rest of QuestLog.
class QuestLog : public Node {
    QCLASS(QuestLog, Node)
public:
    // The barricaded door of the cabin where the dog is rescued.
    static constexpr Vector2 RESCUE_SITE{1950.0f, 775.0f};
    // A quest clearing: its centre and radius. Nothing wild rises near one.
    struct Clearing {
        Vector2 centre;
        double radius;
    };
    static constexpr std::array<Clearing, 6> CLEARINGS{{{{1750.0f, -1000.0f}, 230.0},
                                                        {{1950.0f, 620.0f}, 280.0},
                                                        {{-1900.0f, 1050.0f}, 280.0},
                                                        {{-1450.0f, -1050.0f}, 130.0},
                                                        {{-950.0f, -420.0f}, 90.0},
                                                        {{1150.0f, -150.0f}, 180.0}}};

    QuestLog();

    // True from the moment a player takes the cursed totem.
    bool cursed = false;

    static void _bind(ClassInfo& info);
};
