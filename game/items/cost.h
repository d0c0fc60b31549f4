#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/string_name.h"

// A price or a yield in items: item id to count. It keeps the order in which ids were first set,
// because texts and refunds list the items in the cost's own order; a sorted map would reword them.
class Cost {
public:
    struct Entry {
        StringName id;
        int count = 0;
        bool operator==(const Entry& o) const { return id == o.id && count == o.count; }
    };

    Cost() = default;
    // A repeated id sets the count again in its first place, as `set` does.
    Cost(std::initializer_list<Entry> entries);

    bool empty() const { return _entries.empty(); }
    int64_t size() const { return static_cast<int64_t>(_entries.size()); }
    bool has(const StringName& id) const;
    // The count of an id; 0 when the cost does not name it.
    int get(const StringName& id) const;
    // Changes the count in place when the id is already named, else appends it last.
    void set(const StringName& id, int count);

    const std::vector<Entry>& entries() const { return _entries; }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

    // Equal when the same ids have the same counts, whatever their order: two recipes for the
    // same forging are the same recipe.
    bool operator==(const Cost& o) const;
    bool operator!=(const Cost& o) const { return !(*this == o); }

private:
    std::vector<Entry> _entries;
};
