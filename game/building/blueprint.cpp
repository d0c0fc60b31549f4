/*
 * Holds the fixed table of build-mode records and works out what follows from one: the structure
 * it makes, how its facings wrap and what dismantling returns. catalog makes the records on first
 * use through _make_catalog, and find searches that same list, so both hand out the same pointers.
 * create stamps each new structure with its record, which is the way back from a standing
 * structure to its id and its refund.
 */
#include "game/building/blueprint.h"

#include "game/building/fence.h"
#include "game/building/night_watch.h"
#include "game/building/spike_trap.h"
#include "game/building/tar_pot.h"
#include "game/building/trap.h"
#include "game/items/items.h"

namespace {

// Gives every kind a plain function of one signature, so its address fits the record's `structure`
// pointer. A kind needs only a constructor without arguments.
template <class Kind>
Structure* make() {
    return new Kind();
}

}  // namespace

std::vector<std::unique_ptr<const Blueprint>> Blueprint::_make_catalog() {
    struct Row {
        const StringName& id;
        const char* title;
        const char* summary;
        Cost cost;
        const char* icon;
        Structure* (*structure)();
        int64_t orientations;
        double snap;
        bool unique;
    };
    const Row rows[] = {
        {FENCE, "Fence", "Spiders must tear through it. Drag to build a line.",
         Cost{{Items::WOOD, 4}, {Items::BONE, 2}}, "assets/generated/pixel/fence_icon.png", &make<Fence>, 4,
         32.0, false},
        {TRAP, "Bear trap", "Snaps shut on a creature, wounding it and holding it fast. Three uses.",
         Cost{{Items::STONE, 2}}, "assets/items/structures/bear_trap.png", &make<Trap>, 1, 16.0, false},
        {SPIKES, "Caltrops", "Iron spikes that stab creatures crossing them. Wear out.",
         Cost{{Items::WOOD, 2}, {Items::STONE, 2}}, "assets/items/structures/caltrops.png", &make<SpikeTrap>,
         1, 16.0, false},
        {TAR, "Tar pot", "A sticky pool that slows creatures wading through it. Thins with use.",
         Cost{{Items::WOOD, 1}, {Items::BONE, 2}, {Items::STONE, 1}}, "assets/items/structures/tar_pot.png",
         &make<TarPot>, 1, 16.0, false},
        {NIGHT_WATCH, "Night watch",
         "A watch post and bell. While it stands the whole party can see the nights that remain and how long "
         "until dawn. One per camp.",
         Cost{{Items::WOOD, 6}, {Items::BONE, 3}, {Items::STONE, 2}},
         "assets/items/structures/night_watch.png", &make<NightWatch>, 1, 16.0, true},
        {DISMANTLE, "Dismantle", "Take down something you built and recover half its cost.", Cost{},
         "assets/items/weapons/Axes_wood_axe.png", nullptr, 1, 1.0, false},
    };
    std::vector<std::unique_ptr<const Blueprint>> records;
    // The fields are copied one by one, so a new field of Blueprint needs both a column in Row and
    // a line here.
    for (const Row& row : rows) {
        // The constructor is private, which rules out make_unique; a member function may call it
        // directly.
        std::unique_ptr<Blueprint> record(new Blueprint());
        record->id = row.id;
        record->title = row.title;
        record->summary = row.summary;
        record->cost = row.cost;
        record->icon = row.icon;
        record->structure = row.structure;
        record->orientations = row.orientations;
        record->snap = row.snap;
        record->unique = row.unique;
        records.push_back(std::move(record));
    }
    return records;
}

const std::vector<const Blueprint*>& Blueprint::catalog() {
    // Made once and kept for the whole process: every holder of a record compares it by identity.
    static const std::vector<std::unique_ptr<const Blueprint>> owned = _make_catalog();
    // Points into `owned`, so it has to come after it. The records live on the heap and the list
    // is never changed, so the addresses hold.
    static const std::vector<const Blueprint*> records = [] {
        std::vector<const Blueprint*> all;
        for (const auto& record : owned) all.push_back(record.get());
        return all;
    }();
    return records;
}

const Blueprint* Blueprint::find(const StringName& id) {
    for (const Blueprint* record : catalog())
        if (record->id == id) return record;
    return nullptr;
}

// The caller owns the result until it is given a parent. Its facing is already reduced, so it is
// in range even when the number came over the network.
Structure* Blueprint::create(int64_t facing, bool ghost) const {
    if (is_tool()) return nullptr;
    Structure* made = structure();
    made->blueprint = this;
    made->facing = reduce_facing(facing);
    made->ghost = ghost;
    return made;
}

int64_t Blueprint::reduce_facing(int64_t facing) const {
    // The remainder's size is below the facings' count, so adding it back never overflows.
    const int64_t n = orientations > 0 ? orientations : 1;
    // With four facings, -1 leaves a remainder of -1, then 3 after adding 4; 5 leaves 1, then 5,
    // and the second remainder brings it back to 1.
    return ((facing % n) + n) % n;
}

Cost Blueprint::salvage() const {
    Cost back;
    // Adding one before halving rounds up: 3 bones return 2, and a single wood returns 1.
    for (const Cost::Entry& entry : cost) back.set(entry.id, (entry.count + 1) / 2);
    return back;
}
