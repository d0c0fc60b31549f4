#include "game/quests/quest_log.h"

QCLASS_IMPL(QuestLog)

void QuestLog::_bind(ClassInfo& info) {
    info.property("cursed", &QuestLog::cursed);
}

QuestLog::QuestLog() {
    set_name("Quests");
    add_to_group("quest_log");
}
