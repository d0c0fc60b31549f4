#pragma once

#include "engine/scene/node.h"

// The quest chain of the valley, the world root's child "Quests". Only the totem curse exists so far:
// every creature reads it as it is created.
// Gap: the quest sites, the totem, the dog, the journal pages, the guards and the rest of the chain
// arrive with the rest of QuestLog.
class QuestLog : public Node {
    QCLASS(QuestLog, Node)
public:
    QuestLog();

    // True from the moment a player takes the cursed totem.
    bool cursed = false;

    static void _bind(ClassInfo& info);
};
