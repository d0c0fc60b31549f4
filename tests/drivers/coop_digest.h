#pragma once

// What a co-op peer holds of the shared run, printed so that the host's state and a guest's copies can
// be laid side by side: the clock, the fire, the guest's pack and every living creature the replication
// tracks, each line led by "mark K", the mark of the run's clock at which it was taken.

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/scene/node2d.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/the_entity.h"
#include "game/network/replication.h"
#include "game/props/campfire.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/survival.h"

namespace coop_digest {

inline Campfire* fire_of(Node* world) {
    Node* entities = world ? world->get_node_or_null("Entities") : nullptr;
    if (!entities) return nullptr;
    for (Node* child : entities->get_children())
        if (auto* fire = object_cast<Campfire>(child)) return fire;
    return nullptr;
}

// The living creature `object` is, with its health, or nothing for anything else or a dead one.
inline bool creature_line(Node* object, std::string& kind, long long& health) {
    if (auto* spider = object_cast<NightmareSpider>(object)) {
        if (spider->dead || !spider->is_inside_tree()) return false;
        kind = "spider";
        health = spider->health;
        return true;
    }
    if (auto* player = object_cast<Player>(object)) {
        if (player->dead) return false;
        kind = "player";
        health = player->health;
        return true;
    }
    if (auto* entity = object_cast<TheEntity>(object)) {
        if (!entity->active) return false;
        kind = entity->hunting ? "entity-hunting" : "entity";
        health = 0;
        return true;
    }
    return false;
}

inline void print(long long mark, Node* world, const Player* guest) {
    if (!world) return;
    if (auto* clock = world->get_node_as<Survival>("Survival")) {
        const DimensionManager* realms = Services::dimension_manager(world->get_tree());
        std::printf("mark %lld clock night %lld hours %.3f defeated %lld realm %d\n", mark,
                    static_cast<long long>(clock->night), clock->hours,
                    static_cast<long long>(clock->nightmares_defeated),
                    realms ? static_cast<int>(realms->current_realm()) : -1);
    }
    if (const Campfire* fire = fire_of(world))
        std::printf("mark %lld fire level %lld fed %lld out %d life %.2f\n", mark,
                    static_cast<long long>(fire->level), static_cast<long long>(fire->fed), fire->out ? 1 : 0,
                    fire->life);
    if (guest) {
        std::string pack;
        for (const auto& entry : guest->inventory->materials)
            if (entry.count != 0) pack += " " + entry.id.str() + " " + std::to_string(entry.count);
        for (int i = 0; i < guest->inventory->size(); ++i)
            if (guest->inventory->count_at(i) != 0)
                pack += " slot" + std::to_string(i) + " " + guest->inventory->item_at(i).str() + " " +
                        std::to_string(guest->inventory->count_at(i));
        std::printf("mark %lld pack%s\n", mark, pack.c_str());
    }
    auto* replication = world->get_node_as<Replication>("Replication");
    if (!replication) return;
    for (const String& id : replication->tracked_ids()) {
        Node* object = replication->tracked(id);
        std::string kind;
        long long health = 0;
        if (!object || !creature_line(object, kind, health)) continue;
        auto* body = dynamic_cast<Node2D*>(object);
        if (!body) continue;
        const Vector2 at = body->get_global_position();
        std::printf("mark %lld creature %s %s health %lld at %.1f %.1f\n", mark, id.c_str(), kind.c_str(), health,
                    at.x, at.y);
    }
    std::fflush(stdout);
}

}  // namespace coop_digest
