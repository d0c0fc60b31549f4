/*
 * Checks the gauge over a campfire by feeding, draining or directly setting the fire and then
 * reading the gauge's texts, bar, chip and colour. The gauge picks up the fire's state as it
 * enters the tree and again as frames advance, so a test runs at least one frame between a change
 * and its check. The chip and the blink depend on time, which the tests count in steps of 1/60
 * second.
 */
#include "game/ui/fire_gauge.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/scene/scene_tree.h"
#include "engine/ui/label.h"
#include "game/fx/combat_fx.h"
#include "game/props/campfire.h"
#include "game/services/services.h"

namespace {

constexpr double FRAME = 1.0 / 60.0;

}  // namespace

// A real campfire under a world's Entities, with its gauge made the one way the game makes it.
class FireGaugeTest : public testing::Test {
protected:
    void SetUp() override {
        // The services are installed before any node enters the tree, and the fire stands in it
        // before its gauge is made.
        Services::install(tree);
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        fire = new Campfire();
        fire->set_name("Campfire");
        entities->add_child(fire);
        // Creating the gauge does not place it in the tree; the caller does that, here under the
        // fire itself.
        gauge = FireGauge::create(fire);
        fire->add_child(gauge);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) tree.advance(FRAME);
    }
    String title() const { return gauge->get_title()->get_text(); }
    String value() const { return gauge->get_value()->get_text(); }

    SceneTree tree;
    Node2D* entities = nullptr;
    Campfire* fire = nullptr;
    FireGauge* gauge = nullptr;
};

TEST_F(FireGaugeTest, StandsAboveTheFireUnlitOverTheWorldAndReadsAtOnce) {
    EXPECT_EQ(gauge->get_name(), "FireGauge");
    EXPECT_EQ(gauge->get_position(), Vector2(0, -78));
    EXPECT_EQ(gauge->get_material(), CombatFx::unshaded());
    EXPECT_GT(gauge->get_z_index(), 0);
    // Read as it entered, before any frame.
    EXPECT_EQ(title(), "FIRE  LV 1   25 WOOD TO LV 2");
    EXPECT_EQ(value(), "100 / 100");
    EXPECT_DOUBLE_EQ(gauge->get_shown(), 1.0);
}

TEST_F(FireGaugeTest, TheTitlesFollowTheLevelTheWoodAndTheFireGoingOut) {
    fire->feed(10);
    frames();
    EXPECT_EQ(title(), "FIRE  LV 1   15 WOOD TO LV 2");
    EXPECT_GT(gauge->get_title()->get_scale().x, 1.0f) << "the title pulses on a feeding";
    // Brings the wood to 100 in all, enough to climb from level 1 to level 5, where the title
    // stops asking for more.
    fire->feed(90);
    frames();
    EXPECT_EQ(fire->level, 5);
    EXPECT_EQ(title(), "FIRE  LV 5   (MAX)");
    EXPECT_EQ(value(), "200 / 200");
    // The life rounded up, the maximum to the nearest.
    fire->life = 37.2;
    fire->max_life = 200.4;
    frames();
    EXPECT_EQ(value(), "38 / 200");
    // Far more than the life left, so the life must stop at zero for the value to read "0 / 200".
    fire->drain(1000.0);
    frames();
    EXPECT_TRUE(fire->out);
    EXPECT_EQ(title(), "FIRE OUT   FEED IT WOOD");
    EXPECT_EQ(value(), "0 / 200");
    EXPECT_EQ(gauge->get_shown(), 0.0);
}

// A loss leaves a pale chip that falls at 0.6 of the bar a second; a gain lifts it at once.
TEST_F(FireGaugeTest, TheChipTrailsALossAndJumpsToAGain) {
    frames();
    fire->drain(50.0);
    frames();
    EXPECT_DOUBLE_EQ(gauge->get_shown(), 0.5);
    const double start = gauge->get_chip();
    // One frame after the loss the chip has fallen by only 0.6 / 60 = 0.01, to about 0.99.
    EXPECT_GT(start, 0.98);
    frames(30);
    EXPECT_NEAR(gauge->get_chip(), start - 0.6 * 30 * FRAME, 1e-9);
    EXPECT_TRUE(gauge->redrew()) << "redrawn while the chip is above the life";
    // Another 0.3 would take the chip from about 0.69 to 0.39, but it stops at the bar's 0.5.
    frames(30);
    EXPECT_DOUBLE_EQ(gauge->get_chip(), 0.5);
    frames();
    EXPECT_FALSE(gauge->redrew()) << "nothing moves: no redraw";
    fire->feed(5);
    frames();
    // Five wood give 15 life out of 100, lifting the bar from 0.5 to 0.65 with the chip level on
    // it.
    EXPECT_DOUBLE_EQ(gauge->get_shown(), 0.65);
    EXPECT_DOUBLE_EQ(gauge->get_chip(), 0.65);
}

// At 0.3 of its life and below the bar blinks toward red every frame; above, and when out, it does not.
TEST_F(FireGaugeTest, ALowFireBlinksAndAnOutOneDoesNot) {
    struct Row {
        double life;
        bool blinks;
    };
    // The maximum is 100 here, so 31 and 30 lie on either side of the 0.3 limit, which itself
    // blinks.
    const Row rows[] = {{31.0, false}, {30.0, true}, {12.0, true}, {0.5, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.life);
        fire->life = r.life;
        frames(2);
        std::set<float> greens;
        bool every_frame = true;
        for (int i = 0; i < 30; ++i) {
            frames();
            greens.insert(gauge->fill_color().g);
            every_frame = every_frame && gauge->redrew();
        }
        // A steady bar gives a single green, a blinking one many. Redrawing is asked only of the
        // blinking rows, because at 31 the chip is still falling from full and redraws the gauge
        // without any blink.
        EXPECT_EQ(greens.size() > 5, r.blinks);
        if (r.blinks) {
            EXPECT_TRUE(every_frame);
        } else {
            EXPECT_EQ(gauge->fill_color(), FireGauge::FILL);
        }
    }
    // An empty bar is also below 0.3, so it is the fire being out that stops the blink.
    fire->drain(1000.0);
    frames(2);
    for (int i = 0; i < 10; ++i) {
        frames();
        EXPECT_EQ(gauge->fill_color(), FireGauge::FILL);
    }
}

TEST_F(FireGaugeTest, AFreedFireLeavesTheGaugeQuiet) {
    // A second gauge outside the fire, because the fixture's own is the fire's child and is freed
    // with it.
    FireGauge* loose = FireGauge::create(fire);
    entities->add_child(loose);
    frames();
    fire->free();
    fire = nullptr;
    frames(3);
    // The gauge's hold on the fire reads null once the fire is gone, and the title keeps its last
    // text.
    EXPECT_EQ(loose->fire.get(), nullptr);
    EXPECT_EQ(loose->get_title()->get_text(), "FIRE  LV 1   25 WOOD TO LV 2");
}
