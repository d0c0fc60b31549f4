// The forest's generation: the same valley from the same seeds on every start and every peer, the rules
// that keep the camp, the trail, the clearings and the props open, and the ground's dressing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/sprite2d.h"
#include "game/game_scenes.h"
#include "game/network/session.h"
#include "game/props/backpack_pickup.h"
#include "game/props/twine_bush.h"
#include "game/quests/quest_log.h"
#include "game/services/services.h"
#include "game/world/forest_environment.h"
#include "game/world/point_grid.h"
#include "tests/game/world/forest_digest.h"
#include "tests/support/warning_capture.h"

namespace {

// The digest of the solo forest grown from seed 104729; a change that alters it must say so.
constexpr uint64_t SOLO_DIGEST = 13155101402925717990ull;
// Set in the environment of the second process, which prints its digest and does nothing else.
constexpr const char* PRINT_DIGEST = "QUORVEL_PRINT_FOREST_DIGEST";

// Always answers as a guest, so the guest's side of world generation can be run in this process
// without a host to join.
class ClientSession : public Session {
public:
    bool is_client() const override { return true; }
};

// A game tree on which the world starts as the main scene, in solo play or in a co-op run as host or
// guest.
class Valley {
public:
    enum Play { SOLO, HOST, GUEST };

    explicit Valley(Play play = SOLO) {
        register_game_scenes();
        if (play == GUEST) {
            // It goes in before Services::install and under the name "Session", so that
            // Session::of finds this node as the tree's session. The co-op test asserts that
            // before it compares digests.
            auto* guest = new ClientSession();
            guest->set_name("Session");
            tree.get_root()->add_child(guest);
        }
        Services::install(tree);
        // The session must already be playing when the scene starts: the world grows within the
        // single tick below, so flags set after that tick would come too late to make it a co-op
        // forest.
        if (play != SOLO) {
            Session* session = Session::of(&tree);
            session->active = true;
            session->playing = true;
        }
        EXPECT_EQ(tree.change_scene(World::SCENE), OK);
        tree.advance(SceneTree::PHYSICS_STEP);
        world = dynamic_cast<World*>(tree.get_current_scene());
    }

    // Looks only at the direct children of "Entities" and keeps their order, which the test of the
    // making order relies on. The cast also accepts derived classes, so asking for Node2D returns
    // every 2D child. The world must have started, as `world` is used without a check.
    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> found;
        for (Node* child : world->get_node("Entities")->get_children())
            if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
        return found;
    }
    std::vector<Node2D*> children() const { return all<Node2D>(); }

    // The tree holds the scene that `world` points into, so the pointer is good only as long as
    // this Valley lives.
    SceneTree tree;
    World* world = nullptr;
};

// A candle has no class of its own: it is a ResourcePile whose resource is CANDLE. Any other node,
// or a pile of something else, gives false.
bool is_candle(Node* node) {
    auto* pile = dynamic_cast<ResourcePile*>(node);
    return pile && pile->resource == Items::CANDLE;
}

// The digest printed by a fresh run of this test program.
uint64_t digest_in_another_process() {
    std::error_code ec;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    // Zero stands for "no digest". The caller compares the result with a digest it has just
    // computed, so a failed start shows up there as a mismatch.
    if (ec) return 0;
    // The shell sets the variable for the child alone, and the quotes keep a path with spaces in
    // one piece. The filter runs just the one test that knows how to print the digest.
    const std::string command = std::string(PRINT_DIGEST) + "=1 '" + self +
                                "' --gtest_filter=WorldGeneration.GrowsTheSameForestFromItsSeeds";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[256];
    uint64_t digest = 0;
    // The child's output also holds the test runner's own lines. Those do not match the format, so
    // they are skipped until the digest line is read.
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "forest digest %lu", &digest) == 1) break;
    ::pclose(pipe);
    return digest;
}

}  // namespace

TEST(WorldGeneration, GrowsTheSameForestFromItsSeeds) {
    // The child process takes this branch and returns before reaching the call that starts another
    // process. Without the early return each child would start one more.
    if (std::getenv(PRINT_DIGEST)) {
        Valley valley;
        std::printf("forest digest %lu\n", ForestDigest::of(valley.world));
        return;
    }
    uint64_t first = 0;
    {
        // The inner scope destroys this valley before the next one is built, so the second forest
        // grows after a full start and teardown in the same process.
        Valley valley;
        first = ForestDigest::of(valley.world);
    }
    EXPECT_EQ(first, SOLO_DIGEST);
    // Draws from the shared generator are the game's own business; the forest does not see them.
    for (int i = 0; i < 1000; ++i) Random::shared().randf();
    {
        Valley again;
        EXPECT_EQ(ForestDigest::of(again.world), first);
    }
    // A fresh process shares no static state with this one, so a forest that depended on something
    // left over from the earlier valleys could show itself here.
    EXPECT_EQ(digest_in_another_process(), first);
}

TEST(WorldGeneration, ACoopRunAddsCandlesOnEveryPeerAndKeepsTheSoloPropsBonesAndSkulls) {
    std::vector<std::pair<std::string, Vector2>> solo_props;
    {
        Valley solo;
        const std::vector<Node2D*> grown = solo.children();
        EXPECT_TRUE(std::none_of(grown.begin(), grown.end(), is_candle));
        // Trees and ground details are left out because only the props are claimed to be the same
        // in both kinds of play. Trees keep clear of candles too, so a co-op forest need not have
        // the solo one's trees.
        for (Node2D* child : solo.children())
            if (!child->is_class("ChoppableTree") && !child->get_name().str().starts_with("ForestDetail"))
                solo_props.emplace_back(child->get_class().str(), child->get_position());
    }
    uint64_t host_digest = 0;
    {
        Valley host(Valley::HOST);
        host_digest = ForestDigest::of(host.world);
        std::vector<std::pair<std::string, Vector2>> props;
        int candles = 0;
        for (Node2D* child : host.children()) {
            if (is_candle(child)) {
                ++candles;
                EXPECT_GE(child->get_position().length(), World::CANDLES_NEAREST);
                EXPECT_TRUE(dynamic_cast<ResourcePile*>(child)->glints);
                continue;
            }
            if (!child->is_class("ChoppableTree") && !child->get_name().str().starts_with("ForestDetail"))
                props.emplace_back(child->get_class().str(), child->get_position());
        }
        EXPECT_EQ(candles, World::CANDLES_SCATTERED);
        // The comparison covers class, exact position and order. A single candle draw taken from
        // the props' generator would shift the draws after it and break the match.
        EXPECT_EQ(props, solo_props) << "the candles draw from their own generator";
    }
    Valley guest(Valley::GUEST);
    ASSERT_TRUE(Session::of(&guest.tree)->is_client());
    EXPECT_EQ(ForestDigest::of(guest.world), host_digest);
}

TEST(WorldGeneration, KeepsTheCampTheTrailTheClearingsAndThePropsOpen) {
    // A host's valley is used so that the scattered candles are among the props which the trees
    // must keep clear of.
    Valley valley(Valley::HOST);
    World* world = valley.world;
    std::vector<Vector2> props;
    for (Node2D* child : valley.children())
        if (!child->is_class("ChoppableTree") && !child->get_name().str().starts_with("ForestDetail") &&
            !child->is_class("Player") && !child->is_class("Campfire"))
            props.push_back(child->get_position());
    // Potion sites are bare points and not children of "Entities", so they are added by hand to be
    // held to the same clearances as the props.
    for (const Variant& site : world->potion_sites.items()) props.push_back(site.to_vector2());
    EXPECT_EQ(world->potion_sites.size(), 26);
    // Moves the near corner out by 40 and adds 80 to the size, which leaves a margin of 40 on all
    // four sides. A box from 0 to 100 would become one from -40 to 140. The box is relative to the
    // tree's position.
    const Rect2 crown(World::CANOPY_COVER.position - Vector2(40, 40),
                      World::CANOPY_COVER.size + Vector2(80, 80));
    const std::vector<ChoppableTree*> trees = valley.all<ChoppableTree>();
    EXPECT_GT(trees.size(), 200u);
    for (ChoppableTree* tree : trees) {
        const Vector2 at = tree->get_position();
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        EXPECT_GE(at.length(), 378.0f);
        EXPECT_GT(world->_openness(at), 0.0);
        EXPECT_FALSE(PointGrid::any_in(props, at, crown)) << "a crown over a prop or potion site";
        EXPECT_FALSE(PointGrid::any_within(props, at, World::PROP_CLEARANCE));
    }
    for (Vector2 p : props) EXPECT_GE(p.distance_to(QuestLog::RESCUE_SITE), World::RESCUE_CLEARANCE);
}

TEST(WorldGeneration, EntitiesEndInTheOrderOfTheirMaking) {
    Valley valley;
    // Each child's step of the making, which must never go back.
    // The quest log's totem, dog and three pages come before the props, its dog house after the forest.
    constexpr int QUEST = 2 + 5;
    // Gives the step in which a child was made, by index for the fixed start of the list and by
    // kind after it. With QUEST at 7, indexes 0 and 1 are the scene's own, 2 to 6 the quest's, 7
    // to 15 the near boulders and 16 to 19 the near bushes. A wrong kind in a fixed place gives
    // -1, which is below any value of `last` and so fails the test.
    auto step = [](Node2D* child, int index) {
        if (index < 2) return 0;  // the scene's own player and fire
        if (index < QUEST) return child->is_class("QuestPickup") || child->is_class("StrayDog") ? 0 : -1;
        if (index < QUEST + 9) return child->is_class("Boulder") ? 1 : -1;
        if (index < QUEST + 9 + 4) return child->is_class("TwineBush") ? 2 : -1;
        if (child->is_class("ChoppableTree")) return 5;
        if (child->get_name().str().starts_with("ForestDetail")) return 6;
        if (child->get_name() == StringName("DogHouse")) return 7;
        // Skulls are plain sprites, known only by their texture. Ground details are recognised by
        // name first, so they never get this far.
        if (auto* picture = dynamic_cast<Sprite2D*>(child);
            picture && picture->get_texture() && picture->get_texture()->get_path() == World::SKULL_ART)
            return 4;
        // Bones and scattered supplies are both ResourcePiles, and only the resource tells them
        // apart. A pile of anything else falls through to step 3.
        if (auto* pile = dynamic_cast<ResourcePile*>(child); pile && pile->resource == Items::BONE) return 4;
        return 3;  // scattered
    };
    const std::vector<Node2D*> children = valley.children();
    int last = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        const int s = step(children[i], static_cast<int>(i));
        ASSERT_GE(s, last) << i << " " << children[i]->get_class().str();
        last = s;
    }
    // The dog house has to be reached; a list that merely never went back could have ended
    // earlier.
    EXPECT_EQ(last, 7);
    for (size_t i = 0; i < World::BOULDERS_NEAR.size(); ++i) {
        auto* boulder = dynamic_cast<Boulder*>(children[QUEST + i]);
        ASSERT_NE(boulder, nullptr);
        EXPECT_EQ(boulder->get_position(), World::BOULDERS_NEAR[i].at);
        EXPECT_EQ(boulder->form, World::BOULDERS_NEAR[i].form) << "the near boulders keep their forms";
    }
    // The scattered kinds follow one another in their order.
    std::vector<std::string> kinds;
    // Starts at index 20, just past the fixed places, and writes down a class only when it
    // changes. Boulder, Boulder, TwineBush gives two entries, while a boulder after the bushes
    // would add a third and fail the comparison. This also catches unknown nodes, which `step`
    // counts as scattered.
    for (size_t i = QUEST + 9 + 4; i < children.size() && step(children[i], static_cast<int>(i)) == 3; ++i)
        if (kinds.empty() || kinds.back() != children[i]->get_class().str())
            kinds.push_back(children[i]->get_class().str());
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"Boulder", "TwineBush", "Chest", "BackpackPickup", "ResourcePile"}));
}

TEST(WorldGeneration, AKindWhoseAttemptsRunOutLeavesFewerPropsAndTheNextKeepsItsDraws) {
    Valley valley;
    auto* entities = new Node2D();
    valley.tree.get_root()->add_child(entities);
    // Two generators with one seed: `generator` is used by the scattering and `expected` is moved
    // on by hand. If their next values agree, the scattering made exactly the expected number of
    // draws.
    Pcg32 generator(7);
    Pcg32 expected(7);
    std::vector<Vector2> taken;
    // Only the valley's far corners lie this far from the fire.
    const World::Scattered scarce{World::SCATTER_BUSH, 40, 4500.0f};
    valley.world->_scatter(scarce, generator, taken, entities, Vector2());
    const int placed = entities->get_child_count();
    EXPECT_LT(placed, 40);
    EXPECT_EQ(static_cast<int>(taken.size()), placed);
    // Every attempt drew its two reals, and bushes draw nothing more.
    for (int i = 0; i < 40 * World::ATTEMPTS_PER_PROP * 2; ++i) expected.randf();
    EXPECT_EQ(generator.randi(), expected.randi());
}

TEST(WorldGeneration, TheGridAnswersExactlyAsTheScan) {
    Pcg32 rng(3);
    PointGrid grid(110.0f);
    std::vector<Vector2> points;
    for (int i = 0; i < 400; ++i) {
        const Vector2 p(static_cast<float>(rng.randf_range(-1000, 1000)),
                        static_cast<float>(rng.randf_range(-700, 700)));
        grid.insert(p);
        points.push_back(p);
    }
    const Rect2 crown(-150, -255, 300, 295);
    std::vector<Vector2> probes;
    // The probes reach 100 further out than the points on each side, so positions beyond the
    // outermost points are asked about as well.
    for (int i = 0; i < 3000; ++i)
        probes.emplace_back(static_cast<float>(rng.randf_range(-1100, 1100)),
                            static_cast<float>(rng.randf_range(-800, 800)));
    // Points exactly at the radius, and exactly on the box's near and far edges.
    for (int i = 0; i < 20; ++i) {
        probes.push_back(points[i] + Vector2(110, 0));
        probes.push_back(points[i] - Vector2(0, 78));
        // Subtracting a corner of the box puts that corner on the point. For a point at (0, 0) the
        // probe is (150, 255), and the box then runs from (0, 0) to (300, 295).
        probes.push_back(points[i] - crown.position);
        probes.push_back(points[i] - crown.end());
        probes.push_back(points[i] - Vector2(crown.position.x, crown.end().y));
    }
    // The plain scan over all points is the reference. The radii lie below, at and above the 110
    // the grid was built with, so a search that looked too few cells away would miss points the
    // scan finds.
    for (Vector2 p : probes)
        for (float radius : {78.0f, 110.0f, 125.0f, 200.0f}) {
            ASSERT_EQ(grid.any_within(p, radius), PointGrid::any_within(points, p, radius))
                << p.x << "," << p.y;
            ASSERT_EQ(grid.any_in(p, crown), PointGrid::any_in(points, p, crown)) << p.x << "," << p.y;
        }
}

TEST(WorldGeneration, DetailsDressOnlyGroundOpenEnoughAndStandOnTheirFeet) {
    Valley valley;
    auto* entities = new Node2D();
    valley.tree.get_root()->add_child(entities);
    const std::vector<ForestEnvironment::Detail> choices = {
        {"objects/branch/branch_001.png", {32, 10}, {16, 8}},
        {"objects/fern-grass/fern_001.png", {24, 96}, {12, 90}}};
    // The two calls sit on either side of the limit: 0.79 everywhere places nothing, while exactly
    // 0.8 is enough for every detail point to be dressed. As the first adds no children, the count
    // after the second is its own.
    ForestEnvironment::dress([](Vector2) { return 0.79; }, entities, choices);
    EXPECT_EQ(entities->get_child_count(), 0);
    ForestEnvironment::dress([](Vector2) { return 0.8; }, entities, choices);
    ASSERT_EQ(entities->get_child_count(), ForestEnvironment::DETAIL_POINTS);
    auto* first = dynamic_cast<Sprite2D*>(entities->get_child(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_name(), StringName("ForestDetail0"));
    EXPECT_EQ(first->get_modulate(), ForestEnvironment::DETAIL_TINT);
    EXPECT_EQ(first->get_texture_filter(), Texture2D::FILTER_NEAREST);
    for (Node* child : entities->get_children()) {
        auto* d = dynamic_cast<Sprite2D*>(child);
        // The offset is the foot negated, so a foot of (12, 90) gives (-12, -90) and the sprite's
        // foot lands on the node's position. Here it also tells the fern from the branch.
        const bool tall = d->get_offset() == Vector2(-12, -90);
        // The tall fern is brought down to 48 px; the branch keeps its size.
        EXPECT_FLOAT_EQ(d->get_scale().x, tall ? 0.5f : 1.0f);
        EXPECT_TRUE(MapArea::RECT.has_point(d->get_position()));
    }
    // The world's own dressing lies only where the forest is open.
    int dressed = 0;
    for (Node2D* child : valley.children())
        if (child->get_name().str().starts_with("ForestDetail")) {
            ++dressed;
            EXPECT_GE(valley.world->_openness(child->get_position()), ForestEnvironment::DETAIL_OPENNESS);
        }
    // Keeps the loop above from passing merely because it found no details to check.
    EXPECT_GT(dressed, 500);
}

TEST(WorldGeneration, WithoutAUsableCatalogueTheGroundStaysBareWithOneWarning) {
    struct Row {
        const char* label;
        const char* text;
        size_t details;
    };
    const Row rows[] = {
        {"no catalogue", "", 0},
        {"not JSON", "{\"objects/branch/a.png\": ", 0},
        {"not an object", "[1, 2]", 0},
        {"no detail folders", "{\"objects/rock/rock_002.png\": {\"size\": [76, 56], \"foot\": [38, 48]}}", 0},
        {"a record without a foot", "{\"objects/branch/a.png\": {\"size\": [32, 10]}}", 0},
        {"one of each, sorted",
         "{\"objects/mushroom/b.png\": {\"size\": [12, 12], \"foot\": [6, 11]}, \"tiles/t.png\": {\"size\": "
         "[2, "
         "2], \"foot\": [1, 1]}, \"objects/branch/a.png\": {\"size\": [32, 10], \"foot\": [16, 8]}}",
         2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(ForestEnvironment::details_of(r.text).size(), r.details);
    }
    // The text names the mushroom first and the branch last, with a tile between them that is not
    // a detail. The result is ordered by path, so the branch comes first and the mushroom, with
    // its foot at (6, 11), second.
    const auto sorted = ForestEnvironment::details_of(rows[5].text);
    EXPECT_EQ(sorted[0].path, "objects/branch/a.png");
    EXPECT_EQ(sorted[1].foot, Vector2(6, 11));

    Valley valley;
    auto* entities = new Node2D();
    valley.tree.get_root()->add_child(entities);
    // Starts listening once the valley has grown, so that warnings from the world's own start are
    // not counted. The two calls below must give one warning between them.
    WarningCapture warnings;
    ForestEnvironment::dress([](Vector2) { return 1.0; }, entities, {});
    ForestEnvironment::dress([](Vector2) { return 1.0; }, entities, {});
    EXPECT_EQ(entities->get_child_count(), 0);
    EXPECT_EQ(warnings.lines().size(), 1u);
}
