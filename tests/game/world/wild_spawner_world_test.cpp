// Two minutes of a solo world as the game starts it: the wild spiders rise in groups out of the player's
// sight and away from the camp, and none rises while the cap is full.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/world/wild_spawner.h"
#include "tests/game/world/world_fixture.h"

TEST_F(WorldTest, WildSpidersRiseOutOfSightAndUnderTheCap) {
    World* world = start_playing();
    ASSERT_NE(world, nullptr);
    auto* spawner = world->get_node_as<WildSpawner>("WildSpawner");
    auto* player = world->get_node_as<Player>("Entities/Player");
    auto* fire = world->get_node_as<Campfire>("Entities/Campfire");
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(fire, nullptr);
    // The player stands its ground by the fire, whatever comes to bite.
    player->max_health = player->health = 1000000;
    std::set<const NightmareSpider*> seen;
    size_t groups = 0;
    for (int tick = 0; tick < 120 * 60; ++tick) {
        const size_t before = spawner->wilds().size();
        const bool full = static_cast<int64_t>(before) >= spawner->capacity();
        tree.advance(SceneTree::PHYSICS_STEP);
        std::vector<const NightmareSpider*> risen;
        for (const NightmareSpider* s : spawner->wilds())
            if (seen.insert(s).second) risen.push_back(s);
        if (risen.empty()) continue;
        SCOPED_TRACE(testing::Message() << "the group rising at tick " << tick);
        ++groups;
        EXPECT_FALSE(full) << "a group rose while the cap was full";
        // A pack stands within 16 px of its spot, so 16 px is all its members may lack.
        const double slack = risen.size() > 1 ? 16.0 : 0.0;
        for (const NightmareSpider* s : risen) {
            EXPECT_GE(s->home().distance_to(player->get_global_position()), WildSpawner::NEAREST - slack);
            EXPECT_GE(s->home().distance_to(fire->get_global_position()),
                      WildSpawner::CAMP_CLEARANCE - slack);
            for (const NightmareSpider* other : risen) EXPECT_LE(s->home().distance_to(other->home()), 32.0f);
        }
        EXPECT_LE(risen.size(), 3u);
    }
    // Groups of at most three reach the cap only by rising again and again; how many depends on the draws.
    EXPECT_GE(static_cast<int64_t>(groups) * 3, spawner->capacity());
    // The cap was reached: the wilds stopped growing past it but for the last pack.
    EXPECT_GE(static_cast<int64_t>(spawner->wilds().size()), spawner->capacity());
    EXPECT_LE(static_cast<int64_t>(spawner->wilds().size()), spawner->capacity() + 2);
}
