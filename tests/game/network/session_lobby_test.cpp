/*
 * Follows a session through its lobby life: opening, registration, readiness, launch, farewell and
 * return to the title. Real sessions talk to each other over an in-process network, and a scripted
 * stranger takes one end where a test needs malformed messages or a look at the raw traffic. The
 * host's roster is the source that guests copy, so many checks change something on one peer and
 * wait until it shows on another. Messages need frames to arrive, which is why a remote effect is
 * polled for or given a few frames before it is checked.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "game/actors/player.h"
#include "game/building/night_watch.h"
#include "game/network/online_lobby.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/profile.h"
#include "game/ui/player_plate.h"
#include "game/world/world.h"
#include "tests/game/network/coop_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// Takes the letter as a string, so that one letter may be several bytes long. The count is in
// letters: 30 two-byte letters make 60 bytes, which lets a test tell a limit on letters from a
// limit on bytes.
String letters(const char* letter, int count) {
    String s;
    for (int i = 0; i < count; ++i) s += letter;
    return s;
}

// A peer that is not on the roster gives an empty record, so a poll may ask for a member before it
// has arrived.
Dictionary member(const Dictionary& roster, int64_t peer) {
    return roster.get(Variant(peer), Variant(Dictionary())).to_dictionary();
}

class SessionLobbyTest : public CoopTest {};

}  // namespace

TEST_F(SessionLobbyTest, HostingOpensALobbyWithTheHostReady) {
    // The spaces around the name are there to be trimmed; the roster below must hold plain "Wren".
    Peer& host = add_peer("  Wren  ", StringName("cleric"), false);
    SignalRecorder recorder;
    recorder.watch(host.session->changed, "changed");
    ASSERT_EQ(host.session->host(0), OK);
    EXPECT_TRUE(host.session->active);
    EXPECT_FALSE(host.session->playing);
    EXPECT_FALSE(host.session->is_client());
    EXPECT_EQ(host.session->local_peer(), Session::HOST_PEER);
    EXPECT_EQ(host.session->status, "Lobby open on UDP port 0");
    // Opening the lobby announces itself exactly once. The recorder keeps listening, and the last
    // check of the test uses it to show that the refused calls announced nothing.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"changed"}));
    EXPECT_EQ(host.session->roster, (Dictionary{{int64_t(1), Dictionary{{"seat", int64_t(1)},
                                                                        {"name", "Wren"},
                                                                        {"role", StringName("cleric")},
                                                                        {"ready", true},
                                                                        {"prestige", int64_t(0)},
                                                                        {"boons", Array()}}}}));
    // A session already open refuses to open another, and nothing changes.
    EXPECT_EQ(host.session->host(0), ERR_ALREADY_IN_USE);
    EXPECT_EQ(host.session->join(LOBBY), ERR_ALREADY_IN_USE);
    EXPECT_EQ(host.session->roster.size(), 1);
    EXPECT_EQ(recorder.names().size(), 1u);
}

TEST_F(SessionLobbyTest, ATransportThatCannotOpenChangesNothing) {
    Peer& guest = add_peer("Ash", StringName("ranger"), false);
    // Nobody hosts under that name.
    EXPECT_EQ(guest.session->join("nowhere"), ERR_CANT_CONNECT);
    // The failure is known inside the call itself, so the session must not pass through
    // "Connecting..." or be left half open.
    EXPECT_FALSE(guest.session->active);
    EXPECT_EQ(guest.session->status, "");
    Peer& host = add_peer("Wren", StringName("ranger"), false);
    ASSERT_EQ(host.session->host(0), OK);
    // The lobby's name is taken: a second host cannot open under it.
    Peer& other = add_peer("Oak", StringName("ranger"), false);
    // The roster must stay empty too: a host puts itself on its roster, and a failed opening may
    // not leave that entry behind.
    EXPECT_EQ(other.session->host(0), ERR_ALREADY_IN_USE);
    EXPECT_FALSE(other.session->active);
    EXPECT_TRUE(other.session->roster.empty());
}

TEST_F(SessionLobbyTest, RegistrationAdmitsOnlyWellFormedGuests) {
    struct Row {
        const char* what;
        Array args;
        bool admitted;
        String name;
        int64_t prestige;
        Array boons;
    };
    const Variant ranger(StringName("ranger"));
    // Some fields are mended and others refuse the guest. A name is trimmed and cut to 24 letters,
    // and a blank one becomes "Player". Prestige is capped at 999, and one of the wrong type
    // counts as 0. An unknown boon is left out of the list and at most three are kept, but boons
    // that are not a list refuse the guest, as does a wrong type for the version, name or role.
    const Row rows[] = {
        {"a plain guest", Array{int64_t(12), "Ash", ranger, int64_t(7), Array()}, true, "Ash", 7, Array()},
        {"no prestige or boons", Array{int64_t(12), "Ash", ranger}, true, "Ash", 0, Array()},
        {"a name of spaces", Array{int64_t(12), "   ", ranger}, true, "Player", 0, Array()},
        {"30 characters", Array{int64_t(12), letters("a", 30), ranger}, true, letters("a", 24), 0, Array()},
        {"30 two-byte letters", Array{int64_t(12), letters("\xC3\xA9", 30), ranger}, true,
         letters("\xC3\xA9", 24), 0, Array()},
        {"prestige 1500", Array{int64_t(12), "Ash", ranger, int64_t(1500)}, true, "Ash", 999, Array()},
        {"prestige 3.0", Array{int64_t(12), "Ash", ranger, 3.0}, true, "Ash", 0, Array()},
        {"prestige as text", Array{int64_t(12), "Ash", ranger, "12"}, true, "Ash", 0, Array()},
        {"unknown boons and more than a loadout",
         Array{int64_t(12), "Ash", ranger, int64_t(0),
               Array{StringName("no_such_boon"), StringName("watchman"), "watchman", StringName("watchman"),
                     StringName("watchman"), StringName("watchman")}},
         true, "Ash", 0, Array{StringName("watchman"), StringName("watchman"), StringName("watchman")}},
        {"another protocol", Array{int64_t(11), "Ash", ranger}, false, "", 0, Array()},
        {"the legacy calling id", Array{int64_t(12), "Ash", StringName("orlisk")}, false, "", 0, Array()},
        {"a calling outside the catalogue", Array{int64_t(12), "Ash", StringName("wizard")}, false, "", 0,
         Array()},
        {"the role as text", Array{int64_t(12), "Ash", "ranger"}, false, "", 0, Array()},
        {"the version as a real", Array{12.0, "Ash", ranger}, false, "", 0, Array()},
        {"the version as text", Array{"12", "Ash", ranger}, false, "", 0, Array()},
        {"the nickname as a name", Array{int64_t(12), StringName("Ash"), ranger}, false, "", 0, Array()},
        {"the nickname as a number", Array{int64_t(12), int64_t(5), ranger}, false, "", 0, Array()},
        {"the boons as a record", Array{int64_t(12), "Ash", ranger, int64_t(0), Dictionary()}, false, "", 0,
         Array()},
        {"the boons as text", Array{int64_t(12), "Ash", ranger, int64_t(0), "watchman"}, false, "", 0,
         Array()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Every row starts with a new host. The old peers have to go first, because the lobby's
        // name can be held by only one host at a time.
        peers.clear();
        strangers.clear();
        Peer& host = add_peer("Wren", StringName("ranger"), false);
        ASSERT_EQ(host.session->host(0), OK);
        Stranger& guest = add_stranger();
        // The stranger needs the first method to send its registration and the second to record
        // the host's answer.
        guest.speaks({"_register", "_roster"});
        ASSERT_TRUE(run_until([&] { return guest.connected(); }));
        // The call must leave the sender successfully, so that a refusal seen below is the host's
        // decision and not the sender's.
        ASSERT_EQ(guest.api.rpc_id(Session::HOST_PEER, StringName("_register"), r.args), OK);
        frames(10);
        const int64_t id = guest.transport->get_unique_id();
        if (!r.admitted) {
            // A refused guest is disconnected without a roster, so it learns nothing about the
            // party.
            EXPECT_TRUE(guest.gone);
            EXPECT_EQ(host.session->roster.size(), 1);
            EXPECT_TRUE(guest.heard.empty());
            continue;
        }
        EXPECT_FALSE(guest.gone);
        ASSERT_EQ(host.session->roster.size(), 2);
        // The seat is the guest's peer id, and a guest comes in not ready, whereas the host is
        // ready from the start.
        EXPECT_EQ(member(host.session->roster, id), (Dictionary{{"seat", id},
                                                                {"name", r.name},
                                                                {"role", StringName("ranger")},
                                                                {"ready", false},
                                                                {"prestige", r.prestige},
                                                                {"boons", r.boons}}));
        // The guest hears the whole roster.
        ASSERT_EQ(guest.heard.size(), 1u);
        EXPECT_EQ(guest.heard[0].first, "_roster");
        EXPECT_EQ(guest.heard[0].second, Array{Variant(host.session->roster)});
    }
}

TEST_F(SessionLobbyTest, ASecondRegistrationDropsTheGuest) {
    Peer& host = add_peer("Wren", StringName("ranger"), false);
    ASSERT_EQ(host.session->host(0), OK);
    Stranger& guest = add_stranger();
    guest.speaks({"_register", "_roster"});
    ASSERT_TRUE(run_until([&] { return guest.connected(); }));
    // Both registrations use the same well-formed arguments, so nothing but the repetition can be
    // the reason for the drop.
    const Array args{int64_t(12), "Ash", Variant(StringName("ranger"))};
    EXPECT_EQ(guest.api.rpc_id(Session::HOST_PEER, StringName("_register"), args), OK);
    frames(5);
    ASSERT_EQ(host.session->roster.size(), 2);
    EXPECT_EQ(guest.api.rpc_id(Session::HOST_PEER, StringName("_register"), args), OK);
    EXPECT_TRUE(run_until([&] { return guest.gone; }));
    frames(5);
    // Its departure from the lobby takes it off the roster.
    EXPECT_EQ(host.session->roster.size(), 1);
}

TEST_F(SessionLobbyTest, AFifthGuestFindsNoRoomAndSeesWhy) {
    Peer& host = add_peer("Wren", StringName("ranger"), false);
    ASSERT_EQ(host.session->host(0), OK);
    // The host takes one place itself, so LIMIT - 1 guests fill the lobby.
    for (int i = 0; i < Session::LIMIT - 1; ++i) {
        Peer& guest = add_peer(fmt::format("Guest{}", i), StringName("ranger"), false);
        join(guest);
    }
    EXPECT_EQ(host.session->roster.size(), Session::LIMIT);
    Peer& late = add_peer("Late", StringName("ranger"), false);
    SignalRecorder recorder;
    recorder.watch(late.session->failed, "failed");
    // Joining succeeds at first even though the lobby is full. The refusal comes over the link
    // later, so until then the session is active as a client and shows "Connecting...".
    ASSERT_EQ(late.session->join(LOBBY), OK);
    EXPECT_EQ(late.session->status, "Connecting...");
    EXPECT_TRUE(late.session->is_client());
    ASSERT_TRUE(run_until([&] { return !late.session->active; }));
    EXPECT_EQ(late.session->status, Session::CONNECT_FAILED);
    EXPECT_EQ(recorder.entries, (std::vector<SignalRecorder::Entry>{{"failed", {Session::CONNECT_FAILED}}}));
    EXPECT_EQ(host.session->roster.size(), Session::LIMIT);
}

TEST_F(SessionLobbyTest, ThePartyBeginsTogetherAndLaunchesWhenTheLastHasLoaded) {
    auto [host, ash, oak] = gather_party();
    for (Peer* p : {&ash, &oak}) {
        EXPECT_TRUE(p->session->is_client());
        EXPECT_EQ(p->session->status, "Waiting for the host to begin.");
        EXPECT_EQ(p->session->roster, host.session->roster);
    }
    const int64_t ash_id = ash.session->local_peer();
    const int64_t oak_id = oak.session->local_peer();
    // The key order matters: the actors, their places and their names are checked against this
    // order after the launch.
    EXPECT_EQ(host.session->roster.keys(), (std::vector<Variant>{int64_t(1), ash_id, oak_id}));

    // Nobody may begin until every guest is ready, nor while an online request is under way, nor a guest.
    EXPECT_FALSE(host.session->can_start());
    ash.session->set_ready(true);
    ASSERT_TRUE(run_until([&] { return member(host.session->roster, ash_id).get("ready").to_bool(); }));
    EXPECT_FALSE(host.session->can_start());
    // Starting too early must do nothing at all, since start has to hold to the same conditions as
    // can_start without relying on its caller.
    host.session->start();
    frames(3);
    EXPECT_FALSE(host.session->playing);
    oak.session->set_ready(true);
    // Once the toggle shows in Ash's copy it has already passed through the host, so the host's
    // answer can be checked without another wait. Ash still may not start, although everybody is
    // ready.
    ASSERT_TRUE(run_until([&] { return member(ash.session->roster, oak_id).get("ready").to_bool(); }));
    EXPECT_TRUE(host.session->can_start());
    EXPECT_FALSE(ash.session->can_start());
    // Set by hand to stand for a request under way. Everyone is ready here, so the flag alone
    // turns the answer to false.
    host.session->online->busy = true;
    EXPECT_FALSE(host.session->can_start());
    host.session->online->busy = false;
    // A guest's ready toggle can also be taken back.
    oak.session->set_ready(false);
    ASSERT_TRUE(run_until([&] { return !host.session->can_start(); }));
    oak.session->set_ready(true);
    ASSERT_TRUE(run_until([&] { return host.session->can_start(); }));

    // Oak's machine stalls: the others load and wait for it, paused.
    oak.held = true;
    DimensionManager* realms = Services::dimension_manager(host.tree.get());
    // Leaves the host in another realm with the lock on, so the checks below can show that a new
    // run goes back to the forest with the lock off.
    realms->set_realm(DimensionManager::NIGHTMARE);
    realms->nightmare_locked = true;
    host.session->start();
    EXPECT_TRUE(host.session->playing);
    // The two ready peers are the host and Ash. The extra frames that follow show that the pause
    // holds while Oak is still loading.
    ASSERT_TRUE(run_until([&] { return ash.session->world && host.session->ready_peers.size() == 2; }));
    frames(5);
    EXPECT_TRUE(host.tree->is_paused());
    EXPECT_TRUE(ash.tree->is_paused());
    EXPECT_EQ(realms->current_realm(), DimensionManager::FOREST);
    EXPECT_FALSE(realms->nightmare_locked);
    oak.held = false;
    ASSERT_TRUE(run_until(
        [&] { return !host.tree->is_paused() && !ash.tree->is_paused() && !oak.tree->is_paused(); }));

    // Every peer holds the same party, in roster order, at the same places.
    const std::vector<int64_t> keys{1, ash_id, oak_id};
    const std::vector<StringName> roles{StringName("ranger"), StringName("cleric"), StringName("berserker")};
    const std::vector<String> names{"Wren", "Ash", "Oak"};
    // The same checks run on each peer in turn, because the party is built separately in every
    // tree and has to come out alike.
    for (Peer* p : {&host, &ash, &oak}) {
        SCOPED_TRACE(p->session->display_name);
        auto* world = dynamic_cast<World*>(p->tree->get_current_scene());
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(p->session->world.get(), world);
        // The nested choice turns the peer into its index in the roles: 0 for the host, 1 for Ash
        // and 2 for Oak. Each tree's flag names the calling of its own player, not the host's.
        EXPECT_EQ(World::get_flag(p->tree.get(), World::PLAYER_CLASS), Variant(roles[p == &host  ? 0
                                                                                     : p == &ash ? 1
                                                                                                 : 2]));
        ASSERT_EQ(p->session->actors.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const auto& [key, ref] = p->session->actors[k];
            EXPECT_EQ(key, keys[k]);
            Player* actor = ref.get();
            ASSERT_NE(actor, nullptr);
            EXPECT_EQ(actor->network_id, keys[k]);
            EXPECT_EQ(actor->seat, keys[k]);
            EXPECT_EQ(actor->role, roles[k]);
            // The places are 44 apart along x from 100, so k = 0, 1 and 2 give 100, 144 and 188,
            // all at y = 100.
            EXPECT_EQ(actor->get_global_position(), Vector2(100.0f + 44.0f * static_cast<float>(k), 100.0f));
            const bool own = keys[k] == p->session->local_peer();
            // One character has different node names on different machines: "Player" on its
            // owner's and "Peer" with the id elsewhere. A lookup by name therefore has to know
            // whose tree it is in.
            EXPECT_EQ(actor->get_name().str(), own ? "Player" : fmt::format("Peer{}", keys[k]));
            EXPECT_EQ(actor->get_parent(), world->get_node("Entities"));
            EXPECT_EQ(actor->is_local(), own);
            auto* plate = actor->get_node_as<PlayerPlate>("Plate");
            ASSERT_NE(plate, nullptr);
            EXPECT_EQ(plate->given_name, names[k]);
        }
    }
    // Oak's late report is counted as well, which is what let the pause end.
    EXPECT_EQ(host.session->ready_peers.size(), 3);
}

TEST_F(SessionLobbyTest, BroughtWatchmansBellsStandOneWatchThatEveryPeerSees) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    // Both bring the bell: the camp still has one watch.
    for (auto [peer, calling] : {std::pair{&host, "ranger"}, std::pair{&ash, "cleric"}}) {
        // Each tree has a profile of its own, so the bell is put into both. This has to come
        // before the launch, because a guest's boons travel with its registration.
        Profile::Record& record = Services::profile(peer->tree.get())->calling(StringName(calling));
        record.stash = {{StringName("watchman"), 1}};
        record.loadout = {StringName("watchman")};
    }
    launch_pair(host, ash);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // itself before it uses a run that did not launch.
    if (HasFatalFailure()) return;
    auto watches = [](Peer& peer) { return peer.tree->get_nodes_in_group("night_watch"); };
    // Waits on the guest, where the watch appears later than on the host. The further frames give
    // a second watch time to show up if one were made.
    ASSERT_TRUE(run_until([&] { return !watches(ash).empty(); }));
    frames(10);
    for (Peer* p : {&host, &ash}) {
        SCOPED_TRACE(p->session->display_name);
        const std::vector<Node*> standing = watches(*p);
        ASSERT_EQ(standing.size(), 1u);
        Node* entities = p->tree->get_current_scene()->get_node("Entities");
        EXPECT_EQ(standing[0]->get_parent(), entities);
        auto* fire = entities->get_node_as<Node2D>("Campfire");
        ASSERT_NE(fire, nullptr);
        // The cast is not checked at run time and relies on this group holding only NightWatch
        // nodes. Local positions can be compared because the watch and the fire share the same
        // parent.
        EXPECT_EQ(static_cast<NightWatch*>(standing[0])->get_position(),
                  fire->get_position() + NightWatch::CAMP_SPOT);
    }
}

// The host's farewell over a link that loses it: the transport goes on resending it after the host has
// left, so the guest still hears that the host left rather than that it was lost; and the address is free
// for a new lobby at once.
TEST_F(SessionLobbyTest, AHostsFarewellLostOnTheLinkStillReachesTheGuest) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    ASSERT_NO_FATAL_FAILURE(launch_pair(host, ash));
    SignalRecorder ash_signals;
    ash_signals.watch(ash.session->failed, "failed");

    InProcessNetwork::Conditions lossy;
    lossy.latency_ms = 200;
    lossy.loss = 1.0;
    // The loss has to be in place before the host leaves, so that the first copy of the farewell
    // cannot slip through. A loss of 1.0 drops everything on this channel.
    network->set_channel_conditions(0, lossy);
    host.session->disconnect_session();
    // The host's own session ends at once and does not wait for the farewell to be delivered.
    EXPECT_FALSE(host.session->active);
    frames(40);
    EXPECT_TRUE(ash.session->active) << "nothing came through yet";
    // Only the loss is lifted and the 200 ms delay stays, so the resent farewell still needs time.
    // The wait below is given a longer bound for it.
    lossy.loss = 0.0;
    network->set_channel_conditions(0, lossy);
    ASSERT_TRUE(run_until([&] { return !ash.session->active; }, 120));
    frames(2);
    // The status tells a farewell that was received from a link that merely went silent, so this
    // proves that the resending worked.
    EXPECT_EQ(ash.session->status, Session::HOST_LEFT);
    EXPECT_EQ(ash_signals.entries, (std::vector<SignalRecorder::Entry>{{"failed", {Session::HOST_LEFT}}}));
}

TEST_F(SessionLobbyTest, AHostWhoseFarewellIsStillOnItsWayCanHostAgainAtOnce) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    ASSERT_EQ(host.session->host(0), OK);
    join(ash);
    InProcessNetwork::Conditions lossy;
    lossy.loss = 1.0;
    // The loss stays on to the end of the test, so the farewell is certainly undelivered when the
    // host opens its second lobby.
    network->set_channel_conditions(0, lossy);
    host.session->disconnect_session();
    // Would give ERR_ALREADY_IN_USE if the closing lobby still held its name, as it does for a
    // second host while the first is open.
    EXPECT_EQ(host.session->host(0), OK);
    EXPECT_TRUE(host.session->active);
}

TEST_F(SessionLobbyTest, WhenTheHostLeavesEveryGuestReturnsToTheTitle) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    launch_pair(host, ash);
    if (HasFatalFailure()) return;

    SignalRecorder host_signals, ash_signals;
    host_signals.watch(host.session->failed, "failed");
    ash_signals.watch(ash.session->failed, "failed");
    // The run's flags are gone by the time the guest hears why (the title then picks its own calling).
    std::vector<bool> flags_at_failure;
    ash.session->failed.connect([&](const String&) {
        flags_at_failure = {World::has_flag(ash.tree.get(), World::SKIP_TITLE),
                            World::has_flag(ash.tree.get(), World::PLAYER_CLASS)};
    });
    host.session->disconnect_session();
    // Leaving by choice is no failure: the host keeps an empty status and emits nothing, while the
    // guest gets both a reason and the signal.
    EXPECT_EQ(host.session->status, "");
    EXPECT_FALSE(host.session->active);
    ASSERT_TRUE(run_until([&] { return !ash.session->active; }));
    frames(2);
    EXPECT_EQ(ash.session->status, Session::HOST_LEFT);
    EXPECT_EQ(ash_signals.entries, (std::vector<SignalRecorder::Entry>{{"failed", {Session::HOST_LEFT}}}));
    EXPECT_TRUE(host_signals.entries.empty());
    EXPECT_EQ(flags_at_failure, (std::vector<bool>{false, false}));
    for (Peer* p : {&host, &ash}) {
        SCOPED_TRACE(p->session->display_name);
        EXPECT_FALSE(World::has_flag(p->tree.get(), World::SKIP_TITLE));
        auto* world = dynamic_cast<World*>(p->tree->get_current_scene());
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->get_opening(), World::OPENING_TITLE);
        // The title pauses the solo world built behind it.
        EXPECT_TRUE(p->tree->is_paused());
        // Nothing of the run may stay behind in the session, or the next lobby would begin with
        // old members and actors.
        EXPECT_TRUE(p->session->roster.empty());
        EXPECT_TRUE(p->session->actors.empty());
        EXPECT_FALSE(p->session->world);
    }
}

TEST_F(SessionLobbyTest, LeavingTheLobbyReloadsNothing) {
    Peer& host = add_peer("Wren", StringName("ranger"));
    Peer& ash = add_peer("Ash", StringName("cleric"));
    ASSERT_EQ(host.session->host(0), OK);
    join(ash);
    // A reload would put a new root node in place, so comparing addresses is enough to detect one.
    // The pointers are only compared and never followed, which keeps the check valid even if the
    // old world were gone.
    Node* ash_world = ash.tree->get_current_scene();
    Node* host_world = host.tree->get_current_scene();
    // A guest that leaves plainly keeps an empty status, and the host takes it off the roster.
    ash.session->disconnect_session();
    EXPECT_EQ(ash.session->status, "");
    // The host notices the departure on its own side; its roster goes back from two members to
    // one.
    ASSERT_TRUE(run_until([&] { return host.session->roster.size() == 1; }));
    frames(2);
    EXPECT_EQ(ash.tree->get_current_scene(), ash_world);
    // The host closing its lobby with nobody in it blocks for nobody and reloads nothing either.
    host.session->disconnect_session();
    frames(2);
    EXPECT_EQ(host.tree->get_current_scene(), host_world);
    EXPECT_EQ(host.session->status, "");
}

TEST_F(SessionLobbyTest, AGuestTakesOnlyARosterOfTheMembersShape) {
    const Dictionary good{{int64_t(1), Dictionary{{"seat", int64_t(1)},
                                                  {"name", "Wren"},
                                                  {"role", StringName("ranger")},
                                                  {"ready", true},
                                                  {"prestige", int64_t(3)},
                                                  {"boons", Array{StringName("watchman")}}}}};
    // Starts from the good roster for every row and sets the given fields on its one member. A
    // field that is already there is replaced, and one that is not, such as "absent" or "colour",
    // is added.
    auto with = [&](std::initializer_list<std::pair<const char*, Variant>> fields) {
        Dictionary roster = good;
        Dictionary m = roster.get(int64_t(1)).to_dictionary();
        for (const auto& [field, value] : fields) m.set(field, value);
        roster.set(int64_t(1), m);
        return Variant(roster);
    };
    // Takes one field away from an otherwise good member, to show that the field is required.
    auto without = [&](const char* field) {
        Dictionary roster = good;
        Dictionary m = roster.get(int64_t(1)).to_dictionary();
        m.erase(field);
        roster.set(int64_t(1), m);
        return Variant(roster);
    };
    // All six records are copies of the good one, so their field types are right and the row is
    // about the number of members.
    Dictionary six;
    for (int64_t k = 1; k <= 6; ++k) six.set(k, good.get(int64_t(1)));
    struct Row {
        const char* what;
        Variant roster;
        bool taken;
    };
    // The rows show which fields a member may and must have. "absent" and "fell" are optional but
    // must be booleans, "seat" and "boons" may not be left out, and an unknown field spoils the
    // whole roster. Types have to match exactly, so 1.0 is no seat and a text is no calling.
    const Row rows[] = {
        {"the host's roster", Variant(good), true},
        {"an absent member that fell", with({{"absent", true}, {"fell", true}}), true},
        {"a list", Variant(Array{Variant(good)}), false},
        {"a text key", Variant(Dictionary{{"1", good.get(int64_t(1))}}), false},
        {"a real key", Variant(Dictionary{{1.0, good.get(int64_t(1))}}), false},
        {"a member that is text", Variant(Dictionary{{int64_t(1), "Wren"}}), false},
        {"six members", Variant(six), false},
        {"the seat as a real", with({{"seat", 1.0}}), false},
        {"the name as a name", with({{"name", StringName("Wren")}}), false},
        {"the role as text", with({{"role", "ranger"}}), false},
        {"ready as a number", with({{"ready", int64_t(1)}}), false},
        {"prestige as a real", with({{"prestige", 3.0}}), false},
        {"boons as text", with({{"boons", "watchman"}}), false},
        {"a boon as text", with({{"boons", Array{"watchman"}}}), false},
        {"absent as a number", with({{"absent", int64_t(1)}}), false},
        {"an unknown field", with({{"colour", "red"}}), false},
        {"no seat", without("seat"), false},
        {"no boons", without("boons"), false},
    };
    Peer& guest = add_peer("Ash", StringName("ranger"), false);
    Stranger& host = add_stranger(true);
    host.speaks({"_register", "_roster", "_told_to_leave"});
    ASSERT_EQ(guest.session->join(LOBBY), OK);
    ASSERT_TRUE(run_until([&] { return !host.heard.empty(); }));
    EXPECT_EQ(host.heard[0].first, "_register");
    // This is the form that the host's registration test admits: version 12, name, role, prestige
    // and boons.
    EXPECT_EQ(host.heard[0].second,
              (Array{int64_t(12), "Ash", Variant(StringName("ranger")), int64_t(0), Array()}));
    // The guest is the only peer connected to this host, so the first id is its own.
    const int64_t id = host.api.get_peers().front();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Puts in markers that a taken roster would overwrite. The roster marker is itself not of
        // a member's shape, so it cannot be confused with anything the rows send.
        guest.session->roster = Dictionary{{int64_t(99), "before"}};
        guest.session->status = "before";
        // The send has to succeed for every row, bad ones included, so that the refusal is shown
        // to happen in the guest.
        EXPECT_EQ(host.api.rpc_id(id, StringName("_roster"), Array{r.roster}), OK);
        frames(3);
        if (r.taken) {
            EXPECT_EQ(Variant(guest.session->roster), r.roster);
            EXPECT_EQ(guest.session->status, "Waiting for the host to begin.");
        } else {
            // A refused roster changes neither the members nor the status, so the guest goes on
            // with what it had.
            EXPECT_EQ(guest.session->roster, (Dictionary{{int64_t(99), "before"}}));
            EXPECT_EQ(guest.session->status, "before");
        }
    }
    // A farewell is taken only as a text.
    EXPECT_EQ(host.api.rpc_id(id, StringName("_told_to_leave"), Array{int64_t(42)}), OK);
    frames(3);
    // The number is ignored and the session stays open. The text sent next ends it, and that text
    // becomes the status word for word.
    EXPECT_TRUE(guest.session->active);
    EXPECT_EQ(host.api.rpc_id(id, StringName("_told_to_leave"), Array{"Closing for the night."}), OK);
    ASSERT_TRUE(run_until([&] { return !guest.session->active; }));
    EXPECT_EQ(guest.session->status, "Closing for the night.");
}
