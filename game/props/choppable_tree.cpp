/*
 * Turns blows into chopping progress, crown sway and at last a fall. receive_strike judges a blow
 * where the rules run, and _jolt stores what _physics_process then plays out as a short freeze and
 * a damped spring. The felling blow marks the tree at once but defers _replace_by_logs, which
 * mirrors the fall, sets down the logs and enters _fall. A replica enters _fall through
 * topple_replica, with no strike and no logs. _fall gives the crown and shadow away before the
 * tree is freed.
 */
#include "game/props/choppable_tree.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/canopy_fade.h"
#include "game/props/falling_tree.h"
#include "game/props/resource_pile.h"
#include "game/services/groups.h"

QCLASS_IMPL(ChoppableTree)

namespace {

const StringName FELL("fell");
const StringName WOOD("wood");
const StringName DEFLECT("deflect");
const StringName CHOP_CUE("chop");
const StringName CREAK_CUE("tree_creak");
const StringName DEFLECT_CUE("deflect");

// The chips fly back off the cut and up.
constexpr Vector2 CHIP_LIFT{0.0f, -0.7f};
constexpr double SPARK_ABOVE_CUT = 6.0;
constexpr double DEFLECT_DB = -4.0;
constexpr double DEFLECT_IMPULSE = 0.25;
constexpr double CREAK_DB = -10.0;
constexpr double CREAK_PITCH = 1.15;
constexpr double CHOP_JITTER = 0.03;

// What a blow sheds and sounds like, bare-handed or with a tool; the share of the progress adds to each.
struct Blow {
    int chips;
    int leaves;
    double volume_db;
    double pitch;
    double impulse;
};
constexpr Blow PUNCH{3, 1, -7.0, 0.75, 0.3};
constexpr Blow TOOL{10, 3, 0.0, 1.0, 0.75};
constexpr double PITCH_PER_SHARE = 0.17;
// Progress 5 of 15 is a share of 0.33, which rounds to 3 extra chips and 3 extra leaves: a tool
// then sheds 13 chips and 6 leaves.
constexpr double EFFECTS_PER_SHARE = 10.0;

double sign_of(double v) {
    return v < 0.0 ? -1.0 : v > 0.0 ? 1.0 : 0.0;
}

}  // namespace

void ChoppableTree::_bind(ClassInfo& info) {
    info.property("leaf_color", &ChoppableTree::leaf_color);
    info.property("cut_height", &ChoppableTree::cut_height);
    info.property("hits", &ChoppableTree::hits);
    info.property("progress", &ChoppableTree::progress);
    info.property("felled", &ChoppableTree::felled);
    // Named so that the replayed fall reaches a tree from code that knows no trees.
    info.method("topple_replica", [](Object& self, const Array& args) {
        if (args.size() == 1 && args[0].is_num())
            static_cast<ChoppableTree&>(self).topple_replica(args[0].to_float());
        return Variant();
    });
}

ChoppableTree::ChoppableTree() {
    set_name("ChoppableTree");
}

void ChoppableTree::register_scenes() {
    SceneRegistry::register_scene(PINE, &ChoppableTree::make_pine);
    SceneRegistry::register_scene(OAK, &ChoppableTree::make_oak);
    SceneRegistry::register_scene(GREEN_OAK, &ChoppableTree::make_green_oak);
    SceneRegistry::register_scene(LOGS, &ChoppableTree::make_logs);
}

void ChoppableTree::_ready() {
    _canopy = dynamic_cast<CanopyFade*>(get_node_or_null("Canopy"));
    _shadow = dynamic_cast<Sprite2D*>(get_node_or_null("Shadow"));
    if (!felled) add_to_group(Groups::MELEE_TARGETS);
    // A standing tree costs nothing until a blow sets it swaying, and it has no per-frame step at all.
    set_physics_process(false);
    set_process(false);
}

// Keeps 70 % of the cover's width and the top 55 % of its height: (-100, -250, 200, 210) becomes
// (-70, -250, 140, 115.5). Without a crown the box is empty and lies at the foot.
Rect2 ChoppableTree::crown_box() const {
    const Rect2 cover = _canopy ? _canopy->cover_rect : Rect2();
    return Rect2(0.7f * cover.position.x, cover.position.y, 0.7f * cover.size.x, 0.55f * cover.size.y);
}

// Returns an empty name for a blow it does not handle, DEFLECT for a tool that cannot chop, WOOD
// while the tree stands and FELL for the last blow. A deflected blow changes neither `hits` nor
// `progress`.
StringName ChoppableTree::receive_strike(int64_t /*damage*/, Player* source, Vector2 direction) {
    if (felled || !source || !Session::runs_rules(this)) return StringName();
    const double side = direction.x < 0.0f ? -1.0 : 1.0;
    const StringName& held = source->weapon ? source->weapon->get_equipped() : Items::FISTS;
    const int64_t power = Items::tool(held).chop;
    if (power <= 0) {
        _deflect(direction);
        _jolt(side * DEFLECT_IMPULSE, Player::hitstop_for(DEFLECT));
        return DEFLECT;
    }
    ++hits;
    const int64_t before = progress;
    progress += power;
    const double share = static_cast<double>(progress) / static_cast<double>(TOUGHNESS);
    const Blow& blow = held == Items::FISTS ? PUNCH : TOOL;
    const auto more = static_cast<int>(std::lround(share * EFFECTS_PER_SHARE));

    Node* world = get_parent();
    const Vector2 foot = get_global_position();
    CombatFx::wood_chips(world, foot, cut_height, (-direction + CHIP_LIFT).normalized(), blow.chips + more);
    CombatFx::leaves(world, foot, crown_box(), leaf_color, blow.leaves + more);
    Sfx::play(CHOP_CUE, world, foot, blow.volume_db, blow.pitch + share * PITCH_PER_SHARE, CHOP_JITTER);
    // One more such blow will fell it: the tree tells the striker.
    const int64_t last_blow_from = TOUGHNESS - power;
    // True for the blow that crosses this power's threshold. Power 5 puts it at 10, so the blow
    // from 5 to 10 creaks and the next one fells. Power 15 puts it at 0, so a tree felled in one
    // blow gives no creak.
    if (before < last_blow_from && progress >= last_blow_from)
        Sfx::play(CREAK_CUE, world, foot, CREAK_DB, CREAK_PITCH);

    if (progress < TOUGHNESS) {
        _jolt(side * (blow.impulse + share), Player::hitstop_for(WOOD));
        return WOOD;
    }
    // Set now and not in the deferred call, so that another strike before the replacement is
    // turned away and cannot leave a second pile.
    felled = true;
    remove_from_group(Groups::MELEE_TARGETS);
    double fall = side;
    // A nearly vertical blow has no clear side. The toss is made once and passed on, so the
    // mirrored fall goes the same way as the local one.
    if (std::abs(direction.x) <= SIDEWAYS) fall = Random::shared().randi_range(0, 1) == 0 ? -1.0 : 1.0;
    // The rest of the swing still strikes its other targets before anything here changes.
    ObjectRef<ChoppableTree> self(this);
    // The handle is captured instead of `this`: if the tree is freed before the call runs, nothing
    // happens.
    call_deferred([self, fall] {
        if (ChoppableTree* tree = self.get()) tree->_replace_by_logs(fall);
    });
    return FELL;
}

void ChoppableTree::_deflect(Vector2 direction) {
    Node* world = get_parent();
    const Vector2 foot = get_global_position();
    // Sparks fly against the direction given: back at the striker.
    CombatFx::sparks(world, foot, cut_height + SPARK_ABOVE_CUT, direction);
    Sfx::play(DEFLECT_CUE, world, foot, DEFLECT_DB);
}

// Reacts in two parts: a small nudge shown now, and an impulse held back until the freeze ends. A
// further jolt during the freeze replaces the waiting impulse and time, while the nudges add up.
void ChoppableTree::_jolt(double impulse, double freeze) {
    _freeze = freeze;
    _pending_impulse = impulse;
    _sway += sign_of(impulse) * JOLT_NUDGE;
    if (_canopy) _canopy->set_rotation(_sway);
    set_physics_process(true);
}

void ChoppableTree::_physics_process(double delta) {
    if (_freeze > 0.0) {
        _freeze = std::max(0.0, _freeze - delta);
        if (_freeze > 0.0) {
            if (_canopy)
                _canopy->set_position(
                    Vector2(static_cast<float>(Random::shared().randf_range(-SHIVER, SHIVER)), 0.0f));
            return;
        }
        if (_canopy) _canopy->set_position(Vector2());
        _sway_velocity += _pending_impulse;
        _pending_impulse = 0.0;
    }
    // The angle is moved by the velocity just updated, which keeps a stiff spring steadier than
    // the old one would. These constants give about 2.4 swings a second.
    _sway_velocity += (-STIFFNESS * _sway - DAMPING * _sway_velocity) * delta;
    _sway += _sway_velocity * delta;
    // Both tests are needed: the angle passes zero at full speed, and the speed is zero at the
    // widest swing.
    if (std::abs(_sway) < REST_SWAY && std::abs(_sway_velocity) < REST_SWAY_VELOCITY) {
        _sway = 0.0;
        _sway_velocity = 0.0;
        set_physics_process(false);
    }
    if (_canopy) _canopy->set_rotation(_sway);
}

void ChoppableTree::_replace_by_logs(double side) {
    if (!is_inside_tree() || is_queued_for_deletion()) return;
    Node* parent = get_parent();
    if (!parent) return;
    if (Session* session = Session::of(get_tree()))
        session->mirror(FELL, this, get_global_position(), Array{side});
    auto* logs = dynamic_cast<ResourcePile*>(SceneRegistry::instantiate(LOGS));
    if (logs) {
        logs->set_position(get_position());
        parent->add_child(logs);
    }
    _fall(side, logs, false);
}

void ChoppableTree::topple_replica(double side) {
    if (!is_inside_tree() || is_queued_for_deletion()) return;
    // The host sends one side or the other; anything else falls to the right rather than half-way.
    side = side < 0.0 ? -1.0 : 1.0;
    felled = true;
    remove_from_group(Groups::MELEE_TARGETS);
    _fall(side, nullptr, true);
}

void ChoppableTree::_fall(double side, ResourcePile* logs, bool replica) {
    Node* parent = get_parent();
    // The new node must be in the scene before topple, which reads its parent and global position
    // and starts tweens on it.
    auto* falling = new FallingTree();
    falling->replica = replica;
    falling->set_position(get_position() + FallingTree::BEHIND_LOGS);
    parent->add_child(falling);
    // crown_box reads the crown's cover, so it is taken before the pointers are cleared. The
    // sprites have to move out here, or they would be deleted with the tree.
    falling->topple(_canopy, _shadow, side, logs, leaf_color, crown_box());
    _canopy = nullptr;
    _shadow = nullptr;
    set_physics_process(false);
    // Its regrowth site counts as empty from here.
    queue_free();
}
