#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/collision_shape2d.h"
#include "engine/physics/rectangle_shape2d.h"
#include "engine/physics/static_body2d.h"
#include "engine/scene/scene_registry.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/actors/strike_target.h"
#include "game/building/structure.h"
#include "game/fx/combat_fx.h"
#include "game/fx/pulse_ring.h"
#include "game/game_scenes.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/world/follow_camera.h"
#include "tests/game/actors/nightmare_spider_test_access.h"
#include "tests/game/actors/player_fixture.h"
#include "tests/game/actors/player_test_access.h"
#include "tests/game/fx/fx_fixture.h"

namespace {

constexpr double STEP = SceneTree::PHYSICS_STEP;

// A target standing in for the creatures and props: it answers every blow with a set outcome and keeps
// what it was given. With `solid` it is a body on the world layer, as the props are.
class Dummy : public StaticBody2D, public StrikeTarget {
public:
    struct Blow {
        int64_t damage;
        Player* source;
        Vector2 direction;
    };
    StringName answer{"flesh"};
    std::vector<Blow> blows;
    // Runs after the blow is recorded and before the answer goes back, so a test can change the
    // world in the middle of a strike. Left empty, it is skipped.
    std::function<void()> on_blow;

    StringName receive_strike(int64_t damage, Player* source, Vector2 direction) override {
        blows.push_back({damage, source, direction});
        if (on_blow) on_blow();
        return answer;
    }
};

// The node pointers here are plain handles to nodes that are handed over with add_child, so the
// fixture has no teardown that deletes them.
class PlayerStrikesTest : public testing::Test {
protected:
    SceneTree tree;
    RecordingSession* session = nullptr;
    Node2D* entities = nullptr;
    Player* player = nullptr;

    // The scenes are registered before the player is instantiated by its scene key. The name
    // "Entities" is relied on later: the camera test finds the player through the path
    // "../Entities/Player".
    void SetUp() override {
        session = new RecordingSession();
        session->set_name("Session");
        tree.get_root()->add_child(session);
        Services::install(tree);
        register_game_scenes();
        entities = new Node2D();
        entities->set_name("Entities");
        tree.get_root()->add_child(entities);
        player = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
        entities->add_child(player);
    }

    // Returns void because ASSERT_ macros leave the function they stand in with a bare return. The
    // check confirms that the tool really is in hand before a test counts on its reach or damage.
    void hold_tool(const StringName& tool) {
        player->inventory->add(tool, 1);
        player->weapon->equip(tool);
        ASSERT_EQ(player->weapon->get_equipped(), tool);
    }
    // A target that is not solid sits on no collision layer, so it can be struck without standing
    // in the way of a line to another target. Membership of "melee_targets" is what both kinds
    // share, whereas the shape and the world layer belong to the solid one.
    Dummy* dummy(Vector2 at, bool solid = false) {
        auto* d = new Dummy();
        d->set_position(at);
        d->set_collision_layer(solid ? Player::WORLD_LAYER : 0);
        d->set_collision_mask(0);
        if (solid) {
            auto* shape = new CollisionShape2D();
            shape->set_shape(std::make_shared<RectangleShape2D>(Vector2(10, 10)));
            d->add_child(shape);
        }
        d->add_to_group("melee_targets");
        entities->add_child(d);
        return d;
    }
    StaticBody2D* wall(Vector2 at, Vector2 size) { return solid_box(entities, at, size); }
    // The breed and variant fix the starting health: the test of the daunted creature counts on 60
    // and waits for it to change.
    NightmareSpider* spider(Vector2 at) {
        auto* s = new NightmareSpider();
        s->set_breed(NightmareSpider::WEAVER);
        s->set_variant(NightmareSpider::NORMAL);
        s->set_position(at);
        entities->add_child(s);
        return s;
    }
    // max_health is set before the node enters the tree and health after it, so the health a test
    // asks for is the last value written, whatever entering the tree does to it.
    Structure* structure(Vector2 at, int64_t health, int64_t max_health = 120) {
        auto* s = new Structure();
        s->max_health = max_health;
        s->set_position(at);
        entities->add_child(s);
        s->health = health;
        return s;
    }
    // Everything but the player, so each row of a table starts from an empty world.
    void clear() {
        // The list is held in a local copy because free() removes children from the parent while
        // the loop runs. Nodes outside "Entities", such as the session or a camera under the root,
        // are left alone.
        const std::vector<Node*> children = entities->get_children();
        for (Node* child : children)
            if (child != player) child->free();
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) tree.advance(STEP);
    }
    // Swings toward the offset and runs the ticks up to and including the one that lands the blow.
    void swing_to_impact(Vector2 offset) {
        // The loop stops on the first tick whose elapsed time reaches the impact, so callers see
        // the weapon while any hold from the blow is still on it. The limit of 120 ticks keeps a
        // swing that never gets there from hanging the test, and the last check then reports it.
        ASSERT_TRUE(player->begin_swing(offset));
        for (int i = 0; i < 120 && player->weapon->get_elapsed() < player->weapon->get_timing().impact; ++i)
            tick();
        ASSERT_GE(player->weapon->get_elapsed(), player->weapon->get_timing().impact);
    }
};

// One row of the reach table. struck needs one entry for each target, in the same order, because
// the loop below indexes it by target number.
struct Layout {
    const char* label;
    std::vector<Vector2> targets;
    std::vector<bool> struck;
    std::vector<std::pair<Vector2, Vector2>> walls;  // centre, size
};

// The two rows to the side bracket the width of the front: (20, 40) lies about 63 degrees off the
// aim and is met, while (10, 40) lies about 76 degrees off and is not, though it is nearer. The
// blocking wall spans y from -20 to 20 across the line to (50, 0); the harmless one starts at y =
// 20 and leaves that line free.
TEST_F(PlayerStrikesTest, ABlowMeetsWhatIsInReachInFrontAndInClearLine) {
    // Bare hands reach 62 px; the blow goes east.
    const std::vector<Layout> layouts = {
        {"in reach ahead", {{40, 0}}, {true}, {}},
        {"at the very edge of reach", {{62, 0}}, {true}, {}},
        {"just beyond reach", {{63, 0}}, {false}, {}},
        {"behind", {{-40, 0}}, {false}, {}},
        {"aside but still in front", {{20, 40}}, {true}, {}},
        {"too far aside", {{10, 40}}, {false}, {}},
        {"behind but within 12 px", {{-12, 0}}, {true}, {}},
        {"behind just past 12 px", {{-13, 0}}, {false}, {}},
        {"behind a wall", {{50, 0}}, {false}, {{{25, 0}, {6, 40}}}},
        {"beside a wall that is not in the way", {{50, 0}}, {true}, {{{25, 30}, {6, 20}}}},
        {"two at once, one out of reach", {{30, 10}, {80, 0}}, {true, false}, {}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        clear();
        std::vector<Dummy*> made;
        for (Vector2 at : layout.targets) made.push_back(dummy(at));
        for (const auto& w : layout.walls) wall(w.first, w.second);
        tick();
        const std::vector<Node2D*> met = player->strike_targets(Vector2(1, 0));
        // Looks for membership alone, so the order in which strike_targets lists its finds is not
        // tested here.
        for (size_t i = 0; i < made.size(); ++i) {
            const bool hit = std::find(met.begin(), met.end(), made[i]) != met.end();
            EXPECT_EQ(hit, layout.struck[i]) << "target " << i;
        }
    }
}

// The trunk is on the same layer as a wall, so a line drawn to its centre runs into its own shape,
// and that must not count against it. The hidden target at 55 px is within the reach of 62, which
// leaves the trunk as the reason it is not met.
TEST_F(PlayerStrikesTest, ASolidTargetDoesNotBlockTheLineToItselfButBlocksTheOneBehind) {
    Dummy* trunk = dummy({30, 0}, true);
    Dummy* hidden = dummy({55, 0});
    tick();
    const std::vector<Node2D*> met = player->strike_targets(Vector2(1, 0));
    ASSERT_EQ(met.size(), 1u);
    EXPECT_EQ(met[0], trunk);
    EXPECT_NE(met[0], hidden);
}

TEST_F(PlayerStrikesTest, TheImpactStrikesEveryTargetMetWithTheDamageAndFeelsTheHardestAnswer) {
    player->level = 5;
    player->level_damage_bonus = 4;
    Dummy* wounded = dummy({40, 0});
    Dummy* killed = dummy({30, 20});
    Dummy* away = dummy({-40, 0});
    killed->answer = StringName("kill");
    tick();
    swing_to_impact({1, 0});
    // Bare hands deal 8, and the level's bonus adds 4.
    ASSERT_EQ(wounded->blows.size(), 1u);
    ASSERT_EQ(killed->blows.size(), 1u);
    EXPECT_TRUE(away->blows.empty());
    EXPECT_EQ(wounded->blows[0].damage, 12);
    EXPECT_EQ(wounded->blows[0].source, player);
    EXPECT_EQ(killed->blows[0].direction, player->weapon->get_direction());
    EXPECT_DOUBLE_EQ(player->weapon->get_hitstop(), 0.12);
    EXPECT_DOUBLE_EQ(player->weapon->get_elapsed(), player->weapon->get_timing().impact);
}

TEST_F(PlayerStrikesTest, EachOutcomeHoldsTheWeaponAndShakesTheCameraAsItsImpactSays) {
    struct Row {
        const char* outcome;
        double hitstop;
        double trauma;
    };
    const std::vector<Row> rows = {
        {"kill", 0.12, 0.6}, {"fell", 0.1, 0.5},     {"flesh", 0.075, 0.34},
        {"wood", 0.06, 0.24}, {"deflect", 0.05, 0.2}, {"", 0.0, 0.0},
    };
    Dummy* target = dummy({40, 0});
    FollowCamera* camera = nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outcome);
        EXPECT_DOUBLE_EQ(Player::hitstop_for(StringName(row.outcome)), row.hitstop);
        EXPECT_DOUBLE_EQ(Player::impact_for(StringName(row.outcome)).trauma, row.trauma);
        // A fresh camera each time, so the trauma read is this blow's alone.
        if (camera) camera->free();
        camera = new FollowCamera();
        camera->target_path = "../Entities/Player";
        camera->set_trauma_decay(0.0);
        tree.get_root()->add_child(camera);
        ASSERT_EQ(FollowCamera::current(&tree), camera);
        // The previous row's swing may still be held or recovering, and begin_swing refuses while
        // the weapon is busy, so the loop waits until it is free.
        for (int i = 0; i < 120 && !player->weapon->can_swing(); ++i) tick();
        target->answer = StringName(row.outcome);
        swing_to_impact({1, 0});
        EXPECT_DOUBLE_EQ(player->weapon->get_hitstop(), row.hitstop);
        // The camera has let one tick of its shake decay by the time it is read.
        EXPECT_NEAR(camera->get_trauma(), row.trauma, 0.01);
        if (row.hitstop == 0.0) {
            EXPECT_GT(player->weapon->get_elapsed(), player->weapon->get_timing().impact)
                << "a blow that is not felt must not stop the swing";
        }
    }
    // An answer that is not in the table gives no hold, just like the empty one.
    EXPECT_DOUBLE_EQ(Player::hitstop_for(StringName("splash")), 0.0);
}

// Both targets are in reach when the swing lands, and queue_free leaves the second one in memory
// until later. The strike therefore has to notice the pending removal itself. The result goes into
// a local flag because the second target may already be deleted when the test reads it.
TEST_F(PlayerStrikesTest, ABlowThatRemovesAnotherTargetSkipsIt) {
    Dummy* first = dummy({30, 0});
    Dummy* second = dummy({40, 0});
    bool second_struck = false;
    first->on_blow = [second] { second->queue_free(); };
    second->on_blow = [&second_struck] { second_struck = true; };
    tick();
    swing_to_impact({1, 0});
    EXPECT_EQ(first->blows.size(), 1u);
    EXPECT_FALSE(second_struck);
}

TEST_F(PlayerStrikesTest, AssistanceTurnsTheSwingToTheBestTargetInClearLine) {
    // Bare hands: assistance looks 62 + 26 px out and 0.7 rad to either side.
    struct Row {
        const char* label;
        std::vector<Vector2> targets;
        int chosen;  // index into targets, or -1 for the aim as it was
        bool walled = false;
    };
    // The look ends at 88 px, so 89 is beyond it, and (30, 30) lies at 0.785 rad, outside 0.7.
    // (70, 10) and (40, 6) are at almost the same angle, 0.142 and 0.149 rad, so distance decides
    // between them. The mirrored pair is run in both orders to show that the tie goes to the
    // earlier target and not to one side.
    const std::vector<Row> rows = {
        {"none near", {}, -1},
        {"one ahead and aside", {{60, 20}}, 0},
        {"beyond the look", {{89, 0}}, -1},
        {"outside the angle", {{30, 30}}, -1},
        {"the nearer of two on one side", {{70, 10}, {40, 6}}, 1},
        {"two at equal score: the earlier", {{40, 10}, {40, -10}}, 0},
        {"two at equal score the other way round: the earlier", {{40, -10}, {40, 10}}, 0},
        {"behind a wall", {{60, 10}}, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        clear();
        std::vector<Dummy*> made;
        for (Vector2 at : row.targets) made.push_back(dummy(at));
        if (row.walled) wall({30, 5}, {6, 40});
        tick();
        const Vector2 got = player->assisted_direction({50, 0});
        // The aim passed in is 50 long, yet the expected result has length 1 even when no target
        // is chosen.
        const Vector2 want = row.chosen < 0 ? Vector2(1, 0) : row.targets[row.chosen].normalized();
        EXPECT_NEAR(got.x, want.x, 1e-5);
        EXPECT_NEAR(got.y, want.y, 1e-5);
    }
}

// The two stand in mirrored places and the prop is added first, so under the rule for ties the
// prop would win. The creature's win must then come from its being a creature.
TEST_F(PlayerStrikesTest, ACreatureWinsTheAimOverAPropAtTheSameAngleAndDistance) {
    dummy({40, 10});
    NightmareSpider* creature = spider({40, -10});
    const Vector2 got = player->assisted_direction({1, 0});
    const Vector2 want = creature->get_global_position().normalized();
    EXPECT_NEAR(got.x, want.x, 1e-5);
    EXPECT_NEAR(got.y, want.y, 1e-5);
}

// The serial counts accepted swings: refusals while busy, dead or in the middle of a swing must
// leave it as it was.
TEST_F(PlayerStrikesTest, ASwingIsRefusedWhileBusyLockedOrFallenAndCountsOnTheHost) {
    const int64_t serial = player->net_state().network_swing_serial;
    player->set_busy(true);
    EXPECT_FALSE(player->begin_swing({1, 0}));
    player->set_busy(false);
    player->dead = true;
    EXPECT_FALSE(player->begin_swing({1, 0}));
    player->dead = false;
    EXPECT_EQ(player->net_state().network_swing_serial, serial);
    EXPECT_TRUE(player->begin_swing({1, 0}));
    EXPECT_EQ(player->net_state().network_swing_serial, serial + 1);
    // The weapon is mid-swing: a second swing now is refused and counts nothing.
    EXPECT_FALSE(player->begin_swing({1, 0}));
    EXPECT_EQ(player->net_state().network_swing_serial, serial + 1);
}

// The readiness is spent as soon as the swing begins, but its bonus stays in melee_damage until
// the impact, so a creature is worth 10 + 34 = 44 and a prop stays at 10. Once the swing has
// ended, the creature is back to 10 as well.
TEST_F(PlayerStrikesTest, ABoldSwingSpendsTheReadinessAndAddsItsDamageToCreaturesOnly) {
    PlayerTestAccess::timed(*player).bold_ready = true;
    player->level = 3;
    player->level_damage_bonus = 2;
    NightmareSpider* creature = spider({40, 0});
    Dummy* prop = dummy({30, 0});
    ASSERT_TRUE(player->begin_swing({1, 0}));
    EXPECT_FALSE(player->timed().bold_ready);
    // Bare hands 8 + 2; the bold blow adds (30 + 2) x 1.06 = 33.92, whole 34.
    EXPECT_EQ(player->melee_damage(creature), 44);
    EXPECT_EQ(player->melee_damage(prop), 10);
    for (int i = 0; i < 120 && player->weapon->is_swinging(); ++i) tick();
    EXPECT_EQ(player->melee_damage(creature), 10) << "the bold blow ends with its swing's impact";
}

TEST_F(PlayerStrikesTest, ABoldBlowDauntsTheCreatureItLandsOnAndTheCreatureAnswers) {
    PlayerTestAccess::timed(*player).bold_ready = true;
    NightmareSpider* creature = spider({40, 0});
    ASSERT_TRUE(player->begin_swing({1, 0}));
    // Stops on the tick in which the health first leaves 60, so the cooldown and freeze below are
    // read before they have had time to run down.
    for (int i = 0; i < 120 && creature->health == 60; ++i) tick();
    // Bare hands 8 and the bold 30: a wound, not a kill.
    EXPECT_EQ(creature->health, 22);
    // The daunt's delay outlasts the blow's own stagger.
    EXPECT_GT(NightmareSpiderTestAccess::cooldown(*creature), 0.9);
    EXPECT_GT(NightmareSpiderTestAccess::freeze(*creature), 0.0);
}

TEST_F(PlayerStrikesTest, DamageFollowsTheLevelTheMultiplierAndTheFangs) {
    EXPECT_EQ(player->melee_damage(nullptr), 8);
    player->level_damage_bonus = 4;
    EXPECT_EQ(player->melee_damage(nullptr), 12);
    // Fury and War Cry: 12 x 1.5 x 1.4 = 25.2.
    PlayerTestAccess::timed(*player).fury_remaining = 5.0;
    PlayerTestAccess::timed(*player).empowered_remaining = 5.0;
    EXPECT_EQ(player->melee_damage(nullptr), 25);
    PlayerTestAccess::timed(*player).fury_remaining = 0.0;
    PlayerTestAccess::timed(*player).empowered_remaining = 0.0;
    player->boon_stats.might = 0.25;
    EXPECT_EQ(player->melee_damage(nullptr), 15);
    player->boon_stats.might = 0.0;
    player->level_damage_bonus = 0;

    player->take_role("wild_knight");
    // Without the knight's starting kit, so the pack holds only what each step puts in it.
    player->inventory->slots.assign(player->inventory->size(), Inventory::Slot{});
    player->set_wolf_form(true);
    player->_sync_held();
    ASSERT_EQ(player->weapon->get_equipped(), Items::FANGS);
    EXPECT_EQ(player->tool_damage(), 24) << "no weapon of the line in the pack";
    const Items::WeaponLine& line = *Items::WEAPONS.find(StringName("wild_knight"));
    player->inventory->add(line[0], 1);
    // The fangs take nine tenths of the weapon's damage, rounded, but no less than 24. A weapon of
    // 40 would give 36, while one of 20 would give 18 and so leave 24.
    EXPECT_EQ(player->tool_damage(), std::max<int64_t>(24, std::lround(0.9 * Items::tool(line[0]).damage)));
    player->inventory->add(line[4], 1);
    EXPECT_EQ(player->tool_damage(), std::max<int64_t>(24, std::lround(0.9 * Items::tool(line[4]).damage)))
        << "the highest tier held counts";
}

// Mending reaches 70 + 12 = 82 px, so the structure at 83 is left out. Each repair adds 25 up to
// the maximum: 60 becomes 85, while 110 stops at 120. The small wall sits exactly halfway along
// the line to the walled structure, which would stop a blow but does not stop a repair.
TEST_F(PlayerStrikesTest, AMendingToolRepairsEveryDamagedStructureInReachInFrontWhoeverBuiltIt) {
    hold_tool(Items::WRENCH);  // reach 70, repairs 25
    Player* other = dynamic_cast<Player*>(SceneRegistry::instantiate(Player::SCENE));
    other->set_position({-300, -300});
    entities->add_child(other);
    Structure* own = structure({50, 0}, 60);
    Structure* theirs = structure({40, 30}, 110);
    Structure* nobodys = structure({-10, 0}, 10);
    Structure* behind = structure({-40, 0}, 10);
    Structure* far = structure({83, 0}, 10);
    Structure* sound = structure({20, -30}, 120);
    Structure* wrecked = structure({30, 10}, 0);
    Structure* walled = structure({60, -20}, 50);
    own->builder = player;
    theirs->builder = other;
    wall({30, -10}, {4, 4});
    tick();
    swing_to_impact({1, 0});
    EXPECT_EQ(own->health, 85);
    EXPECT_EQ(theirs->health, 120) << "mended up to the most it can hold";
    EXPECT_EQ(nobodys->health, 35) << "within 12 px, whichever way";
    EXPECT_EQ(behind->health, 10);
    EXPECT_EQ(far->health, 10) << "beyond reach + 12";
    EXPECT_EQ(sound->health, 120);
    EXPECT_EQ(wrecked->health, 0);
    EXPECT_EQ(walled->health, 75) << "mending needs no clear line";
    // A mended structure is felt like a blow on wood.
    EXPECT_DOUBLE_EQ(player->weapon->get_hitstop(), 0.06);
}

TEST_F(PlayerStrikesTest, AStructureWearsItsDamageAndReportsEveryRefusedRepair) {
    Structure* s = structure({0, 0}, 120);
    EXPECT_EQ(s->get_modulate(), Color(1, 1, 1));
    s->health = 0;
    EXPECT_FALSE(s->repair(25)) << "wrecked";
    s->health = 120;
    EXPECT_FALSE(s->repair(25)) << "undamaged";
    s->health = 60;
    EXPECT_TRUE(s->repair(25));
    EXPECT_EQ(s->health, 85);
    const Color tint = s->get_modulate();
    // The tint moves from white towards WORN by the share of health that is missing. At 85 of 120
    // that share is 35/120, about 0.29.
    EXPECT_NEAR(tint.r, 1.0 - (1.0 - Structure::WORN.r) * 35.0 / 120.0, 1e-5);
    EXPECT_NEAR(tint.b, 1.0 - (1.0 - Structure::WORN.b) * 35.0 / 120.0, 1e-5);
    auto* ghost = new Structure();
    ghost->ghost = true;
    entities->add_child(ghost);
    // A health of 1 rules out the refusal given to wrecked structures.
    ghost->health = 1;
    EXPECT_FALSE(ghost->repair(25));
    EXPECT_FALSE(ghost->is_in_group("structures"));
    EXPECT_TRUE(s->is_in_group("structures"));
}

// With the session active and playing, effects are recorded as they are sent on. The smite must
// leave one ring in this world and no pulse, sparks or heal sound in that record. The pulse made
// by hand at the end proves that recording was working, so the absence before it means something.
TEST_F(PlayerStrikesTest, TheSmiteOfACastIsMadeHereAndNeverSentOn) {
    session->active = true;
    session->playing = true;
    player->take_role("cleric");
    hold_tool(Items::class_weapon(StringName("cleric")));
    ASSERT_EQ(Items::tool(player->weapon->get_equipped()).style, StringName("cast"));
    Dummy* target = dummy({50, 0});
    tick();
    // Drops whatever taking the role and equipping may have sent, so the loop below looks at the
    // swing's effects alone.
    session->mirrored.clear();
    swing_to_impact({1, 0});
    EXPECT_EQ(target->blows.size(), 1u);
    for (const RecordingSession::Mirrored& m : session->mirrored) {
        EXPECT_NE(m.kind, StringName("pulse"));
        EXPECT_NE(m.kind, StringName("sparks"));
        if (m.kind == StringName("sfx")) {
            EXPECT_NE(m.args[0].to_string_name(), StringName("heal"));
        }
    }
    int rings = 0;
    for (Node* child : entities->get_children())
        if (dynamic_cast<PulseRing*>(child)) ++rings;
    EXPECT_EQ(rings, 1);
    // Effects outside a swing are still sent.
    CombatFx::pulse(entities, {0, 0}, 10, Color(1, 1, 1));
    ASSERT_FALSE(session->mirrored.empty());
    EXPECT_EQ(session->mirrored.back().kind, StringName("pulse"));
}

}  // namespace

namespace {

// The action stays pressed through the lock and unlock, and no new swing may start until it has
// been released and pressed again. The tick between release and press lets the player see the
// button up. The input object is shared by the whole process, so the final release keeps the held
// button from reaching later tests.
TEST_F(PlayerStrikesTest, HoldingSwingRepeatsSwingsButNotUntilReleasedAfterALock) {
    Input* input = Input::get_singleton();
    input->action_press("swing");
    tick();
    EXPECT_TRUE(player->weapon->is_swinging());
    const int64_t first = player->net_state().network_swing_serial;
    for (int i = 0; i < 60; ++i) tick();
    EXPECT_GT(player->net_state().network_swing_serial, first + 1) << "held, swings follow one another";

    // Closing a menu locks and unlocks: the click that closed it must not swing.
    player->set_controls_locked(true);
    player->set_controls_locked(false);
    for (int i = 0; i < 60 && player->weapon->is_swinging(); ++i) tick();
    const int64_t before = player->net_state().network_swing_serial;
    tick(10);
    EXPECT_EQ(player->net_state().network_swing_serial, before);
    input->action_release("swing");
    tick();
    input->action_press("swing");
    tick();
    EXPECT_EQ(player->net_state().network_swing_serial, before + 1);
    input->action_release("swing");
}

}  // namespace

namespace {

// Two kills from one bite give 3 + 2 = 5 health, not 10, so the heal belongs to the bite and not
// to each target felled. The hit taken first leaves room for the heal to show. The second bite is
// answered with "wood" twice and must leave the health where the first one put it.
TEST_F(PlayerStrikesTest, AWolfBiteThatFellsTwoHealsOnceAndABiteOnWoodHealsNothing) {
    player->take_role("wild_knight");
    player->set_wolf_form(true);
    player->_sync_held();
    ASSERT_EQ(player->weapon->get_equipped(), Items::FANGS);
    player->boon_stats.bite_heal = 2;
    Dummy* one = dummy({30, 5});
    Dummy* two = dummy({30, -5});
    one->answer = two->answer = StringName("kill");
    tick();
    // A bite of its own first: wounded, and without regeneration for the next few seconds.
    ASSERT_TRUE(player->receive_hit(Vector2(1, 0), nullptr, 40));
    const int64_t wounded = player->health;
    ASSERT_LT(wounded, 90);
    swing_to_impact({1, 0});
    ASSERT_EQ(one->blows.size(), 1u);
    ASSERT_EQ(two->blows.size(), 1u);
    EXPECT_EQ(player->health, wounded + 5) << "3 for the bite and 2 from the boons, once";

    one->answer = two->answer = StringName("wood");
    for (int i = 0; i < 120 && !player->weapon->can_swing(); ++i) tick();
    swing_to_impact({1, 0});
    EXPECT_EQ(player->health, wounded + 5);
}

}  // namespace
