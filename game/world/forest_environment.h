#pragma once

#include "engine/scene/node2d.h"

class Node;
class World;

// The forest's ground as the world root leaves it: child "ForestEnvironment" of the world, which lays the
// terrain that shows the valley's floor, and the ground details among the trees.
class ForestEnvironment : public Node2D {
    QCLASS(ForestEnvironment, Node2D)
public:
    // The folder of the forest kit: its pictures and its catalogue.
    static constexpr const char* ROOT = "assets/forest-kit/";
    static constexpr const char* TERRAIN_SHADER = "assets/shaders/forest_terrain";
    static constexpr const char* MEADOW_TILE = "tiles/forest_tile_01_balanced.png";
    static constexpr const char* EARTH_TILE = "tiles/forest_tile_02_more-earth.png";
    // Two steps below normal: under everything that stands on the ground.
    static constexpr int TERRAIN_Z = -2;

    // Lays the terrain, and the ground details into `entities`.
    void build(World* world, Node* entities);
};
