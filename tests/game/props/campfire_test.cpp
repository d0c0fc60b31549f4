/*
 * Checks the campfire's fuel, levels, prompts, signals, light and flames, for a local game, a
 * co-op host and a client. The tests change the fire by interact(), feed(), drain() and gutter(),
 * or by writing its fields as replication would, and then step frames. Rules such as wood, life
 * and level apply inside the call, while tosses, flares and light follow on later frames, when the
 * fire compares its fields with what it last showed. A first frame therefore comes before most
 * tests of those effects, to set that starting point. The host and client fixtures reuse the same
 * camp and differ in the session they pass to build().
 */
#include "game/props/campfire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/cpu_particles2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/items/items.h"
#include "game/lighting/flickering_light.h"
#include "game/network/session.h"
#include "game/props/campfire_flames.h"
#include "game/props/tossed_wood.h"
#include "game/props/ward_ring.h"
#include "game/services/services.h"
#include "tests/game/fx/fx_fixture.h"
#include "tests/support/signal_recorder.h"

namespace {

// Effects are timed in steps of a sixtieth of a second, so the frame counts in the tests convert
// directly: 30 frames are 0.5 s.
constexpr double FRAME = 1.0 / 60.0;

// The camp as the world builds it: the fire from its scene at the camp centre and the local player
// beside it, under Entities.
class CampfireTest : public testing::Test {
protected:
    void SetUp() override { build(); }

    // A session passed in joins the tree before Services::install(), so it is already there when
    // the services are set up. The tree holds the nodes from then on, and the fixture's pointers
    // only refer to them.
    void build(Session* session = nullptr) {
        if (session) {
            session->set_name("Session");
            tree.get_root()->add_child(session);
        }
        Services::install(tree);
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        // The cast is unchecked, so the root node of the scene must be a Campfire.
        fire = static_cast<Campfire*>(Campfire::make_scene());
        fire->set_position(Vector2(40, -30));
        entities->add_child(fire);
        player = new Player();
        player->set_name("Player");
        player->set_position(Vector2(100, 20));
        entities->add_child(player);
        // Watching begins after both nodes have joined the tree, so signals raised while they are
        // added stay out of the record.
        recorder.watch(fire->life_changed, "life_changed");
        recorder.watch(fire->extinguished, "extinguished");
        recorder.watch(fire->relit, "relit");
        recorder.watch(fire->fed_changed, "fed_changed");
        recorder.watch(fire->level_changed, "level_changed");
    }

    // Steps one frame at a time instead of making one long advance, because the fire reacts to
    // changes frame by frame and its flare settles a little on each.
    void frames(int n) {
        for (int i = 0; i < n; ++i) tree.advance(FRAME);
    }

    void give_wood(Player* who, int amount) { who->inventory->add(Items::WOOD, amount); }
    int wood(const Player* who) const { return who->inventory->count(Items::WOOD); }

    // Pieces in flight are children of the fire. One that has landed may still be waiting for
    // deletion, so it is not counted.
    int tossed_pieces() const {
        int n = 0;
        for (Node* child : fire->get_children())
            if (object_cast<TossedWood>(child) && !child->is_queued_for_deletion()) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the recorder goes before the tree that holds the
    // fire it watches.
    SceneTree tree;
    Node2D* entities = nullptr;
    Campfire* fire = nullptr;
    Player* player = nullptr;
    SignalRecorder recorder;
};

// Each 25 wood gains a level up to 5, and a level adds 25 to the maximum life and 50 to the ward.
// Each wood gives 3 life, capped at the maximum of the new level: after the drain leaves 10,
// feeding 24 gives 10 + 72 = 82, while feeding 49 would give 157 and stops at 125, not at the old
// 100.
TEST_F(CampfireTest, GrowsByTheWoodEverFedThroughFiveLevels) {
    struct Row {
        int64_t fed;
        int64_t level;
        double max_life;
        double life;  // after a drain of 90 and then the one feeding
        double ward;
        int64_t to_next;
        const char* prompt;  // for a player carrying 10 wood
    };
    static const Row rows[] = {
        {5, 1, 100, 25, 420, 20, "Feed the fire   -5 Wood   (20 more for level 2)"},
        {24, 1, 100, 82, 420, 1, "Feed the fire   -5 Wood   (1 more for level 2)"},
        {25, 2, 125, 85, 470, 25, "Feed the fire   -5 Wood   (25 more for level 3)"},
        {49, 2, 125, 125, 470, 1, "Feed the fire   -5 Wood   (1 more for level 3)"},
        {50, 3, 150, 150, 520, 25, "Feed the fire   -5 Wood   (25 more for level 4)"},
        {75, 4, 175, 175, 570, 25, "Feed the fire   -5 Wood   (25 more for level 5)"},
        {99, 4, 175, 175, 570, 1, "Feed the fire   -5 Wood   (1 more for level 5)"},
        {100, 5, 200, 200, 620, 0, "Feed the fire   -5 Wood"},
        {160, 5, 200, 200, 620, 0, "Feed the fire   -5 Wood"},
    };
    give_wood(player, 10);
    EXPECT_EQ(fire->interact_text(), "Feed the fire   -5 Wood   (25 more for level 2)");
    EXPECT_DOUBLE_EQ(fire->ward_radius(), 420.0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fed);
        // One fire serves every row, so its state is put back by hand first. The record is cleared
        // after the drain, so that only the signals of the feeding are compared.
        fire->fed = 0;
        fire->level = 1;
        fire->max_life = 100;
        fire->life = 100;
        ASSERT_TRUE(fire->drain(90));
        recorder.clear();
        fire->feed(r.fed);
        EXPECT_EQ(fire->fed, r.fed);
        EXPECT_EQ(fire->level, r.level);
        EXPECT_DOUBLE_EQ(fire->max_life, r.max_life);
        EXPECT_DOUBLE_EQ(fire->life, r.life);
        EXPECT_DOUBLE_EQ(fire->ward_radius(), r.ward);
        EXPECT_EQ(fire->wood_to_next_level(), r.to_next);
        EXPECT_EQ(fire->interact_text(), r.prompt);
        // One raise per level gained, in order, then the life and the feeding.
        std::vector<SignalRecorder::Entry> expected;
        // A large feeding passes through the levels one by one: 50 wood raises level_changed for 2
        // and then for 3. The later signals already carry the final values.
        for (int64_t l = 2; l <= r.level; ++l) expected.push_back({"level_changed", {l}});
        expected.push_back({"life_changed", {r.life, r.max_life}});
        expected.push_back({"fed_changed", {r.fed, r.level}});
        EXPECT_EQ(recorder.entries, expected);
    }
}

// A feeding takes the smaller of 5 and what the feeder carries. From 50 life, 3 wood gives 50 + 9
// = 59, and 5 of the next 12 give 59 + 15 = 74, leaving 7 in the pack.
TEST_F(CampfireTest, TakesAtMostFiveWoodFromTheFeederAndNothingFromAnEmptyHand) {
    ASSERT_TRUE(fire->drain(50));
    EXPECT_FALSE(fire->can_interact()) << "no wood, nothing to feed";
    fire->interact(player);
    EXPECT_EQ(fire->fed, 0);

    give_wood(player, 3);
    EXPECT_TRUE(fire->can_interact());
    EXPECT_EQ(fire->interact_text(), "Feed the fire   -3 Wood   (25 more for level 2)");
    recorder.clear();
    fire->interact(player);
    EXPECT_EQ(wood(player), 0);
    EXPECT_EQ(fire->fed, 3);
    EXPECT_DOUBLE_EQ(fire->life, 59.0);

    give_wood(player, 12);
    fire->interact(player);
    EXPECT_EQ(wood(player), 7);
    EXPECT_EQ(fire->fed, 8);
    EXPECT_DOUBLE_EQ(fire->life, 74.0);

    // A full fire gains no life but still counts the wood, and may grow.
    fire->life = fire->max_life;
    fire->feed(2);
    EXPECT_EQ(fire->fed, 10);
    EXPECT_DOUBLE_EQ(fire->life, 100.0);
    // Brings the total to 25, which gains level 2. The 45 life is measured against the new
    // maximum, so 100 climbs to 125 and the rest is lost.
    fire->feed(15);
    EXPECT_EQ(fire->level, 2);
    EXPECT_DOUBLE_EQ(fire->max_life, 125.0);
    EXPECT_DOUBLE_EQ(fire->life, 125.0);

    // The feeder given is the one that pays, whoever the prompt spoke for.
    auto* other = new Player();
    other->set_position(Vector2(-80, 0));
    entities->add_child(other);
    give_wood(other, 2);
    fire->interact(other);
    EXPECT_EQ(wood(other), 0);
    EXPECT_EQ(wood(player), 7);
    EXPECT_EQ(fire->fed, 27);
    EXPECT_EQ(fire->level, 2);
}

TEST_F(CampfireTest, GoesOutOnceAndRelightsOnceWithOneWood) {
    frames(1);
    EXPECT_TRUE(fire->drain(40));
    // drain() answers whether the fire still burns: 100 - 40 leaves 60, and taking exactly those
    // 60 puts it out.
    EXPECT_FALSE(fire->drain(60)) << "the last of the fuel is gone";
    EXPECT_TRUE(fire->out);
    EXPECT_DOUBLE_EQ(fire->life, 0.0);
    EXPECT_DOUBLE_EQ(fire->ward_radius(), 0.0);
    EXPECT_EQ(recorder.count("extinguished"), 1u);
    recorder.clear();
    EXPECT_FALSE(fire->drain(10)) << "an out fire cannot be drained";
    EXPECT_TRUE(recorder.entries.empty());
    // The frames must not raise the signal again when they find the fire out, since drain() has
    // already done so.
    frames(5);
    EXPECT_EQ(recorder.count("extinguished"), 0u) << "the host raised it already";

    give_wood(player, 1);
    EXPECT_EQ(fire->interact_text(), "Relight the fire   -1 Wood");
    fire->interact(player);
    EXPECT_FALSE(fire->out);
    EXPECT_DOUBLE_EQ(fire->life, 3.0);
    EXPECT_DOUBLE_EQ(fire->ward_radius(), 420.0);
    // The relighting wood is an ordinary feeding as well, worth 3 life and counted in fed, so
    // those two signals come before relit.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"life_changed", "fed_changed", "relit"}));
    frames(30);
    EXPECT_EQ(recorder.count("relit"), 1u);
    EXPECT_EQ(recorder.count("extinguished"), 0u);
}

TEST_F(CampfireTest, RefusesDrainsThatAreNotFuel) {
    // A refused drain returns true because the fire is still burning, and it leaves life and
    // signals alone. Infinity is refused too, instead of putting the fire out as a very large
    // finite drain does.
    for (double bad : {std::nan(""), -20.0, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(fire->drain(bad));
        EXPECT_DOUBLE_EQ(fire->life, 100.0);
    }
    EXPECT_TRUE(recorder.entries.empty());
    fire->feed(0);
    fire->feed(-4);
    EXPECT_EQ(fire->fed, 0);
    EXPECT_TRUE(recorder.entries.empty());
}

// Prompt and permission follow the acting peer's player, found in session->actors; an acting peer
// of 0 means the local player. When the peer has no player the fire cannot be used, and the prompt
// falls back to the full 5 wood.
TEST_F(CampfireTest, SpeaksForTheGuestTheHostActsFor) {
    Session* session = Services::session(&tree);
    ASSERT_NE(session, nullptr);
    auto* guest = new Player();
    guest->set_position(Vector2(-60, 10));
    entities->add_child(guest);
    give_wood(guest, 2);
    session->actors = {{1, player}, {7, guest}};
    session->acting_peer = 7;
    EXPECT_TRUE(fire->can_interact());
    EXPECT_EQ(fire->interact_text(), "Feed the fire   -2 Wood   (25 more for level 2)");
    session->acting_peer = 9;  // a peer without an avatar
    EXPECT_FALSE(fire->can_interact());
    EXPECT_EQ(fire->interact_text(), "Feed the fire   -5 Wood   (25 more for level 2)");
    session->acting_peer = 0;
    EXPECT_FALSE(fire->can_interact()) << "the local player carries nothing";
    give_wood(player, 4);
    EXPECT_EQ(fire->interact_text(), "Feed the fire   -4 Wood   (25 more for level 2)");
}

TEST_F(CampfireTest, TakesThePlayersFocusAndIsFedThroughIt) {
    EXPECT_TRUE(fire->is_in_group("interactables"));
    player->set_position(fire->get_position() + Vector2(30, 20));
    frames(2);
    // Being close is not enough: the fire is offered as a focus only while can_interact() holds.
    EXPECT_EQ(player->focus.get(), nullptr) << "nothing to feed it with";
    give_wood(player, 6);
    frames(2);
    ASSERT_EQ(player->focus.get(), static_cast<Node*>(fire));
    EXPECT_EQ(fire->get_sprite()->get_modulate(), Campfire::FOCUS_TINT);
    player->interact_with_focus();
    EXPECT_EQ(fire->fed, 5);
    EXPECT_EQ(wood(player), 1);
    // This takes the last wood, and no frame runs before the checks, so losing the focus and the
    // tint must happen within the interaction itself.
    player->interact_with_focus();
    EXPECT_EQ(fire->fed, 6);
    EXPECT_EQ(wood(player), 0);
    // Spent: the focus moves away and the highlight goes.
    EXPECT_EQ(player->focus.get(), nullptr);
    EXPECT_EQ(fire->get_sprite()->get_modulate(), Color(1, 1, 1, 1));
}

TEST_F(CampfireTest, TossesTheFedWoodFromANearPlayerAndFlaresWhenItLands) {
    frames(1);
    give_wood(player, 7);
    fire->interact(player);
    frames(1);
    EXPECT_EQ(tossed_pieces(), 5);
    EXPECT_FALSE(fire->flaring()) << "the flare waits for the wood to land";
    // The last of five pieces lands 0.28 + 4 x 0.05 s after the feeding was shown.
    frames(27);
    EXPECT_FALSE(fire->flaring());
    frames(3);
    EXPECT_TRUE(fire->flaring());
    // The tolerance covers the few frames for which the kick may already have been settling since
    // the landing.
    EXPECT_NEAR(fire->get_kick(), Campfire::FEED_KICK, 0.1);
    EXPECT_TRUE(fire->get_small_sparks()->is_emitting());
    EXPECT_FALSE(fire->get_level_sparks()->is_emitting());
    EXPECT_EQ(tossed_pieces(), 0) << "every piece is gone on landing";

    // Too far away: nothing flies and the flare comes at once.
    frames(120);
    ASSERT_FALSE(fire->flaring());
    player->set_position(fire->get_position() + Vector2(0, 230));
    fire->interact(player);
    frames(1);
    EXPECT_EQ(tossed_pieces(), 0);
    EXPECT_TRUE(fire->flaring());
}

TEST_F(CampfireTest, AGainedLevelFlaresHarderWithBothBursts) {
    frames(1);
    // At 400 away no wood is tossed, so the flare starts on the very next frame instead of waiting
    // for a landing.
    player->set_position(fire->get_position() + Vector2(0, 400));
    fire->feed(25);
    frames(1);
    EXPECT_NEAR(fire->get_kick(), Campfire::LEVEL_KICK, 0.05);
    EXPECT_TRUE(fire->get_small_sparks()->is_emitting());
    EXPECT_TRUE(fire->get_level_sparks()->is_emitting());
    // The flare settles by 1.7 a second.
    frames(60);
    // 61 frames and not 60, because the frame that starts the flare already settles it by one
    // step.
    EXPECT_NEAR(fire->get_kick(), Campfire::LEVEL_KICK - Campfire::KICK_SETTLE * 61 / 60.0, 0.02);
}

// The first frame takes the fields as they stand. Without that, a loaded fire with 60 wood behind
// it would toss and flare as if just fed.
TEST_F(CampfireTest, ARestoredFireShowsNoFeedingOnItsFirstFrame) {
    fire->fed = 60;
    fire->level = 3;
    fire->max_life = 150;
    frames(1);
    EXPECT_EQ(tossed_pieces(), 0);
    EXPECT_FALSE(fire->flaring());
}

TEST_F(CampfireTest, DrivesItsLightFromFuelLevelAndFlare) {
    FlickeringLight* light = fire->get_light();
    ASSERT_NE(light, nullptr);
    // These are read before the first frame. A full fire at level 1 leaves them unchanged, and
    // every later expectation is a factor on these starting values, so the factors must not build
    // up from frame to frame.
    const double energy = light->base_energy, reach = light->base_texture_scale;
    const double flicker = light->flicker_amount;
    const Vector2 picture = fire->get_sprite()->get_scale();
    frames(1);
    EXPECT_DOUBLE_EQ(light->base_energy, energy);
    EXPECT_DOUBLE_EQ(light->base_texture_scale, reach);
    EXPECT_DOUBLE_EQ(light->flicker_amount, flicker);

    // A quarter of the fuel: strength lerp(0.3, 1, 0.5) = 0.65.
    ASSERT_TRUE(fire->drain(75));
    frames(1);
    EXPECT_NEAR(light->base_energy, energy * 0.65, 1e-9);
    // Reach falls less than brightness: at strength 0.65 it keeps 0.6 + 0.26 = 0.86 of its full
    // size.
    EXPECT_NEAR(light->base_texture_scale, reach * (0.6 + 0.4 * 0.65), 1e-9);
    EXPECT_NEAR(light->flicker_amount, flicker * 2.6, 1e-12) << "a drain unsettles the flame";
    frames(15);
    EXPECT_NEAR(light->flicker_amount, flicker, 1e-12);

    // The gust's shrink: kick -0.7, and the flame unsettled again.
    fire->gutter();
    frames(1);
    const double kick = fire->get_kick();
    // The frame that shows the gust already settles it by 1.7 / 60, leaving about -0.672. The
    // picture's height is then multiplied by about 0.839 and the light by about 0.798, well above
    // its floor of 0.2.
    EXPECT_NEAR(kick, -0.7 + 1.7 * FRAME, 1e-9);
    EXPECT_NEAR(light->flicker_amount, flicker * 2.6, 1e-12);
    EXPECT_NEAR(fire->get_sprite()->get_scale().y, picture.y * (1 + 0.24 * kick), 1e-5);
    EXPECT_NEAR(light->base_energy, energy * 0.65 * std::max(0.2, 1 + 0.3 * kick), 1e-9);
    // At 1.7 a second the kick of -0.7 is gone after about 0.41 s, so one second leaves the next
    // expectations free of it.
    frames(60);

    // The top level at full fuel.
    fire->level = 5;
    fire->max_life = fire->life = 200;
    frames(1);
    EXPECT_NEAR(light->base_energy, energy * 1.2, 1e-9);
    EXPECT_NEAR(light->base_texture_scale, reach * 1.6, 1e-9);
    EXPECT_NEAR(fire->get_sprite()->get_scale().x, picture.x * 1.4, 1e-5);
    EXPECT_DOUBLE_EQ(fire->get_ward_ring()->radius, 620.0);
    EXPECT_TRUE(fire->get_ward_ring()->is_visible());
    EXPECT_TRUE(fire->get_embers()->is_emitting());

    // Out: no light, no embers, no ring, no flames.
    ASSERT_FALSE(fire->drain(500));
    frames(1);
    EXPECT_DOUBLE_EQ(light->base_energy, 0.0);
    EXPECT_FALSE(fire->get_embers()->is_emitting());
    EXPECT_FLOAT_EQ(fire->get_embers()->get_modulate().a, 0.0f);
    EXPECT_FALSE(fire->get_ward_ring()->is_visible());
    frames(8);
    auto* flames = fire->get_node_as<CampfireFlames>("Flames");
    ASSERT_NE(flames, nullptr);
    // The drawing is refreshed before its commands are read, so the result reflects the fire being
    // out.
    flames->update_draw();
    EXPECT_TRUE(flames->get_draw_commands().empty());
}

TEST_F(CampfireTest, PlaysEightFlameFramesATenASecond) {
    auto* flames = fire->get_node_as<CampfireFlames>("Flames");
    ASSERT_NE(flames, nullptr);
    std::vector<int> seen;
    // 59 frames are 0.983 s, which ends within the tenth picture, before an eleventh is due. Only
    // changes are noted, so the list shows the order of pictures and the wrap from 7 to 0.
    for (int i = 0; i < 59; ++i) {
        frames(1);
        if (seen.empty() || seen.back() != flames->get_frame()) seen.push_back(flames->get_frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1}));
    flames->update_draw();
    EXPECT_FALSE(flames->get_draw_commands().empty());
}

// Runs the same camp with a session that records what the fire hands over for other peers, instead
// of needing a second game.
class CampfireHostTest : public CampfireTest {
protected:
    void SetUp() override {
        session = new RecordingSession();
        build(session);
    }

    // What was handed to the co-op layer since the last look, as kind and, for sounds, the cue.
    std::vector<std::string> handed_over() {
        std::vector<std::string> out;
        for (const RecordingSession::Mirrored& m : session->mirrored)
            out.push_back(
                std::string(m.kind.c_str()) +
                (m.kind == StringName("sfx") ? std::string(":") + m.args[0].to_string().c_str() : ""));
        return out;
    }

    RecordingSession* session = nullptr;
};

TEST_F(CampfireHostTest, SoundsAndTellsAFeedingAndItsFlare) {
    frames(1);
    give_wood(player, 4);
    fire->interact(player);
    frames(1);
    EXPECT_EQ(handed_over(), (std::vector<std::string>{"sfx:logs_settle", "float_text"}));
    const RecordingSession::Mirrored& sound = session->mirrored[0];
    EXPECT_EQ(sound.position, fire->get_global_position());
    EXPECT_DOUBLE_EQ(sound.args[2].to_float(), -4.0);
    EXPECT_DOUBLE_EQ(sound.args[3].to_float(), 0.9);
    const RecordingSession::Mirrored& text = session->mirrored[1];
    EXPECT_EQ(text.args[1].to_string(), String("+4 Wood to the fire"));
    EXPECT_EQ(text.position, fire->get_global_position() + Vector2(0, -112));
    session->mirrored.clear();
    // Four pieces fly, the last landing at 0.28 + 3 x 0.05 = 0.43 s, so 30 frames cover it. The
    // burst is handed over then, not together with the feeding.
    frames(30);
    EXPECT_EQ(handed_over(), std::vector<std::string>{"sfx:fire_burst"});
    EXPECT_DOUBLE_EQ(session->mirrored[0].args[2].to_float(), -7.0);
    EXPECT_DOUBLE_EQ(session->mirrored[0].args[3].to_float(), 1.1);
}

// 30 wood reaches level 2, and with the player 400 away the flare needs no landing, so feeding,
// level and burst are all handed over in a single frame and in this order.
TEST_F(CampfireHostTest, CelebratesALevelAndPuffsDustOnAGust) {
    frames(1);
    player->set_position(fire->get_position() + Vector2(0, 400));
    fire->feed(30);
    frames(1);
    EXPECT_EQ(handed_over(), (std::vector<std::string>{"sfx:logs_settle", "float_text", "pulse", "pulse",
                                                       "float_text", "sfx:fire_burst", "sfx:experience"}));
    EXPECT_DOUBLE_EQ(session->mirrored[2].args[1].to_float(), 120.0);
    // The second pulse is as wide as the ward at level 2: 420 + 50 = 470.
    EXPECT_DOUBLE_EQ(session->mirrored[3].args[1].to_float(), 470.0);
    EXPECT_EQ(session->mirrored[4].args[1].to_string(), String("The fire grows: level 2"));
    EXPECT_EQ(session->mirrored[4].position, fire->get_global_position() + Vector2(0, -134));
    session->mirrored.clear();
    // Every peer that shows the gust puffs its own dust, so none is sent on.
    auto bursts = [&] {
        int n = 0;
        for (Node* child : entities->get_children())
            if (object_cast<CPUParticles2D>(child)) ++n;
        return n;
    };
    // Compared as a difference, so bursts already under Entities do not matter. The dust must
    // appear within gutter() itself, as no frame runs in between.
    const int before = bursts();
    fire->gutter();
    EXPECT_TRUE(handed_over().empty());
    EXPECT_EQ(bursts(), before + 1);
}

class CampfireClientTest : public CampfireTest {
protected:
    void SetUp() override { build(new ClientSession()); }
};

// Writing the fields stands in for an update from the host. The fire notices the change by
// comparing out with what it last showed, so each turn raises one signal. The exact lists also
// show that new values of life and fed raise nothing here.
TEST_F(CampfireClientTest, RaisesOutAndRelitOnceFromTheReplicatedField) {
    frames(1);
    fire->out = true;
    fire->life = 0;
    frames(1);
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"extinguished"});
    frames(10);
    EXPECT_EQ(recorder.count("extinguished"), 1u);
    fire->out = false;
    fire->life = 3;
    fire->fed = 1;
    frames(10);
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"extinguished", "relit"}));
}

TEST_F(CampfireClientTest, ShowsFeedingsOfOneUpdateAsOneAndLeavesTheRulesToTheHost) {
    frames(1);
    give_wood(player, 10);
    fire->interact(player);
    fire->feed(5);
    // The answer is still true, since the client's fire burns on, but no fuel is taken.
    EXPECT_TRUE(fire->drain(10));
    EXPECT_EQ(fire->fed, 0) << "a client never feeds";
    EXPECT_DOUBLE_EQ(fire->life, 100.0);
    EXPECT_EQ(wood(player), 10);

    // Two feedings of the host, 3 and 4 wood, arrive in one update.
    fire->fed = 7;
    frames(1);
    EXPECT_EQ(tossed_pieces(), 5);
    for (Node* child : entities->get_children())
        EXPECT_EQ(object_cast<Label>(child), nullptr)
            << "texts reach a client from the host, not from its fire";
    frames(29);
    EXPECT_TRUE(fire->flaring());
    EXPECT_NEAR(fire->get_kick(), Campfire::FEED_KICK, 0.1);
    frames(60);
    EXPECT_FALSE(fire->flaring()) << "one flare only";
    EXPECT_EQ(tossed_pieces(), 0);

    // Arriving on separate frames, they are two feedings.
    fire->fed = 10;
    frames(1);
    EXPECT_EQ(tossed_pieces(), 3);
    // The jump from 10 to 14 adds 4 pieces while the 3 of the frame before are still in the air,
    // which makes 7.
    fire->fed = 14;
    fire->level = 1;
    frames(1);
    EXPECT_EQ(tossed_pieces(), 7);
}

}  // namespace
