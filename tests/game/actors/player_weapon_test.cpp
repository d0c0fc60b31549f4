/*
 * Steps a player weapon through its swings at the physics rate and checks the clock that
 * everything else is read from: the phase, the commitment, the moment a new swing may begin, the
 * pose of the body. The usual path is to equip a tool, start a swing with an aim, then tick, while
 * a recorder collects the impact and tool-change signals. Expected values are mostly tick numbers,
 * so they depend on the step length and on how doubles add up. Further tests cover what disturbs
 * that clock: hit-stop, hurry, forced swings and tool changes in mid-swing.
 */
#include "game/actors/player_weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/image_texture.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player_animation.h"
#include "game/items/items.h"
#include "tests/support/signal_recorder.h"

namespace {

// The tick numbers in the tables below hold for this step of one sixtieth of a second; another
// step length would shift them all.
constexpr double TICK = SceneTree::PHYSICS_STEP;
const Vector2 EAST(1, 0);
const Vector2 SOUTH(0, 1);

// A full-view set with the berserker's swing and the ranger's shot painted in every view.
std::shared_ptr<SpriteFrames> full_set() {
    auto set = std::make_shared<SpriteFrames>();
    set->remove_animation("default");
    for (const StringName& view : PlayerAnimation::FULL_VIEWS) {
        for (const char* anim : {"idle", "walk", "attack_swing", "shoot"}) {
            // The action comes first and the view second, joined by an underscore, so each view
            // gets its own four animations.
            StringName name(String(anim) + "_" + view.str());
            set->add_animation(name);
            for (int i = 0; i < 4; ++i)
                set->add_frame(name, ImageTexture::create_from_image(std::make_shared<Image>(40, 100)));
        }
    }
    return set;
}

// A bearer as the player builds it: the figure "Visual" beside the weapon "Weapon".
struct Rig {
    // Declared first and therefore destroyed last: the recorder goes before the tree that holds
    // the watched weapon.
    SceneTree tree;
    Node2D* bearer = new Node2D();
    // Stays null when the rig is built without frames, so a test that uses the figure must pass a
    // set.
    PlayerAnimation* figure = nullptr;
    PlayerWeapon* weapon = new PlayerWeapon();
    SignalRecorder rec;

    explicit Rig(std::shared_ptr<SpriteFrames> frames = nullptr) {
        if (frames) {
            figure = new PlayerAnimation();
            figure->set_name("Visual");
            figure->set_carries_lantern(false);
            figure->set_frames(std::move(frames));
            bearer->add_child(figure);
        }
        weapon->set_name("Weapon");
        bearer->add_child(weapon);
        tree.get_root()->add_child(bearer);
        // Watching begins before a test equips anything, so an equip that changes the tool is
        // recorded too. Tests that count signals clear the recorder after it.
        rec.watch(weapon->impact, "impact");
        rec.watch(weapon->equipped_changed, "equipped_changed");
    }
    void tick(Vector2 facing = EAST, bool hurry = false) { weapon->advance(TICK, facing, hurry); }
};

// A tool of each swing style, as the catalogue holds them.
StringName tool_of(const std::string& style) {
    if (style == "axe") return Items::WOOD_AXE;
    if (style == "sword") return Items::WOOD_SWORD;
    if (style == "bow") return Items::BOW;
    if (style == "hammer") return Items::class_weapon("engineer");
    if (style == "cast") return Items::class_weapon("cleric");
    if (style == "bite") return Items::FANGS;
    // The "fist" style arrives here, as would any name not listed above.
    return Items::FISTS;
}

// Works out the phase from the clock and the timing alone. Each boundary belongs to the later
// phase: a sword clock of exactly 0.15 s is already "follow", not "drive".
const char* phase_of(const PlayerWeapon& w) {
    const PlayerWeapon::Timing& t = w.get_timing();
    double e = w.get_elapsed();
    // Tested first and written as a negation, so the infinite clock of a weapon that has not swung
    // yet counts as idle, like a clock standing at the swing's end.
    if (!(e < t.duration)) return "idle";
    if (e < t.windup) return "windup";
    if (e < t.cocked) return "cocked";
    if (e < t.impact) return "drive";
    if (e < t.follow) return "follow";
    return "recovery";
}

}  // namespace

TEST(PlayerWeapon, PresetsKeepTheirPhaseTimes) {
    // The six times are points counted from the start of the swing, not lengths: the axe's drive
    // runs from 0.15 to 0.2 and so lasts 0.05 s. In every row they rise from left to right, with
    // the cancel point between the follow time and the end.
    struct Row {
        const char* style;
        double windup, cocked, impact, follow, cancel, duration;
        Vector2 reach;
        double turn;
        const char* whoosh;
        double trail;
    };
    const Row rows[] = {
        {"axe", 0.11, 0.15, 0.2, 0.28, 0.32, 0.5, {-12, 28}, 0.65, "whoosh_heavy", 0.075},
        {"sword", 0.075, 0.105, 0.15, 0.23, 0.25, 0.4, {-20, 34}, 0.95, "whoosh_light", 0.085},
        {"bow", 0.08, 0.12, 0.16, 0.24, 0.42, 0.55, {0, 0}, 0, "whoosh_light", 0},
        {"hammer", 0.14, 0.2, 0.27, 0.36, 0.46, 0.72, {0, 0}, 0, "whoosh_heavy", 0},
        {"cast", 0.1, 0.18, 0.28, 0.34, 0.4, 0.56, {0, 0}, 0, "whoosh_light", 0},
        {"bite", 0.07, 0.11, 0.17, 0.22, 0.26, 0.42, {0, 0}, 0, "whoosh_light", 0},
        {"fist", 0.07, 0.09, 0.13, 0.19, 0.22, 0.32, {-6, 16}, 0.3, "whoosh_light", 0},
        {"spear", 0.07, 0.09, 0.13, 0.19, 0.22, 0.32, {-6, 16}, 0.3, "whoosh_light", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        PlayerWeapon::Timing t = PlayerWeapon::preset(StringName(r.style));
        // The times are compared for exact equality, so a preset must hold the very same double as
        // the row, not one that is merely close.
        EXPECT_EQ(t.windup, r.windup);
        EXPECT_EQ(t.cocked, r.cocked);
        EXPECT_EQ(t.impact, r.impact);
        EXPECT_EQ(t.follow, r.follow);
        EXPECT_EQ(t.cancel, r.cancel);
        EXPECT_EQ(t.duration, r.duration);
        EXPECT_EQ(t.follow_reach, r.reach);
        EXPECT_EQ(t.follow_turn, r.turn);
        EXPECT_EQ(t.whoosh, StringName(r.whoosh));
        EXPECT_EQ(t.trail_span, r.trail);
    }
    // Only the sword and the axe have a trail span above zero in the table, so only their colours
    // are checked.
    EXPECT_EQ(PlayerWeapon::preset("sword").trail_color, Color(0.82f, 0.9f, 1.0f));
    EXPECT_EQ(PlayerWeapon::preset("axe").trail_color, Color(1.0f, 0.9f, 0.78f));
}

// The tick (1-based) on whose end the clock first reaches each phase time, with the clock summed in
// double as a tick does: the axe's impact lands on tick 13, not 12, because twelve sixtieths fall just
// short of 0.2; the sword's lands exactly at nine.
TEST(PlayerWeapon, EachStyleRunsItsPhasesOnExactTicks) {
    struct Row {
        const char* style;
        int windup, cocked, impact, follow, cancel, end;
    };
    // A time of T seconds falls on the first tick whose summed clock is not below T. The fist's
    // 0.32 s is 19.2 ticks and so ends on 20. The sword's cancel at 0.25 s would be 15 ticks on
    // paper, but the sum lands a sliver short and it takes 16.
    const Row rows[] = {
        {"axe", 7, 9, 13, 17, 20, 31},     {"sword", 5, 7, 9, 14, 16, 25},  {"bow", 5, 8, 10, 15, 26, 33},
        {"hammer", 9, 13, 17, 22, 28, 44}, {"cast", 7, 11, 17, 21, 25, 34}, {"bite", 5, 7, 11, 14, 16, 26},
        {"fist", 5, 6, 8, 12, 14, 20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        Rig rig;
        rig.weapon->equip(tool_of(r.style));
        // Catches a style that tool_of does not map to a matching tool, which would otherwise show
        // up as a run of wrong ticks.
        ASSERT_EQ(rig.weapon->get_timing().duration, PlayerWeapon::preset(r.style).duration);
        // Drops the signal of the equip, so that the impact can be the single entry counted at the
        // end.
        rig.rec.clear();
        // An aim of length 3 shows the normalizing: the impact must carry (0, -1).
        ASSERT_TRUE(rig.weapon->swing(Vector2(0, -3)));
        EXPECT_STREQ(phase_of(*rig.weapon), "windup");
        // Two ticks beyond the end show that the weapon stays idle and the impact does not fire
        // again.
        for (int n = 1; n <= r.end + 2; ++n) {
            SCOPED_TRACE(n);
            rig.tick();
            const char* want = n < r.windup   ? "windup"
                               : n < r.cocked ? "cocked"
                               : n < r.impact ? "drive"
                               : n < r.follow ? "follow"
                               : n < r.end    ? "recovery"
                                              : "idle";
            EXPECT_STREQ(phase_of(*rig.weapon), want);
            EXPECT_EQ(rig.rec.count("impact"), n < r.impact ? 0u : 1u);
            // Commitment ends at the follow time, but a new swing has to wait for the later cancel
            // point. In between, for the sword on ticks 14 and 15, the weapon is neither committed
            // nor ready.
            EXPECT_EQ(rig.weapon->is_committed(), n < r.follow);
            EXPECT_EQ(rig.weapon->is_swinging(), n < r.end);
            EXPECT_EQ(rig.weapon->can_swing(), n >= r.cancel);
        }
        ASSERT_EQ(rig.rec.entries.size(), 1u);
        EXPECT_EQ(rig.rec.entries[0], (SignalRecorder::Entry{"impact", Array{Vector2(0, -1)}}));
    }
}

TEST(PlayerWeapon, BeforeTheFirstSwingItIsIdleAndReady) {
    Rig rig;
    // Infinity stands for "no swing yet": it is below no phase time, so the questions that follow
    // need no special case.
    EXPECT_TRUE(std::isinf(rig.weapon->get_elapsed()));
    EXPECT_FALSE(rig.weapon->is_swinging());
    EXPECT_FALSE(rig.weapon->is_committed());
    EXPECT_TRUE(rig.weapon->can_swing());
    EXPECT_EQ(rig.weapon->get_equipped(), Items::FISTS);
    EXPECT_EQ(rig.weapon->get_direction(), EAST);
    // Between swings the direction follows the figure's facing.
    rig.tick(SOUTH);
    EXPECT_EQ(rig.weapon->get_direction(), SOUTH);
}

// Hit-stop counts whole ticks: every tick on which it was above 0 at the start stands still, the one that
// brings it to 0 included, so a deflect's 0.05 s (three sixtieths summed down in double leave a sliver)
// holds four ticks.
TEST(PlayerWeapon, HitStopFreezesTheClockAtTheImpactForWholeTicks) {
    struct Row {
        const char* style;
        double hold;
        int impact, frozen, follow, end;
    };
    // A stop also pins the clock to the exact impact time, which shifts later ticks by more than
    // the frozen ones. The axe lands on tick 13 with a sum of about 0.217 but is set to 0.2. It
    // stands through tick 21, then needs five ticks to cover the 0.08 s to its follow time: tick
    // 26, not 17 + 8 = 25.
    const Row rows[] = {
        {"sword", 0.0, 9, 0, 14, 25},    // the strike found nothing: no stop at all
        {"sword", 0.05, 9, 4, 18, 29},   // deflect
        {"sword", 0.075, 9, 5, 19, 30},  // flesh
        {"axe", 0.12, 13, 8, 26, 40},    // kill
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.style) + " " + std::to_string(r.hold));
        Rig rig;
        rig.weapon->equip(tool_of(r.style));
        PlayerWeapon* w = rig.weapon;
        double hold = r.hold;
        // The stop is asked for from inside the impact signal, in the same tick in which the blow
        // lands. That is why the clock already reads the impact time at the end of that tick.
        w->impact.connect([w, hold](Vector2) {
            if (hold > 0) w->hold(hold);
        });
        ASSERT_TRUE(w->swing(EAST));
        double impact = w->get_timing().impact;
        for (int n = 1; n <= r.end; ++n) {
            SCOPED_TRACE(n);
            // Ticked with a facing other than the swing's, so that the direction check at the end
            // would notice a swing that turned along.
            rig.tick(SOUTH);
            // The range takes in the landing tick and all the frozen ones: for the sword with 0.05
            // s, ticks 9 to 13 read 0.15.
            if (r.frozen > 0 && n >= r.impact && n <= r.impact + r.frozen) {
                EXPECT_EQ(w->get_elapsed(), impact);
                // The drawing interpolates between equal clocks, so the picture stands still too.
                if (n > r.impact) {
                    EXPECT_EQ(w->get_previous_elapsed(), impact);
                }
                EXPECT_FALSE(w->can_swing());
                EXPECT_TRUE(w->is_committed());
            }
            // The remaining stop reaches zero one tick before the clock moves again: on tick 13 in
            // the deflect row it is used up, yet that tick still stands still.
            EXPECT_EQ(w->get_hitstop() > 0.0, r.frozen > 0 && n >= r.impact && n < r.impact + r.frozen);
            EXPECT_EQ(w->is_committed(), n < r.follow);
            EXPECT_EQ(w->is_swinging(), n < r.end);
        }
        EXPECT_EQ(rig.rec.count("impact"), 1u);
        EXPECT_EQ(w->get_direction(), EAST) << "the direction follows the facing only between swings";
    }
}

TEST(PlayerWeapon, HurryShortensOnlyTheRecovery) {
    Rig rig;
    rig.weapon->equip(Items::WOOD_SWORD);
    ASSERT_TRUE(rig.weapon->swing(EAST));
    // The hurry flag is set from the first tick, yet the impact stays on 9 and the follow time on
    // 14. From then on a tick adds 2.6/60, about 0.043 s: tick 15 reaches 0.277 and passes the
    // cancel point at 0.25, and tick 18 would reach 0.407 but is cut to the duration of 0.4.
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE(n);
        rig.tick(EAST, true);
        EXPECT_EQ(rig.rec.count("impact"), n < 9 ? 0u : 1u);
        EXPECT_EQ(rig.weapon->is_committed(), n < 14);
        EXPECT_EQ(rig.weapon->can_swing(), n >= 15);
        EXPECT_EQ(rig.weapon->is_swinging(), n < 18);
    }
    // The fourteenth tick ends at 14/60 s; the next hurried ticks run 2.6 times as fast up to the end.
    EXPECT_EQ(rig.weapon->get_elapsed(), 0.4);
}

TEST(PlayerWeapon, ChainsAtTheCancelPointAndNotBefore) {
    struct Row {
        const char* name;
        bool combat_pose;
        Vector2 second;
        int try_from;  // the second swing is asked for on every tick from here on
        int starts;    // the tick after which it began
        bool chained;
    };
    // A swing chains when it begins before the old one has ended, in the same octant and in the
    // combat pose. The first row meets all three conditions and each later row breaks one. (5, 1)
    // lies about 11 degrees off east, still inside the octant's 22.5 degrees to either side.
    const Row rows[] = {
        {"same octant inside the window", true, Vector2(5, 1), 1, 16, true},
        {"another octant", true, SOUTH, 1, 16, false},
        {"out of the combat pose", false, EAST, 1, 16, false},
        {"after the swing ended", true, EAST, 26, 26, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(full_set());
        PlayerWeapon* w = rig.weapon;
        rig.figure->set_combat_pose(r.combat_pose);
        // The player turns its figure toward the stroke; a basic tool's swing does not turn it itself.
        rig.figure->face(EAST);
        w->equip(Items::WOOD_SWORD);
        ASSERT_TRUE(w->swing(EAST));
        EXPECT_FALSE(w->is_chained());
        int began = 0;
        // Stops at the first swing that is accepted. If none is, began stays 0 and the comparison
        // below fails.
        for (int n = 1; n <= 30 && began == 0; ++n) {
            rig.tick(EAST);
            if (n < r.try_from) continue;
            double before = w->get_elapsed();
            if (w->swing(r.second)) {
                began = n;
            } else {
                // A refused swing changes nothing.
                EXPECT_EQ(w->get_elapsed(), before);
                EXPECT_EQ(w->get_direction(), EAST);
            }
        }
        EXPECT_EQ(began, r.starts);
        EXPECT_EQ(w->is_chained(), r.chained);
        EXPECT_EQ(w->get_elapsed(), 0.0);
        // The direction is the normalized aim and is not snapped to the octant: (5, 1) becomes
        // about (0.98, 0.20).
        EXPECT_EQ(w->get_direction(), r.second.normalized());
    }
}

TEST(PlayerWeapon, AForcedSwingStartsMidSwingAndEndsAHitStop) {
    Rig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    w->impact.connect([w](Vector2) { w->hold(0.12); });
    ASSERT_TRUE(w->swing(EAST));
    // The sword lands on tick 9 and starts its stop there, so after ten ticks the clock is one
    // tick into the freeze.
    for (int n = 0; n < 10; ++n) rig.tick();
    ASSERT_GT(w->get_hitstop(), 0.0);
    EXPECT_FALSE(w->swing(SOUTH)) << "without force a frozen swing refuses";
    EXPECT_TRUE(w->swing(SOUTH, true));
    // The force has to clear the old stop as well, or the new swing would stand still at zero
    // until it ran out.
    EXPECT_EQ(w->get_hitstop(), 0.0);
    EXPECT_EQ(w->get_elapsed(), 0.0);
    EXPECT_EQ(w->get_direction(), SOUTH);
    rig.tick();
    EXPECT_EQ(w->get_elapsed(), TICK) << "the new swing runs at once";
    // A zero aim swings east.
    EXPECT_TRUE(w->swing(Vector2(), true));
    EXPECT_EQ(w->get_direction(), EAST);
}

TEST(PlayerWeapon, AHoldKeepsTheLongerOfTwoStops) {
    Rig rig;
    PlayerWeapon* w = rig.weapon;
    // The longer stop wins and nothing is added up: 0.1 and then 0.05 leave 0.1, and a later 0.12
    // replaces it.
    w->hold(0.1);
    w->hold(0.05);
    EXPECT_EQ(w->get_hitstop(), 0.1);
    w->hold(0.12);
    EXPECT_EQ(w->get_hitstop(), 0.12);
}

TEST(PlayerWeapon, EquipTakesAToolAndItsTimingWithOrWithoutFlourish) {
    Rig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    EXPECT_EQ(w->get_equipped(), Items::WOOD_SWORD);
    EXPECT_EQ(w->get_timing().duration, 0.4);
    // The tool's art gives the blade points the trail joins.
    EXPECT_EQ(w->get_timing().heel, Vector2(54, 66));
    EXPECT_EQ(w->get_timing().edge, Vector2(103, 20));
    // An infinite clock here means that no draw-in is running; a flourish starts it from 0.
    EXPECT_TRUE(std::isinf(w->get_draw_in_clock())) << "no draw-in without flourish";

    w->equip(Items::WOOD_AXE, true);
    EXPECT_EQ(w->get_timing().duration, 0.5);
    EXPECT_EQ(w->get_draw_in_clock(), 0.0);
    // Advances the tree and not the weapon: this clock is separate from the swing clock that the
    // rig's tick drives.
    rig.tree.advance(TICK);
    EXPECT_NEAR(w->get_draw_in_clock(), TICK, 1e-12) << "the draw-in runs on drawn frames";

    // The berserker's axe has no art row but a figure action: a tool all the same, with no blade points.
    w->equip(Items::class_weapon("berserker"), true);
    EXPECT_EQ(w->get_equipped(), Items::class_weapon("berserker"));
    EXPECT_EQ(w->get_timing().heel, Vector2());

    EXPECT_EQ(rig.rec.names(),
              (std::vector<std::string>{"equipped_changed", "equipped_changed", "equipped_changed"}));
    // The signal's one argument is the id of the tool just taken.
    EXPECT_EQ(rig.rec.entries[0].args, Array{Items::WOOD_SWORD});
}

TEST(PlayerWeapon, EquipIgnoresWhatIsNoToolAndTheToolInHand) {
    Rig rig;
    PlayerWeapon* w = rig.weapon;
    for (const char* id : {"wood", "speed_potion", "no_such_thing", ""}) {
        SCOPED_TRACE(id);
        w->equip(StringName(id), true);
        EXPECT_EQ(w->get_equipped(), Items::FISTS);
    }
    // Taking the tool already in hand changes nothing, so even a requested flourish does not start
    // and no signal goes out.
    w->equip(Items::FISTS, true);
    EXPECT_TRUE(std::isinf(w->get_draw_in_clock()));
    EXPECT_TRUE(rig.rec.entries.empty());
}

TEST(PlayerWeapon, AToolChangeMidSwingWaitsForTheSwingToEnd) {
    Rig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    rig.rec.clear();
    ASSERT_TRUE(w->swing(EAST));
    for (int n = 0; n < 3; ++n) rig.tick();
    // Asked for without a flourish, yet a change that had to wait is shown with one when it takes
    // effect.
    w->equip(Items::WOOD_AXE);
    EXPECT_EQ(w->get_equipped(), Items::WOOD_SWORD);
    EXPECT_EQ(w->get_pending(), Items::WOOD_AXE);
    for (int n = 4; n <= 25; ++n) {
        SCOPED_TRACE(n);
        rig.tick();
        // The old timing runs to its end, and no new swing can begin past the cancel point.
        EXPECT_FALSE(w->can_swing() && w->is_swinging());
        EXPECT_EQ(w->get_equipped(), n < 25 ? Items::WOOD_SWORD : Items::WOOD_AXE);
    }
    // It took effect with its flourish on the tick on which the swing ended.
    EXPECT_EQ(w->get_timing().duration, 0.5);
    EXPECT_EQ(w->get_draw_in_clock(), 0.0);
    EXPECT_TRUE(w->get_pending().empty());
    // The blow still lands with the old tool, before the change is announced.
    EXPECT_EQ(rig.rec.names(), (std::vector<std::string>{"impact", "equipped_changed"}));
}

// A finished swing leaves its clock at the old tool's end, which lies inside the swing of a slower tool.
TEST(PlayerWeapon, ATakenToolNeverRevivesAFinishedSwing) {
    struct Row {
        const char* name;
        StringName from, to;
        bool mid_swing;  // the change is asked for during the swing and waits for its end
    };
    // The fists stop at 0.32 s, which would lie in the follow-through of the hammer (0.27 to 0.36)
    // and of the staff (0.28 to 0.34). The sword stops at 0.4 s, inside the axe's recovery up to
    // 0.5. A clock carried over unchanged would therefore make the new tool look as if it were
    // swinging.
    const Row rows[] = {
        {"fists to the engineer's hammer", Items::FISTS, Items::class_weapon("engineer"), false},
        {"fists to the cleric's staff", Items::FISTS, Items::class_weapon("cleric"), false},
        {"sword to axe, after the swing", Items::WOOD_SWORD, Items::WOOD_AXE, false},
        {"sword to axe, during the swing", Items::WOOD_SWORD, Items::WOOD_AXE, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig;
        PlayerWeapon* w = rig.weapon;
        w->equip(r.from);
        ASSERT_TRUE(w->swing(EAST));
        if (r.mid_swing) w->equip(r.to, true);
        // Sixty is only a bound against an endless loop, since the fists end on tick 20 and the
        // sword on tick 25.
        for (int n = 0; n < 60 && w->is_swinging(); ++n) rig.tick();
        if (!r.mid_swing) w->equip(r.to, true);
        ASSERT_EQ(w->get_equipped(), r.to);
        rig.rec.clear();
        // Sixty ticks outlast even the hammer's 44, so a revived swing would have time to show
        // itself.
        for (int n = 0; n < 60; ++n) {
            SCOPED_TRACE(n);
            EXPECT_FALSE(w->is_swinging());
            EXPECT_FALSE(w->is_committed());
            EXPECT_TRUE(w->can_swing());
            EXPECT_EQ(w->body_pose(w->get_elapsed()).lean, 0.0);
            rig.tick();
        }
        EXPECT_EQ(rig.rec.count("impact"), 0u);
    }
}

TEST(PlayerWeapon, TakingTheOldToolBackMidSwingCancelsTheChange) {
    Rig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    rig.rec.clear();
    ASSERT_TRUE(w->swing(EAST));
    rig.tick();
    w->equip(Items::WOOD_AXE, true);
    // Asking for the tool in hand clears the waiting one, so the end of the swing brings neither a
    // change nor a flourish.
    w->equip(Items::WOOD_SWORD, true);
    EXPECT_TRUE(w->get_pending().empty());
    // Runs past tick 25, where a change still waiting would have taken effect.
    for (int n = 0; n < 30; ++n) rig.tick();
    EXPECT_EQ(w->get_equipped(), Items::WOOD_SWORD);
    EXPECT_TRUE(std::isinf(w->get_draw_in_clock()));
    EXPECT_EQ(rig.rec.count("equipped_changed"), 0u);
}

TEST(PlayerWeapon, ASwingPlaysTheToolsActionOnAFullViewFigure) {
    struct Row {
        const char* name;
        bool full;
        StringName tool;
        const char* action;  // empty: the figure plays nothing
    };
    const Row rows[] = {
        {"berserker's axe", true, Items::class_weapon("berserker"), "attack_swing"},
        {"bow: the strike shoots instead", true, Items::BOW, ""},
        {"basic sword: no action", true, Items::WOOD_SWORD, ""},
        {"no figure at all", false, Items::class_weapon("berserker"), ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Rig rig(r.full ? full_set() : nullptr);
        rig.weapon->equip(r.tool);
        ASSERT_TRUE(rig.weapon->swing(SOUTH));
        // Without a figure the row shows only that the swing itself still starts.
        if (!rig.figure) continue;
        EXPECT_EQ(rig.figure->get_action_name(), StringName(r.action));
        if (*r.action) {
            // The test never turns the figure, so octant 2, which is south at 90 degrees, shows
            // that the action turned it toward the swing.
            EXPECT_EQ(rig.figure->get_octant(), 2);
            // The action is fitted to the swing's length, so that figure and weapon finish
            // together.
            EXPECT_EQ(rig.figure->get_action_duration(), rig.weapon->get_timing().duration);
        }
    }
}

TEST(PlayerWeapon, BodyPoseFollowsTheKeysWithTheirEasing) {
    Rig rig;
    rig.weapon->equip(Items::WOOD_SWORD);
    struct Row {
        double t;
        double shift, lean, squash;
    };
    // The keys sit at the sword's own phase times. On the drive the way is eased by its square: at
    // half time the shift is -2.5 + 6.5 * 0.25 = -0.875 and the lean -1 + 2 * 0.25 = -0.5. At 0.19
    // the squash is midway between 1 and 0.35, which is 0.675. At the end, and for an infinite
    // clock, the body is back at rest.
    const Row rows[] = {
        {0.0, 0, 0, 0},
        {0.075, -2, -0.8, -0.8},
        {0.105, -2.5, -1, -1},
        // Halfway from the cock to the blow the drive has only a quarter of its way behind it.
        {0.1275, -0.875, -0.5, -0.5},
        {0.15, 4, 1, 1},
        // Halfway through the follow-through, eased in and out: half way.
        {0.19, 3.5, 0.8, 0.675},
        {0.23, 3, 0.6, 0.35},
        {0.4, 0, 0, 0},
        {PlayerWeapon::INF, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.t);
        // The pose is worked out from the time passed in and the equipped tool's timing, so no
        // swing has to be started for it.
        PlayerWeapon::BodyPose p = rig.weapon->body_pose(r.t);
        EXPECT_NEAR(p.shift, r.shift, 1e-9);
        EXPECT_NEAR(p.lean, r.lean, 1e-9);
        EXPECT_NEAR(p.squash, r.squash, 1e-9);
    }
}

TEST(PlayerWeapon, ToolArtHoldsTheBasicToolsAndNoCallingWeapon) {
    for (const StringName& id : {Items::WOOD_AXE, Items::BROWN_AXE, Items::WOOD_SWORD, Items::GREY_SWORD,
                                 Items::SPEAR, Items::WRENCH}) {
        SCOPED_TRACE(id.str());
        const PlayerWeapon::ToolArt* art = PlayerWeapon::TOOL_ART.find(id);
        // The lookup gives null for an id without a row, so this has to stop the test before the
        // pointer is used.
        ASSERT_NE(art, nullptr);
        EXPECT_FALSE(art->image.empty());
        EXPECT_EQ(art->grip, Vector2(30, 96));
        EXPECT_EQ(art->scale, 0.72);
        EXPECT_EQ(art->twist, 0.8);
        EXPECT_FALSE(art->mirrored);
    }
    EXPECT_EQ(PlayerWeapon::TOOL_ART.find(Items::WOOD_AXE)->image, "assets/items/weapons/Axes_wood_axe.png");
    // Fists and bow do have a row, but one with an empty image, whereas the fangs have no row at
    // all.
    EXPECT_TRUE(PlayerWeapon::TOOL_ART.find(Items::FISTS)->image.empty());
    EXPECT_TRUE(PlayerWeapon::TOOL_ART.find(Items::BOW)->image.empty());
    EXPECT_FALSE(PlayerWeapon::TOOL_ART.has(Items::FANGS));
    // The six tools of the loop plus fists and bow; a new row in the table means raising this
    // count.
    EXPECT_EQ(PlayerWeapon::TOOL_ART.size(), 8);
}
