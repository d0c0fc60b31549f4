#pragma once

#include <gtest/gtest.h>

#include "engine/io/files.h"
#include "game/actors/player.h"
#include "game/network/seat_key.h"
#include "game/network/session.h"
#include "game/props/grave_cross.h"
#include "game/world/survival.h"
#include "tests/game/network/coop_fixture.h"

// A co-op run in which members come and go. The real host plays with real guests and with members that
// the test plays by hand (strangers speaking the protocol); each hand member keeps the seat key its host
// handed it. Every peer of the process shares one data folder, so no test keeps a key file across tests.
class SeatsTest : public CoopTest {
protected:
    void SetUp() override {
        CoopTest::SetUp();
        (void)SeatKey::forget();
    }
    void TearDown() override {
        CoopTest::TearDown();
        (void)SeatKey::forget();
    }

    static Array registration(const String& name, const Variant& key = Variant(),
                              int64_t protocol = Session::PROTOCOL, const char* calling = "berserker") {
        Array args{Variant(protocol), Variant(name), Variant(StringName(calling)), Variant(int64_t(0)),
                   Variant(Array())};
        if (key.get_type() != Variant::NIL) args.push_back(key);
        return args;
    }

    // A program that connects to the host and speaks what a member hears and says.
    Stranger& caller() {
        Stranger& s = add_stranger();
        s.speaks({"_register", "_roster", "_ready_request", "_begin", "_loaded", "_launch", "action_result",
                  "_told_to_leave", "_seat", "show_letter", "_player_hurt"});
        s.speaks("input_frame", MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED, 1);
        EXPECT_TRUE(run_until([&] { return s.connected(); }));
        return s;
    }

    // A lobby member played by hand: registered under `name`, ready, holding the key of its seat.
    Stranger& member_by_hand(const char* name) {
        Stranger& s = caller();
        EXPECT_EQ(s.api.rpc_id(Session::HOST_PEER, StringName("_register"), registration(name)), OK);
        EXPECT_TRUE(run_until([&] { return !s.heard_of("_seat").empty(); }));
        EXPECT_EQ(s.api.rpc_id(Session::HOST_PEER, StringName("_ready_request"), Array{true}), OK);
        return s;
    }
    static PackedByteArray key_of(const Stranger& s) {
        const std::vector<Array> seats = s.heard_of("_seat");
        return seats.empty() ? PackedByteArray() : seats.back()[0].to_bytes();
    }
    // The notices a member by hand heard, oldest first.
    static std::vector<String> notices(const Stranger& s) {
        std::vector<String> out;
        for (const Array& args : s.heard_of("action_result")) out.push_back(args[0].to_string());
        return out;
    }
    static int64_t id_of(const Stranger& s) { return s.transport->get_unique_id(); }

    // The host begins; every member by hand that is told to begin reports its world loaded at once.
    void launch(Peer& host, bool hands_load = true) {
        ASSERT_TRUE(run_until([&] { return host.session->can_start(); }));
        host.session->start();
        if (!hands_load) return;
        for (auto& s : strangers) {
            ASSERT_TRUE(run_until([&] { return !s->heard_of("_begin").empty(); }));
            EXPECT_EQ(s->api.rpc_id(Session::HOST_PEER, StringName("_loaded")), OK);
        }
        ASSERT_TRUE(run_until([&] {
            if (host.tree->is_paused()) return false;
            for (auto& p : peers)
                if (p->tree->is_paused()) return false;
            return true;
        }));
    }

    // A member by hand joins again under `name` with `key`; answers it once the host has answered.
    Stranger& rejoin(const String& name, const Variant& key, int64_t protocol = Session::PROTOCOL) {
        Stranger& s = caller();
        EXPECT_EQ(
            s.api.rpc_id(Session::HOST_PEER, StringName("_register"), registration(name, key, protocol)), OK);
        EXPECT_TRUE(run_until(
            [&] { return !s.heard_of("_begin").empty() || !s.heard_of("_told_to_leave").empty(); }));
        return s;
    }
    static bool refused(const Stranger& s) {
        const std::vector<Array> told = s.heard_of("_told_to_leave");
        return s.heard_of("_begin").empty() && told.size() == 1 && told[0][0].to_string() == Session::NO_SEAT;
    }

    // The host's character of a roster key, and the record of a member.
    static Player* actor(const Peer& host, int64_t key) {
        for (const auto& [k, ref] : host.session->actors)
            if (k == key) return ref.get();
        return nullptr;
    }
    static Dictionary member(const Peer& host, int64_t key) {
        return host.session->roster.get(Variant(key), Variant(Dictionary())).to_dictionary();
    }
    static std::vector<int64_t> keys(const Peer& host) {
        std::vector<int64_t> out;
        for (const Variant& key : host.session->roster.keys()) out.push_back(key.to_int());
        return out;
    }
    // The connection to a guest breaks on the host's side, as a cable pulled out would.
    static void cut(Peer& host, int64_t peer) {
        host.session->multiplayer().get_multiplayer_peer()->disconnect_peer(peer, true);
    }

    static Survival* survival(const Peer& host) {
        Node* world = host.session->world.get();
        return world ? world->get_node_as<Survival>("Survival") : nullptr;
    }
    static GraveCross* cross_of(const Peer& peer, int64_t fallen) {
        Node* world = peer.session->world.get();
        Node* entities = world ? world->get_node_or_null("Entities") : nullptr;
        if (!entities) return nullptr;
        for (Node* child : entities->get_children())
            if (auto* cross = object_cast<GraveCross>(child); cross && cross->fallen_id == fallen)
                return cross;
        return nullptr;
    }
};
