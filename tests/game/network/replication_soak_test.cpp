#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "game/actors/nightmare_spider.h"
#include "game/actors/player.h"
#include "game/network/net_schema.h"
#include "game/network/replication.h"
#include "game/network/session.h"
#include "game/services/dimension_manager.h"
#include "game/services/services.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/network/coop_fixture.h"

namespace {

// A host and two guests, each with the real world, on an in-process network as bad as a far link.
class ReplicationSoak : public CoopTest {
protected:
    static constexpr float NEAR_ENOUGH = 32.0f;

    void SetUp() override {
        CoopTest::SetUp();
        Party party = gather_party();
        host = &party.host;
        guests = {&party.ash, &party.oak};
        for (Peer* guest : guests) guest->session->set_ready(true);
        ASSERT_TRUE(run_until([&] { return host->session->can_start(); }));
        network->set_conditions(far_link());
        host->session->start();
        ASSERT_TRUE(run_until(
            [&] {
                for (Peer* guest : guests)
                    if (!replication_of(*guest) || !replication_of(*guest)->is_synced() || guest->tree->is_paused())
                        return false;
                return replication_of(*host) && !host->tree->is_paused();
            },
            1200));
    }

    static Replication* replication_of(const Peer& peer) {
        Node* world = peer.session->world.get();
        return world ? world->get_node_as<Replication>("Replication") : nullptr;
    }

    // One frame everywhere; then where the host's spiders stand at its time, and how far each guest's
    // copies are from the host's spiders at the host time the guest shows.
    void step() {
        frame();
        Replication* on_host = replication_of(*host);
        const double now = on_host->host_time();
        for (NightmareSpider* spider : wave()->tracked())
            if (spider && !spider->dead && spider->has_meta(Replication::NET_ID))
                trail[spider->get_meta(Replication::NET_ID).to_string()][now] = spider->get_global_position();
        for (Peer* guest : guests) {
            const Replication* shown = replication_of(*guest);
            const double at = shown->render_time();
            if (std::isnan(at)) continue;
            for (auto& [id, places] : trail) {
                auto* copy = dynamic_cast<NightmareSpider*>(shown->tracked(id));
                if (!copy || copy->dead) continue;
                // Only where the host's track brackets the shown time: before its first and after its
                // last sample the host's spider was not yet there, or dying.
                auto after = places.lower_bound(at);
                if (after == places.end() || after == places.begin()) continue;
                auto before = std::prev(after);
                const double share = (at - before->first) / (after->first - before->first);
                const Vector2 truth = before->second.lerp(after->second, static_cast<float>(share));
                ++compared;
                if (copy->get_global_position().distance_to(truth) <= NEAR_ENOUGH) ++near;
            }
        }
    }
    void steps(int count) {
        for (int i = 0; i < count; ++i) step();
    }

    NightmareWave* wave() const { return host->session->world->get_node_as<NightmareWave>("NightmareWave"); }
    std::vector<NightmareSpider*> living() const {
        std::vector<NightmareSpider*> out;
        for (NightmareSpider* s : wave()->tracked())
            if (s && !s->dead) out.push_back(s);
        return out;
    }

    // What differs between the host's tracked entities and a guest's: ids either lacks, and state fields
    // whose values differ (the guest's own character keeps what it predicts and its young selection).
    std::vector<std::string> differences(const Peer& guest) const {
        std::vector<std::string> out;
        const Replication* a = replication_of(*host);
        const Replication* b = replication_of(guest);
        const std::set<String> on_host(a->tracked_ids().begin(), a->tracked_ids().end());
        const std::set<String> on_guest(b->tracked_ids().begin(), b->tracked_ids().end());
        for (const String& id : on_host)
            if (!on_guest.count(id)) out.push_back("guest lacks " + id);
        for (const String& id : on_guest)
            if (!on_host.count(id)) out.push_back("host lacks " + id);
        for (const String& id : on_host) {
            Node* original = a->tracked(id);
            Node* copy = b->tracked(id);
            if (!original || !copy) continue;
            if (original->get_class() != copy->get_class()) {
                out.push_back(id + " is another kind");
                continue;
            }
            for (const PropertyInfo* field : NetSchema::of(*original).state) {
                if (object_cast<Player>(copy) && Player::is_predicted(field->name)) continue;
                if (field->get(*original) != field->get(*copy))
                    out.push_back(id + "." + field->name.str() + " " + field->get(*original).to_string() +
                                  " / " + field->get(*copy).to_string());
            }
        }
        return out;
    }

    Peer* host = nullptr;
    std::vector<Peer*> guests;
    // Per spider id, its place on the host at each host time.
    std::map<String, std::map<double, Vector2>> trail;
    int64_t compared = 0;
    int64_t near = 0;
};

}  // namespace

TEST_F(ReplicationSoak, TwoGuestsOnABadLinkFollowANightmaresWaveToTheHostsEndState) {
    Services::dimension_manager(host->tree.get())->set_realm(DimensionManager::NIGHTMARE);
    ASSERT_TRUE(run_until([&] { return !living().empty(); }));
    const size_t risen = living().size();
    // The wave closes in on the fire for a while, then falls a few at a time to the host's blows.
    steps(150);
    while (!living().empty()) {
        std::vector<NightmareSpider*> alive = living();
        for (size_t i = 0; i < alive.size() && i < 2; ++i) alive[i]->receive_strike(100000, nullptr, Vector2(1, 0));
        steps(15);
    }
    steps(90);
    EXPECT_GE(risen, 5u);
    EXPECT_GT(compared, int64_t(risen) * 100);
    EXPECT_GE(double(near), 0.95 * double(compared)) << near << " of " << compared << " frames near";

    // Still on the bad link, every guest comes to exactly the host's ids and state.
    for (Peer* guest : guests) {
        ASSERT_TRUE(run_until([&] { return differences(*guest).empty(); }, 600)) << [&] {
            std::string all;
            for (const std::string& d : differences(*guest)) all += d + "\n";
            return all;
        }();
    }
}
