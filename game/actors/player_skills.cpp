// The skill machinery that every calling shares: which skill a slot holds and when it may be used, how a
// press becomes a cast, the cooldowns and the skills' timers, growth with level, the aim arrow, and the
// routines the skills find creatures and allies, throw, repeat and wait with.

#include <algorithm>
#include <cmath>

#include "engine/core/math_funcs.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_skill_casts.h"
#include "game/actors/projectile.h"
#include "game/audio/sfx.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/services/settings.h"
#include "game/world/map_area.h"

namespace {

const StringName WHOOSH_LIGHT("whoosh_light");
const StringName TURRET("turret");
const StringName WILD_SHAPE("wild_shape");
const StringName STEEL_WHIRL("steel_whirl");

// Callers test this before narrowing a slot to int, so a number from outside, such as the one
// take_cast receives, can't turn into a different slot by truncation.
bool is_slot(int64_t slot) {
    return std::find(PlayerClass::SKILL_SLOTS.begin(), PlayerClass::SKILL_SLOTS.end(), slot) !=
           PlayerClass::SKILL_SLOTS.end();
}

// A name the catalogue doesn't hold counts as one second, never as no cooldown at all.
double catalogue_cooldown(const StringName& skill) {
    const PlayerClass::SkillInfo* info = PlayerClass::SKILL_INFO.find(skill);
    return info ? info->cooldown : 1.0;
}

bool is_aimed(const StringName& skill) {
    const PlayerClass::SkillInfo* info = PlayerClass::SKILL_INFO.find(skill);
    return info && info->aimed;
}

// The aim arrow of an armed skill: its length (0 for the spike bomb's, which follows the aim) and colour.
struct ArrowLook {
    StringName skill;
    double length;
    Color color;
};
// An aimed skill without a row here keeps AIM_ARROW_LENGTH and ARROW_COLOR in _update_aim_arrow.
// Dawn judgment's length comes to 70 + 41 = 111.
const ArrowLook ARROWS[] = {
    {StringName("bow"), 520.0, Color(0.96f, 0.85f, 0.62f, 0.9f)},
    {StringName("turret_volley"), 300.0, Color::hex_rgb(0xffb14e)},
    {StringName("hammer_smash"), 144.0, Color::hex_rgb(0xff7c3b)},
    {StringName("holy_fire"), 430.0, Color::hex_rgb(0xffd36b)},
    {StringName("holy_wave"), 380.0, Color::hex_rgb(0xffe7a3)},
    {StringName("earth_shatter"), 240.0, Color::hex_rgb(0xff6a3a)},
    {StringName("dawn_judgment"), 70.0 + 82.0 * 0.5, Color::hex_rgb(0xffd36b)},
    {StringName("spike_bomb"), 0.0, Color(1.0f, 0.65f, 0.3f, 0.85f)},
};
constexpr Color ARROW_COLOR{0.45f, 0.82f, 1.0f, 0.82f};
constexpr double BOMB_ARROW_SHORTEST = 40.0;
constexpr double BOMB_ARROW_LONGEST = 260.0;

}  // namespace

// ---- slots and readiness ----

StringName Player::skill_role() const {
    return role;
}

bool Player::skill_unlocked(int64_t slot) const {
    return is_slot(slot) && level >= PlayerClass::unlock_level(static_cast<int>(slot));
}

// Gives -1 when the skill isn't among this role's slots. The empty name is refused first, since a
// slot that holds no skill would otherwise compare equal to it.
int64_t Player::_slot_of(const StringName& skill) const {
    if (skill.empty()) return -1;
    for (int slot : PlayerClass::SKILL_SLOTS)
        if (PlayerClass::skill(skill_role(), slot) == skill) return slot;
    return -1;
}

bool Player::skill_armed(int64_t slot) const {
    return !_armed.empty() && is_slot(slot) && PlayerClass::skill(skill_role(), static_cast<int>(slot)) == _armed;
}

// A slot with no entry has not been cast yet and reads as ready; find is used so that asking adds
// no entry.
double Player::_cooldown_left(int64_t slot) const {
    const auto it = _cooldowns.find(slot);
    return it == _cooldowns.end() ? 0.0 : it->second;
}

bool Player::skill_ready(int64_t slot) const {
    if (!skill_unlocked(slot)) return false;
    // Only a remotely controlled copy gets slack: its timers may run a little behind those of the
    // peer that cast, and a cast made just in time there should not be refused here. Everyone else
    // must wait until the timer is fully down.
    const double slack = get_role() == Role::REMOTE_CONTROLLED ? CAST_TOLERANCE : 0.0;
    // The turret goes by charges instead of _cooldowns. The slack > 0 test matters because without
    // it a recharge standing at zero would pass with no charge in hand.
    if (PlayerClass::skill(skill_role(), static_cast<int>(slot)) == TURRET)
        return turret_charges > 0 || (slack > 0.0 && turret_recharge <= slack);
    // In wolf form the other slots also wait for Q, because casting one of them leaves the form
    // and starts Q's cooldown afresh.
    if (_wolf_form && slot != PlayerClass::Q && _cooldown_left(PlayerClass::Q) > slack) return false;
    return _cooldown_left(slot) <= slack;
}

// The wait still to come, without the tolerance skill_ready may grant. A turret in hand reads as 0
// even while the next one recharges. In wolf form the longer wait counts: 2 seconds left on the
// slot and 5 on Q give 5.
double Player::skill_cooldown(int64_t slot) const {
    if (is_slot(slot) && PlayerClass::skill(skill_role(), static_cast<int>(slot)) == TURRET)
        return turret_charges > 0 ? 0.0 : turret_recharge;
    const double left = _cooldown_left(slot);
    return _wolf_form ? std::max(left, _cooldown_left(PlayerClass::Q)) : left;
}

double Player::skill_duration(int64_t slot) const {
    const StringName skill = is_slot(slot) ? PlayerClass::skill(skill_role(), static_cast<int>(slot)) : StringName();
    if (skill == TURRET) return TURRET_RECHARGE;
    return catalogue_cooldown(skill);
}

// ---- pressing and casting ----

void Player::activate_ability(int64_t slot) {
    if (!is_slot(slot)) return;
    const StringName skill = PlayerClass::skill(skill_role(), static_cast<int>(slot));
    if (skill.empty() || dead || _controls_locked || _busy || !skill_ready(slot)) return;
    if (skill == TURRET) {
        // The turret is armed by the press and placed by a left click, first facing the way the figure does.
        if (_armed != TURRET) {
            const int octant = _view.animation ? _view.animation->get_octant() : 0;
            // An octant is an eighth of a turn, so octant 2 gives a bearing of a quarter turn.
            // With no animation the bearing starts at 0.
            turret_bearing = Math::wrap_angle(octant * Math::PI / 4.0);
            _armed = TURRET;
        }
        return;
    }
    const Settings* settings = Services::settings(get_tree());
    // With the aim arrow switched on, the first press only arms an aimed skill and the second
    // casts it. Without settings, or for a skill that isn't aimed, the first press casts at once.
    if (is_aimed(skill) && settings && settings->aim_arrows && _armed != skill) {
        _armed = skill;
        return;
    }
    cast(slot, _aim_point());
}

// Only the predicting copy sends, so a cast that arrives from elsewhere is not sent out again. The
// order of slot, point and bearing, and their types, must match what take_cast unpacks.
void Player::_send_cast(int64_t slot, Vector2 point) {
    if (get_role() != Role::PREDICTED) return;
    if (Session* session = Services::session(get_tree()))
        session->command("cast", Array{Variant(slot), Variant(point), Variant(turret_bearing)});
}

// A point on the figure itself has no direction to normalize, so the way the figure faces stands
// in and the skills still get a usable direction.
Vector2 Player::_toward(Vector2 point) const {
    const Vector2 offset = point - get_global_position();
    return offset.is_zero_approx() ? _facing_direction() : offset.normalized();
}

void Player::cast(int64_t slot, Vector2 point) {
    const StringName skill = is_slot(slot) ? PlayerClass::skill(skill_role(), static_cast<int>(slot)) : StringName();
    _armed = StringName();
    if (skill == STEEL_WHIRL && _timed.whirl_remaining > 0.0 && !dead) {
        // A second cast while the whirl spins stops it early, and costs nothing.
        _send_cast(slot, point);
        _timed.whirl_remaining = 0.0;
        return;
    }
    // Death and readiness are checked here as well as at the press, since take_cast comes straight
    // to this method and leaves both to it. The armed skill has been cleared by now even if the
    // cast is refused.
    if (skill.empty() || dead || !skill_ready(slot)) return;
    _send_cast(slot, point);
    // Any skill but Q ends the wolf form, and does so before the skill runs. Q then starts its
    // whole catalogue cooldown, which the cooldown boon doesn't shorten.
    if (_wolf_form && slot != PlayerClass::Q) {
        _shift_shape(false);
        _cooldowns[PlayerClass::Q] = catalogue_cooldown(WILD_SHAPE);
    }
    if (skill == TURRET) {
        // A cast let in by the tolerance may find no charge, and the count must not drop below
        // zero. A recharge already running is left alone, so placing a second turret doesn't
        // restart the wait for the first.
        if (turret_charges > 0) --turret_charges;
        if (turret_recharge <= 0.0) turret_recharge = TURRET_RECHARGE;
    } else if (skill == WILD_SHAPE) {
        _cooldowns[slot] = catalogue_cooldown(skill);
    } else {
        // The boon is a share taken off: 10 seconds with a boon of 0.2 become 8.
        _cooldowns[slot] = catalogue_cooldown(skill) * (1.0 - boon_stats.cooldown);
    }
    // The skill runs on whichever copy gets this far; the last argument tells it whether that copy
    // runs the rules.
    PlayerSkillCasts::run(*this, skill, point, _toward(point), Session::runs_rules(this));
}

// Everything is checked before anything changes, so a refused command leaves the aim and bearing
// as they were. True means the command was well formed and the player free to act; cast may still
// turn it down for death or cooldown.
bool Player::take_cast(const Array& args) {
    if (args.size() != 3 || args[0].get_type() != Variant::INT || !is_slot(args[0].to_int())) return false;
    const Vector2* point = args[1].get_if<Vector2>();
    if (!point || !point->is_finite()) return false;
    // A bearing sent as anything but a finite real is no cast at all.
    if (args[2].get_type() != Variant::FLOAT || !std::isfinite(args[2].to_float())) return false;
    if (_controls_locked || _busy) return false;
    // The aim is held within the map before the cast uses it, so a skill can't be placed outside.
    net_input.network_aim = MapArea::clamp(*point);
    turret_bearing = Math::wrap_angle(args[2].to_float());
    cast(args[0].to_int(), net_input.network_aim);
    return true;
}

void Player::_crimson_judgment() {
    PlayerSkillCasts::crimson_judgment(*this);
}

// The haste comes with a shift either way, into the wolf or out of it, and sets the potion's time
// to its full length instead of adding to what is left.
void Player::_shift_shape(bool to_wolf) {
    set_wolf_form(to_wolf);
    if (Boons::shift_haste(boons)) {
        _timed.speed_potion_remaining = SPEED_POTION_DURATION;
        _timed.free_haste = true;
    }
}

// ---- growth with level ----

double Player::skill_scale() const {
    return 1.0 + SKILL_GROWTH * static_cast<double>(level - 1);
}

// Leaves out damage_multiplier, so it suits _throw and melee_damage, which apply that themselves.
// The flat argument is the share of the level bonus added before scaling: base 20, flat 0.5, bonus
// 4 and scale 1.5 give 22 * 1.5 = 33.
int64_t Player::skill_base(double base, double flat) const {
    return std::lround((base + static_cast<double>(level_damage_bonus) * flat) * skill_scale());
}

// For damage dealt directly. Handing this result to _throw would count the multiplier twice. It
// rounds a second time: a base of 33 at 1.25 is 41.25 and lands as 41.
int64_t Player::skill_damage(double base, double flat) const {
    return std::lround(static_cast<double>(skill_base(base, flat)) * damage_multiplier());
}

int64_t Player::skill_heal(double base) const {
    return std::lround(base * skill_scale());
}

double Player::effect_reach(double base) const {
    return base * (1.0 + EFFECT_GROWTH * static_cast<double>(level - 1));
}

// Durations share the growth of reach, so a change to effect_reach lengthens or shortens them too.
double Player::effect_seconds(double base) const {
    return effect_reach(base);
}

// ---- the skill tick and the aim arrow ----

void Player::_tick_skills(double delta) {
    for (auto& entry : _cooldowns) entry.second = _count_down(entry.second, delta);
    _timed.boost_remaining = _count_down(_timed.boost_remaining, delta);
    _timed.empowered_remaining = _count_down(_timed.empowered_remaining, delta);
    _timed.defensive_forge_remaining = _count_down(_timed.defensive_forge_remaining, delta);
    _timed.bold_remaining = _count_down(_timed.bold_remaining, delta);
    _timed.iron_courage_remaining = _count_down(_timed.iron_courage_remaining, delta);
    _timed.last_stand_remaining = _count_down(_timed.last_stand_remaining, delta);
    // An unused bold blow lapses with its window.
    if (_timed.bold_remaining <= 0.0) _timed.bold_ready = false;
    if (_timed.whirl_remaining > 0.0) {
        _timed.whirl_remaining = _count_down(_timed.whirl_remaining, delta);
        _whirl_wait -= delta;
        // The wait falls on every copy, but only the one that runs the rules cuts and restarts it.
        // A cut may still land on the tick that ends the whirl, as the time left was tested before
        // it was lowered.
        if (_whirl_wait <= 0.0 && Session::runs_rules(this)) {
            // The wait restarts whole rather than keeping the overshoot.
            _whirl_wait = STEEL_WHIRL_INTERVAL;
            PlayerSkillCasts::whirl_cut(*this);
        }
    }
    crimson_recharge = _count_down(crimson_recharge, delta);
    // Charges come back one at a time. When the last is back the recharge rests at 0, which is
    // what cast looks for to start a new one.
    if (turret_charges < TURRET_CHARGES) {
        turret_recharge -= delta;
        if (turret_recharge <= 0.0) {
            ++turret_charges;
            turret_recharge = turret_charges < TURRET_CHARGES ? TURRET_RECHARGE : 0.0;
        }
    } else {
        turret_recharge = 0.0;
    }
}

void Player::_update_aim_arrow() {
    if (!_view.aim_arrow) return;
    if (_armed.empty() || !is_aimed(_armed) || !is_local()) {
        _view.aim_arrow->set_visible(false);
        return;
    }
    const Vector2 offset = _aim_point() - get_global_position();
    // With the aim on the figure itself the arrow keeps its last direction.
    if (!offset.is_zero_approx()) _aim_direction = offset.normalized();
    double length = AIM_ARROW_LENGTH;
    Color color = ARROW_COLOR;
    for (const ArrowLook& look : ARROWS) {
        if (look.skill != _armed) continue;
        // Length 0 follows the aim within limits: an aim 500 away draws 260, one 10 away draws 40.
        length = look.length > 0.0 ? look.length
                                   : std::clamp(static_cast<double>(offset.length()), BOMB_ARROW_SHORTEST,
                                                BOMB_ARROW_LONGEST);
        color = look.color;
    }
    _view.aim_arrow->set_polygon(aim_polygon(length));
    _view.aim_arrow->set_color(color);
    _view.aim_arrow->set_rotation(_aim_direction.angle());
    _view.aim_arrow->set_visible(true);
}

// ---- routines of the skills ----

std::vector<NightmareSpider*> Player::_spiders_within(Vector2 point, double radius) const {
    std::vector<NightmareSpider*> found;
    for (Node* member : get_tree()->get_nodes_in_group(Groups::NIGHTMARE_SPIDERS)) {
        auto* creature = dynamic_cast<NightmareSpider*>(member);
        if (creature && !creature->dead && creature->get_global_position().distance_to(point) <= radius)
            found.push_back(creature);
    }
    return found;
}

// The caster isn't left out: as a living member of the group it stands at distance 0, so a skill
// meant for others must skip it.
std::vector<Player*> Player::_allies_within(double radius) const {
    std::vector<Player*> found;
    const Vector2 here = get_global_position();
    for (Node* member : get_tree()->get_nodes_in_group(Groups::PLAYER)) {
        auto* ally = dynamic_cast<Player*>(member);
        if (ally && !ally->dead && ally->get_global_position().distance_to(here) <= radius) found.push_back(ally);
    }
    return found;
}

// Takes over the projectile, which is freed here if there is no parent to hold it, so callers must
// not use it afterwards. The base damage must not include damage_multiplier yet.
void Player::_throw(Projectile* projectile, Vector2 direction, int64_t base_damage) {
    Node* host = get_parent();
    if (!host) {
        projectile->free();
        return;
    }
    projectile->set_direction(direction);
    projectile->credit = this;
    projectile->set_damage(std::lround(static_cast<double>(base_damage) * damage_multiplier()));
    // The projectile becomes a sibling of the player, so the local position carries over as it is.
    // It is fully set up before add_child puts it in the tree.
    projectile->set_position(get_position());
    host->add_child(projectile);
    Sfx::play(WHOOSH_LIGHT, this, get_global_position(), -4.0, 0.9);
}

// The first action comes at once and the rest are timed from now, not chained: count 3 at 0.5 acts
// at 0, 0.5 and 1.0 seconds. One that falls due while the player is dead is skipped without
// cancelling those after it.
void Player::_repeat(int64_t count, double interval, std::function<void()> action) {
    if (count <= 0) return;
    action();
    for (int64_t k = 1; k < count; ++k) {
        _after(interval * static_cast<double>(k), [this, action] {
            if (!dead && is_inside_tree()) action();
        });
    }
}

void Player::_after(double seconds, std::function<void()> step) {
    // Outside the tree the step is dropped, not kept for later.
    if (!is_inside_tree()) return;
    // A connection made with the player as its owner dies with it: a step never outlives its caster.
    get_tree()->create_timer(seconds, false, true)->timeout.connect(std::move(step), this);
}

// Unlike _after, this wait goes on while the game is paused. The step is still tied to the player
// and is likewise dropped outside the tree.
void Player::_after_through_pause(double seconds, std::function<void()> step) {
    if (!is_inside_tree()) return;
    get_tree()->create_timer(seconds, true, false)->timeout.connect(std::move(step), this);
}
