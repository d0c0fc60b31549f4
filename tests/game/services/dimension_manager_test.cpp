/*
 * Checks the switch between the two realms: where it starts, when it signals, what the lock stops
 * and what happens to numbers outside the enum. The fixture installs the services in a tree,
 * fetches the manager and records `realm_changed`, so `recorder.entries` lists the changes in
 * order, each as a realm number. `set_realm` passes over the lock, while `toggle_realm` obeys it.
 */
#include "game/services/dimension_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/scene_tree.h"
#include "game/services/services.h"
#include "tests/support/signal_recorder.h"

namespace {

using Realm = DimensionManager::Realm;

class DimensionManagerTest : public testing::Test {
protected:
    // The services must be installed before the manager can be looked up, and the null check ends
    // the set-up before its signal is touched.
    void SetUp() override {
        Services::install(tree);
        realms = Services::dimension_manager(&tree);
        ASSERT_NE(realms, nullptr);
        recorder.watch(realms->realm_changed, "realm_changed");
    }

    // Declared first and so destroyed last, after the recorder that watches a signal of the
    // manager.
    SceneTree tree;
    DimensionManager* realms = nullptr;
    SignalRecorder recorder;
};

}  // namespace

TEST_F(DimensionManagerTest, StartsInTheForestUnlocked) {
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_FALSE(realms->nightmare_locked);
    // The entries expected in the other tests are plain numbers and rest on these two values.
    EXPECT_EQ(static_cast<int>(DimensionManager::FOREST), 0);
    EXPECT_EQ(static_cast<int>(DimensionManager::NIGHTMARE), 1);
}

TEST_F(DimensionManagerTest, SetRealmEmitsOnlyOnARealChange) {
    // Four calls, but only the first and the third change anything, hence the entries 1 and 0.
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->set_realm(DimensionManager::FOREST);
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_EQ(recorder.entries,
              (std::vector<SignalRecorder::Entry>{{"realm_changed", {1}}, {"realm_changed", {0}}}));
}

TEST_F(DimensionManagerTest, SetRealmIgnoresTheNightmareLock) {
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->nightmare_locked = true;
    // Drops the entry for going into the nightmare, so only the way back is compared.
    recorder.clear();
    realms->set_realm(DimensionManager::FOREST);
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{{"realm_changed", {0}}}));
    // The lock is its users' to clear, not the realm change's.
    EXPECT_TRUE(realms->nightmare_locked);
}

TEST_F(DimensionManagerTest, ToggleHonoursTheLock) {
    // The lock is set while still in the forest: it bars the toggle on the way in as well, not
    // only on the way out.
    realms->nightmare_locked = true;
    realms->toggle_realm();
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_TRUE(recorder.entries.empty());

    realms->nightmare_locked = false;
    realms->toggle_realm();
    EXPECT_EQ(realms->current_realm(), DimensionManager::NIGHTMARE);
    realms->toggle_realm();
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_EQ(recorder.entries,
              (std::vector<SignalRecorder::Entry>{{"realm_changed", {1}}, {"realm_changed", {0}}}));
}

TEST_F(DimensionManagerTest, ListenersSeeTheNewRealmStoredInConnectionOrder) {
    std::vector<std::string> heard;
    // Each listener notes the realm it was handed and the one stored at that moment; "first 0 1"
    // or "first 1 0" would mean that the two disagree.
    realms->realm_changed.connect([&](Realm realm) {
        heard.push_back("first " + std::to_string(realm) + " " + std::to_string(realms->current_realm()));
    });
    realms->realm_changed.connect([&](Realm realm) {
        heard.push_back("second " + std::to_string(realm) + " " + std::to_string(realms->current_realm()));
    });
    realms->set_realm(DimensionManager::NIGHTMARE);
    // Delivered inside the call, after the realm is stored.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1 1", "second 1 1"}));
}

TEST_F(DimensionManagerTest, DropsANumberThatNamesNoRealm) {
    // The realms are 0 and 1, so 7 and -1 try both sides of the range.
    realms->set_realm(static_cast<Realm>(7));
    realms->set_realm(static_cast<Realm>(-1));
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_TRUE(recorder.entries.empty());
}
