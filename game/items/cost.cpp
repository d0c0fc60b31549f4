/*
 * Stores counts in a plain list searched from the front. Every write goes through `set`, which
 * keeps each id to a single entry, and both lookup and comparison rely on that.
 */
#include "game/items/cost.h"

#include <algorithm>

Cost::Cost(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) set(entry.id, entry.count);
}

bool Cost::has(const StringName& id) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
}

int Cost::get(const StringName& id) const {
    for (const Entry& entry : _entries) {
        if (entry.id == id) return entry.count;
    }
    return 0;
}

void Cost::set(const StringName& id, int count) {
    for (Entry& entry : _entries) {
        if (entry.id == id) {
            entry.count = count;
            return;
        }
    }
    _entries.push_back({id, count});
}

bool Cost::operator==(const Cost& o) const {
    if (_entries.size() != o._entries.size()) return false;
    // With equal sizes and unique ids, checking one direction is enough. `has` keeps a missing id
    // from matching a count of 0.
    return std::all_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return o.has(e.id) && o.get(e.id) == e.count; });
}
