// The berserker's, wild knight's and sword slinger's skills: their steps at the cast and on the host, the
// delayed blows, Crimson Judgment and Steel Whirl's cuts.

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/rect2.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_skill_casts.h"
#include "game/audio/sfx.h"
#include "game/fx/camera_shake.h"
#include "game/fx/combat_fx.h"
#include "game/fx/verdict_fx.h"
#include "game/items/player_class.h"
#include "game/network/session.h"

namespace {

using Cast = PlayerSkillCasts::Cast;
using Steps = PlayerSkillCasts::Steps;

constexpr Vector2 UP{0.0f, -1.0f};
constexpr Vector2 DOWN{0.0f, 1.0f};
// Compared with what receive_hazard returns, to tell that a blow felled its target.
const StringName KILL("kill");

// Takes the player and not a Cast, because delayed steps and crimson_judgment have no Cast to hand
// over.
void act(Player& p, const char* action, double seconds) {
    if (p.animation()) p.animation()->play_action(StringName(action), seconds);
}
void face(const Cast& c) {
    if (c.caster.animation()) c.caster.animation()->face(c.toward);
}
void cue(Player& p, const char* name, Vector2 at, double db, double pitch) {
    Sfx::play(StringName(name), p.get_parent(), at, db, pitch);
}
void ring(Player& p, Vector2 at, double radius, uint32_t rgb) {
    CombatFx::pulse(p.get_parent(), at, radius, Color::hex_rgb(rgb));
}
// A floating text the given distance above a player.
void words(Player& p, const char* text, float above, uint32_t rgb, int size, double rise) {
    CombatFx::float_text(p.get_parent(), p.get_global_position() + Vector2(0.0f, -above), text,
                         Color::hex_rgb(rgb), size, rise);
}
// A delayed step's own test: the caster has not fallen and is still in the world.
bool standing(const Player& p) {
    // Needed by steps that run from a timer, since they read the caster's parent and global
    // position.
    return !p.dead && p.is_inside_tree();
}
// The camera shakes for the player who cast, on that player's own peer only.
void shake(Player& p, double trauma) {
    if (p.is_local()) CameraShake::shake(p.get_tree(), trauma);
}
// Everything within a radius of a centre, each hit away from it.
void strike_around(Player& p, Vector2 centre, double radius, int64_t damage, Vector2 on_centre = UP) {
    // The damage is one number worked out by the caller and is the same for all struck. The
    // on_centre direction matters only for a creature exactly on the centre.
    for (NightmareSpider* creature : p._spiders_within(centre, radius))
        creature->receive_hazard(
            damage, PlayerSkillCasts::away(centre, creature->get_global_position(), on_centre), &p);
}
// Daunts without striking: no damage and no push come with it.
void daunt_around(Player& p, Vector2 centre, double radius, double seconds) {
    for (NightmareSpider* creature : p._spiders_within(centre, radius)) creature->daunt(seconds);
}
// The point of the segment from a to b nearest to p.
Vector2 closest_on(Vector2 a, Vector2 b, Vector2 p) {
    const Vector2 ab = b - a;
    const float length_squared = ab.length_squared();
    // When both ends coincide there is no line to project on, and the division below would be by
    // zero.
    if (length_squared <= 0.0f) return a;
    // How far along the segment p lies, held between the ends. From (0, 0) to (100, 0), the point
    // (30, 40) gives 0.3 and so (30, 0); (130, 40) gives 1.3, held to 1, and so the end (100, 0).
    const float t = std::clamp((p - a).dot(ab) / length_squared, 0.0f, 1.0f);
    return a + ab * t;
}

// ---- berserker ----

void war_cry_cast(const Cast& c) {
    act(c.caster, "war_cry", 1.0);
}
void war_cry(const Cast& c) {
    const double r = c.caster.effect_reach(Player::WAR_CRY_RADIUS);
    ring(c.caster, c.at(), r, 0xff3b2f);
    cue(c.caster, "spider_hiss", c.at(), 2.0, 0.45);
    for (Player* ally : c.caster._allies_within(r)) {
        // blood_rush and last_stand set this same timer, so the latest of the three replaces what
        // was left instead of adding to it.
        PlayerSkillCasts::timed(*ally).empowered_remaining = c.caster.effect_seconds(Player::PACT_SECONDS);
        words(*ally, "WAR CRY", 76.0f, 0xff6b5a, 13, 24.0);
    }
    // Uses the radius that the allies were gathered with, but a fixed time that does not pass
    // through effect_seconds().
    daunt_around(c.caster, c.at(), r, Player::WAR_CRY_DAUNT);
}

void whirling_axe_cast(const Cast& c) {
    // Long enough to cover all the sweeps. With an interval of 0.5 and 3 sweeps, say, the action
    // lasts 1.7 seconds and the last sweep falls at 1.12.
    act(c.caster, "whirling_axe", Player::WHIRL_INTERVAL * Player::WHIRL_SWEEPS + 0.2);
}
void whirling_axe(const Cast& c) {
    cue(c.caster, "whoosh_heavy", c.at(), -3.0, 0.8);
    Player* caster = &c.caster;
    for (int64_t k = 0; k < Player::WHIRL_SWEEPS; ++k) {
        // All sweeps are put on timers at once, the first 0.12 seconds after the cast. Each tests
        // the caster for itself, so a fall partway through stops those still to come.
        caster->_after(0.12 + Player::WHIRL_INTERVAL * static_cast<double>(k), [caster] {
            if (!standing(*caster)) return;
            // Around wherever the berserker has turned to by now.
            const Vector2 here = caster->get_global_position();
            const double r = caster->effect_reach(Player::WHIRL_RADIUS);
            ring(*caster, here, r, 0xff4a3a);
            for (NightmareSpider* creature : caster->_spiders_within(here, r)) {
                // One direction for both the blow and the throw; the throw's strength does not
                // grow with level.
                const Vector2 way = PlayerSkillCasts::away(here, creature->get_global_position());
                creature->receive_hazard(caster->skill_damage(Player::WHIRL_DAMAGE), way, caster);
                creature->throw_back(way * static_cast<float>(Player::WHIRL_THROW));
            }
        });
    }
}

void earth_shatter_cast(const Cast& c) {
    face(c);
    act(c.caster, "earth_shatter", 0.9);
}
void earth_shatter(const Cast& c) {
    cue(c.caster, "whoosh_heavy", c.at(), -4.0, 0.65);
    Player* caster = &c.caster;
    // Copied because the Cast is gone by the time the blow lands. The fissure therefore starts
    // wherever the caster then stands but runs the way that was aimed at the cast.
    const Vector2 toward = c.toward;
    caster->_after(Player::EARTH_SHATTER_DELAY, [caster, toward] {
        if (!standing(*caster)) return;
        // The fissure's length and width stay the same at every level.
        const Vector2 start = caster->get_global_position();
        const Vector2 end = start + toward * static_cast<float>(Player::EARTH_SHATTER_LENGTH);
        const double width = Player::EARTH_SHATTER_WIDTH;
        cue(*caster, "rock_break", (start + end) * 0.5f, -2.0, 0.8);
        // Dust and rings at each fifth of the fissure, beginning one step away from the caster: a
        // length of 200 puts them at 40, 80, 120, 160 and 200.
        for (int k = 1; k <= 5; ++k) {
            const Vector2 at = start + (end - start) * (static_cast<float>(k) / 5.0f);
            CombatFx::dust(caster->get_parent(), at, Rect2(-18.0f, -8.0f, 36.0f, 16.0f), 6,
                           Color::hex_rgb(0xb8643f));
            ring(*caster, at, width, 0xff6a2a);
        }
        // A coarse pass first: no point of the strip lies farther from its start than the length
        // plus the width, so this circle misses nothing.
        for (NightmareSpider* creature :
             caster->_spiders_within(start, Player::EARTH_SHATTER_LENGTH + width)) {
            const Vector2 feet = creature->get_global_position();
            // The exact test: width is the reach to either side of the line, and the ends are
            // round, because the nearest point never leaves the segment.
            if (closest_on(start, end, feet).distance_to(feet) > width) continue;
            // Everything is pushed along the fissure, not away from its line.
            creature->receive_hazard(caster->skill_damage(Player::EARTH_SHATTER_DAMAGE), toward, caster);
            // Only a creature that outlives the blow is daunted.
            if (!creature->dead) creature->daunt(0.9);
        }
    });
}

void blood_rush_cast(const Cast& c) {
    act(c.caster, "war_cry", 0.8);
    // Every peer that runs the cast speeds the caster: a guest moves its own player by prediction.
    PlayerSkillCasts::timed(c.caster).boost_remaining = c.caster.effect_seconds(Player::BLOOD_RUSH_SECONDS);
}
// The price is a share of the health left, not of the maximum, and the result is held at 1 or
// more. With a cost of 0.2, 50 health drops by 10 to 40, while 1 health loses a rounded 0 and
// stays at 1.
void blood_rush(const Cast& c) {
    Player& p = c.caster;
    // The price is no hit: it never fells, never wakes Crimson Judgment and leaves regeneration's wait.
    p.health =
        std::max<int64_t>(1, p.health - std::lround(static_cast<double>(p.health) * Player::BLOOD_RUSH_COST));
    // Health was written directly, so the signal has to be sent by hand for its listeners to learn
    // of the change.
    p.health_changed.emit(p.health, p.max_health);
    // Asks for the same seconds as the boost set at the cast, so speed and power start out with
    // equal time.
    PlayerSkillCasts::timed(p).empowered_remaining = p.effect_seconds(Player::BLOOD_RUSH_SECONDS);
    CombatFx::blood(c.host(), c.at(), 30.0, UP, 16, 0.6);
    words(p, "BLOOD RUSH", 92.0f, 0xff4a55, 13, 24.0);
    cue(p, "flesh", c.at(), -2.0, 0.8);
}

void last_stand_cast(const Cast& c) {
    act(c.caster, "crimson_judgment", 1.0);
}
void last_stand(const Cast& c) {
    // One duration feeds both timers below, so the empowerment lasts as long as the stand itself.
    const double s = c.caster.effect_seconds(Player::LAST_STAND_SECONDS);
    const double r = c.caster.effect_reach(Player::LAST_STAND_RADIUS);
    PlayerSkillCasts::timed(c.caster).last_stand_remaining = s;
    PlayerSkillCasts::timed(c.caster).empowered_remaining = s;
    ring(c.caster, c.at(), r, 0xff1e2e);
    words(c.caster, "LAST STAND", 92.0f, 0xff4a55, 16, 30.0);
    cue(c.caster, "rock_break", c.at(), 0.0, 0.55);
    daunt_around(c.caster, c.at(), r, 0.9);
}

// ---- wild knight ----

void wild_shape(const Cast& c) {
    // Works as a toggle: in wolf form it shifts back, otherwise into it. The row has no host part,
    // so the change is made by each peer that runs the cast.
    c.caster._shift_shape(!c.caster.is_wolf_form());
}

// Also the cast-time part of heavenly_judgment.
void holy_light_cast(const Cast& c) {
    act(c.caster, "holy_light", 1.2);
}
void holy_light(const Cast& c) {
    Player& p = c.caster;
    const double r = p.effect_reach(Player::HOLY_LIGHT_RADIUS);
    ring(p, c.at(), r, 0xffe7a0);
    CombatFx::sparks(c.host(), c.at(), 40.0, UP);
    cue(p, "heal", c.at(), -2.0, 0.9);
    // The ally's ring has a fixed size, while the amount healed follows the caster's skill.
    for (Player* ally : p._allies_within(r)) {
        ally->heal(p.skill_heal(Player::HOLY_LIGHT_HEAL));
        ring(p, ally->get_global_position(), 44.0, 0xfff1c1);
    }
    // The burn reaches less far than the light.
    for (NightmareSpider* creature :
         p._spiders_within(c.at(), p.effect_reach(Player::HOLY_LIGHT_BURN_RADIUS))) {
        creature->receive_hazard(p.skill_damage(Player::HOLY_LIGHT_DAMAGE),
                                 PlayerSkillCasts::away(c.at(), creature->get_global_position()), &p);
        // The dead are not daunted; the test follows the blow because the blow itself may kill.
        if (!creature->dead) creature->daunt(0.8);
    }
}

void dawn_judgment_cast(const Cast& c) {
    face(c);
    act(c.caster, "dawn_judgment", 1.0);
}
void dawn_judgment(const Cast& c) {
    cue(c.caster, "whoosh_heavy", c.at(), -4.0, 0.9);
    Player* caster = &c.caster;
    // The aim is kept from the cast, while the centre, reach and damage are read when the blow
    // lands.
    const Vector2 toward = c.toward;
    caster->_after(Player::DAWN_JUDGMENT_DELAY, [caster, toward] {
        if (!standing(*caster)) return;
        const Vector2 centre =
            caster->get_global_position() + toward * static_cast<float>(Player::DAWN_JUDGMENT_REACH);
        const double r = caster->effect_reach(Player::DAWN_JUDGMENT_RADIUS);
        const float rf = static_cast<float>(r);
        Node* host = caster->get_parent();
        ring(*caster, centre, r, 0xffd36b);
        CombatFx::sparks(host, centre, 26.0, UP);
        // A flat patch around the centre: a radius of 100 gives dust 140 wide, from -70 to 70, and
        // 20 high.
        CombatFx::dust(host, centre, Rect2(-0.7f * rf, -10.0f, 1.4f * rf, 20.0f), 10,
                       Color::hex_rgb(0xb8a07a));
        cue(*caster, "rock_break", centre, -3.0, 1.1);
        // Passing toward means that a creature exactly on the centre is driven forward, not upward
        // as by default.
        strike_around(*caster, centre, r, caster->skill_damage(Player::DAWN_JUDGMENT_DAMAGE), toward);
    });
}

void divine_charge_cast(const Cast& c) {
    // Speed and time must stay the same as those divine_charge multiplies for its path, or the
    // strip struck would no longer match the dash.
    PlayerSkillCasts::dash(c.caster, c.toward, Player::DASH_SPEED, Player::DIVINE_CHARGE_SECONDS);
    face(c);
    act(c.caster, "jump", 0.52);
}
void divine_charge(const Cast& c) {
    Player& p = c.caster;
    // The planned path, whether or not a wall cuts the dash short; only the width grows with level.
    const Vector2 start = c.at();
    // Speed times time gives the length of the path: 800 units a second for 0.4 seconds would be
    // 320. All along it is struck at once, at the cast, not as the caster passes.
    const Vector2 end =
        start + c.toward * static_cast<float>(Player::DASH_SPEED * Player::DIVINE_CHARGE_SECONDS);
    ring(p, start, 70.0, 0xffe7a0);
    cue(p, "whoosh_heavy", start, -2.0, 0.8);
    const double w = p.effect_reach(Player::DIVINE_CHARGE_WIDTH);
    // The aim turned by a quarter: (1, 0) gives (0, -1). It is used for a creature standing
    // exactly on the path, which has no side of its own to be pushed to.
    const Vector2 beside(c.toward.y, -c.toward.x);
    // The circle around the start holds the whole strip, and the distance to the path then picks
    // out those really in the way.
    for (NightmareSpider* creature :
         p._spiders_within(start, static_cast<double>((end - start).length()) + w)) {
        const Vector2 feet = creature->get_global_position();
        const Vector2 nearest = closest_on(start, end, feet);
        if (nearest.distance_to(feet) > w) continue;
        // Pushed away from the nearest point of the path, so creatures along it are cleared to the
        // side they already stand on.
        const Vector2 aside = PlayerSkillCasts::away(nearest, feet, beside);
        creature->receive_hazard(p.skill_damage(Player::DIVINE_CHARGE_DAMAGE), aside, &p);
        creature->throw_back(aside * static_cast<float>(Player::DIVINE_CHARGE_THROW));
    }
}

// A sword of light on a creature, and its blow as the sword lands, if the creature still lives and the
// caster is still in the world (fallen or not).
void judge(Player& caster, NightmareSpider* creature, int64_t damage) {
    VerdictFx::play(caster.get_parent(), creature->get_global_position());
    // The creature may be freed before the sword lands. The reference then yields null, where a
    // plain pointer would dangle.
    const ObjectRef<NightmareSpider> judged(creature);
    Player* by = &caster;
    // The damage is captured as a number, so each caller decides when it is worked out.
    caster._after(VerdictFx::LAND_SECONDS, [by, judged, damage] {
        NightmareSpider* target = judged.get();
        if (target && !target->dead && by->is_inside_tree()) target->receive_hazard(damage, DOWN, by);
    });
}

void heavenly_judgment(const Cast& c) {
    Player& p = c.caster;
    words(p, "HEAVENLY JUDGMENT", 92.0f, 0xffe7a0, 15, 30.0);
    cue(p, "bell", c.at(), 0.0, 1.0);
    // One range serves both the healing and the search for targets.
    const double r = p.effect_reach(Player::HEAVENLY_RANGE);
    for (Player* ally : p._allies_within(r)) {
        ally->heal(p.skill_heal(Player::HEAVENLY_HEAL));
        ring(p, ally->get_global_position(), 48.0, 0xfff1c1);
    }
    std::vector<NightmareSpider*> near = p._spiders_within(c.at(), r);
    const Vector2 here = c.at();
    // Nearest first, so that the cut to size below drops the farthest. Squared distances give the
    // same order without taking roots.
    std::sort(near.begin(), near.end(), [here](NightmareSpider* a, NightmareSpider* b) {
        return a->get_global_position().distance_squared_to(here) <
               b->get_global_position().distance_squared_to(here);
    });
    // Only ever shrinks the list. Resizing a shorter one would fill it up with null pointers,
    // which judge() would then follow.
    if (near.size() > static_cast<size_t>(Player::HEAVENLY_TARGETS)) near.resize(Player::HEAVENLY_TARGETS);
    // Worked out at the cast: what the caster becomes meanwhile does not change the blow.
    const int64_t damage = p.skill_damage(Player::HEAVENLY_DAMAGE);
    for (NightmareSpider* creature : near) judge(p, creature, damage);
}

// ---- sword slinger ----

void bold_strike_cast(const Cast& c) {
    // A reference, so that the assignments below change the player's own timers and not a copy.
    Player::TimedStates& t = PlayerSkillCasts::timed(c.caster);
    t.bold_remaining = c.caster.effect_seconds(Player::BOLD_SECONDS);
    t.bold_ready = true;
    // The strike breaks free of webs.
    t.web_remaining = 0.0;
    t.web_slow_remaining = 0.0;
}
void bold_strike(const Cast& c) {
    ring(c.caster, c.at(), 58.0, 0xffd76a);
    words(c.caster, "BOLD STRIKE", 92.0f, 0xffd76a, 13, 24.0);
    cue(c.caster, "equip", c.at(), -2.0, 1.25);
}

void steel_whirl_cast(const Cast& c) {
    // Only the timer is started here. The cuts themselves are made by whirl_cut, and the host part
    // adds no more than a sound.
    PlayerSkillCasts::timed(c.caster).whirl_remaining = c.caster.effect_seconds(Player::STEEL_WHIRL_SECONDS);
    // The first cut comes on the next tick.
    PlayerSkillCasts::whirl_wait(c.caster) = 0.0;
}
void steel_whirl(const Cast& c) {
    cue(c.caster, "whoosh_heavy", c.at(), -2.0, 1.0);
}

// The falling verdict: Final Verdict's sword over the aim, `point` being where it was cast toward.
void final_verdict_falls(Player& p, Vector2 point) {
    // The range is measured from where the caster stands when the chant ends, not from where it
    // began, though the point aimed at stays the one from the cast.
    const Vector2 aim = PlayerSkillCasts::landing(p.get_global_position(), point, Player::VERDICT_RANGE);
    NightmareSpider* target = nullptr;
    double best = 0.0;
    for (NightmareSpider* creature : p._spiders_within(aim, Player::VERDICT_SEARCH)) {
        // A later creature wins an exact tie.
        const double d = creature->get_global_position().distance_to(aim);
        // The first creature is taken whatever its distance, so the starting value of best is
        // never compared.
        if (!target || d <= best) {
            target = creature;
            best = d;
        }
    }
    // With nobody near the aim the sword still falls, on the bare aim point, and only the splash
    // can then hurt anything.
    const Vector2 at = target ? target->get_global_position() : aim;
    VerdictFx::play(p.get_parent(), at);
    cue(p, "whoosh_heavy", at, -2.0, 0.6);
    const ObjectRef<NightmareSpider> judged(target);
    Player* caster = &p;
    p._after(VerdictFx::LAND_SECONDS, [caster, judged, at] {
        // A caster who fell meanwhile still lands it.
        if (!caster->is_inside_tree()) return;
        cue(*caster, "rock_break", at, -2.0, 1.1);
        shake(*caster, 0.4);
        // Worked out as the sword lands, unlike the blows that go through judge(), which carry a
        // number fixed earlier.
        const int64_t base = caster->skill_damage(Player::VERDICT_DAMAGE, Player::VERDICT_FLAT);
        NightmareSpider* struck = judged.get();
        // A target that died during the fall counts as none: no blow, no refund, but the splash
        // still follows.
        if (struck && struck->dead) struck = nullptr;
        if (struck) {
            const double missing = static_cast<double>(struck->get_max_health() - struck->get_health());
            // The more health the target has lost, the harder the blow. With a base of 100, 60
            // health missing and a share of 0.5, it is 100 + 30 = 130. The missing health must be
            // read before the blow changes it.
            const int64_t blow = std::lround(static_cast<double>(base) + missing * Player::VERDICT_MISSING);
            // Wherever it has moved in the fall, the judged creature is struck.
            if (struck->receive_hazard(blow, DOWN, caster) == KILL) {
                // The refund is given only when this very blow kills; a kill by the splash brings
                // none.
                PlayerSkillCasts::halve_cooldown(*caster, PlayerClass::RIGHT_CLICK);
                CombatFx::float_text(caster->get_parent(), at + Vector2(0.0f, -60.0f), "JUDGED",
                                     Color::hex_rgb(0xffd76a), 16, 30.0);
            }
        }
        // The splash stays on the landing point.
        const int64_t splash = std::lround(static_cast<double>(base) * Player::VERDICT_SPLASH);
        // The splash is a share of the base alone, without the part for missing health, and its
        // radius does not grow with level.
        for (NightmareSpider* creature : caster->_spiders_within(at, Player::VERDICT_SPLASH_RADIUS)) {
            // The judged creature has already taken the full blow and must not be hit twice.
            if (creature == struck) continue;
            creature->receive_hazard(
                splash, PlayerSkillCasts::away(at, creature->get_global_position(), Vector2()), caster);
        }
    });
}

// Grand Verdict's swords over every creature near the caster, their blows fixed as they start to fall.
void grand_verdict_falls(Player& p) {
    const Vector2 here = p.get_global_position();
    cue(p, "rock_break", here, 0.0, 0.7);
    shake(p, 0.5);
    const int64_t base = p.skill_damage(Player::VERDICT_DAMAGE, Player::VERDICT_FLAT);
    for (NightmareSpider* creature : p._spiders_within(here, p.effect_reach(Player::GRAND_VERDICT_RANGE))) {
        // Each creature's blow depends on its own missing health as the swords begin to fall;
        // damage it takes during the fall does not raise the blow.
        const double missing = static_cast<double>(creature->get_max_health() - creature->get_health());
        // The landing is left to judge(), so there is neither a splash nor a cooldown refund as
        // with Final Verdict.
        judge(p, creature, base + std::lround(missing * Player::VERDICT_MISSING));
    }
}

// A verdict's chant, then its fall on every peer that ran the cast; the sword and the blow are the host's.
void chant(const Cast& c, double seconds, std::function<void(Player&)> falls) {
    act(c.caster, "spell_chant", seconds);
    Player* caster = &c.caster;
    // The lambda keeps its own copy of falls, since the argument is gone long before the chant
    // ends.
    caster->_after(seconds, [caster, falls] {
        // A caster who falls or leaves the world during the chant loses the verdict altogether.
        if (!standing(*caster)) return;
        act(*caster, "overhead_slash", 0.45);
        // The chant belongs to the cast-time part, which is not limited to the host, so the rules
        // have to be guarded here; otherwise every peer would deal the blow itself.
        if (Session::runs_rules(caster)) falls(*caster);
    });
}

void final_verdict_cast(const Cast& c) {
    face(c);
    // Only the aimed point is kept for the end of the chant, as the Cast will no longer exist
    // then.
    const Vector2 point = c.point;
    chant(c, Player::VERDICT_CHANT, [point](Player& p) { final_verdict_falls(p, point); });
}
// Only the sound of the chant's beginning; the verdict itself comes from the timer set at the
// cast.
void final_verdict(const Cast& c) {
    cue(c.caster, "heal", c.at(), -3.0, 0.7);
}

void iron_courage_cast(const Cast& c) {
    // Set in the cast-time part, so each peer that runs the cast holds the timer. The host part
    // only shows and sounds it.
    PlayerSkillCasts::timed(c.caster).iron_courage_remaining =
        c.caster.effect_seconds(Player::IRON_COURAGE_SECONDS);
    act(c.caster, "recoil", 0.6);
}
void iron_courage(const Cast& c) {
    ring(c.caster, c.at(), 62.0, 0xc6d2e6);
    words(c.caster, "IRON COURAGE", 92.0f, 0xc6d2e6, 13, 24.0);
    cue(c.caster, "deflect", c.at(), -4.0, 0.8);
}

void grand_verdict_cast(const Cast& c) {
    // Needs no aim, so the function is handed over as it is, with nothing captured.
    chant(c, Player::GRAND_VERDICT_CHANT, grand_verdict_falls);
}
void grand_verdict(const Cast& c) {
    cue(c.caster, "heal", c.at(), -1.0, 0.55);
}

}  // namespace

// A member function, because the steps above are local to their namespace and run() could not
// reach them otherwise. Like the other table it is built on first use; holy_light_cast serves two
// rows.
const std::vector<Steps>& PlayerSkillCasts::_melee_steps() {
    static const std::vector<Steps> table = {
        {StringName("war_cry"), war_cry_cast, war_cry},
        {StringName("whirling_axe"), whirling_axe_cast, whirling_axe},
        {StringName("earth_shatter"), earth_shatter_cast, earth_shatter},
        {StringName("blood_rush"), blood_rush_cast, blood_rush},
        {StringName("last_stand"), last_stand_cast, last_stand},
        {StringName("wild_shape"), wild_shape, nullptr},
        {StringName("holy_light"), holy_light_cast, holy_light},
        {StringName("dawn_judgment"), dawn_judgment_cast, dawn_judgment},
        {StringName("divine_charge"), divine_charge_cast, divine_charge},
        {StringName("heavenly_judgment"), holy_light_cast, heavenly_judgment},
        {StringName("bold_strike"), bold_strike_cast, bold_strike},
        {StringName("steel_whirl"), steel_whirl_cast, steel_whirl},
        {StringName("final_verdict"), final_verdict_cast, final_verdict},
        {StringName("iron_courage"), iron_courage_cast, iron_courage},
        {StringName("grand_verdict"), grand_verdict_cast, grand_verdict},
    };
    return table;
}

// Starts the recharge but does not test it: whether the eruption is due must be settled by the
// caller. The blow, the ring and the heal all happen at once, with no delay.
void PlayerSkillCasts::crimson_judgment(Player& p) {
    p.crimson_recharge = Player::CRIMSON_RECHARGE;
    act(p, "crimson_judgment", 1.0);
    const Vector2 here = p.get_global_position();
    const double r = p.effect_reach(Player::CRIMSON_RADIUS);
    ring(p, here, r, 0xff1e2e);
    words(p, "CRIMSON JUDGMENT", 92.0f, 0xff4a55, 15, 30.0);
    cue(p, "rock_break", here, -1.0, 0.6);
    strike_around(p, here, r, p.skill_damage(Player::CRIMSON_DAMAGE));
    // The heal is a single fixed call, whatever number of creatures was struck.
    p.heal(p.skill_heal(Player::CRIMSON_HEAL));
}

void PlayerSkillCasts::whirl_cut(Player& p) {
    const Vector2 here = p.get_global_position();
    const std::vector<NightmareSpider*> caught =
        p._spiders_within(here, p.effect_reach(Player::STEEL_WHIRL_RADIUS));
    // A cut through nothing makes no sound.
    if (caught.empty()) return;
    // A creature caught alone takes a multiplied cut. With a cut of 20 and a factor of 1.5 that
    // makes 30; with two or more caught, each takes 20.
    const double lone = caught.size() == 1 ? Player::STEEL_WHIRL_LONE : 1.0;
    // The factor is applied before the final rounding, and the cut is worked out once so that all
    // caught take the same.
    const int64_t cut =
        std::lround(static_cast<double>(p.skill_damage(Player::STEEL_WHIRL_DAMAGE, 0.5)) * lone);
    cue(p, "whoosh_light", here, -6.0, 1.3);
    for (NightmareSpider* creature : caught)
        creature->receive_hazard(cut, PlayerSkillCasts::away(here, creature->get_global_position()), &p);
}

// Returns a reference, so steel_whirl can set the wait to zero through it.
double& PlayerSkillCasts::whirl_wait(Player& player) {
    return player._whirl_wait;
}

void PlayerSkillCasts::halve_cooldown(Player& player, int64_t slot) {
    const auto it = player._cooldowns.find(slot);
    // Looked up with find, so a slot that has no cooldown stays without an entry. Otherwise 8
    // seconds left become 4.
    if (it != player._cooldowns.end()) it->second *= 0.5;
}
