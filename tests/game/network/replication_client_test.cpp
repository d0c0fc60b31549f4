#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/building/structure.h"
#include "game/items/items.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/props/resource_pile.h"
#include "game/ui/game_menu.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "tests/support/signal_recorder.h"
#include "tests/game/network/replication_client_fixture.h"

TEST_F(ReplicationClientState, AnInitialUpdateRemovesWhatTheHostLacksAndCreatesWhatTheGuestLacks) {
    const String gone = pile_id();
    ASSERT_FALSE(gone.empty());
    ObjectRef<Node> felled(replication->tracked(gone));
    Dictionary spawns = everything_but(gone);
    auto pile = [](Variant resource, Variant amount, Variant title) {
        Dictionary state;
        if (resource.get_type() != Variant::NIL) state.set("resource", resource);
        if (amount.get_type() != Variant::NIL) state.set("amount", amount);
        if (title.get_type() != Variant::NIL) state.set("title", title);
        Dictionary record = still(Vector2(300, 40));
        record.set("state", state);
        record.set("factory", int64_t(4));
        return record;
    };
    spawns.set("d1", pile(Variant(Items::STONE), Variant(int64_t(3)), Variant(String("crushed stone"))));
    spawns.set("d2", pile(Variant(Items::BONE), Variant(int64_t(2)), Variant()));
    Dictionary trap = still(Vector2(80, 80));
    trap.set("state", Dictionary{{"@blueprint", StringName("trap")}, {"facing", int64_t(1)}});
    spawns.set("d3", trap);
    Dictionary unknown = still(Vector2(1, 1));
    unknown.set("factory", int64_t(99));
    spawns.set("d4", unknown);
    update(10.0, spawns, Dictionary(), Array(), true);

    EXPECT_TRUE(replication->is_synced());
    EXPECT_EQ(replication->tracked(gone), nullptr);
    EXPECT_EQ(felled.get(), nullptr);  // freed
    auto* rubble = dynamic_cast<ResourcePile*>(replication->tracked("d1"));
    ASSERT_NE(rubble, nullptr);
    EXPECT_EQ(rubble->title, "crushed stone");
    EXPECT_EQ(rubble->amount, 3);
    EXPECT_EQ(rubble->get_position(), Vector2(300, 40));
    auto* plain = dynamic_cast<ResourcePile*>(replication->tracked("d2"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->resource, Items::BONE);
    EXPECT_EQ(plain->amount, 2);
    auto* built = dynamic_cast<Structure*>(replication->tracked("d3"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->get_blueprint_id(), StringName("trap"));
    EXPECT_EQ(built->facing, 1);
    EXPECT_EQ(replication->tracked("d4"), nullptr);
    // A copy runs none of its own rules: its steps stay off unless its kind presents itself.
    EXPECT_FALSE(built->is_physics_processing());
}

TEST_F(ReplicationClientState, TheWavesCountAndTheClocksNightAreAnnouncedAsTheyArrive) {
    update(10.0, everything_but(String()), Dictionary(), Array(), true);
    auto* wave = object_cast<NightmareWave>(replication->tracked("NightmareWave"));
    auto* clock = object_cast<Survival>(replication->tracked("Survival"));
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(clock, nullptr);
    SignalRecorder heard;
    heard.watch(wave->remaining_changed, "remaining_changed");
    heard.watch(clock->clock_changed, "clock_changed");
    update(10.1, Dictionary(),
           Dictionary{{"NightmareWave", Dictionary{{"remaining", int64_t(5)}}},
                      {"Survival", Dictionary{{"night", int64_t(3)}}}});
    EXPECT_EQ(wave->remaining, 5);
    EXPECT_EQ(clock->night, 3);
    EXPECT_EQ(heard.count("remaining_changed"), 1u);
    EXPECT_EQ(heard.count("clock_changed"), 1u);
}

TEST_F(ReplicationClientState, TheOwnCharactersSelectionAndFallFollowTheirRules) {
    update(1.0, everything_but(""), Dictionary(), Array(), true);
    own->select_slot(2);
    const String me = own->get_meta("net_id").to_string();
    update(1.1, Dictionary(), Dictionary{{me, Dictionary{{"selected_slot", int64_t(4)}}}});
    EXPECT_EQ(own->selected_slot, 2);  // its own choice is younger than a second
    wait_ms(1100);
    update(1.2, Dictionary(), Dictionary{{me, Dictionary{{"selected_slot", int64_t(4)}}}});
    EXPECT_EQ(own->selected_slot, 4);

    int fell = 0;
    own->died.connect([&] { ++fell; });
    update(1.3, Dictionary(), Dictionary{{me, Dictionary{{"dead", true}}}});
    EXPECT_TRUE(own->dead);
    EXPECT_EQ(fell, 1);
    update(1.4, Dictionary(), Dictionary{{me, Dictionary{{"dead", false}}}});
    EXPECT_FALSE(own->dead);
    EXPECT_TRUE(own->is_visible());

    // No removal frees this machine's own character.
    update(1.5, Dictionary(), Dictionary(), Array{me});
    EXPECT_FALSE(own->is_queued_for_deletion());
}

TEST_F(ReplicationClientState, OnlyTheFirstEndShowsTheEndPage) {
    update(1.0, everything_but(""), Dictionary(), Array(), true);
    auto* menu = guest->session->world->get_node_as<GameMenu>("GameMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(host->api.rpc_id(id, StringName("_end"), Array{false, String("The fire went out.")}), OK);
    frames(2);
    EXPECT_EQ(menu->get_end_reason()->get_text(), "The fire went out.");
    EXPECT_EQ(host->api.rpc_id(id, StringName("_end"), Array{true, String("Aubrel.")}), OK);
    frames(2);
    EXPECT_EQ(menu->get_end_reason()->get_text(), "The fire went out.");
}

TEST_F(ReplicationClientMotion, RecordsBeforeTheFirstInitialUpdateAndStaleOnesAreDropped) {
    const String pile = pile_id();
    motion(1.0, Dictionary{{pile, record_at(Vector2(5, 5))}});
    frames(2);
    EXPECT_EQ(replication->buffered(pile), 0u);
    update(1.0, everything_but(""), Dictionary(), Array(), true);
    EXPECT_EQ(replication->buffered(pile), 1u);  // the spawn's own record
    motion(1.05, Dictionary{{pile, record_at(Vector2(5, 5))}});
    motion(1.05, Dictionary{{pile, record_at(Vector2(6, 6))}});
    frames(1);
    EXPECT_EQ(replication->buffered(pile), 2u);
    // Ten more within the shown delay, so none is passed yet: the ninth and later push out the oldest.
    for (int i = 1; i <= 10; ++i) motion(1.05 + 0.005 * i, Dictionary{{pile, record_at(Vector2(float(i), 5))}});
    frames(1);
    EXPECT_EQ(replication->buffered(pile), Replication::BUFFER);  // the oldest ones pushed out
}

TEST_F(ReplicationClientMotion, SteadyRecordsAreShownATenthOfASecondBehindAndFarStepsJump) {
    const String pile = pile_id();
    auto* body = dynamic_cast<Node2D*>(replication->tracked(pile));
    ASSERT_NE(body, nullptr);
    double t = 100.0;
    update(t, everything_but(""), Dictionary(), Array(), true);
    // A record every 50 ms, moving 10 px each: 200 px a second along x.
    float x = 0.0f;
    for (int i = 0; i < 40; ++i) {
        t += 0.05;
        x += 10.0f;
        motion(t, Dictionary{{pile, record_at(Vector2(x, 0))}});
        frames(i == 39 ? 1 : 3);
    }
    // Just as the newest record has arrived, what is shown is about 100 ms older.
    const double behind = (x - body->get_position().x) / 200.0;
    EXPECT_NEAR(behind, Replication::INTERPOLATION_DELAY, 0.03);
    EXPECT_LE(replication->jitter(), Replication::MAX_JITTER);
    // A step of 200 px is never slid: the copy holds, then stands at the far record.
    const float before = body->get_position().x;
    t += 0.05;
    motion(t, Dictionary{{pile, record_at(Vector2(x + 200.0f, 0))}});
    frames(1);
    EXPECT_LE(std::abs(body->get_position().x - before), 12.0f);
    frames(12);
    EXPECT_FLOAT_EQ(body->get_position().x, x + 200.0f);
}

TEST_F(ReplicationClientMotion, TheOwnCharacterEasesTowardTheHostsPlaceAndJumpsForANewTeleport) {
    update(1.0, everything_but(""), Dictionary(), Array(), true);
    const String me = own->get_meta("net_id").to_string();
    frames(10);
    const Vector2 start = own->get_global_position();
    auto own_record = [](Vector2 at, double ack) {
        return Array{at, Array(), Dictionary(), Array{int64_t(0), int64_t(0), Vector2(1, 0), ack}};
    };
    // No playback yet: the host's place says nothing of the prediction.
    motion(1.05, Dictionary{{me, own_record(start + Vector2(40, 0), -1.0)}});
    frames(3);
    EXPECT_EQ(own->get_global_position(), start);
    // The host had the character 40 px further at a tick the guest remembers: it eases there.
    motion(1.1, Dictionary{{me, own_record(start + Vector2(40, 0), double(own->sequence() - 2))}});
    frames(2);  // heard in one frame, the first step of the correction taken on the next frame's tick
    EXPECT_GT(own->get_global_position().x, start.x);
    EXPECT_LT(own->get_global_position().x, start.x + 40.0f);
    frames(60);
    EXPECT_NEAR(own->get_global_position().x, start.x + 40.0f, 1e-3);

    // A teleport's new counter places it; the same counter in a later update does not again.
    update(1.2, Dictionary(), Dictionary{{me, Dictionary{{"net_teleport", Array{int64_t(1), Vector2(400, 300)}}}}});
    EXPECT_EQ(own->get_global_position(), Vector2(400, 300));
    own->set_global_position(Vector2(410, 300));
    update(1.3, Dictionary(), Dictionary{{me, Dictionary{{"net_teleport", Array{int64_t(1), Vector2(400, 300)}}}}});
    EXPECT_EQ(own->get_global_position(), Vector2(410, 300));
}

// A pile the guest tracks, walked along x at 200 px a second by records every 50 ms of host time, each
// heard on the frame after it was sent.
class ReplicationClientClock : public ReplicationClientFixture {
protected:
    static constexpr double FRAME = FRAME_USEC / 1e6;
    // Two frames after the newest record was heard, the steady clock shows it this far behind.
    static constexpr double STEADY = Replication::INTERPOLATION_DELAY - 2 * FRAME;

    void SetUp() override {
        ReplicationClientFixture::SetUp();
        pile = pile_id();
        body = dynamic_cast<Node2D*>(replication->tracked(pile));
        ASSERT_NE(body, nullptr);
        update(t, everything_but(""), Dictionary(), Array(), true);
    }
    // Records one by one, each followed by the frames of the next 50 ms.
    void walk(int records, int frames_each = 3) {
        for (int i = 0; i < records; ++i) {
            t += 0.05;
            x += 10.0f;
            motion(t, Dictionary{{pile, record_at(Vector2(x, 0))}});
            frames(frames_each);
        }
    }
    // How far the shown place is behind the newest record, in seconds of its walk.
    double behind() const { return (x - body->get_position().x) / 200.0; }

    String pile;
    Node2D* body = nullptr;
    double t = 100.0;
    float x = 0.0f;
};

TEST_F(ReplicationClientClock, LateRecordsWidenTheDelayByNoMoreThanTheJitterCap) {
    walk(40);
    EXPECT_NEAR(behind(), STEADY, 0.02);
    // Every so often a message comes 0.3 s late: the jitter measures it, but the delay grows by 0.15 s only.
    for (int i = 0; i < 8; ++i) {
        motion(t - 0.3, Dictionary{{pile, record_at(Vector2(x - 60.0f, 0))}});
        walk(8);
    }
    EXPECT_GT(replication->jitter(), Replication::MAX_JITTER + 0.1);
    EXPECT_LE(replication->jitter(), 0.3 + 4 * FRAME);
    EXPECT_NEAR(behind(), STEADY + Replication::MAX_JITTER, 0.02);
    // Once the late ones stop, the jitter fades by 0.02 s a second.
    const double jitter = replication->jitter();
    walk(20);
    EXPECT_NEAR(replication->jitter(), jitter - 20 * 3 * FRAME * Replication::JITTER_DRIFT, 1e-3);
}

TEST_F(ReplicationClientClock, AStepOfTheHostsClockBeyondAQuarterSecondJumpsAndASmallerOneBendsTheRate) {
    walk(40);
    struct Row {
        const char* what;
        double step;
        bool jumps;
    };
    const Row rows[] = {{"0.3 s", 0.3, true}, {"0.2 s", 0.2, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The host's time leaps ahead between two records, as after a hitch of its own.
        t += r.step;
        walk(1, 0);
        const double before = replication->render_time();
        frames(2);
        const double advanced = replication->render_time() - before;
        if (r.jumps) {
            // No bend of the rate covers that much in two frames: the shown time leapt to its target.
            EXPECT_GT(advanced, r.step);
            EXPECT_LT(advanced, r.step + 2 * FRAME + 0.01);
        } else {
            EXPECT_GT(advanced, 2 * FRAME * (1.0 + Replication::RATE_BEND / 2));
            EXPECT_LE(advanced, 2 * FRAME * (1.0 + Replication::RATE_BEND) + 1e-9);
        }
        frames(1);
        walk(60);
        EXPECT_NEAR(behind(), STEADY, 0.02);
    }
}

TEST_F(ReplicationClientClock, ACopyRunsOnFiftyMillisecondsPastItsLastRecordAndThenStandsAtIt) {
    walk(40);
    // The records stop: the pile goes on at its last speed for at most 50 ms of the shown time beyond
    // the last record, then stands at that record and is no longer played.
    float furthest = body->get_position().x;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        furthest = std::max(furthest, body->get_position().x);
    }
    EXPECT_GT(furthest, x + 3.0f);
    EXPECT_LE(furthest, x + 200.0f * static_cast<float>(Replication::EXTRAPOLATION) + 0.5f);
    EXPECT_FLOAT_EQ(body->get_position().x, x);
    EXPECT_FALSE(replication->is_active(pile));
}

TEST_F(ReplicationClientHostile, ValuesOfTheWrongShapeAreSkippedAndTheRestApplies) {
    update(1.0, everything_but(""), Dictionary(), Array(), true);
    const String pile = pile_id();
    auto* target = dynamic_cast<ResourcePile*>(replication->tracked(pile));
    ASSERT_NE(target, nullptr);
    const int64_t amount = target->amount;
    const Color tint = target->get_modulate();
    const String me = own->get_meta("net_id").to_string();
    struct Row {
        const char* what;
        String net_id;
        Dictionary change;
    };
    const Row rows[] = {
        {"an amount as a real", pile, Dictionary{{"amount", 3.0}}},
        {"a field the kind lacks", pile, Dictionary{{"lit", int64_t(2)}}},
        {"a NaN colour", pile, Dictionary{{"@modulate", Color(float(NaN), 1, 1, 1)}}},
        {"a slot out of the hotbar", me, Dictionary{{"selected_slot", int64_t(9)}}},
        {"an item nobody knows", me,
         Dictionary{{"@inventory", Array{Dictionary{{"id", StringName("gold")}, {"count", int64_t(1)}}}}}},
        {"a count above the stack", me,
         Dictionary{{"@inventory", Array{Dictionary{{"id", Items::CANDLE}, {"count", int64_t(999)}}}}}},
        {"three backpacks", me, Dictionary{{"@backpacks", int64_t(3)}}},
        {"a negative material", me, Dictionary{{"@materials", Dictionary{{Items::WOOD, int64_t(-4)}}}}},
        {"a material that is not one", me,
         Dictionary{{"@materials", Dictionary{{Items::CANDLE, int64_t(4)}}}}},
    };
    const auto slots = own->inventory->slots;
    const int64_t selected = own->selected_slot;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        update(1.1, Dictionary(), Dictionary{{r.net_id, r.change}});
        EXPECT_EQ(target->amount, amount);
        EXPECT_EQ(target->get_modulate(), tint);
        EXPECT_EQ(own->selected_slot, selected);
        EXPECT_EQ(own->inventory->slots, slots);
        EXPECT_LE(own->inventory->backpacks, 2);
        EXPECT_GE(own->inventory->count(Items::WOOD), 0);
    }
    // Bad messages as a whole: no realm but 0 or 1, no host time but a finite real.
    EXPECT_EQ(host->api.rpc_id(id, StringName("_state_update"),
                               Array{1.2, Dictionary(), Dictionary(), Array(), int64_t(7), false}),
              OK);
    EXPECT_EQ(host->api.rpc_id(id, StringName("_state_update"),
                               Array{NaN, Dictionary(), Dictionary(), Array(), int64_t(1), false}),
              OK);
    EXPECT_EQ(
        host->api.rpc_id(id, StringName("_fx"), Array{StringName("no_such_effect"), String(""), Array()}),
        OK);
    EXPECT_EQ(
        host->api.rpc_id(
            id, StringName("_motion"),
            Array{1.3, Dictionary{{pile, Array{Vector2(float(NaN), 0), Array(), Dictionary(), Variant()}}}}),
        OK);
    frames(3);
    EXPECT_EQ(replication->buffered(pile), 1u);
}

TEST_F(ReplicationClientHostile, PosesOfTheWrongShapeLeaveTheDrawnPartAsItIs) {
    const String pile = pile_id();
    auto* body = dynamic_cast<Node2D*>(replication->tracked(pile));
    ASSERT_NE(body, nullptr);
    auto* shadow = dynamic_cast<Sprite2D*>(body->get_child(0));
    ASSERT_NE(shadow, nullptr);
    const Transform2D placed = shadow->get_transform();
    Dictionary spawns = everything_but("");
    Dictionary record = still(body->get_position());
    record.set("baseline", Dictionary{{"0", Dictionary{{"v", true}, {"f", int64_t(0)}, {"t", placed}}}});
    spawns.set(Variant(pile), record);
    double t = 1.0;
    update(t, spawns, Dictionary(), Array(), true);
    Transform2D broken = placed;
    broken.origin.x = float(NaN);
    struct Row {
        const char* what;
        Dictionary poses;
        bool hidden;  // the good key of the row took
    };
    const Row rows[] = {
        {"a frame past the sheet", Dictionary{{"0", Dictionary{{"v", false}, {"f", int64_t(5)}}}}, true},
        {"a transform that is not finite", Dictionary{{"0", Dictionary{{"v", false}, {"t", broken}}}}, true},
        {"a child that is not there", Dictionary{{"7", Dictionary{{"v", false}}}}, false},
        {"a path past a leaf", Dictionary{{"0/3", Dictionary{{"v", false}}}}, false},
        {"a path that is no path", Dictionary{{"../0", Dictionary{{"v", false}}}}, false},
        {"a visibility that is a number", Dictionary{{"0", Dictionary{{"v", int64_t(0)}}}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        t += 0.2;
        motion(t, Dictionary{{pile, Array{body->get_position(), Array(), r.poses, Variant()}}});
        frames(24);  // shown once the clock, a tenth of a second and more behind, has reached it
        EXPECT_EQ(shadow->is_visible(), !r.hidden);
        EXPECT_EQ(shadow->get_frame(), 0);
        const Transform2D now = shadow->get_transform();
        EXPECT_LT((now.x - placed.x).length() + (now.y - placed.y).length() + (now.origin - placed.origin).length(),
                  1e-4f);
    }
}
