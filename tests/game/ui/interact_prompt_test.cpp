#include "game/ui/interact_prompt.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/viewport.h"
#include "engine/ui/label.h"
#include "game/items/items.h"
#include "game/props/campfire.h"
#include "game/ui/fire_gauge.h"
#include "tests/game/actors/player_fixture.h"

// The prompt connected to a real player's focus, by a real campfire.
class InteractPromptTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        tree.get_root_viewport()->set_size(Vector2(640, 360));
        fire = new Campfire();
        fire->set_name("Campfire");
        fire->set_position(Vector2(200, 150));
        tree.get_root()->add_child(fire);
        player = spawn(Vector2(200, 190));
        // The fire is there to use only for one who carries wood.
        player->inventory->add(Items::WOOD, 10);
        prompt = new InteractPrompt();
        tree.get_root()->add_child(prompt);
        player->focus_changed.connect([this](Node* target) { prompt->show_for(target); }, prompt);
        tick();
    }
    // Where the prompt's bottom centre should be: LIFT above the target's screen point, on whole pixels.
    void expect_above(Vector2 world) const {
        const Vector2 screen = tree.get_root_viewport()->world_to_screen(world);
        const Vector2 size = prompt->get_size();
        EXPECT_EQ(prompt->get_position(),
                  Vector2(std::round(screen.x - size.x / 2.0f), std::round(screen.y - 46.0f - size.y)));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.advance(1.0 / 60.0);
    }

    Campfire* fire = nullptr;
    Player* player = nullptr;
    InteractPrompt* prompt = nullptr;
};

TEST_F(InteractPromptTest, FadesInAboveTheFocusAndFollowsItAsItMoves) {
    ASSERT_EQ(player->focus.get(), fire);
    EXPECT_EQ(prompt->get_target(), fire);
    EXPECT_EQ(prompt->get_text(), fire->interact_text());
    EXPECT_EQ(prompt->get_label()->get_text(), fire->interact_text());
    EXPECT_LT(prompt->get_modulate().a, 1.0f);
    frames(10);
    EXPECT_FLOAT_EQ(prompt->get_modulate().a, 1.0f);
    expect_above(fire->get_position());
    fire->set_position(Vector2(213.4f, 160.6f));
    frames(1);
    expect_above(fire->get_position());
    // Walked away: it fades out and forgets the fire.
    player->set_position(Vector2(500, 190));
    tick();
    EXPECT_EQ(prompt->get_target(), nullptr);
    frames(10);
    EXPECT_FLOAT_EQ(prompt->get_modulate().a, 0.0f);
}

// Wood fed to the fire changes its line: the prompt shows the new one and refits without fading again.
TEST_F(InteractPromptTest, PicksUpTheFiresNewLineWithoutFading) {
    frames(10);
    const String before = prompt->get_text();
    fire->feed(5);
    EXPECT_NE(fire->interact_text(), before);
    frames(1);
    EXPECT_EQ(prompt->get_text(), fire->interact_text());
    EXPECT_EQ(prompt->get_label()->get_text(), fire->interact_text());
    EXPECT_FLOAT_EQ(prompt->get_modulate().a, 1.0f) << "no new fade";
    EXPECT_EQ(prompt->get_size(), prompt->get_combined_minimum_size());
}

// A freed target leaves the prompt where it was until the player's focus moves on to something else.
TEST_F(InteractPromptTest, AFreedTargetLeavesThePromptWhereItWas) {
    frames(10);
    const Vector2 at = prompt->get_position();
    const String line = prompt->get_text();
    fire->free();
    fire = nullptr;
    frames(5);
    EXPECT_EQ(prompt->get_position(), at);
    EXPECT_EQ(prompt->get_target(), nullptr);
    EXPECT_EQ(prompt->get_text(), line);
    auto* other = new Campfire();
    other->set_name("OtherFire");
    other->set_position(Vector2(240, 190));
    tree.get_root()->add_child(other);
    tick();
    EXPECT_EQ(prompt->get_target(), other);
    frames(1);
    expect_above(other->get_position());
}

// The fire's gauge hangs where the prompt would: the prompt rises above the gauge's title, so the life
// and the level stay readable while the player stands there to feed it.
TEST_F(InteractPromptTest, OverTheFiresGaugeThePromptRisesClearOfIt) {
    FireGauge* gauge = FireGauge::create(fire);
    fire->add_child(gauge);
    frames(10);
    ASSERT_EQ(prompt->get_target(), fire);
    const Rect2 shown(prompt->get_position(), prompt->get_size());
    for (const Label* line : {gauge->get_title(), gauge->get_value()}) {
        const Vector2 top_left = line->get_global_transform_with_canvas().get_origin();
        const Rect2 text(top_left, line->get_size());
        EXPECT_FALSE(shown.intersects(text)) << line->get_name().str();
    }
    EXPECT_LE(shown.position.y + shown.size.y,
              gauge->get_title()->get_global_transform_with_canvas().get_origin().y -
                  InteractPrompt::GAUGE_GAP + 0.5f);
    // Without the gauge it floats at its usual height again.
    gauge->hide();
    frames(1);
    expect_above(fire->get_position());
}
