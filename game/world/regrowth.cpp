/*
 * Remembers where trees and boulders stood and grows them back in place. track() records a site
 * and hooks its node's exit, which stamps the site with the current hour. Each struck hour goes
 * through regrow(), which gathers the sites empty for long enough, shuffles them and tries them
 * until enough have grown. spot_clear() can refuse a site, _grow() builds the node, and _watch()
 * hooks the new one so the cycle repeats. Sites are known by their index, so records must not be
 * removed or reordered.
 */
#include "game/world/regrowth.h"

#include <algorithm>
#include <memory>
#include <random>

#include "engine/core/random.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/physics_space2d.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/canopy_fade.h"
#include "game/props/choppable_tree.h"
#include "game/services/groups.h"
#include "game/world/survival.h"

QCLASS_IMPL(Regrowth)

void Regrowth::_bind(ClassInfo& /*info*/) {}

Regrowth::Regrowth() {
    set_name("Regrowth");
    // Shape and mask stay fixed; spot_clear() only moves the probe's origin before each query.
    _probe.shape = std::make_shared<CircleShape2D>(CLEARANCE);
    _probe.collision_mask = BLOCKING_LAYERS;
    // Nothing of it runs per frame; its work comes with the struck hours.
    set_process(false);
    set_physics_process(false);
}

void Regrowth::setup(Node* entities) {
    _entities = ObjectRef<Node>(entities);
    _looks.set_seed((static_cast<uint64_t>(std::random_device{}()) << 32) | std::random_device{}());
}

void Regrowth::bind(Survival* clock, Player* player) {
    _player = ObjectRef<Player>(player);
    if (clock) clock->hour_struck.connect(this, &Regrowth::_on_hour_struck);
}

void Regrowth::track(Node* node, Site kind) {
    auto* placed = object_cast<Node2D>(node);
    if (!placed) return;
    SiteRecord site;
    site.kind = kind;
    // Local to the node's parent, which must be Entities, because _grow() gives the same numbers
    // to a new child of Entities.
    site.position = placed->get_position();
    site.node = ObjectRef<Node>(node);
    if (auto* boulder = object_cast<Boulder>(node)) site.form = boulder->form;
    site.scene = node->scene_file_path;
    _sites.push_back(site);
    _watch(_sites.size() - 1);
}

void Regrowth::_watch(size_t site) {
    if (site >= _sites.size()) return;
    Node* node = _sites[site].node.get();
    if (!node) return;
    // The index is captured, not a reference, because the vector may move its records as more
    // sites are tracked. _hour is read when the node leaves, not now. The connection fires once,
    // so each regrown node needs a new one.
    node->tree_exiting.connect([this, site] { _sites[site].emptied = _hour; }, this, CONNECT_ONE_SHOT);
}

void Regrowth::_on_hour_struck(int64_t hour) {
    if (!Session::runs_rules(this)) return;
    _hour = hour;
    // Trees before boulders on an hour that suits both.
    for (Site kind : {TREE, BOULDER})
        if (hour % EVERY_HOURS[kind] == 0) regrow(kind, 1);
}

int64_t Regrowth::regrow(Site kind, int64_t count) {
    if (!Session::runs_rules(this) || count <= 0) return 0;
    std::vector<size_t> eligible;
    for (size_t i = 0; i < _sites.size(); ++i) {
        const SiteRecord& site = _sites[i];
        const Node* standing = site.node.get();
        if (site.kind != kind || (standing && !standing->is_queued_for_deletion())) continue;
        // A site emptied at hour 5 qualifies from hour 17. Trees get even hours and boulders every
        // sixth, so for either kind the first chance is hour 18.
        if (_hour - site.emptied >= MIN_EMPTY_HOURS[kind]) eligible.push_back(i);
    }
    // Without the shuffle, the sites tracked first would be the first to grow back each time.
    Random::shared().shuffle(eligible);
    int64_t grown = 0;
    for (size_t i : eligible) {
        if (grown >= count) break;
        // A blocked site waits for its kind's next hour without holding up the others.
        if (!spot_clear(_sites[i].position)) continue;
        // A site whose node could not be made does not count, and the next one gets its turn.
        if (!_grow(_sites[i])) continue;
        // Must follow _grow(), which puts the new node into the record that _watch() reads.
        _watch(i);
        ++grown;
    }
    return grown;
}

bool Regrowth::spot_clear(Vector2 position) {
    Node* entities = _entities.get();
    // Sites are kept in the coordinates of Entities, while the distances and the physics query
    // below are global.
    const Vector2 at = entities && object_cast<Node2D>(entities)
                           ? object_cast<Node2D>(entities)->get_global_transform().xform(position)
                           : position;
    if (entities)
        if (const auto* fire = object_cast<Node2D>(entities->get_node_or_null("Campfire"));
            fire && at.distance_to(fire->get_global_position()) < CAMP_RADIUS)
            return false;
    // In a shared session every player's surroundings stay empty, not just the local one's.
    if (const Session* session = Session::of(get_tree()); session && session->playing)
        for (const auto& actor : session->actors)
            if (const Player* p = actor.second.get();
                p && at.distance_to(p->get_global_position()) < PLAYER_CLEARANCE)
                return false;
    if (const Player* local = _player.get();
        local && at.distance_to(local->get_global_position()) < PLAYER_CLEARANCE)
        return false;
    // Measured to each member's origin, so a thing without a collision shape on the probed layers
    // still blocks the spot.
    if (SceneTree* tree = get_tree())
        for (const StringName& group : {Groups::INTERACTABLES, Groups::STRUCTURES})
            for (Node* member : tree->get_nodes_in_group(group))
                if (const auto* thing = object_cast<Node2D>(member);
                    thing && at.distance_to(thing->get_global_position()) < CLEARANCE)
                    return false;
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    // With no physics space, the distance tests above decide alone.
    if (!space) return true;
    _probe.transform.origin = at;
    // One hit is enough to refuse the spot, so the query may stop there.
    return space->intersect_shape(_probe, 1).empty();
}

Node* Regrowth::_grow(SiteRecord& site) {
    Node* entities = _entities.get();
    if (!entities) return nullptr;
    Node2D* grown = nullptr;
    if (site.kind == BOULDER) {
        auto* boulder = new Boulder();
        boulder->form = site.form;
        grown = boulder;
    } else {
        grown = object_cast<Node2D>(SceneRegistry::instantiate(site.scene));
        if (!grown) return nullptr;
    }
    // Placed before it enters the tree, so it is never in the world at the origin.
    grown->set_position(site.position);
    entities->add_child(grown);
    // Drops the earlier transform, so the node is not drawn gliding to its site.
    grown->reset_physics_interpolation();
    if (auto* tree = object_cast<ChoppableTree>(grown))
        if (CanopyFade* canopy = tree->get_canopy()) {
            const bool mirrored = _looks.randf() > 0.5;
            // One factor for all three channels changes the brightness and keeps the hue: 0.82
            // darkens the canopy, 1.08 lightens it slightly.
            const auto shade = static_cast<float>(_looks.randf_range(SHADE_LEAST, SHADE_MOST));
            canopy->set_flip_h(mirrored);
            canopy->set_modulate(Color(shade, shade, shade, 1.0f));
        }
    // It grows as a whole: from small and unseen to its full size, a little past it and back.
    grown->set_scale(Vector2(GROW_FROM, GROW_FROM));
    grown->set_modulate(Color(1, 1, 1, 0));
    auto growth = grown->create_tween();
    if (growth) {
        // Both tweens start together, so the fade is done at 0.7 seconds, halfway through the 1.4
        // of growth.
        growth->set_parallel(true);
        growth->tween_property(grown, "scale", Variant(Vector2(1.0f, 1.0f)), GROW_SECONDS)
            ->set_trans(Tween::TRANS_BACK)
            ->set_ease(Tween::EASE_OUT);
        growth->tween_property(grown, "modulate", Variant(Color(1, 1, 1, 1)), FADE_IN_SECONDS);
    }
    site.node = ObjectRef<Node>(grown);
    return grown;
}
