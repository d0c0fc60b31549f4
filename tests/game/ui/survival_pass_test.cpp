// The calling hall's survival pass on the real profile, kept in the test's own data folder, and its
// celebrations read from the overlay's children.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/box_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "game/fx/pass_fx.h"
#include "game/ui/ui_style.h"
#include "tests/game/ui/calling_screen_fixture.h"

namespace {

const StringName RANGER{"ranger"};

// Sets up the ranger's record directly and reads the hall back through its labels, pips and
// overlay.
class SurvivalPassTest : public CallingScreenTest {
protected:
    void SetUp() override {
        CallingScreenTest::SetUp();
        // Every purchase goes to the profile's file, as it does in play.
        profile->persistent = true;
    }
    // A page of twelve offers of the ranger at `cost`, the first `bought` of them already bought, after
    // `pages` pages turned, with `points` to spend.
    void arrange(int64_t pages, int bought, int64_t cost, int64_t points) {
        // A reference into the profile, so the lines below change the real record and not a copy.
        Profile::Record& record = profile->calling(RANGER);
        record.pages = pages;
        record.points = points;
        record.page.clear();
        for (const auto& [id, row] : Boons::DATA) {
            if (record.page.size() == Profile::PAGE_SIZE) break;
            // A boon with no calling suits everyone; one that belongs to another calling is passed
            // over. The page therefore holds the first suitable boons in the table's order.
            if (!row.calling.empty() && row.calling != RANGER) continue;
            // The size before the push is the index of the new offer, so with `bought` at 11 the
            // offers 0 to 10 are bought and offer 11 is left.
            record.page.push_back({id, cost, static_cast<int>(record.page.size()) < bought});
        }
        // Writing the fields tells nobody. The signal and the frame after it bring the hall up to
        // date before a test touches its buttons.
        profile->changed.emit();
        frame();
    }
    std::vector<String> banners() {
        std::vector<String> out;
        // The overlay also holds pieces that aren't labels, such as bursts and rings; the cast
        // passes over them. The texts keep the order of the children, which the two-line banners
        // rely on.
        for (Node* child : hall->get_fx()->get_children())
            if (auto* label = object_cast<Label>(child)) out.push_back(label->get_text());
        return out;
    }
    // Gold pips stand for the pages turned since the last prestige.
    int gold_pips() {
        int gold = 0;
        for (Node* pip : hall->get_pips()->get_children())
            if (object_cast<ColorRect>(pip)->get_color() == CallingScreen::PRESTIGE_GOLD) ++gold;
        return gold;
    }
};

}  // namespace

TEST_F(SurvivalPassTest, CountsAreSingularOnlyForOne) {
    EXPECT_EQ(CallingScreen::points_text(1), "1 POINT");
    EXPECT_EQ(CallingScreen::points_text(0), "0 POINTS");
    EXPECT_EQ(CallingScreen::points_text(12), "12 POINTS");
    EXPECT_EQ(CallingScreen::price_text(1), "1 PT");
    EXPECT_EQ(CallingScreen::price_text(3), "3 PTS");
    // Goes through the hall as well, to show that its label uses the same wording as the plain
    // function.
    arrange(0, 0, 3, 1);
    EXPECT_EQ(hall->get_points_label()->get_text(), "1 POINT");
}

TEST_F(SurvivalPassTest, TooFewPointsRefuseWithTheShortfallAndChangeNothing) {
    arrange(0, 0, 3, 1);
    std::vector<Button*> offers = hall->offer_buttons();
    ASSERT_EQ(offers.size(), 12u);
    // Emits the signal directly instead of clicking, so the refusal must come from the purchase
    // itself and not from a disabled button.
    offers[0]->pressed.emit();
    frame();
    const String& detail = hall->get_detail()->get_text();
    // The shortfall is the price less what is held: 3 - 1 = 2.
    EXPECT_NE(detail.find("Needs 2 more points"), String::npos) << detail;
    EXPECT_EQ(profile->points(RANGER), 1);
    EXPECT_FALSE(profile->page(RANGER)[0].bought);
    EXPECT_TRUE(profile->calling(RANGER).stash.empty());
    EXPECT_EQ(hall->get_flourish()->get_text(), "");
    EXPECT_TRUE(banners().empty());
}

TEST_F(SurvivalPassTest, APurchaseFlashesItsOfferAndNamesTheBoon) {
    arrange(0, 0, 2, 5);
    // Kept by value before the purchase, so the expected text doesn't depend on what the page
    // holds afterwards.
    StringName boon = profile->page(RANGER)[3].boon;
    hall->offer_buttons()[3]->pressed.emit();
    // The flourish must be there as soon as the signal returns; the points label is read after a
    // frame, when 5 - 2 = 3 are left.
    EXPECT_EQ(hall->get_flourish()->get_text(), Boons::title(boon) + " added to the stash");
    frame();
    EXPECT_EQ(hall->get_points_label()->get_text(), "3 POINTS");
    // The button is asked for again after the frame, as the hall may have set up its offers anew.
    Button* bought = hall->offer_buttons()[3];
    EXPECT_TRUE(bought->is_disabled());
    EXPECT_GT(bought->get_scale().x, 1.0f) << "the bought offer swells first";
    EXPECT_FLOAT_EQ(hall->offer_buttons()[2]->get_scale().x, 1.0f);
    // The burst and the ring of the purchase, no banner.
    EXPECT_EQ(hall->get_fx()->get_child_count(), 2);
    EXPECT_EQ(profile->calling(RANGER).stash.size(), 1u);
}

TEST_F(SurvivalPassTest, TheTwelfthPurchaseTurnsThePageOrRaisesThePrestige) {
    struct Row {
        int64_t pages;  // turned before the purchase
        const char* flourish;
        const char* heading;
        std::vector<String> banners;
        int gold_pips;
    };
    // Five pages make a prestige. After the purchase, pages turned divided by 5 is the prestige,
    // and the remainder gives the gold pips and, plus one, the page. From 8 the count goes to 9:
    // prestige 1, page 5, four pips. From 24 it goes to 25: prestige 5, page 1, none. Prestiges 5
    // and 10 also get the two-part tier banner.
    const Row rows[] = {
        {0, "Next page: 2", "Prestige 0  /  Page 2 of 5", {"PAGE COMPLETE"}, 1},
        {3, "Next page: 5", "Prestige 0  /  Page 5 of 5", {"PAGE COMPLETE"}, 4},
        {4, "PRESTIGE 1", "Prestige 1  /  Page 1 of 5", {"PRESTIGE 1"}, 0},
        {8, "Next page: 5", "Prestige 1  /  Page 5 of 5", {"PAGE COMPLETE"}, 4},
        {24, "PRESTIGE 5", "Prestige 5  /  Page 1 of 5", {"PRESTIGE TIER", "5"}, 0},
        {49, "PRESTIGE 10", "Prestige 10  /  Page 1 of 5", {"PRESTIGE TIER", "10"}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flourish);
        // The last row's show is cleared away, so only this row's pieces are read.
        for (Node* piece : hall->get_fx()->get_children()) piece->queue_free();
        // Queued nodes stay in the tree until a frame has run, so the overlay can't be checked for
        // emptiness before it.
        frame();
        ASSERT_EQ(hall->get_fx()->get_child_count(), 0);
        // Eleven offers are bought, and the one point left pays for the twelfth, so a single press
        // completes the page.
        arrange(r.pages, 11, 1, 1);
        // A copy, since the purchase deals a new page into the profile and a reference would then
        // compare that page with itself.
        std::vector<Profile::Offer> before = profile->page(RANGER);
        hall->offer_buttons()[11]->pressed.emit();
        EXPECT_EQ(hall->get_flourish()->get_text(), r.flourish);
        // Read before the next frame, so the banners must be put up during the press.
        EXPECT_EQ(banners(), r.banners);
        frame();
        EXPECT_EQ(hall->get_page_heading()->get_text(), r.heading);
        EXPECT_EQ(gold_pips(), r.gold_pips);
        EXPECT_EQ(profile->calling(RANGER).pages, r.pages + 1);
        // A new page of twelve, dealing itself in from nothing.
        const std::vector<Profile::Offer>& after = profile->page(RANGER);
        ASSERT_EQ(after.size(), 12u);
        EXPECT_NE(after, before);
        std::vector<Button*> offers = hall->offer_buttons();
        ASSERT_EQ(offers.size(), 12u);
        for (Button* offer : offers) {
            EXPECT_FALSE(offer->is_disabled());
            EXPECT_FLOAT_EQ(offer->get_modulate().a, 0.0f);
        }
        // The last offer lands 0.25 + 0.06 × 11 + 0.35 s after the purchase.
        for (int i = 0; i < 80; ++i) frame();
        // That sum is 1.26 s. At sixty frames a second, 80 frames last about 1.33 s, so a slower
        // deal or more delay per offer needs a longer wait here.
        EXPECT_FLOAT_EQ(offers[0]->get_modulate().a, 1.0f);
        EXPECT_FLOAT_EQ(offers[11]->get_scale().x, 1.0f);
    }
}

TEST_F(SurvivalPassTest, TheDifficultyChosenOnOneTabShowsOnEveryTab) {
    // The choice is kept in the profile, not in a calling's record, and so must look the same
    // whichever tab is open.
    hall->get_difficulty_buttons()[2]->pressed.emit();
    frame();
    EXPECT_EQ(profile->difficulty, 2);
    for (const char* id : {"engineer", "cleric", "ranger"}) {
        SCOPED_TRACE(id);
        hall->get_tab(StringName(id))->pressed.emit();
        frame();
        const auto& buttons = hall->get_difficulty_buttons();
        // The chosen button has its own tint and the other two are dimmed to the same grey, so
        // each tab is checked for both.
        EXPECT_EQ(buttons[2]->get_modulate(), CallingScreen::DIFFICULTY_TINTS[2]);
        EXPECT_EQ(buttons[0]->get_modulate(), Color(0.6f, 0.6f, 0.6f));
        EXPECT_EQ(buttons[1]->get_modulate(), Color(0.6f, 0.6f, 0.6f));
        EXPECT_EQ(hall->get_difficulty_note()->get_text(),
                  "Next expedition: The woods want you gone. 2x survival points.");
    }
    const auto& buttons = hall->get_difficulty_buttons();
    // Joined into one string, the three texts are checked for their order as well as their
    // wording.
    EXPECT_EQ(buttons[0]->get_text() + " " + buttons[1]->get_text() + " " + buttons[2]->get_text(),
              "DISTURBED CORRUPTED FORSAKEN");
}
