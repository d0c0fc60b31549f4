#include "game/building/tar_pot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/input/input_event_mouse_motion.h"
#include "engine/ui/label.h"
#include "tests/game/actors/nightmare_spider_test_access.h"
#include "tests/game/building/creature_fixture.h"

namespace {

// Far from the player at the camp, so that no creature here hunts it.
const Vector2 SPOT(1500, 0);
const Vector2 OUTSIDE(1580, 0);
constexpr double STEP = SceneTree::PHYSICS_STEP;

}  // namespace

class TarPotTest : public CreatureFixture {
protected:
    TarPot* pot(Vector2 at = SPOT) {
        auto* t = static_cast<TarPot*>(stand(Blueprint::TAR, at));
        tick();
        return t;
    }
    static bool slowed(const NightmareSpider* s) { return NightmareSpiderTestAccess::slowed(*s) > 0.0; }
    size_t sounds(const char* cue) const {
        size_t n = 0;
        for (const auto& m : recorded->mirrored)
            if (m.kind == StringName("sfx") && m.args[0] == Variant(StringName(cue))) ++n;
        return n;
    }
    // The pointer as the hover labels read it: the input's own, in world pixels (the view is not moved).
    static void pointer_at(Vector2 at) {
        auto motion = std::make_shared<InputEventMouseMotion>();
        motion->position = at;
        Input::get_singleton()->parse_input_event(motion);
    }
    // The puffs of dark motes a wading creature throws up.
    size_t wading_puffs() const {
        size_t n = 0;
        for (const auto& m : recorded->mirrored)
            if (m.kind == StringName("dust") && m.args[2] == Variant(int64_t(3)) &&
                m.args[3] == Variant(TarPot::MOTE_COLOR))
                ++n;
        return n;
    }
};

// One creature wades for half a second; another steps in at 0.3 s and stays. Each spends a use as it steps
// in and one more for each full second it stays, on its own clock, and the first walks slowed until 1.2 s
// after it stepped out. Each row is read after the ticks up to its time.
TEST_F(TarPotTest, EachCreatureSpendsUsesOnItsOwnClockAndStaysSlowedAfterItLeaves) {
    TarPot* t = pot();
    NightmareSpider* brief = creature(OUTSIDE);
    NightmareSpider* stayer = creature(Vector2(1500, 90));
    tick();
    struct Row {
        double at;
        int64_t uses_left;
        bool brief_slowed, stayer_slowed;
    };
    // The brief one spends at 0 s only; the stayer at 0.3, 1.3, 2.3 and 3.3 s.
    const Row rows[] = {
        {0.05, 29, true, false}, {0.36, 28, true, true},  {0.6, 28, true, true},   {1.27, 28, true, true},
        {1.4, 27, true, true},   {1.65, 27, true, true},  {1.76, 27, false, true}, {2.25, 27, false, true},
        {2.4, 26, false, true},  {3.45, 25, false, true},
    };
    move(brief, SPOT);
    double now = 0.0;
    bool stayer_in = false, brief_out = false;
    for (const Row& r : rows) {
        while (now + 1e-9 < r.at) {
            if (!stayer_in && now + 1e-9 >= 0.3) {
                move(stayer, SPOT + Vector2(20, 0));
                stayer_in = true;
            }
            if (!brief_out && now + 1e-9 >= 0.5) {
                move(brief, OUTSIDE);
                brief_out = true;
            }
            tick();
            now += STEP;
        }
        SCOPED_TRACE(r.at);
        EXPECT_EQ(t->uses_left, r.uses_left);
        EXPECT_EQ(slowed(brief), r.brief_slowed);
        EXPECT_EQ(slowed(stayer), r.stayer_slowed);
        if (r.brief_slowed) {
            EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::slow_factor(*brief), TarPot::SLOW_FACTOR);
        }
    }
    EXPECT_EQ(wading_puffs(), 5u);
    EXPECT_EQ(t->label_text(), "TAR 25/30");
}

// The tar never weakens a stronger slow; a creature's own slow of 0.5 gives way to the tar's 0.4.
TEST_F(TarPotTest, TheStrongerSlowHoldsAndTheDeadAreLeftAlone) {
    TarPot* t = pot();
    NightmareSpider* half = creature(OUTSIDE);
    NightmareSpider* crawling = creature(Vector2(1500, 90));
    NightmareSpider* corpse = creature(Vector2(1500, -90));
    tick();
    half->slow(5.0, 0.5);
    crawling->slow(5.0, 0.3);
    corpse->dead = true;
    move(half, SPOT);
    move(crawling, SPOT + Vector2(16, 0));
    move(corpse, SPOT - Vector2(16, 0));
    tick(3);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::slow_factor(*half), 0.4);
    EXPECT_DOUBLE_EQ(NightmareSpiderTestAccess::slow_factor(*crawling), 0.3);
    EXPECT_FALSE(slowed(corpse));
    EXPECT_EQ(t->uses_left, 28) << "two living creatures, one use each";
}

// The thirtieth use spends the tar: "Tar spent" once and the pot gone in that tick, and a second creature
// stepping in with the first spends nothing more.
TEST_F(TarPotTest, TheThirtiethUseSpendsTheTarInItsOwnTick) {
    TarPot* t = pot();
    ObjectRef<TarPot> ref(t);
    t->uses_left = 1;
    NightmareSpider* a = creature(OUTSIDE);
    NightmareSpider* b = creature(Vector2(1500, 90));
    tick();
    move(a, SPOT);
    move(b, SPOT + Vector2(10, 0));
    const int ticks = until([&] { return ref.get() == nullptr; }, 4);
    EXPECT_LE(ticks, 2);
    ASSERT_EQ(texts(TarPot::SPENT_TEXT).size(), 1u);
    EXPECT_EQ(wading_puffs(), 1u);
    const auto spent = std::find_if(recorded->mirrored.begin(), recorded->mirrored.end(), [](const auto& m) {
        return m.kind == StringName("float_text");
    });
    EXPECT_EQ(spent->position, SPOT + Vector2(0, -24));
    tick(120);
    EXPECT_EQ(texts(TarPot::SPENT_TEXT).size(), 1u);
}

// The pool shrinks with use from full size to 0.55 of it, its points on whole pixels.
TEST_F(TarPotTest, ThePoolIsDrawnAtTheShareOfItsUsesLeft) {
    TarPot* t = pot();
    const std::pair<int64_t, double> shares[] = {{30, 1.0}, {15, 0.775}, {1, 0.565}, {0, 0.55}};
    for (const auto& [uses, share] : shares) {
        SCOPED_TRACE(uses);
        t->uses_left = uses;
        EXPECT_NEAR(t->pool_share(), share, 1e-12);
    }
    const Vector2 half_used = TarPot::OUTER_RADII * 0.775f;
    const std::vector<Vector2> outline = TarPot::pool_outline(half_used);
    ASSERT_EQ(outline.size(), 18u);
    for (const Vector2& p : outline) {
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    // At angle 0 the wobble is 1 + 0.08 sin 1.3: 22.4 × 0.775 × 1.0771 is 18.7, drawn at 19.
    EXPECT_EQ(outline[0], Vector2(19, 0));
}

// The label shows within 32 px of the pointer on every peer; on a co-op client the tar has no trigger, so
// nothing is slowed and no use is spent.
TEST_F(TarPotTest, OnAClientTheTarNeverTicksButItsLabelShows) {
    become_client();
    TarPot* t = pot();
    EXPECT_EQ(t->get_trigger(), nullptr);
    NightmareSpider* s = creature(OUTSIDE);
    tick();
    move(s, SPOT);
    tick(90);
    EXPECT_EQ(t->uses_left, 30);
    EXPECT_FALSE(slowed(s));
    pointer_at(SPOT + Vector2(30, 0));
    tick();
    EXPECT_TRUE(t->get_label()->is_visible());
    EXPECT_EQ(t->get_label()->get_text(), "TAR 30/30");
    pointer_at(SPOT + Vector2(34, 0));
    tick();
    EXPECT_FALSE(t->get_label()->is_visible());
    pointer_at(Vector2());
}

// The trigger is the pool's horizontal stadium: a creature (radius 12) 40 px to the side wades, one 30 px
// below does not.
TEST_F(TarPotTest, TheTriggerIsAHorizontalStadium) {
    TarPot* t = pot();
    NightmareSpider* beside = creature(OUTSIDE);
    NightmareSpider* below = creature(Vector2(1500, 90));
    tick();
    move(beside, SPOT + Vector2(40, 0));
    move(below, SPOT + Vector2(0, 30));
    tick(3);
    EXPECT_TRUE(slowed(beside));
    EXPECT_FALSE(slowed(below));
    EXPECT_EQ(t->uses_left, 29);
}

// The tar pot's own built effect: a splash, no hammer, and the pool spreading from 0.3 of its size.
TEST_F(TarPotTest, ItSpreadsOutWhenBuiltWithASplashAndNoHammer) {
    stock(player);
    open_with(Blueprint::TAR, Vector2(64, 0));
    recorded->mirrored.clear();
    Structure* pot = builder->place();
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(sounds("hammer"), 0u);
    ASSERT_EQ(sounds("splinter"), 1u);
    EXPECT_NEAR(pot->get_scale().x, 0.3, 1e-6);
    tick(10);
    EXPECT_GT(pot->get_scale().x, 0.7) << "decelerating: most of the way in a little under half the time";
    tick(20);
    EXPECT_NEAR(pot->get_scale().x, 1.0, 1e-6);
}
