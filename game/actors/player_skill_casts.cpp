/*
 * Turns a skill id into its effects: run() searches the table built here and then the melee one,
 * and calls the matching row's cast-time function followed, on the host, by its host function.
 * Both receive the same Cast, which lives only for that call, so effects that come later (the
 * arrow rain, the hammer, the sanctified ground) capture the caster's pointer and copied vectors
 * instead. Damage, reach and duration are asked of the caster, some at the cast and some again at
 * each tick. The static helpers at the end give both sets of skills their shared geometry and
 * their way into the player's underscored state.
 */
#include "game/actors/player_skill_casts.h"

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/core/random.h"
#include "engine/core/rect2.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/engineer_volley.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/spike_bomb.h"
#include "game/audio/sfx.h"
#include "game/building/structure.h"
#include "game/fx/combat_fx.h"
#include "game/services/groups.h"

namespace {

using Cast = PlayerSkillCasts::Cast;
using Steps = PlayerSkillCasts::Steps;

// Screen y grows downward, so up is negative. Both also serve as the direction of blows that have
// no centre to push away from.
constexpr Vector2 UP{0.0f, -1.0f};
constexpr Vector2 DOWN{0.0f, 1.0f};
// What each shot of an engineer's volley hurts, before growth with level.
constexpr double VOLLEY_DAMAGE = 8.0;

// A caster without an animation skips the pose, and the rest of the skill still runs.
void act(const Cast& c, const char* action, double seconds) {
    if (c.caster.animation()) c.caster.animation()->play_action(StringName(action), seconds);
}
void face(const Cast& c) {
    if (c.caster.animation()) c.caster.animation()->face(c.toward);
}
void face_and_act(const Cast& c, const char* action, double seconds) {
    face(c);
    act(c, action, seconds);
}
// Shared by the bow, thorn_snare and rain_of_arrows rows. Unlike act(), it passes no length for
// the action.
void face_and_shoot(const Cast& c) {
    if (!c.caster.animation()) return;
    c.caster.animation()->face(c.toward);
    c.caster.animation()->play_shot();
}
void cue(const Cast& c, const char* name, Vector2 at, double db, double pitch) {
    Sfx::play(StringName(name), c.host(), at, db, pitch);
}
// A floating text the given distance above a player.
void words_above(Player& p, const char* text, float above, Color color, int size, double rise) {
    // The distance is given as a positive number and negated here: 76 puts the text at y - 76.
    CombatFx::float_text(p.get_parent(), p.get_global_position() + Vector2(0.0f, -above), text, color, size, rise);
}

// ---- ranger ----

void dash(const Cast& c) {
    // This skill has no host part, so each peer that runs the cast starts the dash itself.
    PlayerSkillCasts::dash(c.caster, c.toward, Player::DASH_SPEED, Player::DASH_SECONDS);
    face_and_act(c, "wind_dash", 0.45);
}

void leaf_vortex_cast(const Cast& c) {
    act(c, "leaf_vortex", 0.9);
}
void leaf_vortex(const Cast& c) {
    const double r = c.caster.effect_reach(Player::LEAF_VORTEX_RADIUS);
    const Vector2 here = c.at();
    CombatFx::pulse(c.host(), here, r, Color::hex_rgb(0x9be37a));
    cue(c, "foliage", here, 0.0, 0.8);
    for (NightmareSpider* creature : c.caster._spiders_within(here, r)) {
        // A creature already dead is passed over entirely: no slow, no blow, no throw.
        if (creature->dead) continue;
        // The slow is the same at every level.
        creature->slow(Player::LEAF_VORTEX_SLOW_SECONDS, 0.5);
        // Worked out once, so that the blow and the throw push along the same line.
        const Vector2 way = PlayerSkillCasts::away(here, creature->get_global_position());
        creature->receive_hazard(c.caster.skill_damage(Player::LEAF_VORTEX_DAMAGE), way, &c.caster);
        creature->throw_back(way * static_cast<float>(Player::LEAF_VORTEX_THROW));
    }
}

void piercing_arrow(const Cast& c) {
    auto* arrow = new RangerArrow();
    arrow->pierce = Player::PIERCING_ARROW_PIERCE;
    // Thrown things are given skill_base() here, as holy_wave and holy_fire do, where direct blows
    // use skill_damage().
    c.caster._throw(arrow, c.toward, c.caster.skill_base(Player::PIERCING_ARROW_DAMAGE));
}

void thorn_snare(const Cast& c) {
    const Vector2 at = PlayerSkillCasts::landing(c.at(), c.point, Player::THORN_SNARE_RANGE);
    const double r = c.caster.effect_reach(Player::THORN_SNARE_RADIUS);
    const float rf = static_cast<float>(r);
    CombatFx::pulse(c.host(), at, r, Color::hex_rgb(0xc0406a));
    // The rectangle is relative to the landing point, as corner and size. With a radius of 100 it
    // runs from -100 to 100 across, and from 40 above the point to 10 below it.
    CombatFx::leaves(c.host(), at, Rect2(-rf, -40.0f, 2.0f * rf, 50.0f), Color::hex_rgb(0x8c2f4a), 18);
    cue(c, "trap_snap", at, -2.0, 0.9);
    for (NightmareSpider* creature : c.caster._spiders_within(at, r)) {
        creature->receive_hazard(c.caster.skill_damage(Player::THORN_SNARE_DAMAGE), UP, &c.caster);
        // Tested after the blow, so only a creature that survives it is snared.
        if (creature->dead) continue;
        // Each creature is held where it stands, not drawn to the middle of the snare.
        creature->snare(creature->get_global_position(), c.caster.effect_seconds(Player::THORN_SNARE_SECONDS));
    }
}

void rain_of_arrows(const Cast& c) {
    // The sky is fixed at the cast; each volley is worked out as it falls.
    const Vector2 sky = PlayerSkillCasts::landing(c.at(), c.point, Player::ARROW_RAIN_RANGE);
    CombatFx::pulse(c.host(), sky, c.caster.effect_reach(Player::ARROW_RAIN_RADIUS), Color::hex_rgb(0xffe0a0));
    cue(c, "whoosh_heavy", sky, -2.0, 1.3);
    // The volleys fall after run() has returned and the Cast is gone, so the lambda may keep only
    // the player's pointer and a copy of the spot, never a reference to c.
    Player* caster = &c.caster;
    caster->_repeat(Player::ARROW_RAIN_TICKS, Player::ARROW_RAIN_INTERVAL, [caster, sky] {
        Node* host = caster->get_parent();
        const double r = caster->effect_reach(Player::ARROW_RAIN_RADIUS);
        Pcg32& rng = Random::shared();
        for (int i = 0; i < 4; ++i) {
            const double angle = rng.randf_range(0.0, Math::TAU);
            // The square root spreads the sparks evenly over the circle's area. A roll of 0.25
            // gives half the radius, and that inner half is indeed a quarter of the area; without
            // the root the sparks would crowd the middle.
            const double distance = r * std::sqrt(rng.randf());
            CombatFx::sparks(host, sky + Vector2::from_angle(angle) * static_cast<float>(distance), 6.0, UP);
        }
        // A fresh pitch for each volley keeps the repeated sound from being identical.
        Sfx::play(StringName("whoosh_light"), host, sky, -8.0, rng.randf_range(0.9, 1.4));
        // GROUND_FLAT goes in as the second argument here and in sanctified_ground, the two skills
        // that strike one fixed spot again and again.
        for (NightmareSpider* creature : caster->_spiders_within(sky, r))
            creature->receive_hazard(caster->skill_damage(Player::ARROW_RAIN_DAMAGE, Player::GROUND_FLAT), DOWN,
                                     caster);
    });
}

// ---- engineer ----

void defensive_forge_cast(const Cast& c) {
    act(c, "defensive_forge", 1.33);
}
void defensive_forge(const Cast& c) {
    const double r = c.caster.effect_reach(Player::FORGE_RADIUS);
    // The ward's length comes from the caster's effect_seconds(), so every ally gets the same time
    // whatever its own level.
    for (Player* ally : c.caster._allies_within(r)) {
        // A second ward replaces the time left; it does not add to it.
        PlayerSkillCasts::timed(*ally).defensive_forge_remaining =
            c.caster.effect_seconds(Player::FORGE_SECONDS);
        words_above(*ally, "DEFENSIVE FORGE", 76.0f, Color::hex_rgb(0xffbf63), 13, 24.0);
    }
    CombatFx::pulse(c.host(), c.at(), r, Color::hex_rgb(0xff9d3d));
    cue(c, "equip", c.at(), -3.0, 0.7);
}

void turret_volley_cast(const Cast& c) {
    face_and_act(c, "deploy_turret", 1.0);
}
// A fan of turret shots from the caster, its damage worked out now.
void volley(const Cast& c, Vector2 direction) {
    Node* host = c.host();
    // Without a parent there is nowhere to put the volley, so nothing is created that would then
    // have no owner.
    if (!host) return;
    auto* v = new EngineerVolley();
    v->direction = direction;
    v->credit = &c.caster;
    v->damage = c.caster.skill_damage(VOLLEY_DAMAGE);
    // The volley becomes a sibling of the caster, so the caster's local position is the right one.
    // It is set before add_child, so the node enters the tree already in place.
    v->set_position(c.caster.get_position());
    host->add_child(v);
}
void turret_volley(const Cast& c) {
    volley(c, c.toward);
}

void hammer_smash_cast(const Cast& c) {
    face_and_act(c, "hammer_smash", 1.0);
}
void hammer_smash(const Cast& c) {
    cue(c, "whoosh_heavy", c.at(), -5.0, 0.75);
    Player* caster = &c.caster;
    const Vector2 toward = c.toward;
    // The one delay that runs in frame time, on through a pause.
    caster->_after_through_pause(Player::HAMMER_SMASH_DELAY, [caster, toward] {
        // The caster may have fallen or left the tree during the delay; the smash is then dropped
        // without effect.
        if (caster->dead || !caster->is_inside_tree()) return;
        Node* host = caster->get_parent();
        // The place is read as the hammer lands but the direction was fixed at the cast: a caster
        // who has moved takes the smash along, still 44 units toward the original aim.
        const Vector2 centre = caster->get_global_position() + toward * 44.0f;
        const double r = caster->effect_reach(Player::HAMMER_SMASH_RADIUS);
        const float rf = static_cast<float>(r);
        CombatFx::pulse(host, centre, r, Color::hex_rgb(0xff8e32));
        CombatFx::dust(host, centre, Rect2(-0.8f * rf, -12.0f, 1.6f * rf, 24.0f), 12, Color::hex_rgb(0xb88553));
        Sfx::play(StringName("rock_break"), host, centre, -4.0, 1.2);
        for (NightmareSpider* creature : caster->_spiders_within(centre, r)) {
            // A creature exactly on the centre is pushed the way the hammer was swung instead of
            // straight up.
            const Vector2 way = PlayerSkillCasts::away(centre, creature->get_global_position(), toward);
            creature->receive_hazard(caster->skill_damage(Player::HAMMER_SMASH_DAMAGE), way, caster);
        }
    });
}

void spike_bomb_cast(const Cast& c) {
    face_and_act(c, "deploy_turret", 0.7);
}
void spike_bomb(const Cast& c) {
    Node* host = c.host();
    if (host) {
        auto* bomb = new SpikeBomb();
        // The target is a global point no farther than RANGE from the caster, while the bomb's
        // starting position below is local to the shared parent.
        bomb->set_target(PlayerSkillCasts::landing(c.at(), c.point, SpikeBomb::RANGE));
        bomb->credit = &c.caster;
        bomb->set_damage(c.caster.skill_damage(static_cast<double>(SpikeBomb::DAMAGE)));
        bomb->set_position(c.caster.get_position());
        host->add_child(bomb);
    }
    cue(c, "whoosh_heavy", c.at(), -4.0, 1.2);
}

void forgefire_cast(const Cast& c) {
    act(c, "defensive_forge", 1.33);
    // Every peer that runs the cast speeds the caster: a guest moves its own player by prediction.
    PlayerSkillCasts::timed(c.caster).boost_remaining = c.caster.effect_seconds(Player::FORGEFIRE_SECONDS);
}
// The ward and the caster's speed boost ask for the same FORGEFIRE_SECONDS, so they last equally
// long. The fans at the end begin at angle 0 and step by a full turn divided by their number: six
// of them stand 60 degrees apart.
void forgefire(const Cast& c) {
    const double s = c.caster.effect_seconds(Player::FORGEFIRE_SECONDS);
    const double r = c.caster.effect_reach(Player::FORGEFIRE_RADIUS);
    CombatFx::pulse(c.host(), c.at(), r, Color::hex_rgb(0xff9d3d));
    words_above(c.caster, "FORGEFIRE", 92.0f, Color::hex_rgb(0xffbf63), 16, 30.0);
    cue(c, "rock_break", c.at(), -2.0, 0.7);
    // This is the same timer that defensive_forge sets, so whichever of the two skills comes later
    // overwrites the time left.
    for (Player* ally : c.caster._allies_within(r))
        PlayerSkillCasts::timed(*ally).defensive_forge_remaining = s;
    // Everything built, anywhere, that still stands.
    for (Node* member : c.caster.get_tree()->get_nodes_in_group(Groups::STRUCTURES)) {
        auto* built = dynamic_cast<Structure*>(member);
        // Ghosts and structures already at zero health are left alone, so this repairs but never
        // rebuilds.
        if (!built || built->ghost || built->health <= 0) continue;
        // Health is written directly, so the worn tint and the health display have to be refreshed
        // by hand afterwards.
        built->health = built->max_health;
        built->apply_worn_tint();
        built->_show_health();
    }
    // Fire in every direction, six fans round the caster.
    for (int64_t k = 0; k < Player::FORGEFIRE_VOLLEYS; ++k)
        volley(c, Vector2::from_angle(Math::TAU * static_cast<double>(k) /
                                      static_cast<double>(Player::FORGEFIRE_VOLLEYS)));
}

// The placed turret: the oldest of too many comes down, and the new one watches the bearing the
// player turned it to.
void place_turret(const Cast& c) {
    Node* host = c.host();
    if (!host) return;
    // Kept in order of placing: new turrets go to the back, so the front is the oldest.
    auto& standing = c.caster._engineer_turrets;
    // Turrets that are gone or about to go are dropped first; otherwise they would count toward
    // the limit and cost a standing turret its place.
    std::erase_if(standing, [](const ObjectRef<EngineerTurret>& t) {
        return !t.get() || t.get()->is_queued_for_deletion();
    });
    // Stops one below the limit to leave room for the new turret. With a limit of 2 and 2
    // standing, the front one goes and the new one makes 2 again. The limit must be at least 1, or
    // front() would be reached on an empty list.
    while (standing.size() >= Player::TURRETS) {
        if (EngineerTurret* oldest = standing.front().get()) oldest->queue_free();
        standing.erase(standing.begin());
    }
    auto* turret = new EngineerTurret();
    turret->owner_player = &c.caster;
    turret->set_bearing(c.caster.turret_bearing);
    // Turns the global aim into the parent's local space by way of the caster, whose position is
    // known in both. Aim (500, 300), caster global (400, 300) and local (100, 50) give (200, 50).
    // This holds while the parent is neither rotated nor scaled.
    turret->set_position(c.point - c.caster.get_global_position() + c.caster.get_position());
    host->add_child(turret);
    standing.push_back(turret);
}

// ---- cleric ----

void prayer_cast(const Cast& c) {
    act(c, "open_arms_prayer", 1.33);
}
void prayer_of_mending(const Cast& c) {
    const double r = c.caster.effect_reach(Player::PRAYER_RADIUS);
    CombatFx::pulse(c.host(), c.at(), r, Color::hex_rgb(0xffd989));
    cue(c, "heal", c.at(), -2.0, 0.85);
    for (Player* ally : c.caster._allies_within(r)) {
        // The amount follows the caster's skill, not the ally's.
        ally->heal(c.caster.skill_heal(Player::PRAYER_HEAL));
        CombatFx::pulse(c.host(), ally->get_global_position(), 48.0, Color::hex_rgb(0xfff1c1));
    }
}

void holy_wave_cast(const Cast& c) {
    face_and_act(c, "hands_to_chest", 0.8);
}
void holy_wave(const Cast& c) {
    c.caster._throw(new HolyWave(), c.toward, c.caster.skill_base(10));
    cue(c, "heal", c.at(), -2.0, 0.6);
}

void holy_fire_cast(const Cast& c) {
    face_and_act(c, "raised_hand_cast", 1.0);
}
void holy_fire(const Cast& c) {
    c.caster._throw(new HolyFireBolt(), c.toward, c.caster.skill_base(30));
}

void sanctified_cast(const Cast& c) {
    face_and_act(c, "raised_hand_cast", 0.9);
}
void sanctified_ground(const Cast& c) {
    const Vector2 ground = PlayerSkillCasts::landing(c.at(), c.point, Player::SANCTIFIED_RANGE);
    cue(c, "heal", ground, -2.0, 0.7);
    Player* caster = &c.caster;
    caster->_repeat(Player::SANCTIFIED_TICKS, Player::SANCTIFIED_INTERVAL, [caster, ground] {
        Node* host = caster->get_parent();
        // Reach, heal and damage are asked again at each tick, so a change in the caster counts
        // from the next tick on; only the spot is fixed.
        const double r = caster->effect_reach(Player::SANCTIFIED_RADIUS);
        CombatFx::pulse(host, ground, r, Color::hex_rgb(0xffe7a0));
        // Whoever stands on the blessed ground, not whoever stands near the caster.
        for (Node* member : caster->get_tree()->get_nodes_in_group(Groups::PLAYER)) {
            auto* p = dynamic_cast<Player*>(member);
            if (p && !p->dead && p->get_global_position().distance_to(ground) <= r)
                p->heal(caster->skill_heal(Player::SANCTIFIED_HEAL));
        }
        for (NightmareSpider* creature : caster->_spiders_within(ground, r))
            creature->receive_hazard(caster->skill_damage(Player::SANCTIFIED_DAMAGE, Player::GROUND_FLAT), UP,
                                     caster);
    });
}

void miracle(const Cast& c) {
    const double r = c.caster.effect_reach(Player::MIRACLE_RADIUS);
    const Vector2 here = c.at();
    CombatFx::pulse(c.host(), here, r, Color::hex_rgb(0xfff1c1));
    words_above(c.caster, "MIRACLE", 92.0f, Color::hex_rgb(0xffe7a0), 16, 30.0);
    cue(c, "bell", here, 0.0, 0.8);
    SceneTree* tree = c.caster.get_tree();
    // The healing has no range: every living player in the group is healed. The radius bounds only
    // the ring and the blow to creatures further down.
    for (Node* member : tree->get_nodes_in_group(Groups::PLAYER)) {
        auto* p = dynamic_cast<Player*>(member);
        // The dead are passed over here and left to the wake_fallen call below.
        if (!p || p->dead) continue;
        p->heal(p->max_health);
        CombatFx::pulse(p->get_parent(), p->get_global_position(), 48.0, Color::hex_rgb(0xfff1c1));
    }
    // The night clock lies above the actors: it is reached by its group and asked by the method's name.
    // The fallen rise after the healing, so they rise with the half health the waking gives.
    if (Node* clock = tree->get_first_node_in_group(Groups::SURVIVAL)) clock->call("wake_fallen", Array{0.0});
    for (NightmareSpider* creature : c.caster._spiders_within(here, r)) {
        creature->receive_hazard(c.caster.skill_damage(Player::MIRACLE_DAMAGE),
                                 PlayerSkillCasts::away(here, creature->get_global_position()), &c.caster);
        creature->daunt(1.2);
    }
}

// Built on the first call and shared from then on. Each row is a skill id, its cast-time part and
// its host part, and nullptr marks a missing part: dash has no host part, and turret does nothing
// at the cast.
const std::vector<Steps>& steps() {
    static const std::vector<Steps> table = {
        {StringName("dash"), dash, nullptr},
        {StringName("leaf_vortex"), leaf_vortex_cast, leaf_vortex},
        {StringName("bow"), face_and_shoot, piercing_arrow},
        {StringName("thorn_snare"), face_and_shoot, thorn_snare},
        {StringName("rain_of_arrows"), face_and_shoot, rain_of_arrows},
        {StringName("defensive_forge"), defensive_forge_cast, defensive_forge},
        {StringName("turret_volley"), turret_volley_cast, turret_volley},
        {StringName("hammer_smash"), hammer_smash_cast, hammer_smash},
        {StringName("spike_bomb"), spike_bomb_cast, spike_bomb},
        {StringName("forgefire"), forgefire_cast, forgefire},
        {StringName("prayer_of_mending"), prayer_cast, prayer_of_mending},
        {StringName("holy_wave"), holy_wave_cast, holy_wave},
        {StringName("holy_fire"), holy_fire_cast, holy_fire},
        {StringName("sanctified_ground"), sanctified_cast, sanctified_ground},
        {StringName("miracle"), prayer_cast, miracle},
        {StringName("turret"), nullptr, place_turret},
    };
    return table;
}

}  // namespace

// Keeps the direction and shortens only the length. From (0, 0) toward (300, 400), which is 500
// away, a range of 250 gives (150, 200); a point already in range comes back unchanged.
Vector2 PlayerSkillCasts::landing(Vector2 from, Vector2 point, double range) {
    return from + (point - from).limit_length(static_cast<float>(range));
}

Vector2 PlayerSkillCasts::away(Vector2 centre, Vector2 at, Vector2 on_centre) {
    // From centre (100, 100) to (130, 140) the offset (30, 40) becomes (0.6, 0.8). A zero offset
    // has no direction to normalize, so on_centre is returned just as given; it may even be a zero
    // vector, for no push.
    const Vector2 offset = at - centre;
    return offset.is_zero_approx() ? on_centre : offset.normalized();
}

// Returns a reference, so what a skill assigns goes straight into the player's own timers.
Player::TimedStates& PlayerSkillCasts::timed(Player& player) {
    return player._timed;
}

// Only sets the state of the dash and moves nothing itself. The direction must have length 1, as
// the speed is kept separately.
void PlayerSkillCasts::dash(Player& caster, Vector2 direction, double speed, double seconds) {
    caster._aim_direction = direction;
    caster._dash_speed = speed;
    caster._dash_time = seconds;
}

void PlayerSkillCasts::run(Player& caster, const StringName& skill, Vector2 point, Vector2 toward, bool host) {
    // The first row with the id wins and ends the search, so an id must not appear twice, in one
    // table or across both.
    for (const std::vector<Steps>* table : {&steps(), &_melee_steps()}) {
        for (const Steps& s : *table) {
            if (s.skill != skill) continue;
            const Cast cast{caster, point, toward};
            // The cast-time part comes first, so on the host the timers and pose are already set
            // when the host part runs.
            if (s.cast_time) s.cast_time(cast);
            if (host && s.host) s.host(cast);
            return;
        }
    }
}
