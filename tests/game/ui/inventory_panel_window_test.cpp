// The pack and the hotbar in a real window at three window sizes, saved beside the other screenshots for
// a person to look at: the pack with a move under way and its forging rows in every state, and the hotbar
// alone at the bottom of the screen.
#include <gtest/gtest.h>

#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/building/builder.h"
#include "game/ui/hotbar.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/slot_view.h"
#include "tests/game/ui/window_shots.h"

namespace {

// A ranger holding the tier-3 bow with a pack set out slot by slot, at the middle of the screen.
Player* ranger(SceneTree& tree, ShotSize size) {
    Player* player = shot_world(tree, size, "ranger");
    Inventory& pack = *player->inventory;
    for (Inventory::Slot& s : pack.slots) s = Inventory::Slot();
    const std::pair<int, Inventory::Slot> laid[] = {
        {0, {Items::ELVEN_RECURVE, 1}},    {1, {Items::MUSHROOM, 7}},       {2, {Items::SPEED_POTION, 2}},
        {3, {Items::WOOD_AXE, 1}},         {5, {Items::MENDING_POTION, 1}}, {6, {Items::CANDLE, 3}},
        {8, {Items::STONESKIN_POTION, 1}}, {9, {Items::MUSHROOM, 20}},
    };
    for (const auto& [index, slot] : laid) pack.slots[static_cast<size_t>(index)] = slot;
    pack.slots_changed.emit();
    return player;
}

// Ready to forge the next tier at the first size, held back by the level at the second and by the price
// at the third, so that the three shots together show every state a row can be in.
void set_gate(Player& player, ShotSize size) {
    Inventory& pack = *player.inventory;
    pack.add(Items::BONE, 9);
    pack.add(Items::STONE, size.w == 1920 ? 11 : 30);
    player.level = size.w == 960 ? 9 : 12;
    pack.slots_changed.emit();
}

int draw(ShotSize size, bool whole_pack) {
    CanvasWindow window;
    if (int failed = window.open("quorvel pack", size.w, size.h)) return failed;
    SceneTree tree;
    Player* player = ranger(tree, size);
    Node* world = tree.get_root()->get_node("World");
    if (whole_pack) {
        auto* builder = new Builder();
        builder->setup(player, world->get_node("Entities"));
        world->add_child(builder);
        auto* panel = new InventoryPanel();
        panel->setup(player, builder);
        world->add_child(panel);
        set_gate(*player, size);
        player->selected_slot = 1;
        panel->open();
        tree.advance(SceneTree::PHYSICS_STEP);
        // The mushrooms are picked for a move, and the pointer rests on the candles.
        panel->get_slot_views()[9]->pressed.emit(9);
        panel->get_slot_views()[6]->grab_focus();
    } else {
        auto* hotbar = new Hotbar();
        world->add_child(hotbar);
        hotbar->bind(player);
        player->select_slot(1);
        tree.advance(SceneTree::PHYSICS_STEP);
        const Vector2 need = hotbar->get_combined_minimum_size();
        hotbar->set_position(Vector2((size.w - need.x) / 2.0f, size.h - need.y - 14.0f));
    }
    // Past the fade and the pulse, with the layout settled.
    if (!settle_and_save(tree, window, size, shot_name(whole_pack ? "pack_" : "hotbar_", size), 40)) return 5;
    if (!whole_pack) return 0;
    // Nothing of the panel lies past the window's edges, however small the window.
    const Control* panel = tree.get_root()->get_node_as<InventoryPanel>("World/InventoryPanel")->get_panel();
    const Rect2 shown = panel->get_global_transform_with_canvas().xform(Rect2(Vector2(), panel->get_size()));
    return Rect2(0, 0, size.w, size.h).encloses(shown) ? 0 : 7;
}

}  // namespace

TEST(InventoryPanelWindow, ThePackWithAMoveAndEveryRowStateFitsEveryWindowSize) {
    shoot_every_size("pack_", [](ShotSize size) { return draw(size, true); });
}

TEST(HotbarWindow, TheHotbarAloneAtTheBottomOfEveryWindowSize) {
    shoot_every_size("hotbar_", [](ShotSize size) { return draw(size, false); });
}
