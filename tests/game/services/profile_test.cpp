/*
 * Exercises the stored player profile: reading and repairing its JSON file, buying boons from a
 * page, moving them between stash and loadout, earning points by level, and saving with a backup.
 * Tests about the file write it by hand or through a save, then load a fresh `Profile` or parse
 * the text. Tests of the rules alone turn `persistent` off first, so that buying and equipping do
 * not touch the disk. Where it matters, `changed` is recorded to count the changes a call reports.
 */
#include "game/services/profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/io/args.h"
#include "engine/io/file_faults.h"
#include "engine/io/files.h"
#include "engine/io/json.h"
#include "engine/scene/scene_tree.h"
#include "game/items/boons.h"
#include "game/services/services.h"
#include "tests/support/signal_recorder.h"
#include "tests/support/warning_capture.h"

namespace {

// Warnings are compared as whole lines, so these two must match the profile's wording exactly.
const char* const UNREADABLE = "The profile could not be read and was left untouched.";
const char* const DAMAGED = "The profile was damaged; its backup was read instead.";

String profile_path() {
    return Files::user_path(Profile::PATH);
}

// Writes past the profile, so no backup appears beside the file. A failed `ASSERT` returns from
// this helper only: the test is marked as failed, but its caller runs on.
void write_profile(const String& text) {
    ASSERT_EQ(Files::write_text(profile_path(), text), OK);
}

// `EXPECT` is used because a fatal check needs a function that returns nothing; after a failed
// read the caller still gets a string to compare.
String read_profile() {
    String text;
    EXPECT_EQ(Files::read_text(profile_path(), text), OK);
    return text;
}

// A stored profile with one ranger record, built from parts a row may replace.
String stored(const String& record_members,
              const String& top = R"("version": 1, "name": "Wren", "difficulty": 1)") {
    // For `"points": 4` this gives {"version": 1, "name": "Wren", "difficulty": 1, "callings":
    // {"ranger": {"points": 4}}}. An empty argument gives an empty ranger record.
    return "{" + top + R"(, "callings": {"ranger": {)" + record_members + "}}}";
}

// Twelve offers of `hardy` (a Common boon) except where a row says otherwise.
String page_text(int entries, const String& third = R"({"boon": "hardy", "cost": 9, "bought": true})") {
    // Only the entry at index 2 can be replaced, so a row spoils one offer and leaves the others
    // good. The stored price of 9 differs from the catalogue's 1, which shows later which of the
    // two was kept.
    String out = "[";
    for (int i = 0; i < entries; ++i) {
        if (i) out += ", ";
        out += i == 2 ? third : R"({"boon": "hardy", "cost": 9})";
    }
    return out + "]";
}

class ProfileTest : public testing::Test {
protected:
    // The process arguments are global. Those set by the test of automated runs would otherwise
    // keep later profiles in memory only.
    void TearDown() override { Args::set_process(Args()); }

    // Starts the services as the game does, which loads the profile.
    Profile* start() {
        Services::install(tree);
        Profile* profile = Services::profile(&tree);
        EXPECT_NE(profile, nullptr);
        return profile;
    }

    // Lives as long as the test, and with it the profile that `start` returns. Tests that need a
    // separate run of the game make a local tree instead.
    SceneTree tree;
};

// A record with points and a full page of Common boons priced 1 except where a test changes it.
void give_page(Profile& profile, const StringName& id, int64_t points) {
    // Asking for a calling that has no record yet creates one. Writing through the reference
    // neither saves nor emits `changed`; that waits for the next call that does.
    Profile::Record& record = profile.calling(id);
    record.points = points;
    record.page.assign(Profile::PAGE_SIZE, Profile::Offer{"hardy", 1, false});
}

}  // namespace

TEST_F(ProfileTest, FirstStartKeepsTheDefaultsAndWritesNothing) {
    WarningCapture warnings;
    Profile* profile = start();
    EXPECT_EQ(profile->display_name, "Player");
    EXPECT_EQ(profile->difficulty, 0);
    EXPECT_TRUE(profile->persistent);
    EXPECT_EQ(profile->prestige("ranger"), 0);
    // A ranger record in memory is not enough to cause a save, as the check for the file shows
    // next.
    EXPECT_EQ(profile->callings.count("ranger"), 1u);
    EXPECT_FALSE(Files::exists(profile_path()));
    EXPECT_TRUE(warnings.lines().empty());
}

TEST_F(ProfileTest, LoadRepairsOrRefusesEachKindOfFile) {
    // One file and what must come of it. A refused file leaves the defaults, gives a warning and
    // turns `persistent` off, so it is never overwritten; a file that can be repaired loads
    // without a word and stays open to saving.
    struct Row {
        const char* what;
        std::function<String()> text;  // nullptr: no file at all
        bool persistent;
        const char* warning;  // nullptr: none
        std::function<void(Profile&)> check;
    };
    const String good = stored(R"("points": 4, "pages": 7, "kills": 30)");
    const Row rows[] = {
        {"missing", nullptr, true, nullptr,
         [](Profile& p) {
             EXPECT_EQ(p.display_name, "Player");
             EXPECT_TRUE(p.callings.empty());
         }},
        {"empty", [] { return String(); }, false, UNREADABLE,
         [](Profile& p) { EXPECT_EQ(p.display_name, "Player"); }},
        {"truncated", [&] { return good.substr(0, good.size() / 2); }, false, UNREADABLE,
         [](Profile& p) { EXPECT_TRUE(p.callings.empty()); }},
        {"a list", [] { return String("[1, 2]"); }, false, UNREADABLE, [](Profile&) {}},
        {"a newer version", [] { return String(R"({"version": 2, "name": "Wren"})"); }, false, UNREADABLE,
         [](Profile& p) { EXPECT_EQ(p.display_name, "Player"); }},
        {"no version", [] { return String(R"({"name": "Wren"})"); }, false, UNREADABLE, [](Profile&) {}},
        {"a version as text", [] { return String(R"({"version": "1", "name": "Wren"})"); }, true, nullptr,
         [](Profile& p) { EXPECT_EQ(p.display_name, "Wren"); }},
        {"good", [&] { return good; }, true, nullptr,
         [](Profile& p) {
             EXPECT_EQ(p.display_name, "Wren");
             EXPECT_EQ(p.difficulty, 1);
             EXPECT_EQ(p.points("ranger"), 4);
             // Five pages make a prestige, so the 7 pages stored are prestige 1 with 2 pages on
             // top.
             EXPECT_EQ(p.prestige("ranger"), 1);
             EXPECT_EQ(p.page_number("ranger"), 2);
             EXPECT_EQ(p.calling("ranger").kills, 30);
         }},
        {"wrong kinds",
         [] {
             return stored(R"("points": "12", "pages": [3], "kills": true, "wins": {"a": 1}, "page": {},
                              "stash": ["hardy"], "loadout": "hardy")",
                           R"("version": 1.0, "name": ["x"], "difficulty": "2")");
         },
         true, nullptr,
         [](Profile& p) {
             // A list is no name, so the default stays. Text and booleans do convert where a
             // number is wanted: "2" gives 2, "12" gives 12 and `true` gives 1, while a list or an
             // object gives 0.
             EXPECT_EQ(p.display_name, "Player");
             EXPECT_EQ(p.difficulty, 2);
             const Profile::Record& r = p.calling("ranger");
             EXPECT_EQ(r.points, 12);
             EXPECT_EQ(r.pages, 0);
             EXPECT_EQ(r.kills, 1);
             EXPECT_EQ(r.wins, 0);
             EXPECT_TRUE(r.page.empty());
             EXPECT_TRUE(r.stash.empty());
             EXPECT_TRUE(r.loadout.empty());
         }},
        {"out of bounds",
         [] {
             return stored(
                 R"("points": -5, "games": 2.9, "earned": 1e300, "stash": {"hardy": 0, "focus": -2}, "best_night": "-4")",
                 R"("version": 1, "name": "   ", "difficulty": 7)");
         },
         true, nullptr,
         [](Profile& p) {
             // A name of nothing but blanks counts as none, and a difficulty of 7 is brought down
             // to 2, the highest.
             EXPECT_EQ(p.display_name, "Player");
             EXPECT_EQ(p.difficulty, 2);
             const Profile::Record& r = p.calling("ranger");
             // Negative values rise to 0 and fractions are cut, so 2.9 games become 2. The 1e300
             // does not fit 64 bits and must end as a large positive number, not wrap round.
             EXPECT_EQ(r.points, 0);
             EXPECT_EQ(r.games, 2);
             EXPECT_GT(r.earned, 1000000000000);
             EXPECT_EQ(r.best_night, 0);
             EXPECT_TRUE(r.stash.empty());
         }},
        {"difficulty below", [] { return stored("", R"("version": 1, "difficulty": -3)"); }, true, nullptr,
         [](Profile& p) { EXPECT_EQ(p.difficulty, 0); }},
        {"callings not an object", [] { return String(R"({"version": 1, "callings": [1]})"); }, true, nullptr,
         [](Profile& p) { EXPECT_TRUE(p.callings.empty()); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The missing row has an empty function here, so `load` meets no file at all.
        if (row.text) write_profile(row.text());
        WarningCapture warnings;
        // A new object for each row, so nothing repaired in the row before can carry over.
        Profile profile;
        profile.load();
        EXPECT_EQ(profile.persistent, row.persistent);
        // The whole list is compared, so a row without a warning also fails if one is printed.
        EXPECT_EQ(warnings.lines(),
                  row.warning ? std::vector<std::string>{row.warning} : std::vector<std::string>{});
        row.check(profile);
        // Whether or not the row left a file.
        (void)Files::remove(profile_path());
    }
}

TEST_F(ProfileTest, AnUnreadableFileSurvivesTheWholeProcessUntouched) {
    for (const String& text : {String("[\"a list\"]"), String(R"({"version": 2, "future": true})")}) {
        SCOPED_TRACE(text);
        write_profile(text);
        // A tree of its own stands for one run of the game and ends with the round, so each text
        // is met by a fresh start.
        SceneTree process;
        WarningCapture warnings;
        Services::install(process);
        Profile* profile = Services::profile(&process);
        EXPECT_FALSE(profile->persistent);
        EXPECT_EQ(warnings.lines(), std::vector<std::string>{UNREADABLE});

        // Buying works in memory.
        give_page(*profile, "ranger", 3);
        SignalRecorder recorder;
        recorder.watch(profile->changed, "changed");
        EXPECT_EQ(profile->buy("ranger", 0), "");
        // The offer costs 1 of the 3 points.
        EXPECT_EQ(profile->points("ranger"), 2);
        EXPECT_EQ(recorder.count("changed"), 1u);
        profile->set_display_name("Wren");
        // The purchase and the new name would each save in an ordinary run. Here the text must be
        // the same to the letter and no backup may appear.
        EXPECT_EQ(read_profile(), text);
        EXPECT_FALSE(Files::exists(profile_path() + ".bak"));
    }
}

TEST_F(ProfileTest, ReadsPagesStashesAndLoadoutsPieceByPiece) {
    struct Row {
        const char* what;
        String record;
        std::function<void(Profile&)> check;
    };
    // Damage in one of these pieces costs that piece only: `persistent` stays on in each row,
    // unlike for a file that is refused as a whole.
    const Row rows[] = {
        {"a page of eleven is dropped and rolled afresh", R"("page": )" + page_text(11),
         [](Profile& p) { EXPECT_TRUE(p.calling("ranger").page.empty()); }},
        {"a page naming a boon that is gone is dropped",
         R"("page": )" + page_text(12, R"({"boon": "lost_relic", "cost": 1})"),
         [](Profile& p) { EXPECT_TRUE(p.calling("ranger").page.empty()); }},
        {"a page with a broken entry is dropped", R"("page": )" + page_text(12, "7"),
         [](Profile& p) { EXPECT_TRUE(p.calling("ranger").page.empty()); }},
        {"stored costs give way to the catalogue's", R"("page": )" + page_text(12),
         [](Profile& p) {
             const std::vector<Profile::Offer>& page = p.calling("ranger").page;
             ASSERT_EQ(page.size(), 12u);
             // Only the price is replaced, 9 by 1; whether an offer was bought is still taken from
             // the file, as the third one shows.
             EXPECT_EQ(page[0], (Profile::Offer{"hardy", 1, false}));
             EXPECT_EQ(page[2], (Profile::Offer{"hardy", 1, true}));
         }},
        {"stash entries that are no boon or hold nothing are dropped",
         R"("stash": {"hardy": 2, "lost_relic": 3, "focus": 0, "fleet": "1", "vigil": [1]})",
         [](Profile& p) {
             // Two of the five entries stay, in the order of the file. The text "1" converts to a
             // count, while an unknown boon, a count of 0 and a list are dropped.
             EXPECT_EQ(p.calling("ranger").stash,
                       (std::vector<Profile::StashEntry>{{"hardy", 2}, {"fleet", 1}}));
         }},
        {"a loadout holds no more copies than the stash",
         R"("stash": {"hardy": 1}, "loadout": ["hardy", "hardy"])",
         [](Profile& p) { EXPECT_EQ(p.loadout("ranger"), std::vector<StringName>{"hardy"}); }},
        {"a loadout holds at most three boons and only boons",
         R"("stash": {"hardy": 5, "focus": 1}, "loadout": ["lost_relic", 4, "hardy", "focus", "hardy", "hardy"])",
         [](Profile& p) {
             // `lost_relic` and 4 are passed over without using up a place. Then `hardy`, `focus`
             // and `hardy` fill the three places, and the last `hardy` is left out although the
             // stash holds five.
             EXPECT_EQ(p.loadout("ranger"), (std::vector<StringName>{"hardy", "focus", "hardy"}));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write_profile(stored(row.record));
        Profile profile;
        profile.load();
        ASSERT_TRUE(profile.persistent);
        row.check(profile);
    }
}

TEST_F(ProfileTest, ADroppedPageIsRolledAndSavedOnFirstUse) {
    // Eleven offers are one short of a page, so loading drops them and leaves the record's page
    // empty.
    write_profile(stored(R"("page": )" + page_text(11)));
    Profile* profile = start();
    const std::vector<Profile::Offer>& page = profile->page("ranger");
    ASSERT_EQ(page.size(), 12u);
    for (const Profile::Offer& offer : page) {
        EXPECT_TRUE(Boons::exists(offer.boon));
        EXPECT_EQ(offer.cost, Boons::cost(offer.boon));
        EXPECT_FALSE(offer.bought);
    }
    // Read back from the file, because a page kept in memory only would be rolled again at the
    // next start.
    Variant file;
    ASSERT_EQ(Json::parse(read_profile(), file), OK);
    const Array saved = file.to_dictionary()
                            .get("callings")
                            .to_dictionary()
                            .get("ranger")
                            .to_dictionary()
                            .get("page")
                            .to_array();
    ASSERT_EQ(saved.size(), 12);
    EXPECT_EQ(saved[0].to_dictionary().get("boon").to_string(), page[0].boon.str());
}

TEST_F(ProfileTest, CallingKeysAreMadeCanonicalAndStrangersDropped) {
    // `dark_cleric` is another id for `cleric`, and `orlisk` for `sword_slinger`. `wizard` is no
    // calling and the ranger's record is a number, so of five members two records remain.
    write_profile(R"({"version": 1, "callings": {"dark_cleric": {"points": 3}, "orlisk": {"points": 5},
                     "sword_slinger": {"points": 6}, "wizard": {"points": 9}, "ranger": 4}})");
    Profile* profile = start();
    EXPECT_EQ(profile->points("cleric"), 3);
    // A later member for the same calling replaces an earlier one.
    EXPECT_EQ(profile->points("sword_slinger"), 6);
    EXPECT_EQ(profile->callings.size(), 2u);
    // Saving writes the canonical ids, so the other spellings are gone from the file from then on.
    profile->save();
    Variant file;
    ASSERT_EQ(Json::parse(read_profile(), file), OK);
    EXPECT_EQ(file.to_dictionary().get("callings").to_dictionary().keys(),
              (std::vector<Variant>{"cleric", "sword_slinger"}));
}

TEST_F(ProfileTest, EveryCallingIdNamesItsCanonicalRecord) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    // Written under one id and read under the other; both must reach the same record.
    profile.calling("orlisk").points = 7;
    EXPECT_EQ(profile.points("sword_slinger"), 7);
    give_page(profile, "dark_cleric", 1);
    EXPECT_EQ(profile.buy("cleric", 0), "");
    // `spare` counts the copies in the stash that are not in the loadout, here the one just
    // bought.
    EXPECT_EQ(profile.spare("dark_cleric", "hardy"), 1);
}

TEST_F(ProfileTest, BuyChecksInOrderAndSpendsOnSuccess) {
    // An empty message means that the purchase went through. The row with 0 points and a bought
    // offer answers "Already yours", so that check comes before the one for points. Index 12 is
    // the first past the end of a page.
    struct Row {
        int64_t points;
        int64_t index;
        int64_t cost;
        bool bought;
        const char* message;
    };
    const Row rows[] = {
        {2, 0, 3, false, "Needs 1 more point"}, {0, 0, 3, false, "Needs 3 more points"},
        {5, -1, 1, false, "Nothing there"},     {5, 12, 1, false, "Nothing there"},
        {0, 0, 1, true, "Already yours"},       {3, 4, 3, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.points << " points, offer " << row.index);
        Profile profile;
        profile.persistent = false;  // the rules alone
        give_page(profile, "ranger", row.points);
        // Each offer gets the row's price and mark, so a row may name whichever index it likes.
        for (Profile::Offer& offer : profile.calling("ranger").page) {
            offer.cost = row.cost;
            offer.bought = row.bought;
        }
        SignalRecorder recorder;
        recorder.watch(profile.changed, "changed");
        // A copy, since a reference would change together with the record and the comparison below
        // would prove nothing.
        Profile::Record before = profile.calling("ranger");
        EXPECT_EQ(profile.buy("ranger", row.index), row.message);
        const Profile::Record& after = profile.calling("ranger");
        if (String(row.message).empty()) {
            // The successful row pays 3 with exactly 3 points, so having just enough must do.
            EXPECT_EQ(after.points, row.points - row.cost);
            EXPECT_TRUE(after.page[static_cast<size_t>(row.index)].bought);
            EXPECT_EQ(after.held("hardy"), 1);
            EXPECT_EQ(recorder.count("changed"), 1u);
        } else {
            // Compares the whole record: a refused purchase may not alter points, page, stash or
            // anything else in it.
            EXPECT_EQ(after, before);
            EXPECT_EQ(recorder.count("changed"), 0u);
        }
    }
}

TEST_F(ProfileTest, BuyingTheSameBoonTwiceStacksItInTheStash) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    give_page(profile, "ranger", 5);
    // `focus` stands between two offers of `hardy`, so the third purchase must find the earlier
    // `hardy` entry again and not merely look at the last one.
    profile.calling("ranger").page[1].boon = "focus";
    EXPECT_EQ(profile.buy("ranger", 0), "");
    EXPECT_EQ(profile.buy("ranger", 1), "");
    EXPECT_EQ(profile.buy("ranger", 2), "");
    EXPECT_EQ(profile.calling("ranger").stash,
              (std::vector<Profile::StashEntry>{{"hardy", 2}, {"focus", 1}}));
    // Spending leaves `earned` alone; it is the level rewards that add to it.
    EXPECT_EQ(profile.calling("ranger").earned, 0);
}

TEST_F(ProfileTest, PagesTurnOnlyWhenCompleteAndEveryFifthIsAPrestige) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    // A fresh calling's page is rolled on asking, and nothing of it is bought.
    EXPECT_FALSE(profile.page_complete("engineer"));
    EXPECT_EQ(profile.calling("engineer").page.size(), 12u);

    give_page(profile, "ranger", 0);
    // With 4 pages behind it, the next turn is the fifth: prestige 1 and page number 0.
    profile.calling("ranger").pages = 4;
    // Eleven of twelve are bought. The refused turn must leave the record exactly as it was.
    for (int i = 0; i < 11; ++i) profile.calling("ranger").page[static_cast<size_t>(i)].bought = true;
    Profile::Record before = profile.calling("ranger");
    EXPECT_FALSE(profile.turn_page("ranger"));
    EXPECT_EQ(profile.calling("ranger"), before);

    profile.calling("ranger").page[11].bought = true;
    EXPECT_TRUE(profile.turn_page("ranger"));
    EXPECT_EQ(profile.prestige("ranger"), 1);
    EXPECT_EQ(profile.page_number("ranger"), 0);
    EXPECT_TRUE(profile.calling("ranger").page.empty());
    // The next page is rolled one page deeper and is not complete.
    EXPECT_FALSE(profile.page_complete("ranger"));
    // `page` returns the stored offers themselves, so marking them here completes the page.
    for (Profile::Offer& offer : profile.page("ranger")) offer.bought = true;
    EXPECT_FALSE(profile.turn_page("ranger"));  // page 6 is no prestige
    EXPECT_EQ(profile.calling("ranger").pages, 6);
}

TEST_F(ProfileTest, PagesOfferTheCallingsBoonsAtTheirPrices) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    for (const char* id : {"ranger", "engineer", "cleric", "berserker", "wild_knight", "sword_slinger"}) {
        for (int turn = 0; turn < 5; ++turn) {
            const std::vector<Profile::Offer>& page = profile.page(id);
            ASSERT_EQ(page.size(), 12u);
            for (const Profile::Offer& offer : page) EXPECT_EQ(offer.cost, Boons::cost(offer.boon));
            // An empty page is rolled again on the next call. Adding 7 each time takes the rolls
            // through 0, 7, 14, 21 and 28 pages, so prices are checked at several depths.
            profile.calling(id).page.clear();
            profile.calling(id).pages += 7;
        }
    }
}

TEST_F(ProfileTest, EquipKeepsTheLoadoutWithinTheStash) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    Profile::Record& record = profile.calling("ranger");
    // Four copies for three places, so the test can reach both limits: the copies owned and the
    // size of the loadout.
    record.stash = {{"hardy", 2}, {"focus", 1}, {"fleet", 1}};
    EXPECT_FALSE(profile.equip("ranger", "vigil"));  // not in the stash
    EXPECT_TRUE(profile.equip("ranger", "focus"));
    EXPECT_FALSE(profile.equip("ranger", "focus"));  // its only copy is already in the loadout
    EXPECT_EQ(profile.spare("ranger", "focus"), 0);
    EXPECT_TRUE(profile.equip("ranger", "hardy"));
    EXPECT_TRUE(profile.equip("ranger", "hardy"));
    EXPECT_FALSE(profile.equip("ranger", "fleet"));  // three is the most
    EXPECT_EQ(profile.loadout("ranger"), (std::vector<StringName>{"focus", "hardy", "hardy"}));

    // 3 is one past the last place and -1 lies before the first; both must be ignored.
    profile.unequip("ranger", 3);
    profile.unequip("ranger", -1);
    EXPECT_EQ(profile.loadout("ranger").size(), 3u);
    // Removing the first boon moves the others up, and the free place is what lets `fleet` in
    // below.
    profile.unequip("ranger", 0);
    EXPECT_EQ(profile.loadout("ranger"), (std::vector<StringName>{"hardy", "hardy"}));
    EXPECT_TRUE(profile.equip("ranger", "fleet"));
}

TEST_F(ProfileTest, BeginningAnExpeditionSpendsTheLoadout) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    Profile::Record& record = profile.calling("ranger");
    record.stash = {{"hardy", 2}, {"focus", 2}};
    record.loadout = {"hardy", "hardy", "focus"};
    SignalRecorder recorder;
    recorder.watch(profile.changed, "changed");
    EXPECT_EQ(profile.begin_expedition("ranger"), (std::vector<StringName>{"hardy", "hardy", "focus"}));
    // Each boon in the loadout takes one copy from the stash. Both copies of `hardy` go and its
    // entry with them, while `focus` drops from 2 to 1.
    EXPECT_EQ(record.stash, (std::vector<Profile::StashEntry>{{"focus", 1}}));
    EXPECT_TRUE(record.loadout.empty());
    EXPECT_EQ(record.games, 1);
    EXPECT_EQ(recorder.count("changed"), 1u);
}

TEST_F(ProfileTest, MilestonesEarnByDifficultyLevelByLevel) {
    // `from` is the level already held and does not count, while `to` does: 9 to 10 pays for level
    // 10, and 5 to 5 pays nothing. Going backwards, as from 10 to 4, pays nothing either.
    struct Row {
        int64_t from, to, mode, points;
    };
    // On mode 1 the single steps to 5, 10, 15 and 20 pay 2, 3, 5 and 6, together 16. That fits
    // half as much again as mode 0, rounded up at each level; rounding the total of 10 just once
    // would give 15.
    const Row rows[] = {
        {4, 6, 1, 2},   {1, 20, 0, 10}, {1, 20, 1, 16}, {1, 20, 2, 20}, {6, 9, 0, 0},   {9, 10, 1, 3},
        {14, 15, 1, 5}, {19, 20, 1, 6}, {5, 5, 2, 0},   {10, 4, 0, 0},  {1, 99, 9, 20}, {0, 5, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " to " << row.to << " on " << row.mode);
        EXPECT_EQ(Profile::points_between(row.from, row.to, row.mode), row.points);
    }
    EXPECT_EQ(Profile::milestone_points(15), 3);
    EXPECT_EQ(Profile::milestone_points(16), 0);
    // A mode above the highest counts as the highest, which doubles the points. That is also why 1
    // to 99 on mode 9 pays the same 20 as 1 to 20 on mode 2.
    EXPECT_EQ(Profile::difficulty_points(5), 2.0);
}

TEST_F(ProfileTest, ReachingALevelCreditsAndSavesWhenItMatters) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    SignalRecorder recorder;
    recorder.watch(profile.changed, "changed");
    EXPECT_EQ(profile.reach_level("ranger", 4, 6, 1), 2);
    // Levels are passed here but no milestone, so nothing is paid; it still counts among the three
    // changes below.
    EXPECT_EQ(profile.reach_level("ranger", 6, 9), 0);
    EXPECT_EQ(profile.reach_level("ranger", 9, 9), 0);  // nothing passed: no save
    EXPECT_EQ(profile.reach_level("ranger", 1, 20, 2), 20);
    const Profile::Record& record = profile.calling("ranger");
    // 2 from the first call and 20 from the last. Nothing was spent, so `points` and `earned`
    // agree.
    EXPECT_EQ(record.points, 22);
    EXPECT_EQ(record.earned, 22);
    EXPECT_EQ(record.best_level, 20);
    EXPECT_EQ(recorder.count("changed"), 3u);
    // A later, weaker run must not lower the best level.
    profile.reach_level("ranger", 1, 3);
    EXPECT_EQ(record.best_level, 20);
}

TEST_F(ProfileTest, EndingAnExpeditionRecordsItsStatistics) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    // The longer run comes first, so `best_night` has to keep the 6 and not take the 4 that
    // follows. The other figures add up: 6 + 4 nights, 2 + 1 nightmares and 40 + 10 kills.
    profile.end_expedition("berserker", false, 6, 2, 40);
    profile.end_expedition("berserker", true, 4, 1, 10);
    const Profile::Record& record = profile.calling("berserker");
    EXPECT_EQ(record.wins, 1);
    EXPECT_EQ(record.nights, 10);
    EXPECT_EQ(record.best_night, 6);
    EXPECT_EQ(record.nightmares, 3);
    EXPECT_EQ(record.kills, 50);
}

TEST_F(ProfileTest, NamesAreTrimmedCutAndNeverEmpty) {
    Profile profile;
    profile.persistent = false;  // the rules alone
    // Names keep 24 characters. Blanks go before the cut, or the three in front of the alphabet
    // would cost three letters at its end. The row of umlauts shows that characters are counted
    // and not bytes, as each of them takes two in UTF-8.
    struct Row {
        const char* typed;
        const char* kept;
    };
    const Row rows[] = {
        {"   abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx"},
        {"  \t ", "Player"},
        {"", "Player"},
        {" Wren ", "Wren"},
        {"ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜäöü", "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöüßÄÖÜ"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        profile.set_display_name(row.typed);
        EXPECT_EQ(profile.display_name, row.kept);
    }
    // Values on either side of 0 to 2 are moved to the nearest end.
    profile.set_difficulty(9);
    EXPECT_EQ(profile.difficulty, 2);
    profile.set_difficulty(-1);
    EXPECT_EQ(profile.difficulty, 0);
}

TEST_F(ProfileTest, WritesTheFileLayoutWithTabsAndReadsItBack) {
    Profile* profile = start();
    // These fields are set directly and so are not saved yet; they reach the file with the save
    // that the purchase makes.
    profile->display_name = "Wren";
    profile->difficulty = 2;
    give_page(*profile, "wild_knight", 4);
    // The offer costs 3 of the 4 points, which leaves the 1 expected in the file's text.
    profile->calling("wild_knight").page[3] = {"moonlit_stride", 3, false};
    EXPECT_EQ(profile->buy("wild_knight", 3), "");
    EXPECT_TRUE(profile->equip("wild_knight", "moonlit_stride"));
    profile->end_expedition("wild_knight", true, 29, 4, 120);

    String text = read_profile();
    // `rfind` with position 0 can match only at the very start, so this pins the first lines with
    // their tabs and order and leaves the rest open.
    EXPECT_EQ(text.rfind("{\n\t\"version\": 1,\n\t\"name\": \"Wren\",\n\t\"difficulty\": 2,\n\t\"callings\": "
                         "{\n\t\t\"wild_knight\": {\n\t\t\t\"points\": 1,",
                         0),
              0u)
        << text;
    Variant file;
    ASSERT_EQ(Json::parse(text, file), OK);
    Dictionary record =
        file.to_dictionary().get("callings").to_dictionary().get("wild_knight").to_dictionary();
    // The keys are compared as a list, so their order in the file is part of the layout, not just
    // their presence.
    std::vector<Variant> keys = record.keys();
    EXPECT_EQ(keys,
              (std::vector<Variant>{"points", "pages", "page", "stash", "loadout", "games", "wins", "nights",
                                    "best_night", "kills", "nightmares", "best_level", "earned"}));
    EXPECT_EQ(record.get("page").to_array()[3],
              Variant(Dictionary{{"boon", "moonlit_stride"}, {"cost", 3}, {"bought", true}}));
    // Equipping does not take the boon out of the stash; the copy is in both places until an
    // expedition begins.
    EXPECT_EQ(record.get("stash"), Variant(Dictionary{{"moonlit_stride", 1}}));
    EXPECT_EQ(record.get("loadout"), Variant(Array{"moonlit_stride"}));

    // A fresh object sees only what the file holds, so equal callings prove that nothing is lost
    // on the way out and back.
    Profile again;
    again.load();
    EXPECT_EQ(again.display_name, "Wren");
    EXPECT_EQ(again.difficulty, 2);
    EXPECT_EQ(again.callings, profile->callings);
}

TEST_F(ProfileTest, EverySaveKeepsThePreviousFileAsTheBackup) {
    Profile* profile = start();
    profile->set_display_name("First");
    // The first save had no file to keep, so there is no backup until the second.
    EXPECT_FALSE(Files::exists(profile_path() + ".bak"));
    String first = read_profile();
    profile->set_display_name("Second");
    String backup;
    ASSERT_EQ(Files::read_text(profile_path() + ".bak", backup), OK);
    EXPECT_EQ(backup, first);
}

TEST_F(ProfileTest, ADamagedFileIsReadFromItsBackup) {
    {
        // This run ends with its block, before the file is damaged. It saves twice: once with the
        // points and the name, then with the difficulty, and the second save turns the first file
        // into the backup.
        SceneTree earlier;
        Services::install(earlier);
        Profile* profile = Services::profile(&earlier);
        profile->calling("ranger").points = 8;
        profile->set_display_name("Wren");
        profile->set_difficulty(1);
    }
    String good = read_profile();
    // Without its last 20 characters the text lacks its closing braces and is no longer valid
    // JSON.
    write_profile(good.substr(0, good.size() - 20));

    WarningCapture warnings;
    Profile* profile = start();
    EXPECT_EQ(warnings.lines(), std::vector<std::string>{DAMAGED});
    EXPECT_TRUE(profile->persistent);
    // The backup is the file one save earlier: the name was kept, the difficulty change lost.
    EXPECT_EQ(profile->display_name, "Wren");
    EXPECT_EQ(profile->difficulty, 0);
    EXPECT_EQ(profile->points("ranger"), 8);

    // The damaged file is never copied over the good backup.
    String backup_before;
    ASSERT_EQ(Files::read_text(profile_path() + ".bak", backup_before), OK);
    profile->set_difficulty(2);
    String backup_after;
    ASSERT_EQ(Files::read_text(profile_path() + ".bak", backup_after), OK);
    EXPECT_EQ(backup_after, backup_before);
    // The save above has replaced the damaged file, so loading gets the new difficulty and not the
    // backup's 0.
    Profile again;
    again.load();
    EXPECT_EQ(again.difficulty, 2);
}

TEST_F(ProfileTest, ASaveInterruptedAtAnyStepLeavesALoadableProfile) {
    const FileFaults::Op ops[] = {FileFaults::OPEN_READ, FileFaults::OPEN_WRITE, FileFaults::WRITE,
                                  FileFaults::FSYNC, FileFaults::RENAME};
    for (FileFaults::Op op : ops) {
        // Failing the first to fourth use of an operation tries it at different steps of the save.
        // Where the save makes fewer uses, the fault never strikes and the save simply succeeds.
        for (int nth = 1; nth <= 4; ++nth) {
            SCOPED_TRACE(testing::Message() << "operation " << op << ", occurrence " << nth);
            // Whether or not the last round left them.
            (void)Files::remove(profile_path());
            (void)Files::remove(profile_path() + ".bak");
            Profile profile;
            // Two good saves come first, so the file holds 2 points and its backup 1 before
            // anything fails.
            profile.calling("ranger").points = 1;
            profile.save();
            profile.calling("ranger").points = 2;
            profile.save();

            profile.calling("ranger").points = 3;
            // Set only now and reset right after the save, so the fault can hit neither the saves
            // before it nor the load that judges the result.
            FileFaults::fail_nth(op, nth);
            WarningCapture warnings;
            profile.save();
            FileFaults::reset();
            // How many warnings there are depends on the step that failed, and there may be none;
            // only their beginnings are fixed.
            for (const std::string& line : warnings.lines())
                EXPECT_TRUE(line.rfind("Could not save the profile: ", 0) == 0 ||
                            line.rfind("Could not keep the profile's backup: ", 0) == 0)
                    << line;

            Profile again;
            again.load();
            EXPECT_TRUE(again.persistent);
            int64_t points = again.points("ranger");
            // 2 is the last good save and 3 the interrupted one. A 1 would mean that two saves
            // were lost, and a 0 that the profile was.
            EXPECT_TRUE(points == 2 || points == 3) << points;
            // The next save goes through again and the profile is whole.
            profile.save();
            Profile last;
            last.load();
            EXPECT_EQ(last.points("ranger"), 3);
        }
    }
}

TEST_F(ProfileTest, AutomatedRunsKeepTheProfileInMemory) {
    // Two ways to recognise such a run: a flag after the `--`, or a path under `tests`.
    const std::vector<String> argument_lists[] = {{"--", "--release-smoke"}, {"tests/ProfileCheck"}};
    for (const std::vector<String>& args : argument_lists) {
        SCOPED_TRACE(args.back());
        // A good file with 4 points lies ready, so the 0 read below shows that it was not loaded,
        // rather than that there was nothing to load.
        write_profile(stored(R"("points": 4)"));
        String before = read_profile();
        // Set before the services are installed, because the profile is loaded during that call.
        Args::set_process(Args(args));
        SceneTree process;
        Services::install(process);
        Profile* profile = Services::profile(&process);
        EXPECT_FALSE(profile->persistent);
        EXPECT_EQ(profile->display_name, "Player");
        EXPECT_EQ(profile->points("ranger"), 0);
        profile->set_display_name("Smoke");
        EXPECT_EQ(read_profile(), before);
    }
}
