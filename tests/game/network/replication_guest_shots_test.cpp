// What players and their devices shoot and set down exists on the host alone, which runs its rules; a
// guest must see each one where the host has it, moving as it moves, and lose it when the host's goes,
// while its own copy hurts nothing, lands on nothing and fires nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/scene/node2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/spike_bomb.h"
#include "game/actors/turret_shot.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"
#include "tests/game/network/replication_client_fixture.h"

namespace {

float distance_to_segment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float length_squared = ab.length_squared();
    const float t = length_squared > 0.0f ? std::clamp((p - a).dot(ab) / length_squared, 0.0f, 1.0f) : 0.0f;
    return p.distance_to(a + ab * t);
}

// A host (Wren, ranger) and a guest (Ash, cleric), each with the whole world, in a run that has begun,
// the guest holding the host's first whole state.
class GuestShots : public CoopTest {
protected:
    // In the camp's clearing, west of the players, where a shot flies clear of the forest.
    static constexpr Vector2 OPEN{160.0f, 170.0f};
    static constexpr Vector2 WEST{-1.0f, 0.0f};

    void SetUp() override {
        CoopTest::SetUp();
        host = &add_peer("Wren", StringName("ranger"));
        guest = &add_peer("Ash", StringName("cleric"));
        ASSERT_EQ(host->session->host(0), OK);
        join(*guest);
        guest->session->set_ready(true);
        ASSERT_TRUE(run_until([&] { return host->session->can_start(); }, 1000));
        host->session->start();
        ASSERT_TRUE(run_until(
            [&] {
                return replication(*host) && replication(*host)->synced_guests() == 1 &&
                       replication(*guest) && replication(*guest)->is_synced();
            },
            2000));
        thrower = host->session->actors[0].second.get();
        ASSERT_NE(thrower, nullptr);
    }

    static Replication* replication(Peer& peer) {
        return peer.session->world ? peer.session->world->get_node_as<Replication>("Replication") : nullptr;
    }
    static Node* entities(Peer& peer) { return peer.session->world->get_node_or_null("Entities"); }

    // The guest's copy of an object of the host's, once the host has given it an id.
    Node2D* copy_of(const Node* on_host) const {
        if (!on_host || !on_host->has_meta(Replication::NET_ID)) return nullptr;
        return dynamic_cast<Node2D*>(
            replication(*guest)->tracked(on_host->get_meta(Replication::NET_ID).to_string()));
    }

    Peer* host = nullptr;
    Peer* guest = nullptr;
    Player* thrower = nullptr;
};

}  // namespace

TEST_F(GuestShots, ShotsAndTheBombAppearOnTheGuestAlongTheHostsPathAndGoWithTheHosts) {
    struct Row {
        const char* what;
        std::function<Node2D*()> make;
    };
    auto shot = [this](Projectile* p) {
        p->set_position(OPEN);
        p->set_direction(WEST);
        p->credit = thrower;
        return p;
    };
    const Row rows[] = {
        {"a ranger's arrow", [&] { return shot(new RangerArrow()); }},
        {"holy fire", [&] { return shot(new HolyFireBolt()); }},
        {"a holy wave", [&] { return shot(new HolyWave()); }},
        {"a turret shot", [&] { return shot(new TurretShot()); }},
        {"a spike bomb",
         [&] {
             auto* bomb = new SpikeBomb();
             bomb->set_position(OPEN);
             bomb->set_target(OPEN + WEST * 180.0f);
             bomb->credit = thrower;
             return bomb;
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Node2D* made = r.make();
        const bool is_bomb = dynamic_cast<SpikeBomb*>(made) != nullptr;
        const StringName kind = made->get_class();
        ObjectRef<Node2D> original(made);
        entities(*host)->add_child(made);
        std::vector<Vector2> path{made->get_global_position()};
        ASSERT_TRUE(run_until(
            [&] {
                if (Node2D* o = original.get()) path.push_back(o->get_global_position());
                return copy_of(original.get()) != nullptr;
            },
            30));
        ObjectRef<Node2D> copy(copy_of(original.get()));
        EXPECT_EQ(copy.get()->get_class(), kind);
        EXPECT_FALSE(copy.get()->is_physics_processing());
        const Vector2 first = copy.get()->get_global_position();
        float off_path = 0.0f;
        float travelled = 0.0f;
        double most_elapsed = 0.0;
        int frames_alive = 0;
        while (original.get() && frames_alive < 120) {
            frame();
            ++frames_alive;
            if (Node2D* o = original.get()) path.push_back(o->get_global_position());
            Node2D* c = copy.get();
            if (!c) continue;
            // Behind the host by the interpolation's delay, but on the stretch it has flown.
            const Vector2 at = c->get_global_position();
            const size_t back = std::min<size_t>(path.size() - 1, 24);
            off_path = std::max(off_path, distance_to_segment(at, path[path.size() - 1 - back], path.back()));
            travelled = std::max(travelled, at.distance_to(first));
            if (auto* bomb = dynamic_cast<SpikeBomb*>(c))
                most_elapsed = std::max(most_elapsed, bomb->get_elapsed());
        }
        ASSERT_EQ(original.get(), nullptr) << "it should have flown out or burst";
        EXPECT_GT(frames_alive, 15) << "it should fly clear of anything for a while";
        EXPECT_TRUE(run_until([&] { return copy.get() == nullptr; }, 30))
            << "the guest's copy outlives the host's";
        EXPECT_LT(off_path, 2.0f);
        EXPECT_GT(travelled, 100.0f);
        if (!is_bomb) continue;
        // Its lob and its blinking are drawn from the host's time.
        EXPECT_GT(most_elapsed, SpikeBomb::FLIGHT);
    }
}

TEST_F(GuestShots, APlacedTurretStandsOnTheGuestAsTheHostTurnedItAndItsShotsFlyThereToo) {
    auto* creature = new NightmareSpider();
    creature->set_position(OPEN + WEST * 200.0f);
    creature->destination = creature->get_position();
    entities(*host)->add_child(creature);
    auto* turret = new EngineerTurret();
    turret->owner_player = thrower;
    turret->set_bearing(WEST.angle());
    turret->set_position(OPEN);
    entities(*host)->add_child(turret);
    ObjectRef<EngineerTurret> original(turret);

    ASSERT_TRUE(run_until([&] { return copy_of(turret) != nullptr; }, 30));
    ObjectRef<EngineerTurret> copy(dynamic_cast<EngineerTurret*>(copy_of(turret)));
    ASSERT_NE(copy.get(), nullptr);
    bool shot_seen = false;
    ASSERT_TRUE(run_until(
        [&] {
            for (const String& id : replication(*guest)->tracked_ids())
                shot_seen = shot_seen || dynamic_cast<TurretShot*>(replication(*guest)->tracked(id));
            return shot_seen;
        },
        120))
        << "the host's turret fires at the creature in its lane, and the guest sees the shot";
    EXPECT_EQ(copy.get()->get_global_position(), OPEN);
    EXPECT_NEAR(copy.get()->get_bearing(), WEST.angle(), 1e-5);
    // Its picture points the host's way (a turn may arrive a whole turn apart).
    const Vector2 pointing = Vector2::from_angle(copy.get()->get_sprite()->get_rotation());
    EXPECT_LT(pointing.distance_to(Vector2::from_angle(turret->get_sprite()->get_rotation())), 1e-4f);
    EXPECT_FALSE(copy.get()->is_physics_processing());

    turret->queue_free();
    EXPECT_TRUE(run_until([&] { return copy.get() == nullptr; }, 30));
}

// The host here is a stranger sending the copies by hand, so nothing a copy does is put right by a
// later update: a shot laid over a creature, a bomb past its fuse, a turret with a creature in its lane.
TEST_F(ReplicationClientState, ACopiedShotBombOrTurretHurtsNothingAndMovesOnlyAsTheHostSays) {
    const Vector2 at(420.0f, 60.0f);
    auto record = [](int64_t factory, const Dictionary& state, const Array& motion) {
        return Dictionary{
            {"state", state}, {"baseline", Dictionary()}, {"motion", motion}, {"factory", factory}};
    };
    const Dictionary creature_state{{"breed", int64_t(NightmareSpider::WEAVER)},
                                    {"variant", int64_t(NightmareSpider::NORMAL)},
                                    {"max_health", int64_t(100)},
                                    {"health", int64_t(100)}};
    const Dictionary hard{{"damage", int64_t(500)}};
    // A shot's hurtbox height over the creature's feet, so it lies right on it.
    const Vector2 on_it = at + Vector2(0.0f, -31.0f);
    struct Spawn {
        const char* id;
        Dictionary record;
    };
    const Spawn spawns[] = {
        {"d1", record(7, creature_state, Array{at, Array(), Dictionary(), Variant()})},
        {"d2", record(9, hard, Array{on_it - Vector2(6.0f, 0.0f), Array(), Dictionary(), Variant()})},
        {"d3", record(16, hard, Array{on_it, Array(), Dictionary(), Variant()})},
        {"d4", record(17, hard, Array{on_it, Array(), Dictionary(), Variant()})},
        {"d5", record(11, hard, Array{on_it, Array(), Dictionary(), Variant()})},
        {"d6", record(15, hard, Array{at, Array{at, 0.84}, Dictionary(), Variant()})},
        {"d7", record(10, Dictionary(),
                      Array{at + Vector2(100.0f, 0.0f), Array{Math::PI, 0.0}, Dictionary(), Variant()})},
    };
    Dictionary everything = everything_but(String());
    for (const Spawn& s : spawns) everything.set(Variant(String(s.id)), s.record);
    Node* entities = guest->session->world->get_node_or_null("Entities");
    const size_t before = entities->get_child_count();
    update(5.0, everything, Dictionary(), Array(), true);
    ASSERT_EQ(entities->get_child_count(), before + std::size(spawns));
    std::vector<ObjectRef<Node2D>> copies;
    for (const Spawn& s : spawns) {
        auto* copy = dynamic_cast<Node2D*>(replication->tracked(s.id));
        ASSERT_NE(copy, nullptr) << s.id;
        copies.emplace_back(copy);
    }
    auto* creature = object_cast<NightmareSpider>(copies[0].get());
    ASSERT_NE(creature, nullptr);
    EXPECT_NE(object_cast<RangerArrow>(copies[1].get()), nullptr);
    EXPECT_NE(object_cast<HolyFireBolt>(copies[2].get()), nullptr);
    EXPECT_NE(object_cast<HolyWave>(copies[3].get()), nullptr);
    EXPECT_NE(object_cast<TurretShot>(copies[4].get()), nullptr);
    auto* bomb = object_cast<SpikeBomb>(copies[5].get());
    ASSERT_NE(bomb, nullptr);
    auto* turret = object_cast<EngineerTurret>(copies[6].get());
    ASSERT_NE(turret, nullptr);
    EXPECT_NEAR(turret->get_bearing(), Math::PI, 1e-6);

    std::vector<Vector2> placed;
    for (const auto& c : copies) placed.push_back(c.get()->get_global_position());
    frames(60);
    EXPECT_EQ(creature->get_health(), 100);
    EXPECT_FALSE(creature->dead);
    EXPECT_NEAR(bomb->get_elapsed(), 0.84, 1e-9) << "its fuse burns on the host alone";
    // No shot landed or flew, no bomb burst and no turret fired: nothing came or went under Entities.
    EXPECT_EQ(entities->get_child_count(), before + std::size(spawns));
    for (size_t i = 1; i < copies.size(); ++i) {
        SCOPED_TRACE(spawns[i].id);
        ASSERT_NE(copies[i].get(), nullptr);
        EXPECT_FALSE(copies[i].get()->is_queued_for_deletion());
        EXPECT_EQ(copies[i].get()->get_global_position(), placed[i]);
    }

    Array removed;
    for (const Spawn& s : spawns) removed.push_back(String(s.id));
    update(5.5, Dictionary(), Dictionary(), removed);
    for (const auto& c : copies) EXPECT_EQ(c.get(), nullptr);
    EXPECT_EQ(entities->get_child_count(), before);
}
