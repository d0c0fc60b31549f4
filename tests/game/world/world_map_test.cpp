/*
 * Drives a WorldMap on its own, outside the world scene: its fog, its pings and markers, and its
 * painted terrain. The fixture builds a small tree with services, an Entities node and one player,
 * then calls setup on the map but leaves it out of the tree. Tests that call reveal by hand can
 * use it like that, while those that need the map's own ticks call add_map and then advance the
 * tree. World and atlas coordinates differ by a factor of 16, with the world's origin at (256,
 * 168) on the atlas.
 */
#include "game/world/world_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/fx/pulse_ring.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/chest.h"
#include "game/props/twine_bush.h"
#include "game/services/services.h"
#include "game/world/map_area.h"
#include "tests/support/signal_recorder.h"

namespace {

// A session as a co-op guest's game has it.
class ClientSession : public Session {
public:
    // Overriding this alone puts the map on the client's path in ping; active and playing stay
    // plain fields that the test sets itself.
    bool is_client() const override { return true; }
};

// Fog pixels are stored row by row, four bytes each with alpha last: (100, 100) is byte (100 * 512
// + 100) * 4 + 3 = 205203.
int alpha_at(const WorldMap& map, int x, int y) {
    return map.get_fog_image()->get_data()[(static_cast<size_t>(y) * map.size.x + x) * 4 + 3];
}

// Recounts from the pixels, as a check on the total that get_explored reports. A pixel counts once
// its cover is under half: alpha 127 gives 0.498 and counts, 128 gives 0.502 and does not.
int count_explored(const WorldMap& map) {
    int n = 0;
    for (int y = 0; y < map.size.y; ++y)
        for (int x = 0; x < map.size.x; ++x) n += alpha_at(map, x, y) / 255.0 < 0.5;
    return n;
}

Color terrain_at(const WorldMap& map, Vector2 atlas) {
    return map.get_terrain_image()->get_pixel(static_cast<int>(atlas.x), static_cast<int>(atlas.y));
}

// The image keeps 8 bits a channel, so a colour read back may be off by up to half a step of
// 1/255. Alpha is not compared.
void expect_colour(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 0.5 / 255.0);
    EXPECT_NEAR(got.g, want.g, 0.5 / 255.0);
    EXPECT_NEAR(got.b, want.b, 0.5 / 255.0);
}

// The atlas as the world root sets it up, with Entities and the local player standing in it.
class WorldMapTest : public testing::Test {
protected:
    // The recorder is attached before the map can tick, so its count of revealed includes the very
    // first reveal.
    void SetUp() override {
        Services::install(tree);
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        player = new Player();
        player->set_name("Player");
        entities->add_child(player);
        map = new WorldMap();
        map->setup(entities, player);
        recorder.watch(map->revealed, "revealed");
    }

    void add_map() { tree.get_root()->add_child(map); }

    // A tree as the forest plants it, known by its trunk, at atlas coordinates.
    Node2D* plant(Vector2 atlas) {
        auto* tree_node = new Node2D();
        tree_node->set_position(WorldMap::to_world(atlas));
        auto* trunk = new Node2D();
        trunk->set_name("TrunkCollision");
        tree_node->add_child(trunk);
        entities->add_child(tree_node);
        return tree_node;
    }

    void use_session(Session* session) {
        if (Node* installed = tree.get_root()->get_node("Session")) installed->free();
        session->set_name("Session");
        tree.get_root()->add_child(session);
    }

    SceneTree tree;
    Node2D* entities = nullptr;
    Player* player = nullptr;
    WorldMap* map = nullptr;
    SignalRecorder recorder;
};

TEST_F(WorldMapTest, SetUpWithTransparentTerrainUnderFullFogAndEveryPixelReachable) {
    EXPECT_EQ(map->size.x, 512);
    EXPECT_EQ(map->size.y, 336);
    ASSERT_NE(map->terrain, nullptr);
    ASSERT_NE(map->fog, nullptr);
    EXPECT_EQ(map->terrain->get_image(), map->get_terrain_image());
    EXPECT_EQ(map->fog->get_image(), map->get_fog_image());
    EXPECT_EQ(map->get_reachable(), 172032);
    EXPECT_EQ(map->get_explored(), 0);
    EXPECT_DOUBLE_EQ(map->explored_share(), 0.0);
    const std::vector<uint8_t>& terrain = map->get_terrain_image()->get_data();
    EXPECT_EQ(terrain.size(), 512u * 336u * 4u);
    for (uint8_t b : terrain) ASSERT_EQ(b, 0);
    const std::vector<uint8_t>& fog = map->get_fog_image()->get_data();
    for (size_t i = 0; i < fog.size(); i += 4) {
        ASSERT_EQ(fog[i], 0x10);
        ASSERT_EQ(fog[i + 1], 0x1c);
        ASSERT_EQ(fog[i + 2], 0x1b);
        ASSERT_EQ(fog[i + 3], 255);
    }
    // Whole atlas coordinates stand for a pixel's corner.
    EXPECT_EQ(WorldMap::to_world(Vector2(1, 2)), Vector2(-4080, -2656));
    EXPECT_EQ(WorldMap::to_map(Vector2(-4080, -2656)), Vector2(1, 2));
    EXPECT_EQ(WorldMap::to_map(Vector2(100, 0)), Vector2(262.25f, 168));
}

TEST_F(WorldMapTest, ARevealClearsASoftCircleAndOnlyLowersTheCover) {
    // The centre a quarter pixel left of pixel 100's centre, so that pixel 126's centre is 26.25 away.
    map->reveal(WorldMap::to_world(Vector2(100.25f, 100.5f)));
    EXPECT_EQ(recorder.count("revealed"), 1u);
    EXPECT_EQ(alpha_at(*map, 100, 100), 0);
    EXPECT_EQ(alpha_at(*map, 120, 100), 5) << "d = 20.25: a cover of about 0.021";
    EXPECT_EQ(alpha_at(*map, 126, 100), 255) << "d = 26.25 is left as it was";
    EXPECT_EQ(alpha_at(*map, 127, 100), 255);
    // This pixel's centre is 26 above and 0.25 to the side, about 26.001 away, so it is just
    // inside the rim and loses a single step.
    EXPECT_EQ(alpha_at(*map, 100, 74), 254) << "d = 26.0";
    EXPECT_EQ(alpha_at(*map, 100, 73), 255);
    EXPECT_EQ(map->get_explored(), count_explored(*map));
    EXPECT_GT(map->get_explored(), 0);

    // The same place again: nothing lower to write, nothing counted twice, nothing told.
    const int64_t explored = map->get_explored();
    // Copied and not bound by reference, or the later comparison would hold the buffer against
    // itself.
    const std::vector<uint8_t> before = map->get_fog_image()->get_data();
    map->reveal(WorldMap::to_world(Vector2(100.25f, 100.5f)));
    EXPECT_EQ(map->get_explored(), explored);
    EXPECT_EQ(map->get_fog_image()->get_data(), before);
    EXPECT_EQ(recorder.count("revealed"), 1u);

    // Centred on a pixel, d = 20 exactly: a cover of 0.0066, stored as alpha 2 of 255.
    map->reveal(WorldMap::to_world(Vector2(300.5f, 200.5f)));
    EXPECT_EQ(alpha_at(*map, 320, 200), 2);
    EXPECT_EQ(map->get_explored(), count_explored(*map));
}

// Three quarters of each circle hang over the edge. In a buffer stored row by row, an unclipped x
// of -1 would write to the last pixel of the row above, and rows past the end would leave the
// buffer. RECT.end() maps to (512, 336), one past the last pixel both ways.
TEST_F(WorldMapTest, ARevealAtTheWorldsCornerClearsOnlyPixelsInsideTheAtlas) {
    map->reveal(MapArea::RECT.position);
    EXPECT_EQ(alpha_at(*map, 0, 0), 0);
    EXPECT_EQ(alpha_at(*map, 27, 0), 255);
    EXPECT_EQ(alpha_at(*map, 0, 27), 255);
    map->reveal(MapArea::RECT.end());
    EXPECT_EQ(alpha_at(*map, 511, 335), 0);
    EXPECT_EQ(map->get_explored(), count_explored(*map));
}

TEST_F(WorldMapTest, ThePlayerRevealsOnTheFirstTickAndOnEveryNewCellOnly) {
    player->set_position(Vector2(8, 8));
    add_map();
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(recorder.count("revealed"), 1u);
    const Vector2 cell = WorldMap::to_map(Vector2(8, 8));
    EXPECT_EQ(alpha_at(*map, static_cast<int>(cell.x), static_cast<int>(cell.y)), 0);
    // Within the same 16 by 16 cell: nothing new, even where a reveal would have cleared more.
    const std::vector<uint8_t> before = map->get_fog_image()->get_data();
    for (float x : {2.0f, 10.0f, 15.0f}) {
        player->set_position(Vector2(x, 1.0f));
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    EXPECT_EQ(recorder.count("revealed"), 1u);
    EXPECT_EQ(map->get_fog_image()->get_data(), before);
    // 17 / 16 cuts to cell 1 where 15 / 16 was still cell 0, so this is the first step to cross a
    // cell border.
    player->set_position(Vector2(17, 1));
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(recorder.count("revealed"), 2u);
}

TEST_F(WorldMapTest, AClearedAtlasIsWhollyExploredAndTheEdgesAnswerOnlyInside) {
    // A step of 300 is 18.75 atlas pixels, so no pixel lies more than about 13.3 from a centre,
    // well inside a reveal's radius. Running up to 300 past the end puts a row and a column of
    // centres beyond the far borders.
    for (float y = MapArea::RECT.position.y; y <= MapArea::RECT.end().y + 300; y += 300)
        for (float x = MapArea::RECT.position.x; x <= MapArea::RECT.end().x + 300; x += 300)
            map->reveal({x, y});
    EXPECT_EQ(map->get_explored(), 172032);
    EXPECT_EQ(count_explored(*map), 172032);
    EXPECT_DOUBLE_EQ(map->explored_share(), 1.0);
    const Rect2 r = MapArea::RECT;
    struct Case {
        Vector2 point;
        bool explored;
    };
    // With the whole fog gone, a false can come from the bounds alone. The near borders are inside
    // and the far ones are not: x = 4095.99 maps to 511.999, x = 4096 to column 512, one past the
    // last. NAN fails every ordered comparison, so a check that only asks whether a point is
    // outside would let it through.
    const Case cases[] = {
        {r.position, true},
        {Vector2(r.end().x - 0.01f, r.end().y - 0.01f), true},
        // Up to 16 px left of or above the world, a cut toward zero would still answer for pixel 0.
        {Vector2(r.position.x - 8, 0), false},
        {Vector2(0, r.position.y - 8), false},
        {Vector2(r.end().x, 0), false},
        {Vector2(0, r.end().y), false},
        {Vector2(NAN, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        EXPECT_EQ(map->is_explored(c.point), c.explored);
    }
}

TEST_F(WorldMapTest, PingsKeepTheirGapLandInTheWorldAndAge) {
    add_map();
    // The clock is set in microseconds while born holds milliseconds, hence 10'000 below.
    Clock::use_manual(10'000'000);
    map->request_ping(Vector2(10, 20));
    ASSERT_EQ(map->pings.size(), 1u);
    EXPECT_EQ(map->pings[0].position, Vector2(10, 20));
    EXPECT_EQ(map->pings[0].born, 10'000);
    Clock::advance_manual(399'000);
    map->request_ping(Vector2(30, 40));
    EXPECT_EQ(map->pings.size(), 1u) << "399 ms after the last";
    Clock::advance_manual(1'000);
    // Exactly 400 ms is enough, and it is measured from the last accepted ping: the refused
    // request was only 1 ms ago.
    map->request_ping(Vector2(9000, -5000));
    ASSERT_EQ(map->pings.size(), 2u) << "400 ms after the last";
    EXPECT_EQ(map->pings[1].position, Vector2(4096, -2688)) << "outside the world lands on its border";

    // Age is a share of a 4000 ms life: 400 / 4000 = 0.1 for the first ping, 0 for the one just
    // made.
    Array live = map->live_pings();
    ASSERT_EQ(live.size(), 2);
    EXPECT_NEAR(live[0].to_dictionary().get("age").to_float(), 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(live[1].to_dictionary().get("age").to_float(), 0.0);
    EXPECT_EQ(live[1].to_dictionary().get("position").to_vector2(), Vector2(4096, -2688));
    Clock::advance_manual(3'600'000);
    live = map->live_pings();
    ASSERT_EQ(live.size(), 1) << "the first is 4000 ms old";
    // No tick has run since, so live_pings itself drops the expired ping from the list. A ping is
    // gone at exactly 4000 ms; the other stands at 3600 / 4000 = 0.9.
    EXPECT_EQ(map->pings.size(), 1u);
    EXPECT_NEAR(live[0].to_dictionary().get("age").to_float(), 0.9, 1e-9);
}

TEST_F(WorldMapTest, APingPulsesOnTheHostAndInSoloButNotOnAClient) {
    add_map();
    auto pulses = [this] {
        int n = 0;
        for (Node* child : entities->get_children()) n += dynamic_cast<PulseRing*>(child) != nullptr;
        return n;
    };
    map->ping(Vector2(50, 60));
    EXPECT_EQ(pulses(), 1);
    auto* ring = dynamic_cast<PulseRing*>(entities->get_child(entities->get_child_count() - 1));
    EXPECT_EQ(ring->get_position(), Vector2(50, 60));
    EXPECT_FLOAT_EQ(ring->radius, 60.0f);
    EXPECT_EQ(ring->color, WorldMap::PING_COLOR);

    auto* client = new ClientSession();
    use_session(client);
    client->active = true;
    client->playing = true;
    // A guest's ping arrives from the host's command: recorded, no pulse of its own.
    map->ping(Vector2(-20000, 70));
    EXPECT_EQ(pulses(), 1);
    // Both direct pings are kept although they come right after each other: the 400 ms gap belongs
    // to request_ping, not to ping.
    ASSERT_EQ(map->pings.size(), 2u);
    EXPECT_EQ(map->pings[1].position, Vector2(-4096, 70));
    // A playing run hands the local player's request to the session instead of pinging here.
    map->request_ping(Vector2(5, 5));
    EXPECT_EQ(map->pings.size(), 2u);
}

TEST_F(WorldMapTest, MarkersListTheSourcesThenTheOtherLivingPlayersOfThePlayingRun) {
    map->marker_sources.push_back([] {
        return Array{Dictionary{{"label", "camp"}}, Dictionary{{"label", "a"}}};
    });
    map->marker_sources.push_back([] { return Array{Dictionary{{"label", "b"}}}; });
    add_map();
    auto labels = [this] {
        std::vector<std::string> out;
        for (const Variant& m : map->markers()) out.push_back(m.to_dictionary().get("label").to_string());
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"camp", "a", "b"}));

    Session* session = Services::session(&tree);
    auto* fallen = new Player();
    fallen->set_position(Vector2(300, -40));
    fallen->dead = true;
    entities->add_child(fallen);
    auto* stranger = new Player();
    entities->add_child(stranger);
    auto* gone = new Player();
    entities->add_child(gone);
    session->active = true;
    // One actor for each case: 1 is the local player and gets no marker, 2 is in the roster, 3 is
    // missing from it, and 4 is in it but its node is freed below. Only 2 may show up, and being
    // dead changes its label without removing it.
    session->actors = {{1, ObjectRef<Player>(player)},
                       {2, ObjectRef<Player>(fallen)},
                       {3, ObjectRef<Player>(stranger)},
                       {4, ObjectRef<Player>(gone)}};
    session->roster = Dictionary{
        {1, Dictionary{{"name", "Host"}}}, {2, Dictionary{{"name", "Ana"}}}, {4, Dictionary{{"name", "Bo"}}}};
    gone->free();
    EXPECT_EQ(labels(), (std::vector<std::string>{"camp", "a", "b"})) << "not while the run has not begun";
    session->playing = true;
    const Array markers = map->markers();
    ASSERT_EQ(markers.size(), 4);
    const Dictionary party = markers[3].to_dictionary();
    EXPECT_EQ(party.get("label").to_string(), "Ana (fallen)");
    EXPECT_EQ(party.get("kind").to_string(), "party");
    EXPECT_EQ(party.get("position").to_vector2(), Vector2(300, -40));
    EXPECT_EQ(party.get("color").to_color(), Color(0.529412f, 0.807843f, 0.921569f));
    // The label is built on each call, so a change of dead shows at once.
    fallen->dead = false;
    EXPECT_EQ(map->markers()[3].to_dictionary().get("label").to_string(), "Ana");
}

// ---- the terrain ----

TEST_F(WorldMapTest, PaintsAtTheEndOfItsFirstFrameAndNeverBeforeItsSetup) {
    // Without setup there is no image to write to, so paint must return early instead of reaching
    // for one.
    WorldMap bare;
    bare.paint();
    EXPECT_EQ(bare.get_terrain_image(), nullptr);
    add_map();
    // Joining the tree paints nothing yet; the paint waits for the end of the frame.
    EXPECT_EQ(map->get_terrain_image()->get_pixel(100, 100).a, 0.0f);
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(map->get_terrain_image()->get_pixel(100, 100).a, 1.0f);
    // The camp's glow, the trail and the clearing lie where the forest keeps them.
    expect_colour(terrain_at(*map, WorldMap::to_map(Vector2(1500, 65 * std::sin(1500 * 0.004f) + 90))),
                  WorldMap::TRAIL);
}

TEST_F(WorldMapTest, TreesShowEveryCrownOverEveryShadowAndPropsTheirDiscs) {
    add_map();
    // B's shadow falls over A's crown; a pixel of A's crown away from both highlights stays crown.
    const Vector2 a(200.5f, 150.5f);
    plant(a);
    // Planted second: drawn one whole tree at a time in planting order, its shadow would land on
    // the first crown. The map has to lay down every shadow before any crown.
    plant(a + Vector2(-1.2f, -1.4f));
    struct Form {
        int64_t form;
        double inside, outside;  // distances of two pixel centres from the boulder's
    };
    // Half coordinates put the boulder on a pixel's centre, so whole offsets give exact distances:
    // (2, 1) is 2.24 away and (2, 2) is 2.83.
    const Vector2 stone_at(300.5f, 100.5f);
    auto* boulder = new Boulder();
    boulder->form = 1;
    boulder->set_position(WorldMap::to_world(stone_at));
    entities->add_child(boulder);
    auto* small = new Boulder();
    small->set_position(WorldMap::to_world(Vector2(400.5f, 100.5f)));
    entities->add_child(small);
    auto* chest = new Chest();
    chest->set_position(WorldMap::to_world(Vector2(100.5f, 300.5f)));
    entities->add_child(chest);
    auto* freed = new Chest();
    freed->set_position(WorldMap::to_world(Vector2(150.5f, 300.5f)));
    entities->add_child(freed);
    const Vector2 bush_at(250.5f, 300.5f);
    auto* bush = new TwineBush();
    bush->set_position(WorldMap::to_world(bush_at));
    entities->add_child(bush);
    map->paint();
    // The chest was drawn by the paint before, and with no tick in between it is still a child of
    // Entities. The second paint must both skip the queued node and cover its old disc.
    freed->queue_free();
    map->paint();

    expect_colour(terrain_at(*map, a + Vector2(2, -2)), WorldMap::TREE);
    expect_colour(terrain_at(*map, a + Vector2(-1.2f, -4.4f)), WorldMap::TREE_LIGHT);
    // 2.24 within form 1's 2.8.
    expect_colour(terrain_at(*map, stone_at + Vector2(2, 1)), WorldMap::STONE);
    EXPECT_NE(terrain_at(*map, stone_at + Vector2(2, 2)), WorldMap::STONE) << "2.83 beyond it";
    EXPECT_NE(terrain_at(*map, Vector2(400.5f, 100.5f) + Vector2(2, 1)), WorldMap::STONE) << "form 0 is 1.8";
    expect_colour(terrain_at(*map, Vector2(401.5f, 101.5f)), WorldMap::STONE);
    expect_colour(terrain_at(*map, Vector2(101.5f, 300.5f)), WorldMap::CHEST);
    EXPECT_NE(terrain_at(*map, Vector2(150.5f, 300.5f)), WorldMap::CHEST) << "queued to be freed";
    expect_colour(terrain_at(*map, bush_at + Vector2(1, 0)), WorldMap::BUSH);
    EXPECT_NE(terrain_at(*map, bush_at + Vector2(1, 1)), WorldMap::BUSH) << "1.41 beyond 1.4";
}

// Whatever a repaint reuses, its bytes must match those of a map that starts blank. The ground may
// therefore not depend on earlier paints, nor on a random generator that runs on from one paint to
// the next.
TEST_F(WorldMapTest, ARepaintIsBitForBitAFullPaint) {
    add_map();
    plant(Vector2(250.5f, 160.5f));
    map->paint();
    plant(Vector2(255.5f, 170.5f));
    auto* chest = new Chest();
    chest->set_position(WorldMap::to_world(Vector2(240.5f, 150.5f)));
    entities->add_child(chest);
    map->paint();
    WorldMap fresh;
    fresh.setup(entities, player);
    fresh.paint();
    EXPECT_EQ(map->get_terrain_image()->get_data(), fresh.get_terrain_image()->get_data());
}

}  // namespace
