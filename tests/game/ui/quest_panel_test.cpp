/*
 * Checks the quest panel and the scent toast on the HUD of a started run. The tests write to the
 * run's QuestLog and emit its signals by hand, since setting a field alone tells the panel
 * nothing, then read the resulting labels or toast text.
 */
#include "game/ui/quest_panel.h"

#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "game/quests/quest_log.h"
#include "game/quests/stray_dog.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

class QuestPanelTest : public HudWorldTest {
protected:
    QuestLog* quests() const { return world()->quests.get(); }

    std::vector<String> rows(const QuestPanel& panel) const {
        std::vector<String> texts;
        // Takes direct Label children in order, so the heading comes first and the objectives
        // follow.
        for (Node* child : panel.get_children())
            if (auto* label = object_cast<Label>(child)) texts.push_back(label->get_text());
        return texts;
    }
};

}  // namespace

TEST_F(QuestPanelTest, ListsTheObjectivesAndHidesWithNothingToDo) {
    ASSERT_NE(start_past_the_card(), nullptr);
    QuestPanel* panel = hud()->quest_panel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->get_parent(), hud()->get_layout());
    EXPECT_EQ(panel->get_global_rect().position, Vector2(Hud::EDGE, 132.0f));
    EXPECT_GE(panel->get_size().x, QuestPanel::MIN_WIDTH);
    EXPECT_EQ(panel->get_mouse_filter(), Control::MOUSE_FILTER_IGNORE);
    EXPECT_FALSE(panel->is_visible()) << "a run start has nothing to do";
    EXPECT_TRUE(rows(*panel).empty());

    quests()->dog_found = true;
    quests()->changed.emit();
    EXPECT_TRUE(panel->is_visible());
    const std::vector<String> found{"QUESTS", "·  Kill the creatures around the trapped dog"};
    EXPECT_EQ(rows(*panel), found);
    // Child 0 is the heading, so child 1 is the first objective.
    auto* line = object_cast<Label>(panel->get_child(1));
    EXPECT_NEAR(line->get_scale().x, QuestPanel::PULSE_SCALE, 1e-4) << "every line pulses";
    clocked(0.5);
    EXPECT_NEAR(line->get_scale().x, 1.0, 1e-4);

    // A second report rebuilds the rows instead of adding to them, and pulses the line again.
    quests()->changed.emit();
    EXPECT_EQ(rows(*panel), found);
    // The label is fetched again because the rebuild replaced the rows, and `line` may no longer
    // point to a live one.
    EXPECT_NEAR(object_cast<Label>(panel->get_child(1))->get_scale().x, QuestPanel::PULSE_SCALE, 1e-4);

    quests()->dog_found = false;
    quests()->changed.emit();
    EXPECT_FALSE(panel->is_visible());
}

TEST_F(QuestPanelTest, TheDogsScentNamesTheSideOfTheSwarm) {
    ASSERT_NE(start_past_the_card(), nullptr);
    struct Row {
        Vector2 direction;
        const char* side;
    };
    // Screen coordinates: y grows downwards, so (0, 1) is south and (-1, -1) is north-west.
    const Row rows_of[] = {{{0, 1}, "south"}, {{-1, -1}, "north-west"}};
    for (const Row& r : rows_of) {
        SCOPED_TRACE(r.side);
        quests()->scent.emit(r.direction);
        EXPECT_EQ(hud()->get_toast()->get_text(), String("THE DOG CATCHES A SCENT\nIt growls to the ") + r.side +
                                                      ". The swarm will come from there.");
    }
}
