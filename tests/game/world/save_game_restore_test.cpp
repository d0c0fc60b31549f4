/*
 * Applies edited checkpoints to a newly built world and checks the nodes that come of it. Each
 * test takes the known snapshot, changes a few entries by their path and hands it to
 * SaveGame::apply_snapshot, with no file in between. The edge cases are rows of a table, each with
 * a change made before the restore and a check made after it, and each in a world of its own. The
 * other two tests listen to signals, because what is announced, and in which order, is part of a
 * restore too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/building/fence.h"
#include "game/props/canopy_fade.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/ui/aubrel_show.h"
#include "game/world/map_area.h"
#include "game/world/save_game.h"
#include "tests/game/world/checkpoint_fixture.h"
#include "tests/game/world/late_run.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// Returns a reference into the snapshot itself, so edits land in the data that is applied. The
// path must lead to a Dictionary, since the result of get_if is used without a check.
Dictionary& record(Dictionary& root, const std::vector<Variant>& path) {
    return *field(root, path).get_if<Dictionary>();
}
// As above, for a path that ends in an Array. Steps may be keys or indexes, as in "quests",
// "sites", 0, "guards".
Array& list(Dictionary& root, const std::vector<Variant>& path) {
    return *field(root, path).get_if<Array>();
}

// The three keys that the records made here share. What one kind needs besides, such as a tint or
// a blueprint, is set by the caller next to "values", not in it.
Dictionary entity(const char* kind, Vector2 at, Dictionary values) {
    return Dictionary{{"kind", String(kind)}, {"position", at}, {"values", values}};
}

// The numbers are int64_t because a Variant keeps its kind, and the restore minds it: a difficulty
// of 2.0 is refused further down where an integer 2 is taken.
Dictionary structure(const char* blueprint, Vector2 at, int64_t health, int64_t facing) {
    Dictionary made = entity("structure", at, {{"health", health}, {"facing", facing}});
    made.set("blueprint", StringName(blueprint));
    return made;
}

// The left and top edges count as inside, the right and bottom ones do not, so a position moved
// exactly onto the far edge would fail.
bool inside(Vector2 p) {
    const Rect2& world = MapArea::RECT;
    return p.x >= world.position.x && p.x < world.position.x + world.size.x && p.y >= world.position.y &&
           p.y < world.position.y + world.size.y;
}

// A world just built and not played, as a continue finds it: the quest log has placed its chain, with the
// barricade and the Alchemist still waiting outside the world.
class CheckpointRestore : public WorldTest {
public:
    // The world made here serves the two signal tests; the table makes a new one for each row.
    void SetUp() override {
        WorldTest::SetUp();
        prepare();
    }
    void TearDown() override {
        // last_error is static and would carry its text into the next test.
        SaveGame::last_error.clear();
        WorldTest::TearDown();
    }

    // A new world in place of the last one.
    void prepare() {
        // Every pointer below belongs to this world and has to be fetched again after each call.
        world = start_main_scene();
        entities = world->get_node("Entities");
        player = world->get_node_as<Player>("Entities/Player");
        log = world->get_node_as<QuestLog>("Quests");
        regrowth = world->get_node_as<Regrowth>("Regrowth");
        clock = world->get_node_as<Survival>("Survival");
        fire = world->get_node_as<Campfire>("Entities/Campfire");
        // Plain pointers taken from the log's own handles. A restore can remove the barricade, so
        // a check must ask log->barricade first and use this pointer only when that is not null.
        barricade = log->barricade.get();
        alchemist = log->alchemist.get();
    }

    // Finds the first T at exactly this spot, or null. Comparing floats for equality works because
    // a restored position is the saved one copied, not computed; one that was moved inside the
    // world has to be found another way.
    template <class T>
    T* at(Vector2 spot) {
        for (T* node : late_run::all<T>(entities))
            if (node->get_position() == spot) return node;
        return nullptr;
    }

    World* world = nullptr;
    Node* entities = nullptr;
    Player* player = nullptr;
    QuestLog* log = nullptr;
    Regrowth* regrowth = nullptr;
    Survival* clock = nullptr;
    Campfire* fire = nullptr;
    Barricade* barricade = nullptr;
    Alchemist* alchemist = nullptr;
};

TEST_F(CheckpointRestore, EdgeCases) {
    // The change gets the fixture as well as the data, so it can read real site positions from the
    // new world or plant things in it before the restore.
    struct Row {
        const char* name;
        std::function<void(CheckpointRestore&, Dictionary&)> change;
        std::function<void(CheckpointRestore&)> check;
    };
    const Row rows[] = {
        {"an oak keeps its scene, tint and mirroring",
         [](CheckpointRestore&, Dictionary& d) {
             // Entry 1 of the snapshot's entities is the oak at (-300, 200), which the check finds
             // by that position.
             Dictionary& oak = *list(d, {"entities"})[1].get_if<Dictionary>();
             oak.set("tint", Color(0.7f, 0.75f, 0.7f, 1.0f));
             oak.set("flip", true);
         },
         [](CheckpointRestore& t) {
             ChoppableTree* oak = t.at<ChoppableTree>(Vector2(-300.0f, 200.0f));
             ASSERT_NE(oak, nullptr);
             EXPECT_EQ(oak->scene_file_path, ChoppableTree::OAK);
             EXPECT_EQ(oak->get_canopy()->get_modulate(), Color(0.7f, 0.75f, 0.7f, 1.0f));
             EXPECT_TRUE(oak->get_canopy()->is_flipped_h());
             EXPECT_EQ(oak->progress, 2);
         }},
        {"a fence at half health is tinted halfway",
         [](CheckpointRestore&, Dictionary& d) {
             // Sixty is half of a fence's full health, so the expected tint lies 0.5 of the way
             // from white to WORN. The number has to follow if that full health changes.
             list(d, {"entities"}).push_back(structure("fence", Vector2(96.0f, 64.0f), 60, 2));
         },
         [](CheckpointRestore& t) {
             auto* fence = t.at<Fence>(Vector2(96.0f, 64.0f));
             ASSERT_NE(fence, nullptr);
             EXPECT_EQ(fence->health, 60);
             EXPECT_EQ(fence->facing, 2);
             EXPECT_EQ(fence->get_modulate(), Color(1.0f, 1.0f, 1.0f).lerp(Structure::WORN, 0.5f));
         }},
        {"a trap with one use keeps it",
         [](CheckpointRestore&, Dictionary& d) {
             Dictionary trap = structure("trap", Vector2(-96.0f, 64.0f), 1, 0);
             trap.set("uses", int64_t(1));
             list(d, {"entities"}).push_back(trap);
         },
         [](CheckpointRestore& t) {
             auto* trap = t.at<Trap>(Vector2(-96.0f, 64.0f));
             ASSERT_NE(trap, nullptr);
             EXPECT_EQ(trap->uses_left, 1);
         }},
        {"a site saved occupied with nothing there comes back empty with its hour",
         [](CheckpointRestore& t, Dictionary& d) {
             // The position is read from the world just built, so that the record meets a real
             // site. No tree is added to the entities there, which makes the "occupied" untrue.
             list(d, {"regrowth"})
                 .push_back(Dictionary{{"position", t.regrowth->_sites[4].position},
                                       {"emptied", int64_t(17)},
                                       {"occupied", true}});
         },
         [](CheckpointRestore& t) {
             // The flag alone does not fill the site, but the hour 17 is kept.
             EXPECT_EQ(t.regrowth->_sites[4].node.get(), nullptr);
             EXPECT_EQ(t.regrowth->_sites[4].emptied, 17);
         }},
        {"a site with its tree is watched again",
         [](CheckpointRestore& t, Dictionary& d) {
             // The pine and the site's record share one position, which is how the restore can
             // join them.
             const Vector2 spot = t.regrowth->_sites[6].position;
             Dictionary pine = entity("pine", spot, {{"hits", int64_t(0)}, {"progress", int64_t(0)}});
             pine.set("tint", Color(1.0f, 1.0f, 1.0f, 1.0f));
             pine.set("flip", false);
             list(d, {"entities"}).push_back(pine);
             list(d, {"regrowth"})
                 .push_back(Dictionary{{"position", spot}, {"emptied", int64_t(3)}, {"occupied", true}});
             field(d, {"clock", "_hours_struck"}) = int64_t(21);
         },
         [](CheckpointRestore& t) {
             Node* standing = t.regrowth->_sites[6].node.get();
             ASSERT_NE(standing, nullptr);
             // The site must hold the restored tree itself, not a second one in the same place.
             EXPECT_EQ(t.at<ChoppableTree>(t.regrowth->_sites[6].position), standing);
             // Freeing the tree shows that the site is watching it: the hour becomes 21, the count
             // given to the clock above, in place of the saved 3.
             standing->free();
             EXPECT_EQ(t.regrowth->_sites[6].emptied, 21);
         }},
        {"the Alchemist saved following is home beside the fire",
         [](CheckpointRestore&, Dictionary& d) {
             field(d, {"quests", "notes"}) = Array{true, true, true};
             field(d, {"quests", "barricade"}) = int64_t(2);
             // State 1 is the following Alchemist. He does not take up the walk again but is put
             // straight to the end of it, at the fire plus his home offset.
             record(d, {"quests", "alchemist"}).set("state", int64_t(1));
         },
         [](CheckpointRestore& t) {
             EXPECT_EQ(t.alchemist->get_state(), Follower::HOME);
             EXPECT_EQ(t.alchemist->get_position(), t.fire->get_position() + t.alchemist->home_offset);
             EXPECT_TRUE(t.alchemist->is_visible());
             EXPECT_FALSE(t.barricade->locked);
         }},
        {"a barricade saved with six hits is gone",
         [](CheckpointRestore&, Dictionary& d) {
             // Six hits are enough to break it and five, in the next row, are not; the two rows
             // together hold the limit.
             field(d, {"quests", "barricade"}) = int64_t(6);
         },
         [](CheckpointRestore& t) { EXPECT_EQ(t.log->barricade.get(), nullptr); }},
        {"a barricade saved with five stands with five",
         [](CheckpointRestore&, Dictionary& d) {
             field(d, {"quests", "barricade"}) = int64_t(5);
         },
         [](CheckpointRestore& t) {
             ASSERT_NE(t.log->barricade.get(), nullptr);
             EXPECT_EQ(t.barricade->get_hits(), 5);
             EXPECT_TRUE(t.barricade->locked);
         }},
        {"guards come back with their health and destination, and no other creature does",
         [](CheckpointRestore& t, Dictionary&) {
             // This spider and the guard below stand in the world before the restore and in no
             // record of the snapshot, so neither may be among the three found afterwards.
             auto* wild = new NightmareSpider();
             wild->roaming = true;
             wild->set_position(Vector2(900.0f, -300.0f));
             t.entities->add_child(wild);
             t.log->_guard(NightmareSpider::SPITTER, Vector2(1750.0f, -1000.0f), NightmareSpider::HARD);
         },
         [](CheckpointRestore& t) {
             std::vector<NightmareSpider*> spiders = late_run::all<NightmareSpider>(t.entities);
             ASSERT_EQ(spiders.size(), 3u);
             // The three guards were saved with the same values, so only the order of the children
             // ties each one to its site.
             for (size_t i = 0; i < spiders.size(); ++i) {
                 EXPECT_EQ(spiders[i]->health, 40);
                 EXPECT_EQ(spiders[i]->destination, Vector2(1720.0f, -980.0f));
                 // The exact saved spot can be expected because no frame runs between the restore
                 // and the check.
                 EXPECT_EQ(spiders[i]->get_position(), Vector2(1700.0f, -990.0f));
                 EXPECT_TRUE(spiders[i]->hunter);
                 ASSERT_EQ(t.log->_sites[i].guards.size(), 1u);
                 // The log has to hold the guard again, not just the world, or the site would no
                 // longer know who guards it.
                 EXPECT_EQ(t.log->_sites[i].guards[0].get(), spiders[i]);
             }
             EXPECT_TRUE(t.log->_sites[0].raised);
             EXPECT_FALSE(t.log->_sites[1].raised);
         }},
        {"a hostile difficulty leaves the clock's own",
         [](CheckpointRestore&, Dictionary& d) {
             // A number outside the known difficulties is passed over, not brought to the nearest
             // one: the clock keeps its 0, and the restore still returns OK.
             field(d, {"clock", "difficulty"}) = int64_t(99);
         },
         [](CheckpointRestore& t) { EXPECT_EQ(t.clock->difficulty, 0); }},
        {"a difficulty of another kind leaves the clock's own",
         [](CheckpointRestore&, Dictionary& d) {
             // The value would be a valid one; only its kind, a floating-point number, has it
             // refused. The next row gives the same number as an integer.
             field(d, {"clock", "difficulty"}) = 2.0;
         },
         [](CheckpointRestore& t) { EXPECT_EQ(t.clock->difficulty, 0); }},
        {"a difficulty the clock knows is taken",
         [](CheckpointRestore&, Dictionary& d) {
             field(d, {"clock", "difficulty"}) = int64_t(2);
         },
         [](CheckpointRestore& t) { EXPECT_EQ(t.clock->difficulty, 2); }},
        {"a barricade below nothing stands unbroken",
         [](CheckpointRestore&, Dictionary& d) {
             // Unlike the difficulty, hits are brought into range: -40 becomes 0 and the barricade
             // stays.
             field(d, {"quests", "barricade"}) = int64_t(-40);
         },
         [](CheckpointRestore& t) { EXPECT_EQ(t.barricade->get_hits(), 0); }},
        {"a wrecked fence comes back at one health, an overfull one at its most, and a facing it has",
         [](CheckpointRestore&, Dictionary& d) {
             // A health of 0 comes back as 1, so a saved fence is never restored already
             // destroyed. The facings 7 and -5 try both sides of the range.
             list(d, {"entities"}).push_back(structure("fence", Vector2(160.0f, 64.0f), 0, 7));
             list(d, {"entities"}).push_back(structure("fence", Vector2(192.0f, 64.0f), 9999, -5));
         },
         [](CheckpointRestore& t) {
             auto* wrecked = t.at<Fence>(Vector2(160.0f, 64.0f));
             auto* overfull = t.at<Fence>(Vector2(192.0f, 64.0f));
             ASSERT_NE(wrecked, nullptr);
             ASSERT_NE(overfull, nullptr);
             EXPECT_EQ(wrecked->health, 1);
             EXPECT_EQ(overfull->health, overfull->max_health);
             // Only the range is asked for, from 0 to one below the number of orientations; which
             // facing a bad one turns into is left open.
             for (const Fence* fence : {wrecked, overfull}) {
                 EXPECT_GE(fence->facing, 0);
                 EXPECT_LT(fence->facing, fence->blueprint->orientations);
             }
             // White means no wear, so the tint follows the health after it was cut to the most,
             // not the 9999 saved.
             EXPECT_EQ(overfull->get_modulate(), Color(1.0f, 1.0f, 1.0f));
         }},
        {"positions far outside the world are moved inside it",
         [](CheckpointRestore&, Dictionary& d) {
             // Entry 3 of the entities is the pile of crushed stone.
             Dictionary& pile = *list(d, {"entities"})[3].get_if<Dictionary>();
             pile.set("position", Vector2(1e30f, -1e30f));
             Dictionary& guard = *list(d, {"quests", "sites", 0, "guards"})[0].get_if<Dictionary>();
             guard.set("position", Vector2(-1e30f, 3e9f));
             guard.set("destination", Vector2(8192.0f, 5376.0f));
         },
         [](CheckpointRestore& t) {
             std::vector<ResourcePile*> piles = late_run::all<ResourcePile>(t.entities);
             // The pile cannot be found by a position that was changed, so its title is looked
             // for. Without this flag the row would pass if the pile had been dropped and not
             // moved.
             bool stone = false;
             for (ResourcePile* pile : piles) {
                 EXPECT_TRUE(inside(pile->get_position()));
                 stone = stone || pile->title == "crushed stone";
             }
             EXPECT_TRUE(stone);
             NightmareSpider* guard = t.log->_sites[0].guards[0].get();
             ASSERT_NE(guard, nullptr);
             EXPECT_TRUE(inside(guard->get_position()));
             EXPECT_TRUE(inside(guard->destination));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The new world comes before the change, which may read or alter it, and the data starts
        // from an unchanged snapshot, so no row sees what another did.
        prepare();
        Dictionary data = checkpoint_snapshot();
        row.change(*this, data);
        ASSERT_EQ(SaveGame::apply_snapshot(world, data), OK);
        row.check(*this);
    }
}

TEST_F(CheckpointRestore, ThePlayerIsAnnouncedAndTheSameSlotSelectedAfresh) {
    SignalRecorder heard;
    // All the signals are watched before the restore, since everything they report is sent during
    // that one call.
    heard.watch(player->selected_changed, "selected_changed");
    heard.watch(player->health_changed, "health_changed");
    heard.watch(player->experience_changed, "experience_changed");
    heard.watch(player->inventory->capacity_changed, "capacity_changed");
    heard.watch(player->inventory->slots_changed, "slots_changed");
    // Counted apart from the recorder, as it comes once for each known item and would crowd the
    // short list of names compared below.
    size_t changes = 0;
    StringName first_change;
    player->inventory->changed.connect([&](StringName item, int, int delta) {
        if (changes++ == 0) first_change = item;
        // The restore sets the counts as they are, so no item may be reported as gained or lost.
        EXPECT_EQ(delta, 0);
    });
    // Slot 0 is already selected, so the selected_changed expected below shows that the restore
    // announces the slot even when its number stays the same.
    ASSERT_EQ(player->selected_slot, 0);
    ASSERT_EQ(SaveGame::apply_snapshot(world, checkpoint_snapshot()), OK);
    // One signal for every item in the table, carried or not, starting with the table's first.
    EXPECT_EQ(static_cast<int64_t>(changes), Items::DATA.size());
    EXPECT_EQ(first_change, Items::DATA.begin()->id);
    // The boons fill health first; the saved health is announced at the end.
    EXPECT_EQ(heard.names(),
              (std::vector<std::string>{"health_changed", "capacity_changed", "slots_changed",
                                        "selected_changed", "health_changed", "experience_changed"}));
    EXPECT_EQ(player->role, StringName("ranger"));
    // The calling is written to the tree's flag as well as to the player.
    EXPECT_EQ(World::get_flag(&tree, World::PLAYER_CLASS), Variant(StringName("ranger")));
    EXPECT_EQ(player->inventory->count(Items::WOOD), 10);
    EXPECT_EQ(player->inventory->count(StringName("mushroom")), 20);
    EXPECT_EQ(player->kills, 4);
    // The saved value stands at the end, although the boons changed the health on the way.
    EXPECT_EQ(player->health, 90);
    EXPECT_EQ(player->get_position(), Vector2(120.0f, -80.0f));
    EXPECT_EQ(SaveGame::last_error, "");
}

TEST_F(CheckpointRestore, ADaylightCheckpointComesBackQuietlyIntoDay) {
    Dictionary data = checkpoint_snapshot();
    // Both nights are 29, to go with the daylight that follows the last one.
    field(data, {"clock", "night"}) = int64_t(29);
    field(data, {"clock", "nightmare_night"}) = int64_t(29);
    field(data, {"clock", "aubrel"}) = true;
    SignalRecorder heard;
    heard.watch(clock->aubrel_broke, "aubrel_broke");
    heard.watch(clock->clock_changed, "clock_changed");
    heard.watch(clock->speed_changed, "speed_changed");
    ASSERT_EQ(SaveGame::apply_snapshot(world, data), OK);
    EXPECT_TRUE(clock->aubrel());
    EXPECT_EQ(clock->night, 29);
    // The dawn is announced once, and the argument checked below is true, the quiet kind that
    // brings no show.
    ASSERT_EQ(heard.count("aubrel_broke"), 1u);
    const std::vector<std::string> names = heard.names();
    // Needed before the next line: with fewer than two names the unsigned subtraction would wrap
    // round to a huge index.
    ASSERT_GE(names.size(), 2u);
    // Only the last two places are fixed, so that listeners end with the clock's final state; what
    // is sent earlier in the restore may vary.
    EXPECT_EQ(names[names.size() - 2], "clock_changed");
    EXPECT_EQ(names.back(), "speed_changed");
    for (const auto& entry : heard.entries)
        if (entry.name == "aubrel_broke") {
            EXPECT_EQ(entry.args, Array{true});
        }
    // The show would be a child of the world, so none of its children may be one.
    for (Node* child : world->get_children()) {
        EXPECT_EQ(object_cast<AubrelShow>(child), nullptr);
    }
    // In this daylight time stands still: two seconds of play leave the night and the hour as they
    // were. Comparing exactly is right, as nothing may be added at all.
    const double hours = clock->hours;
    run_seconds(2.0);
    EXPECT_EQ(clock->night, 29);
    EXPECT_EQ(clock->hours, hours);
}

}  // namespace
