#include "game/quests/quest_log.h"
#include "game/services/groups.h"

QCLASS_IMPL(QuestLog)

void QuestLog::_bind(ClassInfo& info) {
    info.property("cursed", &QuestLog::cursed);
}

QuestLog::QuestLog() {
    set_name("Quests");
    add_to_group(Groups::QUEST_LOG);
}
