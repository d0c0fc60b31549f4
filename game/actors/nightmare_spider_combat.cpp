// The creature's side of combat: when it strikes and the timeline of a strike, the bite and the spitter
// shot, blows and their hitstop, stagger, guard and push, crowd control, and death with its kill credit.
// Only where the world is simulated; a guest's copy presents what the host decided.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/physics/area2d.h"
#include "engine/scene/scene_tree.h"
#include "fmt/format.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/nightmare_spider_tables.h"
#include "game/actors/player.h"
#include "game/actors/spitter_projectile.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/services/groups.h"

using namespace NightmareSpiderTables;

namespace {

// The clock advances by sums of ticks; a reading this near a mark has reached it, so that the bite lands
// on its tick at every rate.
constexpr double EPSILON = 1e-9;

bool finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

const StringName& outcome_flesh() {
    static const StringName name("flesh");
    return name;
}

const StringName& outcome_kill() {
    static const StringName name("kill");
    return name;
}

}  // namespace

Player* NightmareSpider::killer() const {
    return _killer.get();
}

// ---- strikes ----

Player* NightmareSpider::_prey_in_reach() {
    Player* prey = _nearest_prey();
    if (!prey) return nullptr;
    const Vector2 there = prey->get_global_position();
    if (get_global_position().distance_to(there) > reach) return nullptr;
    return _sees(there) ? prey : nullptr;
}

void NightmareSpider::_try_strike() {
    if (_stagger > 0.0 || _cooldown > 0.0) return;
    Player* prey = _prey_in_reach();
    if (!prey) return;
    strike_time = 0.0;
    _bite_hold = 0.0;
    _strike_target = prey;
    Vector2 toward = (prey->get_global_position() - get_global_position()).normalized();
    if (toward == Vector2()) toward = Vector2(0.0f, 1.0f);
    _strike_direction = toward;
    _heading = toward;
    _bitten = false;
    Sfx::play(StringName("spider_hiss"), get_parent(), get_global_position(), -9.0, _breed == STALKER ? 1.15 : 1.0);
}

void NightmareSpider::_advance_strike(double delta) {
    if (_bite_hold > 0.0) {
        _bite_hold = _count_down(_bite_hold, delta);
        return;
    }
    const double before = strike_time;
    strike_time += delta;
    if (before < WINDUP - EPSILON && strike_time >= WINDUP - EPSILON)
        Sfx::play(StringName("spider_bite"), get_parent(), get_global_position(), -2.0, 1.0);
    if (!_bitten && strike_time >= WINDUP + LUNGE - EPSILON) {
        strike_time = WINDUP + LUNGE;
        _bitten = true;
        _bite_hold = BITE_HOLD;
        _land_bite();
    } else if (strike_time >= WINDUP + LUNGE + RECOVER - EPSILON) {
        strike_time = -1.0;
        _cooldown = is_spitter() ? Random::shared().randf_range(SPIT_COOLDOWN_MIN, SPIT_COOLDOWN_MAX)
                                 : Random::shared().randf_range(COOLDOWN_MIN, COOLDOWN_MAX);
    }
}

void NightmareSpider::_land_bite() {
    if (is_spitter()) {
        // The shot flies where the prey stood when the strike began, whatever it did since.
        Node* parent = get_parent();
        if (!parent) return;
        auto* shot = new SpitterProjectile();
        shot->set_direction(_strike_direction);
        shot->web = _breed == WEB_SPITTER;
        shot->set_damage(bite());
        shot->set_position(get_global_position());
        parent->add_child(shot);
        return;
    }
    // The bite lands only on the prey the strike began at, still the nearest, in reach and in sight.
    Player* target = _strike_target.get();
    if (!target || target->is_queued_for_deletion() || target != _prey_in_reach()) return;
    target->receive_hit((target->get_global_position() - get_global_position()).normalized(), this, bite());
}

// ---- blows ----

StringName NightmareSpider::receive_strike(int64_t damage, Player* source, Vector2 direction) {
    return _wound(damage, direction, source);
}

StringName NightmareSpider::receive_hazard(int64_t damage, Vector2 direction, Player* credit) {
    return _wound(damage, direction, credit);
}

StringName NightmareSpider::_wound(int64_t damage, Vector2 direction, Player* killer) {
    if (dead) return StringName();
    // A blow never heals, and a push that is not a direction pushes nowhere.
    damage = std::max<int64_t>(0, damage);
    if (!finite(direction)) direction = Vector2();
    health = static_cast<int>(std::max<int64_t>(0, health - damage));
    const bool lethal = health == 0;
    const bool interrupts = lethal || _stagger_guard <= 0.0;
    if (interrupts) _freeze = Player::hitstop_for(lethal ? outcome_kill() : outcome_flesh());
    _flash = 1.0;
    _squash = 1.0;
    if (interrupts) {
        _stagger = STAGGER_SECONDS;
        _stagger_guard = STAGGER_GUARD;
        _pending_knockback = direction * static_cast<float>(lethal ? KILL_KNOCKBACK : WOUND_KNOCKBACK);
        // Only the wind-up can be broken; once the lunge began the bite comes.
        if (is_striking() && strike_time < WINDUP) {
            strike_time = -1.0;
            _bite_hold = 0.0;
            _cooldown = INTERRUPT_COOLDOWN;
        }
    }

    Node* host = get_parent();
    const Vector2 feet = get_global_position();
    const double size = std::max(_size, 0.6);
    CombatFx::ichor(host, feet, 18.0 * _size, direction, lethal ? 20 : 12, (lethal ? 1.35 : 1.0) * size);
    // The number tells the blow's damage, not the health it took.
    CombatFx::float_text(host, feet + Vector2(0.0f, static_cast<float>(_stats.bar - 16.0)),
                         fmt::format("{}", damage), Color(1.0f, 0.95f, 0.97f), lethal ? 17 : 15);
    Sfx::play(outcome_flesh(), host, feet, 0.0, lethal ? 0.88 : 1.0);
    _show_damage();
    if (!lethal) return outcome_flesh();

    dead = true;
    _killer = killer;
    _leave_the_living();
    // The death waits out the lethal hitstop on the physics clock, so it stretches with a slowdown.
    if (SceneTree* tree = get_tree()) {
        std::shared_ptr<SceneTreeTimer> timer = tree->create_timer(_freeze, false, true);
        timer->timeout.connect([this] { _begin_death(); }, this);
    }
    if (killer) {
        ++killer->kills;
        killer->earn_kill_experience(experience);
    }
    // Last: a listener may end the Nightmare here, and the creature must not be touched after it.
    died.emit(this, killer);
    return outcome_kill();
}

void NightmareSpider::_leave_the_living() {
    remove_from_group(Groups::MELEE_TARGETS);
    remove_from_group(Groups::NIGHTMARE_SPIDERS);
    // Not while the physics server may be walking its bodies: at the end of the frame.
    ObjectRef<NightmareSpider> self(this);
    call_deferred([self] {
        NightmareSpider* s = self.get();
        if (!s) return;
        s->set_collision_layer(0);
        if (Area2D* box = s->hurtbox()) box->set_collision_layer(0);
    });
}

void NightmareSpider::_begin_death() {
    Node* host = get_parent();
    const Vector2 feet = get_global_position();
    Sfx::play(StringName("spider_death"), host, feet, -3.0, _breed == STALKER ? 1.12 : 1.0);
    CombatFx::smoke(host, feet);
    CombatFx::stain(host, feet, _pending_knockback, 1.2);
    // Shown also when nobody is credited, so a trap's kill still tells what it was worth.
    CombatFx::float_text(host, feet + Vector2(0.0f, static_cast<float>(_stats.bar + 2.0)),
                         fmt::format("+{} XP", experience), CombatFx::EXPERIENCE, _breed == WEAVER ? 16 : 13,
                         38.0);
    if (Player* credited = _killer.get()) {
        ObjectRef<Player> killer = _killer;
        CombatFx::experience_motes(host, feet + Vector2(0.0f, -16.0f), credited, _breed == WEAVER ? 6 : 2,
                                   [killer] {
                                       // The killer may have left while the motes flew.
                                       Player* p = killer.get();
                                       if (!p) return;
                                       Sfx::play(StringName("experience"), p, p->get_global_position(), -8.0);
                                   });
    }
    _present_death();
}

void NightmareSpider::_slide_dead(double delta) {
    velocity = _knockback;
    _knockback = _knockback.move_toward(Vector2(), static_cast<float>(CORPSE_FADE * delta));
    move_and_slide();
}

// ---- crowd control ----

void NightmareSpider::snare(Vector2 at, double seconds) {
    if (!finite(at) || !std::isfinite(seconds)) return;
    _snared = std::max(0.0, seconds);
    _snare_point = at;
    strike_time = -1.0;
    _bite_hold = 0.0;
    _cooldown = std::max(_cooldown, _snared + 0.5);
}

void NightmareSpider::slow(double seconds, double factor) {
    if (!std::isfinite(seconds) || !std::isfinite(factor)) return;
    if (_slowed <= 0.0 || factor < _slow_factor) _slow_factor = std::max(0.0, factor);
    _slowed = std::max(_slowed, seconds);
}

void NightmareSpider::throw_back(Vector2 impulse) {
    if (!finite(impulse)) return;
    // A corpse still in its hitstop takes the push when the freeze ends; after that it only slides out.
    if (dead && _freeze <= 0.0) return;
    _pending_knockback = impulse;
    if (_freeze <= 0.0) _knockback = impulse;
}

void NightmareSpider::daunt(double seconds) {
    if (dead || !std::isfinite(seconds)) return;
    _stagger = std::max(_stagger, seconds);
    if (is_striking() && strike_time < WINDUP) {
        strike_time = -1.0;
        _bite_hold = 0.0;
    }
    _cooldown = std::max(_cooldown, seconds);
}
