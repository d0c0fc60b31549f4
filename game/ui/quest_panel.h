#pragma once

#include "engine/core/object.h"
#include "engine/ui/box_container.h"

class QuestLog;

// The heads-up list of what the quest chain asks of the players now: a heading and one line per
// objective, rebuilt whenever the quest log reports progress, and hidden while there is nothing to do.
class QuestPanel : public VBoxContainer {
    QCLASS(QuestPanel, VBoxContainer)
public:
    static constexpr float MIN_WIDTH = 310.0f;
    static constexpr const char* HEADING = "QUESTS";
    static constexpr const char* BULLET = "·  ";
    static constexpr Color PULSE_TINT{1.0f, 0.9f, 0.6f};
    static constexpr float PULSE_SCALE = 1.04f;

    QuestPanel();

    // Follows the log's `changed` from now on and fills the panel at once. Called once.
    void bind(QuestLog* quests);
    void refresh();

private:
    ObjectRef<QuestLog> _quests;
};
