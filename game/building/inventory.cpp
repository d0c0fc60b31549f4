/*
 * Keeps two stores behind one set of calls: an id listed in Items::MATERIALS goes to a counter
 * without a limit, and other ids go to the slots in stacks. count, add and remove choose the
 * store, and can_afford, shortfall and spend are built on them, so one cost may mix both kinds.
 * The signals carry totals read after the change. swap moves items without altering a total, so it
 * emits slots_changed alone.
 */
#include "game/building/inventory.h"

#include <algorithm>

#include "game/items/items.h"

Inventory::Inventory() : slots(BASE_SLOTS) {}

bool Inventory::is_material(const StringName& id) {
    return std::find(Items::MATERIALS.begin(), Items::MATERIALS.end(), id) != Items::MATERIALS.end();
}

StringName Inventory::item_at(int index) const {
    return _valid(index) ? slots[index].id : StringName();
}

int Inventory::count_at(int index) const {
    return _valid(index) ? slots[index].count : 0;
}

int Inventory::count(const StringName& id) const {
    if (is_material(id)) return materials.get(id);
    int total = 0;
    for (const Slot& s : slots)
        if (s.id == id) total += s.count;
    return total;
}

int Inventory::add(const StringName& id, int amount) {
    if (amount < 0) {
        // add(id, -3) takes away up to 3 and still answers 0, even if fewer were held, since
        // nothing was left unplaced.
        remove(id, -amount);
        return 0;
    }
    // The empty id marks a free slot, so it can't be stored: the whole amount comes back as not
    // fitting.
    if (id.empty()) return amount;
    if (is_material(id)) {
        // Adding nothing makes no entry and tells nobody.
        if (amount > 0) {
            materials.set(id, materials.get(id) + amount);
            changed.emit(id, materials.get(id), amount);
            slots_changed.emit();
        }
        return 0;
    }
    const int stack = Items::stack_size(id);
    int left = amount;
    // Started stacks are topped up before a free slot is opened. With a stack size of 10, adding 8
    // to a slot of 7 puts 3 there and leaves 5 for the first free slot.
    for (Slot& s : slots) {
        if (left == 0) break;
        if (s.id != id || s.count >= stack) continue;
        int put = std::min(left, stack - s.count);
        s.count += put;
        left -= put;
    }
    for (Slot& s : slots) {
        if (left == 0) break;
        if (!s.empty()) continue;
        int put = std::min(left, stack);
        s = Slot{id, put};
        left -= put;
    }
    // Listeners hear what was placed, not what was asked; a full pack emits nothing.
    int placed = amount - left;
    if (placed > 0) {
        changed.emit(id, count(id), placed);
        slots_changed.emit();
    }
    return left;
}

int Inventory::remove(const StringName& id, int amount) {
    if (amount <= 0 || id.empty()) return 0;
    if (is_material(id)) {
        int taken = std::min(amount, materials.get(id));
        if (taken > 0) {
            materials.set(id, materials.get(id) - taken);
            changed.emit(id, materials.get(id), -taken);
            slots_changed.emit();
        }
        return taken;
    }
    int wanted = amount;
    // Walking from the end leaves the hotbar, which comes first, untouched for as long as
    // possible.
    for (int i = size() - 1; i >= 0 && wanted > 0; --i) {
        Slot& s = slots[i];
        if (s.id != id) continue;
        int take = std::min(wanted, s.count);
        s.count -= take;
        wanted -= take;
        // Slot::empty() looks only at the id, so a slot run down to 0 must be cleared or add would
        // never reuse it.
        if (s.count == 0) s = Slot{};
    }
    int removed = amount - wanted;
    if (removed > 0) {
        changed.emit(id, count(id), -removed);
        slots_changed.emit();
    }
    return removed;
}

void Inventory::absorb_materials() {
    for (Slot& s : slots) {
        if (s.empty() || !is_material(s.id)) continue;
        materials.set(s.id, materials.get(s.id) + s.count);
        s = Slot{};
    }
}

void Inventory::swap(int from, int to) {
    if (from == to || !_valid(from) || !_valid(to)) return;
    Slot& a = slots[from];
    Slot& b = slots[to];
    // An empty target gets a stack size of 0, which fails the merge test below, so the move
    // becomes an exchange.
    const int stack = b.empty() ? 0 : Items::stack_size(b.id);
    if (!a.empty() && a.id == b.id && b.count < stack) {
        // With a stack size of 10, moving 6 onto 7 shifts 3 and leaves 3 behind. A full target is
        // exchanged instead.
        int move = std::min(a.count, stack - b.count);
        b.count += move;
        a.count -= move;
        if (a.count == 0) a = Slot{};
    } else {
        std::swap(a, b);
    }
    slots_changed.emit();
}

Inventory::Slot Inventory::take_slot(int index) {
    if (!_valid(index) || slots[index].empty()) return Slot{};
    Slot taken = slots[index];
    slots[index] = Slot{};
    // Counted after the slot was cleared, so the total covers only the other slots.
    changed.emit(taken.id, count(taken.id), -taken.count);
    slots_changed.emit();
    return taken;
}

bool Inventory::add_backpack() {
    if (backpacks >= MAX_BACKPACKS) return false;
    ++backpacks;
    // New slots are added empty at the end, so existing indexes keep their meaning: 12 slots, then
    // 18, then 24.
    slots.resize(slots.size() + BACKPACK_SLOTS);
    capacity_changed.emit(size());
    slots_changed.emit();
    return true;
}

bool Inventory::can_afford(const Cost& cost) const {
    return std::all_of(cost.begin(), cost.end(),
                       [&](const Cost::Entry& e) { return count(e.id) >= e.count; });
}

Cost Inventory::shortfall(const Cost& cost) const {
    Cost missing;
    for (const Cost::Entry& e : cost) {
        int have = count(e.id);
        if (have < e.count) missing.set(e.id, e.count - have);
    }
    return missing;
}

bool Inventory::spend(const Cost& cost) {
    if (!can_afford(cost)) return false;
    for (const Cost::Entry& e : cost) remove(e.id, e.count);
    return true;
}

bool Inventory::replace(const StringName& old_id, const StringName& new_id) {
    if (old_id.empty()) return false;
    for (Slot& s : slots) {
        if (s.id != old_id) continue;
        s = Slot{new_id, 1};
        changed.emit(old_id, count(old_id), -1);
        changed.emit(new_id, count(new_id), 1);
        slots_changed.emit();
        return true;
    }
    return false;
}

String Inventory::describe(const Cost& cost) {
    return Items::describe(cost);
}
