#pragma once

#include <functional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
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

    static constexpr const char* CATALOG = "catalog.json";
    // The kit's folders whose pictures dress the ground.
    static constexpr const char* DETAIL_FOLDERS[3] = {"objects/fern-grass/", "objects/mushroom/",
                                                      "objects/branch/"};
    // The ground details: their own seed, how many points are drawn, the openness a point needs, the
    // tallest a detail stands and its tint in the shade of the trees.
    static constexpr uint64_t DRESSING_SEED = 73519;
    static constexpr int DETAIL_POINTS = 1550;
    static constexpr double DETAIL_OPENNESS = 0.8;
    static constexpr float DETAIL_HEIGHT = 48.0f;
    static constexpr Color DETAIL_TINT{0.72f, 0.8f, 0.72f, 1.0f};

    // One picture of the kit that may dress the ground.
    struct Detail {
        String path;  // relative to ROOT
        Vector2 size;
        Vector2 foot;
    };

    // Lays the terrain, and the ground details into `entities`.
    void build(World* world, Node* entities);

    // The detail pictures that the catalogue text lists in DETAIL_FOLDERS, in ascending order of path;
    // none when the text is not a catalogue. Records without a usable size or foot are left out.
    static std::vector<Detail> details_of(const String& catalog_text);
    // The kit's catalogue read from the resources; empty with a warning when it is missing or unreadable.
    static String read_catalog();
    // Dresses `entities` with `choices` wherever `openness` is high enough, from the dressing generator.
    static void dress(const std::function<double(Vector2)>& openness, Node* entities,
                      const std::vector<Detail>& choices);
};
