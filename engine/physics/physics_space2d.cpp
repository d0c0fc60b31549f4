/*
 * Keeps one physics space per scene tree and answers ray, point, shape and body motion queries in
 * it. Each active shape has a proxy holding its world-space core, box and flags, and a grid finds
 * the proxies near a box. Queries run _gather, which fills the shared _found list, and then test
 * those candidates exactly with CollisionSolver2D. Once per physics step the space refreshes
 * movers that have shifted, compares area overlaps with the last step, sends the resulting events
 * and finally applies deferred layers and masks.
 */
#include "engine/physics/physics_space2d.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/area2d.h"
#include "engine/physics/collision_object2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/collision_solver2d.h"
#include "engine/scene/scene_tree.h"

namespace {

// The tree is held by id, so an entry can be checked after its tree is gone without touching a
// dead pointer.
struct SpaceEntry {
    ObjectID tree;
    std::unique_ptr<PhysicsSpace2D> space;
};

std::vector<SpaceEntry>& spaces() {
    static std::vector<SpaceEntry> list;
    return list;
}

// Boxes are compared half-open; a hair of slack keeps shapes that just touch among the candidates.
constexpr float BOX_SLACK = 0.01f;
// A sweep's safe fraction stays this many pixels short of the touch.
constexpr float SAFE_GAP = 0.01f;
// Each pass clears just the deepest contact, and that push may press the body into a neighbour, as
// in a corner. The limit stops it from bouncing between two walls forever.
constexpr int RECOVERY_PASSES = 4;

// The box around both ends of the move covers the whole straight path; on a diagonal it also
// covers space the shape never enters, which the exact test sorts out.
Rect2 swept(const Rect2& box, Vector2 motion) {
    Rect2 moved(box.position + motion, box.size);
    return box.merge(moved);
}

bool excluded(const std::vector<ObjectID>* list, ObjectID id) {
    // A null list excludes nothing.
    return list && std::find(list->begin(), list->end(), id) != list->end();
}

bool finite(const Transform2D& t) {
    return t.x.is_finite() && t.y.is_finite() && t.origin.is_finite();
}

ConvexCore2D shifted(ConvexCore2D c, Vector2 by) {
    for (int i = 0; i < c.count; ++i) c.points[i] += by;
    return c;
}

}  // namespace

PhysicsSpace2D* PhysicsSpace2D::of(SceneTree* tree) {
    if (!tree) return nullptr;
    auto& list = spaces();
    ObjectID id = tree->get_instance_id();
    for (SpaceEntry& e : list)
        if (e.tree == id) return e.space.get();
    // The spaces of trees that are gone are released here, never while their tree tears down.
    std::erase_if(list, [](const SpaceEntry& e) { return ObjectDB::get(e.tree) == nullptr; });
    // The list owns the space through a pointer, so its address stays fixed when the list grows or
    // is compacted; the step hook below relies on that.
    list.push_back({id, std::unique_ptr<PhysicsSpace2D>(new PhysicsSpace2D(tree))});
    PhysicsSpace2D* space = list.back().space.get();
    tree->add_physics_step_hook([space](double) { space->step(); });
    return space;
}

PhysicsSpace2D* PhysicsSpace2D::of(const Node* node) {
    return node ? of(node->get_tree()) : nullptr;
}

PhysicsSpace2D::PhysicsSpace2D(SceneTree* tree) : _tree(tree) {}

PhysicsSpace2D::~PhysicsSpace2D() = default;

void PhysicsSpace2D::configure_grid(const Rect2& bounds, float cell_size) {
    _grid.configure(bounds, cell_size);
}

// ---- membership ----

void PhysicsSpace2D::_add_object(CollisionObject2D* object) {
    // Must be set before the refresh, which copies it into the proxies. An object that leaves and
    // joins again gets a new number and moves to the end of the query order.
    object->_seq = _next_seq++;
    _objects.push_back(object);
    // Static bodies are left out, so step() does not compare their transforms each tick; their
    // proxies follow through explicit refreshes.
    if (object->get_kind() != CollisionObject2D::KIND_STATIC_BODY) _movers.push_back(object);
    if (auto* area = dynamic_cast<Area2D*>(object)) _areas.push_back(area);
    _refresh_object(object);
}

// Takes an object out of all lists and settles what areas still have to hear about it. A leaving
// area drops its own pending events; for a leaving body the areas to notify are collected first
// and told at the end. Events from _event_cursor on are the ones not yet sent.
void PhysicsSpace2D::_remove_object(CollisionObject2D* object) {
    _drop_proxies(object);
    std::erase(_objects, object);
    std::erase(_movers, object);
    if (auto* area = dynamic_cast<Area2D*>(object)) {
        std::erase(_areas, area);
        area->_overlaps.clear();
        // An area that has left hears nothing more, not even what this step found.
        for (size_t i = _event_cursor; i < _events.size(); ++i)
            if (_events[i].area == area->get_instance_id()) _events[i].cancelled = true;
        return;
    }
    // Areas hear at once that a body inside them has gone, while it is still a whole node.
    ObjectID id = object->get_instance_id();
    // Collected before any signal goes out, because a handler may free an area or change _areas
    // during the loops below. The references are checked again when they are used.
    std::vector<ObjectRef<Area2D>> told;
    // Departures found this step but not yet announced go out now, while the body can still be named.
    for (size_t i = _event_cursor; i < _events.size(); ++i) {
        AreaEvent& e = _events[i];
        // The area's overlap list has already lost this body, so the loop over _areas cannot add
        // the same departure a second time.
        if (e.cancelled || e.entered || e.body != id) continue;
        e.cancelled = true;
        told.emplace_back(dynamic_cast<Area2D*>(ObjectDB::get(e.area)));
    }
    for (Area2D* area : _areas) {
        auto it = std::find_if(area->_overlaps.begin(), area->_overlaps.end(),
                               [id](const Area2D::Overlap& o) { return o.id == id; });
        if (it == area->_overlaps.end()) continue;
        // Without this the next step would find the body missing and report its departure again.
        area->_overlaps.erase(it);
        // An arrival not yet announced is withdrawn instead of being followed by a departure.
        bool withdrawn = false;
        for (size_t i = _event_cursor; i < _events.size(); ++i) {
            AreaEvent& e = _events[i];
            if (!e.cancelled && e.entered && e.body == id && e.area == area->get_instance_id()) {
                e.cancelled = true;
                withdrawn = true;
            }
        }
        // If the arrival was withdrawn the area never heard of the body, so it gets no departure
        // either.
        if (!withdrawn) told.emplace_back(area);
    }
    auto* node = static_cast<Node2D*>(object);
    for (const ObjectRef<Area2D>& ref : told)
        if (Area2D* area = ref.get()) area->body_exited.emit(node);
}

// Reuses the slot freed last before growing the array. Growing can move all proxies, so no
// reference to one may be held across this call.
uint32_t PhysicsSpace2D::_new_proxy() {
    if (!_free.empty()) {
        uint32_t id = _free.back();
        _free.pop_back();
        return id;
    }
    _proxies.emplace_back();
    return static_cast<uint32_t>(_proxies.size() - 1);
}

// Returns an object's proxies to the free list. Each id goes back to -1, so a second call does
// nothing and the next refresh hands out new ones.
void PhysicsSpace2D::_drop_proxies(CollisionObject2D* object) {
    for (int32_t& id : object->_proxies) {
        if (id < 0) continue;
        _grid.remove(static_cast<uint32_t>(id));
        _proxies[static_cast<size_t>(id)] = Proxy();
        _free.push_back(static_cast<uint32_t>(id));
        id = -1;
    }
}

// Brings an object's proxies in line with its shapes, transform and flags, then does the same for
// the objects it carries. It can be called at any time, and repeating it without a change gives
// the same proxies.
void PhysicsSpace2D::_refresh_object(CollisionObject2D* object) {
    Transform2D global = object->get_global_transform();
    // step() compares against this to notice a move that came from a plain parent node.
    object->_synced_transform = global;
    bool area = object->get_kind() == CollisionObject2D::KIND_AREA;
    bool findable = !area || static_cast<Area2D*>(object)->is_monitorable();
    for (size_t i = 0; i < object->_shape_nodes.size(); ++i) {
        CollisionShape2D* node = object->_shape_nodes[i];
        int32_t& id = object->_proxies[i];
        bool active = node->get_shape() && !node->is_disabled();
        // A disabled or empty shape gives its proxy back but keeps its place in the list, so the
        // indexes of the other shapes do not change.
        if (!active) {
            if (id >= 0) {
                _grid.remove(static_cast<uint32_t>(id));
                _proxies[static_cast<size_t>(id)] = Proxy();
                _free.push_back(static_cast<uint32_t>(id));
                id = -1;
            }
            continue;
        }
        if (id < 0) id = static_cast<int32_t>(_new_proxy());
        // Taken after _new_proxy, which may have moved the array.
        Proxy& p = _proxies[static_cast<size_t>(id)];
        p.owner = object;
        p.seq = object->_seq;
        p.shape = static_cast<int>(i);
        // The node's own placement applies first, then the object's. Storing the world-space
        // result saves queries from transforming the shape each time.
        p.core = node->get_shape()->get_core().transformed(global * node->get_transform());
        p.box = p.core.aabb();
        p.layer = object->get_collision_layer();
        p.area = area;
        p.findable = findable;
        p.live = true;
        _grid.update(static_cast<uint32_t>(id), p.box);
    }
    // Recursion reaches collision objects nested deeper, since each is listed under its nearest
    // one. An object that is linked but has not joined this space is passed over.
    for (CollisionObject2D* carried : object->_carried)
        if (carried->_space == this) _refresh_object(carried);
}

// Cheaper than a full refresh: layer and visibility do not affect the box, so the grid entry can
// stay as it is.
void PhysicsSpace2D::_sync_flags(CollisionObject2D* object) {
    bool findable =
        object->get_kind() != CollisionObject2D::KIND_AREA || static_cast<Area2D*>(object)->is_monitorable();
    for (int32_t id : object->_proxies) {
        if (id < 0) continue;
        _proxies[static_cast<size_t>(id)].layer = object->get_collision_layer();
        _proxies[static_cast<size_t>(id)].findable = findable;
    }
}

void PhysicsSpace2D::_defer_flags(CollisionObject2D* object, bool mask, uint32_t value) {
    // Kept by id, so an object freed before the step ends is simply skipped. Of two values
    // deferred for the same field, the later one wins, because they are applied in call order.
    _deferred.push_back({object->get_instance_id(), mask, value});
}

// ---- candidates ----

bool PhysicsSpace2D::_passes(const Proxy& p, const Filter& f) const {
    if (!(p.layer & f.mask)) return false;
    // Areas need both a query that asks for them and their own consent to be found; bodies need
    // just the first.
    if (p.area ? !(f.areas && p.findable) : !f.bodies) return false;
    if (p.owner == f.self) return false;
    return !excluded(f.exclude, p.owner->get_instance_id());
}

// Fills _found with the proxies whose boxes meet `box` and which pass the filter. The list is
// shared, so a caller must finish with it before anything gathers again.
void PhysicsSpace2D::_gather(const Rect2& box, const Filter& filter) {
    _found.clear();
    // The stamp marks proxies already seen in this query, as one can lie in several grid cells.
    // When the counter wraps round to 0, all marks are wiped, or one from long ago could match and
    // hide its proxy.
    if (++_stamp == 0) {
        for (Proxy& p : _proxies) p.stamp = 0;
        _stamp = 1;
    }
    Rect2 wide = box.grow(BOX_SLACK);
    _grid.query(wide, [&](uint32_t id) {
        Proxy& p = _proxies[id];
        if (p.stamp == _stamp) return;
        p.stamp = _stamp;
        if (!p.live || !p.box.intersects(wide) || !_passes(p, filter)) return;
        _found.push_back(id);
    });
    // Joining order, whatever order the grid cells listed them in.
    std::sort(_found.begin(), _found.end(), [this](uint32_t a, uint32_t b) {
        // The joining number, then the shape index, leaves no ties, so equal states give equal
        // answers.
        const Proxy& pa = _proxies[a];
        const Proxy& pb = _proxies[b];
        return pa.seq != pb.seq ? pa.seq < pb.seq : pa.shape < pb.shape;
    });
}

ConvexCore2D PhysicsSpace2D::_query_core(const PhysicsShapeQueryParameters2D& query) {
    return query.shape->get_core().transformed(query.transform);
}

// ---- queries ----

std::optional<PhysicsRayResult2D> PhysicsSpace2D::intersect_ray(const PhysicsRayQueryParameters2D& query) {
    if (!query.from.is_finite() || !query.to.is_finite()) return std::nullopt;
    Filter f{query.collision_mask, query.collide_with_bodies, query.collide_with_areas, &query.exclude,
             nullptr};
    Vector2 motion = query.to - query.from;
    _gather(Rect2(query.from, Vector2()).expand(query.to), f);
    ConvexCore2D ray;
    // A ray is a core of one point without a radius, swept from start to end.
    ray.points[0] = query.from;
    std::optional<PhysicsRayResult2D> best;
    float best_t = INFINITY;
    for (uint32_t id : _found) {
        const Proxy& p = _proxies[id];
        float t;
        Vector2 n;
        // A shape that already holds the start answers CAST_START_INSIDE and is passed over, so
        // the ray can hit something beyond it.
        if (CollisionSolver2D::cast(ray, motion, p.core, 0.0f, t, n) != CollisionSolver2D::CAST_HIT) continue;
        // On equal distance the object that joined first is kept.
        if (t >= best_t) continue;
        best_t = t;
        best = PhysicsRayResult2D{query.from + motion * t, n, p.owner, p.owner->get_instance_id(), p.shape};
    }
    return best;
}

std::vector<PhysicsShapeResult2D> PhysicsSpace2D::intersect_point(const PhysicsPointQueryParameters2D& query,
                                                                  int max_results) {
    std::vector<PhysicsShapeResult2D> out;
    if (max_results <= 0 || !query.position.is_finite()) return out;
    Filter f{query.collision_mask, query.collide_with_bodies, query.collide_with_areas, &query.exclude,
             nullptr};
    _gather(Rect2(query.position, Vector2()), f);
    ConvexCore2D point;
    point.points[0] = query.position;
    for (uint32_t id : _found) {
        const Proxy& p = _proxies[id];
        // A point exactly on the outline does not count as inside. An object with two shapes over
        // the point is listed twice, once per shape.
        if (CollisionSolver2D::separation(point, p.core).distance >= 0.0f) continue;
        out.push_back({p.owner, p.owner->get_instance_id(), p.shape});
        if (static_cast<int>(out.size()) >= max_results) break;
    }
    return out;
}

std::vector<PhysicsShapeResult2D> PhysicsSpace2D::intersect_shape(const PhysicsShapeQueryParameters2D& query,
                                                                  int max_results) {
    std::vector<PhysicsShapeResult2D> out;
    if (!query.shape || max_results <= 0 || !finite(query.transform)) return out;
    Filter f{query.collision_mask, query.collide_with_bodies, query.collide_with_areas, &query.exclude,
             nullptr};
    ConvexCore2D core = _query_core(query);
    float margin = std::max(0.0f, query.margin);
    _gather(core.aabb().grow(margin), f);
    for (uint32_t id : _found) {
        const Proxy& p = _proxies[id];
        // With margin 2, a shape 1.5 away is found and one exactly 2 away is not. Results stop at
        // the limit in joining order, not by nearness.
        if (CollisionSolver2D::separation(core, p.core).distance >= margin) continue;
        out.push_back({p.owner, p.owner->get_instance_id(), p.shape});
        if (static_cast<int>(out.size()) >= max_results) break;
    }
    return out;
}

PhysicsMotionFractions2D PhysicsSpace2D::cast_motion(const PhysicsShapeQueryParameters2D& query) {
    PhysicsMotionFractions2D out;
    if (!query.shape || !finite(query.transform) || !query.motion.is_finite()) return out;
    Filter f{query.collision_mask, query.collide_with_bodies, query.collide_with_areas, &query.exclude,
             nullptr};
    ConvexCore2D core = _query_core(query);
    float margin = std::max(0.0f, query.margin);
    _gather(swept(core.aabb(), query.motion).grow(margin), f);
    float best = INFINITY;
    for (uint32_t id : _found) {
        float t;
        Vector2 n;
        auto r = CollisionSolver2D::cast(core, query.motion, _proxies[id].core, margin, t, n);
        // Starting within the margin of any candidate leaves no free motion, so the other
        // candidates no longer matter.
        if (r == CollisionSolver2D::CAST_START_INSIDE) return PhysicsMotionFractions2D{0.0f, 0.0f};
        if (r == CollisionSolver2D::CAST_HIT) best = std::min(best, t);
    }
    if (best > 1.0f) return out;
    float length = query.motion.length();
    out.unsafe = best;
    // For a motion of 100 pixels touching at 0.4, unsafe is 0.4 and safe is 0.4 - 0.01 / 100 =
    // 0.3999.
    out.safe = length > 0.0f ? std::max(0.0f, best - SAFE_GAP / length) : 0.0f;
    return out;
}

// ---- body motion ----

bool PhysicsSpace2D::test_body_motion(const CollisionObject2D* body, const Transform2D& from, Vector2 motion,
                                      float margin, KinematicCollision2D* collision, Vector2* end) {
    // A motion or start that is not a number would carry the body off the map for good: it stays put.
    if (!motion.is_finite()) motion = Vector2();
    if (!std::isfinite(margin)) margin = 0.0f;
    margin = std::max(0.0f, margin);
    if (!finite(from)) {
        if (end) *end = from.origin;
        return false;
    }
    ConvexCore2D cores[8];
    int count = 0;
    for (const CollisionShape2D* node : body->_shape_nodes) {
        // At most eight active shapes take part; those after the eighth are left out of the move.
        if (!node->get_shape() || node->is_disabled() || count == 8) continue;
        cores[count++] = node->get_shape()->get_core().transformed(from * node->get_transform());
    }
    Vector2 offset;
    if (count == 0) {
        if (end) *end = from.origin + motion;
        return false;
    }
    // Moves meet bodies only, never areas, and the body does not meet itself.
    Filter f{body->get_collision_mask(), true, false, nullptr, body};
    auto body_box = [&](Vector2 by) {
        Rect2 box = shifted(cores[0], by).aabb();
        for (int i = 1; i < count; ++i) box = box.merge(shifted(cores[i], by).aabb());
        return box;
    };

    // Out of overlaps first: a body that starts inside something has met it, or it would creep into
    // walls a margin at a time.
    KinematicCollision2D overlap;
    bool overlapped = false;
    for (int pass = 0; pass < RECOVERY_PASSES; ++pass) {
        // Gathered again in each pass, because the last push moved the body's box.
        _gather(body_box(offset).grow(margin), f);
        // Starting at the margin makes anything nearer than that count, so the body is also pushed
        // away from surfaces it merely stands too close to.
        float deepest = margin;
        const Proxy* hit = nullptr;
        Vector2 normal;
        int hit_core = 0;
        for (uint32_t id : _found) {
            const Proxy& p = _proxies[id];
            for (int i = 0; i < count; ++i) {
                auto s = CollisionSolver2D::separation(shifted(cores[i], offset), p.core);
                if (s.distance < deepest) {
                    deepest = s.distance;
                    hit = &p;
                    normal = s.normal;
                    hit_core = i;
                }
            }
        }
        if (!hit) break;
        // Just the first true overlap is recorded, which is the deepest one of that pass. Standing
        // inside the margin without overlapping moves the body but is not reported as a contact.
        if (deepest < 0.0f && !overlapped) {
            overlapped = true;
            overlap.normal = normal;
            overlap.depth = -deepest;
            overlap.collider_id = hit->owner->get_instance_id();
            overlap.collider_shape = hit->shape;
            overlap.position = CollisionSolver2D::support_point(shifted(cores[hit_core], offset), -normal);
        }
        // At distance -2 with margin 0.08 the push is 2.08; at distance 0.05 it is 0.03. Either
        // way the body ends a margin away from that surface.
        offset += normal * (margin - deepest);
    }

    // Then the sweep, stopping a margin short of the first touch.
    _gather(swept(body_box(offset), motion).grow(margin), f);
    float best = INFINITY;
    const Proxy* hit = nullptr;
    Vector2 normal;
    int hit_core = 0;
    for (uint32_t id : _found) {
        const Proxy& p = _proxies[id];
        for (int i = 0; i < count; ++i) {
            float t;
            Vector2 n;
            auto r = CollisionSolver2D::cast(shifted(cores[i], offset), motion, p.core, 0.0f, t, n);
            // A start still inside after the passes above answers with t = 0 and is treated as a
            // hit, so the body gets no further than its push.
            if (r == CollisionSolver2D::CAST_MISS || t >= best) continue;
            best = t;
            hit = &p;
            normal = n;
            hit_core = i;
        }
    }
    Vector2 moved = motion;
    if (hit) {
        float length = motion.length();
        // A motion 10 long that touches at 0.5 with margin 0.08 travels 4.92 and leaves 5.08. The
        // floor at 0 keeps a very near touch from sending the body backwards.
        float travel = std::max(0.0f, best * length - margin);
        moved = length > 0.0f ? motion * (travel / length) : Vector2();
    }
    if (end) *end = from.origin + offset + moved;
    if (!hit && !overlapped) return false;
    if (collision) {
        // A contact from the sweep takes precedence over the starting overlap, and the fresh
        // record leaves its depth at 0.
        if (hit) {
            *collision = KinematicCollision2D();
            collision->normal = normal;
            collision->collider_id = hit->owner->get_instance_id();
            collision->collider_shape = hit->shape;
            collision->position =
                CollisionSolver2D::support_point(shifted(cores[hit_core], offset + motion * best), -normal);
            collision->remainder = motion - moved;
        } else {
            *collision = overlap;
            // Nothing stopped the sweep, so the whole motion was used up and a sliding caller has
            // nothing left to do.
            collision->remainder = Vector2();
        }
        // Includes the push out, so travel plus remainder equals that push plus the requested
        // motion.
        collision->travel = offset + moved;
    }
    return true;
}

// ---- the step ----

void PhysicsSpace2D::step() {
    // Bodies and areas carried by a plain moving parent catch up once a tick.
    std::vector<CollisionObject2D*> movers = _movers;
    for (CollisionObject2D* object : movers)
        if (object->_space == this && object->get_global_transform() != object->_synced_transform)
            _refresh_object(object);
    _update_areas();
    _emit_area_events();
    std::vector<Deferred> deferred;
    // Swapped out first, so that a value deferred while these are being applied waits for the next
    // step instead of changing the list in use.
    deferred.swap(_deferred);
    for (const Deferred& d : deferred) {
        auto* object = dynamic_cast<CollisionObject2D*>(ObjectDB::get(d.object));
        if (!object) continue;
        if (d.mask)
            object->set_collision_mask(d.value);
        else
            object->set_collision_layer(d.value);
    }
}

// Finds the bodies each monitoring area holds now and queues the differences from its last list.
// No signals are sent here, so handlers cannot disturb the loops over areas and proxies.
void PhysicsSpace2D::_update_areas() {
    _events.clear();
    _event_cursor = 0;
    std::vector<Area2D::Overlap> now;
    for (Area2D* area : _areas) {
        if (!area->is_monitoring()) continue;
        now.clear();
        Filter f{area->get_collision_mask(), true, false, nullptr, area};
        for (int32_t id : area->_proxies) {
            if (id < 0) continue;
            const ConvexCore2D core = _proxies[static_cast<size_t>(id)].core;
            _gather(core.aabb(), f);
            for (uint32_t other : _found) {
                const Proxy& p = _proxies[other];
                // Merely touching is not an overlap.
                if (CollisionSolver2D::separation(core, p.core).distance >= 0.0f) continue;
                now.push_back({p.owner->get_instance_id(), p.seq, static_cast<Node2D*>(p.owner)});
            }
        }
        // A body met through several shapes appears several times; sorting by joining number puts
        // its entries side by side, which std::unique needs to reduce them to one.
        std::sort(now.begin(), now.end(),
                  [](const Area2D::Overlap& a, const Area2D::Overlap& b) { return a.seq < b.seq; });
        now.erase(
            std::unique(now.begin(), now.end(),
                        [](const Area2D::Overlap& a, const Area2D::Overlap& b) { return a.id == b.id; }),
            now.end());
        ObjectID aid = area->get_instance_id();
        auto has = [](const std::vector<Area2D::Overlap>& list, ObjectID id) {
            for (const Area2D::Overlap& o : list)
                if (o.id == id) return true;
            return false;
        };
        // Departures are queued before arrivals. Going from bodies 1 and 2 to bodies 2 and 3 gives
        // an exit for 1, then an entry for 3, and nothing for 2.
        for (const Area2D::Overlap& o : area->_overlaps)
            if (!has(now, o.id)) _events.push_back({aid, o.id, false, false});
        for (const Area2D::Overlap& o : now)
            if (!has(area->_overlaps, o.id)) _events.push_back({aid, o.id, true, false});
        area->_overlaps = now;
    }
}

void PhysicsSpace2D::_emit_area_events() {
    // Handlers may free areas or bodies; each event checks that both still exist.
    for (_event_cursor = 0; _event_cursor < _events.size();) {
        // The event is copied and the cursor moved on before the signal, so a removal made by a
        // handler cancels just the events still to come.
        AreaEvent e = _events[_event_cursor++];
        if (e.cancelled) continue;
        auto* area = dynamic_cast<Area2D*>(ObjectDB::get(e.area));
        auto* body = dynamic_cast<Node2D*>(ObjectDB::get(e.body));
        if (!area || !body) continue;
        if (e.entered)
            area->body_entered.emit(body);
        else
            area->body_exited.emit(body);
    }
    // Emptied after sending, so that an object removed between steps finds no old events to cancel
    // or announce.
    _events.clear();
    _event_cursor = 0;
}
