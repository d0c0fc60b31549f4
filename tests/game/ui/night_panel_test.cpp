/*
 * Checks the texts, visibility and tints of a panel that reports on the long night. The static
 * text functions are tried alone first. The fixture then binds a panel to a Survival clock, and
 * the tests move that clock or build and dismantle a watch before reading the panel's labels.
 */
#include "game/ui/night_panel.h"

#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "game/building/night_watch.h"
#include "game/world/survival.h"
#include "tests/game/building/builder_fixture.h"

// Time left is never shown below zero, and the flag for the last night swaps "Dawn" for "Aubrel".
// Rounding has to happen on the total minutes before they are split: 59.5 minutes become 60 and
// read "1h 00m", not "0h 60m".
TEST(NightPanelText, DawnAndRemainingTexts) {
    struct Row {
        double hours;
        bool last;
        const char* text;
    };
    const Row rows[] = {
        {0.5, true, "Aubrel in 0h 30m"},
        {0.0, false, "Dawn in 0h 00m"},
        {-2.0, false, "Dawn in 0h 00m"},
        {1.0 / 120.0, false, "Dawn in 0h 01m"},  // half a minute rounds up
        {12.0, false, "Dawn in 12h 00m"},
        {59.5 / 60.0, true, "Aubrel in 1h 00m"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(NightPanel::dawn_text(r.hours, r.last), r.text);
    }
    EXPECT_EQ(NightPanel::remaining_text(1), "1 NIGHT REMAINS");
    EXPECT_EQ(NightPanel::remaining_text(29), "29 NIGHTS REMAIN");
    EXPECT_EQ(NightPanel::remaining_text(2), "2 NIGHTS REMAIN");
}

// The night panel bound to a real clock in build mode's world, where a real watch is built and taken down.
class NightPanelTest : public BuilderFixture {
protected:
    void SetUp() override {
        BuilderFixture::SetUp();
        clock = new Survival();
        clock->set_name("Survival");
        world->add_child(clock);
        panel = new NightPanel();
        tree.get_root()->add_child(panel);
        panel->bind(clock);
    }
    String text(Label* l) const { return l->get_text(); }

    Survival* clock = nullptr;
    NightPanel* panel = nullptr;
};

// Five minutes after dusk the clock shows 11 h 55 m to dawn: the float error of hours × 60 adds no minute.
TEST_F(NightPanelTest, FiveMinutesAfterDuskReadsElevenFiftyFive) {
    // The clock is advanced in hours. Neither refresh() nor a tree step follows, so the panel has
    // to take up the change by itself.
    clock->advance(5.0 / 60.0);
    EXPECT_EQ(NightPanel::dawn_text(clock->hours_to_dawn(), false), "Dawn in 11h 55m");
    EXPECT_EQ(text(panel->get_dawn_line()), "Dawn in 11h 55m");
    EXPECT_EQ(text(panel->get_clock()), "6:05 PM");
    EXPECT_EQ(text(panel->get_night_line()), "29 NIGHTS REMAIN");
}

TEST_F(NightPanelTest, ShowsExactlyWhileAWatchStandsAndPulsesAsItAppears) {
    tick();
    EXPECT_FALSE(panel->is_visible());
    stock(player);
    open_with(Blueprint::NIGHT_WATCH, Vector2(64, 0));
    Structure* watch = builder->place();
    ASSERT_NE(watch, nullptr);
    // One frame is enough for the panel to notice the watch, and short enough to catch the pulse
    // before it has faded.
    tree.advance(1.0 / 60.0);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_NE(panel->get_self_modulate(), Color(1, 1, 1, 1)) << "the pulse's tint";
    watch->dismantle();
    tree.advance(1.0 / 60.0);
    EXPECT_FALSE(panel->is_visible());
}

// The speed shows only when it is not 1; the last night counts down to Aubrel, tinted within the hour.
TEST_F(NightPanelTest, TheSpeedShowsOffOneAndTheLastHourIsTinted) {
    // A modifier adds to the normal speed of 1, so 0.25 reads as ×1.25, and 0.0 brings back 1 and
    // hides the label.
    clock->set_modifier(StringName("haste"), 0.25);
    EXPECT_TRUE(panel->get_speed()->is_visible());
    EXPECT_EQ(text(panel->get_speed()), "×1.25");
    EXPECT_GT(panel->get_speed()->get_scale().x, 1.0f);
    clock->set_modifier(StringName("haste"), 0.0);
    EXPECT_FALSE(panel->get_speed()->is_visible());
    clock->night = Survival::NIGHTS;
    // From dusk, 11.5 of the night's 12 hours leave half an hour. The current night is included in
    // the count, hence one remaining.
    clock->advance(11.5);
    EXPECT_EQ(text(panel->get_night_line()), "1 NIGHT REMAINS");
    EXPECT_EQ(text(panel->get_dawn_line()), "Aubrel in 0h 30m");
    EXPECT_EQ(panel->get_dawn_line()->get_modulate(), NightPanel::DAWN_NEAR);
}

TEST_F(NightPanelTest, AfterTheWinningDawnEveryLineTellsOfDaylight) {
    // This sets the field directly, so the test calls refresh() itself. With a speed other than 1,
    // the label's absence at the end is due to the daylight.
    clock->speed = 1.5;
    panel->refresh();
    clock->night = Survival::NIGHTS;
    clock->advance(12.5);
    ASSERT_TRUE(clock->aubrel());
    panel->refresh();
    EXPECT_EQ(text(panel->get_night_line()), "AUBREL");
    EXPECT_EQ(text(panel->get_clock()), "Daylight");
    EXPECT_FALSE(panel->get_speed()->is_visible());
    EXPECT_EQ(text(panel->get_dawn_line()), "The long night is over");
    // White means that the tint of the last hour has been taken off again.
    EXPECT_EQ(panel->get_dawn_line()->get_modulate(), Color(1, 1, 1, 1));
}
