/*
 * Drives the hotbar and single slot views with a real player, pack and scene tree, and checks what
 * a view shows and which signals it sends. A test writes the pack and the selection directly, then
 * emits the inventory's signal, on which the hotbar redraws at once; the result is read back from
 * the views' frames, labels and icons. Clicks and keys go in through the tree, so position and
 * focus take part, and a tick has to pass after a view is added or moved before input is aimed at
 * it.
 */
#include "game/ui/slot_view.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/input/input_map.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "engine/ui/texture_rect.h"
#include "game/items/items.h"
#include "game/ui/hotbar.h"
#include "game/ui/ui_style.h"
#include "tests/game/actors/player_fixture.h"

namespace {

// A ranger with an emptied pack on a real tree, and the hotbar bound to it at the top left of the screen.
class HotbarTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        player = spawn();
        player->take_role(StringName("ranger"));
        tick();
        hotbar = new Hotbar();
        tree.get_root()->add_child(hotbar);
        hotbar->bind(player);
        tick();
    }
    // The pack's slots exactly as given, the rest empty.
    void fill(std::initializer_list<std::pair<int, Inventory::Slot>> slots, int64_t selected) {
        // Clears the whole pack first, so nothing from an earlier row of a table is left in a slot
        // the new row doesn't name.
        for (Inventory::Slot& s : player->inventory->slots) s = Inventory::Slot();
        for (const auto& [index, slot] : slots) player->inventory->slots[static_cast<size_t>(index)] = slot;
        player->selected_slot = selected;
        // The slots were written behind the inventory's back, so the signal has to be sent by
        // hand. It comes last because the redraw reads the selected slot too.
        player->inventory->slots_changed.emit();
    }
    // Tells lit from idle by the opacity of the fill: above 0.5 is idle. The indices come out in
    // rising order, and expected lists must be written the same way.
    std::vector<int> lit() const {
        std::vector<int> found;
        for (int i = 0; i < Inventory::HOTBAR; ++i) {
            const SlotView* view = hotbar->get_view(i);
            if (view->get_state_frame()->bg_color.a > 0.5f) continue;  // the idle fill is the darker one
            found.push_back(i);
        }
        return found;
    }
    // Press and release are pushed with no tick between or after them, so whatever a test expects
    // of the click must happen while the events are handled.
    void right_click(Control* c) {
        const Vector2 at = c->get_global_rect().get_center();
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_RIGHT, true, at));
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_RIGHT, false, at));
    }

    Player* player = nullptr;
    Hotbar* hotbar = nullptr;
};

// The views themselves, shown through the hotbar's refresh or standing alone.
class SlotViewTest : public HotbarTest {};

}  // namespace

TEST_F(HotbarTest, LightsTheToolInHandAndTheSelectedFood) {
    const Inventory::Slot bow{Items::BOW, 1};
    const Inventory::Slot longbow{Items::YEW_LONGBOW, 1};
    const Inventory::Slot mushrooms{Items::MUSHROOM, 3};
    const Inventory::Slot candle{Items::CANDLE, 1};
    struct Row {
        const char* what;
        // An initializer_list doesn't own its elements. Written in braces inside the table they
        // live as long as the table, but a Row built in a helper and returned would point at dead
        // ones.
        std::initializer_list<std::pair<int, Inventory::Slot>> slots;
        int64_t selected;
        std::vector<int> lit;
    };
    // Two slots can be lit at once: the weapon in hand and a selected food. In the third row the
    // candle at 1 is chosen but is no equipment, so the longbow at 5 is taken over the bow at 3,
    // and the candle stays dark. In the fourth the longbow at 8 still outranks the bow at 1, so
    // neither is lit.
    const Row rows[] = {
        {"a mushroom chosen beside the weapon in hand", {{0, bow}, {2, mushrooms}}, 2, {0, 2}},
        {"the bow chosen", {{0, bow}, {2, mushrooms}}, 0, {0}},
        {"no equipment chosen: the best weapon in the first six",
         {{1, candle}, {3, bow}, {5, longbow}},
         1,
         {5}},
        {"the best weapon beyond the sixth slot lights nothing", {{1, bow}, {8, longbow}}, 0, {}},
        {"an empty choice holds bare hands", {}, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        fill(r.slots, r.selected);
        EXPECT_EQ(lit(), r.lit);
    }
}

TEST_F(HotbarTest, ClickingASlotUsesIt) {
    fill({{0, {Items::BOW, 1}}, {1, {Items::WOOD_SWORD, 1}}, {2, {Items::MUSHROOM, 2}}}, 0);
    // Lowered so that eating shows: one mushroom takes the health from 40 to 90.
    player->health = 40;
    hotbar->set_position(Vector2(20, 20));
    tick();
    auto click = [&](int slot) {
        // The centre is read anew for each click, as the hotbar has been moved and a chosen view
        // changes its scale.
        const Vector2 at = hotbar->get_view(slot)->get_global_rect().get_center();
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, at));
        tree.push_input(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, at));
        tick();
    };
    click(1);
    EXPECT_EQ(player->selected_slot, 1) << "equipment is taken in hand";
    EXPECT_EQ(lit(), std::vector<int>{1});
    // Read one tick after the click, while the view is still enlarged; more ticks before this line
    // could let the pulse run out.
    EXPECT_GT(hotbar->get_view(1)->get_scale().x, 1.0f) << "the newly chosen slot pulses";
    click(2);
    EXPECT_EQ(player->health, 90) << "food is eaten";
    EXPECT_EQ(player->inventory->count_at(2), 1);
    // One of two mushrooms is left, and a count of one is shown as no text at all.
    EXPECT_EQ(hotbar->get_view(2)->get_count_label()->get_text(), "");
}

TEST_F(SlotViewTest, AViewShowsItsCountTierAndEmptiness) {
    // One pack holds the cases side by side: a tool in hand, a tool without a tier, a single item
    // and a stack of two. Slot 4 is left out and so stays empty.
    fill({{0, {Items::BOW, 1}},
          {1, {Items::WOOD_AXE, 1}},
          {2, {Items::MUSHROOM, 1}},
          {3, {Items::MUSHROOM, 2}}},
         2);
    const Color first_tier = Items::TIER_COLORS[0];
    SlotView* bow = hotbar->get_view(0);
    SlotView* axe = hotbar->get_view(1);
    SlotView* one = hotbar->get_view(2);
    SlotView* two = hotbar->get_view(3);
    SlotView* empty = hotbar->get_view(4);
    EXPECT_EQ(one->get_count_label()->get_text(), "");
    EXPECT_EQ(two->get_count_label()->get_text(), "2");
    // Key labels count from one, so slot 0 reads "1".
    EXPECT_EQ(bow->get_key_label()->get_text(), "1");
    // The bow is in hand and lit; the tierless axe stays idle: both wear the first tier's colour.
    EXPECT_EQ(bow->get_state_frame()->border_color.with_alpha(1.0f), first_tier);
    EXPECT_EQ(bow->get_state_frame()->border_width[SIDE_TOP], 2);
    EXPECT_EQ(axe->get_state_frame()->border_color, first_tier);
    EXPECT_EQ(axe->get_state_frame()->border_width[SIDE_TOP], 2);
    // The selected mushroom is lit in the accent colour.
    EXPECT_EQ(one->get_state_frame()->border_color, UiStyle::ACCENT.with_alpha(0.95f));
    EXPECT_EQ(empty->tooltip_text, "Empty slot");
    EXPECT_EQ(two->tooltip_text, Items::display_name(Items::MUSHROOM));
    // An empty slot keeps a frame, but a thinner and fainter one: width 1 where a filled slot has
    // 2.
    EXPECT_EQ(empty->get_state_frame()->border_width[SIDE_TOP], 1);
    EXPECT_EQ(empty->get_state_frame()->border_color, UiStyle::TEXT.with_alpha(0.16f));
    EXPECT_EQ(empty->get_icon()->get_texture(), nullptr);
    EXPECT_NE(bow->get_icon()->get_texture(), nullptr);
}

TEST_F(SlotViewTest, ARightClickDropsOnlyFromAViewThatTakesFocus) {
    hotbar->set_position(Vector2(20, 20));
    // Stands alone outside the hotbar; 7 is the index it was made with and the one its signals
    // must carry.
    auto* pack_view = new SlotView(7);
    pack_view->set_focus_mode(Control::FOCUS_ALL);
    // Far enough below the hotbar that a click on one view can't land on the other. Both report to
    // the same list, so a drop from the wrong view would show up in it.
    pack_view->set_position(Vector2(20, 200));
    tree.get_root()->add_child(pack_view);
    tick();
    std::vector<int64_t> drops;
    hotbar->get_view(0)->drop_requested.connect([&](int64_t i) { drops.push_back(i); });
    pack_view->drop_requested.connect([&](int64_t i) { drops.push_back(i); });
    right_click(hotbar->get_view(0));
    EXPECT_TRUE(drops.empty()) << "a hotbar view never drops";
    right_click(pack_view);
    EXPECT_EQ(drops, std::vector<int64_t>{7});
}

TEST_F(SlotViewTest, TheAcceptActionPressesAFocusedViewButNotOnARepeat) {
    // Without these actions in the input map the Enter key would mean nothing to the view.
    InputMap::add_standard_ui_actions();
    auto* view = new SlotView(3);
    view->set_focus_mode(Control::FOCUS_ALL);
    tree.get_root()->add_child(view);
    tick();
    // Key events go to the control that has focus, so this must come before the keys are pushed.
    view->grab_focus();
    EXPECT_EQ(view->get_shown_frame()->border_color, SlotView::FOCUS_BORDER);
    std::vector<int64_t> presses;
    view->pressed.connect([&](int64_t i) { presses.push_back(i); });
    tree.push_input(InputEventKey::make(KEY_ENTER, true));
    tree.push_input(InputEventKey::make(KEY_ENTER, false));
    // A key held down arrives as further presses marked as echoes. The key was released before
    // this one, so the mark alone is what keeps it from counting as a second press.
    auto repeat = InputEventKey::make(KEY_ENTER, true);
    repeat->echo = true;
    tree.push_input(repeat);
    EXPECT_EQ(presses, std::vector<int64_t>{3});
    view->release_focus();
    // Focus lends the view another frame to show; once it is gone, the shown frame is the state
    // frame itself again.
    EXPECT_EQ(view->get_shown_frame(), view->get_state_frame());
}
