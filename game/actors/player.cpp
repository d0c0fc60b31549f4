/*
 * Builds the player's node, publishes its fields for replication and saving, and runs its physics
 * tick according to who controls it. Each tick asks get_role first: a replica only presents
 * itself, while every other role runs _simulate, and a predicting guest then applies the host's
 * correction and reports. A living player's step runs timers, input and swing requests before it
 * chooses a velocity, moves, and advances the figure and weapon, because each stage reads what the
 * earlier ones left. The setters for busy, locked controls and wolf form also clear waiting clicks
 * or armed skills.
 */
#include "game/actors/player.h"

#include "engine/core/math_funcs.h"
#include "engine/io/resource_loader.h"
#include "engine/physics/circle_shape2d.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/render/texture2d.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/lantern.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_weapon.h"
#include "game/fx/turret_placement.h"
#include "game/items/items.h"
#include "game/network/acting_peer_scope.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/services/services.h"

QCLASS_IMPL(Player)

namespace {

// Made once, so the comparison in each tick does not build a new name.
const StringName BOW_STYLE("bow");

}  // namespace

// Fields are bound directly, through a nested struct, or by getter and setter. A write to one of
// the last kind, such as busy, controls_locked or wolf_form, runs the setter with its side
// effects.
void Player::_bind(ClassInfo& info) {
    // Replicated and saved fields go by these exact names.
    info.property("network_id", &Player::network_id);
    info.property("seat", &Player::seat);
    info.property("network_swing_serial", &Player::_net, &NetState::network_swing_serial);
    info.property("network_ack", &Player::_net, &NetState::network_ack);
    // Counter and position travel as one property, so a new count cannot arrive apart from its
    // position.
    info.property("net_teleport", &Player::_get_net_teleport, &Player::_set_net_teleport);
    info.property("experience", &Player::experience);
    info.property("level", &Player::level);
    info.property("level_damage_bonus", &Player::level_damage_bonus);
    info.property("max_health", &Player::max_health);
    info.property("health", &Player::health);
    info.property("dead", &Player::dead);
    info.property("killed_by", &Player::killed_by);
    info.property("prestige", &Player::prestige);
    info.property("kills", &Player::kills);
    info.property("role", &Player::role);
    info.property("selected_slot", &Player::selected_slot);
    info.property("busy", &Player::is_busy, &Player::set_busy);
    info.property("controls_locked", &Player::is_controls_locked, &Player::set_controls_locked);
    info.property("max_speed", &Player::_tuning, &Tuning::max_speed);
    info.property("acceleration", &Player::_tuning, &Tuning::acceleration);
    info.property("deceleration", &Player::_tuning, &Tuning::deceleration);
    info.property("turn_acceleration", &Player::_tuning, &Tuning::turn_acceleration);
    info.property("glide_dead_zone", &Player::_tuning, &Tuning::glide_dead_zone);
    info.property("glide_speed", &Player::_tuning, &Tuning::glide_speed);
    info.property("move_input", &Player::_motion, &Motion::move_input);
    info.property("travel_velocity", &Player::_motion, &Motion::travel_velocity);
    info.property("sprinting", &Player::_motion, &Motion::sprinting);
    info.property("jump_remaining", &Player::_timed, &TimedStates::jump_remaining);
    info.property("web_remaining", &Player::_timed, &TimedStates::web_remaining);
    info.property("web_slow_remaining", &Player::_timed, &TimedStates::web_slow_remaining);
    info.property("speed_potion_remaining", &Player::_timed, &TimedStates::speed_potion_remaining);
    info.property("speed_potion_drain", &Player::_timed, &TimedStates::speed_potion_drain);
    info.property("bold_remaining", &Player::_timed, &TimedStates::bold_remaining);
    info.property("bold_ready", &Player::_timed, &TimedStates::bold_ready);
    info.property("boost_remaining", &Player::_timed, &TimedStates::boost_remaining);
    info.property("empowered_remaining", &Player::_timed, &TimedStates::empowered_remaining);
    info.property("defensive_forge_remaining", &Player::_timed, &TimedStates::defensive_forge_remaining);
    info.property("iron_courage_remaining", &Player::_timed, &TimedStates::iron_courage_remaining);
    info.property("last_stand_remaining", &Player::_timed, &TimedStates::last_stand_remaining);
    info.property("whirl_remaining", &Player::_timed, &TimedStates::whirl_remaining);
    info.property("stoneskin_remaining", &Player::_timed, &TimedStates::stoneskin_remaining);
    info.property("mending_remaining", &Player::_timed, &TimedStates::mending_remaining);
    info.property("fury_remaining", &Player::_timed, &TimedStates::fury_remaining);
    info.property("wolf_form", &Player::is_wolf_form, &Player::set_wolf_form);
    info.property("_roll_time", &Player::_roll_time);
    info.property("_roll_direction", &Player::_roll_direction);
}

Player::Player() {
    set_collision_layer(PLAYERS_LAYER);
    // Only the world for now; _ready adds the structures to this mask.
    set_collision_mask(WORLD_LAYER);
    // Joined here as well as at start-up, so a player made and bound before it enters the world is
    // already among the living for whoever looks.
    add_to_group(Groups::PLAYER);
}

Player::~Player() = default;

Player::PileMaker Player::pile_maker = nullptr;
Player::CrossMaker Player::cross_maker = nullptr;

// Returns a node without a parent, which the caller has to place or free. _ready finds "Visual"
// and "Lantern" by these names, so a rename must be made in both places. The weapon is not built
// here but in _ready.
Node* Player::make_scene() {
    auto* player = new Player();
    player->set_name("Player");
    // A player must see itself when it walks behind a crown or a roof.
    player->add_to_group(Groups::REVEAL_BEHIND_PROPS);
    auto* feet = new CollisionShape2D();
    feet->set_name("CollisionShape");
    feet->set_shape(std::make_shared<CircleShape2D>(BODY_RADIUS));
    player->add_child(feet);
    auto* shadow = new Sprite2D();
    shadow->set_name("Shadow");
    shadow->set_texture(ResourceLoader::load<Texture2D>(SHADOW_TEXTURE));
    shadow->set_scale(Vector2(static_cast<float>(SHADOW_REST), static_cast<float>(SHADOW_REST)));
    shadow->set_modulate(Color(1.0f, 1.0f, 1.0f, 0.85f));
    player->add_child(shadow);
    auto* figure = new PlayerAnimation();
    figure->set_name("Visual");
    player->add_child(figure);
    auto* light = new Lantern();
    light->set_name("Lantern");
    player->add_child(light);
    return player;
}

// The order is fixed: counter first, position second, as _set_net_teleport expects.
Array Player::_get_net_teleport() const {
    Array pair;
    pair.push_back(Variant(_net.net_teleport_counter));
    pair.push_back(Variant(_net.net_teleport_position));
    return pair;
}

void Player::_set_net_teleport(Array pair) {
    // A malformed pair from the wire is dropped whole rather than half applied.
    if (pair.size() != 2 || pair[0].get_type() != Variant::INT) return;
    // The pointer is null when the second entry is not a Vector2. Non-finite coordinates are
    // refused as well, because a NaN would spread through all later position arithmetic.
    const Vector2* at = pair[1].get_if<Vector2>();
    if (!at || !at->is_finite()) return;
    _net.net_teleport_counter = pair[0].to_int();
    _net.net_teleport_position = *at;
}

void Player::set_busy(bool on) {
    _busy = on;
    // Whoever took or gave back the pointer, a click waiting from before must not fire now.
    _buffered = false;
}

void Player::set_controls_locked(bool on) {
    _controls_locked = on;
    _buffered = false;
    // The click that closed a menu must not swing on the way out.
    _swing_release_required = true;
    // Locking stops the player on the spot instead of letting it coast; unlocking leaves the
    // motion as it is.
    if (on) {
        velocity = Vector2();
        _motion.move_input = Vector2();
    }
}

void Player::set_wolf_form(bool on) {
    // Compared before the assignment, so writing the same shape again neither disarms a skill nor
    // rebuilds the figure.
    const bool changed = on != _wolf_form;
    // A skill armed in one shape is not carried into the other.
    if (changed) _armed = StringName();
    _wolf_form = on;
    // On every peer where the shape changes, replication included; a player not yet ready takes its
    // figure at start-up.
    if (changed && is_node_ready()) _present_form();
}

// Worked out afresh at each call, so it follows a session as it starts or ends. With one guest,
// the host sees its own avatar as HOST_OWN and the guest's as REMOTE_CONTROLLED; the guest sees
// its own as PREDICTED and the host's as REPLICA. Outside the tree, or with no session playing,
// the answer is SOLO.
Player::Role Player::get_role() const {
    const Session* session = is_inside_tree() ? Services::session(get_tree()) : nullptr;
    if (!session || !session->playing) return Role::SOLO;
    if (Session::runs_rules(this))
        return network_id == Session::HOST_PEER ? Role::HOST_OWN : Role::REMOTE_CONTROLLED;
    return network_id == session->local_peer() ? Role::PREDICTED : Role::REPLICA;
}

// True for the avatar steered on this machine. REMOTE_CONTROLLED is left out although the host
// simulates it, because its input comes from a guest.
bool Player::is_local() const {
    Role r = get_role();
    return r == Role::SOLO || r == Role::HOST_OWN || r == Role::PREDICTED;
}

// Outline of an arrow along +x: the tail at 18 with a notch at 22, and a head 13 long and 12 wide.
// A length of 100 puts the tip at 100 and the head's base at 87. Below a length of 31 the base
// would fall behind the tail and the outline would fold over itself.
std::vector<Vector2> Player::aim_polygon(double length) {
    const float l = static_cast<float>(length);
    return {{18.0f, -1.8f},    {l - 13.0f, -1.8f}, {l - 13.0f, -6.0f}, {l, 0.0f},
            {l - 13.0f, 6.0f}, {l - 13.0f, 1.8f},  {18.0f, 1.8f},      {22.0f, 0.0f}};
}

// The inventory must exist before this runs, since its signal is connected without a check. The
// animation and the lantern may be absent and are tested before use.
void Player::_ready() {
    add_to_group(Groups::PLAYER);
    set_collision_mask(get_collision_mask() | STRUCTURES_LAYER);
    // Built only when there is none, which also keeps the impact signal connected once, so that
    // one impact does not strike twice.
    if (!weapon) {
        weapon = new PlayerWeapon();
        weapon->set_name("Weapon");
        add_child(weapon);
        weapon->impact.connect([this](Vector2 direction) { _strike(direction); }, this);
    }
    _view.animation = get_node_as<PlayerAnimation>("Visual");
    _view.lantern = get_node_as<Lantern>("Lantern");
    _build_presentation();
    auto* placement = new TurretPlacement();
    placement->player = this;
    add_child(placement);
    inventory->slots_changed.connect([this] { _sync_held(); }, this);
    if (_view.animation) {
        _view.knight_height = _view.animation->get_artwork_height();
        _view.knight_stride = _view.animation->get_stride_distance();
    }
    _sync_presentation();
    if (_view.lantern) _view.lantern->snap();
}

// Counts a timer down and never returns less than 0. Remainders up to 1e-9 count as finished: ten
// steps of 0.1 from 1.0 leave about 1.4e-16, which would otherwise keep a state alive for one more
// tick.
double Player::_count_down(double remaining, double delta) {
    constexpr double ROUNDING = 1e-9;
    const double left = remaining - delta;
    return left > ROUNDING ? left : 0.0;
}

void Player::_physics_process(double delta) {
    // Read once, so the whole tick is handled under the same role.
    Role r = get_role();
    if (r == Role::REPLICA) {
        // Another player's avatar on a guest: replication places it, and it only presents itself.
        _present_replica(delta);
        return;
    }
    {
        // The guest's avatar runs on the host on that guest's behalf: feedback made during its step goes to
        // the guest.
        Session* session = r == Role::REMOTE_CONTROLLED ? Services::session(get_tree()) : nullptr;
        // Only a remote-controlled avatar passes a session. The scope ends with the block, so
        // nothing after the step is credited to that guest.
        ActingPeerScope acting(session, network_id);
        _simulate(delta);
    }
    if (r == Role::PREDICTED) {
        // The correction first, so the report and the history already stand where the host put the avatar.
        _apply_correction();
        _report();
    }
}

void Player::_simulate(double delta) {
    // Cleared before the death check, so a fallen player does not keep the evasion of its last
    // living tick.
    _evading_this_tick = false;
    if (dead) {
        _simulate_dead(delta);
        return;
    }
    // A haste's drain may fell the player, which ends the step.
    if (_tick_potions(delta)) return;
    _timed.jump_remaining = _count_down(_timed.jump_remaining, delta);
    // Both are filled in by _tick_web: slowed goes into the move state, while rooted is applied
    // last, over whatever movement was chosen.
    bool rooted = false, slowed = false;
    _tick_web(delta, rooted, slowed);
    _tick_skills(delta);
    // Repeated every tick, so a skill armed during a lock is dropped too, and done before the aim
    // arrow is updated so that the arrow already sees none armed.
    if (_controls_locked || _busy) _armed = StringName();
    _update_aim_arrow();
    _regenerate(delta);
    _motion.move_input = _controls_locked ? Vector2() : _movement_input();
    _hurt_grace = _count_down(_hurt_grace, delta);
    _update_focus();
    _request_swings(delta);

    MoveState state;
    state.locked = _controls_locked;
    // Read after _request_swings, so a swing begun in this tick already counts for its movement.
    state.attacking = weapon && weapon->is_swinging();
    // The tool is looked up only during a swing; attacking also implies that the weapon exists.
    state.bow = state.attacking && Items::tool(weapon->get_equipped()).style == BOW_STYLE;
    state.committed = weapon && weapon->is_committed();
    // Any movement input counts as sprinting; locked controls give zero input and so end it.
    _motion.sprinting = !_motion.move_input.is_zero_approx();
    state.haste = _timed.speed_potion_remaining > 0.0;
    state.bold = _timed.bold_remaining > 0.0;
    state.overdrive = _timed.boost_remaining > 0.0;
    state.wolf = _wolf_form;
    state.slowed = slowed;

    Vector2 desired;
    double rate = 0.0;
    choose_desired(state, desired, rate, delta);
    desired = apply_speed_factors(desired, state);
    if (rooted) {
        // A web holds the feet, and ends a dash on the spot.
        desired = Vector2();
        // A zero desired velocity alone would let the player slow down gradually. The dash and
        // roll times are cleared as well, so neither resumes when the web lets go.
        velocity = Vector2();
        _dash_time = 0.0;
        _roll_time = 0.0;
    }
    _move(state, desired, rate, delta);
    _present_figure(state.attacking, delta);
    if (weapon) {
        // Octants are steps of 45 degrees with y pointing down: 0 faces right and 2 gives 90
        // degrees, straight down. Without a figure the weapon faces right.
        const int octant = _view.animation ? _view.animation->get_octant() : 0;
        const bool hurry = _motion.sprinting || _buffered || _swing_held();
        weapon->advance(delta, Vector2::from_angle(octant * Math::PI / 4.0), hurry);
    }
    _sync_presentation();
}

void Player::_simulate_dead(double delta) {
    // The fallen coast to rest along the walls and read no input.
    velocity = velocity.move_toward(Vector2(), static_cast<float>(_tuning.deceleration * delta));
    Vector2 from = get_global_position();
    _move_gliding();
    // Taken from the distance really covered, so a body stopped by a wall reports no travel
    // whatever its velocity says: 2 px in 0.02 s is 100 px/s. A zero delta gives zero instead of a
    // division by zero.
    _motion.travel_velocity =
        delta > 0.0 ? (get_global_position() - from) / static_cast<float>(delta) : Vector2();
    // Zero vectors stand for no movement, while the delta still lets the figure's own time run on.
    if (_view.animation) _view.animation->advance(Vector2(), Vector2(), delta);
    _sync_presentation();
}
