/*
 * Holds an area's monitoring switches and answers from its stored overlap list; a change of the
 * monitorable switch is passed on to the space it is in, if there is one.
 */
#include "engine/physics/area2d.h"

#include "engine/physics/physics_space2d.h"

QCLASS_IMPL(Area2D)

void Area2D::_bind(ClassInfo& info) {
    info.property("monitoring", &Area2D::is_monitoring, &Area2D::set_monitoring);
    info.property("monitorable", &Area2D::is_monitorable, &Area2D::set_monitorable);
}

Area2D::Area2D() : CollisionObject2D(KIND_AREA) {}

void Area2D::set_monitoring(bool monitoring) {
    _monitoring = monitoring;
    if (!monitoring) _overlaps.clear();
}

void Area2D::set_monitorable(bool monitorable) {
    _monitorable = monitorable;
    if (PhysicsSpace2D* space = get_space()) space->_sync_flags(this);
}

std::vector<Node2D*> Area2D::get_overlapping_bodies() const {
    std::vector<Node2D*> out;
    out.reserve(_overlaps.size());
    // Bodies whose id no longer resolves are skipped, so their stored pointers are not handed out.
    for (const Overlap& o : _overlaps)
        if (ObjectDB::get(o.id)) out.push_back(o.node);
    return out;
}
