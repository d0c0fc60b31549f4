/*
 * Remembers which trees stood when this peer launched, lets the host change its world, then prints
 * what this peer's own replication holds of the result. The launch step must come first, because
 * both the choice of a tree to fell and the report of felled trees draw on the ids kept in
 * _standing. The driver runs the launch and print steps on both peers but the changes on the host
 * alone, so a guest's lines show what reached it.
 */
#include "tests/drivers/coop_sights.h"

#include <cstdio>

#include "engine/scene/node2d.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/props/choppable_tree.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"

namespace {

Replication* replication_of(const Session& session) {
    Node* world = session.world.get();
    return world ? world->get_node_as<Replication>("Replication") : nullptr;
}

Campfire* fire_of(const Session& session) {
    Node* world = session.world.get();
    return world ? world->get_node_as<Campfire>("Entities/Campfire") : nullptr;
}

// Enough blows of any tool fell a tree: a fist's chop is the weakest there is.
constexpr int MOST_BLOWS = 100;

}  // namespace

void CoopSights::launched(const Session& session) {
    const Replication* replication = replication_of(session);
    if (!replication) return;
    // Trees already felled at launch are left out, so print never reports them as felled since.
    for (const String& id : replication->tracked_ids())
        if (auto* tree = dynamic_cast<ChoppableTree*>(replication->tracked(id)); tree && !tree->felled)
            _standing.insert(id);
}

// False before the feeding leaves the world untouched; a later false leaves the fire fed.
bool CoopSights::act(Session& session) {
    Replication* replication = replication_of(session);
    Campfire* fire = fire_of(session);
    Player* own = session.actors.empty() ? nullptr : session.actors.front().second.get();
    if (!replication || !fire || !own) return false;
    fire->feed(fire->wood_to_next_level());
    ChoppableTree* nearest = nullptr;
    for (const String& id : _standing) {
        auto* tree = dynamic_cast<ChoppableTree*>(replication->tracked(id));
        if (!tree || tree->felled) continue;
        const float d = tree->get_global_position().distance_to(fire->get_global_position());
        // On equal distances the tree met first stays chosen.
        if (!nearest || d < nearest->get_global_position().distance_to(fire->get_global_position())) nearest = tree;
    }
    if (!nearest) return false;
    // The bound ends the loop even if the blows never fell the tree.
    for (int i = 0; i < MOST_BLOWS && !nearest->felled; ++i) nearest->receive_strike(0, own, Vector2(1, 0));
    if (!nearest->felled) return false;
    Services::dimension_manager(session.world->get_tree())->set_realm(DimensionManager::NIGHTMARE);
    return true;
}

void CoopSights::print(const Session& session) const {
    const Replication* replication = replication_of(session);
    const Campfire* fire = fire_of(session);
    if (!replication || !fire) return;
    std::printf("fire level %lld fed %lld\n", static_cast<long long>(fire->level), static_cast<long long>(fire->fed));
    for (const String& id : _standing) {
        auto* tree = dynamic_cast<ChoppableTree*>(replication->tracked(id));
        // An id that no longer leads to a tree counts as felled too, so a removed tree and one
        // kept with its flag set print the same line.
        if (!tree || tree->felled) std::printf("felled %s\n", id.c_str());
    }
    const DimensionManager* realms = Services::dimension_manager(session.world->get_tree());
    // Realm -1 means no dimension manager was found.
    std::printf("realm %d\n", realms ? static_cast<int>(realms->current_realm()) : -1);
    size_t spiders = 0;
    for (const String& id : replication->tracked_ids())
        if (auto* spider = dynamic_cast<NightmareSpider*>(replication->tracked(id)); spider && !spider->dead)
            ++spiders;
    std::printf("spiders %zu\n", spiders);
    std::fflush(stdout);
}
