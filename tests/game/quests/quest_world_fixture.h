#pragma once

#include <gtest/gtest.h>

#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/quests/quest_log.h"
#include "game/ui/letter_panel.h"
#include "tests/game/world/world_fixture.h"

// A run playing on the real world, with the quest log and the pieces its tests reach for.
class QuestWorldTest : public WorldTest {
protected:
    void begin_run() {
        world = start_playing();
        ASSERT_NE(world, nullptr);
        log = world->quests.get();
        ASSERT_NE(log, nullptr);
        entities = world->get_node("Entities");
        player = world->get_node_as<Player>("Entities/Player");
        fire = world->get_node_as<Campfire>("Entities/Campfire");
        letters = world->get_node_as<LetterPanel>("LetterPanel");
        ASSERT_TRUE(player && fire && letters);
        // Whatever bites on the way, the walk goes on.
        player->max_health = player->health = 1000000;
    }

    World* world = nullptr;
    QuestLog* log = nullptr;
    Node* entities = nullptr;
    Player* player = nullptr;
    Campfire* fire = nullptr;
    LetterPanel* letters = nullptr;
};
