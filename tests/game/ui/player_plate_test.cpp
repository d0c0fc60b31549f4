/*
 * Checks the plate over a player's head: its level-up effect, bars, name line and portrait, and
 * the crop that frames the portrait. Apart from the crop test, the tests start a real run, write
 * straight to fields of the player, profile or session, run one step and read back what the plate
 * made of them. The run must be started before player() or plate() is used, as both look into its
 * world. The crop is tested on small pictures made here and needs no run.
 */
#include "game/ui/player_plate.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/ui/label.h"
#include "game/fx/level_up_fx.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/services/profile.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

class PlayerPlateTest : public HudWorldTest {
protected:
    PlayerPlate* plate() const { return player()->get_node_as<PlayerPlate>("Plate"); }
    // The plate picks up changed values when the tree steps, so a change has to be followed by a
    // frame before its effect can be expected.
    void frame() { tree.advance(SceneTree::PHYSICS_STEP); }
    int level_up_effects() const {
        int count = 0;
        // Counts the effects that are direct children of the player, which shows that one was
        // really spawned and not just tallied by the plate.
        for (Node* child : player()->get_children()) count += object_cast<LevelUpFx>(child) ? 1 : 0;
        return count;
    }
};

// A picture of `size` whose opaque pixels fill `opaque`.
std::shared_ptr<Image> picture(Vector2i size, Rect2i opaque) {
    auto image = std::make_shared<Image>(size.x, size.y);
    // Cleared to transparent first, so that the pixels set below are the whole opaque area.
    image->fill(Color(0, 0, 0, 0));
    // end() is exclusive: a rect at x 4 and 10 wide fills columns 4 to 13. An empty rect paints
    // nothing, and the rect must lie inside the picture, as nothing here clips it.
    for (int y = opaque.position.y; y < opaque.end().y; ++y)
        for (int x = opaque.position.x; x < opaque.end().x; ++x) image->set_pixel(x, y, Color(1, 1, 1, 1));
    return image;
}

}  // namespace

TEST_F(PlayerPlateTest, LevelUpEffectOnlyForARiseOfOneOrTwoWhileAlive) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Player* p = player();
    PlayerPlate* plate_of = plate();
    ASSERT_NE(plate_of, nullptr);
    EXPECT_EQ(plate_of->get_position(), PlayerPlate::LIFT);
    EXPECT_EQ(plate_of->get_level_ups(), 0) << "the first frame never plays it";
    struct Row {
        int64_t rise;
        bool dead;
        int plays;
    };
    // A rise of 1 or 2 plays one effect, not one per level; 3 is too big a jump to play, and
    // neither a dead player's rise nor an unchanged level plays anything.
    const Row rows[] = {{1, false, 1}, {2, false, 1}, {3, false, 0}, {1, true, 0}, {0, false, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rise);
        const int before = plate_of->get_level_ups();
        const int effects = level_up_effects();
        // Levels add up from row to row, so what counts is the difference from the last frame and
        // not the level itself.
        p->level += r.rise;
        p->dead = r.dead;
        frame();
        EXPECT_EQ(plate_of->get_level_ups() - before, r.plays);
        EXPECT_EQ(level_up_effects() - effects, r.plays);
        EXPECT_EQ(plate_of->is_visible(), !r.dead) << "shown only while its player lives";
        // Revives the player and lets the plate see it, so the next row starts from a living
        // player and a settled level.
        p->dead = false;
        frame();
    }

    // A plate made for a player already high in level plays nothing on its first frame.
    p->level = 12;
    auto* late = PlayerPlate::create(p, "Late", Color(1, 0, 0, 1));
    late->set_name("LatePlate");
    p->add_child(late);
    frame();
    EXPECT_EQ(late->get_level_ups(), 0);
}

TEST_F(PlayerPlateTest, BarsFollowHealthWithATrailingChipAndFillAtTheTopLevel) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Player* p = player();
    PlayerPlate* plate_of = plate();
    p->max_health = 100;
    p->health = 100;
    frame();
    EXPECT_DOUBLE_EQ(plate_of->get_health_share(), 1.0);
    p->health = 40;
    frame();
    EXPECT_DOUBLE_EQ(plate_of->get_health_share(), 0.4);
    EXPECT_GT(plate_of->get_chip(), 0.95) << "the chip trails the loss";
    clocked(0.5);
    // The chip falls by 0.6 of the bar per second, and the frame above already counted as one
    // step. Half a second takes it from 1.0 to about 0.7.
    EXPECT_NEAR(plate_of->get_chip(), 1.0 - 0.6 * (0.5 + SceneTree::PHYSICS_STEP), 0.02);
    // One more second would carry the chip to about 0.1 if nothing stopped it, so it has to come
    // to rest at the health share, near 0.4.
    clocked(1.0);
    // Caught up with the share, which the player's own mending has meanwhile raised a little.
    EXPECT_LT(plate_of->get_health_share(), 0.5);
    EXPECT_DOUBLE_EQ(plate_of->get_chip(), plate_of->get_health_share());
    p->health = 90;
    frame();
    EXPECT_DOUBLE_EQ(plate_of->get_chip(), 0.9) << "healing moves the chip up at once";

    struct Row {
        int64_t level;
        int64_t experience;
        double share;
    };
    const int64_t at5 = Player::experience_for(5);
    const int64_t span = Player::experience_for(6) - at5;
    // The bar shows progress from this level's threshold to the next one. The middle row repeats
    // the integer halving in its expected share, so an odd span does not matter. At the top level
    // the bar is full even though the experience sits right on the threshold.
    const Row rows[] = {{5, at5, 0.0},
                        {5, at5 + span / 2, static_cast<double>(span / 2) / static_cast<double>(span)},
                        {Player::MAX_LEVEL, Player::experience_for(Player::MAX_LEVEL), 1.0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        p->level = r.level;
        p->experience = r.experience;
        frame();
        EXPECT_DOUBLE_EQ(plate_of->get_experience_share(), r.share);
    }
}

TEST_F(PlayerPlateTest, NameFromTheProfileOrTheRosterInThePrestigeColour) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Player* p = player();
    PlayerPlate* plate_of = plate();
    Profile* profile = Services::profile(&tree);
    profile->set_display_name("Wren");
    p->level = 3;
    frame();
    EXPECT_EQ(plate_of->get_name_label()->get_text(), "Wren (3)");

    // In a co-op run the roster names the player; once its entry is gone, the name given at creation.
    Session* session = Services::session(&tree);
    session->playing = true;
    // The roster is keyed by network id, so this has to match the key 7 set below for the name to
    // be found.
    p->network_id = 7;
    plate_of->given_name = "Given";
    session->roster.set(Variant(int64_t{7}), Dictionary{{Variant("name"), Variant("Ash")}});
    frame();
    EXPECT_EQ(plate_of->get_name_label()->get_text(), "Ash (3)");
    session->roster.erase(Variant(int64_t{7}));
    frame();
    EXPECT_EQ(plate_of->get_name_label()->get_text(), "Given (3)");
    // With the session flag off again, the name comes from the profile for the rest of the test.
    session->playing = false;

    struct Row {
        int64_t prestige;
        int64_t tint_of;
    };
    // Prestige 4 still has the tint of 0, and 5 brings a new one. The check after the loop that
    // tints 4 and 5 differ keeps these rows from passing with a single colour for all.
    const Row rows[] = {{0, 0}, {4, 0}, {5, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prestige);
        p->prestige = r.prestige;
        frame();
        EXPECT_EQ(plate_of->get_tint(), Items::prestige_tint(r.tint_of));
        EXPECT_EQ(plate_of->get_name_label()->get_theme_color("font_color"), Items::prestige_tint(r.tint_of));
    }
    EXPECT_NE(Items::prestige_tint(5), Items::prestige_tint(4));

    // A long name ends in an ellipsis inside the line.
    profile->set_display_name("Bartholomew Greywater");
    frame();
    // get_text keeps the full name while get_lines gives what is drawn, so a shortened name shows
    // up as a difference between the two.
    const std::vector<String> lines = plate_of->get_name_label()->get_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0], plate_of->get_name_label()->get_text());
    // The ellipsis is one character but three bytes in UTF-8, hence the last three bytes of the
    // line.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), "\u2026");
    // The label is laid out at one size and drawn scaled, so its width on the plate is size times
    // scale.
    EXPECT_FLOAT_EQ(plate_of->get_name_label()->get_size().x * plate_of->get_name_label()->get_scale().x,
                    PlayerPlate::WIDTH);
}

TEST_F(PlayerPlateTest, CropFramesTheOpaqueAreaCutToThePicture) {
    struct Row {
        const char* name;
        Vector2i size;
        Rect2i opaque;
        float share;
        float drop;
        Rect2i cut;
    };
    // The side of the cut is the opaque width times the share, centred on the opaque area: 10 x
    // 1.15 = 11.5 gives 12, and around column 9 it starts at 3. The drop of 0.1 lowers it by a
    // tenth of the 20 rows, from 4 to 6. On the tight picture 12 x 1.15 gives 14, which would
    // start at -1, so it is cut to the 12 columns there are. With nothing opaque the result is an
    // empty rect.
    const Row rows[] = {
        {"a calling without its own framing", {20, 30}, {4, 6, 10, 20}, PlayerPlate::DEFAULT_SHARE, 0.0f,
         {6, 4, 6, 6}},
        {"the sword slinger's wide framing", {20, 30}, {4, 6, 10, 20}, 1.15f, 0.1f, {3, 6, 12, 12}},
        {"the same framing cut to a tight picture", {12, 16}, {0, 2, 12, 14}, 1.15f, 0.1f, {0, 1, 12, 14}},
        {"the direwolf", {20, 30}, {4, 6, 10, 20}, PlayerPlate::WOLF_SHARE, 0.0f, {5, 4, 8, 8}},
        {"nothing opaque", {8, 8}, {0, 0, 0, 0}, PlayerPlate::DEFAULT_SHARE, 0.0f, {0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(PlayerPlate::crop(*picture(r.size, r.opaque), r.share, r.drop), r.cut);
    }
}

TEST_F(PlayerPlateTest, PortraitRecutOnlyWhenItsKeyChanges) {
    ASSERT_NE(start_past_the_card("wild_knight"), nullptr);
    Player* p = player();
    PlayerPlate* plate_of = plate();
    frame();
    EXPECT_EQ(plate_of->get_portrait_key(), "wild_knight");
    // Holding the pointer keeps the first texture alive, so a new one cannot reuse its address and
    // the comparisons below are sound.
    std::shared_ptr<ImageTexture> knight = plate_of->get_portrait();
    ASSERT_NE(knight, nullptr);
    frame();
    EXPECT_EQ(plate_of->get_portrait(), knight) << "the same key keeps the same cut";
    p->set_wolf_form(true);
    frame();
    EXPECT_EQ(plate_of->get_portrait_key(), "wolf");
    ASSERT_NE(plate_of->get_portrait(), nullptr);
    EXPECT_NE(plate_of->get_portrait(), knight);
    p->set_wolf_form(false);
    frame();
    EXPECT_EQ(plate_of->get_portrait_key(), "wild_knight");
    // Widths are compared here, not pointers: coming back from wolf form may cut the portrait
    // afresh.
    EXPECT_EQ(plate_of->get_portrait()->get_width(), knight->get_width());
}
