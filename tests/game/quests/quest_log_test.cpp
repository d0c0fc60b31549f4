// The quest chain on a real world as the game starts it, with the player walked about in steps: the dog
// found and its guards raised and killed, patched, the escort ambush, home; the pages in any order opening
// the cabin; the webs, the Alchemist's journey and first talk; the research and the station. Then the
// totem, the dog's scent, a co-op host's letters and a guest's replicated flags.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/point_light2d.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/building/inventory.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/props/quest_landmark.h"
#include "game/props/resource_pile.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_log.h"
#include "game/quests/quest_pickup.h"
#include "game/quests/stray_dog.h"
#include "game/services/dimension_manager.h"
#include "game/services/groups.h"
#include "game/services/services.h"
#include "game/ui/letter_panel.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "tests/game/quests/quest_world_fixture.h"
#include "tests/game/world/world_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// Answers every is_client() query with true, so game code holding this session behaves as a guest
// although no connection exists. Only the last fixture test installs it.
class ClientSession : public Session {
public:
    bool is_client() const override { return true; }
};

// Adds walking, killing and looking-around helpers to the shared quest world. The searches go over
// the direct children of `entities` only, so anything nested deeper is not found.
class QuestLogTest : public QuestWorldTest {
protected:
    // Called by each test itself rather than from SetUp, because the co-op tests must change or
    // replace the session before the run starts.
    void begin() {
        begin_run();
        // A fatal assertion inside begin_run() only returns from begin_run(), so without this
        // check a failed start would go on to use `log`.
        if (HasFatalFailure()) return;
        recorder.watch(log->changed, "changed");
    }

    // The player goes to `to` in steps of `stride` px, one physics tick each.
    void walk(Vector2 to, float stride = 40.0f) {
        // The bound keeps a player who is held or pushed back from looping for ever. At the
        // smallest stride used here, 20 px, it still allows 200,000 px.
        for (int guard = 0; guard < 10000; ++guard) {
            const Vector2 here = player->get_global_position();
            // The last step lands exactly on the target instead of overshooting it, and a
            // zero-length direction is never normalized. Even a player who already stands there
            // gets one tick.
            if (here.distance_to(to) <= stride) {
                player->set_global_position(to);
                tree.advance(SceneTree::PHYSICS_STEP);
                return;
            }
            player->set_global_position(here + (to - here).normalized() * stride);
            // Each stop gets a tick, so whatever watches the player's distance sees the stops but
            // nothing between them. A stride must therefore be short compared with the area it is
            // meant to enter.
            tree.advance(SceneTree::PHYSICS_STEP);
        }
        // FAIL() leaves only this function. Callers learn of it through HasFatalFailure(), which
        // the chain asks after each act.
        FAIL() << "never got there";
    }

    // Living spiders whose distance from the centre is at most `radius`. Dead ones may still be in
    // the tree, so they are filtered out by their flag.
    std::vector<NightmareSpider*> spiders_near(Vector2 centre, double radius) const {
        std::vector<NightmareSpider*> found;
        for (Node* child : entities->get_children())
            if (auto* s = dynamic_cast<NightmareSpider*>(child);
                s && !s->dead && s->get_global_position().distance_to(centre) <= radius)
                found.push_back(s);
        return found;
    }

    // Labels already queued for deletion are skipped, since they stay children until the queue is
    // flushed and would be counted as still showing.
    std::vector<String> texts_shown() const {
        std::vector<String> texts;
        for (Node* child : entities->get_children())
            if (auto* label = dynamic_cast<Label*>(child); label && !child->is_queued_for_deletion())
                texts.push_back(label->get_text());
        return texts;
    }

    // Strikes for 1000 more than the current health, so one blow is meant to be enough whatever
    // the breed or variant. The references allow for guards that have been freed meanwhile, and
    // the dead are not struck again.
    void kill(const std::vector<ObjectRef<NightmareSpider>>& guards) {
        for (const ObjectRef<NightmareSpider>& ref : guards)
            if (NightmareSpider* guard = ref.get(); guard && !guard->dead)
                guard->receive_strike(guard->get_health() + 1000, player, Vector2(1.0f, 0.0f));
    }

    // Compares the title alone, so it tells letters apart only as long as their titles differ.
    bool shows(const QuestLog::Letter& letter) const {
        return letters->is_open && letters->get_title()->get_text() == letter.title;
    }

    // Keeps the child order, so comparing two of these lists reveals a node added, removed,
    // renamed or moved.
    std::vector<String> names_in_world() const {
        std::vector<String> names;
        for (Node* child : entities->get_children())
            if (!child->is_queued_for_deletion()) names.push_back(child->get_name().str());
        return names;
    }

    // Watches the log's `changed` signal from begin() onwards. Tests clear it just before the
    // action whose emissions they count.
    SignalRecorder recorder;
};

}  // namespace

// One world is carried through all the steps, each starting from the state the one before left, so
// steps cannot be reordered or run alone. The lambdas capture the locals below by reference.
TEST_F(QuestLogTest, TheChainRunsFromTheDogToTheStation) {
    begin();
    StrayDog* dog = log->dog.get();
    Alchemist* her = log->alchemist.get();
    ASSERT_TRUE(dog && her && log->barricade && log->research && log->totem);
    // A dropped pile at the cabin's door, which the opening cabin clears.
    ResourcePile* dropped = ResourcePile::of(StringName("wood"), 3);
    // About 63 px from the rescue site (60 across, 20 down), well inside the 125 px that must be
    // free of props once the cabin opens.
    dropped->set_position(QuestLog::RESCUE_SITE + Vector2(60.0f, 20.0f));
    entities->add_child(dropped);
    // A raw pointer would dangle once the pile is freed; the reference turns empty instead and can
    // be tested afterwards.
    ObjectRef<ResourcePile> dropped_ref(dropped);
    const Vector2 rest = fire->get_global_position() + Vector2(0.0f, 120.0f);
    // Taken before anything has altered the clock, as the base for the station's increase at the
    // end of the chain.
    const double clock_speed = world->get_node_as<Survival>("Survival")->speed;

    // `act` may hold assertions of its own when a state lasts only for part of the step. `check`
    // runs only if `act` had no fatal failure.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<void()> check;
    };
    const std::vector<Step> chain{
        {"a fresh run",
         [] {},
         [&] {
             EXPECT_FALSE(log->dog_found);
             for (const ObjectRef<QuestPickup>& page : log->_notes) EXPECT_FALSE(page->is_visible());
             EXPECT_FALSE(her->get_parent()) << "the Alchemist waits outside the world";
             EXPECT_FALSE(log->barricade->get_parent());
             EXPECT_FALSE(log->research->get_parent());
         }},
        {"the ruins and the cabin before their gates",
         [&] {
             // This goes to 100 px from the cabin, far closer than the 600 px that later raises
             // its guards. Staying quiet here shows that progress, not distance, holds them back.
             walk(QuestLog::CABIN_SITE + Vector2(0.0f, -100.0f), 200.0f);
             walk(QuestLog::LABORATORY_SITE + Vector2(100.0f, 0.0f), 200.0f);
             walk(rest, 200.0f);
         },
         [&] {
             EXPECT_FALSE(log->_sites[QuestLog::CABIN_GUARDS].raised);
             EXPECT_FALSE(log->_sites[QuestLog::LABORATORY_GUARDS].raised);
             EXPECT_TRUE(spiders_near(QuestLog::CABIN_SITE, 200.0).empty());
             EXPECT_TRUE(spiders_near(QuestLog::LABORATORY_SITE, 200.0).empty());
         }},
        {"the dog found, its site raised in the same visit",
         [&] {
             // Stops just outside the range first, so that clearing the recorder leaves only what
             // the single tick at 640 px emits.
             walk(QuestLog::DOG_SITE + Vector2(0.0f, 700.0f), 200.0f);
             recorder.clear();
             player->set_global_position(QuestLog::DOG_SITE + Vector2(0.0f, 640.0f));
             tree.advance(SceneTree::PHYSICS_STEP);
         },
         [&] {
             EXPECT_TRUE(log->dog_found);
             const QuestLog::Site& site = log->_sites[QuestLog::DOG_GUARDS];
             EXPECT_TRUE(site.raised);
             EXPECT_FALSE(site.done);
             // Three weavers and one pack of two or three stalkers.
             ASSERT_GE(site.guards.size(), 5u);
             // Three weavers plus two or three stalkers give five or six guards.
             ASSERT_LE(site.guards.size(), 6u);
             for (size_t i = 0; i < site.guards.size(); ++i) {
                 const NightmareSpider* guard = site.guards[i].get();
                 ASSERT_NE(guard, nullptr);
                 // The weavers come first in the list, so indices 0 to 2 must be weavers and the
                 // rest stalkers.
                 EXPECT_EQ(guard->breed(), i < 3 ? NightmareSpider::WEAVER : NightmareSpider::STALKER);
                 EXPECT_EQ(guard->variant(), NightmareSpider::NORMAL);
                 // With the tolerance, a guard's destination may lie between 95.5 and 184.5 px
                 // from the dog's site.
                 EXPECT_LE(guard->destination.distance_to(QuestLog::DOG_SITE), 170.0f + 14.5f);
                 EXPECT_GE(guard->destination.distance_to(QuestLog::DOG_SITE), 110.0f - 14.5f);
             }
             EXPECT_EQ(recorder.count("changed"), 2u) << "found, then raised";
             // Raising the guards is not enough; the dog's flag follows only when the site is
             // done, which the next step shows.
             EXPECT_FALSE(dog->guards_cleared);
         }},
        {"the guards killed",
         [&] {
             kill(log->_sites[QuestLog::DOG_GUARDS].guards);
             tree.advance(SceneTree::PHYSICS_STEP);
         },
         [&] {
             EXPECT_TRUE(log->_sites[QuestLog::DOG_GUARDS].done);
             EXPECT_TRUE(dog->guards_cleared);
         }},
        {"patched",
         [&] {
             player->set_global_position(QuestLog::DOG_SITE + Vector2(30.0f, 0.0f));
             // One mushroom and two bones are all the player is given for the patching, and the
             // recorder is cleared after them so that only the interaction is counted.
             player->inventory->add(StringName("mushroom"), 1);
             player->inventory->add(StringName("bone"), 2);
             recorder.clear();
             dog->interact(player);
         },
         [&] {
             EXPECT_EQ(dog->get_state(), StrayDog::FOLLOWING);
             EXPECT_EQ(recorder.count("changed"), 1u);
         }},
        {"the escort ambush, once",
         [&] {
             // Slightly nearer the dog than the fire, at 48 percent of the straight line between
             // them.
             const Vector2 midway = QuestLog::DOG_SITE.lerp(fire->get_global_position(), 0.48f);
             walk(midway + Vector2(0.0f, -300.0f), 20.0f);
             ASSERT_TRUE(spiders_near(midway, 100.0).empty());
             ASSERT_FALSE(log->_dog_ambush_done);
             // From 300 px in strides of 20 the stops are 280, 260 and so on to 180, then 179. The
             // ambush must therefore spring within this last stretch and not before it.
             walk(midway + Vector2(0.0f, -179.0f), 20.0f);
         },
         [&] {
             const Vector2 midway = QuestLog::DOG_SITE.lerp(fire->get_global_position(), 0.48f);
             EXPECT_TRUE(log->_dog_ambush_done);
             // The spiders start 95 px from the midpoint, so a radius of 96 takes them in with 1
             // px to spare.
             const std::vector<NightmareSpider*> ambush = spiders_near(midway, 96.0);
             ASSERT_EQ(ambush.size(), 3u);
             int stalkers = 0;
             for (const NightmareSpider* s : ambush) {
                 EXPECT_NEAR(s->home().distance_to(midway), 95.0f, 0.01f);
                 // They head for where the player stands now, unlike the site guards, whose
                 // destinations lie around their site.
                 EXPECT_EQ(s->destination, player->get_global_position());
                 stalkers += s->breed() == NightmareSpider::STALKER ? 1 : 0;
             }
             EXPECT_EQ(stalkers, 1);
             const std::vector<String> texts = texts_shown();
             // The warning is shown once for the whole ambush, not once for each of the three
             // spiders.
             EXPECT_EQ(std::count(texts.begin(), texts.end(), String("AMBUSH!")), 1);
             // They belong to no site.
             for (const QuestLog::Site& site : log->_sites)
                 for (const NightmareSpider* s : ambush)
                     for (const ObjectRef<NightmareSpider>& guard : site.guards) EXPECT_NE(guard.get(), s);
             // The braces build a temporary list of references from the raw pointers, which is the
             // form kill() takes.
             kill({ambush.begin(), ambush.end()});
         }},
        {"home: the dog house, the pages and the collar letter",
         [&] {
             walk(rest, 20.0f);
             // The dog trots after the player at its own pace.
             for (int i = 0; i < 20 * 60 && dog->get_state() != StrayDog::HOME; ++i)
                 tree.advance(SceneTree::PHYSICS_STEP);
         },
         [&] {
             ASSERT_EQ(dog->get_state(), StrayDog::HOME);
             ASSERT_TRUE(log->_dog_house);
             EXPECT_TRUE(log->_dog_house->is_visible());
             EXPECT_EQ(log->_dog_house->get_position(), fire->get_global_position() + Vector2(-82.0f, 40.0f));
             for (const ObjectRef<QuestPickup>& page : log->_notes) EXPECT_TRUE(page->is_visible());
             EXPECT_TRUE(shows(QuestLog::COLLAR));
             // A second walk past the midpoint raises nothing more.
             const std::vector<String> texts = texts_shown();
             // Zero or one is accepted, because the first ambush's label may or may not still be
             // there.
             EXPECT_LE(std::count(texts.begin(), texts.end(), String("AMBUSH!")), 1);
         }},
        {"pages 3 and 1: no cabin yet",
         [&] {
             // Indices start at zero, so this is page 3 and the later index 0 is page 1. Reading
             // them out of order shows that the log does not expect a sequence.
             log->_notes[2]->interact(player);
             EXPECT_TRUE(shows(QuestLog::PAGES[2]));
             EXPECT_EQ(letters->get_signature()->get_text(), "— " + QuestLog::PAGES[2].signature);
             log->_notes[0]->interact(player);
         },
         [&] {
             EXPECT_TRUE(shows(QuestLog::PAGES[0]));
             EXPECT_EQ(log->notes_found(), 2);
             EXPECT_FALSE(log->cabin_known);
             EXPECT_FALSE(her->get_parent());
             // The clearing belongs to the opening of the cabin, so the pile must survive the
             // first two pages.
             EXPECT_TRUE(dropped_ref);
         }},
        {"page 2 opens the cabin",
         [&] { log->_notes[1]->interact(player); },
         [&] {
             EXPECT_TRUE(shows(QuestLog::PAGES[1]));
             EXPECT_TRUE(log->cabin_known);
             auto* cabin = entities->get_node_as<QuestLandmark>("Cabin");
             ASSERT_NE(cabin, nullptr);
             EXPECT_EQ(cabin->get_position(), QuestLog::CABIN_SITE + Vector2(0.0f, -25.0f));
             Barricade* web = log->barricade.get();
             ASSERT_NE(web, nullptr);
             EXPECT_EQ(web->get_parent(), entities);
             EXPECT_EQ(web->get_name(), StringName("AlchemistPlatform"));
             // The webs exist locked from the time the log places its things and are unlocked as
             // the cabin opens.
             EXPECT_FALSE(web->locked);
             EXPECT_EQ(her->get_parent(), entities);
             EXPECT_EQ(her->get_position(), QuestLog::RESCUE_SITE);
             // Passes if the pile is freed or if it is merely taken out of the world, since it may
             // await deletion without a parent.
             EXPECT_FALSE(dropped_ref.get() && dropped_ref->get_parent()) << "the dropped pile is gone";
             for (Node* child : entities->get_children()) {
                 // Piles are recognised by type and the others by class name. The static_cast
                 // below relies on each of these classes being a Node2D.
                 const bool prop = dynamic_cast<ResourcePile*>(child) || child->is_class("Chest") ||
                                   child->is_class("Boulder") || child->is_class("TwineBush") ||
                                   child->is_class("ChoppableTree");
                 if (!prop || child->is_queued_for_deletion()) continue;
                 EXPECT_GT(static_cast<Node2D*>(child)->get_global_position().distance_to(QuestLog::RESCUE_SITE),
                           125.0f);
             }
             // Bringing the world in line again changes nothing.
             const std::vector<String> before = names_in_world();
             log->sync_progression();
             log->sync_progression();
             EXPECT_EQ(names_in_world(), before);
         }},
        {"the cabin's guards after the third page",
         [&] { walk(QuestLog::CABIN_SITE + Vector2(0.0f, 600.0f), 100.0f); },
         [&] {
             EXPECT_TRUE(log->_sites[QuestLog::CABIN_GUARDS].raised);
             kill(log->_sites[QuestLog::CABIN_GUARDS].guards);
         }},
        {"the webs broken: she speaks, then stands by the fire and talks first",
         [&] {
             Barricade* web = log->barricade.get();
             // The last strike may free the webs, so `web` is not touched after this loop; the
             // log's own reference is asked instead.
             for (int strike = 0; strike < Barricade::HITS; ++strike) web->receive_strike(1, player, Vector2());
             tree.advance(SceneTree::PHYSICS_STEP);
             EXPECT_FALSE(log->barricade);
             EXPECT_EQ(her->get_state(), Alchemist::FOLLOWING);
             EXPECT_NE(her->get_speech(), nullptr) << "she spoke";
             EXPECT_FALSE(log->laboratory_known);
             // Her journey is bracketed: not yet home after 1.5 seconds, home by 1.7. The
             // intermediate states are tested here because they are over when the check runs.
             run_seconds(1.5);
             EXPECT_NE(her->get_state(), Alchemist::HOME);
             run_seconds(0.2);
         },
         [&] {
             EXPECT_EQ(her->get_state(), Alchemist::HOME);
             EXPECT_EQ(her->get_global_position(), fire->get_global_position() + Vector2(96.0f, 52.0f));
             // Nothing in this step interacts with her, so the talk that reveals the laboratory
             // has to start from her side.
             EXPECT_TRUE(log->laboratory_known) << "her first talk told where the research lies";
             EXPECT_TRUE(log->_research_spawned);
             EXPECT_EQ(log->research->get_parent(), entities);
         }},
        {"the ruins' guards once she is home; the research to its taker",
         [&] {
             walk(QuestLog::LABORATORY_SITE + Vector2(0.0f, -600.0f), 200.0f);
             EXPECT_TRUE(log->_sites[QuestLog::LABORATORY_GUARDS].raised);
             for (const ObjectRef<NightmareSpider>& guard : log->_sites[QuestLog::LABORATORY_GUARDS].guards)
                 EXPECT_EQ(guard->variant(), NightmareSpider::HARD);
             kill(log->_sites[QuestLog::LABORATORY_GUARDS].guards);
             player->set_global_position(QuestLog::LABORATORY_SITE + Vector2(20.0f, 0.0f));
             log->research->interact(player);
         },
         [&] {
             EXPECT_TRUE(log->carrying_research);
             EXPECT_TRUE(shows(QuestLog::RESEARCH_NOTE));
             // This letter has no signature line, so the label must be hidden rather than left
             // showing the last page's signature.
             EXPECT_FALSE(letters->get_signature()->is_visible());
         }},
        {"the station",
         [&] {
             walk(rest, 200.0f);
             // Handing over takes an interaction with her. It uses up the carried research and
             // builds the station in one go.
             her->interact(player);
         },
         [&] {
             EXPECT_FALSE(log->carrying_research);
             EXPECT_TRUE(log->station_built);
             EXPECT_TRUE(her->at_work);
             EXPECT_NEAR(world->get_node_as<Survival>("Survival")->speed, clock_speed + 0.25, 1e-9);
             auto* station = entities->get_node_as<Node2D>("EmberOfAubrel");
             ASSERT_NE(station, nullptr);
             EXPECT_EQ(station->get_position(), fire->get_global_position() + Vector2(176.0f, 30.0f));
             auto* light = station->get_node_as<PointLight2D>("Light");
             ASSERT_NE(light, nullptr);
             EXPECT_EQ(light->get_position(), Vector2(0.0f, -16.0f));
             // The next swarm plans 0.8 of its weavers (at least one) and of its packs.
             auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
             // Entering the nightmare realm and giving it one tick makes the wave draw up a plan,
             // which is then compared with the uncut plan for the same level.
             Services::dimension_manager(&tree)->set_realm(DimensionManager::NIGHTMARE);
             tree.advance(SceneTree::PHYSICS_STEP);
             const NightmareWave::Plan full = NightmareWave::plan(wave->level);
             // Four weavers become 3.2 and so 3; one becomes 0.8 and so 1. The maximum matters at
             // zero, where at least one weaver is still expected.
             EXPECT_EQ(wave->last_plan.weavers,
                       std::max<int64_t>(1, std::lround(static_cast<double>(full.weavers) * 0.8)));
             // Packs are rounded alike but have no minimum: three become 2.4 and so 2, and none
             // stay none.
             EXPECT_EQ(wave->last_plan.packs, std::lround(static_cast<double>(full.packs) * 0.8));
         }},
    };
    // The trace puts the step's name into each failure message. The chain stops at the first fatal
    // failure because later steps build on the state this one should have left.
    for (const Step& step : chain) {
        SCOPED_TRACE(step.what);
        step.act();
        if (HasFatalFailure()) return;
        step.check();
        if (HasFatalFailure()) return;
    }
}

TEST_F(QuestLogTest, TheTotemCursesOnceAndForAll) {
    begin();
    auto* clock = world->get_node_as<Survival>("Survival");
    const double speed = clock->speed;
    QuestPickup* totem = log->totem.get();
    ASSERT_NE(totem, nullptr);
    EXPECT_EQ(totem->get_position(), QuestLog::TOTEM_SITE);
    EXPECT_EQ(totem->interact_text(), QuestLog::TOTEM_PROMPT);
    // A spider already alive, made 900 px from the player, shows that the curse reaches those in
    // the world and not only later ones.
    NightmareSpider* guard = log->_guard(NightmareSpider::WEAVER, player->get_global_position() + Vector2(900, 0),
                                         NightmareSpider::NORMAL);
    const int64_t health = guard->get_max_health();
    recorder.clear();
    player->set_global_position(QuestLog::TOTEM_SITE + Vector2(20.0f, 0.0f));
    totem->interact(player);
    // Taking it a second time must change nothing. A repeated curse would show as 0.5 on the clock
    // instead of 0.25, or as a second signal or text.
    log->take_totem();
    EXPECT_TRUE(log->cursed);
    EXPECT_NEAR(clock->speed, speed + 0.25, 1e-9);
    EXPECT_TRUE(guard->is_cursed());
    EXPECT_GT(guard->get_max_health(), health);
    EXPECT_EQ(recorder.count("changed"), 1u);
    const std::vector<String> texts = texts_shown();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QuestLog::CURSED_TEXT), 1);
}

// The clock's warning is emitted by hand, so the test need not wait for a real nightmare and the
// dog's state is the only thing that varies.
TEST_F(QuestLogTest, OnlyTheDogAtHomeSmellsTheComingSwarm) {
    begin();
    auto* clock = world->get_node_as<Survival>("Survival");
    auto* wave = world->get_node_as<NightmareWave>("NightmareWave");
    StrayDog* dog = log->dog.get();
    std::vector<Vector2> scents;
    log->scent.connect([&](Vector2 d) { scents.push_back(d); });
    for (Follower::State state : {StrayDog::WAITING, StrayDog::FOLLOWING}) {
        dog->set_state(state);
        clock->nightmare_near.emit();
        EXPECT_TRUE(scents.empty());
        // NaN stands for a side not yet chosen. Without the dog's scent nothing may fix it ahead
        // of the swarm.
        EXPECT_TRUE(std::isnan(wave->approach)) << "the swarm's side stays open";
        EXPECT_EQ(dog->get_warning_remaining(), 0.0);
    }
    dog->set_state(StrayDog::HOME);
    clock->nightmare_near.emit();
    ASSERT_EQ(scents.size(), 1u);
    EXPECT_NEAR(scents[0].length(), 1.0f, 1e-5f);
    // atan2 gives an angle between minus pi and pi, while `approach` may lie outside that. The
    // remainder folds it back: 5.0 becomes about -1.283, the same direction.
    EXPECT_NEAR(std::atan2(scents[0].y, scents[0].x), std::remainder(wave->approach, 2.0 * 3.14159265358979323846), 1e-5);
    // Exact equality holds because no tick has run since the signal, so nothing has counted down
    // yet.
    EXPECT_EQ(dog->get_warning_remaining(), QuestLog::BARK_SECONDS);
    EXPECT_NEAR(dog->get_warning_direction().distance_to(scents[0]), 0.0f, 1e-5f);
}

TEST_F(QuestLogTest, OnACoopHostAGuestsPageLeavesTheHostsReaderShut) {
    Session* session = Session::of(&tree);
    // Set before begin(), so the run already starts as a co-op game with this machine as its host.
    session->active = true;
    session->playing = true;
    begin();
    auto* guest = new Player();
    // An id other than the host's marks this player as someone else's, which is what keeps the
    // letter off this screen.
    guest->network_id = 2;
    guest->set_position(QuestLog::NOTE_SITES[0]);
    entities->add_child(guest);
    log->read_note(0, guest);
    // The page counts for the shared quest whoever reads it; only the opening of the letter
    // depends on the reader.
    EXPECT_TRUE(log->notes_read[0]);
    EXPECT_FALSE(letters->is_open);
    // Gives the local player the host's id, so the second page is read by the one this screen
    // belongs to and its letter opens.
    player->network_id = Session::HOST_PEER;
    log->read_note(1, player);
    EXPECT_TRUE(shows(QuestLog::PAGES[1]));
}

TEST_F(QuestLogTest, AGuestTakesTheHostsFlagsAndRunsNoRulesOfItsOwn) {
    auto* client = new ClientSession();
    client->set_name("Session");
    // Freed at once rather than queued, so the name is vacant when the replacement is added under
    // it.
    if (Node* installed = tree.get_root()->get_node("Session")) installed->free();
    client->active = true;
    client->playing = true;
    tree.get_root()->add_child(client);
    begin();
    // 300 px is well within the 640 px at which a host finds the dog, so only the guest's role can
    // explain that nothing happens.
    walk(QuestLog::DOG_SITE + Vector2(0.0f, 300.0f), 200.0f);
    EXPECT_FALSE(log->dog_found) << "only the host finds the dog";
    EXPECT_FALSE(log->_sites[QuestLog::DOG_GUARDS].raised);

    recorder.clear();
    // Set directly, since the dictionary below carries only pages and sites. The update then has
    // to build the station the flag calls for.
    log->station_built = true;
    Dictionary state;
    state.set(Variant(QuestLog::NOTES_KEY), Array{Variant(true), Variant(true), Variant(true)});
    // One pair per site, raised first and done second: the dog's guards are raised and done, the
    // cabin's raised only, the laboratory's neither.
    state.set(Variant(QuestLog::SITES_KEY),
              Array{Variant(Array{Variant(true), Variant(true)}), Variant(Array{Variant(true), Variant(false)}),
                    Variant(Array{Variant(false), Variant(false)})});
    log->take_replicated(state, false);
    EXPECT_TRUE(log->_sites[QuestLog::DOG_GUARDS].done);
    EXPECT_TRUE(log->_sites[QuestLog::CABIN_GUARDS].raised);
    EXPECT_NE(entities->get_node("EmberOfAubrel"), nullptr);
    EXPECT_EQ(log->alchemist->get_parent(), entities) << "all pages read: the cabin opened here too";
    EXPECT_EQ(recorder.count("changed"), 2u) << "the station's, then the update's";
    // Told again, the station is not built twice; a malformed pair is left alone.
    state.set(Variant(QuestLog::SITES_KEY), Array{Variant(1), Variant(2)});
    log->take_replicated(state, true);
    EXPECT_TRUE(log->_sites[QuestLog::CABIN_GUARDS].raised);
    int stations = 0;
    // Each comparison adds 1 or 0, so a second station under the same name would make the sum 2.
    for (Node* child : entities->get_children()) stations += child->get_name() == StringName("EmberOfAubrel");
    EXPECT_EQ(stations, 1);
}

// Uses a bare tree instead of the fixture, so `entities` holds nothing but what place() puts there
// and the log can be freed in mid-test.
TEST(QuestLog, PlacesTheFirstFiveAndFreesWhatNeverEnteredTheWorld) {
    SceneTree tree;
    Services::install(tree);
    auto* entities = new Node2D();
    tree.get_root()->add_child(entities);
    auto* log = new QuestLog();
    tree.get_root()->add_child(log);
    log->place(entities);
    std::vector<String> kinds;
    for (Node* child : entities->get_children()) kinds.push_back(child->get_class().str());
    // The dog and four pickups, namely the three pages and the totem. The Alchemist, webs,
    // research and recipe pages are made as well but stay out of the world.
    EXPECT_EQ(kinds, (std::vector<String>{"QuestPickup", "StrayDog", "QuestPickup", "QuestPickup", "QuestPickup"}));
    for (size_t i = 0; i < log->_notes.size(); ++i) {
        EXPECT_EQ(log->_notes[i]->get_position(), QuestLog::NOTE_SITES[i]);
        EXPECT_FALSE(log->_notes[i]->can_interact()) << "a hidden page cannot be taken";
        EXPECT_EQ(log->_notes[i]->interact_text(), QuestLog::PAGE_PROMPT);
    }
    EXPECT_TRUE(log->barricade->locked);
    EXPECT_EQ(log->research->interact_text(), QuestLog::RESEARCH_PROMPT);
    // Copies of the log's references, because its members are gone after free() and could no
    // longer show whether their objects were.
    const ObjectRef<Alchemist> her = log->alchemist;
    const ObjectRef<Barricade> web = log->barricade;
    const ObjectRef<QuestPickup> research = log->research;
    std::vector<ObjectRef<QuestPickup>> recipes;
    for (size_t i = 0; i < QuestLog::RECIPES.size(); ++i) {
        QuestPickup* page = log->recipe_pages[i].get();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->get_parent(), nullptr) << "a recipe page waits until it is asked for";
        EXPECT_EQ(page->get_position(), QuestLog::RECIPES[i].site);
        EXPECT_EQ(page->interact_text(), "Take the " + QuestLog::RECIPES[i].name + " recipe");
        recipes.emplace_back(page);
    }
    // Reading the same page twice marks it once.
    SignalRecorder recorder;
    recorder.watch(log->changed, "changed");
    log->read_note(1);
    log->read_note(1);
    // There are only three pages, so index 7 is out of range and must be ignored: it adds no page
    // and emits no signal.
    log->read_note(7);
    EXPECT_EQ(log->notes_found(), 1);
    EXPECT_EQ(recorder.count("changed"), 1u);
    // Nodes without a parent are not freed along with the tree, so the log has to free those that
    // never entered the world. The emptied references below show that it did.
    log->free();
    EXPECT_FALSE(her);
    EXPECT_FALSE(web);
    EXPECT_FALSE(research);
    for (const ObjectRef<QuestPickup>& page : recipes) EXPECT_FALSE(page);
}
