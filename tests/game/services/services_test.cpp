/*
 * Checks that the services sit under the tree's root next to the world scene, are made once, and
 * keep their state while worlds come and go. The fixture gives each test its own SceneTree and
 * registers a small listening world under WORLD, so change_scene can build it by path. A test that
 * needs the world requests it, advances one physics step, and only then reads the current scene.
 * Results are judged by comparing pointers, root child names and simple counters.
 */
#include "game/services/services.h"

#include <gtest/gtest.h>

#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"

namespace {

const char* const WORLD = "scenes/tests/ServicesWorld";

// A world that listens to the realm like the world's own nodes do.
class ListeningWorld : public Node2D {
public:
    int heard = 0;
    void _ready() override {
        // The lookup gives null when the world enters before the services are installed, as one
        // test does on purpose. Passing this as the second argument ties the connection to the
        // world, so the lambda is not called on a freed one.
        if (DimensionManager* realms = Services::dimension_manager(get_tree()))
            realms->realm_changed.connect([this](DimensionManager::Realm) { ++heard; }, this);
    }
};

// Counts the session's frames; the pause rule under test is the session's own.
class CountingSession : public Session {
public:
    int frames = 0;
    void _process(double delta) override {
        ++frames;
        Session::_process(delta);
    }
};

class ServicesTest : public testing::Test {
protected:
    void SetUp() override {
        SceneRegistry::register_scene(WORLD, [] {
            auto* world = new ListeningWorld();
            world->set_name("World");
            return static_cast<Node*>(world);
        });
    }
    // The registry is static and outlives the fixture's tree, so the entry has to be taken out by
    // hand.
    void TearDown() override { SceneRegistry::unregister_scene(WORLD); }

    // Keeps the child order, so one comparison catches a wrong order, a missing service and a
    // duplicate.
    std::vector<String> root_children() const {
        std::vector<String> names;
        for (Node* child : tree.get_root()->get_children()) names.push_back(child->get_name().str());
        return names;
    }

    SceneTree tree;
};

}  // namespace

TEST_F(ServicesTest, AreMissingUntilInstalled) {
    EXPECT_EQ(Services::settings(&tree), nullptr);
    EXPECT_EQ(Services::profile(&tree), nullptr);
    EXPECT_EQ(Services::dimension_manager(&tree), nullptr);
    EXPECT_EQ(Services::session(&tree), nullptr);
    EXPECT_EQ(Services::session(nullptr), nullptr);
}

TEST_F(ServicesTest, InstallMakesEachOnceInStartUpOrderAheadOfTheScene) {
    // The world enters first, so plain appending would leave "World" at the front and fail the
    // order check below.
    ASSERT_EQ(tree.change_scene(WORLD), OK);
    tree.advance(SceneTree::PHYSICS_STEP);
    Services::install(tree);
    Session* session = Services::session(&tree);
    Services::install(tree);

    EXPECT_EQ(root_children(),
              (std::vector<String>{"Settings", "Profile", "DimensionManager", "Session", "World"}));
    EXPECT_EQ(Services::session(&tree), session);
    // Reached through the tree the game runs on, as the static kits do.
    EXPECT_EQ(Services::session(), session);
    ASSERT_NE(session->online, nullptr);
    EXPECT_EQ(session->online->get_parent(), session);
    EXPECT_EQ(session->get_node_or_null("online"), session->online);
    EXPECT_FALSE(session->online->enabled);
}

TEST_F(ServicesTest, SurviveEveryChangeOfTheWorldScene) {
    Services::install(tree);
    DimensionManager* realms = Services::dimension_manager(&tree);
    Session* session = Services::session(&tree);
    // An ObjectRef turns false once its object is freed, so survival can be tested without
    // touching a dangling pointer.
    ObjectRef<Session> session_ref(session);
    ObjectRef<OnlineLobby> online_ref(session->online);

    ASSERT_EQ(tree.change_scene(WORLD), OK);
    tree.advance(SceneTree::PHYSICS_STEP);
    ObjectRef<ListeningWorld> first(dynamic_cast<ListeningWorld*>(tree.get_current_scene()));
    ASSERT_TRUE(first);
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->nightmare_locked = true;
    session->display_name = "Wren";
    EXPECT_EQ(first->heard, 1);

    ASSERT_EQ(tree.reload_current_scene(), OK);
    tree.advance(SceneTree::PHYSICS_STEP);
    ObjectRef<ListeningWorld> second(dynamic_cast<ListeningWorld*>(tree.get_current_scene()));
    ASSERT_TRUE(second);
    EXPECT_FALSE(first);

    // Same services, same state: every path into a new run resets the realm itself.
    EXPECT_EQ(Services::dimension_manager(&tree), realms);
    EXPECT_TRUE(session_ref);
    EXPECT_TRUE(online_ref);
    EXPECT_EQ(Services::session(&tree), session);
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
    EXPECT_TRUE(realms->nightmare_locked);
    EXPECT_EQ(session->display_name, "Wren");
    EXPECT_EQ(root_children(),
              (std::vector<String>{"Settings", "Profile", "DimensionManager", "Session", "World"}));

    // The freed world's listener is gone with it; the new world's hears the next change.
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_EQ(second->heard, 1);
}

TEST_F(ServicesTest, SessionRunsWhilePausedAndTheWorldDoesNot) {
    // Added under the name "Session" before install, which then keeps this node instead of making
    // its own.
    auto* counting = new CountingSession();
    counting->set_name("Session");
    tree.get_root()->add_child(counting);
    Services::install(tree);
    ASSERT_EQ(Services::session(&tree), counting);
    ASSERT_EQ(tree.change_scene(WORLD), OK);
    tree.advance(SceneTree::PHYSICS_STEP);

    tree.set_pause(true);
    // Read after pausing, so the three steps below account for exactly the three extra frames.
    int before = counting->frames;
    for (int i = 0; i < 3; ++i) tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(counting->frames, before + 3);
    EXPECT_TRUE(counting->online->can_process());
    EXPECT_FALSE(tree.get_current_scene()->can_process());
}
