#include "game/world/survival.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/props/grave_cross.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"

QCLASS_IMPL(Survival)

namespace {

const StringName NIGHTMARES_SOURCE{"nightmares"};
const StringName ENTITY_CAUSE{"entity"};
const StringName POTION_CAUSE{"potion"};
// The night's reward floats this far above each player who earned it.
constexpr Vector2 REWARD_TEXT_LIFT{0.0f, -60.0f};

}  // namespace

void Survival::_bind(ClassInfo& info) {
    // The actors below the clock wake the fallen through this name (the cleric's Miracle): a delay that is
    // not a finite real counts as none.
    info.method("wake_fallen", [](Object& o, const Array& args) {
        const bool given = args.size() == 1 && args[0].get_type() == Variant::FLOAT && std::isfinite(args[0].to_float());
        static_cast<Survival&>(o).wake_fallen(given ? args[0].to_float() : 0.0);
        return Variant();
    });
    info.property("night", &Survival::night);
    info.property("hours", &Survival::hours);
    info.property("speed", &Survival::speed);
    info.property("nightmares_defeated", &Survival::nightmares_defeated);
    info.property("difficulty", &Survival::difficulty);
    info.property("over", &Survival::over);
    info.property("aubrel", &Survival::aubrel, &Survival::set_aubrel);
    info.property("nightmare_night", &Survival::nightmare_night);
    info.property("nightmare_tonight", &Survival::nightmare_tonight);
    info.property("_modifiers", &Survival::_modifiers);
    info.property("_hours_struck", &Survival::_hours_struck);
    info.property("_warned", &Survival::_warned);
}

Survival::Survival() {
    add_to_group(Groups::SURVIVAL);
    // Drawn once, when the world is made; a restored checkpoint writes its own.
    nightmare_night = Random::shared().randi_range(FIRST_NIGHTMARE_MIN, FIRST_NIGHTMARE_MAX);
    set_physics_process(false);
}

void Survival::set_aubrel(bool value) {
    bool broke = value && !_aubrel;
    _aubrel = value;
    if (broke) aubrel_broke.emit(_quiet_dawn);
}

void Survival::bind(NightmareWave* wave, Campfire* fire, Player* player) {
    if (NightmareWave* old = _wave.get()) old->completed.disconnect(_wave_connection);
    if (Player* old = _player.get()) old->died.disconnect(_player_connection);
    _wave = wave;
    _fire = fire;
    _player = player;
    _wave_connection = wave ? wave->completed.connect(this, &Survival::_on_wave_completed) : 0;
    _player_connection = player ? player->died.connect(this, &Survival::_on_player_died) : 0;
}

void Survival::_process(double delta) {
    if (!Session::runs_rules(this) || over) return;
    if (_aubrel) {
        // Daylight has no clock face, but regrowth, the atlas and the brewing still keep their hours.
        _daylight_seconds += delta;
        if (_daylight_seconds >= HOUR_SECONDS) {
            _daylight_seconds -= HOUR_SECONDS;
            ++_hours_struck;
            hour_struck.emit(_hours_struck);
        }
        return;
    }
    advance(delta / HOUR_SECONDS * speed);
}

void Survival::advance(double amount) {
    if (over || _aubrel || !std::isfinite(amount) || !(amount > 0.0)) return;
    hours += amount;
    bool rising = false;
    while (hours >= NIGHT_HOURS && !over) {
        if (night >= NIGHTS) {
            _win();
            return;
        }
        hours -= NIGHT_HOURS;
        ++night;
        _warned = false;
        nightmare_tonight = nightmare_due(night);
        if (nightmare_tonight) {
            nightmare_night = night + Random::shared().randi_range(NIGHTMARE_GAP_MIN, NIGHTMARE_GAP_MAX);
            rising = true;
        }
        night_began.emit(night);
        _reward(night - 1);
    }
    if (over) {
        clock_changed.emit(night, hours);
        return;
    }
    _pass_level();
    if (!_warned && nightmare_at_dawn() && hours_to_dawn() <= WARNING_HOURS) {
        _warned = true;
        nightmare_near.emit();
    }
    // One strike per step, however many hours a long step crossed: its listeners catch up by the count.
    auto struck = static_cast<int64_t>(std::floor(elapsed_hours()));
    if (struck > _hours_struck) {
        _hours_struck = struck;
        hour_struck.emit(_hours_struck);
    }
    if (rising) _summon();
    clock_changed.emit(night, hours);
}

int64_t Survival::nightmare_level() const {
    auto steps = static_cast<int64_t>(std::floor(elapsed_hours() / LEVEL_HOURS));
    return std::max<int64_t>(1, steps) + DIFFICULTY_LEVELS * difficulty;
}

bool Survival::nightmare_at_dawn() const {
    return !_aubrel && night < NIGHTS && nightmare_due(night + 1);
}

bool Survival::nightmare_due(int64_t night_number) const {
    return night_number >= nightmare_night || night_number > NIGHTS - FINAL_NIGHTMARES;
}

int64_t Survival::night_experience(int64_t nights_survived) {
    return NIGHT_EXPERIENCE + NIGHT_EXPERIENCE_GROWTH * nights_survived;
}

double Survival::nightmare_haste(int64_t defeats) {
    auto hastening = static_cast<double>(std::max<int64_t>(0, defeats - GRACE_NIGHTMARES));
    return std::min(hastening * NIGHTMARE_HASTE, MAX_NIGHTMARE_HASTE);
}

String Survival::clock_text(double night_hours) {
    // A time that is no time of the night reads as its dusk rather than as a broken face.
    if (!std::isfinite(night_hours) || night_hours < 0.0 || night_hours >= NIGHT_HOURS) night_hours = 0.0;
    auto minutes = static_cast<int64_t>(night_hours * 60.0);
    int64_t hour = (DUSK + minutes / 60) % 24;
    int64_t shown = hour % 12 == 0 ? 12 : hour % 12;
    return fmt::format("{}:{:02d} {}", shown, minutes % 60, hour < 12 ? "AM" : "PM");
}

void Survival::set_modifier(const StringName& source, double amount) {
    if (std::fabs(amount) <= MODIFIER_EPSILON)
        _modifiers.erase(Variant(source));
    else
        _modifiers.set(Variant(source), Variant(amount));
    double sum = 0.0;
    for (const Variant& value : _modifiers.values()) sum += value.to_float();
    speed = std::max(MIN_SPEED, 1.0 + sum);
    speed_changed.emit(speed);
}

void Survival::_pass_level() {
    // The clock runs without a wave; the level then has nobody to go to.
    if (NightmareWave* wave = _wave.get()) wave->level = nightmare_level();
}

void Survival::_summon() {
    nightmare_rising.emit();
    DimensionManager* realms = Services::dimension_manager(get_tree());
    if (!realms) {
        Log::warning("The night clock found no realm service to bring the Nightmare.");
        return;
    }
    if (realms->current_realm() == DimensionManager::NIGHTMARE) {
        // The valley already is in the Nightmare: the due one comes as reinforcements.
        if (NightmareWave* wave = _wave.get()) wave->start(true);
        return;
    }
    // The wave starts by itself when it hears the realm change.
    realms->set_realm(DimensionManager::NIGHTMARE);
}

void Survival::_reward(int64_t nights_survived) {
    if (!Session::runs_rules(this)) return;
    SceneTree* tree = get_tree();
    if (!tree) return;
    int64_t amount = night_experience(nights_survived);
    for (Node* member : tree->get_nodes_in_group(Groups::PLAYER)) {
        auto* player = dynamic_cast<Player*>(member);
        if (!player || player->dead || !player->is_inside_tree()) continue;
        player->add_experience(amount);
        CombatFx::float_text(player->get_parent(), player->get_global_position() + REWARD_TEXT_LIFT,
                             fmt::sprintf("+%d XP  /  NIGHT SURVIVED", amount), CombatFx::EXPERIENCE, 13,
                             22.0);
    }
}

void Survival::_win() {
    hours = 0.0;
    set_aubrel(true);
    clock_changed.emit(night, hours);
    if (DimensionManager* realms = Services::dimension_manager(get_tree())) {
        realms->nightmare_locked = false;
        realms->set_realm(DimensionManager::FOREST);
    }
    // The wild spawner may be missing from the world; it is asked by name.
    if (Node* parent = get_parent())
        if (Node* spawner = parent->get_node_or_null("WildSpawner"))
            if (spawner->has_method("banish")) spawner->call("banish");
    wake_fallen(0.0);
    _after_real_seconds(AUBREL_SECONDS, [this] { ended.emit(true, WIN_REASON); });
}

void Survival::break_aubrel() {
    if (over || _aubrel) return;
    _win();
}

void Survival::resume_aubrel() {
    _quiet_dawn = true;
    set_aubrel(true);
    _quiet_dawn = false;
    clock_changed.emit(night, hours);
}

void Survival::skip_to(int64_t target_night) {
    if (_aubrel) return;
    night = std::clamp<int64_t>(target_night, 1, NIGHTS);
    hours = 0.0;
    // The skipped hours are not struck in a burst.
    _hours_struck = static_cast<int64_t>(std::floor(elapsed_hours()));
    if (nightmare_night <= night)
        nightmare_night = night + Random::shared().randi_range(NIGHTMARE_GAP_MIN, NIGHTMARE_GAP_MAX);
    _warned = false;
    _pass_level();
    night_began.emit(night);
    clock_changed.emit(night, hours);
}

bool Survival::summon_nightmare() {
    if (over || _aubrel) return false;
    _pass_level();
    _summon();
    return true;
}

void Survival::_on_wave_completed() {
    ++nightmares_defeated;
    set_modifier(NIGHTMARES_SOURCE, nightmare_haste(nightmares_defeated));
}

void Survival::_on_player_died() {
    // In a co-op run the party's defeat test decides, the waking after the dawn included: it hears every
    // character's fall, this player's among them, and one fall must not wake the fallen twice.
    const Session* session = Services::session(get_tree());
    if (session && session->playing) return;
    if (_aubrel) {
        wake_fallen();
        return;
    }
    const Player* player = _player.get();
    StringName cause = player ? player->killed_by : StringName();
    const Campfire* fire = _fire.get();
    bool fire_out = fire && fire->out;
    if (cause == ENTITY_CAUSE)
        _lose(fire_out ? ENTITY_IN_THE_DARK : ENTITY_FAR_FROM_FIRE);
    else if (cause == POTION_CAUSE)
        _lose(POTION_DEATH);
    else
        _lose(PLAYER_FALLEN);
}

void Survival::_lose(const String& reason) {
    if (over || _aubrel) return;
    // The clock, the weather and the wild spawns stop, and saving is refused, from here on.
    over = true;
    _after_real_seconds(END_DELAY, [this, reason] { ended.emit(false, reason); });
}

void Survival::wake_fallen(double delay) {
    if (!Session::runs_rules(this)) return;
    if (delay > 0.0) {
        _after_real_seconds(delay, [this] { _wake_now(); });
        return;
    }
    _wake_now();
}

void Survival::_wake_now() {
    if (!Session::runs_rules(this)) return;
    std::vector<Player*> players;
    const Session* session = Services::session(get_tree());
    if (session && session->playing) {
        for (const auto& actor : session->actors) {
            Player* player = actor.second.get();
            // A parked guest stays down until it rejoins: risen now, it would stand at the fire with
            // nobody at its controls while the creatures hunt it.
            if (player && !session->is_absent(player->network_id)) players.push_back(player);
        }
    } else if (Player* player = _player.get()) {
        players.push_back(player);
    }
    // Without a bound fire the fallen rise at the camp, where the fire stands.
    Vector2 camp = _fire ? _fire->get_global_position() : Vector2();
    for (Player* player : players) {
        if (!player->dead) continue;
        // The crosses left where the player fell go, or companions could light them for a risen player.
        if (Node* beside = player->get_parent())
            for (Node* sibling : beside->get_children())
                if (auto* cross = object_cast<GraveCross>(sibling); cross && cross->fallen() == player)
                    cross->queue_free();
        double angle = Random::shared().randf_range(0.0, Math::TAU);
        Vector2 offset(static_cast<float>(std::cos(angle) * WAKE_DISTANCE),
                       static_cast<float>(std::sin(angle) * WAKE_DISTANCE));
        player->revive(camp + offset);
    }
}

void Survival::_after_real_seconds(double seconds, std::function<void()> then) {
    SceneTree* tree = get_tree();
    if (!tree) {
        then();
        return;
    }
    std::shared_ptr<SceneTreeTimer> timer = tree->create_timer(seconds, true, false, true);
    // The clock may be freed with its world before the wait ends; the wait then ends with it.
    timer->timeout.connect(std::move(then), this, CONNECT_ONE_SHOT);
}
