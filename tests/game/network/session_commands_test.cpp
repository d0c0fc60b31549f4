/*
 * Sends the host commands from a guest played by hand and checks what it carries out, answers or
 * ignores. SetUp launches the run and keeps the guest's character on the host; the tests send a
 * kind with its arguments, let frames pass, and then read that character, the host's session or
 * the calls the guest heard. Malformed commands meet silence, while a well-formed build or upgrade
 * that the game refuses is answered with an `action_result`. The limits on commands and pings
 * depend on time, so their tests move the clock themselves. The last test covers the other
 * direction, feedback from the host to the guest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/building/blueprint.h"
#include "game/building/builder.h"
#include "game/building/inventory.h"
#include "game/building/structure.h"
#include "game/items/items.h"
#include "game/network/acting_peer_scope.h"
#include "game/network/session.h"
#include "tests/game/network/coop_fixture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A running co-op run on the host whose guest is a stranger sending commands by hand.
class SessionCommandsTest : public CoopTest {
protected:
    // launch_with_stranger fills in `host` and `guest` and returns the guest's character. The
    // assertion comes before the id is read, so a failed launch ends here and not in a null
    // pointer.
    void SetUp() override {
        CoopTest::SetUp();
        actor = launch_with_stranger(host, guest);
        ASSERT_NE(actor, nullptr);
        id = actor->network_id;
    }
    // Lets no frame pass, so a test can pile up many commands before the host takes the first.
    void send(const Variant& kind, const Variant& args = Variant(Array())) {
        // A row the sender's own table refuses never leaves, and the host acts on nothing, as it must.
        (void)guest->api.rpc_id(Session::HOST_PEER, StringName("_command"), Array{kind, args});
    }
    // The host takes a command in the frame after it was sent; the second frame leaves time for
    // the answer to come back.
    void send_and_wait(const Variant& kind, const Variant& args = Variant(Array())) {
        send(kind, args);
        frames(2);
    }
    // The list grows over the whole test and is not cleared, so callers compare its length before
    // and after a command.
    std::vector<String> results() const {
        std::vector<String> out;
        for (const Array& a : guest->heard_of("action_result")) out.push_back(a[0].to_string());
        return out;
    }

    Peer* host = nullptr;
    Stranger* guest = nullptr;
    Player* actor = nullptr;
    // The character's network id, which is also its key in the host's roster and the peer named
    // when the host acts for it.
    int64_t id = 0;
};

}  // namespace

// Runs each row against the same character and compares whether anything happened with what the
// row expects. Types are strict: 2.0 does not pass for slot 2, nor an integer for a bearing.
TEST_F(SessionCommandsTest, EachKindTakesExactlyItsArguments) {
    // `args` is a Variant and not an Array so that a row can also hold something that is no list.
    // `carried_out` says whether the command must have a visible effect.
    struct Row {
        const char* what;
        Variant kind;
        Variant args;
        bool carried_out;
    };
    // Huge but finite, unlike NaN, so a build there is well-formed and gets an answer.
    const Vector2 far(1e30f, 1e30f);
    const Row rows[] = {
        {"select 2", "select", Array{int64_t(2)}, true},
        {"select the last hotbar slot", "select", Array{int64_t(5)}, true},
        {"select 6", "select", Array{int64_t(6)}, false},
        {"select -1", "select", Array{int64_t(-1)}, false},
        {"select 2.0", "select", Array{2.0}, false},
        {"select with two slots", "select", Array{int64_t(2), int64_t(3)}, false},
        {"select as an interned kind", StringName("select"), Array{int64_t(2)}, false},
        {"select with arguments that are no list", "select", Variant(int64_t(2)), false},
        {"an unknown kind", "teleport", Array{Vector2(0, 0)}, false},
        {"swap two slots", "swap", Array{int64_t(0), int64_t(2)}, true},
        {"swap at the pack's size", "swap", Array{int64_t(0), int64_t(-12)}, false},
        {"swap with a real", "swap", Array{int64_t(0), 2.0}, false},
        {"cast with a real bearing", "cast", Array{int64_t(0), Vector2(40, 50), 0.5}, true},
        {"cast with an integer bearing", "cast", Array{int64_t(0), Vector2(40, 50), int64_t(1)}, false},
        {"cast from slot 5", "cast", Array{int64_t(5), Vector2(40, 50), 0.5}, false},
        {"cast at a NaN", "cast", Array{int64_t(0), Vector2(static_cast<float>(NaN), 0), 0.5}, false},
        {"click with a NaN bearing", "click", Array{int64_t(2), Vector2(40, 50), NaN}, true},
        {"click with a text bearing", "click", Array{int64_t(2), Vector2(40, 50), "0.5"}, false},
        {"click with button 3", "click", Array{int64_t(3), Vector2(40, 50)}, false},
        // Taken, and answered: the guest's pack holds nothing to pay with.
        {"build at a huge point", "build", Array{StringName("fence"), far, int64_t(0)}, true},
        {"build with the most negative facing", "build",
         Array{StringName("fence"), Vector2(40, 50), std::numeric_limits<int64_t>::min()}, true},
        {"build with a text id", "build", Array{"fence", Vector2(40, 50), int64_t(0)}, false},
    };
    const int64_t size = actor->inventory->size();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Array args = r.args.get_type() == Variant::ARRAY ? r.args.to_array() : Array();
        // "At the pack's size" is only known here.
        if (String(r.what) == "swap at the pack's size") args = Array{int64_t(0), size};
        // Puts back values that no row sends as aim or bearing, so an accepted command shows as a
        // change and a refused one leaves them standing.
        actor->select_slot(0);
        actor->net_input.network_aim = Vector2(-7, -7);
        actor->turret_bearing = 0.25;
        // Read anew for each row, because an accepted swap stays in the pack for the rows after
        // it.
        const StringName first = actor->inventory->item_at(0);
        const StringName third = actor->inventory->item_at(2);
        const size_t answers = results().size();
        send_and_wait(r.kind, r.args.get_type() == Variant::ARRAY ? Variant(args) : r.args);
        const String kind = r.kind.to_string();
        bool changed = false;
        if (kind == "select") changed = actor->selected_slot != 0;
        if (kind == "swap")
            changed = actor->inventory->item_at(0) != first || actor->inventory->item_at(2) != third;
        if (kind == "cast" || kind == "click")
            changed = actor->net_input.network_aim != Vector2(-7, -7);
        // The pack cannot pay, so no structure can serve as proof; a build counts as carried out
        // when an answer arrives. The other kinds must add no answer, whether taken or refused.
        if (kind == "build") {
            changed = results().size() > answers;
        } else {
            EXPECT_EQ(results().size(), answers);
        }
        EXPECT_EQ(changed, r.carried_out);
        if (r.carried_out && kind == "cast") {
            EXPECT_EQ(actor->net_input.network_aim, Vector2(40, 50));
            EXPECT_DOUBLE_EQ(actor->turret_bearing, 0.5);
        }
        // The bearing stays at 0.25 although the click was taken. In the NaN row the aim moves to
        // (40, 50) while the bearing is left alone.
        if (r.carried_out && kind == "click") {
            EXPECT_DOUBLE_EQ(actor->turret_bearing, 0.25);
        }
        // Whatever became of the command, the host must no longer be acting for the guest, or its
        // own feedback would go there.
        EXPECT_EQ(host->session->acting_peer, 0);
    }
}

TEST_F(SessionCommandsTest, AGuestsBuildClickIsPlacedFromItsPackOrAnsweredWithTheRefusal) {
    Node* entities = host->tree->get_current_scene()->get_node("Entities");
    // Ghosts are left out, so this finds fences that were really placed.
    auto fences = [&] {
        std::vector<Structure*> out;
        for (Node* child : entities->get_children())
            if (auto* s = dynamic_cast<Structure*>(child);
                s && !s->ghost && s->get_blueprint_id() == Blueprint::FENCE) {
                out.push_back(s);
            }
        return out;
    };
    const Vector2 spot = actor->get_global_position() + Vector2(0.0f, 96.0f);
    send_and_wait("build", Array{Blueprint::FENCE, spot, int64_t(1)});
    ASSERT_EQ(results().size(), 1u);
    // rfind from position 0 can match only at the start, so this asks whether the answer begins
    // with NEEDS, whatever follows.
    EXPECT_EQ(results()[0].rfind(Builder::NEEDS, 0), 0u) << results()[0];
    EXPECT_TRUE(fences().empty());

    // Pays for the fence in advance, so the next refusal must come from the distance and not from
    // the cost.
    actor->inventory->add(Items::WOOD, 20);
    actor->inventory->add(Items::BONE, 20);
    // A point far beyond the valley is held at its edge, where the host's checks refuse it.
    send_and_wait("build", Array{Blueprint::FENCE, Vector2(1e30f, -1e30f), int64_t(1)});
    ASSERT_EQ(results().size(), 2u);
    EXPECT_EQ(results()[1], Builder::TOO_FAR);
    send_and_wait("build", Array{Blueprint::FENCE, spot, int64_t(1)});
    // Success is silent: the count stays at 2, and the fence itself is the proof.
    EXPECT_EQ(results().size(), 2u) << results().back();
    const std::vector<Structure*> built = fences();
    ASSERT_EQ(built.size(), 1u);
    // The fence belongs to the guest's character and is paid from its pack, although the host did
    // the placing.
    EXPECT_EQ(built[0]->builder.get(), actor);
    EXPECT_EQ(built[0]->facing, 1);
    EXPECT_LT(actor->inventory->count(Items::WOOD), 20);
    EXPECT_EQ(host->session->acting_peer, 0);
}

TEST_F(SessionCommandsTest, CraftingForgesOnlyTheCallingsUpgradesAndSaysHowItWent) {
    const std::vector<Items::Recipe> recipes = Items::upgrades_for(actor->role);
    ASSERT_FALSE(recipes.empty());
    const Items::Recipe& first = recipes.front();
    // Not an upgrade of the calling: nothing happens and nothing is said.
    send_and_wait("craft", Array{StringName("wood")});
    // The right item, but as plain text instead of an interned name, which is ignored without an
    // answer as well.
    send_and_wait("craft", Array{first.item.str()});
    EXPECT_TRUE(results().empty());
    // An upgrade not yet within reach is refused with the forge's own words.
    actor->level = first.level - 1;
    send_and_wait("craft", Array{first.item});
    ASSERT_EQ(results().size(), 1u);
    // The level is still one short, so asking the forge directly gives the same refusal to compare
    // with. This has to come before the level is raised.
    EXPECT_EQ(results()[0], actor->upgrade_weapon(first));
    // Exactly the recipe's level is enough: one below was refused, and with the cost in the pack
    // this one is forged.
    actor->level = first.level;
    for (const Cost::Entry& entry : first.cost) actor->inventory->add(entry.id, entry.count);
    send_and_wait("craft", Array{first.item});
    ASSERT_EQ(results().size(), 2u);
    EXPECT_EQ(results()[1], "Forged " + Items::display_name(first.item));
    EXPECT_EQ(actor->inventory->count(first.item), 1);
}

// Both rows send commands that a living, present player could have carried out, and check that
// slot, pack and pings stay as they were.
TEST_F(SessionCommandsTest, AFallenOrAbsentPlayersCommandsAreIgnored) {
    struct Row {
        const char* what;
        bool dead;
        bool absent;
    };
    for (const Row& r : {Row{"fallen", true, false}, Row{"absent", false, true}}) {
        SCOPED_TRACE(r.what);
        actor->select_slot(0);
        actor->dead = r.dead;
        Dictionary member = host->session->roster.get(Variant(id)).to_dictionary();
        // The rows run in order on one roster record, so the mark is set or erased to match the
        // row at hand.
        if (r.absent)
            member.set("absent", true);
        else
            member.erase("absent");
        host->session->roster.set(Variant(id), member);
        const size_t pings = guest->heard_of("_ping").size();
        const StringName first = actor->inventory->item_at(0);
        // These eight and the five below make 13 commands a row, 26 for both, well under the sixty
        // of a window. The limit is therefore not why they are ignored. `select` with 1 would move
        // the slot away from 0.
        for (const char* kind : {"select", "use", "interact", "use_chosen", "jump", "swap", "drop", "craft"})
            send(kind, Array{int64_t(1)});
        send("swap", Array{int64_t(0), int64_t(1)});
        send("drop", Array{int64_t(0)});
        send("cast", Array{int64_t(0), Vector2(1, 1), 0.5});
        send("click", Array{int64_t(1), Vector2(1, 1)});
        send("ping", Array{Vector2(1, 1)});
        frames(3);
        EXPECT_EQ(actor->selected_slot, 0);
        EXPECT_EQ(actor->inventory->item_at(0), first);
        EXPECT_EQ(guest->heard_of("_ping").size(), pings);
        // Brings the character back to life, so that the absent row tests absence alone.
        actor->dead = false;
    }
    // A guest without a character on the host has nothing to command.
    host->session->actors.pop_back();
    send_and_wait("select", Array{int64_t(3)});
    EXPECT_EQ(actor->selected_slot, 0);
}

TEST_F(SessionCommandsTest, AtMostSixtyCommandsAWindowAndANewWindowAfterASecond) {
    int selections = 0;
    actor->selected_changed.connect([&](int64_t) { ++selections; });
    auto burst = [&](int count) {
        // Alternates between slots 1 and 2 so that each command taken is a real change of slot.
        // The sixtieth selects slot 2 and the next burst starts with slot 1, so no change is lost
        // between bursts.
        for (int i = 0; i < count; ++i) send("select", Array{int64_t(1 + i % 2)});
        frames(2);
    };
    actor->select_slot(0);
    // Selecting slot 0 may itself have raised the signal, so counting starts after it.
    selections = 0;
    // A thousand commands in one go: sixty are carried out, nothing else of the host changes.
    const Dictionary roster = host->session->roster;
    burst(1000);
    EXPECT_EQ(selections, Session::COMMANDS_PER_WINDOW);
    EXPECT_EQ(host->session->roster, roster);
    EXPECT_EQ(host->session->actors.size(), 2u);
    // Still the same window at its last millisecond; the first command after it opens a new one.
    wait_ms(Session::COMMAND_WINDOW_MS - 40);
    burst(5);
    EXPECT_EQ(selections, Session::COMMANDS_PER_WINDOW);
    // With the wait before it this comes to 20 ms more than a window, so the next burst falls into
    // a new one.
    wait_ms(60);
    // Ten more than a window holds: sixty are taken, which makes 120 in total. The five refused in
    // the old window cost the new one nothing.
    burst(Session::COMMANDS_PER_WINDOW + 10);
    EXPECT_EQ(selections, 2 * Session::COMMANDS_PER_WINDOW);
}

TEST_F(SessionCommandsTest, AGuestsPingsAreSpacedAndKeptInsideTheWorld) {
    auto pings = [&] { return guest->heard_of("_ping").size(); };
    // The host takes a command in the frame after it was sent; each ping here is taken `after` ms after the
    // one before it.
    auto ping_after = [&](uint64_t after, Vector2 point) {
        // One frame is taken off because frame() below adds it: for 1000 ms the clock jumps a
        // second less one frame, and that frame completes it.
        Clock::advance_manual(after * 1000 - FRAME_USEC);
        send("ping", Array{point});
        frame();
    };
    ping_after(1000, Vector2(9000, -9000));
    frames(2);
    ASSERT_EQ(pings(), 1u);
    // Clamped into the world, far corner included.
    EXPECT_EQ(guest->heard_of("_ping")[0], Array{Vector2(4096, -2688)});
    ping_after(1000, Vector2(1, 2));
    // One millisecond short of the gap, so this ping is dropped and the count stays at 2.
    ping_after(Session::PING_GAP_MS - 1, Vector2(3, 4));
    frames(2);
    EXPECT_EQ(pings(), 2u);
    ping_after(1000, Vector2(1, 2));
    // Exactly the gap is enough, so both pings of this pair are heard and the count goes from 2 to
    // 4.
    ping_after(Session::PING_GAP_MS, Vector2(3, 4));
    frames(2);
    ASSERT_EQ(pings(), 4u);
    EXPECT_EQ(guest->heard_of("_ping")[3], Array{Vector2(3, 4)});
    // Not a finite point: nothing goes out, and the spacing is not spent on it.
    ping_after(1000, Vector2(static_cast<float>(NaN), 0));
    ping_after(1, Vector2(3, 4));
    frames(2);
    // The fifth is the (3, 4) sent right after the NaN. Had the refused point started the gap, the
    // count would have stayed at 4.
    EXPECT_EQ(pings(), 5u);
}

TEST_F(SessionCommandsTest, FeedbackWhileServingAGuestGoesToThatGuestAlone) {
    {
        // Names the guest as the one being served until the closing brace. The same sound played
        // after it must not reach the guest.
        ActingPeerScope acting(host->session, id);
        Sfx::play_ui(StringName("deny"), host->tree->get_current_scene(), -6.0, 1.0, 0.0);
    }
    frames(2);
    const std::vector<Array> sounds = guest->heard_of("_ui_sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0], (Array{StringName("deny"), -6.0, 1.0, 0.0}));
    // The host's own feedback stays here.
    Sfx::play_ui(StringName("deny"), host->tree->get_current_scene(), -6.0, 1.0, 0.0);
    frames(2);
    EXPECT_EQ(guest->heard_of("_ui_sound").size(), 1u);
    // A hurt reaches the loaded guest with the character's id.
    host->session->player_hurt(host->session->actors[0].second.get(), Vector2(0, 1));
    frames(2);
    ASSERT_EQ(guest->heard_of("_player_hurt").size(), 1u);
    // The id in front is that of the character hurt, the first of the host's actors, and not that
    // of the guest who hears it.
    EXPECT_EQ(guest->heard_of("_player_hurt")[0], (Array{int64_t(1), Vector2(0, 1)}));
    host->session->letter_to_all("A letter", "To all", "The Alchemist");
    frames(2);
    ASSERT_EQ(guest->heard_of("show_letter").size(), 1u);
    EXPECT_EQ(guest->heard_of("show_letter")[0], (Array{"A letter", "To all", "The Alchemist"}));
}
