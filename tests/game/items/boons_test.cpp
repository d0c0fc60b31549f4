/*
 * Checks the Boons catalogue and the rolls made from it. A roll draws a real, which picks a rarity
 * tier by the weights for the depth, and then a whole number, whose remainder picks among the
 * boons that tier offers the calling; pick does the same with both numbers given. Other tests sum
 * the effects of a list of boon ids, filter lists of unknown origin, and look up texts, prices and
 * icons. The last ones walk the whole catalogue to keep its rows consistent with each other and
 * with the items and classes they name.
 */
#include "game/items/boons.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <map>
#include <set>

#include "engine/core/pcg32.h"
#include "engine/io/resource_loader.h"
#include "game/items/items.h"
#include "game/items/player_class.h"

namespace {

// Mixed into lists of real ids below to show that an id outside the catalogue adds nothing and
// stops nothing.
const StringName UNKNOWN{"no_such_boon"};

// Answers the draws it is given, so a roll can be steered onto a tier boundary; counts what is drawn.
struct ScriptedDraws {
    double real = 0.0;
    uint32_t whole = 0;
    int reals = 0;
    int wholes = 0;
    double randf() {
        // Raised before the check, so the third real expects exactly two whole numbers ahead of
        // it; the two kinds must alternate strictly.
        ++reals;
        // The real must come first: a whole number drawn before it would be a different roll.
        EXPECT_EQ(wholes, reals - 1);
        return real;
    }
    uint32_t randi() {
        ++wholes;
        return whole;
    }
};

// The profile hands `roll` a PCG32 generator; a fixed seed makes the rolls' frequencies repeatable.
static_assert(BoonGenerator<Pcg32>);

// The candidates a tier offers a calling, in the order the roll indexes them.
std::vector<StringName> candidates(double real, const StringName& calling) {
    std::vector<StringName> out;
    // pick wraps its index by the number of candidates, so the list is complete when the first one
    // comes up again: with four common boons, index 4 gives index 0's boon. The limit of 100 only
    // keeps the loop finite.
    StringName first = Boons::pick(real, 0, 0, calling);
    out.push_back(first);
    for (uint32_t i = 1; i < 100; ++i) {
        StringName next = Boons::pick(real, i, 0, calling);
        if (next == first) break;
        out.push_back(next);
    }
    return out;
}

// Draws that land inside each tier at depth 0 (weights 46 / 32 / 16 / 6).
constexpr double COMMON_DRAW = 0.2;
// Times 100, the draws fall between the running sums 46, 78 and 94: 60 is past the first, 90 past
// the second and 97 past the third.
constexpr double UNCOMMON_DRAW = 0.6;
constexpr double RARE_DRAW = 0.9;
constexpr double VERY_RARE_DRAW = 0.97;

}  // namespace

TEST(Boons, WeightsLeanTowardRarerBoonsForThirtyPages) {
    struct Row {
        int64_t depth;
        std::array<double, 4> weights;
    };
    // Each page takes 0.9 from Common and gives 0.54 to Rare and 0.36 to Very rare, while Uncommon
    // stays at 32. At depth 10 that is 37, 32, 21.4 and 9.6. Depths past 30 count as 30 and
    // negative ones as 0.
    const Row rows[] = {
        {0, {46, 32, 16, 6}},       {10, {37, 32, 21.4, 9.6}},  {20, {28, 32, 26.8, 13.2}},
        {30, {19, 32, 32.2, 16.8}}, {35, {19, 32, 32.2, 16.8}}, {1000000, {19, 32, 32.2, 16.8}},
        {-5, {46, 32, 16, 6}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        std::array<double, 4> w = Boons::weights(r.depth);
        for (int t = 0; t < 4; ++t) EXPECT_NEAR(w[t], r.weights[t], 1e-9) << t;
        // The tiers must share exactly 100, since a draw times 100 is measured against their
        // running sums.
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 100.0, 1e-9);
    }
}

TEST(Boons, TheRealDrawWalksTheTiersFromCommon) {
    struct Row {
        double real;
        int64_t depth;
        Boons::Rarity rarity;
    };
    // Pairs of draws lie just below and just above an edge. The edges are at 46, 78 and 94 for
    // depth 0, at 37, 69 and 90.4 for depth 10, and at 19, 51 and 83.2 from depth 30 on.
    const Row rows[] = {
        {0.0, 0, Boons::COMMON},
        {0.4599, 0, Boons::COMMON},
        {0.4601, 0, Boons::UNCOMMON},
        {0.7799, 0, Boons::UNCOMMON},
        {0.7801, 0, Boons::RARE},
        {0.9399, 0, Boons::RARE},
        {0.9401, 0, Boons::VERY_RARE},
        {0.3699, 10, Boons::COMMON},
        {0.3701, 10, Boons::UNCOMMON},
        {0.9039, 10, Boons::RARE},
        {0.9041, 10, Boons::VERY_RARE},
        {0.1899, 30, Boons::COMMON},
        {0.1901, 35, Boons::UNCOMMON},
        {0.8319, 35, Boons::RARE},
        {0.8321, 35, Boons::VERY_RARE},
        // A draw of exactly the whole weight passes every tier and is taken as the rarest.
        {1.0, 0, Boons::VERY_RARE},
        {1.0, 30, Boons::VERY_RARE},
    };
    for (const Row& r : rows) {
        // Index 0 exists in every tier, so only the real and the depth decide the rarity that is
        // read back.
        StringName boon = Boons::pick(r.real, 0, r.depth, StringName());
        EXPECT_EQ(Boons::rarity(boon), r.rarity) << r.real << " at depth " << r.depth << ": " << boon.str();
    }
}

TEST(Boons, EachTierOffersItsCandidatesInCatalogueOrder) {
    using V = std::vector<StringName>;
    // The order matters as much as the contents: the remainder indexes into it, so moving a boon
    // changes what a given seed rolls.
    const V common = {"woodpile", "twine_coil", "hardy", "forager"};
    const V uncommon = {"stone_sack", "field_medic", "swift_draughts", "smiths_satchel",
                        "fleet",      "keen_edge",   "second_wind",    "wanderers_cache"};
    const V rare = {"tempered", "watchman",       "stout_heart",   "quick_study",
                    "focus",    "field_hospital", "courier_crate", "quarry_load"};
    // Takes the list by value, so the shared one stays as it is. A calling's own uncommon and rare
    // boons come after those offered to everyone.
    auto with = [](V list, const V& own) {
        list.insert(list.end(), own.begin(), own.end());
        return list;
    };
    // Nobody's calling: only the boons that belong to none.
    EXPECT_EQ(candidates(COMMON_DRAW, StringName()), common);
    EXPECT_EQ(candidates(UNCOMMON_DRAW, StringName()), uncommon);
    EXPECT_EQ(candidates(RARE_DRAW, StringName()), rare);
    EXPECT_EQ(candidates(VERY_RARE_DRAW, StringName()), (V{"vale_legend", "vigil"}));

    EXPECT_EQ(candidates(COMMON_DRAW, PlayerClass::RANGER), common);
    EXPECT_EQ(candidates(UNCOMMON_DRAW, PlayerClass::RANGER), with(uncommon, {"trackers_cloak"}));
    EXPECT_EQ(candidates(RARE_DRAW, PlayerClass::RANGER), with(rare, {"hawk_eye"}));
    EXPECT_EQ(candidates(VERY_RARE_DRAW, PlayerClass::RANGER), (V{"vale_legend", "vigil"}));
    // The wild knight has two rare boons and no uncommon one.
    EXPECT_EQ(candidates(UNCOMMON_DRAW, PlayerClass::WILD_KNIGHT), uncommon);
    EXPECT_EQ(candidates(RARE_DRAW, PlayerClass::WILD_KNIGHT),
              with(rare, {"moonlit_stride", "wolf_saints_mark"}));
    // A calling's very rare boon sits between the two that every calling is offered.
    EXPECT_EQ(candidates(VERY_RARE_DRAW, PlayerClass::CLERIC), (V{"vale_legend", "sacred_relic", "vigil"}));
    EXPECT_EQ(candidates(VERY_RARE_DRAW, PlayerClass::BERSERKER),
              (V{"vale_legend", "blood_frenzy", "vigil"}));
    EXPECT_EQ(candidates(VERY_RARE_DRAW, PlayerClass::SWORD_SLINGER),
              (V{"vale_legend", "headsmans_grip", "vigil"}));
    EXPECT_EQ(candidates(VERY_RARE_DRAW, PlayerClass::ENGINEER), (V{"vale_legend", "vigil"}));
    EXPECT_EQ(candidates(RARE_DRAW, PlayerClass::ENGINEER), with(rare, {"quartermaster"}));

    // Every tier offers every calling at least two boons.
    for (double draw : {COMMON_DRAW, UNCOMMON_DRAW, RARE_DRAW, VERY_RARE_DRAW}) {
        // With a single candidate the whole number would decide nothing, and the tier would always
        // give the same boon.
        for (const StringName& calling : PlayerClass::ORDER) EXPECT_GE(candidates(draw, calling).size(), 2u);
    }
}

TEST(Boons, RollTakesARealThenAWholeNumberAndIndexesByRemainder) {
    ScriptedDraws draws;
    draws.real = UNCOMMON_DRAW;
    draws.whole = 8;  // the ranger has nine uncommon candidates, the calling-less eight
    // 8 % 9 is 8, the last of the ranger's nine candidates; for the calling-less roll below, 8 % 8
    // is 0, the first of eight.
    EXPECT_EQ(Boons::roll(draws, 0, PlayerClass::RANGER), StringName("trackers_cloak"));
    EXPECT_EQ(Boons::roll(draws, 0), StringName("stone_sack"));
    // The end of the range, which lands in the rarest tier.
    draws.real = 1.0;
    draws.whole = 4000000001u;  // 4000000001 % 3 == 2
    EXPECT_EQ(Boons::roll(draws, 0, PlayerClass::CLERIC), StringName("vigil"));
    // Three rolls so far, each of which took one number of either kind.
    EXPECT_EQ(draws.reals, 3);
    EXPECT_EQ(draws.wholes, 3);

    // With the real generator too: a roll leaves it exactly two draws on, whatever it answered.
    Pcg32 rolled(99), drawn(99);
    // Depth and calling change from roll to roll, so tiers and candidate lists of different
    // lengths are covered.
    for (int i = 0; i < 5; ++i) {
        Boons::roll(rolled, i * 7, PlayerClass::ORDER[i]);
        drawn.randf();
        drawn.randi();
        // Equal states mean that a roll uses up the same amount of the stream whatever it answers,
        // so later rolls from the same seed do not shift when the depth or calling differs.
        ASSERT_EQ(rolled.get_state(), drawn.get_state()) << i;
    }
}

TEST(Boons, SeededRollsFollowTheRarityOdds) {
    constexpr int N = 20000;
    auto shares = [](int64_t depth, uint32_t seed) {
        Pcg32 draws(seed);
        std::array<double, 4> share{};
        // The rarity serves as the index into the shares, and each roll adds 1/N, so the four
        // shares sum to 1.
        for (int i = 0; i < N; ++i) share[Boons::rarity(Boons::roll(draws, depth))] += 1.0 / N;
        return share;
    };
    // At depth 0 a Common boon comes up 46 times in 100; 1.5 % is over four standard deviations.
    std::array<double, 4> start = shares(0, 7);
    EXPECT_NEAR(start[Boons::COMMON], 0.46, 0.015);
    EXPECT_NEAR(start[Boons::UNCOMMON], 0.32, 0.015);
    EXPECT_NEAR(start[Boons::RARE], 0.16, 0.015);
    EXPECT_NEAR(start[Boons::VERY_RARE], 0.06, 0.015);
    // Thirty pages is where the weights stop moving: 46 has fallen to 19, and 6 has risen to 16.8.
    std::array<double, 4> deep = shares(30, 7);
    EXPECT_NEAR(deep[Boons::COMMON], 0.19, 0.015);
    EXPECT_NEAR(deep[Boons::VERY_RARE], 0.168, 0.015);

    // Past 30 pages the depth no longer matters: the same seed gives the same boons.
    Pcg32 at30(11), at35(11);
    // Both generators stay in step because a roll always takes two draws, so a difference could
    // come only from the weights.
    for (int i = 0; i < 500; ++i) ASSERT_EQ(Boons::roll(at30, 30), Boons::roll(at35, 35)) << i;
}

TEST(Boons, RollsNeverOfferAnotherCallingsBoon) {
    Pcg32 draws(3);
    std::vector<StringName> callings(PlayerClass::ORDER.begin(), PlayerClass::ORDER.end());
    // The empty name stands for a player without a calling and is tested along with the real ones.
    callings.push_back(StringName());
    for (const StringName& calling : callings) {
        std::set<StringName> own;
        for (int i = 0; i < 3000; ++i) {
            // Depths run from 0 to 39, across the point at 30 where the weights settle.
            StringName boon = Boons::roll(draws, i % 40, calling);
            const Boons::BoonRecord* record = Boons::DATA.find(boon);
            // Has to stop the test, as the record is read through this pointer on the next line.
            ASSERT_NE(record, nullptr);
            ASSERT_TRUE(record->calling.empty() || record->calling == calling)
                << boon.str() << " offered to '" << calling.str() << "'";
            // Collects only boons tied to a calling. The set must be filled for every real calling
            // and stay empty for the empty name.
            if (!record->calling.empty()) own.insert(boon);
        }
        // Each calling's own boons do come up.
        EXPECT_EQ(own.empty(), calling.empty()) << calling.str();
    }
}

TEST(Boons, StatsSumInOrderAndCapOnlyTheCooldownShare) {
    // A boon held twice counts twice.
    Boons::Stats twice = Boons::stats({"hardy", "hardy", "focus"});
    EXPECT_EQ(twice.health, 20);
    EXPECT_DOUBLE_EQ(twice.cooldown, 0.15);

    // 0.3 + 0.25 + 0.15 = 0.7, returned as 0.6.
    Boons::Stats capped = Boons::stats({"sacred_relic", "hawk_eye", "focus"});
    // The cap applies to the finished sum, not to single boons, and to this field alone.
    EXPECT_DOUBLE_EQ(capped.cooldown, 0.6);
    EXPECT_DOUBLE_EQ(capped.experience, 0.15);

    // Health is never floored: a frenzy alone costs maximum health.
    Boons::Stats frenzy = Boons::stats({"blood_frenzy"});
    EXPECT_EQ(frenzy.health, -15);
    EXPECT_DOUBLE_EQ(frenzy.might, 0.3);

    // Five different boons with an unknown one among them: the known ones are still summed in
    // full.
    Boons::Stats mixed =
        Boons::stats({"trackers_cloak", UNKNOWN, "wolf_saints_mark", "keen_edge", "war_paint"});
    EXPECT_EQ(mixed.gather, 1);
    EXPECT_EQ(mixed.bite_heal, 3);
    EXPECT_EQ(mixed.damage, 6);
    EXPECT_NEAR(mixed.speed, 0.15, 1e-12);

    EXPECT_EQ(Boons::stats({}), Boons::Stats{});
    // Ids are matched with their exact case, so "Hardy" is as unknown as an empty name.
    EXPECT_EQ(Boons::stats({UNKNOWN, StringName(), "Hardy"}), Boons::Stats{});
}

TEST(Boons, OfferingsSumItemsTempersWatchAndHaste) {
    Cost cache = Boons::items({"woodpile", "wanderers_cache"});
    // Offerings add up into one cost, with a single entry for each item.
    EXPECT_EQ(cache, (Cost{{Items::WOOD, 27}, {Items::BONE, 8}}));
    // Wood is expected in front, as the first boon of the list brings it.
    EXPECT_EQ(cache.entries().front().id, Items::WOOD);
    // Stone from several boons is merged into one count, and the unknown id between them is passed
    // over.
    EXPECT_EQ(Boons::items({"stone_sack", "smiths_satchel", UNKNOWN, "quartermaster"}),
              (Cost{{Items::STONE, 64}}));
    EXPECT_TRUE(Boons::items({"hardy", "tempered", UNKNOWN}).empty());

    // Tempers are counted per copy, unlike the watch and the haste below, which are plain yes or
    // no.
    EXPECT_EQ(Boons::tempers({"tempered", "tempered"}), 2);
    EXPECT_EQ(Boons::tempers({"tempered", "watchman", UNKNOWN}), 1);
    EXPECT_EQ(Boons::tempers({}), 0);

    EXPECT_TRUE(Boons::raises_watch({"hardy", "watchman"}));
    EXPECT_FALSE(Boons::raises_watch({"hardy", "tempered", UNKNOWN}));
    EXPECT_TRUE(Boons::shift_haste({"moonlit_stride"}));
    EXPECT_FALSE(Boons::shift_haste({"wolf_saints_mark", "watchman"}));
}

TEST(Boons, SanitizedKeepsTheFirstThreeBoonIdsWithDuplicates) {
    using V = std::vector<StringName>;
    struct Row {
        const char* name;
        Variant value;
        V kept;
    };
    // The limit of three applies to the ids that are kept, not to the entries read. In the row
    // with dropped entries the only valid id comes ninth and is still found. Any value that is not
    // a list gives an empty result, even one that names a boon.
    const Row rows[] = {
        {"five valid ids", Array{"hardy", "focus", "fleet", "vigil", "forager"}, {"hardy", "focus", "fleet"}},
        {"a number, a foreign id and two valid ids",
         Array{7, "lantern_charm", StringName("focus"), "vigil"},
         {"focus", "vigil"}},
        {"duplicates", Array{"hardy", "hardy", "hardy", "hardy"}, {"hardy", "hardy", "hardy"}},
        {"dropped entries do not count",
         Array{Array{"hardy"}, 1.5, true, "", "Hardy", "a", "b", "c", "hardy"},
         {"hardy"}},
        {"an empty list", Array{}, {}},
        {"a plain text", Variant("hardy"), {}},
        {"an interned name", Variant(StringName("hardy")), {}},
        {"a number", Variant(3), {}},
        {"nothing", Variant(), {}},
        {"a dictionary", Variant(Dictionary()), {}},
    };
    for (const Row& r : rows) EXPECT_EQ(Boons::sanitized(r.value), r.kept) << r.name;
}

TEST(Boons, ExistsOnlyForTextNamingABoon) {
    EXPECT_TRUE(Boons::exists("vigil"));
    // Text and interned names are both accepted; other kinds of value are answered with false
    // instead of being converted.
    EXPECT_TRUE(Boons::exists(String("vigil")));
    EXPECT_TRUE(Boons::exists(StringName("vigil")));
    EXPECT_FALSE(Boons::exists("Vigil"));
    EXPECT_FALSE(Boons::exists(UNKNOWN));
    EXPECT_FALSE(Boons::exists(StringName()));
    EXPECT_FALSE(Boons::exists(Variant(1)));
    EXPECT_FALSE(Boons::exists(Variant()));
    // The id inside the list is valid, but a list is not a name.
    EXPECT_FALSE(Boons::exists(Array{"vigil"}));
}

TEST(Boons, LookupsAnswerDefaultsOutsideTheCatalogue) {
    for (const StringName& id : {UNKNOWN, StringName()}) {
        EXPECT_EQ(Boons::title(id), "Unknown");
        EXPECT_EQ(Boons::kind_text(id), "");
        // Price, rarity and colour agree with those of a Common boon, so an unknown id is shown as
        // one, without a kind line.
        EXPECT_EQ(Boons::cost(id), 1);
        EXPECT_EQ(Boons::rarity(id), Boons::COMMON);
        EXPECT_EQ(Boons::color(id), Color::hex_rgb(0xb9b3a6));
        EXPECT_EQ(Boons::icon(id), "assets/items/legacy/item_0681.png");
    }
}

TEST(Boons, ShownTextsPricesAndColours) {
    // Put together from the rarity and the kind, so one boon of each kind and three rarities cover
    // the wording.
    EXPECT_EQ(Boons::kind_text("blood_frenzy"), "Very rare perk");
    EXPECT_EQ(Boons::kind_text("woodpile"), "Common offering");
    EXPECT_EQ(Boons::kind_text("hawk_eye"), "Rare perk");
    // The shown title is kept apart from the id and need not resemble it; saved or sent lists go
    // by the id.
    EXPECT_EQ(Boons::title("wanderers_cache"), "Player's cache");
    struct Row {
        const char* id;
        int cost;
        uint32_t rgb;
    };
    // One boon from each tier: the price climbs from 1 to 4 with the rarity, and the colour
    // belongs to the tier.
    const Row rows[] = {{"woodpile", 1, 0xb9b3a6},
                        {"trackers_cloak", 2, 0x7fc97a},
                        {"quarry_load", 3, 0x6fa8e8},
                        {"headsmans_grip", 4, 0xc88cf0}};
    for (const Row& r : rows) {
        EXPECT_EQ(Boons::cost(r.id), r.cost) << r.id;
        EXPECT_EQ(Boons::color(r.id), Color::hex_rgb(r.rgb)) << r.id;
    }
}

TEST(Boons, BareIconNamesLieInTheLegacyFolder) {
    // A bare name gets the legacy folder put in front, while a row that already holds a full path,
    // as the wood and wolf pictures do, keeps it.
    EXPECT_EQ(Boons::icon("hardy"), "assets/items/legacy/item_0621.png");
    EXPECT_EQ(Boons::icon("smiths_satchel"), "assets/items/legacy/tool_034.png");
    EXPECT_EQ(Boons::icon("woodpile"), "assets/items/materials/wood.png");
    EXPECT_EQ(Boons::icon("moonlit_stride"), "assets/holywolf/Rotations/Ivory_Direwolf/south-east.png");
    for (const auto& row : Boons::DATA) {
        String path = Boons::icon(row.id);
        // rfind with position 0 can match only at the start, so a result of 0 means the path
        // begins with "assets/".
        EXPECT_EQ(path.rfind("assets/", 0), 0u) << row.id.str();
        EXPECT_EQ(path.substr(path.size() - 4), ".png") << row.id.str();
    }
}

TEST(Boons, AMissingPictureShowsTheFallbackIcon) {
    // A writable array, because mkdtemp replaces the X's in place with the name it creates.
    char folder[] = "/tmp/quorvel-empty-resources-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    setenv("QUORVEL_RESOURCES", folder, 1);
    // The loader keeps the root it has found, so a changed variable takes effect only after this
    // call, both here and when it is restored below.
    ResourceLoader::reset_resource_root();
    // EXPECT and not ASSERT, so a failure does not skip the cleanup and leave the tests that
    // follow with an empty resource folder.
    EXPECT_EQ(Boons::icon("hardy"), Boons::FALLBACK_ICON);
    EXPECT_EQ(Boons::icon("moonlit_stride"), Boons::FALLBACK_ICON);
    unsetenv("QUORVEL_RESOURCES");
    ResourceLoader::reset_resource_root();
    // Works only because nothing was written into the folder; rmdir refuses one that is not empty.
    rmdir(folder);
    // The real picture is found again, so the fallback was not remembered for this boon.
    EXPECT_EQ(Boons::icon("hardy"), "assets/items/legacy/item_0621.png");
}

TEST(Boons, EveryRowIsWholeAndNamesRealItemsAndCallings) {
    // Fixed on purpose: adding or removing a boon changes the candidate lists and with them what a
    // seed rolls, so this number has to be changed by hand along with the lists above.
    EXPECT_EQ(Boons::DATA.size(), 34);
    std::map<Boons::Rarity, int> per_rarity;
    for (const auto& row : Boons::DATA) {
        SCOPED_TRACE(row.id.str());
        const Boons::BoonRecord& r = row.value;
        ++per_rarity[r.rarity];
        EXPECT_FALSE(r.title.empty());
        EXPECT_FALSE(r.text.empty());
        EXPECT_TRUE(r.kind == Boons::OFFERING || r.kind == Boons::PERK);
        if (!r.calling.empty()) {
            // A misspelt calling would match no player, and the boon would never be offered to
            // anyone.
            EXPECT_TRUE(PlayerClass::DATA.has(r.calling));
            // A calling's own boon names it first, as the pass shows it.
            EXPECT_EQ(r.text.rfind(PlayerClass::title(r.calling) + ": ", 0), 0u);
        }
        for (const Cost::Entry& entry : r.items) {
            EXPECT_TRUE(Items::DATA.has(entry.id)) << entry.id.str();
            EXPECT_GT(entry.count, 0);
        }
        // An offering brings something into the run; a perk changes only numbers.
        bool brings = !r.items.empty() || r.temper || r.watch || r.shift_haste;
        // Checked in both directions: an offering must bring something, and a perk must bring
        // nothing.
        EXPECT_EQ(brings, r.kind == Boons::OFFERING);
        // The other half of the same split: perks must change at least one stat and offerings
        // none, so no row does both.
        EXPECT_EQ(r.stats != Boons::Stats{}, r.kind == Boons::PERK);
        // An offering of items says how many of what in its text.
        for (const Cost::Entry& entry : r.items) {
            // Looks for the digits anywhere in the text, which catches a count changed in the row
            // but not in its wording.
            EXPECT_NE(r.text.find(std::to_string(entry.count)), String::npos) << entry.id.str();
        }
    }
    // Matches the lists above: the four common boons belong to no calling, and the five very rare
    // ones are the two offered to everyone plus one each for cleric, berserker and sword slinger.
    EXPECT_EQ(per_rarity[Boons::COMMON], 4);
    EXPECT_EQ(per_rarity[Boons::VERY_RARE], 5);
}
