#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "game/items/cost.h"

class Structure;

// One thing build mode can place (or, for Dismantle, do), and the catalogue of all six. The records are
// made once, on first use, and handed out by identity for the rest of the process: build mode compares
// the selected record and the build bar keys its cards by record, so nothing else ever makes one.
class Blueprint {
public:
    static inline const StringName FENCE{"fence"};
    static inline const StringName TRAP{"trap"};
    static inline const StringName SPIKES{"spikes"};
    static inline const StringName TAR{"tar"};
    static inline const StringName NIGHT_WATCH{"night_watch"};
    static inline const StringName DISMANTLE{"dismantle"};

    // The key by which the checkpoint, replication and build commands name a record.
    StringName id;
    String title;
    // The build bar card's tooltip and the text under the selection.
    String summary;
    // The base price, in wood, bone, stone order; what a builder pays is their calling's build cost of it.
    Cost cost;
    // The card's image.
    String icon;
    // Makes a new structure of the record's kind; none for the tool.
    Structure* (*structure)() = nullptr;
    // Build mode's rotation runs through 0 to orientations - 1 and wraps.
    int64_t orientations = 1;
    // The build point moves to the nearest multiple of this on each axis.
    double snap = 32.0;
    // At most one may stand.
    bool unique = false;

    // The six records in the build bar's order, the same objects on every call.
    static const std::vector<const Blueprint*>& catalog();
    // The record with that id, or none.
    static const Blueprint* find(const StringName& id);

    // True for the record that makes no structure (Dismantle).
    bool is_tool() const { return structure == nullptr; }
    // A new, unplaced structure of the record's kind, facing `facing` modulo the facings (never negative,
    // whatever whole number comes in) and a preview when `ghost`; none for the tool. Its position, builder
    // and parent are the caller's.
    Structure* create(int64_t facing, bool ghost = false) const;
    // A facing of this record for any whole number: its remainder modulo the facings, never negative.
    int64_t reduce_facing(int64_t facing) const;
    // What dismantling returns: half of each material of the base cost, rounded up, in the cost's order.
    Cost salvage() const;

    Blueprint(const Blueprint&) = delete;
    Blueprint& operator=(const Blueprint&) = delete;

private:
    Blueprint() = default;
    static std::vector<std::unique_ptr<const Blueprint>> _make_catalog();
};
