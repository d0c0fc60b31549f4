/*
 * Runs build mode around a selected record, a preview structure (the ghost) and a status text,
 * where an empty status means the spot or the pick is allowed. Selecting, turning and realm
 * changes end in _test, which checks the snapped aim point or, for the tool, picks the structure
 * being aimed at. place and _dismantle_click test again before they act, so they never rely on an
 * old status. On a client those two only send a command; replay carries out such a click on a
 * temporary builder, through the same code.
 */
#include "game/building/builder.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/physics/physics_space2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/building/blueprint.h"
#include "game/building/inventory.h"
#include "game/building/structure.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/ui/touch_controls.h"
#include "game/world/map_area.h"

QCLASS_IMPL(Builder)

namespace {

const StringName CLICK("click");
const StringName DENY("deny");
const String BUILD_COMMAND("build");
constexpr double PLACED_POP_SCALE = 0.85;
constexpr double PLACED_POP_SECONDS = 0.18;
constexpr float TEXT_RISE = 22.0f;
constexpr int TEXT_SIZE = 12;

// The remainder in 0 .. n - 1 for any whole number.
int64_t wrap(int64_t value, int64_t n) {
    // A remainder by zero is undefined, so an empty range gives 0.
    if (n < 1) return 0;
    return ((value % n) + n) % n;
}

}  // namespace

void Builder::_bind(ClassInfo& info) {
    info.property("is_open", &Builder::is_open);
    info.property("facing", &Builder::facing);
    info.property("status", &Builder::status);
    // The pack, the atlas and the letter reader close build mode by name as they open.
    info.method("close", [](Object& self, const Array&) {
        static_cast<Builder&>(self).close();
        return Variant();
    });
}

Builder::Builder() {
    set_name("Builder");
    // The range ring lies on the ground under the actors and is not darkened by the night.
    set_z_index(-1);
    set_material(CombatFx::unshaded());
    // The query is kept and reused: its mask and kinds are set once here, and check fills in only
    // the shape and the transform.
    _query.collision_mask = Structure::PLACEMENT_MASK;
    _query.collide_with_bodies = true;
    _query.collide_with_areas = false;
}

Rect2 Builder::bounds() {
    return MapArea::RECT.grow(-BOUNDS_INSET);
}

// Both are kept as references that may later give null, which is why the code below tests the
// player and the entities each time it fetches them.
void Builder::setup(Player* builder_player, Node* world_entities) {
    _player = ObjectRef<Player>(builder_player);
    _entities = ObjectRef<Node>(world_entities);
}

Player* Builder::get_player() const {
    return _player.get();
}

Node* Builder::get_entities() const {
    return _entities.get();
}

Structure* Builder::get_ghost() const {
    return _ghost.get();
}

Structure* Builder::get_hovered() const {
    return _hovered.get();
}

bool Builder::_is_client() const {
    return !Session::runs_rules(this);
}

// ---- opening, choosing, turning ----

void Builder::open() {
    if (is_open) return;
    // A touch screen has no pointer to aim with between touches.
    if (TouchControls::wanted()) _pointer = false;
    is_open = true;
    if (Player* p = get_player()) p->set_busy(true);
    // Sent before the first selection, so listeners learn that build mode is open before they hear
    // what is selected.
    opened_changed.emit(true);
    Sfx::play_ui(CLICK, this, -4.0, 0.9);
    const std::vector<const Blueprint*> offered = options();
    if (offered.empty()) return;
    // The last choice may be missing now, for example a night watch that has since been built; the
    // first record offered then takes its place. The same happens on the first opening.
    const bool still_offered = std::find(offered.begin(), offered.end(), _last_choice) != offered.end();
    select(still_offered ? _last_choice : offered.front());
}

void Builder::close() {
    if (!is_open) return;
    // Done while is_open is still true, so the cleared selection is announced before the closing.
    deselect();
    is_open = false;
    _dragging = false;
    if (Player* p = get_player()) p->set_busy(false);
    opened_changed.emit(false);
    Sfx::play_ui(CLICK, this, -6.0, 0.8);
}

void Builder::toggle() {
    if (is_open)
        close();
    else
        open();
}

void Builder::select(const Blueprint* blueprint) {
    if (!blueprint) {
        deselect();
        return;
    }
    // Choosing the same record again keeps its ghost. Reopening still gets past this, because
    // deselect has set `selected` to null.
    if (blueprint == selected) return;
    _clear_ghost();
    _set_hovered(nullptr);
    // Must be set before snapped and _spawn_ghost are called, as both read the record from here.
    selected = blueprint;
    _last_choice = blueprint;
    if (!blueprint->is_tool()) {
        // The facing carries over between records and is cut to the new one's range: a fence
        // turned to 3 becomes 0 on a bear trap, which has a single facing.
        facing = blueprint->reduce_facing(facing);
        _spawn_ghost(snapped(aim_point()));
        Sfx::play_ui(CLICK, this, -5.0, 1.1);
    }
    selection_changed.emit(blueprint);
    _test();
}

void Builder::deselect() {
    _clear_ghost();
    _set_hovered(nullptr);
    selected = nullptr;
    selection_changed.emit(nullptr);
    _set_status(String());
}

void Builder::rotate_by(int64_t step) {
    if (!selected || selected->orientations <= 1) return;
    // The step is reduced before it is added, so even a huge one cannot overflow the sum. With
    // four facings, facing 0 and a step of -1 give 0 + 3 = 3.
    facing = selected->reduce_facing(facing + selected->reduce_facing(step));
    Structure* ghost = get_ghost();
    // The ghost is made anew because its facing is given at creation; taking over the old position
    // keeps it from jumping.
    const Vector2 at = ghost ? ghost->get_position() : _target;
    _clear_ghost();
    _spawn_ghost(at);
    Sfx::play_ui(CLICK, this, -8.0, 1.3);
    _test();
}

std::vector<const Blueprint*> Builder::options() const {
    std::vector<const Blueprint*> offered;
    for (const Blueprint* b : Blueprint::catalog())
        if (!(b->unique && _standing(b->id))) offered.push_back(b);
    return offered;
}

void Builder::cycle(int64_t step) {
    const std::vector<const Blueprint*> offered = options();
    if (offered.empty()) return;
    const auto n = static_cast<int64_t>(offered.size());
    const auto found = std::find(offered.begin(), offered.end(), selected);
    // -1 stands for no selection among the offered records, so a step of 1 lands on the first.
    // From the last of six, 5 + 1 wraps to 0.
    const int64_t index = found == offered.end() ? -1 : static_cast<int64_t>(found - offered.begin());
    select(offered[static_cast<size_t>(wrap(index + wrap(step, n), n))]);
}

Cost Builder::cost(const Blueprint* blueprint) const {
    if (!blueprint) return Cost();
    const Player* p = get_player();
    // The player sets the real price. Without one the base cost is shown, though check then
    // refuses every spot anyway.
    return p ? p->build_cost(blueprint->cost) : blueprint->cost;
}

// ---- the rules ----

Vector2 Builder::snapped(Vector2 point) const {
    const double grid = selected ? selected->snap : 32.0;
    // In floating point throughout: any finite point, however far, snaps without overflow and then fails
    // the range rule like every other far spot.
    const auto snap = [grid](float v) {
        // On a grid of 32, 47 goes to 32 and 50 to 64. A point exactly halfway goes away from
        // zero: 48 becomes 64 and -48 becomes -64.
        return static_cast<float>(std::round(static_cast<double>(v) / grid) * grid);
    };
    return Vector2(snap(point.x), snap(point.y));
}

bool Builder::_standing(const StringName& id) const {
    SceneTree* tree = get_tree();
    if (!tree) return false;
    for (Node* node : tree->get_nodes_in_group(Groups::STRUCTURES)) {
        const auto* s = dynamic_cast<const Structure*>(node);
        // A structure already queued for deletion can still be in the group but no longer counts,
        // so a unique one can be replaced without waiting for it to vanish.
        if (s && !s->is_queued_for_deletion() && s->blueprint && s->blueprint->id == id) return true;
    }
    return false;
}

// Returns the first reason against the spot, or an empty text when there is none. The order
// decides what the player reads: a missing material is reported wherever they aim, and the physics
// query runs only after the cheaper tests have passed.
String Builder::check(Vector2 spot) {
    if (!selected) return String();
    Player* p = get_player();
    if (!p) return TOO_FAR;
    const Cost price = cost(selected);
    if (!p->inventory->can_afford(price))
        return fmt::format("{}{}", NEEDS, Inventory::describe(p->inventory->shortfall(price)));
    if (selected->unique && _standing(selected->id)) return ALREADY_ONE;
    // Written as tests of being inside, so that a spot that is not a number fails them too.
    const double distance = static_cast<double>(spot.distance_to(p->get_global_position()));
    if (!(distance <= RANGE)) return TOO_FAR;
    const Rect2 inside = bounds();
    // The left and top edges count as inside, the right and bottom edges do not.
    const bool within = spot.x >= inside.position.x && spot.x < inside.end().x &&
                        spot.y >= inside.position.y && spot.y < inside.end().y;
    if (!within) return AT_THE_EDGE;
    Structure* ghost = get_ghost();
    if (!ghost) return String();
    Shape2DRef shape = ghost->footprint();
    PhysicsSpace2D* space = PhysicsSpace2D::of(this);
    if (!shape || !space) return String();
    _query.shape = std::move(shape);
    _query.transform = Transform2D(ghost->footprint_rotation(), spot);
    // One hit is enough to refuse the spot, so the query stops at one result.
    return space->intersect_shape(_query, 1).empty() ? String() : IN_THE_WAY;
}

void Builder::_set_status(const String& text) {
    // Repeated tests that give the same text send no signal.
    if (status == text) return;
    status = text;
    status_changed.emit(status);
}

void Builder::_test() {
    if (!selected) return;
    if (selected->is_tool()) {
        _pick();
        return;
    }
    // Kept in a member because place builds at this same spot right after its own test.
    _target = snapped(aim_point());
    _set_status(check(_target));
}

// ---- placing ----

void Builder::_spawn_ghost(Vector2 at) {
    Node* entities = get_entities();
    if (!selected || selected->is_tool() || !entities) return;
    Structure* ghost = selected->create(facing, true);
    ghost->set_position(at);
    _tint = VALID_TINT;
    ghost->set_modulate(_tint);
    entities->add_child(ghost);
    _ghost = ObjectRef<Structure>(ghost);
}

void Builder::_clear_ghost() {
    if (Structure* ghost = get_ghost()) ghost->queue_free();
    // queue_free works later, so the reference is dropped at once. get_ghost then gives null, or
    // the next ghost, while the old node waits to be freed.
    _ghost = ObjectRef<Structure>();
}

void Builder::_primary() {
    // Brings the status and the hovered structure up to date with the aim at the moment of the
    // click.
    _test();
    if (!selected) return;
    if (selected->is_tool()) {
        _dismantle_click();
        return;
    }
    // A guest's clicks each become one command; only the rules' side drags a line.
    if (!_is_client()) {
        _dragging = true;
        _last_placed.reset();
    }
    place();
}

Structure* Builder::place() {
    // The client sends its raw aim point and facing, without a verdict of its own; the spot is
    // snapped, checked and paid for where the rules run. Null therefore does not mean a refusal
    // here.
    if (_is_client()) {
        if (selected)
            if (Session* session = Services::session(get_tree()))
                session->command(BUILD_COMMAND, Array{selected->id, aim_point(), facing});
        return nullptr;
    }
    if (!selected || selected->is_tool()) return nullptr;
    _test();
    if (!status.empty()) {
        _deny(status);
        return nullptr;
    }
    Player* p = get_player();
    Node* entities = get_entities();
    if (!p || !entities) return nullptr;
    const Cost price = cost(selected);
    // Paid before anything is made, so a failed payment leaves no structure behind.
    if (!p->inventory->spend(price)) return nullptr;
    Structure* built = selected->create(facing);
    built->builder = ObjectRef<Node>(p);
    // Position and builder are set before the structure enters the tree, so it never appears
    // anywhere else first.
    built->set_position(_target);
    entities->add_child(built);
    built->play_built();
    CombatFx::float_text(entities, _target + Vector2(0.0f, -TEXT_LIFT),
                         fmt::format("-{}", Inventory::describe(price)), PAID_COLOR, TEXT_SIZE, TEXT_RISE);
    _last_placed = _target;
    if (Structure* ghost = get_ghost()) {
        // The pop is played on the ghost, which starts at 0.85 of its size and springs back to
        // full.
        ghost->set_scale(Vector2(PLACED_POP_SCALE, PLACED_POP_SCALE));
        if (std::shared_ptr<Tween> pop = ghost->create_tween())
            pop->tween_property(ghost, "scale", Vector2(1.0f, 1.0f), PLACED_POP_SECONDS)
                ->set_trans(Tween::TRANS_BACK)
                ->set_ease(Tween::EASE_OUT);
    }
    // The new structure now stands on its own spot.
    _test();
    return built;
}

// ---- dismantling ----

void Builder::_pick() {
    const Vector2 aim = aim_point();
    Structure* best = nullptr;
    // Starting from the radius makes it the limit as well: a structure at exactly PICK_RADIUS is
    // not picked.
    double nearest = PICK_RADIUS;
    if (SceneTree* tree = get_tree())
        for (Node* node : tree->get_nodes_in_group(Groups::STRUCTURES)) {
            auto* s = dynamic_cast<Structure*>(node);
            if (!s || s->is_queued_for_deletion() || s->ghost) continue;
            // Strictly nearer: of two at one distance the earlier keeps the pick.
            const double d = s->pick_distance(aim);
            if (d < nearest) {
                nearest = d;
                best = s;
            }
        }
    if (!best) {
        _set_hovered(nullptr);
        _set_status(POINT_AT_SOMETHING);
        return;
    }
    Player* p = get_player();
    // Without a player the distance is set just past RANGE, so the pick is refused as too far.
    const double away =
        p ? static_cast<double>(best->get_global_position().distance_to(p->get_global_position()))
          : RANGE + 1.0;
    // Negated so that a distance that is not a number is refused as well.
    if (!(away <= RANGE)) {
        _set_hovered(nullptr);
        _set_status(TOO_FAR);
        return;
    }
    _set_hovered(best);
    _set_status(String());
}

void Builder::_set_hovered(Structure* structure) {
    Structure* before = get_hovered();
    if (before == structure) return;
    // The structure left behind gets its worn colour back before the new one is tinted, so at most
    // one carries the dismantle tint.
    if (before) before->apply_worn_tint();
    _hovered = ObjectRef<Structure>(structure);
    if (!structure) return;
    // Multiplied with the worn tint, so the wear still shows through.
    structure->set_modulate(structure->worn_tint() * DISMANTLE_TINT);
    Sfx::play_ui(CLICK, this, -12.0, 1.4);
}

void Builder::_dismantle_click() {
    if (_is_client()) {
        if (Session* session = Services::session(get_tree()))
            session->command(BUILD_COMMAND, Array{selected->id, aim_point(), facing});
        return;
    }
    _pick();
    Structure* picked = get_hovered();
    if (!picked) {
        // After a failed pick the status already holds the reason, either nothing in reach of the
        // aim or too far.
        _deny(status.empty() ? POINT_AT_SOMETHING : status);
        return;
    }
    // Takes off the tint and drops the reference while the structure still stands.
    _set_hovered(nullptr);
    // Half the base cost, whatever was paid and however worn it is.
    const Cost refund = picked->blueprint ? picked->blueprint->salvage() : Cost();
    if (Player* p = get_player())
        for (const Cost::Entry& entry : refund) p->inventory->add(entry.id, entry.count);
    if (Node* entities = get_entities())
        CombatFx::float_text(entities, picked->get_global_position() + Vector2(0.0f, -TEXT_LIFT),
                             fmt::format("+{}", Inventory::describe(refund)), REFUND_COLOR, TEXT_SIZE,
                             TEXT_RISE);
    // Comes last, because the refund and the floating text read the structure's record and
    // position.
    picked->dismantle();
    _test();
}

void Builder::_deny(const String& reason) {
    Sfx::play_ui(DENY, this, -6.0);
    // Stays empty for the tool, which has no price to fall short of. Listeners get the reason and
    // the missing materials together.
    Cost missing;
    if (selected && !selected->is_tool())
        if (Player* p = get_player()) missing = p->inventory->shortfall(cost(selected));
    denied.emit(reason, missing);
    // A shake: the per-frame easing pulls it back.
    if (Structure* ghost = get_ghost())
        ghost->set_position(ghost->get_position() + Vector2(DENY_SHAKE, 0.0f));
}

void Builder::_on_realm_changed() {
    // The change of realm can alter what stands in the way, so the status is worked out again
    // without waiting for the pointer to move.
    if (is_open) _test();
}

// ---- the host's replay of a guest's click ----

void Builder::replay(Node* world_root, Player* actor, Node* world_entities, const StringName& id,
                     Vector2 point, int64_t requested_facing,
                     const std::function<void(const String&)>& refused) {
    const Blueprint* blueprint = Blueprint::find(id);
    // An unknown id or a missing node ends the replay quietly, without calling `refused`.
    if (!world_root || !actor || !world_entities || !blueprint) return;
    auto* temporary = new Builder();
    temporary->set_name("RemoteBuilder");
    temporary->setup(actor, world_entities);
    // The builder must be in the tree: check needs its physics space, and _pick and _standing
    // search the tree's groups.
    world_root->add_child(temporary);
    // With its processing and input off, this builder acts on nothing but the calls below.
    temporary->set_process(false);
    temporary->set_process_unhandled_input(false);
    temporary->set_visible(false);
    // The sent world point is the aim itself: a round trip through the screen could move a point that lies
    // on a half-grid line to the next spot.
    temporary->_aim_override = point;
    temporary->_pointer = true;
    // Set directly instead of through open, which would mark the actor busy, play the opening
    // sound and select a record of its own.
    temporary->is_open = true;
    temporary->select(blueprint);
    // The requested facing is applied after select, which made its ghost with this builder's
    // starting facing; that ghost is replaced so the footprint tested is the one asked for.
    temporary->facing = blueprint->reduce_facing(requested_facing);
    temporary->_clear_ghost();
    if (!blueprint->is_tool()) temporary->_spawn_ghost(temporary->snapped(point));
    if (refused) temporary->denied.connect([refused](String reason, Cost) { refused(reason); }, temporary);
    // The same path as a local click, so price, range and obstacles are judged for the actor. A
    // refusal reaches `refused` before this call returns.
    temporary->_primary();
    // The ghost is a child of the entities, not of this builder, so freeing the builder would
    // leave it standing. This also removes the tint from a hovered structure.
    temporary->deselect();
    temporary->free();
}
