/*
 * Puts a single creature into chosen states and checks what it draws: sheet and frame, mirroring,
 * strike pose, flash, glow, bars and collapse. Time moves in three ways. Direct calls to _animate
 * test a state with a chosen delta, tick() runs physics steps so that the clocks run down, and
 * tree.advance(0.0) refreshes the pose between ticks with no time passing. The last tests stand in
 * for a guest's copy: they write fields by name through set(), then call present_replicated for
 * changes of health and death, or _present_replica for a tick of clocks and animation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/progress_bar.h"
#include "game/actors/nightmare_spider.h"
#include "tests/game/actors/spider_combat_fixture.h"

namespace {

using Spider = NightmareSpider;
// The clock tests count in these steps and write their expected values as multiples of them: at 60
// ticks a second, a fade of 0.22 s takes 13.2 ticks, so it first reads zero on the 14th.
constexpr double TICK = SceneTree::PHYSICS_STEP;

class SpiderPresentationTest : public SpiderCombatFixture {
protected:
    // A creature alone: nobody to hunt, so its tick is only its clocks and its animation.
    Spider* alone(int breed = Spider::WEAVER) { return spider(Vector2(0, 0), breed); }

    // The overlay is a second sprite laid over the body, so it must share everything that shapes
    // the picture, or the white would show another frame or face the other way. A missing overlay
    // ends only this helper, since ASSERT returns from the function it stands in; the calling test
    // goes on.
    static void expect_overlay_follows(Spider* s) {
        Sprite2D* sprite = s->sprite();
        Sprite2D* overlay = s->flash_overlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->get_texture(), sprite->get_texture());
        EXPECT_EQ(overlay->get_vframes(), sprite->get_vframes());
        EXPECT_EQ(overlay->get_frame(), sprite->get_frame());
        EXPECT_EQ(overlay->get_offset(), sprite->get_offset());
        EXPECT_EQ(overlay->is_flipped_h(), sprite->is_flipped_h());
    }
};

}  // namespace

// The first state that applies picks the sheet, and its clock the frame, held within the sheet.
TEST_F(SpiderPresentationTest, TheSheetAndFrameFollowTheState) {
    struct Row {
        const char* what;
        double snared, stagger, strike, phase, wobble;
        bool moved;
        int sheet, frame;
    };
    // The rows also pin the order of precedence: snared, stagger, strike, walking, idle. The first
    // sets all the rivals at once and must still show the hit sheet. Stagger plays its 7 frames
    // over its last 0.32 s: with 0.16 s left, half of them have passed, 3.5, which gives frame 3.
    // A walk phase runs from 0 to 4 over 6 frames, so 2.5 × 6 / 4 = 3.75 gives frame 3. A strike
    // time of -1 means no strike.
    const Row rows[] = {
        {"snared", 1.0, 0.3, 0.2, 0, 0.5, true, Spider::SHEET_HIT, 6},          // 0.5 × 12 = 6
        {"snared, wrapping", 1.0, 0, -1, 0, 0.75, false, Spider::SHEET_HIT, 2},  // 9 mod 7
        {"stagger begins", 0, 0.32, 0.2, 0, 0, true, Spider::SHEET_HIT, 0},
        {"stagger half over", 0, 0.16, -1, 0, 0, false, Spider::SHEET_HIT, 3},
        {"a long daunt holds the first frame", 0, 0.8, -1, 0, 0, false, Spider::SHEET_HIT, 0},
        {"wind-up", 0, 0, 0.1, 0, 0, false, Spider::SHEET_ATTACK, 0},
        {"late wind-up", 0, 0, 0.3, 0, 0, false, Spider::SHEET_ATTACK, 2},
        {"lunge", 0, 0, 0.4, 0, 0, false, Spider::SHEET_ATTACK, 3},
        {"bite", 0, 0, 0.44, 0, 0, false, Spider::SHEET_ATTACK, 4},
        {"recovery", 0, 0, 0.6, 0, 0, false, Spider::SHEET_ATTACK, 5},
        {"end of the recovery", 0, 0, 0.739, 0, 0, true, Spider::SHEET_ATTACK, 6},
        {"walking", 0, 0, -1, 2.5, 0, true, Spider::SHEET_WALK, 3},
        {"walking, wrapping", 0, 0, -1, 3.9, 0, true, Spider::SHEET_WALK, 5},
        {"idle", 0, 0, -1, 2.5, 0.5, false, Spider::SHEET_IDLE, 4},
    };
    Spider* s = alone();
    // One creature serves all the rows, so each row writes every clock that can pick a sheet; a
    // value left from the row before could outrank the state under test.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s->set_snared(row.snared);
        s->set_stagger(row.stagger);
        s->strike_time = row.strike;
        NightmareSpiderTestAccess::phase(*s) = row.phase;
        NightmareSpiderTestAccess::wobble(*s) = row.wobble;
        // A delta of zero keeps the phase and wobble just written from moving on before the frame
        // is picked.
        s->_animate(row.moved, 0.0);
        EXPECT_EQ(s->shown_sheet(), row.sheet);
        EXPECT_EQ(s->sprite()->get_texture(), s->sheet(row.sheet));
        EXPECT_EQ(s->shown_frame(), row.frame);
        expect_overlay_follows(s);
    }
}

// The phase wraps at 4, so the expected value goes through the same remainder. Over 0.1 s a snared
// creature gains 1.6 and a lunging one 2.2. The walking rate grows with the creature's own speed
// and is 9 at a speed of 67, which keeps the legs in step with the ground covered.
TEST_F(SpiderPresentationTest, TheWalkPhaseRunsAtTheRateOfTheState) {
    struct Row {
        const char* what;
        double snared, strike;
        bool moved;
        double rate;
    };
    Spider* s = alone();
    const Row rows[] = {
        {"snared", 1, -1, true, 16},
        {"lunging", 0, 0.4, true, 22},
        {"winding up", 0, 0.2, false, 0},
        {"walking", 0, -1, true, 9 * s->speed / 67},
        {"standing", 0, -1, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s->set_snared(row.snared);
        s->strike_time = row.strike;
        NightmareSpiderTestAccess::phase(*s) = 0.0;
        s->_animate(row.moved, 0.1);
        EXPECT_NEAR(NightmareSpiderTestAccess::phase(*s), std::fmod(0.1 * row.rate, 4.0), 1e-9);
    }
}

// The order of the rows matters, because inside the dead zone the sprite keeps the side the row
// before left it on. The edge lies between 0.14 and 0.16 of sideways heading: 0.1 stays mirrored
// after the first row, 0.16 turns it back, -0.14 leaves it so and -0.2 mirrors it again.
TEST_F(SpiderPresentationTest, TheSpriteMirrorsOnlyOutsideTheDeadZone) {
    Spider* s = alone();
    const Vector2 rest = s->resting_offset();
    struct Row {
        Vector2 heading;
        bool mirrored;
    };
    // Straight up or down keeps what it had, either way.
    const Row rows[] = {{{-1, 0}, true}, {{0.1f, 1}, true}, {{0.16f, 1}, false}, {{-0.14f, -1}, false}, {{-0.2f, 1}, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.heading.x);
        s->set_heading(row.heading);
        s->_animate(false, 0.0);
        EXPECT_EQ(s->is_mirrored(), row.mirrored);
        EXPECT_EQ(s->sprite()->is_flipped_h(), row.mirrored);
        // Mirroring the picture does not move its offset, so the sideways part must change sign
        // too, or an off-centre body would jump aside on each turn.
        EXPECT_EQ(s->sprite()->get_offset(), Vector2(row.mirrored ? -rest.x : rest.x, rest.y));
        expect_overlay_follows(s);
    }
    // While striking the strike's direction faces, not the heading.
    s->set_heading(Vector2(1, 0));
    // The heading points right and the strike left, so the mirrored result can only come from the
    // strike's direction.
    s->strike_time = 0.1;
    s->set_strike_direction(Vector2(-1, 0));
    s->_animate(false, 0.0);
    EXPECT_TRUE(s->is_mirrored());
}

TEST_F(SpiderPresentationTest, ADauntOfEightTenthsHoldsTheFirstHitFrameThenPlaysThemAll) {
    Spider* s = alone();
    tick();
    s->daunt(0.8);
    int held = 0;
    std::vector<int> frames;
    while (s->get_stagger() > 0.0) {
        tick();
        // On the tick that ends the stagger another sheet is already shown, and its frame must not
        // be counted among the hit frames.
        if (s->shown_sheet() != Spider::SHEET_HIT) continue;
        // Only the opening run of frame 0 counts as held. A later return to 0 would go into the
        // list and break the rising order checked at the end.
        if (s->shown_frame() == 0 && frames.empty())
            ++held;
        else
            frames.push_back(s->shown_frame());
    }
    // 0.48 s of the first frame, give or take the tick on which the clock crosses.
    EXPECT_NEAR(held * TICK, 0.48 + 0.32 / 7, 2 * TICK);
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames.back(), 6);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
}

// A blow whitens the creature for its whole hitstop, then the flash fades in a tenth of a second and the
// squash in 0.22 s; the overlay's shader takes the flash on every tick.
TEST_F(SpiderPresentationTest, TheFlashHoldsThroughTheHitstopThenFades) {
    // The two clocks start together but fade apart. The flash waits for the freeze, which five
    // ticks (0.083 s) outlast, then loses a sixth each tick: 0.833 on tick 6 and nothing on tick
    // 11. The squash does not wait.
    Spider* s = alone();
    tick();
    s->receive_hazard(5, Vector2(1, 0), nullptr);
    auto material = std::dynamic_pointer_cast<ShaderMaterial>(s->flash_overlay()->get_material());
    ASSERT_TRUE(material);
    struct Row {
        int tick;
        double flash, squash;
    };
    // Frozen for ticks 1 to 4, the freeze ends on tick 5 (0.075 s); the squash fades from the blow on.
    const Row rows[] = {
        {1, 1.0, 1 - TICK / 0.22},  {4, 1.0, 1 - 4 * TICK / 0.22}, {5, 1.0, 1 - 5 * TICK / 0.22},
        {6, 1 - TICK / 0.1, 1 - 6 * TICK / 0.22}, {11, 0.0, 1 - 11 * TICK / 0.22}, {14, 0.0, 0.0},
    };
    int at = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tick);
        while (at < row.tick) {
            tick();
            ++at;
        }
        EXPECT_NEAR(NightmareSpiderTestAccess::flash(*s), row.flash, 1e-9);
        EXPECT_NEAR(NightmareSpiderTestAccess::squash(*s), std::max(0.0, row.squash), 1e-9);
        // The parameter can be compared only when the material holds a shader; the creature's own
        // clocks are checked either way.
        if (material->has_shader()) {
            EXPECT_NEAR(material->get_shader_parameter("amount").to_float(), row.flash, 1e-6);
        }
    }
}

TEST_F(SpiderPresentationTest, TheSpriteTremblesInItsHitstopAndComesToRestAfter) {
    Spider* s = alone();
    tick();
    const Vector2 rest = s->resting_offset();
    s->receive_hazard(5, Vector2(1, 0), nullptr);
    // The sprite's offset is in unscaled picture pixels, so it is multiplied by the scale before
    // being held against limits given in world pixels.
    const double scale = s->sprite()->get_scale().x;
    bool shook = false;
    for (int i = 0; i < 4; ++i) {
        tick();
        const Vector2 off = (s->sprite()->get_offset() - rest) * static_cast<float>(scale);
        EXPECT_LE(std::abs(off.x), 2.4 * s->size_factor() + 1e-4);
        EXPECT_LE(std::abs(off.y), 1.44 * s->size_factor() + 1e-4);
        // A single tick may happen to land on the resting offset, so it is enough that one of the
        // four differs. The limits hold on every one.
        shook = shook || off != Vector2();
        expect_overlay_follows(s);
    }
    EXPECT_TRUE(shook);
    // The fifth tick ends the freeze, and the offset must then be exactly the resting one, with no
    // remnant of the shake.
    tick();
    EXPECT_EQ(s->sprite()->get_offset(), rest);
}

// Between ticks the strike's pose: drawn back and up in the wind-up, thrust out by the lunge at the bite,
// settled by the end; the shadow shrinks as the body rises.
TEST_F(SpiderPresentationTest, TheStrikePoseDrawsBackLungesAndSettles) {
    Spider* s = alone();
    tick();
    s->set_strike_direction(Vector2(1, 0));
    const float lift = static_cast<float>(s->stats().lift);
    const double size = s->size_factor();
    const double lunge = s->stats().lunge;
    struct Row {
        double t;
        bool bitten;
        double dx, dy, glow;
    };
    // Distances are for a creature of size 1 and are scaled below. The wind-up ends at 0.36 s, the
    // bite falls at 0.44 s and the pose is back at rest by 0.74 s.
    const Row rows[] = {
        {0.0, false, 0, 0, 0},
        {0.36, false, -8, -9, 1},
        {0.44, true, lunge, 1, 1},
        {0.74, true, 0, 0, 0},
        {0.6, false, lunge, 1, 1},  // not past the bite until it has landed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.t);
        s->strike_time = row.t;
        NightmareSpiderTestAccess::bitten(*s) = row.bitten;
        s->set_bite_hold(0.01);  // the clock stands: no part of a tick is added
        tree.advance(0.0);
        const Vector2 at = s->sprite()->get_position();
        EXPECT_NEAR(at.x, row.dx * size, 1e-3);
        EXPECT_NEAR(at.y, lift + row.dy * size, 1e-3);
        EXPECT_NEAR(s->shadow()->get_position().x, row.dx * size * 0.6, 1e-3);
        // At size 1 the top of the wind-up gives 1 - 9 × 0.03 = 0.73, just above the lower limit
        // of 0.7; a larger creature rises further and may meet that limit. At the bite, one pixel
        // down gives 1.03.
        EXPECT_NEAR(s->shadow()->get_scale().x,
                    0.62 * size * std::clamp(1 + row.dy * size * 0.03, 0.7, 1.05), 1e-4);
        // The glow pulses between half and full strength with the wobble, so the expected value
        // reads the creature's current wobble instead of a fixed number.
        const double alpha = s->eye_glow()->get_modulate().a;
        EXPECT_NEAR(alpha, row.glow * (0.75 + 0.25 * std::sin(60 * NightmareSpiderTestAccess::wobble(*s))),
                    1e-4);
    }
}

// A hunter that is not striking glows at 0.35 times the pulse, so between 0.175 and 0.35, and one
// that does not hunt has no glow at all.
TEST_F(SpiderPresentationTest, AHuntersGlowNeverDropsBelowItsFloor) {
    Spider* s = alone();
    tick();
    s->hunter = false;
    tree.advance(0.0);
    EXPECT_EQ(s->eye_glow()->get_modulate().a, 0.0f);
    s->hunter = true;
    for (double w : {0.0, 0.1, 0.2, 0.3}) {
        NightmareSpiderTestAccess::wobble(*s) = w;
        tree.advance(0.0);
        EXPECT_NEAR(s->eye_glow()->get_modulate().a, 0.35 * (0.75 + 0.25 * std::sin(60 * w)), 1e-4);
    }
}

// After the lethal blow the bars fade out while the chip waits, then drains; the whole creature is
// gone 1.85 s after its collapse began.
TEST_F(SpiderPresentationTest, TheBarsFadeAndDrainAndTheCollapseFreesTheCreature) {
    Spider* s = alone();
    tick();
    s->receive_hazard(20, Vector2(1, 0), nullptr);
    EXPECT_EQ(s->health_bar()->get_value(), 40);
    EXPECT_EQ(s->bars()->get_scale(), Vector2(1.0f, 1.6f));
    tick(6);
    // Six ticks are 0.1 s: the chip still shows the health before the blow, while the health bar
    // dropped at once. The gap between the two is the loss the player sees.
    EXPECT_EQ(s->chip_bar()->get_value(), 60);
    EXPECT_NEAR(s->bars()->get_scale().y, 1.0, 0.2);
    tick(14);  // 0.33 s: the drain has begun
    EXPECT_LT(s->chip_bar()->get_value(), 60);
    tick(20);
    EXPECT_EQ(s->chip_bar()->get_value(), 40);
    EXPECT_EQ(s->bars()->get_scale(), Vector2(1, 1));
    EXPECT_EQ(s->bars()->get_modulate().a, 1.0f);

    s->receive_hazard(100, Vector2(1, 0), nullptr);
    tick(8);  // the hitstop, then the collapse
    EXPECT_EQ(s->bars()->get_modulate().a, 0.0f);
    EXPECT_FALSE(s->eye_glow()->is_visible());
    EXPECT_EQ(s->shown_sheet(), Spider::SHEET_DIE);
    EXPECT_FALSE(s->is_striking());
    // The creature frees itself at the end of its collapse, after which the raw pointer may not be
    // used. The reference then reads null, so the last check asks it alone.
    ObjectRef<Spider> body(s);
    tick(20);
    EXPECT_GT(s->shown_frame(), 0);
    tick(20);
    EXPECT_EQ(s->shown_frame(), 8);
    EXPECT_EQ(s->chip_bar()->get_value(), 0);
    // The creature goes on tick 8 + 20 + 20 + 69 + 1 = 118 after the blow. The collapse takes 1.85
    // s, or 111 ticks, which leaves 7 for the hitstop before it.
    tick(69);
    EXPECT_NE(body.get(), nullptr);
    EXPECT_LT(s->get_modulate().a, 0.1f);
    EXPECT_EQ(s->sprite()->get_self_modulate(), Spider::COLLAPSE_TINT);
    tick();
    EXPECT_EQ(body.get(), nullptr);
}

// ---- a guest's copy ----

TEST_F(SpiderPresentationTest, AGuestsCopyRunsTheReplicatedClocksAndAnimatesWhenItMoved) {
    // A bite hold stops the strike clock: while it lasts, the tick is taken from the hold and the
    // strike time stands still.
    Spider* s = alone();
    tick();
    s->strike_time = 0.2;
    s->set_bite_hold(0.0);
    s->_present_replica(TICK);
    EXPECT_NEAR(s->strike_time, 0.2 + TICK, 1e-9);
    EXPECT_EQ(s->shown_sheet(), Spider::SHEET_ATTACK);
    s->set_bite_hold(0.05);
    s->_present_replica(TICK);
    EXPECT_NEAR(s->strike_time, 0.2 + TICK, 1e-9);
    EXPECT_NEAR(s->get_bite_hold(), 0.05 - TICK, 1e-9);

    // Strike and stagger outrank walking and idling, so both are cleared first. The call that
    // follows lets the copy take note of where it stands before it is moved.
    s->strike_time = -1.0;
    s->set_stagger(0.0);
    s->_present_replica(TICK);
    // A shift of 0.05 px counts as standing, so tiny corrections of position do not set the legs
    // going; the later one of almost 5 px does.
    s->set_global_position(Vector2(0.05f, 0));
    s->_present_replica(TICK);
    EXPECT_EQ(s->shown_sheet(), Spider::SHEET_IDLE);
    s->set_global_position(Vector2(5, 0));
    s->_present_replica(TICK);
    EXPECT_EQ(s->shown_sheet(), Spider::SHEET_WALK);
    s->set_snared(0.5);
    s->_present_replica(TICK);
    EXPECT_NEAR(s->get_snared(), 0.5 - TICK, 1e-9);
}

// present_replicated is given the health and the death flag from before the change and compares
// them with the fields, so the fields must be set first. From 60 to 30 is a loss and flashes; from
// 30 to 30 or from 10 to 30 is not.
TEST_F(SpiderPresentationTest, AReplicatedLossFlashesAndTheDeathCollapsesOnce) {
    Spider* s = alone();
    tick();
    s->set(StringName("health"), int64_t(30));
    s->present_replicated(60, false);
    EXPECT_EQ(NightmareSpiderTestAccess::flash(*s), 1.0);
    EXPECT_EQ(NightmareSpiderTestAccess::squash(*s), 1.0);
    EXPECT_EQ(s->health_bar()->get_value(), 30);
    EXPECT_EQ(s->bars()->get_scale(), Vector2(1.0f, 1.6f));
    // A gain or an unchanged health shows nothing.
    NightmareSpiderTestAccess::flash(*s) = 0.0;
    s->present_replicated(30, false);
    s->present_replicated(10, false);
    EXPECT_EQ(NightmareSpiderTestAccess::flash(*s), 0.0);

    s->set(StringName("health"), int64_t(0));
    s->set(StringName("dead"), true);
    // This call starts the collapse, since the flag was false before and is true now. The groups
    // are left within the call itself; the collision layer is read only after a tick.
    s->present_replicated(30, false);
    EXPECT_FALSE(s->is_in_group("melee_targets"));
    EXPECT_FALSE(s->is_in_group("nightmare_spiders"));
    EXPECT_EQ(s->shown_sheet(), Spider::SHEET_DIE);
    tick();
    EXPECT_EQ(s->get_collision_layer(), 0u);
    // The flag arriving again, or flickering, does not start a second collapse.
    ObjectRef<Spider> body(s);
    tick(60);
    s->set(StringName("dead"), false);
    s->present_replicated(0, true);
    s->set(StringName("dead"), true);
    s->present_replicated(0, false);
    // By now 1 + 60 + 51 = 112 ticks have passed, just over the 111 of one collapse. Had the
    // second arrival of the flag begun it anew, only 51 would have run and the creature would
    // still be there.
    tick(51);
    EXPECT_EQ(body.get(), nullptr);
}

// Whatever the host's messages carry, the copy refuses what is not a number and draws a frame of its
// sheets from anything else.
TEST_F(SpiderPresentationTest, HostileReplicatedValuesNeverLeaveTheSheets) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Spider* s = alone();
    tick();
    for (const char* field : {"strike_time", "_stagger", "_snared", "_bite_hold", "speed"}) {
        SCOPED_TRACE(field);
        // The value before is finite, so equality proves the refusal: a stored NaN would compare
        // unequal even to itself.
        const Variant before = s->get(StringName(field));
        s->set(StringName(field), nan);
        s->set(StringName(field), inf);
        s->set(StringName(field), -inf);
        EXPECT_EQ(s->get(StringName(field)), before);
    }
    s->set(StringName("_strike_direction"), Vector2(NAN, 0));
    s->set(StringName("_heading"), Vector2(0, INFINITY));
    EXPECT_EQ(s->get_strike_direction(), Vector2(0, 1));
    EXPECT_EQ(s->get_heading(), Vector2(0, 1));
    // A negative health and a maximum of 2 to the 62nd are refused as well, and both fields keep
    // the 60 they had.
    s->set(StringName("health"), int64_t(-5));
    s->set(StringName("max_health"), int64_t(1) << 62);
    EXPECT_EQ(s->health, 60);
    EXPECT_EQ(s->max_health, 60);

    // Huge but finite values: each state in turn, then everything at once.
    struct Row {
        const char* what;
        double strike, stagger, snared, speed;
        Vector2 direction;
        int sheet;
    };
    // These values are finite and so are accepted; it is the drawing that must cope with them. A
    // clock of 1e300 does not change when a tick is added or taken away, so its state never runs
    // out and the frame has to be held or wrapped within the sheet.
    const Row rows[] = {
        {"a strike clock of ages", 1e300, 0, 0, 1, Vector2(1, 0), Spider::SHEET_ATTACK},
        {"a stagger of ages", -1, 1e300, 0, 1, Vector2(1, 0), Spider::SHEET_HIT},
        {"a snare of ages", -1, 0, 1e300, 1, Vector2(1, 0), Spider::SHEET_HIT},
        {"a speed of light", -1, 0, 0, 1e300, Vector2(1e30f, -1e30f), Spider::SHEET_WALK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        s->set(StringName("strike_time"), row.strike);
        s->set(StringName("_stagger"), row.stagger);
        s->set(StringName("_snared"), row.snared);
        s->set(StringName("speed"), row.speed);
        s->set(StringName("_strike_direction"), row.direction);
        // Without this mark the pose would wait at the bite however late the clock, and the huge
        // strike time would never reach the recovery.
        s->set(StringName("_bitten"), true);
        // Three pixels count as a move, so the last row, with no other state set, walks and its
        // enormous speed enters the phase.
        s->set_global_position(s->get_global_position() + Vector2(3, 0));
        s->_present_replica(TICK);
        tree.advance(0.0);
        EXPECT_EQ(s->shown_sheet(), row.sheet);
        EXPECT_GE(s->shown_frame(), 0);
        EXPECT_LT(s->shown_frame(), Spider::SHEETS[row.sheet].frames);
        // The phase carries over from call to call, so a single infinite or NaN step would spoil
        // every later walking frame.
        EXPECT_TRUE(std::isfinite(NightmareSpiderTestAccess::phase(*s)));
        const Vector2 at = s->sprite()->get_position();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        EXPECT_LT(at.length(), 200.0f);
    }
}
