/*
 * Checks the session object mostly while no session is running: its starting values, calls that
 * must do nothing, and how it clears itself. The fixture builds a fresh tree with the services and
 * a current scene, and a recorder logs two of the session's signals in the order they arrive.
 * Tests write straight to the session's public members, call it, then read the members and the log
 * back. The last two tests need no fixture, since they run tables of inputs through static
 * functions.
 */
#include "game/network/session.h"

#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "game/network/online_lobby.h"
#include "game/services/services.h"
#include "tests/support/signal_recorder.h"

namespace {

class SessionTest : public testing::Test {
protected:
    // The services go in before the session is looked up. The recorder is connected last, so its
    // log holds just what a test itself causes.
    void SetUp() override {
        Services::install(tree);
        session = Services::session(&tree);
        ASSERT_NE(session, nullptr);
        world = new Node();
        world->set_name("World");
        tree.get_root()->add_child(world);
        tree.set_current_scene(world);
        recorder.watch(session->changed, "changed");
        recorder.watch(session->failed, "failed");
    }

    // Members are destroyed in reverse order, so the recorder goes while the tree still exists.
    SceneTree tree;
    Session* session = nullptr;
    Node* world = nullptr;
    SignalRecorder recorder;
};

}  // namespace

TEST_F(SessionTest, SoloValues) {
    EXPECT_FALSE(session->active);
    EXPECT_FALSE(session->playing);
    EXPECT_TRUE(session->roster.empty());
    EXPECT_TRUE(session->actors.empty());
    EXPECT_EQ(session->acting_peer, 0);
    EXPECT_EQ(session->display_name, "Player");
    EXPECT_EQ(session->calling, StringName("ranger"));
    EXPECT_EQ(session->status, "");
    EXPECT_FALSE(session->world);
    EXPECT_TRUE(session->ready_peers.empty());
    ASSERT_NE(session->online, nullptr);
    EXPECT_FALSE(session->online->enabled);
    EXPECT_EQ(session->last_room, "");

    EXPECT_FALSE(session->is_client());
    EXPECT_FALSE(session->routes_feedback());
    // With an empty roster an unknown id is neither absent nor connected, and zero and negative
    // ids get the same answer.
    for (int64_t peer : {0, 1, 2, 5, -1}) {
        SCOPED_TRACE(peer);
        EXPECT_FALSE(session->is_absent(peer));
        EXPECT_FALSE(session->peer_connected(peer));
    }
    // Outside a session even an acting guest's id routes no sound to anyone.
    session->acting_peer = 3;
    EXPECT_FALSE(session->routes_feedback());
}

TEST_F(SessionTest, SoloOperationsLeaveNoTrace) {
    // Direct children of the world and of the root are summed, so a node added under either one
    // changes the total.
    size_t nodes_before = world->get_child_count() + tree.get_root()->get_child_count();
    session->command("interact");
    session->command("use", Array{2});
    session->ping(Vector2(10, 20));
    session->letter_to_all("A letter", "Body", "Signed");
    session->show_letter("A letter", "Body");
    session->action_result("Not enough wood.");
    session->mirror("dust", world, Vector2(0, 0), Array{Vector2(0, 0), 4});
    session->player_hurt(nullptr, Vector2(1, 0));
    session->send_ui_sound("deny", -6.0, 1.0, 0.0);
    session->bind_world(world);
    // One physics step gives work put off until the next step a chance to show before the checks.
    tree.advance(SceneTree::PHYSICS_STEP);

    EXPECT_TRUE(recorder.entries.empty());
    EXPECT_EQ(world->get_child_count() + tree.get_root()->get_child_count(), nodes_before);
    EXPECT_EQ(tree.get_current_scene(), world);
    // Binding a real node outside a session must leave this unset.
    EXPECT_FALSE(session->world);
    EXPECT_TRUE(session->actors.empty());
    EXPECT_EQ(session->acting_peer, 0);
    EXPECT_EQ(session->status, "");
}

// Only an entry whose flag is set counts as absent. A missing flag, a value that is no dictionary
// and an id without an entry all read as false.
TEST_F(SessionTest, IsAbsentReadsTheMembersFlag) {
    session->roster.set(Variant(int64_t(2)), Dictionary{{"seat", 2}, {"name", "Wren"}, {"absent", true}});
    session->roster.set(Variant(int64_t(3)), Dictionary{{"seat", 3}, {"name", "Ash"}});
    session->roster.set(Variant(int64_t(4)), Variant("not a member"));
    EXPECT_TRUE(session->is_absent(2));
    EXPECT_FALSE(session->is_absent(3));
    EXPECT_FALSE(session->is_absent(4));
    EXPECT_FALSE(session->is_absent(5));
}

TEST_F(SessionTest, DisconnectClearsTheStateAndKeepsTheReason) {
    session->roster.set(Variant(int64_t(1)), Dictionary{{"seat", 1}, {"name", "Wren"}});
    session->ready_peers.set(Variant(int64_t(1)), true);
    session->display_name = "Wren";
    session->calling = StringName("cleric");

    // The members are filled by hand and the session was never active, so the clearing must not
    // depend on that flag.
    session->disconnect_session("Lost connection to the host.");
    // The comparison is ordered: listeners hear the change first, then the failure with its
    // reason.
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{
                                    {"changed", {}}, {"failed", {"Lost connection to the host."}}}));
    EXPECT_EQ(session->status, "Lost connection to the host.");
    EXPECT_FALSE(session->active);
    EXPECT_FALSE(session->playing);
    EXPECT_TRUE(session->roster.empty());
    EXPECT_TRUE(session->ready_peers.empty());
    // The player's own choices outlast the session.
    EXPECT_EQ(session->display_name, "Wren");
    EXPECT_EQ(session->calling, StringName("cleric"));

    // Without this the two earlier entries would still be in the log. A call without a reason
    // emits no failure and overwrites the old status.
    recorder.clear();
    session->disconnect_session();
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{{"changed", {}}}));
    EXPECT_EQ(session->status, "");

    // Outside a run nothing reloads.
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_EQ(tree.get_current_scene(), world);
}

TEST(SessionNames, CleanedForTheRoster) {
    struct Row {
        String sent;
        String shown;
    };
    // Both ends are trimmed before the cut to 24 characters, inner spaces stay, and a blank name
    // becomes the default. Two spaces, 24 letters and two spaces keep all 24 letters; cutting
    // first would leave only 22.
    const Row rows[] = {
        {"Wren", "Wren"},
        {"   ", "Player"},
        {"", "Player"},
        {"\t Wren \n", "Wren"},
        {"Ash  Wren", "Ash  Wren"},
        {String(30, 'a'), String(24, 'a')},
        {String(24, 'b'), String(24, 'b')},
        {"  " + String(24, 'c') + "  ", String(24, 'c')},
        // Cut after trimming, so the space before the 25th character stays.
        {String(23, 'd') + " efgh", String(23, 'd') + " "},
        // Characters, not bytes: 30 two-byte letters keep 24 whole letters.
        {[] {
             String s;
             for (int i = 0; i < 30; ++i) s += "\xC3\xA9";
             return s;
         }(),
         [] {
             String s;
             for (int i = 0; i < 24; ++i) s += "\xC3\xA9";
             return s;
         }()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sent);
        EXPECT_EQ(Session::clean_name(r.sent), r.shown);
    }
}

TEST(SessionNames, PrestigeIsAWholeNumberFrom0To999) {
    struct Row {
        Variant sent;
        int64_t kept;
    };
    // Integers are clamped, so 1000 gives 999 and -5 gives 0. Other types give 0 without
    // conversion, even 12.0 and "12". The largest 64-bit value guards against narrowing before the
    // clamp: cut to 32 bits it would read -1 and end as 0.
    const Row rows[] = {
        {Variant(12), 12},  {Variant(0), 0},           {Variant(999), 999}, {Variant(1000), 999},
        {Variant(-5), 0},   {Variant(12.0), 0},        {Variant("12"), 0},  {Variant(), 0},
        {Variant(true), 0}, {Variant(INT64_MAX), 999},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.sent.to_string());
        EXPECT_EQ(Session::clean_prestige(r.sent), r.kept);
    }
}
