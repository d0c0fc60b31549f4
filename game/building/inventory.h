#pragma once

#include <vector>

#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "game/items/cost.h"

// The pack of one player: unlimited counters for the materials, and a row of slots for everything else,
// the first six of which are the hotbar. It only stores, moves and counts; what the player is told is the
// callers' wording. Every signal fires after the state has changed, `changed` before `slots_changed`.
class Inventory {
public:
    static constexpr int HOTBAR = 6;
    static constexpr int BASE_SLOTS = 12;
    static constexpr int BACKPACK_SLOTS = 6;
    static constexpr int MAX_BACKPACKS = 2;

    // An empty slot has the empty id and count 0.
    struct Slot {
        StringName id;
        int count = 0;
        bool empty() const { return id.empty(); }
        bool operator==(const Slot& o) const { return id == o.id && count == o.count; }
    };

    Inventory();

    // The checkpoint and replication read and write these three directly, then emit the signals themselves.
    std::vector<Slot> slots;
    // Material id to count; an entry, once made, stays (at 0 when spent out).
    Cost materials;
    int backpacks = 0;

    int size() const { return static_cast<int>(slots.size()); }
    // The empty id for an empty slot or an index outside the list.
    StringName item_at(int index) const;
    int count_at(int index) const;
    // A material's counter, or the sum over the slots holding the id.
    int count(const StringName& id) const;
    // Answers the amount that did not fit. A negative amount removes its opposite.
    int add(const StringName& id, int amount);
    // Answers the amount actually removed, taken from the highest slots first.
    int remove(const StringName& id, int amount);
    // Moves material stacks left in slots by older checkpoints into their counters; emits nothing.
    void absorb_materials();
    // Merges `from` into `to` when they hold the same item and `to` has room, else exchanges them.
    // An index outside the list does nothing.
    void swap(int from, int to);
    // The slot's record, leaving the slot empty; an empty record for an empty slot or a bad index.
    Slot take_slot(int index);
    bool add_backpack();
    bool can_afford(const Cost& cost) const;
    // The items of the cost that are short, each to the missing number, in the cost's order.
    Cost shortfall(const Cost& cost) const;
    // All or nothing.
    bool spend(const Cost& cost);
    // The first slot holding `old_id` becomes a slot of one `new_id`.
    bool replace(const StringName& old_id, const StringName& new_id);
    static String describe(const Cost& cost);

    static bool is_material(const StringName& id);

    Signal<StringName, int, int> changed;  // item, new total, signed change
    Signal<> slots_changed;
    Signal<int> capacity_changed;  // new number of slots

private:
    bool _valid(int index) const { return index >= 0 && index < size(); }
};
