// The ability bar in a real window at three window sizes, saved beside the other screenshots for a person
// to look at: above the hotbar at the bottom centre, with a locked, a cooling, an armed and a ready button.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "game/actors/player.h"
#include "game/items/player_class.h"
#include "game/services/settings.h"
#include "game/ui/ability_bar.h"
#include "game/ui/hotbar.h"
#include "game/ui/skill_button.h"
#include "tests/game/ui/window_shots.h"

namespace {

// Where the bars' bottom edges stand above the screen's, as the heads-up display places them.
constexpr float ABILITY_BOTTOM = 72.0f;
constexpr float HOTBAR_BOTTOM = 20.0f;

int draw(ShotSize size) {
    CanvasWindow window;
    if (int failed = window.open("quorvel ability bar", size.w, size.h)) return failed;
    SceneTree tree;
    Player* player = shot_world(tree, size, "ranger");
    // T still locked at level 12; Q cooling after its cast; the first aimed skill armed; the rest ready.
    player->level = 12;
    tree.advance(SceneTree::PHYSICS_STEP);
    player->activate_ability(PlayerClass::Q);
    // Cast at once above; from here an aimed skill is armed first.
    Services::settings(&tree)->aim_arrows = true;
    int armed = -1;
    for (int slot : PlayerClass::SKILL_SLOTS) {
        const PlayerClass::SkillInfo* info =
            PlayerClass::SKILL_INFO.find(PlayerClass::skill(player->role, slot));
        if (slot != PlayerClass::Q && info && info->aimed && player->skill_unlocked(slot)) {
            player->activate_ability(slot);
            armed = slot;
            break;
        }
    }
    Node* world = tree.get_root()->get_node("World");
    auto* hotbar = new Hotbar();
    world->add_child(hotbar);
    hotbar->bind(player);
    auto* bar = new AbilityBar();
    world->add_child(bar);
    bar->player = ObjectRef<Player>(player);
    const auto dock = [&] {
        const Vector2 low = hotbar->get_combined_minimum_size();
        hotbar->set_position(Vector2((size.w - low.x) / 2.0f, size.h - low.y - HOTBAR_BOTTOM));
        const Vector2 high = bar->get_combined_minimum_size();
        bar->set_position(Vector2((size.w - high.x) / 2.0f, size.h - high.y - ABILITY_BOTTOM));
    };
    if (!settle_and_save(tree, window, size, shot_name("ability_bar_", size), 30, dock)) return 5;
    // The four states the picture is meant to show.
    const bool locked = !player->skill_unlocked(PlayerClass::T) && bar->get_button(4)->is_disabled();
    const bool cooling = player->skill_cooldown(PlayerClass::Q) > 0.0;
    return locked && cooling && armed >= 0 && player->skill_armed(armed) ? 0 : 6;
}

}  // namespace

TEST(AbilityBarWindow, ALockedACoolingAnArmedAndAReadyButtonAboveTheHotbar) {
    shoot_every_size("ability_bar_", draw);
}
