// The recipe loop on a real world after the station: asking, the page at its cleared guarded site, taking
// it while its guards live, learning it at the fire and the first batch; brewing on struck hours; then the
// objective lines and the map markers over the chain's stages, and the compass words.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/props/campfire.h"
#include "game/props/resource_pile.h"
#include "game/quests/alchemist.h"
#include "game/quests/quest_log.h"
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/services/groups.h"
#include "game/ui/letter_panel.h"
#include "game/ui/ui_style.h"
#include "game/world/survival.h"
#include "game/world/world_map.h"
#include "tests/game/quests/quest_world_fixture.h"

namespace {

// Runs the quest log in a full world and gives the tests shortcuts past the earlier stages. A test
// calls begin() first, since the other helpers use the log, the Alchemist, the fire and the
// entities that it makes ready.
class QuestLogRecipesTest : public QuestWorldTest {
protected:
    // A fatal assertion in begin_run() ends only that function, so its failure is checked here
    // before the world and the log are read.
    void begin() {
        begin_run();
        if (HasFatalFailure()) return;
        map = world->get_node_as<WorldMap>("WorldMap");
        her = log->alchemist.get();
        ASSERT_TRUE(map && her);
    }

    // The station stands and she is at the fire.
    void after_the_station() {
        // She is put on the tree, if she has no parent yet, before her global position is set. The
        // flags are written directly, so no earlier stage has to be played.
        her->set_state(Alchemist::HOME);
        if (!her->get_parent()) entities->add_child(her);
        her->set_global_position(fire->get_global_position() + Vector2(96.0f, 52.0f));
        log->laboratory_known = true;
        log->station_built = true;
    }

    // The position is set before the pile joins the tree, so it enters in its final place. A test
    // that expects the pile to vanish must hold it through an ObjectRef.
    ResourcePile* pile(const StringName& item, Vector2 at) {
        ResourcePile* made = ResourcePile::of(item, 1);
        made->set_position(at);
        entities->add_child(made);
        return made;
    }

    // Potions are found through their group and not among the children of one node, so this counts
    // those a test laid down and those the log set out alike.
    std::vector<ResourcePile*> potions_of(const StringName& item) const {
        std::vector<ResourcePile*> found;
        for (Node* member : tree.get_nodes_in_group(Groups::LOOSE_POTIONS))
            if (auto* p = object_cast<ResourcePile>(member); p && p->resource == item) found.push_back(p);
        return found;
    }

    // The whole line must match, including any counts in it.
    bool has_line(const String& line) const {
        for (const String& l : log->objectives())
            if (l == line) return true;
        return false;
    }

    // The labels of the markers, in order.
    std::vector<String> marker_labels() const {
        std::vector<String> labels;
        const Array all = log->markers();
        for (const Variant& entry : all) labels.push_back(entry.get_if<Dictionary>()->get("label").to_string());
        return labels;
    }

    // Borrowed pointers, null until begin() has filled them.
    WorldMap* map = nullptr;
    Alchemist* her = nullptr;
};

}  // namespace

TEST_F(QuestLogRecipesTest, TheStoneskinTonicIsAskedFetchedWhileGuardedAndLearned) {
    begin();
    after_the_station();
    // The number learned is also the index of the next recipe: with one learned, the Alchemist
    // asks for RECIPES[1], and learning it raises the number to 2.
    log->recipes_learned = 1;
    const QuestLog::Recipe& row = QuestLog::RECIPES[1];
    ASSERT_EQ(row.site, Vector2(600.0f, -1900.0f));
    // The two piles lie on either side of the 150 px limit. This one is offset by 100 on both
    // axes, which is about 141 px away; the next is at 160 px and must survive.
    ObjectRef<ResourcePile> near(pile(Items::WOOD, row.site + Vector2(100.0f, 100.0f)));
    ObjectRef<ResourcePile> beyond(pile(Items::WOOD, row.site + Vector2(0.0f, 160.0f)));

    her->interact(player);
    EXPECT_TRUE(log->recipe_known);
    QuestPickup* page = log->recipe_pages[1].get();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->get_parent(), entities);
    EXPECT_EQ(page->get_global_position(), row.site);
    EXPECT_EQ(page->prompt, "Take the stoneskin tonic recipe");
    // The clearing is checked after a physics step, while the page itself is there as soon as she
    // has been asked.
    tree.advance(SceneTree::PHYSICS_STEP);
    EXPECT_FALSE(near) << "cleared within 150 px of the site";
    EXPECT_TRUE(beyond);
    EXPECT_TRUE(has_line("Find the stoneskin tonic recipe in the deep north"));
    // Kept in a local because the pointer taken next refers to an entry inside this array.
    const Array markers = log->markers();
    const Dictionary* last = markers[markers.size() - 1].get_if<Dictionary>();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->get("label").to_string(), "The stoneskin tonic recipe");
    EXPECT_EQ(last->get("position"), Variant(row.site));
    EXPECT_EQ(last->get("kind").to_string(), "quest");
    EXPECT_EQ(last->get("color"), Variant(Color(0.75f, 0.55f, 1.0f)));
    ASSERT_TRUE(log->_recipe_site.has_value());
    // Asking only prepares the site. Its guards are not raised until a player comes near.
    EXPECT_FALSE(log->_recipe_site->raised);

    // Asking again only repeats her words; the page is not placed twice.
    her->interact(player);
    EXPECT_EQ(log->recipes_learned, 1);
    int pages = 0;
    for (Node* child : entities->get_children()) pages += child == page ? 1 : 0;
    EXPECT_EQ(pages, 1);

    // The visit raises four weavers and one pack, NORMAL; nothing waits for them to die.
    player->set_global_position(row.site + Vector2(0.0f, 600.0f));
    tree.advance(SceneTree::PHYSICS_STEP);
    ASSERT_TRUE(log->_recipe_site->raised);
    // A copy, because the site record is gone once the recipe is learned, and the guards are
    // looked at again after that.
    const std::vector<ObjectRef<NightmareSpider>> guards = log->_recipe_site->guards;
    // Four weavers come first and the pack fills the rest, so six is the least that a pack of two
    // would give. The loop depends on that order: indices 0 to 3 are weavers, all later ones
    // stalkers.
    ASSERT_GE(guards.size(), 6u);
    for (size_t i = 0; i < guards.size(); ++i) {
        EXPECT_EQ(guards[i]->breed(), i < 4 ? NightmareSpider::WEAVER : NightmareSpider::STALKER);
        EXPECT_EQ(guards[i]->variant(), NightmareSpider::NORMAL);
    }
    player->set_global_position(row.site + Vector2(10.0f, 0.0f));
    // Taken with all the guards still alive, which shows that the page is not locked behind them.
    page->interact(player);
    EXPECT_TRUE(log->carrying_recipe);
    ASSERT_TRUE(letters->is_open);
    EXPECT_EQ(letters->get_title()->get_text(), "A recipe for stoneskin");
    // The log adds the instruction after the recipe's own text, so the letter also tells the
    // reader where to go next.
    EXPECT_EQ(letters->get_body()->get_text(), row.body + "\n\nBring it to the Alchemist by the fire.");
    EXPECT_EQ(letters->get_signature()->get_text(), "— The Alchemist, second notebook");
    EXPECT_TRUE(has_line("Bring the stoneskin tonic recipe to the Alchemist at the fire"));
    const std::vector<String> labels = marker_labels();
    EXPECT_EQ(std::find(labels.begin(), labels.end(), "The stoneskin tonic recipe"), labels.end())
        << "a carried recipe has no marker";

    // The same call that asked for the recipe now hands it in, because the carrying flag is set.
    player->set_global_position(fire->get_global_position() + Vector2(0.0f, 100.0f));
    her->interact(player);
    EXPECT_EQ(log->recipes_learned, 2);
    // Learning clears the whole errand, the site record included, so that the next recipe can be
    // asked for from a clean state.
    EXPECT_FALSE(log->carrying_recipe);
    EXPECT_FALSE(log->recipe_known);
    EXPECT_FALSE(log->_recipe_site.has_value());
    for (const ObjectRef<NightmareSpider>& guard : guards) EXPECT_TRUE(guard) << "left in the woods";
    EXPECT_EQ(potions_of(Items::STONESKIN_POTION).size(), 3u);
    EXPECT_TRUE(has_line("Ask the Alchemist about her recipes"));
}

TEST_F(QuestLogRecipesTest, PotionsAreSetOutAtFreeSitesAwayFromPlayers) {
    begin();
    after_the_station();
    const Vector2 sites[] = {{1000, 1000}, {1400, 1000}, {1800, 1000}, {2200, 1000}, {2600, 1000}};
    log->potion_sites = Array();
    // Of the five sites the first is too near the player and the second is occupied. That leaves
    // exactly three for the three potions of a first batch, so each free site must be used once.
    for (Vector2 at : sites) log->potion_sites.push_back(at);
    // The player stands beside the first site; a stoneskin tonic already lies at the second.
    player->set_global_position(sites[0] + Vector2(0.0f, 250.0f));
    pile(Items::STONESKIN_POTION, sites[1]);

    // Learning the speed potion: three at three different free sites.
    log->recipes_learned = 0;
    // Known and carried are set by hand, so one talk with her goes straight to learning recipe 0
    // and its first batch.
    log->recipe_known = true;
    log->carrying_recipe = true;
    her->interact(player);
    const std::vector<ResourcePile*> speed = potions_of(Items::SPEED_POTION);
    ASSERT_EQ(speed.size(), 3u);
    std::set<std::pair<float, float>> spots;
    for (const ResourcePile* p : speed) {
        spots.insert({p->get_global_position().x, p->get_global_position().y});
        EXPECT_GT(p->get_global_position().distance_to(player->get_global_position()), QuestLog::BREW_CLEARANCE);
        EXPECT_NE(p->get_global_position(), sites[1]);
        EXPECT_TRUE(p->glints);
    }
    EXPECT_EQ(spots.size(), 3u);

    // Brewing runs on the sixth hours only; with four speed potions loose it adds none of them, but a
    // stoneskin tonic, below four.
    log->recipes_learned = 2;
    // The first batch has to be out of the count before the next part. Leaving the parent takes
    // the piles off the tree at once, without waiting for the queued free.
    for (ResourcePile* p : speed) {
        entities->remove_child(p);
        p->queue_free();
    }
    // These lie at x -1000, -1050, -1100 and -1150, far from every potion site, so they fill the
    // quota of four without occupying a place.
    for (int i = 0; i < 4; ++i) pile(Items::SPEED_POTION, Vector2(-1000.0f - 50.0f * i, 900.0f));
    auto* clock = world->get_node_as<Survival>("Survival");
    // The signal is emitted by hand, so no game time has to pass. Hour 5 changes nothing; hour 12
    // is a multiple of six and brews, which takes the stoneskin tonics from 1 to 2 and leaves the
    // speed potions at 4.
    clock->hour_struck.emit(5);
    EXPECT_EQ(potions_of(Items::STONESKIN_POTION).size(), 1u);
    clock->hour_struck.emit(12);
    EXPECT_EQ(potions_of(Items::SPEED_POTION).size(), 4u);
    EXPECT_EQ(potions_of(Items::STONESKIN_POTION).size(), 2u);

    // Every site taken or near a player: nothing.
    log->potion_sites = Array{Variant(sites[0]), Variant(sites[1])};
    // The player still stands 250 px from the first site and a tonic still lies at the second, so
    // no place is left. The call then returns null and creates no potion.
    EXPECT_EQ(log->_set_out(Items::MENDING_POTION), nullptr);
    EXPECT_TRUE(potions_of(Items::MENDING_POTION).empty());
}

TEST_F(QuestLogRecipesTest, ObjectivesAndMarkersFollowTheChain) {
    begin();
    StrayDog* dog = log->dog.get();
    const String camp_only = "Camp";
    // One stage of the chain: a change to the run, then the exact objective lines and marker
    // labels it must lead to.
    struct Row {
        const char* stage;
        std::function<void()> set;
        std::vector<String> lines;
        std::vector<String> labels;
    };
    // The rows build on each other and on one shared world, so their order matters. A stage
    // changes only what is new: "one page read" relies on the third page's ground having been
    // revealed in the row before, and so still shows two page markers.
    const std::vector<Row> rows{
        {"a fresh run", [] {}, {}, {camp_only}},
        {"the dog found", [&] { log->dog_found = true; }, {"Kill the creatures around the trapped dog"},
         {camp_only, "A trapped dog"}},
        {"its guards done", [&] { log->_sites[QuestLog::DOG_GUARDS].done = true; },
         {"Patch up the dog (1 mushroom, 2 bone)"}, {camp_only, "A trapped dog"}},
        {"the dog following", [&] { dog->set_state(StrayDog::FOLLOWING); }, {"Lead the dog back to the fire"},
         {camp_only}},
        {"the dog home, no page explored", [&] { dog->set_state(StrayDog::HOME); },
         {"Find the Alchemist's journals: 0 / 3"}, {camp_only, "Alchemist's page"}},
        {"the third page's ground explored", [&] { map->reveal(QuestLog::NOTE_SITES[2]); },
         {"Find the Alchemist's journals: 0 / 3"}, {camp_only, "Alchemist's page", "Alchemist's page"}},
        {"one page read", [&] { log->notes_read[0] = true; }, {"Find the Alchemist's journals: 1 / 3"},
         {camp_only, "Alchemist's page", "Alchemist's page"}},
        {"the cabin known",
         [&] {
             log->notes_read = {true, true, true};
             log->cabin_known = true;
         },
         {"Break the webs around the Alchemist at the logging station (east ridge)"},
         {camp_only, "The Alchemist"}},
        {"she is home", [&] { her->set_state(Alchemist::HOME); }, {"Talk to the Alchemist at the fire"}, {camp_only}},
        {"the ruins known", [&] { log->laboratory_known = true; },
         {"Recover her research from the apothecary ruins (south-west)"}, {camp_only, "Apothecary ruins"}},
        {"the research carried", [&] { log->carrying_research = true; },
         {"Bring the research to the Alchemist at the fire"}, {camp_only}},
        {"the station built",
         [&] {
             // The research is no longer carried once the station stands. Clearing it here leaves
             // the recipes as the next step.
             log->carrying_research = false;
             log->station_built = true;
         },
         {"Ask the Alchemist about her recipes"}, {camp_only}},
        {"the first recipe asked", [&] { log->recipe_known = true; },
         {"Find the speed potion recipe in the far west woods"}, {camp_only, "The speed potion recipe"}},
        {"the first recipe carried", [&] { log->carrying_recipe = true; },
         {"Bring the speed potion recipe to the Alchemist at the fire"}, {camp_only}},
        {"every recipe learned",
         [&] {
             // With four learned and no errand open, nothing is left to ask for, so the list is
             // empty until the optional totem comes up.
             log->recipes_learned = 4;
             log->recipe_known = false;
             log->carrying_recipe = false;
         },
         {}, {camp_only}},
        {"the totem's ground explored", [&] { map->reveal(QuestLog::TOTEM_SITE); },
         {"Optional: claim the cursed totem in the north-west woods"}, {camp_only, "Cursed totem"}},
        {"the totem taken", [&] { log->take_totem(false); },
         {"Totem curse: nights +25% speed; monsters +30% health, +25% damage"}, {camp_only}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stage);
        r.set();
        // Whole lists are compared, so a leftover line, a missing one or a changed order fails as
        // well.
        EXPECT_EQ(log->objectives(), r.lines);
        EXPECT_EQ(marker_labels(), r.labels);
    }

    // The record's keys, and the camp's ring only while the fire burns.
    Dictionary camp = *log->markers()[0].get_if<Dictionary>();
    // The keys are compared in the order they were inserted, with the ring last.
    std::vector<String> keys;
    for (int64_t i = 0; i < camp.size(); ++i) keys.push_back(camp.key_at(i).to_string());
    EXPECT_EQ(keys, (std::vector<String>{"position", "color", "label", "kind", "ring"}));
    EXPECT_EQ(camp.get("position"), Variant(fire->get_global_position()));
    EXPECT_EQ(camp.get("color"), Variant(Color(1.0f, 0.6f, 0.25f)));
    EXPECT_EQ(camp.get("kind").to_string(), "camp");
    EXPECT_DOUBLE_EQ(camp.get("ring").to_float(), fire->ward_radius());
    // The markers are fetched again after this, since the record above is a copy from when the
    // fire still burned.
    fire->out = true;
    camp = *log->markers()[0].get_if<Dictionary>();
    EXPECT_FALSE(camp.has("ring")) << "a burnt-out fire has no ward to show";
    // The atlas draws them: the quest log is one of its sources.
    EXPECT_EQ(map->markers().size(), log->markers().size());
}

// The y axis points down the screen, so (0, 1) is south and a positive angle turns from east
// towards south.
TEST(QuestLogCompass, NamesTheNearestOfEightDirections) {
    struct Row {
        Vector2 direction;
        const char* word;
    };
    // Each word covers 45 degrees, so east ends 22.5 degrees to either side. At 22.4 the answer is
    // still east; at 22.6 the direction is about (0.92, 0.38) and must read south-east.
    const double below = 22.4 * 3.14159265358979323846 / 180.0;
    const double above = 22.6 * 3.14159265358979323846 / 180.0;
    const auto at = [](double angle) {
        return Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    };
    // The last two rows sit just above and just below due west, where the angle jumps between -180
    // and 180 degrees. Both must give the same word.
    const Row rows[] = {
        {{1, 0}, "east"},         {{0, 1}, "south"},           {{0, -1}, "north"},
        {{-1, 0}, "west"},        {at(below), "east"},         {at(above), "south-east"},
        {at(-below), "east"},     {at(-above), "north-east"},  {{-1, -1}, "north-west"},
        {{-1, 1}, "south-west"},  {{-1, -0.0001f}, "west"},    {{-1, 0.0001f}, "west"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        EXPECT_EQ(QuestLog::compass(r.direction), r.word);
    }
}
