/*
 * Checks what the host's replication sends to a guest: which entities get which ids, when their
 * records are due, how motion is batched and what stays on the host. The tests place nodes in the
 * host's world, call start() and then advance with host_ticks(), so nodes present at start()
 * belong to the initial update and later ones must be picked up by a running host. Results are
 * read from the calls the guest heard. As the tests read it, a `_state_update` holds spawns at
 * index 1, changes at 2, removed ids at 3, the realm at 4 and the initial flag at 5.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <set>

#include "engine/core/variant_codec.h"
#include "engine/net/enet_multiplayer_peer.h"
#include "engine/net/remote_call_packet.h"
#include "engine/scene/sprite2d.h"
#include "game/building/blueprint.h"
#include "game/building/structure.h"
#include "game/items/items.h"
#include "game/props/choppable_tree.h"
#include "game/props/resource_pile.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/survival.h"
#include "tests/game/network/replication_fixture.h"

namespace {

using ReplicationHostIds = ReplicationHostFixture;
using ReplicationHostSchedule = ReplicationHostFixture;
using ReplicationHostWire = ReplicationHostFixture;

// Returns a set, so comparisons with expected ids or field names do not depend on the order in
// which the dictionary was filled.
std::set<String> keys_of(const Dictionary& d) {
    std::set<String> keys;
    for (const Variant& k : d.keys()) keys.insert(k.to_string());
    return keys;
}

// Counts a record as its encoded size plus the length of its id plus 8. For "i60" that adds 3 + 8
// = 11 bytes to the record itself. The batching test sums this over a batch and holds the total
// against BATCH_BYTES.
int64_t estimate(const String& id, const Variant& record) {
    return static_cast<int64_t>(VariantCodec::encoded_size(record) + id.size() + 8);
}

}  // namespace

// Entities present at start() are numbered from i0 in child order, players go by p-ids, and
// entities added to the running host count on from d1.
TEST_F(ReplicationHostIds, PlayersAreSkippedSeatsNameThemAndLaterEntitiesCountOnWithoutReuse) {
    Node2D* stone = add_still(Vector2(50, 0));
    ResourcePile* pile = ResourcePile::of(Items::WOOD, 2);
    entities->add_child(pile);
    // The players stand between the props in the child order, and do not take a number.
    entities->move_child(copy, 2);
    Node* pine = SceneRegistry::instantiate(ChoppableTree::PINE);
    entities->add_child(pine);
    auto* weather = new Node();
    // The name must be set: this node hangs directly under the world and is tracked by its own
    // name, not by a number.
    weather->set_name("Weather");
    world->add_child(weather);
    start();

    // Compared as a vector, so the order counts too: numbered entities first, then the players,
    // then the named node.
    EXPECT_EQ(replication->tracked_ids(), (std::vector<String>{"i0", "i1", "i2", "p1", "p2", "Weather"}));
    EXPECT_EQ(replication->tracked("i0"), stone);
    EXPECT_EQ(replication->tracked("i1"), pile);
    EXPECT_EQ(replication->tracked("i2"), pine);
    EXPECT_EQ(replication->tracked("p2"), copy);
    EXPECT_EQ(pine->get_meta("net_id").to_string(), "i2");
    EXPECT_EQ(own->get_meta("net_id").to_string(), "p1");

    host_ticks(1);
    const std::vector<Array> first = guest->heard_of("_state_update");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0][5].to_bool());
    EXPECT_EQ(keys_of(first[0][1].to_dictionary()),
              (std::set<String>{"i0", "i1", "i2", "p1", "p2", "Weather"}));
    const Dictionary spawned = first[0][1].to_dictionary();
    EXPECT_EQ(spawned.get("i1").to_dictionary().get("factory").to_int(), 4);
    EXPECT_EQ(spawned.get("i2").to_dictionary().get("factory").to_int(), 0);
    // The still prop has factory -1 and is tracked all the same, because it already stood there at
    // start(). The same kind of prop added to the running host further down gets no id.
    EXPECT_EQ(spawned.get("i0").to_dictionary().get("factory").to_int(), -1);

    ResourcePile* later = ResourcePile::of(Items::STONE, 1);
    entities->add_child(later);
    Structure* trap = Blueprint::find(StringName("trap"))->create(0);
    entities->add_child(trap);
    // The trap and this fence are both structures, but the fence is created as a ghost and must
    // not use up a number.
    Structure* ghost = Blueprint::find(StringName("fence"))->create(1, true);
    entities->add_child(ghost);
    add_still(Vector2(9, 9));  // matches no factory: never tracked
    host_ticks(1);
    EXPECT_EQ(later->get_meta("net_id").to_string(), "d1");
    EXPECT_EQ(trap->get_meta("net_id").to_string(), "d2");
    EXPECT_FALSE(ghost->has_meta("net_id"));
    const Array update = guest->heard_of("_state_update").back();
    EXPECT_FALSE(update[5].to_bool());
    const Dictionary spawns = update[1].to_dictionary();
    EXPECT_EQ(keys_of(spawns), (std::set<String>{"d1", "d2"}));
    // With no factory number to go by (-1), the trap's spawn carries the name of its blueprint in
    // the state.
    const Dictionary trap_state = spawns.get("d2").to_dictionary().get("state").to_dictionary();
    EXPECT_EQ(trap_state.get("@blueprint"), Variant(StringName("trap")));
    EXPECT_EQ(spawns.get("d2").to_dictionary().get("factory").to_int(), -1);

    later->queue_free();
    host_ticks(1);
    EXPECT_EQ(guest->heard_of("_state_update").back()[3], Variant(Array{Variant("d1")}));
    EXPECT_EQ(replication->tracked("d1"), nullptr);
    // The number of the removed pile is not handed out again: after d1 is gone and d2 is taken,
    // this one becomes d3.
    ResourcePile* third = ResourcePile::of(Items::WOOD, 1);
    entities->add_child(third);
    host_ticks(1);
    EXPECT_EQ(third->get_meta("net_id").to_string(), "d3");
    // The ids that stood before the removed one keep their names, and their changes travel under them.
    EXPECT_EQ(replication->tracked_ids(),
              (std::vector<String>{"i0", "i1", "i2", "p1", "p2", "Weather", "d2", "d3"}));
    // A change of one field on one entity must put that entity alone among the changes; unchanged
    // ids are left out of the dictionary.
    pile->amount = 5;
    host_ticks(1);
    EXPECT_EQ(keys_of(guest->heard_of("_state_update").back()[2].to_dictionary()), (std::set<String>{"i1"}));
}

TEST_F(ReplicationHostSchedule, TwoHundredEntitiesAreDueTenATickAndEachWithinTwentyTicks) {
    std::vector<Node2D*> props;
    for (int i = 0; i < 198; ++i) props.push_back(add_still(Vector2(float(i), 10.0f)));
    start();  // 198 props and two players: 200 ids
    // The initial update goes out first, so the moves below count as changes against a state the
    // guest already has.
    host_ticks(1);
    // Each moves without changing its state: only the rolling scan finds it.
    for (Node2D* p : props) p->set_position(p->get_position() + Vector2(0, 5));
    std::set<String> seen;
    for (int t = 0; t < 20; ++t) {
        host_ticks(1);
        // 200 ids spread over 20 ticks make 10 a tick. Since 20 x 10 = 200 and the set also ends
        // at 200, no id came up twice before the others had their turn.
        EXPECT_EQ(replication->last_due().size(), 10u);
        for (const String& id : replication->last_due()) seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    for (size_t i = 0; i < props.size(); ++i) {
        // The props were added in this order and the players take no i-number, so prop i goes by
        // the id "i" followed by i.
        const String id = fmt::format("i{}", i);
        SCOPED_TRACE(id);
        EXPECT_FALSE(motion_of(id).empty());
    }
}

TEST_F(ReplicationHostSchedule, AStillRecordReachesANearGuestOnFourTicksRunningAndAFarOneOnItsFarTicks) {
    copy->set_position(Vector2(0, 0));
    Node2D* near = add_still(Vector2(100, 0));
    Node2D* far = add_still(Vector2(3000, 0));
    start();
    host_ticks(2);
    // Drops what the first two ticks sent, so the counts below start with the move.
    guest->heard.clear();
    near->set_position(Vector2(120, 0));
    far->set_position(Vector2(3020, 0));
    // Busy for one tick, so both are sampled at once; then still.
    near->set_physics_process(true);
    far->set_physics_process(true);
    host_ticks(1);
    near->set_physics_process(false);
    far->set_physics_process(false);
    // With the busy tick this makes 30. The near record goes out on four ticks 0.05 s apart and
    // the far one four times 0.2 s apart, a span of 0.6 s or 12 ticks. The remaining ticks show
    // that both then fall silent.
    host_ticks(29);
    const auto near_sends = motion_of("i0");
    ASSERT_EQ(near_sends.size(), 4u);
    for (size_t i = 1; i < near_sends.size(); ++i)
        EXPECT_NEAR(near_sends[i].first - near_sends[i - 1].first, 0.05, 1e-9);
    const auto far_sends = motion_of("i1");
    ASSERT_EQ(far_sends.size(), 4u);
    for (size_t i = 1; i < far_sends.size(); ++i)
        EXPECT_NEAR(far_sends[i].first - far_sends[i - 1].first, 0.2, 1e-9);
    // Index 0 of a motion record is the position. The repeats carry the final place, so a far
    // guest that misses one still gets the right one from the next.
    for (const auto& [time, record] : far_sends) EXPECT_EQ(record.to_array()[0], Variant(Vector2(3020, 0)));
}

TEST_F(ReplicationHostSchedule, ANewGuestGetsOneInitialUpdateAloneAndARealmChangeAloneSendsAnUpdate) {
    // A prop that moves on every tick, so every tick has motion to send.
    Node2D* mover = add_still(Vector2(10, 10));
    mover->set_physics_process(true);
    start();
    host_ticks(1);
    ASSERT_EQ(guest->heard_of("_state_update").size(), 1u);
    // The mover is already busy on this tick, yet the guest gets no motion beside its initial
    // update.
    EXPECT_TRUE(guest->heard_of("_motion").empty());
    mover->set_position(Vector2(20, 10));
    host_ticks(1);
    mover->set_position(Vector2(30, 10));
    host_ticks(1);
    EXPECT_EQ(guest->heard_of("_state_update").size(), 1u);
    EXPECT_FALSE(guest->heard_of("_motion").empty());

    // Nothing was added or removed, so the change of realm has to cause an update by itself, with
    // empty spawns and removals.
    Services::dimension_manager(host->tree.get())->set_realm(DimensionManager::NIGHTMARE);
    host_ticks(1);
    const std::vector<Array> updates = guest->heard_of("_state_update");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[1][4], Variant(int64_t(1)));
    EXPECT_TRUE(updates[1][1].to_dictionary().empty());
    EXPECT_TRUE(updates[1][3].to_array().empty());
    // Two further ticks in the same realm add no update: the new realm is announced once.
    host_ticks(2);
    EXPECT_EQ(guest->heard_of("_state_update").size(), 2u);
    Services::dimension_manager(host->tree.get())->set_realm(DimensionManager::FOREST);
}

TEST_F(ReplicationHostWire, MotionIsBatchedByTheEstimateAndABigRecordGoesAlone) {
    std::vector<Node2D*> busy;
    for (int i = 0; i < 60; ++i) {
        Node2D* p = add_still(Vector2(float(i), 0));
        p->set_physics_process(true);
        busy.push_back(p);
    }
    // Sixty props came before it, so this one is i60. Its 40 children travel inside its record as
    // visuals and make it too big for a batch.
    Node2D* big = add_still(Vector2(5, 5));
    for (int i = 0; i < 40; ++i) add_still(Vector2(float(i), 1), big);
    start();
    host_ticks(1);
    for (Node2D* p : busy) p->set_position(p->get_position() + Vector2(0, 1));
    // Visuals are sent as differences from the baseline, so the children must change after the
    // first tick; untouched they would add nothing to the record.
    for (Node* child : big->get_children()) {
        static_cast<Node2D*>(child)->set_rotation(0.5);
        static_cast<Node2D*>(child)->set_self_modulate(Color(0.5f, 0.5f, 0.5f, 1.0f));
    }
    // Being busy gets the big prop sampled on this very tick instead of when the rolling scan
    // comes round to it.
    big->set_physics_process(true);
    host_ticks(1);
    const std::vector<Array> batches = guest->heard_of("_motion");
    // One call is the big record's own, so three or more mean that the sixty small ones were split
    // as well.
    ASSERT_GE(batches.size(), 3u);
    bool alone = false;
    for (const Array& call : batches) {
        const Dictionary batch = call[1].to_dictionary();
        int64_t size = 0;
        for (int64_t i = 0; i < batch.size(); ++i)
            size += estimate(batch.key_at(i).to_string(), batch.value_at(i));
        if (batch.has(Variant(String("i60")))) {
            EXPECT_EQ(batch.size(), 1);
            // A record above the limit is still sent, in a call of its own. The size checks below
            // do not apply to it.
            EXPECT_GT(size, Replication::BATCH_BYTES);
            alone = true;
            continue;
        }
        EXPECT_LE(size, Replication::BATCH_BYTES);
        // The limit works on an estimate, so the call is encoded again here to measure its real
        // size.
        PackedByteArray bytes;
        ASSERT_EQ(RemoteCallPacket::encode(Replication::MOTION, call, bytes), OK);
        // The whole call with ENet's own headers fits one datagram.
        EXPECT_LE(bytes.size() + 48, size_t(ENetMultiplayerPeer::MTU));
    }
    EXPECT_TRUE(alone);
}

TEST_F(ReplicationHostWire, PosesTravelAsDifferencesFromTheBaseline) {
    Node2D* prop = add_still(Vector2(5, 5));
    auto* art = new Sprite2D();
    prop->add_child(art);
    auto* inner = new Node2D();
    art->add_child(inner);
    start();
    host_ticks(1);
    const Dictionary spawn = guest->heard_of("_state_update")[0][1].to_dictionary().get("i0").to_dictionary();
    const Dictionary baseline = spawn.get("baseline").to_dictionary();
    // Keys are paths of child indices below the prop: "0" is the sprite and "0/0" the node inside
    // it. The sprite has three more fields than the plain node.
    EXPECT_EQ(keys_of(baseline), (std::set<String>{"0", "0/0"}));
    EXPECT_EQ(keys_of(baseline.get("0").to_dictionary()),
              (std::set<String>{"t", "v", "m", "s", "f", "h", "y"}));
    EXPECT_EQ(keys_of(baseline.get("0/0").to_dictionary()), (std::set<String>{"t", "v", "m", "s"}));
    // Index 2 of a motion record holds the visual differences, and at spawn nothing differs from
    // the baseline yet.
    EXPECT_TRUE(spawn.get("motion").to_array()[2].to_dictionary().empty());

    art->set_flip_h(true);
    inner->hide();
    prop->set_physics_process(true);
    host_ticks(1);
    const auto sends = motion_of("i0");
    ASSERT_FALSE(sends.empty());
    const Dictionary visuals = sends.back().second.to_array()[2].to_dictionary();
    // Two changes give two entries with one field each: `h` for the flipped sprite and `v` for the
    // hidden node. Fields still equal to the baseline are left out.
    EXPECT_EQ(visuals, (Dictionary{{"0", Dictionary{{"h", true}}}, {"0/0", Dictionary{{"v", false}}}}));
}

TEST_F(ReplicationHostWire, TheHostsFocusHighlightNeverReachesTheGuest) {
    ResourcePile* pile = ResourcePile::of(Items::WOOD, 3);
    entities->add_child(pile);
    const Variant plain(Color(1.0f, 1.0f, 1.0f, 1.0f));
    start();
    host_ticks(1);
    own->focus = pile;
    pile->set_focused(true);
    // Makes sure that the focus really tints the pile on the host; otherwise the checks below
    // would pass without proving anything.
    ASSERT_NE(Variant(pile->get_modulate()), plain);
    host_ticks(4);
    EXPECT_NE(Variant(pile->get_modulate()), plain);  // still shown on the host
    for (const Array& update : guest->heard_of("_state_update")) {
        const Dictionary spawns = update[1].to_dictionary();
        if (spawns.has(Variant(String("i0")))) {
            const Dictionary spawn = spawns.get("i0").to_dictionary();
            EXPECT_EQ(spawn.get("state").to_dictionary().get("@modulate"), plain);
        }
        // The tint must not slip out as a later change either, so the pile may not appear among
        // the changes of any update.
        EXPECT_FALSE(update[2].to_dictionary().has(Variant(String("i0"))));
    }
}

TEST_F(ReplicationHostWire, EffectsNameTheirTrackedHostAndReachOnlyNearGuests) {
    ResourcePile* pile = ResourcePile::of(Items::WOOD, 3);
    entities->add_child(pile);
    auto* chip = new Node2D();
    pile->add_child(chip);
    copy->set_position(Vector2(0, 0));
    host->session->playing = true;
    start();
    host_ticks(1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* what;
        Vector2 at;
        size_t heard;
    };
    // The guest's character stands at the origin, so x is the distance. 300 px is heard and 1600
    // px is not; a NaN place has no distance to rule it out and is sent.
    const Row rows[] = {
        {"near", Vector2(300, 0), 1},
        {"1600 px away", Vector2(1600, 0), 0},
        {"at no finite place", Vector2(static_cast<float>(nan), 0), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        guest->heard.clear();
        // The effect is raised on the chip, which has no id of its own. The call must name the
        // tracked pile that holds it, i0.
        host->session->mirror(StringName("sparks"), chip, r.at, Array{r.at, 2.0, Vector2(1, 0)});
        // Just the clock and the guest's poll move here, so the effect is heard without a further
        // host tick.
        Clock::advance_manual(FRAME_USEC);
        guest->api.poll();
        const std::vector<Array> fx = guest->heard_of("_fx");
        ASSERT_EQ(fx.size(), r.heard);
        if (!fx.empty()) {
            EXPECT_EQ(fx[0][0], Variant(StringName("sparks")));
            EXPECT_EQ(fx[0][1], Variant(String("i0")));
        }
    }
    host->session->playing = false;
}

TEST_F(ReplicationHostWire, TheClocksEndGoesToTheLoadedGuest) {
    auto* survival = new Survival();
    survival->set_name("Survival");
    world->add_child(survival);
    start();
    host_ticks(1);
    // The signal is raised by hand; its two arguments must reach the guest as `_end`, unchanged
    // and in the same order.
    survival->ended.emit(false, String("The fire went out."));
    Clock::advance_manual(FRAME_USEC);
    guest->api.poll();
    const std::vector<Array> ends = guest->heard_of("_end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0], (Array{false, String("The fire went out.")}));
}
