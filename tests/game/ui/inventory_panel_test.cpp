/*
 * Drives the pack panel with pushed key and mouse events and with direct calls, then reads back
 * its labels, the player's slots and the player's busy and lock flags. The slots in the player's
 * inventory are the shared state: the helpers write them and emit the signal that tells the panel
 * to refresh, and clicks on the slot views change them through the panel. A click needs the panel
 * open and laid out, so a tick comes between opening and clicking. The later tests cover the forge
 * rows, and then a client whose actions go out as commands while its own slots stay as they were.
 */
#include "game/ui/inventory_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/props/resource_pile.h"
#include "game/ui/game_menu.h"
#include "game/ui/slot_view.h"
#include "game/ui/ui_style.h"
#include "tests/game/building/builder_fixture.h"

namespace {

// The world root of build mode's fixture with the menu layer and the pack beside build mode, in the
// world's own child order, and a ranger whose pack is set out slot by slot.
class InventoryPanelTest : public BuilderFixture {
protected:
    void SetUp() override {
        BuilderFixture::SetUp();
        menu = new GameMenu();
        world->add_child(menu);
        panel = new InventoryPanel();
        panel->setup(player, builder);
        world->add_child(panel);
        // The menu takes build mode's place and the panel goes right after it, giving the order
        // menu, panel, build mode. The Escape test depends on the menu and the panel sharing one
        // world, since both could answer that key.
        world->move_child(menu, builder->get_index());
        world->move_child(panel, menu->get_index() + 1);
        player->take_role(StringName("ranger"));
        tick();
    }
    // Clears every slot before writing the listed ones, so a test knows the whole pack and not
    // just its own entries. The writes bypass the inventory's own methods, which is why the signal
    // is emitted by hand. An index must lie within the current slot count, as nothing checks it
    // here.
    void fill(std::initializer_list<std::pair<int, Inventory::Slot>> slots) {
        for (Inventory::Slot& s : player->inventory->slots) s = Inventory::Slot();
        for (const auto& [index, slot] : slots) player->inventory->slots[static_cast<size_t>(index)] = slot;
        player->inventory->slots_changed.emit();
    }
    void press_key(Key k) {
        push(InputEventKey::make(k, true));
        push(InputEventKey::make(k, false));
        tick();
    }
    // Aims at the centre of the slot view's on-screen rectangle, so the event goes through the
    // ordinary hit testing and the position is only right once the layout has settled.
    void click(int slot, MouseButton button = MOUSE_BUTTON_LEFT) {
        const Vector2 at = panel->get_slot_views()[static_cast<size_t>(slot)]->get_global_rect().get_center();
        push(InputEventMouseButton::make(button, true, at));
        push(InputEventMouseButton::make(button, false, at));
        tick();
    }
    Inventory::Slot slot(int i) const { return player->inventory->slots[static_cast<size_t>(i)]; }

    GameMenu* menu = nullptr;
    InventoryPanel* panel = nullptr;
};

}  // namespace

TEST_F(InventoryPanelTest, TheKeyOpensItLockedAndFocusedAndEscapeCancelsThenCloses) {
    player->selected_slot = 2;
    press_key(KEY_C);
    ASSERT_TRUE(panel->is_open);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_TRUE(player->is_busy());
    EXPECT_TRUE(player->is_controls_locked());
    EXPECT_EQ(panel->get_slot_views().size(), 12u);
    // Focus starts on the slot selected before opening, here 2, and not on the first one.
    EXPECT_TRUE(panel->get_slot_views()[2]->has_focus());

    fill({{0, {Items::BOW, 1}}, {3, {Items::MUSHROOM, 4}}});
    // Occupied slots are counted, not items: one bow and four mushrooms make 2.
    EXPECT_EQ(panel->get_capacity()->get_text(), "2 / 12 slots   /   0 of 2 backpacks");
    click(3);
    EXPECT_EQ(panel->get_picked(), 3);
    EXPECT_TRUE(panel->get_slot_views()[3]->get_state_frame()->border_color == SlotView::HELD_BORDER);
    EXPECT_EQ(panel->get_detail()->get_text(), "Moving Mushroom. Choose a slot; Esc / B cancels.");
    EXPECT_FALSE(panel->get_drop_button()->is_disabled());
    // Escape works in two stages. With a stack picked it only puts the pick back to -1 and
    // disables the drop button; with nothing picked it closes the panel.
    press_key(KEY_ESCAPE);
    EXPECT_TRUE(panel->is_open) << "the first Esc only cancels the move";
    EXPECT_EQ(panel->get_picked(), -1);
    EXPECT_TRUE(panel->get_drop_button()->is_disabled());
    press_key(KEY_ESCAPE);
    EXPECT_FALSE(panel->is_open);
    EXPECT_FALSE(menu->showing) << "no pause page opens under the pack";
    EXPECT_FALSE(player->is_busy());
    EXPECT_FALSE(player->is_controls_locked());

    // Tab moves focus between controls, but closes the open pack first.
    press_key(KEY_TAB);
    ASSERT_TRUE(panel->is_open);
    press_key(KEY_TAB);
    EXPECT_FALSE(panel->is_open);

    // The flag is set directly, so the refusal to open rests on this state alone and not on
    // anything a real death would also do.
    player->dead = true;
    press_key(KEY_I);
    EXPECT_FALSE(panel->is_open) << "a fallen player opens nothing";
}

TEST_F(InventoryPanelTest, PressingSlotsMovesMergesAndTrades) {
    panel->open();
    tick();
    fill({{0, {Items::BOW, 1}},
          {2, {Items::MUSHROOM, 15}},
          {3, {Items::MUSHROOM, 10}},
          {4, {Items::CANDLE, 2}}});
    click(3);
    click(3);
    EXPECT_EQ(slot(3), (Inventory::Slot{Items::MUSHROOM, 10})) << "the same slot twice changes nothing";
    EXPECT_EQ(panel->get_picked(), -1);
    click(7);
    EXPECT_EQ(panel->get_picked(), -1) << "an empty slot is never picked";

    // Like items merge up to a full stack of 20: the 15 from slot 2 meet the 10 in slot 3, 10 of
    // them fit, and 5 stay behind in slot 2.
    click(2);
    click(3);
    EXPECT_EQ(slot(3), (Inventory::Slot{Items::MUSHROOM, 20}));
    EXPECT_EQ(slot(2), (Inventory::Slot{Items::MUSHROOM, 5}));
    // Unlike items trade places whole: the 5 mushrooms left in slot 2 go to slot 4 and its 2
    // candles come back.
    click(2);
    click(4);
    EXPECT_EQ(slot(2), (Inventory::Slot{Items::CANDLE, 2}));
    EXPECT_EQ(slot(4), (Inventory::Slot{Items::MUSHROOM, 5}));
    EXPECT_TRUE(panel->is_open);
}

TEST_F(InventoryPanelTest, ARightClickDropsTheStackAndTheDetailFollowsFocus) {
    panel->open();
    tick();
    fill({{0, {Items::BOW, 1}},
          {1, {Items::SPEED_POTION, 1}},
          {6, {Items::MUSHROOM, 15}},
          {7, {Items::CANDLE, 3}}});
    click(6, MOUSE_BUTTON_RIGHT);
    EXPECT_TRUE(slot(6).empty());
    EXPECT_EQ(panel->get_status()->get_text(), "Dropped 15 Mushroom.");
    size_t piles = 0;
    // The dropped stack becomes a single pile in the world, not one pile for each of the 15
    // mushrooms.
    for (Node* child : entities->get_children())
        if (dynamic_cast<ResourcePile*>(child)) ++piles;
    EXPECT_EQ(piles, 1u);

    struct Row {
        int slot;
        const char* detail;
    };
    // Named locals, because the table below keeps only the character pointers and these strings
    // have to outlive it.
    const String potion = Items::display_name(Items::SPEED_POTION) + " / " +
                          Items::potion_effect(Items::SPEED_POTION) +
                          ".\nPress its number on the hotbar to drink.";
    const String bow = Items::display_name(Items::BOW) + "\n" + Items::tool(Items::BOW).hint;
    const Row rows[] = {
        {6, "Empty slot. Move an item here to organize your pack."},
        {1, potion.c_str()},
        {0, bow.c_str()},
        {7, "Candle / crafting material\nMaterials can be used from any pack slot."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.slot);
        panel->get_slot_views()[static_cast<size_t>(r.slot)]->grab_focus();
        EXPECT_EQ(panel->get_detail()->get_text(), r.detail);
    }
    // No signal follows this write, so slot 2 was still empty at the last refresh. The hover text
    // must therefore come from the slot as it stands when the pointer enters.
    player->inventory->slots[2] = Inventory::Slot{Items::MUSHROOM, 2};
    panel->get_slot_views()[2]->mouse_entered.emit();
    EXPECT_EQ(panel->get_detail()->get_text(),
              "Mushroom / restores 50 health.\nMove it to the hotbar, then press its number.");
}

TEST_F(InventoryPanelTest, ABackpackTakenWhileOpenAddsItsSlotsAndBuildModeTakesOver) {
    panel->open();
    tick();
    fill({{0, {Items::BOW, 1}}, {1, {Items::CANDLE, 1}}});
    ASSERT_EQ(panel->get_slot_views().size(), 12u);
    ASSERT_TRUE(player->inventory->add_backpack());
    // A backpack adds six slots, 12 to 18, and the open panel grows at once without being
    // reopened. The last view must carry index 17, since that index ties it to its slot.
    EXPECT_EQ(panel->get_slot_views().size(), 18u);
    EXPECT_EQ(panel->get_slot_views()[17]->index, 17);
    EXPECT_EQ(panel->get_capacity()->get_text(), "2 / 18 slots   /   1 of 2 backpacks");

    // Build mode and the pack exclude each other in both directions. In the handover the player
    // must stay busy, now on build mode's account, while the lock on the controls, which belongs
    // to the pack, is released.
    builder->open();
    EXPECT_FALSE(panel->is_open);
    EXPECT_FALSE(panel->is_visible());
    EXPECT_TRUE(player->is_busy()) << "busy now for build mode";
    EXPECT_FALSE(player->is_controls_locked());
    panel->open();
    EXPECT_FALSE(builder->is_open) << "the pack closes build mode as it opens";
    EXPECT_TRUE(player->is_busy());
}

namespace {

// What a player can tell from one forge row, copied out as plain values so that a row can be
// compared with a table entry.
struct RowSeen {
    String note;
    String button;
    bool enabled;
    float alpha;
};

RowSeen seen(const InventoryPanel::UpgradeRow& row) {
    return {row.note->get_text(), row.button->get_text(), !row.button->is_disabled(),
            row.row->get_modulate().a};
}

}  // namespace

TEST_F(InventoryPanelTest, RowsShowEachTierAgainstTheHeldOneTheLevelAndThePrice) {
    fill({{0, {Items::ELVEN_RECURVE, 1}}});
    give(player, 0, 9, 20);
    player->level = 9;
    panel->open();
    // The rows start at tier 2, so a tier sits at index tier - 2 and the six rows reach tier 7.
    // The reference is kept through the refreshes below, which relies on the panel updating its
    // rows in place while it is open.
    const std::vector<InventoryPanel::UpgradeRow>& rows = panel->get_rows();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FALSE(panel->get_no_calling()->is_visible());
    const String fourth = Items::display_name(Items::MOONWOOD_BOW);
    const String first = "Forge the " + fourth + " first";
    struct Row {
        int tier;
        RowSeen want;
    };
    // The held bow is tier 3. The tier below is surpassed and the one above waits on the level,
    // while later tiers are dimmed and name the tier just before them as the thing to forge first.
    const Row at_nine[] = {
        {2, {"Surpassed", "Done", false, 0.55f}},
        {3, {"Owned", "Owned", false, 1.0f}},
        {4, {"Requires level 10", "Forge", false, 1.0f}},
        {5, {first, "Forge", false, 0.55f}},
        {6, {"Forge the " + Items::display_name(Items::DAWNSTRING) + " first", "Forge", false, 0.55f}},
    };
    for (const Row& r : at_nine) {
        SCOPED_TRACE(r.tier);
        const RowSeen got = seen(rows[static_cast<size_t>(r.tier - 2)]);
        EXPECT_EQ(got.note, r.want.note);
        EXPECT_EQ(got.button, r.want.button);
        EXPECT_EQ(got.enabled, r.want.enabled);
        EXPECT_FLOAT_EQ(got.alpha, r.want.alpha);
    }
    const InventoryPanel::UpgradeRow& next = rows[2];
    EXPECT_EQ(next.amounts.at(Items::STONE)->get_text(), "20/27");
    EXPECT_EQ(next.amounts.at(Items::BONE)->get_text(), "9/9");
    // A material that is not part of the price gets no entry at all, rather than one reading 0/0.
    EXPECT_EQ(next.amounts.count(Items::WOOD), 0u);

    player->level = 10;
    // Setting the level directly announces nothing, so the inventory's signal is used to make the
    // rows refresh. With the level met, the note moves on to the next obstacle: 27 - 20 = 7 stone.
    player->inventory->slots_changed.emit();
    EXPECT_EQ(seen(next).note, "Needs 7 Stone");
    EXPECT_EQ(next.button->tooltip_text, "Needs 7 Stone");

    // These are totals, not additions: 9 bone and 27 stone are exactly the price, which is why the
    // pack reads all zeros after the forging.
    give(player, 0, 9, 27);
    EXPECT_EQ(seen(next).note, "Ready to forge");
    EXPECT_TRUE(seen(next).enabled);
    EXPECT_EQ(next.button->tooltip_text, "Forge the " + fourth);
    EXPECT_EQ(next.note->get_theme_color("font_color"), UiStyle::GOOD);

    // Emptied first, so a hammer sound found below can only come from this forging.
    recorded->mirrored.clear();
    next.button->pressed.emit();
    EXPECT_EQ(slot(0), (Inventory::Slot{Items::MOONWOOD_BOW, 1}));
    EXPECT_EQ(pack(player), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(panel->get_status()->get_text(), "Forged the " + fourth + ".");
    EXPECT_EQ(panel->get_status()->get_theme_color("font_color"), UiStyle::GOOD);
    EXPECT_EQ(float_texts(entities), std::vector<String>{"+ " + fourth});
    bool hammered = false;
    for (const auto& m : recorded->mirrored)
        if (m.kind == StringName("sfx") && m.args[0].to_string_name() == StringName("hammer"))
            hammered = true;
    EXPECT_TRUE(hammered);
    // Owning tier 4 shifts the rows without reopening: its own row turns to Owned and tier 3,
    // owned until now, becomes Done.
    EXPECT_EQ(seen(rows[2]).note, "Owned");
    EXPECT_EQ(seen(rows[1]).button, "Done");

    // A refusal that the rows did not foresee still shows its reason.
    EXPECT_EQ(panel->craft(rows[3].recipe), "Reach level 15 first");
    EXPECT_EQ(panel->get_status()->get_text(), "Reach level 15 first");
    EXPECT_EQ(panel->get_status()->get_theme_color("font_color"), UiStyle::DANGER);
}

TEST_F(InventoryPanelTest, WithoutACallingThereAreNoRows) {
    player->role = StringName();
    fill({});
    panel->open();
    EXPECT_TRUE(panel->get_rows().empty());
    EXPECT_TRUE(panel->get_no_calling()->is_visible());
    EXPECT_EQ(panel->get_no_calling()->get_text(), "Choose a calling to forge its weapon.");
    // The panel is closed and opened again around the change of calling, so the six rows are those
    // set up for the new calling on opening.
    panel->close();
    player->take_role(StringName("cleric"));
    panel->open();
    EXPECT_EQ(panel->get_rows().size(), 6u);
    EXPECT_FALSE(panel->get_no_calling()->is_visible());
}

TEST_F(InventoryPanelTest, AClientSendsItsMovesDropsAndForgesAndChangesNothing) {
    fill({{0, {Items::BOW, 1}}, {2, {Items::MUSHROOM, 5}}});
    give(player, 9, 6, 6);
    player->level = 3;
    // The switch comes after the pack, materials and level are set, so that the setup itself takes
    // effect locally and is not among the commands counted below.
    CommandingClient* client = become_client();
    panel->open();
    tick();
    const std::vector<Inventory::Slot> before = player->inventory->slots;
    click(2);
    click(4);
    click(0, MOUSE_BUTTON_RIGHT);
    // An empty string means no refusal, not a finished forging. The status stays at a pending
    // message because the result is not decided here.
    EXPECT_EQ(panel->craft(panel->get_rows()[0].recipe), "");
    EXPECT_EQ(panel->get_status()->get_text(), "Forging...");
    // Four actions give three commands: picking up slot 2 is local to the panel, and only the
    // click on slot 4 that completes the move is sent.
    ASSERT_EQ(client->sent.size(), 3u);
    EXPECT_EQ(client->sent[0].kind, "swap");
    EXPECT_EQ(client->sent[0].args, (Array{int64_t{2}, int64_t{4}}));
    EXPECT_EQ(client->sent[1].kind, "drop");
    EXPECT_EQ(client->sent[1].args, (Array{int64_t{0}}));
    EXPECT_EQ(client->sent[2].kind, "craft");
    EXPECT_EQ(client->sent[2].args, (Array{Variant(Items::YEW_LONGBOW)}));
    // The type is checked apart from the value, so an id sent as a plain string would fail here
    // even if it compared equal.
    EXPECT_EQ(client->sent[2].args[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(player->inventory->slots, before);
    EXPECT_EQ(pack(player), (std::vector<int>{9, 6, 6}));
}
