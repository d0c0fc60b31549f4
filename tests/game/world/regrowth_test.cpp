/*
 * Checks when and where felled trees and broken boulders grow back. Sites are registered with
 * track, emptied by freeing their node, and the clock's hour_struck signal is emitted by hand; on
 * an hour that suits the kind, the regrowth puts a new node on a site that has been empty long
 * enough and is not blocked. Hours must be given in rising order, as a site remembers the hour at
 * which it was emptied. The tests find the result by looking through the children of the shared
 * entities node.
 */
#include "game/world/regrowth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/game_scenes.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/campfire.h"
#include "game/props/choppable_tree.h"
#include "game/props/resource_pile.h"
#include "game/services/services.h"
#include "game/world/survival.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

// A session as a co-op guest's game has it.
class GuestSession : public Session {
public:
    // This is enough to make the game count as a guest's, without a real connection.
    bool is_client() const override { return true; }
};

// The camp with its fire at the origin, the local player far from every site, a clock whose struck hours
// the test calls out, and the regrowth bound to both as the world root binds it.
class RegrowthTest : public testing::Test {
protected:
    SceneTree tree;
    Node2D* entities = nullptr;
    Campfire* fire = nullptr;
    Player* player = nullptr;
    Survival* clock = nullptr;
    Regrowth* regrowth = nullptr;

    void SetUp() override {
        Services::install(tree);
        register_game_scenes();
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        fire = new Campfire();
        entities->add_child(fire);
        player = new Player();
        // Far from every site, because a player within 160 of one keeps it from growing.
        player->set_position(Vector2(-3000, -2000));
        entities->add_child(player);
        clock = new Survival();
        // The clock must not run on its own, or it could strike hours between those the tests
        // emit.
        clock->set_process(false);
        tree.get_root()->add_child(clock);
        regrowth = new Regrowth();
        regrowth->setup(entities);
        tree.get_root()->add_child(regrowth);
        regrowth->bind(clock, player);
    }

    // Sets out a tree or boulder and has it watched. The node gets its place and enters the tree
    // before track is called. The oak comes from the scene registry so that it carries a scene
    // path, which the regrown tree must share, and the boulder gets form 1 for the same
    // comparison.
    Node2D* site(Regrowth::Site kind, Vector2 at) {
        Node2D* node = nullptr;
        if (kind == Regrowth::BOULDER) {
            auto* boulder = new Boulder();
            boulder->form = 1;
            node = boulder;
        } else {
            node = object_cast<Node2D>(SceneRegistry::instantiate(ChoppableTree::OAK));
        }
        node->set_position(at);
        entities->add_child(node);
        regrowth->track(node, kind);
        return node;
    }
    // The hour strikes; then a frame, in which what left the world is gone and what grew settles in.
    void strike(int64_t hour) {
        clock->hour_struck.emit(hour);
        tree.advance(FRAME);
    }
    // The hour strikes first, so that the site is recorded as empty from this hour; the frame
    // afterwards completes the deletion. The strike is a real one, so other sites that are due may
    // grow on it.
    void empty_at(Node* node, int64_t hour) {
        strike(hour);
        node->queue_free();
        tree.advance(FRAME);
    }
    // What stands at a spot now: the newest tree or boulder there.
    Node2D* standing_at(Vector2 at) const {
        // Later children overwrite earlier ones, which makes the result the newest. The position
        // must match exactly, and nodes already queued for deletion are passed over.
        Node2D* found = nullptr;
        for (Node* child : entities->get_children())
            if ((object_cast<ChoppableTree>(child) || object_cast<Boulder>(child)) &&
                !child->is_queued_for_deletion())
                if (auto* n = object_cast<Node2D>(child); n->get_position() == at) found = n;
        return found;
    }
    // A small round obstacle of radius 6 on the given collision layer, standing in for a fence or
    // a trap.
    StaticBody2D* body_on(uint32_t layer, Vector2 at) {
        auto* body = new StaticBody2D();
        body->set_collision_layer(layer);
        auto* shape = new CollisionShape2D();
        shape->set_shape(std::make_shared<CircleShape2D>(6.0f));
        body->add_child(shape);
        body->set_position(at);
        entities->add_child(body);
        return body;
    }
};

}  // namespace

TEST_F(RegrowthTest, AFelledTreeReturnsTwelveHoursOnAtAnEvenHour) {
    const Vector2 at(800, 0);
    Node2D* oak = site(Regrowth::TREE, at);
    // Copied now, because the oak is gone after empty_at.
    const String scene = oak->scene_file_path;
    empty_at(oak, 10);
    EXPECT_EQ(regrowth->_sites[0].emptied, 10);
    // Hours 12 to 20 include even ones, but fewer than twelve hours have passed since 10; 22 is
    // the first that meets both conditions.
    for (int64_t hour = 11; hour < 22; ++hour) {
        SCOPED_TRACE(hour);
        strike(hour);
        EXPECT_EQ(standing_at(at), nullptr);
    }
    strike(22);
    Node2D* grown = standing_at(at);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->scene_file_path, scene);
    EXPECT_EQ(regrowth->_sites[0].node.get(), grown);
    // Watched again: felled once more, it is empty from that hour.
    empty_at(grown, 30);
    EXPECT_EQ(regrowth->_sites[0].emptied, 30);
}

TEST_F(RegrowthTest, ABrokenBoulderFirstReturnsAtEighteenInItsForm) {
    const Vector2 at(0, 900);
    empty_at(site(Regrowth::BOULDER, at), 3);
    // Emptied at 3, the boulder is only nine hours gone at 12. Hours 14 and 16 are even, which
    // would do for a tree, but not divisible by six; 18 is the next that is.
    for (int64_t hour : {6, 12, 14, 16}) {
        SCOPED_TRACE(hour);
        strike(hour);
        EXPECT_EQ(standing_at(at), nullptr);
    }
    strike(18);
    auto* boulder = object_cast<Boulder>(standing_at(at));
    ASSERT_NE(boulder, nullptr);
    EXPECT_EQ(boulder->form, 1);
}

TEST_F(RegrowthTest, AnHourDivisibleBySixGrowsOneOfEachTheTreeFirst) {
    const Vector2 tree_at(800, 0), boulder_at(0, 900), second_tree(-800, 0);
    // The boulder is set out and emptied before the trees, so the order checked at the end comes
    // from the regrowth and not from the setup.
    empty_at(site(Regrowth::BOULDER, boulder_at), 1);
    empty_at(site(Regrowth::TREE, tree_at), 1);
    empty_at(site(Regrowth::TREE, second_tree), 1);
    strike(24);
    // Either tree may be the one that grows, so the test takes whichever stands.
    Node2D* tree_grown = standing_at(tree_at) ? standing_at(tree_at) : standing_at(second_tree);
    Node2D* boulder_grown = standing_at(boulder_at);
    ASSERT_NE(tree_grown, nullptr);
    ASSERT_NE(boulder_grown, nullptr);
    EXPECT_TRUE(!standing_at(tree_at) || !standing_at(second_tree)) << "one site of a kind an hour";
    // The child index shows which was added to the entities first.
    EXPECT_LT(tree_grown->get_index(), boulder_grown->get_index());
}

TEST_F(RegrowthTest, ABlockedSpotStaysEmptyWhileOthersGrowAndIsTriedAgain) {
    struct Row {
        const char* what;
        Vector2 site;
        // Puts the obstacle in place and returns the node to free afterwards, or null when there
        // is none to free. The distances are one unit inside each limit: 159 of 160, 39 of 40 and
        // 299 of 300.
        std::function<Node*(Vector2)> block;
    };
    const std::vector<Row> rows = {
        {"the local player within 160",
         {1000, 0},
         [&](Vector2 at) {
             player->set_position(at + Vector2(159, 0));
             return static_cast<Node*>(nullptr);
         }},
        {"a co-op actor within 160",
         {1400, 0},
         [&](Vector2 at) {
             auto* companion = new Player();
             companion->set_position(at + Vector2(0, 159));
             entities->add_child(companion);
             Session* s = Session::of(&tree);
             // The companion counts as a co-op actor only through the session, so the session must
             // be running and list it.
             s->active = s->playing = true;
             s->actors = {{2, ObjectRef<Player>(companion)}};
             return static_cast<Node*>(companion);
         }},
        {"an interactable within 40",
         {1800, 0},
         [&](Vector2 at) {
             ResourcePile* pile = ResourcePile::of(Items::WOOD, 2);
             pile->set_position(at + Vector2(39, 0));
             entities->add_child(pile);
             return static_cast<Node*>(pile);
         }},
        {"a fence over it", {2200, 0}, [&](Vector2 at) { return static_cast<Node*>(body_on(8, at)); }},
        {"a trap over it", {2600, 0}, [&](Vector2 at) { return static_cast<Node*>(body_on(16, at)); }},
        {"a creature on it",
         {3000, 0},
         [&](Vector2 at) {
             auto* spider = new NightmareSpider();
             spider->set_position(at);
             entities->add_child(spider);
             // Keeps the spider from walking off the spot before the hour strikes.
             spider->set_physics_process(false);
             return static_cast<Node*>(spider);
         }},
        {"the fire within 300", {299, 0}, [&](Vector2) { return static_cast<Node*>(nullptr); }},
    };
    // Each row moves the hour on by 16: twelve until the sites are due, two for the second try and
    // two for the last. In the first row these are 112, 114 and 116, all even, so each is a tree
    // hour.
    int64_t hour = 100;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A second site 1200 away, due at the same hour. As only one tree grows an hour, its
        // growth shows that a blocked site does not use up the turn.
        const Vector2 other = r.site + Vector2(0, 1200);
        empty_at(site(Regrowth::TREE, r.site), hour);
        empty_at(site(Regrowth::TREE, other), hour);
        Node* blocker = r.block(r.site);
        tree.advance(FRAME);
        hour += 12;
        strike(hour);
        EXPECT_EQ(standing_at(r.site), nullptr);
        EXPECT_NE(standing_at(other), nullptr) << "the clear site grows in its place";
        hour += 2;
        strike(hour);
        EXPECT_EQ(standing_at(r.site), nullptr) << "still blocked";
        // The way cleared, the next tree hour grows it.
        if (blocker) blocker->free();
        // Undoes the first row's block, which has no node to free; the session below is reset for
        // the companion's row.
        player->set_position(Vector2(-3000, -2000));
        if (Session* s = Session::of(&tree)) {
            s->actors.clear();
            s->active = s->playing = false;
        }
        tree.advance(FRAME);
        hour += 2;
        strike(hour);
        // The fire's row is known by its x. The fire is not removed, so this site stays empty even
        // on the last try.
        if (r.site.x == 299) {
            EXPECT_EQ(standing_at(r.site), nullptr) << "a site by the fire never grows";
        } else {
            EXPECT_NE(standing_at(r.site), nullptr);
        }
    }
}

TEST_F(RegrowthTest, ARegrownTreeGrowsAsAWhole) {
    const Vector2 at(900, 300);
    empty_at(site(Regrowth::TREE, at), 0);
    // Emitted without strike, whose frame would already have moved the growth on from its starting
    // scale and alpha.
    clock->hour_struck.emit(12);
    Node2D* grown = standing_at(at);
    ASSERT_NE(grown, nullptr);
    EXPECT_FLOAT_EQ(grown->get_scale().x, 0.3f);
    EXPECT_FLOAT_EQ(grown->get_modulate().a, 0.0f);
    EXPECT_EQ(grown->get_global_position(), at);
    float widest = 0.0f;
    double t = 0.0;
    // The same t runs on through all three loops: alpha is half at 0.35 seconds and full by 0.7,
    // while the scale is still changing and settles at 1 by 1.4.
    for (; t < 0.35 - 1e-9; t += FRAME) tree.advance(FRAME);
    EXPECT_NEAR(grown->get_modulate().a, 0.5f, 0.05f);
    for (; t < 0.7 + FRAME; t += FRAME) tree.advance(FRAME);
    EXPECT_FLOAT_EQ(grown->get_modulate().a, 1.0f);
    for (; t < 1.4 + FRAME; t += FRAME) {
        tree.advance(FRAME);
        widest = std::max(widest, grown->get_scale().x);
    }
    EXPECT_GT(widest, 1.0f) << "a slight overshoot before it settles";
    EXPECT_FLOAT_EQ(grown->get_scale().x, 1.0f);
}

TEST_F(RegrowthTest, AGuestNeverRegrows) {
    const Vector2 at(800, 0);
    empty_at(site(Regrowth::TREE, at), 0);
    // The installed session is replaced by the guest's after the tree was felled. By hour 12 the
    // site is due and clear, so being a guest is all that holds it back, and a direct call to
    // regrow must return 0 as well.
    Session::of(&tree)->free();
    auto* guest = new GuestSession();
    guest->set_name("Session");
    guest->active = guest->playing = true;
    tree.get_root()->add_child(guest);
    strike(12);
    EXPECT_EQ(regrowth->regrow(Regrowth::TREE, 5), 0);
    EXPECT_EQ(standing_at(at), nullptr);
}
