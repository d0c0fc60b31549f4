#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/class_info.h"

class Node;
class Object;

// What replication sends of one kind of entity, built once per kind from its property table: the
// replicated fields of the kind (its properties whose names are in FIELDS, inherited ones first, in the
// table's order, which every peer shares), split into motion (reals and 2D vectors, which travel in the
// frequent unreliable records) and state (everything else, which travels as reliable differences); and
// the hooks a kind declares for the presentation it keeps running on a guest.
class NetSchema {
public:
    // The member names that replication may send at all.
    static const std::array<const char*, 100> FIELDS;

    std::vector<const PropertyInfo*> state;
    std::vector<const PropertyInfo*> motion;
    // The kind's per-frame step, and its physics step, keep running on a guest.
    bool local_process = false;
    bool local_physics = false;
    // The objects of an entity (possibly itself) that every peer animates itself; empty for a kind that
    // has none. Left out of the poses, and out of "@modulate" when the entity lists itself.
    std::function<std::vector<Node*>(Node*)> local_visuals;

    // The schema of the object's kind; the same object for every object of that kind.
    static const NetSchema& of(const Object& object);
    // The visuals that `entity` animates itself; empty when its kind has none.
    std::vector<Node*> visuals_of(Node* entity) const;
    // The index of a motion field by name, or -1.
    int motion_index(const StringName& name) const;

private:
    static NetSchema _build(const ClassInfo& kind);
};
