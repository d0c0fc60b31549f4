// Feeds arbitrary messages from a hostile host to a guest's replication: a guest with the real world joins
// a lobby that this program hosts by hand on the in-process network, loads, launches and takes a first
// full state; then each input is one call ("_state_update", "_motion", "_fx" or "_end", chosen by its
// first byte) with the value its other bytes decode to as the call's arguments, heard and presented over
// a few frames. The guest must apply what fits and skip the rest, never crash. The world is kept from one
// input to the next, as a real guest keeps it through a hostile host's messages.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/core/clock.h"
#include "engine/core/variant_codec.h"
#include "engine/net/in_process_multiplayer_peer.h"
#include "engine/net/in_process_network.h"
#include "engine/net/multiplayer_api.h"
#include "engine/scene/scene_tree.h"
#include "game/game_scenes.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/services/services.h"
#include "game/world/world.h"
#include "tests/game/network/in_process_transport.h"

namespace {

constexpr uint64_t FRAME_USEC = 16667;
constexpr const char* LOBBY = "lobby";
// What one input may decode to: far more than any real message, far less than the fuzzer's memory.
constexpr size_t MAX_DECODED = size_t(1) << 20;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fuzz_replication_client: %s\n", what);
    std::abort();
}

struct Run {
    std::shared_ptr<InProcessNetwork> network = std::make_shared<InProcessNetwork>();
    SceneTree tree;
    Session* session = nullptr;
    std::shared_ptr<InProcessMultiplayerPeer> transport = std::make_shared<InProcessMultiplayerPeer>();
    MultiplayerAPI host;
    int64_t guest = 0;
    bool heard_register = false;
    bool heard_loaded = false;

    void frame() {
        Clock::advance_manual(FRAME_USEC);
        host.poll();
        tree.advance(SceneTree::PHYSICS_STEP);
    }
    template <class Done>
    void until(Done done, const char* what) {
        for (int i = 0; i < 600; ++i) {
            if (done()) return;
            frame();
        }
        fail(what);
    }
    // The calls this host sends, each as the game declares it, and those it hears from its guest.
    void speak(const char* name, MultiplayerPeer::TransferMode transfer, int channel, bool* heard = nullptr) {
        MultiplayerAPI::RemoteCall call;
        call.sender = MultiplayerAPI::SENDER_ANY_PEER;
        call.transfer = transfer;
        call.channel = channel;
        call.max_args = 8;
        if (host.register_call(StringName(name), call, [heard](const Array&) {
                if (heard) *heard = true;
            }) != OK)
            fail("a call could not be declared");
    }
    void send(const char* name, const Array& args = Array()) {
        if (host.rpc_id(guest, StringName(name), args) != OK) fail("a setup call could not be sent");
    }

    Run() {
        register_game_scenes();
        Clock::use_manual(1'000'000'000);
        Services::install(tree);
        session = Services::session(&tree);
        if (!session) fail("no session");
        session->transport_factory = in_process_transport(network, LOBBY);
        session->display_name = "Ash";
        session->calling = StringName("cleric");
        if (tree.change_scene(World::SCENE) != OK) fail("no world");
        tree.advance(SceneTree::PHYSICS_STEP);

        using MP = MultiplayerPeer;
        for (const char* name : {"_roster", "_begin", "_launch", "_ping", "action_result", "show_letter",
                                 "_player_hurt", "_state_update", "_end"})
            speak(name, MP::TRANSFER_MODE_RELIABLE, 0);
        speak("_register", MP::TRANSFER_MODE_RELIABLE, 0, &heard_register);
        speak("_loaded", MP::TRANSFER_MODE_RELIABLE, 0, &heard_loaded);
        speak("_motion", MP::TRANSFER_MODE_UNRELIABLE, Replication::MOTION_CHANNEL);
        speak("_fx", MP::TRANSFER_MODE_UNRELIABLE, Replication::FX_CHANNEL);
        speak("_command", MP::TRANSFER_MODE_RELIABLE, 2);
        speak("input_frame", MP::TRANSFER_MODE_UNRELIABLE_ORDERED, 1);
        if (transport->create_server(network, LOBBY, Session::LIMIT - 1, Session::CHANNELS) != OK)
            fail("no lobby");
        host.set_multiplayer_peer(transport);

        if (session->join(LOBBY) != OK) fail("the guest could not join");
        until([&] { return heard_register && !host.get_peers().empty(); }, "no registration");
        guest = host.get_peers().front();
        auto member = [](int64_t seat, const char* name, const char* role) {
            return Dictionary{{"seat", seat},  {"name", name},           {"role", StringName(role)},
                              {"ready", true}, {"prestige", int64_t(0)}, {"boons", Array()}};
        };
        send("_roster",
             Array{Dictionary{{int64_t(1), member(1, "Wren", "ranger")}, {guest, member(guest, "Ash", "cleric")}}});
        send("_begin");
        until([&] { return heard_loaded; }, "the guest did not load");
        send("_launch");
        until([&] { return !tree.is_paused() && replication(); }, "the guest did not launch");

        // A first full state that keeps everything the guest has, so that motion is heard from now on.
        Dictionary spawns;
        for (const String& id : replication()->tracked_ids())
            spawns.set(Variant(id), Dictionary{{"state", Dictionary()},
                                               {"baseline", Dictionary()},
                                               {"motion", Array{Variant(), Array(), Dictionary(), Variant()}},
                                               {"factory", int64_t(-1)}});
        send("_state_update", Array{1.0, spawns, Dictionary(), Array(), int64_t(0), true});
        until([&] { return replication()->is_synced(); }, "the first state was not taken");
    }

    Replication* replication() const {
        Node* world = session->world.get();
        return world ? world->get_node_as<Replication>("Replication") : nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Run* run = new Run();
    if (size < 1) return 0;
    static const char* const CALLS[] = {"_state_update", "_motion", "_fx", "_end"};
    Variant args;
    if (VariantCodec::decode(data + 1, size - 1, args, MAX_DECODED) != OK) return 0;
    const Array* list = args.get_if<Array>();
    if (!list) return 0;
    // A call the guest refuses to hear (a wrong count of arguments) is its own answer, not a fault here.
    if (run->host.rpc_id(run->guest, StringName(CALLS[data[0] % 4]), *list) != OK) return 0;
    for (int i = 0; i < 3; ++i) run->frame();
    if (!run->replication()) fail("the guest's world lost its replication");
    return 0;
}
