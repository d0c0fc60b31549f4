/*
 * Puts an AbilityBar on a scene tree with a spawned Player and checks what the bar's buttons,
 * icons, key labels, cooldown bars and counters report. The bar is given its player through
 * start() and follows that player from tick to tick, so a test changes the player, ticks, and then
 * reads the widgets. Bar positions run from 0 to 4 and differ from the role's own skill numbers,
 * which AbilityBar::SLOTS translates. The last test builds a SkillButton by itself, without a
 * tree.
 */
#include "game/ui/ability_bar.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/input/input_event_mouse_button.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/progress_bar.h"
#include "engine/ui/texture_rect.h"
#include "game/services/settings.h"
#include "game/ui/skill_button.h"
#include "tests/game/actors/player_fixture.h"

namespace {

// Bar order: Q, E, right click, R, T.
constexpr int Q = 0, RMB = 2, R = 3, T = 4;

// A ranger on a real tree and the bar reading it, at the top left of the screen.
class AbilityBarTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        player = spawn(Vector2(300, 300));
        bar = new AbilityBar();
        bar->set_position(Vector2(20, 20));
        tree.get_root()->add_child(bar);
    }
    // Role and level are set before the bar gets its player, so the first tick with a player
    // already sees the final state and a slot open by then is not a change. A null calling leaves
    // the player without a role.
    void start(const char* calling, int64_t level) {
        if (calling) player->take_role(StringName(calling));
        player->level = level;
        bar->player = ObjectRef<Player>(player);
        tick();
    }
    void run(double seconds) {
        // The 1e-9 absorbs rounding in the summed steps, which could otherwise add one tick too
        // many. A length that is not a whole number of steps is rounded up.
        for (double t = 0.0; t < seconds - 1e-9; t += SceneTree::PHYSICS_STEP) tick();
    }
    // Pushes press and release back to back with no tick between, so what the click did can be
    // read straight away.
    void push_click(Vector2 at) {
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, at));
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, at));
    }
    bool all_disabled() const {
        for (int i = 0; i < 5; ++i)
            if (!bar->get_button(i)->is_disabled()) return false;
        return true;
    }

    Player* player = nullptr;
    AbilityBar* bar = nullptr;
};

}  // namespace

TEST_F(AbilityBarTest, ASlotOpenOnTheFirstFrameShowsItsIconWithoutTheShow) {
    start("ranger", 16);
    for (int i : {R, T}) {
        SCOPED_TRACE(i);
        EXPECT_NE(bar->get_icon(i)->get_texture(), nullptr);
        // Level 16 is past both thresholds, 10 for R and 15 for T. Zero unlocks and full scale
        // show that the bar did not treat the open slots as newly opened.
        EXPECT_EQ(bar->get_unlocks(i), 0);
        EXPECT_EQ(bar->get_button(i)->get_scale(), Vector2(1, 1));
    }
    EXPECT_EQ(bar->get_key(RMB)->get_text(), "RMB");
    // The right click stands at index 2 of the bar but holds skill 4 of the role, so the two
    // numbers can't be swapped.
    const PlayerClass::SkillInfo* snare = PlayerClass::SKILL_INFO.find(PlayerClass::skill(player->role, 4));
    ASSERT_NE(snare, nullptr);
    EXPECT_EQ(bar->get_button(RMB)->tooltip_text, "RMB \u00b7 " + snare->name + "\n" + snare->text);
}

TEST_F(AbilityBarTest, ReachingLevelTenInPlayOpensTheRSlotOnce) {
    start("ranger", 9);
    EXPECT_EQ(bar->get_key(R)->get_text(), "R LV10");
    EXPECT_EQ(bar->get_key(T)->get_text(), "T LV15");
    EXPECT_EQ(bar->get_icon(R)->get_texture(), nullptr);
    const PlayerClass::SkillInfo* rain = PlayerClass::SKILL_INFO.find(PlayerClass::skill(player->role, 2));
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(bar->get_button(R)->tooltip_text,
              "Opens at level 10.\nR \u00b7 " + rain->name + "\n" + rain->text);
    EXPECT_TRUE(bar->get_button(R)->is_disabled());

    // A single tick after the level rises is enough for the count, the icon and the short key
    // label, while the scale is still caught below 1.
    player->level = 10;
    tick();
    EXPECT_EQ(bar->get_unlocks(R), 1);
    EXPECT_NE(bar->get_icon(R)->get_texture(), nullptr);
    EXPECT_LT(bar->get_button(R)->get_scale().x, 1.0f) << "the button grows back from its opening size";
    EXPECT_EQ(bar->get_key(R)->get_text(), "R");
    // A second lets the growth finish. R's count must stay at 1 although the level still meets its
    // threshold, and T's at 0 because level 10 is short of 15.
    run(1.0);
    EXPECT_EQ(bar->get_unlocks(R), 1);
    EXPECT_EQ(bar->get_unlocks(T), 0);
    EXPECT_FLOAT_EQ(bar->get_button(R)->get_scale().x, 1.0f);
    EXPECT_EQ(bar->get_button(R)->get_self_modulate(), Color(1, 1, 1, 1));
}

TEST_F(AbilityBarTest, AClickCastsAndTheEndOfTheWaitShinesOnce) {
    start("ranger", 1);
    ASSERT_FALSE(bar->get_button(Q)->is_disabled());
    const Vector2 at = bar->get_button(Q)->get_global_rect().get_center();
    push_click(at);
    // Read before any tick, so this is the wait as the click left it; it also sets how long the
    // test runs further down.
    const double wait = player->skill_cooldown(PlayerClass::Q);
    ASSERT_GT(wait, 0.0) << "the click cast the skill";
    tick();
    EXPECT_TRUE(bar->get_button(Q)->is_disabled());
    EXPECT_TRUE(bar->get_cooldown(Q)->is_visible());
    const double filled = bar->get_cooldown(Q)->get_value();
    // The bar fills as the wait runs out: with 3 s left of 12 it would stand at 1 - 3/12 = 0.75.
    EXPECT_NEAR(filled, 1.0 - player->skill_cooldown(PlayerClass::Q) / player->skill_duration(PlayerClass::Q),
                1e-6);

    // Busy, locked or fallen: nothing can be pressed, but the wait still shows.
    player->set_busy(true);
    tick();
    EXPECT_TRUE(all_disabled());
    EXPECT_TRUE(bar->get_cooldown(Q)->is_visible());
    // Each state is cleared before the next is set, so busy, locked and dead must each disable the
    // buttons on their own.
    player->set_busy(false);
    player->set_controls_locked(true);
    tick();
    EXPECT_TRUE(all_disabled());
    player->set_controls_locked(false);
    player->dead = true;
    tick();
    EXPECT_TRUE(all_disabled());
    player->dead = false;

    run(wait + 0.2);
    EXPECT_EQ(bar->get_shines(Q), 1);
    EXPECT_FALSE(bar->get_cooldown(Q)->is_visible());
    EXPECT_FALSE(bar->get_button(Q)->is_disabled());
    // The skill stays ready for another half second, and the count must not rise again.
    run(0.5);
    EXPECT_EQ(bar->get_shines(Q), 1);
}

TEST_F(AbilityBarTest, AWaitEndingAsTheCallingChangesDoesNotShine) {
    start("ranger", 1);
    player->activate_ability(PlayerClass::Q);
    ASSERT_GT(player->skill_cooldown(PlayerClass::Q), 0.0);
    // Another calling in the very step the wait is over: the slot holds another skill when the bar looks.
    bool changed = false;
    tree.add_physics_step_hook([&](double) {
        // The hook looks at the wait in each physics step and acts in the first one that finds it
        // over; the flag keeps it to a single change of role.
        if (changed || player->skill_cooldown(PlayerClass::Q) > 0.0) return;
        player->take_role(StringName("cleric"));
        changed = true;
    });
    run(PlayerClass::SKILL_INFO.find(StringName("dash"))->cooldown + 0.2);
    // Without the change of role, the zero shines below would prove nothing about it.
    ASSERT_TRUE(changed);
    run(0.5);
    EXPECT_EQ(bar->get_shines(Q), 0);
}

TEST_F(AbilityBarTest, NoCallingNoButtonsAndAnArmedSkillGlowsWarm) {
    start(nullptr, 1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(bar->get_button(i)->is_visible()) << i;

    // With this setting on, an aimed skill is armed first instead of being cast at once, and the
    // tint below depends on that.
    Services::settings(&tree)->aim_arrows = true;
    player->take_role(StringName("ranger"));
    tick();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bar->get_button(i)->is_visible()) << i;
    int aimed = -1;
    for (int i = 0; i < 5; ++i) {
        const PlayerClass::SkillInfo* info = PlayerClass::SKILL_INFO.find(
            PlayerClass::skill(player->role, AbilityBar::SLOTS[static_cast<size_t>(i)]));
        // Locked skills are passed over because they could not be armed. The loop does not stop at
        // a match, so the last fitting slot wins.
        if (info && info->aimed && player->skill_unlocked(AbilityBar::SLOTS[static_cast<size_t>(i)]))
            aimed = i;
    }
    ASSERT_GE(aimed, 0);
    player->activate_ability(AbilityBar::SLOTS[static_cast<size_t>(aimed)]);
    tick();
    EXPECT_EQ(bar->get_button(aimed)->get_modulate(), AbilityBar::ARMED_TINT);
    // The button compared against must not be the armed one, so RMB stands in when Q itself is
    // armed.
    EXPECT_EQ(bar->get_button(Q == aimed ? RMB : Q)->get_modulate(), Color(1, 1, 1, 1));
}

TEST_F(AbilityBarTest, WithoutAPlayerNothingShows) {
    // start() is not called here, so the bar has no player when it ticks.
    tick();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(bar->get_button(i)->is_visible()) << i;
}

TEST(SkillButton, ItsTooltipIsAWrappedDarkPanel) {
    SkillButton button;
    // The caller owns the returned tooltip, and the unique_ptr frees it when the test ends.
    std::unique_ptr<Control> tip(button._make_custom_tooltip("Q \u00b7 Dash\nA burst of speed."));
    auto* panel = dynamic_cast<PanelContainer*>(tip.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->get_custom_minimum_size().x, SkillButton::TOOLTIP_WIDTH);
    // The cast is unchecked: it relies on the tooltip's panel style being a StyleBoxFlat.
    const auto box = std::static_pointer_cast<StyleBoxFlat>(panel->get_theme_stylebox("panel"));
    EXPECT_EQ(box->bg_color, SkillButton::TOOLTIP_FILL);
    ASSERT_EQ(panel->get_child_count(), 1);
    auto* words = dynamic_cast<Label*>(panel->get_child(0));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->get_text(), "Q \u00b7 Dash\nA burst of speed.");
    EXPECT_EQ(words->get_autowrap_mode(), Label::AUTOWRAP_WORD);
    EXPECT_EQ(words->get_custom_minimum_size().x, SkillButton::TOOLTIP_TEXT_WIDTH);
}
