// The two small props that stand in the forest for their looks and their part in the quest: the twine
// bush and the cabin.

#include <gtest/gtest.h>

#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/scene/sprite2d.h"
#include "game/props/canopy_fade.h"
#include "game/props/quest_landmark.h"
#include "game/props/twine_bush.h"
#include "tests/game/props/tree_fixture.h"
#include "tests/support/warning_capture.h"

namespace {

using ForestPropsTest = TreeFixture;

}  // namespace

TEST_F(ForestPropsTest, ABushStandsOnItsShadowAndIsNeverFocused) {
    auto* bush = new TwineBush();
    bush->set_position(Vector2(20, 0));
    entities->add_child(bush);
    EXPECT_TRUE(bush->get_groups().empty());
    EXPECT_FALSE(bush->can_interact());
    EXPECT_FALSE(bush->is_processing());
    EXPECT_TRUE(bush->ripe);
    EXPECT_EQ(bush->get("_regrow").to_float(), 0.0);
    // Stops the test before a missing child is read. The order is fixed too: the shadow comes
    // first, the picture second.
    ASSERT_EQ(bush->get_child_count(), 2);
    auto* shadow = dynamic_cast<Sprite2D*>(bush->get_child(0));
    ASSERT_NE(shadow, nullptr);
    // This comes to 0.486. The 54 is the number that also scales the picture below, so the two
    // expectations change together.
    EXPECT_NEAR(shadow->get_scale().x, 0.9f * 54.0f / 100.0f, 1e-5);
    EXPECT_FLOAT_EQ(shadow->get_modulate().a, 0.55f);
    ASSERT_EQ(bush->_sprite, bush->get_child(1));
    EXPECT_NEAR(bush->_sprite->get_scale().x, 54.0f / 37.0f, 1e-5);
    EXPECT_EQ(bush->_sprite->get_offset(), Vector2(-18, -34));
    EXPECT_EQ(bush->_sprite->get_light_mask(), 2);
    // Time has to pass first, or the focus could be empty merely because nothing had looked for
    // one yet.
    run(0.1);
    EXPECT_EQ(player->focus.get(), nullptr);
    EXPECT_EQ(bush->get_modulate(), Color(1, 1, 1, 1)) << "never highlighted";
}

TEST_F(ForestPropsTest, TheCabinIsASolidBodyWithItsWallsShadowAndFadingRoofInThatOrder) {
    QuestLandmark* cabin = QuestLandmark::place(entities, QuestLandmark::CABIN, Vector2(900, -400));
    ASSERT_NE(cabin, nullptr);
    EXPECT_EQ(cabin->get_parent(), entities);
    EXPECT_EQ(cabin->get_name(), StringName("Cabin"));
    EXPECT_EQ(cabin->get_position(), Vector2(900, -400));
    EXPECT_EQ(cabin->get_collision_layer(), 1u);
    EXPECT_EQ(cabin->get_collision_mask(), 2u);
    // The order of the three children is part of the contract, since the picture test fetches the
    // roof by its index.
    ASSERT_EQ(cabin->get_child_count(), 3);
    auto* walls = dynamic_cast<CollisionShape2D*>(cabin->get_child(0));
    auto* shadow = dynamic_cast<Sprite2D*>(cabin->get_child(1));
    auto* roof = dynamic_cast<CanopyFade*>(cabin->get_child(2));
    ASSERT_NE(walls, nullptr);
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(walls->get_position(), Vector2(-60, -73));
    auto rect = std::dynamic_pointer_cast<RectangleShape2D>(walls->get_shape());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->get_size(), Vector2(200, 104));
    // This comes to 1.89, from the same 270 that sets the roof's scale further down.
    EXPECT_NEAR(shadow->get_scale().x, 0.7f * 270.0f / 100.0f, 1e-4);
    EXPECT_FLOAT_EQ(shadow->get_modulate().a, 0.35f);
    // Relative to the cabin, the cover runs from -180 to 160 across and from -270 to -5 down.
    EXPECT_EQ(roof->cover_rect, Rect2(-180, -270, 340, 265));
    EXPECT_EQ(roof->get_light_mask(), 2);
    EXPECT_NEAR(roof->get_scale().x, 270.0f / 850.0f, 1e-6);
    EXPECT_EQ(roof->get_offset(), Vector2(-980, -1100));
    // A player walking behind the cabin sees through its roof.
    player->set_position(Vector2(900, -400 - 150));
    // The player stands at (0, -150) seen from the cabin, inside the cover. The exact comparison
    // below needs the fade to have finished within these 0.2 seconds.
    run(0.2);
    EXPECT_FLOAT_EQ(roof->get_modulate().a, 0.42f);
}

TEST_F(ForestPropsTest, ALandmarkOfAnUnknownKindIsRefusedWithAWarning) {
    // Has to exist before the calls, or their warnings would go uncaught.
    WarningCapture warnings;
    EXPECT_EQ(QuestLandmark::place(entities, StringName("tower"), Vector2()), nullptr);
    EXPECT_EQ(QuestLandmark::place(nullptr, QuestLandmark::CABIN, Vector2()), nullptr);
    // Two refusals but a single line: an unknown kind is warned about by name, while a null parent
    // is turned down silently.
    ASSERT_EQ(warnings.lines().size(), 1u);
    EXPECT_NE(warnings.lines()[0].find("tower"), std::string::npos);
    EXPECT_EQ(entities->get_child_count(), 1) << "nothing beside the fixture's player";
}
