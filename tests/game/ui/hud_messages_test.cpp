/*
 * Plays the HUD's passing messages in a live world: the chapter card, the toast, and the notices
 * that signals of the player, fire, weather, Entity and clock bring up. Most tests set the fields
 * behind the expected text, emit the signal themselves and read the toast's label. Toasts asked
 * for under the card are held back, so tests of the text begin with start_past_the_card(). Table
 * rows run in order against one world, so what a row sets can stay in force for later ones.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "game/building/night_watch.h"
#include "game/items/player_class.h"
#include "game/network/session.h"
#include "game/ui/fire_gauge.h"
#include "game/world/profile_tracker.h"
#include "game/world/weather.h"
#include "tests/game/ui/hud_fixture.h"

namespace {

// Works on its own copy, so the caller's string is untouched. The cast to unsigned char is needed
// because std::toupper is undefined for a negative char other than EOF.
String upper(String text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The toast of the skill that opens in `slot` for `calling`.
String new_skill_toast(const char* calling, int slot) {
    // The lookup's result is dereferenced at once, so `calling` and `slot` must lead to a skill
    // that SKILL_INFO holds.
    const StringName skill = PlayerClass::skill(StringName(calling), slot);
    return "NEW SKILL: " + upper(PlayerClass::SKILL_INFO.find(skill)->name) + "\nPress " +
           PlayerClass::SLOT_KEYS[static_cast<size_t>(slot)] + " to use it.";
}

}  // namespace

TEST_F(ChapterCardTest, StandsItsTimeAndShowsOncePerHud) {
    ASSERT_NE(start_playing(), nullptr);
    Hud* h = hud();
    Control* card = h->get_chapter_card();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->get_size().x, 600.0f);
    EXPECT_FLOAT_EQ(card->get_position().y, 160.0f);
    const uint64_t deadline = h->get_chapter_deadline();
    FireGauge* gauge = h->fire_gauge.get();
    ASSERT_NE(gauge, nullptr);
    // A negative `scale` leaves the scale unchecked: at 1.6 s the card is opaque but its scale is
    // still settling.
    struct Row {
        double at;  // seconds after the card began
        float alpha;
        float scale;
    };
    // Waits 0.6 s, fades in over 1.0 s while its scale settles over 2.0 s, holds from 2.6 s, fades from
    // 4.2 s and is gone at 5.6 s.
    const Row rows[] = {{0.5, 0.0f, 1.06f}, {1.6, 1.0f, -1.0f}, {2.6, 1.0f, 1.0f},
                        {4.2, 1.0f, 1.0f},  {4.9, 0.5f, 1.0f},  {5.65, 0.0f, 1.0f}};
    double now = 0.0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.at);
        // Rows give times since the card began but clocked() takes a duration, so the second row
        // runs 1.6 - 0.5 = 1.1 s. Rows must stay in rising order.
        clocked(r.at - now);
        now = r.at;
        // The fade out runs from 4.2 s to 5.6 s, so 4.9 s is its middle and expects 0.5.
        EXPECT_NEAR(card->get_modulate().a, r.alpha, 0.05);
        // The fire's gauge, which stands where the card's lines are at the start, gives way to it.
        EXPECT_NEAR(gauge->get_modulate().a, 1.0f - r.alpha, 0.05);
        if (r.scale > 0) {
            EXPECT_NEAR(card->get_scale().x, r.scale, 0.005);
        }
        // The repeat comes while the card is still in its 0.6 s wait, so a restart would put the
        // later rows off by half a second.
        if (r.at == 0.5) world()->get_node("HUD")->call("show_chapter");
    }
    EXPECT_EQ(h->get_chapter_card(), card);
    EXPECT_EQ(h->get_chapter_deadline(), deadline) << "a second call does nothing";
    int cards = 0;
    // Counts the children by name, as get_chapter_card() returns one pointer and could not show a
    // second card beside it.
    for (Node* child : h->get_children()) cards += child->get_name() == StringName("ChapterCard") ? 1 : 0;
    EXPECT_EQ(cards, 1);
}

TEST_F(ToastTest, AskedDuringTheCardWaitsForItsDeadlineInOrder) {
    ASSERT_NE(start_playing(), nullptr);
    Hud* h = hud();
    ASSERT_NE(h->get_toast(), nullptr);
    EXPECT_EQ(h->get_toast()->get_process_mode(), Node::PROCESS_MODE_ALWAYS);
    clocked(1.0);
    h->show_toast("FIRST", "one");
    clocked(0.5);
    h->show_toast("SECOND");
    clocked(0.5);
    h->show_toast("THIRD", "three");
    // The slow motion of a wave's last kill does not stretch the hold-back.
    tree.set_time_scale(0.25);
    // The waits now add up to 4.75 s, and to 4.85 s after the next one, so the deadline has to
    // fall between. Counted in slowed time, these 2.75 s would be worth only about 0.69 s.
    clocked(2.75);
    EXPECT_EQ(shown_toast(), "");
    clocked(0.1);
    EXPECT_EQ(shown_toast(), "THIRD\nthree") << "all fired at the deadline, the last one stays";
    tree.set_time_scale(1.0);
}

TEST_F(ToastTest, ReplacesTheShownOneAndStandsItsFullTime) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    h->show_toast("FIRST", "one");
    EXPECT_NEAR(h->get_toast()->get_scale().x, 1.3, 1e-6);
    clocked(1.0);
    EXPECT_EQ(shown_toast(), "FIRST\none");
    h->show_toast("SECOND", "");
    EXPECT_EQ(h->get_toast()->get_text(), "SECOND") << "an empty subtitle leaves one line";
    clocked(0.6);
    EXPECT_FLOAT_EQ(h->get_toast()->get_modulate().a, 1.0f);
    EXPECT_NEAR(h->get_toast()->get_scale().x, 1.0, 1e-3);
    // This is 3.9 s after the second call and 4.9 s after the first. On the first toast's timing
    // the label would be gone by now, so half alpha shows that the second call counts.
    clocked(2.8 + 0.5);
    EXPECT_NEAR(h->get_toast()->get_modulate().a, 0.5, 0.05);
    clocked(0.55);
    EXPECT_EQ(shown_toast(), "");
}

TEST_F(ToastTest, NoticesOfTheRun) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    Player* p = player();
    // Setting `playing` makes the run count as co-op. The rows that set it clear it again, as
    // later solo rows expect no line about candles.
    Session* session = Services::session(&tree);
    const String candles = "Companions can light 4 candles at your cross to bring you back.";
    const String marker = "NOTHING NEW";
    struct Row {
        const char* name;
        std::function<void()> act;
        String shown;  // the marker when no notice comes
    };
    const Row rows[] = {
        {"an Entity death solo",
         [&] {
             p->killed_by = StringName("entity");
             p->died.emit();
         },
         "THE ENTITY TOOK YOU\nYou strayed too far from the fire."},
        {"an Entity death in a co-op run",
         [&] {
             // The cause of death is still "entity" from the row before; the other co-op row
             // likewise relies on "bite".
             session->playing = true;
             p->died.emit();
             session->playing = false;
         },
         "THE ENTITY TOOK YOU\n" + candles},
        {"another death solo", [&] {
             p->killed_by = StringName("bite");
             p->died.emit();
         },
         "YOU HAVE FALLEN"},
        {"another death in a co-op run",
         [&] {
             session->playing = true;
             p->died.emit();
             session->playing = false;
         },
         "YOU HAVE FALLEN\n" + candles},
        {"a revival", [&] { p->revived.emit(); }, "YOU RISE AGAIN\nYour companions lit the candles."},
        {"the fire goes out", [&] { fire()->extinguished.emit(); },
         "THE FIRE IS OUT\nFeed it wood. If a Nightmare finds it dark, the Entity will come for you."},
        {"the fire catches", [&] { fire()->relit.emit(); }, "THE FIRE CATCHES\nThe light holds, for now."},
        {"rain starts", [&] { world()->get_node_as<Weather>("Weather")->rain_changed.emit(true); },
         "IT BEGINS TO RAIN\nThe rain is drowning the fire. Keep feeding it."},
        {"rain ends", [&] { world()->get_node_as<Weather>("Weather")->rain_changed.emit(false); }, marker},
        {"a gust", [&] { world()->get_node_as<Weather>("Weather")->gust_struck.emit(); },
         "A GUST TEARS THROUGH THE CAMP\nThe wind took half the fire."},
        {"the Entity spares", [&] { entity()->spared.emit(); },
         "IT LETS YOU GO\nThis time. Next Nightmare, be by the fire."},
        {"a night without a watch",
         [&] {
             clock()->night = 7;
             clock()->nightmare_tonight = false;
             clock()->night_began.emit(7);
         },
         "THE NIGHT BEGINS AGAIN\nThe dawn broke apart, and the dark closed in again."},
        {"a Nightmare night without a watch",
         [&] {
             // Raised only for this emit, since the watch rows below expect the subtitle of an
             // ordinary night.
             clock()->nightmare_tonight = true;
             clock()->night_began.emit(7);
             clock()->nightmare_tonight = false;
         },
         "THE NIGHT BEGINS AGAIN\nThe dawn broke apart. The Nightmare rises."},
        {"a night with a watch",
         [&] {
             // The watch stays for the rows that follow, so the rows without one have to come
             // first. With it the title counts the nights left.
             EXPECT_TRUE(NightWatch::raise(world()->get_node("Entities")));
             clock()->night_began.emit(7);
         },
         "23 NIGHTS REMAIN\nThe dawn broke apart, and the dark closed in again."},
        {"the last night with a watch",
         [&] {
             clock()->night = Survival::NIGHTS;
             clock()->night_began.emit(Survival::NIGHTS);
         },
         "1 NIGHT REMAINS\nThe last night. Hold on."},
        {"the fire goes out after the winning dawn",
         [&] {
             // The clock stays in this state for the last row too: going out is now silent, while
             // catching still brings its notice.
             clock()->set_aubrel(true);
             fire()->extinguished.emit();
         },
         marker},
        {"the fire catches after the winning dawn", [&] { fire()->relit.emit(); },
         "THE FIRE CATCHES\nThe light holds, for now."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        h->show_toast(marker);
        r.act();
        // No frame runs between the action and this check, so the notice has to be set while the
        // signal is being handled.
        EXPECT_EQ(h->get_toast()->get_text(), r.shown);
    }
}

TEST_F(ToastTest, EntityNoticeOncePerRealmChange) {
    ASSERT_NE(start_past_the_card(), nullptr);
    Hud* h = hud();
    TheEntity* e = entity();
    const String marker = "NOTHING NEW";
    const String watching = "THE ENTITY IS WATCHING\nReturn to the campfire. ";
    struct Row {
        bool out;
        int64_t seen;  // Nightmares the Entity has seen: at most 1 keeps it merciful while the fire burns
        String shown;
    };
    const Row rows[] = {
        {false, 1, watching + "This time it only hunts. Next time it kills."},
        {false, 3, watching + "It cannot follow you into the light."},
        {true, 1, "NOTHING HOLDS IT BACK\nThe fire is out, and the Entity is coming. Feed it wood, now."},
        {true, 3, "NOTHING HOLDS IT BACK\nThe fire is out, and the Entity is coming. Feed it wood, now."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        // Entering the Nightmare anew allows one more notice; the return to the forest at the end
        // of the row makes the next entry a real change.
        realms()->set_realm(DimensionManager::NIGHTMARE);
        fire()->out = r.out;
        e->nightmares_seen = r.seen;
        h->show_toast(marker);
        e->hunting_changed.emit(true);
        EXPECT_EQ(h->get_toast()->get_text(), r.shown);
        // Losing and regaining the hunt in the same Nightmare only hides and shows the warning.
        h->show_toast(marker);
        e->hunting_changed.emit(false);
        e->hunting_changed.emit(true);
        EXPECT_EQ(h->get_toast()->get_text(), marker);
        EXPECT_TRUE(h->get_warning()->is_visible());
        e->hunting_changed.emit(false);
        realms()->set_realm(DimensionManager::FOREST);
    }
}

TEST_F(ToastTest, SkillAnnouncementAtTheLevelsThatOpenASlot) {
    ASSERT_NE(start_past_the_card("ranger"), nullptr);
    Hud* h = hud();
    Player* p = player();
    const String marker = "NOTHING NEW";
    struct Row {
        int64_t from;
        int64_t to;
        String shown;
    };
    // Passing level 10 is not enough: 9 to 12 stays silent. Neither is ending on 16, which
    // announces a skill when reached from 14 but not from 1.
    const Row rows[] = {
        {9, 10, new_skill_toast("ranger", PlayerClass::R)},
        {14, 16, new_skill_toast("ranger", PlayerClass::T)},
        {9, 12, marker},
        {10, 11, marker},
        // A run resumed from the checkpoint jumps from the first level to its saved one.
        {1, 16, marker},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.to);
        p->level = r.from;
        // Makes the starting level known to the HUD; the marker then covers any toast that
        // brought. The second emit carries the same experience, so only the player's level
        // differs.
        p->experience_changed.emit(p->experience);
        h->show_toast(marker);
        p->level = r.to;
        p->experience_changed.emit(p->experience);
        EXPECT_EQ(h->get_toast()->get_text(), r.shown);
    }
}

TEST_F(ToastTest, SurvivalPointsReplaceTheLevelTenSkill) {
    ASSERT_NE(start_past_the_card("ranger"), nullptr);
    Hud* h = hud();
    Player* p = player();
    // add_experience() takes an amount, not a total, so the distance to the threshold is passed.
    // Stopping at 9 makes the next gain a climb of one level.
    p->add_experience(Player::experience_for(9) - p->experience);
    ASSERT_EQ(p->level, 9);
    clocked(0.1);
    p->add_experience(Player::experience_for(10) - p->experience);
    ASSERT_EQ(p->level, 10);
    EXPECT_EQ(h->get_toast()->get_text(), new_skill_toast("ranger", PlayerClass::R));
    // The points message arrives after the skill toast, within these frames, and takes its place
    // in the single label.
    clocked(0.1);
    const String points = h->get_toast()->get_text();
    // With position 0, rfind can match only at the very start, so this asks for a leading plus
    // sign without fixing the number of points.
    EXPECT_EQ(points.rfind("+", 0), 0u) << points;
    EXPECT_NE(points.find(" SURVIVAL POINT"), String::npos);
    EXPECT_NE(points.find("\nLevel 10 reached. Spend them on your calling's survival pass."), String::npos);

    struct Row {
        int64_t points;
        const char* title;
    };
    const Row rows[] = {{1, "+1 SURVIVAL POINT"}, {3, "+3 SURVIVAL POINTS"}};
    for (const Row& r : rows) {
        world()->get_node("HUD")->call("show_points", Array{Variant(r.points), Variant(int64_t{12})});
        EXPECT_EQ(h->get_toast()->get_text(),
                  String(r.title) + "\nLevel 12 reached. Spend them on your calling's survival pass.");
    }
}
