#include "game/ui/resource_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/building/inventory.h"
#include "game/items/items.h"
#include "game/ui/ui_style.h"
#include "tests/game/actors/player_fixture.h"

namespace {

constexpr size_t WOOD = 0, BONE = 1, STONE = 2;

}  // namespace

// The panel bound to a real player's pack.
class ResourcePanelTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        player = spawn(Vector2(0, 0));
        for (const StringName& id : Items::MATERIALS) pack()->remove(id, pack()->count(id));
        pack()->add(Items::WOOD, 3);
        panel = new ResourcePanel();
        tree.get_root()->add_child(panel);
        panel->bind(pack());
    }
    Inventory* pack() const { return player->inventory.get(); }
    String count(size_t i) const { return panel->get_count(i)->get_text(); }
    // The texts a count shows frame by frame over `seconds`, each change once.
    std::vector<String> roll(size_t i, double seconds) {
        std::vector<String> seen{count(i)};
        for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
            tree.advance(1.0 / 60.0);
            if (count(i) != seen.back()) seen.push_back(count(i));
        }
        return seen;
    }

    Player* player = nullptr;
    ResourcePanel* panel = nullptr;
};

TEST_F(ResourcePanelTest, ShowsTheCountsAtOnceAndNamesEachMaterialOnHover) {
    EXPECT_EQ(count(WOOD), "3");
    EXPECT_EQ(count(BONE), "0");
    EXPECT_EQ(count(STONE), "0");
    EXPECT_EQ(panel->get_count(WOOD)->get_parent()->is_class("HBoxContainer"), true);
    EXPECT_EQ(static_cast<Control*>(panel->get_count(BONE)->get_parent())->tooltip_text,
              Items::display_name(Items::BONE));
    EXPECT_EQ(panel->get_icon(STONE)->get_custom_minimum_size(), Vector2(24, 24));
}

// Five more wood roll the count up through every whole number over 0.3 s and pulse count and icon.
TEST_F(ResourcePanelTest, AGainRollsUpAndPulsesCountAndIcon) {
    pack()->add(Items::WOOD, 5);
    EXPECT_EQ(panel->get_shown(WOOD), 8);
    EXPECT_NEAR(panel->get_count(WOOD)->get_scale().x, 1.22f, 1e-5);
    EXPECT_NEAR(panel->get_icon(WOOD)->get_scale().x, 1.15f, 1e-5);
    const std::vector<String> seen = roll(WOOD, 0.4);
    ASSERT_GE(seen.size(), 3u) << "it steps, not jumps";
    EXPECT_EQ(seen.front(), "3");
    EXPECT_EQ(seen.back(), "8");
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(std::stoi(std::string(seen[i])), std::stoi(std::string(seen[i - 1])));
    // Other items leave the panel alone.
    pack()->add(Items::SPEED_POTION, 1);
    EXPECT_EQ(count(WOOD), "8");
    EXPECT_EQ(count(BONE), "0");
}

// Spending pulses the count only, with the small pulse; so does a restored pack's refresh of change 0,
// which rolls from the shown count to the saved total.
TEST_F(ResourcePanelTest, ALossAndARefreshPulseTheCountOnly) {
    pack()->remove(Items::WOOD, 2);
    EXPECT_NEAR(panel->get_count(WOOD)->get_scale().x, 1.08f, 1e-5);
    EXPECT_EQ(panel->get_icon(WOOD)->get_scale().x, 1.0f);
    EXPECT_EQ(roll(WOOD, 0.4).back(), "1");
    // As the checkpoint restores a pack: the counts written, then the signal with no change.
    pack()->materials.set(Items::STONE, 6);
    pack()->changed.emit(Items::STONE, 6, 0);
    EXPECT_NEAR(panel->get_count(STONE)->get_scale().x, 1.08f, 1e-5);
    EXPECT_EQ(panel->get_icon(STONE)->get_scale().x, 1.0f);
    const std::vector<String> seen = roll(STONE, 0.4);
    EXPECT_EQ(seen.front(), "0");
    EXPECT_EQ(seen.back(), "6");
    EXPECT_GE(seen.size(), 3u);
}

// A build short of bone and stone shakes exactly those two icons and reddens their counts.
TEST_F(ResourcePanelTest, FlashShortMarksExactlyTheMaterialsNamed) {
    tree.advance(1.0 / 60.0);
    std::vector<float> start;
    for (size_t i = 0; i < 3; ++i) start.push_back(panel->get_icon(i)->get_position().x);
    panel->flash_short(Cost{{Items::BONE, 2}, {Items::STONE, 1}});
    EXPECT_EQ(panel->get_count(BONE)->get_self_modulate(), UiStyle::DANGER);
    EXPECT_EQ(panel->get_count(STONE)->get_self_modulate(), UiStyle::DANGER);
    EXPECT_NEAR(panel->get_count(BONE)->get_scale().x, 1.25f, 1e-5);
    EXPECT_EQ(panel->get_count(WOOD)->get_self_modulate(), Color(1, 1, 1, 1));
    // The shake's farthest points: +4, -3.2, +2.4 and -1.6 px, 0.04 s apart, then home.
    std::vector<float> bone_moves, wood_moves;
    for (int i = 0; i < 15; ++i) {
        tree.advance(0.01);
        bone_moves.push_back(panel->get_icon(BONE)->get_position().x - start[BONE]);
        wood_moves.push_back(panel->get_icon(WOOD)->get_position().x - start[WOOD]);
    }
    EXPECT_NEAR(bone_moves[3], 4.0f, 0.05f);
    EXPECT_NEAR(bone_moves[7], -3.2f, 0.05f);
    EXPECT_NEAR(bone_moves[11], 2.4f, 0.05f);
    for (float x : wood_moves) EXPECT_EQ(x, 0.0f);
    for (int i = 0; i < 10; ++i) tree.advance(0.01);
    EXPECT_NEAR(panel->get_icon(BONE)->get_position().x, start[BONE], 1e-4);
    EXPECT_NEAR(panel->get_icon(STONE)->get_position().x, start[STONE], 1e-4);
}
