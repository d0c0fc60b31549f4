/*
 * Binds a BuildBar to a Builder and to the player's pack and checks the prices, card frames, hint
 * and status line it shows. Tests act on the builder or the pack and read the bar, in places
 * without a tick, because opening, selecting and a refused placement show at once. A building put
 * up by someone else is the exception: the bar finds it by looking for itself at intervals.
 */
#include "game/ui/build_bar.h"

#include <gtest/gtest.h>

#include "engine/input/input_event_mouse_button.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/building/blueprint.h"
#include "game/ui/ui_style.h"
#include "tests/game/building/builder_fixture.h"

namespace {

// Build mode's world with the bar bound to it and to the player's pack, docked at the bottom of the screen.
class BuildBarTest : public BuilderFixture {
protected:
    void SetUp() override {
        BuilderFixture::SetUp();
        bar = new BuildBar();
        tree.get_root()->add_child(bar);
        bar->bind(builder, player->inventory.get());
        bar->set_position(Vector2(10, 560));
        tick();
    }
    static const Blueprint* blueprint(const StringName& id) { return Blueprint::find(id); }
    // The border width of a card's look, the same in every state: 2 for the chosen card, 1 for the rest.
    static int border(Button* card) {
        int width = -1;
        for (const char* state : {"normal", "hover", "pressed", "disabled"}) {
            const auto box = std::static_pointer_cast<StyleBoxFlat>(card->get_theme_stylebox(state));
            // The first state has nothing to match, as width is still -1. A later difference
            // returns -1, which equals neither of the widths the tests expect, so a frame that
            // changes on hover fails too. The top side alone is read.
            if (width >= 0 && box->border_width[SIDE_TOP] != width) return -1;
            width = box->border_width[SIDE_TOP];
        }
        return width;
    }
    Color colour(Label* label) const { return label->get_theme_color("font_color"); }
    void run(double seconds) {
        // The small allowance keeps rounding in the summed steps from adding a tick.
        for (double t = 0.0; t < seconds - 1e-9; t += SceneTree::PHYSICS_STEP) tick();
    }

    BuildBar* bar = nullptr;
};

}  // namespace

TEST_F(BuildBarTest, PricesAreThePlayersOwnAndShowWhatIsShort) {
    // The numbers are wood, bone and stone. A fence costs 4 wood and 2 bone here, so 3 wood is
    // short and 2 bone is just enough.
    give(player, 3, 2, 0);
    const Blueprint* fence = blueprint(Blueprint::FENCE);
    EXPECT_EQ(bar->get_amount(fence, Items::WOOD)->get_text(), "4");
    EXPECT_EQ(colour(bar->get_amount(fence, Items::WOOD)), UiStyle::DANGER);
    EXPECT_EQ(bar->get_amount(fence, Items::BONE)->get_text(), "2");
    EXPECT_EQ(colour(bar->get_amount(fence, Items::BONE)), UiStyle::TEXT);
    // A material the blueprint does not ask for has no label, so the getter gives null and its
    // result needs a check before use.
    EXPECT_EQ(bar->get_amount(fence, Items::STONE), nullptr);
    // One short material is enough to tint the whole card.
    EXPECT_EQ(bar->get_card(fence)->get_modulate(), BuildBar::SHORT_TINT);

    player->take_role(StringName("engineer"));
    give(player, 3, 2, 0);
    // The price depends on the player's role: an engineer pays 3 wood where the ranger-less player
    // above paid 4, so the same gift now covers it.
    EXPECT_EQ(bar->get_amount(fence, Items::WOOD)->get_text(), "3");
    EXPECT_EQ(colour(bar->get_amount(fence, Items::WOOD)), UiStyle::TEXT);
    EXPECT_EQ(bar->get_card(fence)->get_modulate(), Color(1, 1, 1, 1));
    // The tool costs nothing and says what it gives back instead.
    EXPECT_EQ(bar->get_amount(blueprint(Blueprint::DISMANTLE), Items::WOOD), nullptr);
}

TEST_F(BuildBarTest, OpensWithItsSlideAndHidesAtOnce) {
    EXPECT_FALSE(bar->is_visible());
    EXPECT_EQ(bar->get_modulate().a, 0.0f);
    stock(player);
    point_at(Vector2(96, 32));
    builder->open();
    EXPECT_TRUE(bar->is_visible());
    // Read straight after open() with no tick between, so the bar is seen at the very start of its
    // slide.
    EXPECT_FLOAT_EQ(bar->get_scale().x, BuildBar::OPENING_SCALE);
    run(0.3);
    EXPECT_FLOAT_EQ(bar->get_modulate().a, 1.0f);
    EXPECT_FLOAT_EQ(bar->get_scale().x, 1.0f);
    EXPECT_EQ(bar->get_status_line()->get_text(), blueprint(Blueprint::FENCE)->summary);
    // Closing has no slide: the bar is hidden as soon as close() returns.
    builder->close();
    EXPECT_FALSE(bar->is_visible());
}

TEST_F(BuildBarTest, AStandingNightWatchLeavesTheOfferAndTheToolMovesUp) {
    stock(player);
    open_with(Blueprint::NIGHT_WATCH, Vector2(60, 0));
    // The keys number the cards on offer, so the tool is 6 behind five buildings and becomes 5
    // once the night watch leaves.
    EXPECT_EQ(bar->get_card_key(blueprint(Blueprint::DISMANTLE)), "6");
    ASSERT_EQ(builder->selected, blueprint(Blueprint::NIGHT_WATCH));
    // One stands, put there by somebody else: nothing tells the bar but its own look every 0.2 s.
    stand(Blueprint::NIGHT_WATCH, Vector2(-120, 0));
    run(0.2);
    EXPECT_FALSE(bar->get_card(blueprint(Blueprint::NIGHT_WATCH))->is_visible());
    EXPECT_EQ(bar->get_card_key(blueprint(Blueprint::DISMANTLE)), "5");
    // The card that left was the chosen one, so the choice is dropped with it and the status line
    // goes empty.
    EXPECT_EQ(builder->selected, nullptr);
    EXPECT_EQ(bar->get_status_line()->get_text(), "");
    for (const Blueprint* b : Blueprint::catalog()) {
        SCOPED_TRACE(b->id.str());
        EXPECT_EQ(border(bar->get_card(b)), 1) << "no card is chosen";
    }
}

TEST_F(BuildBarTest, TheStatusLineAndTheHintFollowTheToolAndItsRefusals) {
    EXPECT_EQ(bar->get_hint_line()->get_text(), BuildBar::HINT_BUILD);
    open_with(Blueprint::DISMANTLE, Vector2(100, 100));
    EXPECT_EQ(bar->get_hint_line()->get_text(), BuildBar::HINT_TOOL);
    EXPECT_EQ(bar->get_status_line()->get_text(), "Point at something you built");
    EXPECT_EQ(colour(bar->get_status_line()), UiStyle::DANGER);
    // With a fence standing under the pointer the tool has something to take down, so the refusal
    // gives way to the tool's summary and the danger colour goes.
    stand(Blueprint::FENCE, Vector2(64, 0));
    point_at(Vector2(64, 0));
    tick();
    EXPECT_EQ(bar->get_status_line()->get_text(), blueprint(Blueprint::DISMANTLE)->summary);
    EXPECT_EQ(colour(bar->get_status_line()), UiStyle::TEXT);

    give(player, 0, 0, 0);
    builder->select(blueprint(Blueprint::TRAP));
    EXPECT_EQ(bar->get_hint_line()->get_text(), BuildBar::HINT_BUILD);
    run(0.5);
    point_at(Vector2(-64, 64));
    tick();
    // The refusal reaches the bar inside place(). Text, colour and scale are read with no tick
    // between, while the pulse is still above full size.
    builder->place();
    EXPECT_EQ(bar->get_status_line()->get_text(), "Needs 2 Stone");
    EXPECT_EQ(colour(bar->get_status_line()), UiStyle::DANGER);
    EXPECT_GT(bar->get_status_line()->get_scale().x, 1.0f) << "a refusal pulses";
}

TEST_F(BuildBarTest, AClickedCardChoosesItsBlueprintEvenUnpaid) {
    give(player, 0, 0, 0);
    builder->open();
    // The card's rectangle changes while the bar slides open, so its centre is taken after the
    // slide is over.
    run(0.3);
    Button* caltrops = bar->get_card(blueprint(Blueprint::SPIKES));
    const Vector2 at = caltrops->get_global_rect().get_center();
    push(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, true, at));
    push(InputEventMouseButton::make(MOUSE_BUTTON_LEFT, false, at));
    tick();
    EXPECT_EQ(builder->selected, blueprint(Blueprint::SPIKES));
    EXPECT_TRUE(built().empty()) << "the click chose; it built nothing";
    EXPECT_FALSE(caltrops->has_focus());
    EXPECT_EQ(border(caltrops), 2) << "the chosen card is framed";
}
