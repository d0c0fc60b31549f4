// Build mode's bar in a real window at three window sizes, saved beside the other screenshots for a person
// to look at: open with the fence chosen while the pack is short of bone, docked at the bottom centre.
#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "engine/ui/button.h"
#include "game/actors/player.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/ui/build_bar.h"
#include "tests/game/ui/window_shots.h"

namespace {

// Where the bar's bottom edge stands above the screen's.
constexpr float DOCK_BOTTOM = 12.0f;

int draw(ShotSize size) {
    CanvasWindow window;
    if (int failed = window.open("quorvel build bar", size.w, size.h)) return failed;
    SceneTree tree;
    Player* player = shot_world(tree, size, "ranger");
    Node* entities = tree.get_root()->get_node("World/Entities");
    Node* world = entities->get_parent();
    Inventory& pack = *player->inventory;
    for (const StringName& m : Items::MATERIALS) pack.remove(m, pack.count(m));
    pack.add(Items::WOOD, 12);
    pack.add(Items::BONE, 1);
    pack.add(Items::STONE, 5);
    auto* builder = new Builder();
    builder->setup(player, entities);
    world->add_child(builder);
    auto* bar = new BuildBar();
    tree.get_root()->add_child(bar);
    bar->bind(builder, player->inventory.get());
    builder->open();
    builder->select(Blueprint::find(Blueprint::FENCE));
    // Past the slide and the chosen card's pulse, docked at the bottom centre as the layout settles.
    const auto dock = [&] {
        const Vector2 need = bar->get_combined_minimum_size();
        bar->set_position(Vector2((size.w - need.x) / 2.0f, size.h - need.y - DOCK_BOTTOM));
    };
    if (!settle_and_save(tree, window, size, shot_name("build_bar_", size), 40, dock)) return 5;
    // Every card lies inside the window.
    const Rect2 screen(0, 0, size.w, size.h);
    for (const Blueprint* b : Blueprint::catalog()) {
        const Button* card = bar->get_card(b);
        if (!card || !card->is_visible_in_tree() ||
            !screen.encloses(
                card->get_global_transform_with_canvas().xform(Rect2(Vector2(), card->get_size()))))
            return 6;
    }
    return 0;
}

}  // namespace

TEST(BuildBarWindow, TheOpenBarWithAllSixCardsFitsEveryWindowSize) {
    shoot_every_size("build_bar_", draw);
}
