/*
 * Plays a scripted host against a real guest session and checks what the guest shows for the
 * host's messages and what it sends back. The set-up brings a two-member run to its launch, and
 * the tests then call the host's remote methods by hand and let a few frames pass. Traffic in the
 * other direction is read from the list of calls the scripted host has heard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/actors/player.h"
#include "game/network/session.h"
#include "engine/ui/label.h"
#include "game/ui/hud.h"
#include "tests/game/network/coop_fixture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A guest's session in a run whose host is a stranger sending its messages by hand.
class SessionHostMessagesTest : public CoopTest {
protected:
    void SetUp() override {
        CoopTest::SetUp();
        guest_and_stranger_host(guest, host);
        host->speaks("_ui_sound", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE, 4);
        id = launch_under_stranger(*guest, *host);
        ASSERT_NE(id, 0);
        // Actors stand in roster order, so index 0 is the host's character and index 1 the guest's
        // own. The tests below rely on that index.
        ASSERT_EQ(guest->session->actors.size(), 2u);
    }

    Peer* guest = nullptr;
    Stranger* host = nullptr;
    int64_t id = 0;
};

}  // namespace

TEST_F(SessionHostMessagesTest, AHurtNoticeNeedsAWholeIdAndAFiniteDirection) {
    Player* own = guest->session->actors[1].second.get();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->is_local());
    int hurts = 0;
    own->hurt.connect([&](Vector2) { ++hurts; });
    struct Row {
        const char* what;
        Array args;
        int hurts;
    };
    // The id as a real has the same value as the true id, so only its type can get it refused.
    const Row rows[] = {
        {"the own character", Array{id, Vector2(1, 0)}, 1},
        {"an id as a real", Array{static_cast<double>(id), Vector2(1, 0)}, 0},
        {"a NaN direction", Array{id, Vector2(static_cast<float>(NaN), 0)}, 0},
        {"a direction as a list", Array{id, Array{1, 0}}, 0},
        {"nobody's id", Array{int64_t(77), Vector2(1, 0)}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row counts from zero, otherwise the one hurt of the first row would carry over into
        // the rows that expect none.
        hurts = 0;
        // A row the sender's own table refuses never leaves, and the guest shows nothing, as it must.
        (void)host->api.rpc_id(id, StringName("_player_hurt"), r.args);
        frames(2);
        EXPECT_EQ(hurts, r.hurts);
    }
}

TEST_F(SessionHostMessagesTest, TheGuestsOwnWishesTravelToTheHostAsCommands) {
    host->speaks("_command", MultiplayerPeer::TRANSFER_MODE_RELIABLE, 2);
    Player* own = guest->session->actors[1].second.get();
    ASSERT_NE(own, nullptr);
    own->select_slot(2);
    own->interact_with_focus();
    guest->session->ping(Vector2(300, -200));
    frames(3);
    const std::vector<Array> commands = host->heard_of("_command");
    // The three wishes travel reliably on one channel, so they arrive in the order they were made
    // and can be compared by index.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], (Array{"select", Array{int64_t(2)}}));
    EXPECT_EQ(commands[1], (Array{"interact", Array()}));
    EXPECT_EQ(commands[2], (Array{"ping", Array{Vector2(300, -200)}}));
}

TEST_F(SessionHostMessagesTest, TheHostsAnswerToAWishIsShownAsAToast) {
    auto* hud = guest->tree->get_current_scene()->get_node_as<Hud>("HUD");
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->get_toast(), nullptr);
    (void)host->api.rpc_id(id, StringName("action_result"), Array{int64_t(7)});
    (void)host->api.rpc_id(id, StringName("action_result"), Array{"Needs 2 wood"});
    // A toast made while the chapter card shows waits for it.
    EXPECT_TRUE(run_until([&] { return hud->get_toast()->get_text() == "Needs 2 wood"; }, 900));
}
