#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/building/inventory.h"
#include "game/fx/pulse_ring.h"
#include "game/items/items.h"
#include "game/props/choppable_tree.h"
#include "tests/game/network/replication_client_fixture.h"

namespace {

class ReplicationClientEffects : public ReplicationClientFixture {
protected:
    void SetUp() override {
        ReplicationClientFixture::SetUp();
        update(1.0, everything_but(""), Dictionary(), Array(), true);
        entities = guest->session->world->get_node_or_null("Entities");
        ASSERT_NE(entities, nullptr);
    }
    // Sends one effect and answers what it added under `under` in the next frames.
    std::vector<Node*> play(const char* kind, const String& host_ref, const Array& args, Node* under) {
        const int before = under->get_child_count();
        EXPECT_EQ(host->api.rpc_id(id, StringName("_fx"), Array{StringName(kind), host_ref, args}), OK);
        frames(2);
        std::vector<Node*> made;
        for (int i = before; i < under->get_child_count(); ++i) made.push_back(under->get_child(i));
        return made;
    }
    ChoppableTree* standing_tree() const {
        for (const String& net_id : replication->tracked_ids())
            if (auto* tree = dynamic_cast<ChoppableTree*>(replication->tracked(net_id)))
                if (!tree->felled) return tree;
        return nullptr;
    }

    Node* entities = nullptr;
};

using ReplicationClientPack = ReplicationClientFixture;

}  // namespace

TEST_F(ReplicationClientEffects, EachKindReachesItsKitWithItsArgumentsInOrder) {
    // Under no tracked host, the effect plays under Entities, as after its host vanished.
    std::vector<Node*> made = play("pulse", String(""), Array{Vector2(30, 40), 55.0, Color(1, 0, 0)}, entities);
    ASSERT_EQ(made.size(), 1u);
    auto* ring = dynamic_cast<PulseRing*>(made[0]);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->get_position(), Vector2(30, 40));
    EXPECT_FLOAT_EQ(ring->radius, 55.0f);
    EXPECT_EQ(ring->color, Color(1, 0, 0));

    made = play("float_text", String("i999999"), Array{Vector2(5, 6), String("12"), Color(1, 1, 0), 20, 30.0},
                entities);
    ASSERT_EQ(made.size(), 1u);
    auto* text = dynamic_cast<Label*>(made[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->get_text(), "12");

    // A tracked host takes the effect itself.
    const String pile = pile_id();
    Node* pile_node = replication->tracked(pile);
    EXPECT_EQ(play("pulse", pile, Array{Vector2(0, 0), 20.0, Color(0, 1, 0)}, pile_node).size(), 1u);

    // Motes fly to the character whose net id the host named; none for an id this guest lacks.
    const String me = own->get_meta("net_id").to_string();
    made = play("motes", String(""), Array{Vector2(500, 500), me, int64_t(4)}, entities);
    EXPECT_EQ(made.size(), 4u);
    for (Node* mote : made) EXPECT_NE(dynamic_cast<Sprite2D*>(mote), nullptr);
    EXPECT_TRUE(play("motes", String(""), Array{Vector2(500, 500), String("p9"), int64_t(4)}, entities).empty());

    // A tree the host felled falls here too; "fell" under anything else does nothing.
    ChoppableTree* tree = standing_tree();
    ASSERT_NE(tree, nullptr);
    const String tree_id = tree->get_meta("net_id").to_string();
    ObjectRef<ChoppableTree> toppled(tree);
    play("fell", tree_id, Array{-1.0}, entities);
    // It falls at once and is gone in a moment, its logs left to the host's word.
    EXPECT_TRUE(!toppled.get() || toppled.get()->felled);
    EXPECT_TRUE(play("fell", pile, Array{1.0}, entities).empty());

    // A kind the guest does not know is ignored, as is a list of the wrong shape.
    EXPECT_TRUE(play("quake", String(""), Array{Vector2(1, 1)}, entities).empty());
    EXPECT_TRUE(play("pulse", String(""), Array{String("here"), 55.0, Color(1, 0, 0)}, entities).empty());
}

TEST_F(ReplicationClientPack, TheOwnPacksNewSlotsAndMaterialsAreAnnouncedAsThePackSignalsThem) {
    update(1.0, everything_but(""), Dictionary(), Array(), true);
    const String me = own->get_meta("net_id").to_string();
    Inventory& pack = *own->inventory;
    std::vector<int> capacities;
    int slot_signals = 0;
    std::vector<std::pair<StringName, int>> totals;
    int64_t selected = -1;
    pack.capacity_changed.connect([&](int size) { capacities.push_back(size); });
    pack.slots_changed.connect([&] { ++slot_signals; });
    pack.changed.connect([&](StringName item, int total, int change) {
        EXPECT_EQ(change, 0);
        totals.emplace_back(item, total);
    });
    own->selected_changed.connect([&](int64_t slot) { selected = slot; });

    // A backpack's six more slots, the first holding two candles.
    Array slots;
    slots.push_back(Dictionary{{"id", Items::CANDLE}, {"count", int64_t(2)}});
    for (int i = 1; i < Inventory::BASE_SLOTS + Inventory::BACKPACK_SLOTS; ++i) slots.push_back(Dictionary());
    update(1.1, Dictionary(), Dictionary{{me, Dictionary{{"@inventory", slots}, {"@backpacks", int64_t(1)}}}});
    EXPECT_EQ(capacities, std::vector<int>{Inventory::BASE_SLOTS + Inventory::BACKPACK_SLOTS});
    EXPECT_EQ(pack.backpacks, 1);
    EXPECT_EQ(slot_signals, 1);
    EXPECT_EQ(totals.size(), Items::DATA.keys().size());
    EXPECT_NE(std::find(totals.begin(), totals.end(), std::make_pair(Items::CANDLE, 2)), totals.end());
    EXPECT_EQ(selected, own->selected_slot);

    // The same slots again change nothing and say nothing of them.
    totals.clear();
    update(1.2, Dictionary(), Dictionary{{me, Dictionary{{"@inventory", slots}}}});
    EXPECT_EQ(slot_signals, 1);
    EXPECT_TRUE(totals.empty());

    // Materials replace the counts and name every material once.
    update(1.3, Dictionary(), Dictionary{{me, Dictionary{{"@materials", Dictionary{{Items::WOOD, int64_t(7)}}}}}});
    EXPECT_EQ(pack.count(Items::WOOD), 7);
    EXPECT_EQ(slot_signals, 2);
    EXPECT_EQ(totals.size(), Items::MATERIALS.size());
    EXPECT_NE(std::find(totals.begin(), totals.end(), std::make_pair(Items::WOOD, 7)), totals.end());
}
