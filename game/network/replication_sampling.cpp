// What the host reads of an entity: its state (the schema's state fields and the keys that every kind of
// entity adds), its motion record and the poses of its drawn parts.
#include <fmt/format.h>

#include <algorithm>

#include "engine/audio/audio_stream_player_2d.h"
#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/building/structure.h"
#include "game/network/net_schema.h"
#include "game/network/replication.h"
#include "game/quests/quest_log.h"

namespace {

// Reads live objects into plain values for sending. _state_keys fixes an order of keys that
// _sample_state then fills by index, so both need the same schema. For motion, _pose_slots takes a
// typed snapshot of the drawn parts, _baseline_of turns it into a dictionary, and _sample_motion
// compares the parts with that same snapshot to build the record that _is_record checks on a
// guest.
const StringName VISIBLE("@visible");
const StringName MODULATE("@modulate");
const StringName BLUEPRINT("@blueprint");
const StringName INVENTORY("@inventory");
const StringName BACKPACKS("@backpacks");
const StringName MATERIALS("@materials");
const StringName NOTES(QuestLog::NOTES_KEY);
const StringName SITES(QuestLog::SITES_KEY);
// The player's value under this key travels as the last element of the extra; a guest refuses the
// record unless it is a finite float.
const StringName ACK("network_ack");

const Variant ID_KEY("id");
const Variant COUNT_KEY("count");

bool lists(const std::vector<Node*>& visuals, const Node* node) {
    return std::find(visuals.begin(), visuals.end(), node) != visuals.end();
}

// Depth first in child order; sound players and what the entity animates itself are left out, with
// everything below them.
void collect_slots(Node* node, const String& path, const std::vector<Node*>& visuals,
                   std::vector<Replication::PoseSlot>& out) {
    const auto& children = node->get_children();
    // The index counts skipped children too, because at_path on the guest steps through the full
    // child list. Numbering just the collected parts would send poses to the wrong nodes.
    for (size_t i = 0; i < children.size(); ++i) {
        Node* child = children[i];
        if (dynamic_cast<const AudioStreamPlayer2D*>(child) || lists(visuals, child)) continue;
        const String here = path.empty() ? fmt::format("{}", i) : fmt::format("{}/{}", path, i);
        if (auto* drawn = dynamic_cast<Node2D*>(child)) {
            Replication::PoseSlot slot;
            slot.part = drawn;
            slot.path = Variant(here);
            if (dynamic_cast<const Sprite2D*>(drawn))
                slot.kind = 1;
            else if (dynamic_cast<const AnimatedSprite2D*>(drawn))
                slot.kind = 2;
            out.push_back(std::move(slot));
        }
        // Descends below children that are not drawn as well: they get no slot, but their index
        // stays in the path, as in "2/0" for a sprite under a plain node.
        collect_slots(child, here, visuals, out);
    }
}

// The part's pose now, into the slot's typed fields.
void read_pose(const Node2D* node, Replication::PoseSlot& into) {
    into.t = node->get_transform();
    into.v = node->is_visible();
    into.m = node->get_modulate();
    into.s = node->get_self_modulate();
    // The casts are unchecked and rely on kind, which collect_slots set from the part's real type.
    if (into.kind == 1) {
        const auto* sprite = static_cast<const Sprite2D*>(node);
        into.f = sprite->get_frame();
        into.h = sprite->is_flipped_h();
        into.y = sprite->is_flipped_v();
    } else if (into.kind == 2) {
        const auto* animated = static_cast<const AnimatedSprite2D*>(node);
        into.a = animated->get_animation();
        into.f = animated->get_frame();
        into.h = animated->is_flipped_h();
    }
}

// Gives nil for an object without a 2D place, the bare position when there is no turn, scale or
// skew, and the full transform otherwise. The choice matters on the guest: the trail for
// extrapolation and the correction of the own character both need the bare position.
Variant root_of(const Node* object) {
    const auto* body = dynamic_cast<const Node2D*>(object);
    if (!body) return Variant();
    const bool plain =
        body->get_rotation() == 0.0 && body->get_scale() == Vector2(1.0f, 1.0f) && body->get_skew() == 0.0;
    return plain ? Variant(body->get_position()) : Variant(body->get_transform());
}

Array slots_of(const Inventory& pack) {
    Array slots;
    for (const Inventory::Slot& slot : pack.slots) {
        // An empty slot still takes its place in the list, so the position of each entry remains
        // the slot's number.
        if (slot.empty())
            slots.push_back(Dictionary());
        else
            slots.push_back(Dictionary{{ID_KEY, slot.id}, {COUNT_KEY, int64_t(slot.count)}});
    }
    return slots;
}

Dictionary materials_of(const Inventory& pack) {
    Dictionary counts;
    for (const Cost::Entry& entry : pack.materials) counts.set(Variant(entry.id), int64_t(entry.count));
    return counts;
}

}  // namespace

std::vector<StringName> Replication::_state_keys(Node* object, const NetSchema& schema) {
    std::vector<StringName> keys;
    // The schema's fields must come first and in this order, since _sample_state reads that many
    // values straight from the schema and looks up the rest by key.
    for (const PropertyInfo* field : schema.state) keys.push_back(field->name);
    if (dynamic_cast<CanvasItem*>(object)) {
        keys.push_back(VISIBLE);
        // An entity that animates its own colour on every peer keeps it out of the state.
        if (!lists(schema.visuals_of(object), object)) keys.push_back(MODULATE);
    }
    if (dynamic_cast<Structure*>(object)) keys.push_back(BLUEPRINT);
    if (object_cast<QuestLog>(object)) {
        keys.push_back(NOTES);
        keys.push_back(SITES);
    }
    if (object_cast<Player>(object)) {
        keys.push_back(INVENTORY);
        keys.push_back(BACKPACKS);
        keys.push_back(MATERIALS);
    }
    return keys;
}

// The casts for the first three keys are unchecked, so a key has to come from _state_keys for the
// same object, which adds them after testing the type. A key that fits nothing gives nil.
Variant Replication::_state_value(Node* object, const StringName& key) {
    if (key == VISIBLE) return static_cast<CanvasItem*>(object)->is_visible();
    if (key == MODULATE) return static_cast<CanvasItem*>(object)->get_modulate();
    if (key == BLUEPRINT) return static_cast<Structure*>(object)->get_blueprint_id();
    if (auto* log = object_cast<QuestLog>(object)) {
        if (key == NOTES) return log->notes_state();
        if (key == SITES) return log->sites_state();
    }
    auto* player = object_cast<Player>(object);
    if (!player) return Variant();
    if (key == INVENTORY) return slots_of(*player->inventory);
    if (key == BACKPACKS) return int64_t(player->inventory->backpacks);
    if (key == MATERIALS) return materials_of(*player->inventory);
    return Variant();
}

void Replication::_sample_state(Node* object, const NetSchema& schema, const std::vector<StringName>& keys,
                                std::vector<Variant>& out) {
    // Resizing lets the caller's vector be used again from one sample to the next; each element is
    // then overwritten.
    out.resize(keys.size());
    const size_t fields = schema.state.size();
    for (size_t i = 0; i < fields; ++i) out[i] = schema.state[i]->get(*object);
    for (size_t i = fields; i < keys.size(); ++i) out[i] = _state_value(object, keys[i]);
}

std::vector<Replication::PoseSlot> Replication::_pose_slots(Node* object, const NetSchema& schema) {
    std::vector<PoseSlot> slots;
    // A player is placed by its record and draws itself; so does an entity that animates all of itself.
    if (object_cast<Player>(object)) return slots;
    const std::vector<Node*> visuals = schema.visuals_of(object);
    if (lists(visuals, object)) return slots;
    collect_slots(object, String(), visuals, slots);
    // Reads the poses as they are at this call; these become the values that later samples are
    // compared with.
    for (PoseSlot& slot : slots) read_pose(slot.part.get(), slot);
    return slots;
}

Dictionary Replication::_baseline_of(const std::vector<PoseSlot>& poses) {
    Dictionary baseline;
    for (const PoseSlot& p : poses) {
        // Holds the complete pose of a part, unlike the differences in a record, because the guest
        // falls back on it for whatever a record leaves out.
        Dictionary pose{{T_KEY, p.t}, {V_KEY, p.v}, {M_KEY, p.m}, {S_KEY, p.s}};
        if (p.kind == 1) {
            pose.set(F_KEY, p.f);
            pose.set(H_KEY, p.h);
            pose.set(Y_KEY, p.y);
        } else if (p.kind == 2) {
            pose.set(A_KEY, p.a);
            pose.set(F_KEY, p.f);
            pose.set(H_KEY, p.h);
        }
        baseline.set(p.path, pose);
    }
    return baseline;
}

Array Replication::_sample_motion(Node* object, const NetSchema& schema,
                                  const std::vector<PoseSlot>& poses) const {
    Array fields;
    for (const PropertyInfo* field : schema.motion) fields.push_back(field->get(*object));
    // Only what differs from the baseline is built at all.
    Dictionary visuals;
    // One slot serves all parts and is not cleared between them. Values left over from an earlier
    // part do no harm, as the tests on kind below compare just the fields that read_pose has
    // filled for this one.
    PoseSlot now;
    for (const PoseSlot& base : poses) {
        const Node2D* part = base.part.get();
        // A part that no longer exists adds nothing to the record.
        if (!part) continue;
        now.kind = base.kind;
        read_pose(part, now);
        Dictionary differs;
        if (!(now.t == base.t)) differs.set(T_KEY, now.t);
        if (now.v != base.v) differs.set(V_KEY, now.v);
        if (!(now.m == base.m)) differs.set(M_KEY, now.m);
        if (!(now.s == base.s)) differs.set(S_KEY, now.s);
        if (base.kind == 2 && now.a != base.a) differs.set(A_KEY, now.a);
        if (base.kind != 0) {
            if (now.f != base.f) differs.set(F_KEY, now.f);
            if (now.h != base.h) differs.set(H_KEY, now.h);
        }
        if (base.kind == 1 && now.y != base.y) differs.set(Y_KEY, now.y);
        // A part that matches its baseline is left out altogether. If it has moved but kept its
        // colours, the entry holds the transform alone; once it is back, the entry disappears and
        // the guest resets it.
        if (!differs.empty()) visuals.set(base.path, differs);
    }
    Variant extra;
    if (auto* player = object_cast<Player>(object)) {
        // Without an animation or a weapon, zero values stand in, so the extra keeps the four
        // elements that _is_record demands.
        const int64_t octant = player->animation() ? player->animation()->get_octant() : 0;
        const Vector2 aim = player->weapon ? player->weapon->get_direction() : Vector2();
        extra = Array{Variant(octant), player->get(SWING_SERIAL), Variant(aim), player->get(ACK)};
    }
    // The order is fixed: the guest reads root, fields, poses and extra by index. For anything but
    // a player the extra is nil.
    return Array{root_of(object), fields, visuals, extra};
}
