/*
 * Follows a guest's seat key from the host that gives it to the file that keeps it, back into a
 * later registration, and out again when the run ends. The host is played by hand, so a test can
 * read the raw `_register` arguments and choose which `_seat` message to send. The file outlives a
 * Peer, which lets a new peer stand for a game started again on the same data.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/io/files.h"
#include "tests/game/network/seats_fixture.h"

namespace {

class SessionSeatsKey : public SeatsTest {
protected:
    // A host played by hand under the lobby's name, speaking what a guest's session says and hears.
    Stranger& hand_host() {
        Stranger& host = add_stranger(true);
        host.speaks(
            {"_register", "_roster", "_begin", "_loaded", "_launch", "_seat", "_told_to_leave", "_end"});
        return host;
    }
    static PackedByteArray a_key() {
        PackedByteArray key;
        // The bytes count up from 0xA0, so a shortened or reordered copy would not compare equal.
        for (size_t i = 0; i < SeatKey::SIZE; ++i) key.push_back(static_cast<uint8_t>(0xA0 + i));
        return key;
    }
    // The guest joins `address`; answers the registration the host heard from it.
    Array registered(Peer& guest, Stranger& host, const String& address = LOBBY, int port = Session::PORT) {
        // What the host heard adds up over several guests, so the count before the join marks
        // where this one's registration begins. If none arrives, the answer is an empty Array and
        // not an earlier guest's arguments.
        const size_t heard = host.heard_of("_register").size();
        EXPECT_EQ(guest.session->join(address, port), OK);
        EXPECT_TRUE(run_until([&] { return host.heard_of("_register").size() > heard; }));
        const std::vector<Array> all = host.heard_of("_register");
        return all.size() > heard ? all.back() : Array();
    }
    // Hands `key` to the newest guest of `host` and waits until its file holds it.
    void give_key(Stranger& host, const PackedByteArray& key) {
        // A fatal assertion here returns from this helper only; the calling test goes on.
        ASSERT_FALSE(host.api.get_peers().empty());
        EXPECT_EQ(host.api.rpc_id(host.api.get_peers().back(), StringName("_seat"), Array{Variant(key)}), OK);
        ASSERT_TRUE(run_until([&] { return kept() == key; }));
    }
    static PackedByteArray kept() { return SeatKey::kept_for(SeatKey::place_of(LOBBY, Session::PORT)); }
    static bool file_there() { return Files::exists(Files::user_path(SeatKey::PATH)); }
};

}  // namespace

TEST_F(SessionSeatsKey, TheKeyIsKeptPrivatelyAndSentOnlyToThePlaceThatGaveIt) {
    Stranger& host = hand_host();
    Peer& ash = add_peer("Ash", StringName("cleric"), false);
    // Nothing kept yet: the registration has no key.
    EXPECT_EQ(registered(ash, host).size(), 5);
    give_key(host, a_key());
    struct stat info {};
    ASSERT_EQ(::stat(Files::user_path(SeatKey::PATH).c_str(), &info), 0);
    // The mask leaves the permission bits: 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A key of another length is no key, and the kept one stays.
    PackedByteArray short_key = a_key();
    short_key.resize(8);
    EXPECT_EQ(host.api.rpc_id(host.api.get_peers().back(), StringName("_seat"), Array{Variant(short_key)}),
              OK);
    frames(5);
    EXPECT_EQ(kept(), a_key());

    // A game started again on the same data folder sends it to that place, and nowhere else.
    Peer& again = add_peer("Ash", StringName("cleric"), false);
    const Array back = registered(again, host);
    // A registration has five arguments without a key; the key is a sixth, at index 5.
    ASSERT_EQ(back.size(), 6);
    EXPECT_EQ(back[5].to_bytes(), a_key());
    Peer& other_port = add_peer("Ash", StringName("cleric"), false);
    // The registration reaches the same host, so only the port, one higher, can be why the key is
    // held back.
    EXPECT_EQ(registered(other_port, host, LOBBY, Session::PORT + 1).size(), 5);
    Stranger& elsewhere = *strangers.emplace_back(std::make_unique<Stranger>());
    ASSERT_EQ(elsewhere.transport->create_server(network, "elsewhere", Session::LIMIT - 1, Session::CHANNELS),
              OK);
    elsewhere.api.set_multiplayer_peer(elsewhere.transport);
    elsewhere.speaks({"_register"});
    Peer& other_address = add_peer("Ash", StringName("cleric"), false);
    EXPECT_EQ(registered(other_address, elsewhere, "elsewhere").size(), 5);
    // An online room is a place by its code alone.
    ASSERT_EQ(SeatKey::keep(SeatKey::place_of_room("KQ7M"), a_key()), OK);
    EXPECT_EQ(SeatKey::kept_for(SeatKey::place_of_room("KQ7M")), a_key());
    EXPECT_TRUE(SeatKey::kept_for(SeatKey::place_of_room("KQ7N")).empty());
    // One key is held at a time: keeping the room's has displaced the lobby's.
    EXPECT_TRUE(kept().empty());
}

TEST_F(SessionSeatsKey, TheKeyGoesWithTheRunAndOutlivesALossOrALeave) {
    enum Ending { END, FAREWELL, LOST, LEAVE };
    struct Row {
        const char* what;
        Ending ending;
        bool kept;
    };
    const Row rows[] = {{"the run's end", END, false},
                        {"the host's farewell", FAREWELL, false},
                        {"a lost connection", LOST, true},
                        {"a leave", LEAVE, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        strangers.clear();
        peers.clear();
        (void)SeatKey::forget();
        Stranger& host = hand_host();
        Peer& ash = add_peer("Ash", StringName("cleric"));
        const int64_t id = launch_under_stranger(ash, host);
        ASSERT_NE(id, 0);
        give_key(host, a_key());
        switch (row.ending) {
            case END:
                EXPECT_EQ(host.api.rpc_id(id, StringName("_end"), Array{false, String("The fire went out.")}),
                          OK);
                break;
            case FAREWELL:
                EXPECT_EQ(
                    host.api.rpc_id(id, StringName("_told_to_leave"), Array{Variant(Session::HOST_LEFT)}),
                    OK);
                break;
            case LOST:
                // No message goes ahead of the cut, so the guest has no word that the run is over
                // and keeps its key.
                host.transport->disconnect_peer(id, true);
                break;
            case LEAVE:
                ash.session->disconnect_session();
                break;
        }
        // A fixed number of frames, because the rows that keep the key have no change to wait for.
        frames(10);
        EXPECT_EQ(file_there(), row.kept);
        EXPECT_EQ(kept().empty(), !row.kept);
    }
}
