// The start of replication on every peer: the net ids that all peers agree on, the factory rows that
// tell a guest what to make for a spawn, and the remote calls.
#include "game/network/replication.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/net/multiplayer_api.h"
#include "engine/scene/node2d.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/engineer_turret.h"
#include "game/actors/holy_fire_bolt.h"
#include "game/actors/holy_wave.h"
#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/actors/ranger_arrow.h"
#include "game/actors/shadow_bolt.h"
#include "game/actors/spike_bomb.h"
#include "game/actors/spitter_projectile.h"
#include "game/actors/thrown_spear.h"
#include "game/actors/turret_shot.h"
#include "game/network/net_schema.h"
#include "game/network/session.h"
#include "game/props/boulder.h"
#include "game/props/choppable_tree.h"
#include "game/props/grave_cross.h"
#include "game/props/twine_bush.h"
#include "game/quests/alchemist.h"
#include "game/quests/barricade.h"
#include "game/quests/quest_log.h"
#include "game/quests/quest_pickup.h"
#include "game/services/services.h"
#include "game/world/survival.h"

QCLASS_IMPL(Replication)

namespace {

// The world root's children that every peer tracks under their own names, in this order.
constexpr std::array<const char*, 5> NAMED{"Survival", "NightmareWave", "Quests", "TheEntity", "Weather"};

MultiplayerAPI::RemoteCall host_call(MultiplayerPeer::TransferMode transfer, int channel, int args) {
    MultiplayerAPI::RemoteCall call;
    call.sender = MultiplayerAPI::SENDER_HOST_ONLY;
    call.transfer = transfer;
    call.channel = channel;
    call.min_args = args;
    call.max_args = args;
    return call;
}

// Fixed for the run and the same on every peer, so a far entity's turn never wanders between ticks.
uint32_t hash_of(const String& id) {
    uint32_t h = 2166136261u;
    for (unsigned char c : id) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

template <class T>
Node* made() {
    return new T();
}

}  // namespace

const std::array<Replication::Factory, 18> Replication::FACTORIES{{
    {ChoppableTree::PINE, "", nullptr},
    {ChoppableTree::OAK, "", nullptr},
    {ChoppableTree::GREEN_OAK, "", nullptr},
    {ChoppableTree::LOGS, "", nullptr},
    // A guest makes a pile by a rule of its own, from the pile's state.
    {"", "ResourcePile", nullptr},
    {"", "Boulder", &made<Boulder>},
    {"", "TwineBush", &made<TwineBush>},
    {"", "NightmareSpider", &made<NightmareSpider>},
    {"", "ThrownSpear", &made<ThrownSpear>},
    {"", "RangerArrow", &made<RangerArrow>},
    {"", "EngineerTurret", &made<EngineerTurret>},
    {"", "TurretShot", &made<TurretShot>},
    {"", "SpitterProjectile", &made<SpitterProjectile>},
    {"", "GraveCross", &made<GraveCross>},
    {"", "ShadowBolt", &made<ShadowBolt>},
    {"", "SpikeBomb", &made<SpikeBomb>},
    {"", "HolyFireBolt", &made<HolyFireBolt>},
    {"", "HolyWave", &made<HolyWave>},
}};

int Replication::factory_of(const Node* object) {
    if (!object) return -1;
    for (size_t i = 0; i < FACTORIES.size(); ++i) {
        const Factory& row = FACTORIES[i];
        // A kind row takes the exact kind only: a derived kind is made otherwise.
        const bool match =
            *row.scene ? object->scene_file_path == row.scene : object->get_class() == StringName(row.kind);
        if (match) return static_cast<int>(i);
    }
    return -1;
}

Replication::Replication() {
    set_name("Replication");
}

Replication::~Replication() = default;

Session* Replication::_session() const {
    return Session::of(get_tree());
}

MultiplayerAPI* Replication::_api() const {
    Session* session = _session();
    return session ? &session->multiplayer() : nullptr;
}

double Replication::host_time() const {
    const SceneTree* tree = get_tree();
    return tree ? static_cast<double>(tree->get_physics_frames()) / SceneTree::PHYSICS_TICKS_PER_SECOND : 0.0;
}

Node* Replication::tracked(const String& net_id) const {
    auto it = _tracked.find(net_id);
    return it == _tracked.end() ? nullptr : it->second.object.get();
}

void Replication::_ready() {
    _register_calls();
    _start();
}

void Replication::_register_calls() {
    MultiplayerAPI* api = _api();
    if (!api) return;
    using MP = MultiplayerPeer;
    // Registered on every peer: the host names them to send, a guest hears them. Every name and shape is a
    // constant that the API takes: a refusal would be a fault of this file, met at once by the tests, since
    // no such call would ever arrive.
    auto expose = [api, this](const StringName& name, const MultiplayerAPI::RemoteCall& config,
                              MultiplayerAPI::Handler handler) {
        (void)api->register_call(name, config, std::move(handler), this);
    };
    expose(STATE_UPDATE, host_call(MP::TRANSFER_MODE_RELIABLE, 0, 6),
           [this](const Array& a) { _on_state_update(a); });
    expose(MOTION, host_call(MP::TRANSFER_MODE_UNRELIABLE, MOTION_CHANNEL, 2),
           [this](const Array& a) { _on_motion(a); });
    expose(FX, host_call(MP::TRANSFER_MODE_UNRELIABLE, FX_CHANNEL, 3), [this](const Array& a) { _on_fx(a); });
    expose(END, host_call(MP::TRANSFER_MODE_RELIABLE, 0, 2), [this](const Array& a) { _on_end(a); });
    MultiplayerAPI::RemoteCall synced = host_call(MP::TRANSFER_MODE_RELIABLE, 0, 0);
    synced.sender = MultiplayerAPI::SENDER_ANY_PEER;
    expose(SYNCED, synced, [this](const Array&) { _on_synced(); });
}

void Replication::_start() {
    Node* world = get_parent();
    _world = world;
    Node* entities = world ? world->get_node_or_null("Entities") : nullptr;
    _entities = entities;
    if (!world) return;
    Session* session = _session();
    const bool host = Session::runs_rules(this);
    if (entities) {
        // Every peer adds the same non-player children in the same order before this point, so the
        // numbering agrees; the players' own numbers come from their seats.
        int64_t number = 0;
        for (Node* child : entities->get_children()) {
            if (object_cast<Player>(child)) continue;
            _track(fmt::format("i{}", number++), child);
        }
        if (host)
            entities->child_entered_tree.connect([this](Node* child) { _arrivals.emplace_back(child); },
                                                 this);
    }
    if (session) {
        std::vector<std::pair<int64_t, Player*>> players;
        for (const auto& [peer, ref] : session->actors)
            if (Player* p = ref.get()) players.emplace_back(peer, p);
        std::sort(players.begin(), players.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [peer, player] : players) _track(fmt::format("p{}", player->seat), player);
    }
    for (const char* name : NAMED)
        if (Node* child = world->get_node_or_null(name)) _track(name, child);
    // The quest's pieces that wait outside the world until the chain needs them are known by name.
    if (auto* log = object_cast<QuestLog>(world->get_node_or_null("Quests"))) {
        _track(QUEST_PIECES[0], log->alchemist.get());
        _track(QUEST_PIECES[1], log->research.get());
        _track(QUEST_PIECES[2], log->barricade.get());
        for (size_t i = 0; i < RECIPE_PIECES.size(); ++i) _track(RECIPE_PIECES[i], log->recipe_pages[i].get());
    }
    if (host) {
        _realm_sent = _realm();
        if (auto* survival = world->get_node_as<Survival>("Survival"))
            survival->ended.connect(this, &Replication::_on_ended);
    }
    if (!host) {
        // A guest's world regrows and saves nothing: the host's does.
        for (const char* name : {"Regrowth", "SaveGame"})
            if (Node* step = world->get_node_or_null(name)) step->set_process(false);
    }
}

void Replication::_track(const String& id, Node* object) {
    if (!object || _tracked.count(id)) return;
    object->set_meta(NET_ID, id);
    Tracked entry;
    entry.object = object;
    entry.schema = &NetSchema::of(*object);
    entry.hash = hash_of(id);
    if (Session::runs_rules(this)) {
        entry.factory = factory_of(object);
        _scan.push_back(id);
    } else {
        _client_switches(object);
    }
    Tracked& kept = _tracked.emplace(id, std::move(entry)).first->second;
    _order.push_back(id);
    _entries.push_back(&kept);
}

size_t Replication::buffered(const String& net_id) const {
    auto it = _copies.find(net_id);
    return it == _copies.end() ? 0 : it->second.buffer.size();
}

bool Replication::is_active(const String& net_id) const {
    auto it = _copies.find(net_id);
    return it != _copies.end() && it->second.active;
}
