#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"
#include "engine/core/vector2i.h"
#include "engine/scene/node.h"

class Image;
class ImageTexture;
class Player;

// The data behind the field atlas, node "WorldMap" of the world root: one atlas pixel for every 16 by 16
// world pixels, as two RGBA images kept row by row from the top. The terrain is painted from the world;
// the fog over it clears where the local player walks, and the share of the valley explored is counted
// as it clears. It also gathers the markers to draw and keeps the players' short-lived pings. It draws
// nothing itself: the atlas views draw its images, markers and pings.
class WorldMap : public Node {
    QCLASS(WorldMap, Node)
public:
    static constexpr double SCALE = 16.0;
    static constexpr double REVEAL_RADIUS = 420.0;
    static constexpr double WALL_INSET = 70.0;
    static constexpr double PING_SECONDS = 4.0;
    static constexpr Color PING_COLOR{1.0f, 0.9f, 0.35f, 1.0f};
    static constexpr int64_t PING_GAP_MS = 400;
    static constexpr Color GROUND = Color::hex_rgb(0x38483b);
    static constexpr Color GROUND_DARK = Color::hex_rgb(0x28392f);
    static constexpr Color CLEARING = Color::hex_rgb(0x706a49);
    static constexpr Color CAMP_GLOW = Color::hex_rgb(0xb18a51);
    static constexpr Color TRAIL = Color::hex_rgb(0x8a7c56);
    static constexpr Color TREE = Color::hex_rgb(0x192f29);
    static constexpr Color TREE_LIGHT = Color::hex_rgb(0x50634b);
    static constexpr Color TREE_SHADOW = Color::hex_rgb(0x10231f);
    static constexpr Color STONE{0.55f, 0.55f, 0.6f, 1.0f};
    static constexpr Color BUSH{0.55f, 0.3f, 0.7f, 1.0f};
    static constexpr Color CHEST{0.9f, 0.7f, 0.35f, 1.0f};
    static constexpr Color FOG = Color::hex_rgb(0x101c1b);
    // The colour of the other players' markers.
    static constexpr Color PARTY_COLOR{0.529412f, 0.807843f, 0.921569f, 1.0f};
    // The share of the reveal radius that counts as in sight for the reachable pixels.
    static constexpr double SIGHT_SHARE = 0.875;
    static constexpr double PING_PULSE_RADIUS = 60.0;

    // A ping dropped on the atlas: where, and when (milliseconds of the monotonic clock).
    struct Ping {
        Vector2 position;
        int64_t born = 0;
    };

    WorldMap();

    // Called by the world root before the atlas enters the tree: the holder of the world's actors and
    // the local player. Makes both images and textures and counts the reachable pixels.
    void setup(Node* entities, Player* player);

    // Atlas coordinates of a world point, not rounded; the world point at atlas coordinates (for whole
    // coordinates, the pixel's corner).
    static Vector2 to_map(Vector2 world);
    static Vector2 to_world(Vector2 atlas);
    // Whether the atlas pixel under a world point is uncovered; false outside the atlas.
    bool is_explored(Vector2 world) const;
    // The explored pixels over the reachable ones, at most 1.
    double explored_share() const;
    // Clears the fog around a world point.
    void reveal(Vector2 world);
    // Repaints the terrain from the world; nothing before `setup`.
    void paint();
    // A restored run's fog, its bytes row by row as the fog image keeps them, and its explored count; the
    // terrain is repainted to match the restored world. Bytes of another size change nothing.
    void restore_fog(const PackedByteArray& bytes, int64_t explored);
    // A ping asked for by the local player: at most one per PING_GAP_MS, clamped into the world.
    void request_ping(Vector2 world);
    // Shows a ping on this peer.
    void ping(Vector2 world);
    // The pings younger than PING_SECONDS, each as `position` and `age` (0 to 1); drops the expired.
    Array live_pings();
    // Every source's markers in order, then the other players' in a playing co-op run.
    Array markers() const;

    // The atlas size: the world rectangle over SCALE, taken up to whole pixels.
    Vector2i size;
    std::shared_ptr<ImageTexture> terrain;
    std::shared_ptr<ImageTexture> fog;
    // Each returns a list of map markers; the quest log appends its own.
    std::vector<std::function<Array()>> marker_sources;
    std::vector<Ping> pings;

    // Some fog has cleared.
    Signal<> revealed;

    const std::shared_ptr<Image>& get_terrain_image() const { return _terrain; }
    const std::shared_ptr<Image>& get_fog_image() const { return _fog; }
    int64_t get_explored() const { return _explored; }
    int64_t get_reachable() const { return _reachable; }

    void _ready() override;
    void _physics_process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    // The smooth step from a to b of x, and a fraction as a byte; the fog and the terrain share both.
    static double _smooth_step(double a, double b, double x);
    static uint8_t _byte(double fraction);
    static void _put(uint8_t* pixel, const Color& colour);
    int64_t _count_reachable() const;
    // The parts of the terrain that never change within a world: the ground, the trail and the clearing.
    void _paint_base();
    void _ellipse(Vector2 centre, Vector2 radii, Color colour, double softness);
    void _disc(Vector2 centre, double radius, Color colour);

    ObjectRef<Node> _entities;
    ObjectRef<Player> _player;
    std::shared_ptr<Image> _terrain;
    std::shared_ptr<Image> _fog;
    // The ground, trail and clearing, painted once; every paint starts from a copy of it.
    std::vector<uint8_t> _base;
    Vector2i _last_cell{-9999, -9999};
    int64_t _explored = 0;
    int64_t _reachable = 1;
    int64_t _last_ping = -100000;
};
