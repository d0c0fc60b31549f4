// A guest's build click: its client sends one command and changes nothing, and the host replays it for
// the guest's player through a build mode of its own.

#include <gtest/gtest.h>

#include "game/building/builder.h"
#include "game/network/session.h"
#include "tests/game/building/builder_fixture.h"

class BuilderRemoteTest : public BuilderFixture {
protected:
    // The guest's player on the host, standing where its client put it, with its own pack.
    Player* guest_at(Vector2 at) {
        Player* guest = player_at(at);
        guest->set_name("Guest");
        guest->network_id = 2;
        return guest;
    }
    std::vector<String> replay(Player* actor, const StringName& id, Vector2 point, int64_t facing) {
        std::vector<String> refusals;
        Builder::replay(world, actor, entities, id, point, facing,
                        [&](const String& reason) { refusals.push_back(reason); });
        return refusals;
    }
};

TEST_F(BuilderRemoteTest, TheHostBuildsForTheGuestFromItsPackAtItsPlace) {
    host_a_run();
    stock(player);
    Player* guest = guest_at(Vector2(1000, 0));
    guest->take_role(StringName("engineer"));
    give(guest, 10, 5, 0);
    // Aimed at a half-grid line: the sent point itself is snapped, away from zero.
    EXPECT_TRUE(replay(guest, Blueprint::FENCE, Vector2(1048, 16), -3).empty());
    ASSERT_EQ(built().size(), 1u);
    Structure* fence = built()[0];
    EXPECT_EQ(fence->get_position(), Vector2(1056, 32));
    EXPECT_EQ(fence->facing, 1);
    EXPECT_EQ(fence->builder.get(), guest);
    EXPECT_EQ(pack(guest), (std::vector<int>{7, 3, 0})) << "the engineer's price, from the guest's pack";
    EXPECT_EQ(pack(player), (std::vector<int>{200, 200, 200}));
    // The temporary build mode is gone, with its preview.
    EXPECT_EQ(world->get_node_or_null("RemoteBuilder"), nullptr);
    tick();
    for (Node* child : entities->get_children())
        if (auto* s = dynamic_cast<Structure*>(child)) {
            EXPECT_FALSE(s->ghost);
        }
    EXPECT_FALSE(guest->is_busy());
}

TEST_F(BuilderRemoteTest, TheHostsChecksDecideAndTheirRefusalsGoBack) {
    host_a_run();
    Player* guest = guest_at(Vector2(0, 300));
    give(guest, 20, 20, 20);
    stand(Blueprint::NIGHT_WATCH, Vector2(-300, 0));
    EXPECT_EQ(replay(guest, Blueprint::NIGHT_WATCH, Vector2(0, 340), 0),
              std::vector<String>{Builder::ALREADY_ONE});
    EXPECT_EQ(replay(guest, Blueprint::TRAP, Vector2(400, 300), 0), std::vector<String>{Builder::TOO_FAR});
    EXPECT_EQ(replay(guest, Blueprint::TRAP, Vector2(0, 300), 0), std::vector<String>{Builder::IN_THE_WAY})
        << "the guest itself stands there";
    EXPECT_EQ(pack(guest), (std::vector<int>{20, 20, 20}));
    EXPECT_EQ(built().size(), 1u);
    EXPECT_TRUE(replay(guest, StringName("walls"), Vector2(0, 340), 0).empty());
    EXPECT_EQ(built().size(), 1u);
}

// Two clicks replayed in one tick: the first structure counts at once, as an obstacle and as a watch.
TEST_F(BuilderRemoteTest, TwoReplaysInOneTickBuildOnce) {
    host_a_run();
    Player* guest = guest_at(Vector2(0, 300));
    Player* third = guest_at(Vector2(100, 300));
    give(guest, 20, 20, 20);
    give(third, 20, 20, 20);
    EXPECT_TRUE(replay(guest, Blueprint::TRAP, Vector2(48, 340), 0).empty());
    EXPECT_EQ(replay(third, Blueprint::TRAP, Vector2(48, 340), 0), std::vector<String>{Builder::IN_THE_WAY});
    EXPECT_TRUE(replay(guest, Blueprint::NIGHT_WATCH, Vector2(0, 380), 0).empty());
    EXPECT_EQ(replay(third, Blueprint::NIGHT_WATCH, Vector2(100, 380), 0),
              std::vector<String>{Builder::ALREADY_ONE});
    EXPECT_EQ(built().size(), 2u);
    EXPECT_EQ(pack(third), (std::vector<int>{20, 20, 20}));
}

TEST_F(BuilderRemoteTest, TheGuestTakesDownWithTheToolAndGetsTheRefund) {
    host_a_run();
    Player* guest = guest_at(Vector2(0, 300));
    Structure* theirs = stand(Blueprint::TAR, Vector2(32, 320));
    EXPECT_TRUE(replay(guest, Blueprint::DISMANTLE, Vector2(30, 322), 2).empty());
    EXPECT_TRUE(theirs->is_queued_for_deletion());
    EXPECT_EQ(pack(guest), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(replay(guest, Blueprint::DISMANTLE, Vector2(30, 322), 0),
              std::vector<String>{Builder::POINT_AT_SOMETHING});
}

// On a client a click is one command with the unsnapped point; nothing is paid, built or dragged there.
TEST_F(BuilderRemoteTest, AClientsClickSendsOneCommandAndPaysNothing) {
    CommandingClient* client = become_client();
    give(player, 9, 9, 9);
    open_with(Blueprint::FENCE, Vector2(47, 15));
    builder->rotate_by(1);
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(47, 15));
    for (float x = 47; x < 200; x += 8) {
        point_at(Vector2(x, 15));
        tick();
    }
    mouse(MOUSE_BUTTON_LEFT, false, Vector2(200, 15));
    ASSERT_EQ(client->sent.size(), 1u);
    EXPECT_EQ(client->sent[0].kind, "build");
    EXPECT_EQ(client->sent[0].args, (Array{Blueprint::FENCE, Vector2(47, 15), int64_t{1}}));
    EXPECT_EQ(pack(player), (std::vector<int>{9, 9, 9}));
    EXPECT_TRUE(built().empty());
    // The tool's click, too, is only sent.
    stand(Blueprint::TRAP, Vector2(64, 0));
    builder->select(Blueprint::find(Blueprint::DISMANTLE));
    point_at(Vector2(64, 0));
    tick();
    mouse(MOUSE_BUTTON_LEFT, true, Vector2(64, 0));
    ASSERT_EQ(client->sent.size(), 2u);
    EXPECT_EQ(client->sent[1].args, (Array{Blueprint::DISMANTLE, Vector2(64, 0), int64_t{1}}));
    EXPECT_EQ(built().size(), 1u);
    EXPECT_EQ(pack(player), (std::vector<int>{9, 9, 9}));
}
