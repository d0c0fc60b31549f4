// A guest's view of a Nightmare in a real window: the host turns the valley, its wave rises and closes in
// on the fire, and the guest's screen shows the copies of the spiders about its character.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/render/image.h"
#include "engine/scene/canvas_renderer.h"
#include "engine/scene/viewport.h"
#include "game/actors/nightmare_spider.h"
#include "game/network/replication.h"
#include "game/services/dimension_manager.h"
#include "game/world/nightmare_wave.h"
#include "tests/game/network/coop_fixture.h"
#include "tests/support/canvas_window.h"
#include "tests/support/resource_root.h"
#include "tests/support/virtual_display.h"

namespace {

constexpr int W = 1280;
constexpr int H = 720;
const char* SHOT = "guest_nightmare_1280x720.png";
// The host's spiders are set down this far from the guest's character, in view, and walk in from there.
constexpr float RING = 330.0f;

class ReplicationClientWindow : public CoopTest {
protected:
    static Replication* replication_of(const Peer& peer) {
        Node* world = peer.session->world.get();
        return world ? world->get_node_as<Replication>("Replication") : nullptr;
    }

    // The drawing child: 0 when it saved the picture with at least one spider's copy on the guest's screen.
    int draw() {
        CanvasWindow window;
        if (int failed = window.open("quorvel guest nightmare", W, H)) return failed;
        Peer& host = add_peer("Wren", StringName("ranger"));
        Peer& guest = add_peer("Ash", StringName("cleric"));
        guest.tree->get_root_viewport()->set_size(Vector2(W, H));
        if (host.session->host(0) != OK || guest.session->join(LOBBY) != OK) return 10;
        if (!run_until([&] { return guest.session->roster.size() == 2; })) return 11;
        guest.session->set_ready(true);
        if (!run_until([&] { return host.session->can_start(); })) return 12;
        host.session->start();
        if (!run_until([&] {
                const Replication* r = replication_of(guest);
                return r && r->is_synced() && !guest.tree->is_paused() && !host.tree->is_paused();
            }, 900))
            return 13;
        Services::dimension_manager(host.tree.get())->set_realm(DimensionManager::NIGHTMARE);
        auto* wave = host.session->world->get_node_as<NightmareWave>("NightmareWave");
        if (!wave || !run_until([&] { return !wave->tracked().empty(); })) return 14;
        // The wave rises out of sight; set its spiders down in a ring about the guest, as they come close.
        Player* guest_on_host = host.session->actors.at(1).second.get();
        const std::vector<NightmareSpider*> spiders = wave->tracked();
        for (size_t i = 0; i < spiders.size(); ++i) {
            const double a = 2.0 * M_PI * double(i) / double(spiders.size()) + 0.4;
            if (spiders[i])
                spiders[i]->set_global_position(guest_on_host->get_global_position() +
                                                Vector2(float(std::cos(a)), 0.55f * float(std::sin(a))) * RING);
        }
        CanvasRenderer renderer(guest.tree.get());
        for (int i = 0; i < 75; ++i) {
            frame();
            renderer.render(window.backend);
            window.display.swap_buffers();
        }
        renderer.render(window.backend);
        std::shared_ptr<Image> shot = window.backend.read_pixels(W, H);
        window.display.swap_buffers();
        if (shot->save_png(SHOT) != OK) return 5;
        // Some copy of a spider stands on the guest's screen.
        const Replication* shown = replication_of(guest);
        const Player* own = guest.session->actors.at(1).second.get();
        int on_screen = 0;
        for (const String& id : shown->tracked_ids())
            if (auto* copy = dynamic_cast<NightmareSpider*>(shown->tracked(id)); copy && !copy->dead) {
                const Vector2 d = copy->get_global_position() - own->get_global_position();
                on_screen += std::abs(d.x) < W / 2 && std::abs(d.y) < H / 2;
            }
        return on_screen > 0 ? 0 : 6;
    }
};

}  // namespace

TEST_F(ReplicationClientWindow, AGuestSeesTheNightmaresSpidersAboutItsCharacter) {
    ScopedResourceRoot generated(QUORVEL_RESOURCE_ROOT);
    std::remove(SHOT);
    std::string why;
    const int code = run_windowed_child([this] { return draw(); }, why);
    if (code == WINDOW_UNAVAILABLE) GTEST_SKIP() << why;
    ASSERT_EQ(code, 0) << "the drawing process failed";
    Image shot;
    ASSERT_EQ(shot.load_png(SHOT), OK);
    EXPECT_EQ(shot.get_width(), W);
    EXPECT_EQ(shot.get_height(), H);
    std::printf("the guest's view of a Nightmare: %s\n", std::filesystem::absolute(SHOT).c_str());
}
