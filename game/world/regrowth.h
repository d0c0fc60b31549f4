#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/pcg32.h"
#include "engine/physics/physics_shape_query_parameters2d.h"
#include "engine/scene/node.h"

class Player;
class Survival;

// Keeps the valley from being cut bare. Every tree and boulder that generation places is a site; when a
// site has stood empty long enough, a tree of the same scene or a boulder of the same form grows back on
// exactly its spot, one site at a time on certain struck hours, and only where nothing stands in the way.
//
// Only the host and a solo game regrow: struck hours come from the host's clock, and guests receive the
// regrown trees and boulders as new entities.
class Regrowth : public Node {
    QCLASS(Regrowth, Node)
public:
    enum Site : int { TREE = 0, BOULDER = 1 };

    // A struck hour divisible by this regrows one site of the kind.
    static constexpr std::array<int64_t, 2> EVERY_HOURS{2, 6};
    // Struck hours a site must have stood empty, by kind.
    static constexpr std::array<int64_t, 2> MIN_EMPTY_HOURS{12, 12};
    static constexpr float CLEARANCE = 40.0f;
    // No fire is within this of a regrowing site; the forest keeps this plus a prop's clearance from it.
    static constexpr float CAMP_RADIUS = 300.0f;
    static constexpr float PLAYER_CLEARANCE = 160.0f;
    static constexpr double GROW_SECONDS = 1.4;
    static constexpr double FADE_IN_SECONDS = 0.7;
    static constexpr float GROW_FROM = 0.3f;
    // A regrown tree's canopy is shaded by a factor drawn in this range.
    static constexpr double SHADE_LEAST = 0.82;
    static constexpr double SHADE_MOST = 1.08;
    // World, players, creatures, structures and traps.
    static constexpr uint32_t BLOCKING_LAYERS = 1 | 2 | 4 | 8 | 16;

    // One site, read and written by the checkpoint under these names.
    struct SiteRecord {
        Site kind = TREE;
        Vector2 position;      // in the coordinates of Entities; never changes
        ObjectRef<Node> node;  // what stands there, or nothing
        int64_t emptied = 0;   // the struck hour at which the last standing node left the world
        int64_t form = 0;      // boulders: the boulder's form
        String scene;          // trees: the scene the tree was made from
    };

    Regrowth();

    // Stores the holder of the world's entities and seeds the generator of regrown trees' looks.
    void setup(Node* entities);
    // Regrows on the clock's struck hours; the local player keeps sites near it empty.
    void bind(Survival* clock, Player* player);
    // Registers a site at a tree or boulder already in Entities, and watches it.
    void track(Node* node, Site kind);
    // Grows up to `count` eligible sites of a kind whose spots are clear; answers how many grew.
    int64_t regrow(Site kind, int64_t count);
    // Whether nothing stands in the way of a site growing at `position`.
    bool spot_clear(Vector2 position);
    // When the site's node leaves the world, the site is empty from the current hour.
    void _watch(size_t site);

    std::vector<SiteRecord> _sites;
    int64_t _hour = 0;

    static void _bind(ClassInfo& info);

private:
    void _on_hour_struck(int64_t hour);
    Node* _grow(SiteRecord& site);

    ObjectRef<Node> _entities;
    ObjectRef<Player> _player;
    PhysicsShapeQueryParameters2D _probe;
    // The looks of regrown trees are not the forest's: they come from a generator of their own.
    Pcg32 _looks;
};
