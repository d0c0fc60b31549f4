// The pack and the hotbar in a real window at three window sizes, saved beside the other screenshots for
// a person to look at: the pack with a move under way and its forging rows in every state, and the hotbar
// alone at the bottom of the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/viewport.h"
#include "game/actors/player.h"
#include "game/building/builder.h"
#include "game/game_scenes.h"
#include "game/services/services.h"
#include "game/ui/hotbar.h"
#include "game/ui/inventory_panel.h"
#include "game/ui/slot_view.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

struct Size {
    int w, h;
};
const Size SIZES[] = {{1280, 720}, {960, 540}, {1920, 1080}};
const Color GROUND(0.16f, 0.2f, 0.17f);

std::string shot_name(const char* what, Size s) {
    return std::string(what) + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png";
}

// A ranger holding the tier-3 bow with a pack set out slot by slot, at the middle of the screen.
Player* ranger(SceneTree& tree, Size size) {
    auto* world = new Node2D();
    world->set_name("World");
    tree.get_root()->add_child(world);
    auto* entities = new Node2D();
    entities->set_name("Entities");
    world->add_child(entities);
    auto* player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    player->set_position(Vector2(size.w / 2.0f, size.h / 2.0f));
    entities->add_child(player);
    player->take_role(StringName("ranger"));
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
void set_gate(Player& player, Size size) {
    Inventory& pack = *player.inventory;
    pack.add(Items::BONE, 9);
    pack.add(Items::STONE, size.w == 1920 ? 11 : 30);
    player.level = size.w == 960 ? 9 : 12;
    pack.slots_changed.emit();
}

int draw(Size size, bool whole_pack) {
    CanvasWindow window;
    if (int failed = window.open("quorvel pack", size.w, size.h)) return failed;
    SceneTree tree;
    Services::install(tree);
    register_game_scenes();
    tree.get_root_viewport()->set_size(Vector2(size.w, size.h));
    tree.get_root_viewport()->set_clear_color(GROUND);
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
    CanvasRenderer renderer(&tree);
    // Past the fade and the pulse, with the layout settled.
    for (int frame = 0; frame < 40; ++frame) {
        tree.advance(SceneTree::PHYSICS_STEP);
        renderer.render(window.backend);
        window.display.swap_buffers();
    }
    if (whole_pack) {
        // Nothing of the panel lies past the window's edges, however small the window.
        const Control* panel =
            tree.get_root()->get_node_as<InventoryPanel>("World/InventoryPanel")->get_panel();
        const Rect2 shown =
            panel->get_global_transform_with_canvas().xform(Rect2(Vector2(), panel->get_size()));
        if (!Rect2(0, 0, size.w, size.h).encloses(shown)) return 7;
    }
    renderer.render(window.backend);
    std::shared_ptr<Image> shot = window.backend.read_pixels(size.w, size.h);
    window.display.swap_buffers();
    return shot->save_png(shot_name(whole_pack ? "pack_" : "hotbar_", size)) == OK ? 0 : 5;
}

void draw_and_check(const char* what, bool whole_pack) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    for (Size size : SIZES) {
        const std::string name = shot_name(what, size);
        SCOPED_TRACE(name);
        std::remove(name.c_str());
        std::string why;
        const int code = run_windowed_child([size, whole_pack] { return draw(size, whole_pack); }, why);
        if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
        ASSERT_EQ(code, 0) << "the drawing process failed";
        Image shot;
        ASSERT_EQ(shot.load_png(name), OK);
        EXPECT_EQ(shot.get_width(), size.w);
        EXPECT_EQ(shot.get_height(), size.h);
        std::printf("the %s: %s\n", what, std::filesystem::absolute(name).c_str());
    }
}

}  // namespace

TEST(InventoryPanelWindow, ThePackWithAMoveAndEveryRowStateFitsEveryWindowSize) {
    draw_and_check("pack_", true);
}

TEST(HotbarWindow, TheHotbarAloneAtTheBottomOfEveryWindowSize) {
    draw_and_check("hotbar_", false);
}
