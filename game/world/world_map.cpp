/*
 * Keeps an atlas of the world in two images, terrain and fog, where one pixel spans `SCALE` world
 * units and the fog's alpha tells what has been seen. `setup` must come first, as it sizes both
 * images and the count of reachable pixels. After that, each new pixel the player enters leads to
 * `reveal`, which thins the fog, counts explored pixels and signals the change. Pings and markers
 * are kept in world positions and handed out as lists of dictionaries.
 */
#include "game/world/world_map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/scene_tree.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/network/session.h"
#include "game/world/map_area.h"

QCLASS_IMPL(WorldMap)

void WorldMap::_bind(ClassInfo& info) {
    // The player's ping key reaches the atlas by name, from below the world.
    info.method("request_ping", [](Object& o, const Array& args) {
        if (!args.empty()) static_cast<WorldMap&>(o).request_ping(args[0].to_vector2());
        return Variant();
    });
}

namespace {

const StringName CLICK("click");
constexpr double PING_VOLUME_DB = -2.0;
constexpr double PING_PITCH = 1.5;

}  // namespace

// Eases from 0 at `a` to 1 at `b`, which must differ. Between 6 and 8, the value 6.5 gives t =
// 0.25 and a result of about 0.156.
double WorldMap::_smooth_step(double a, double b, double x) {
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

uint8_t WorldMap::_byte(double fraction) {
    return static_cast<uint8_t>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
}

WorldMap::WorldMap() {
    set_name("WorldMap");
}

Vector2 WorldMap::to_map(Vector2 world) {
    // The result keeps its fraction: at a scale of 10, a point 25 units in from the corner lies at
    // 2.5, inside pixel 2.
    return (world - MapArea::RECT.position) / static_cast<float>(SCALE);
}

Vector2 WorldMap::to_world(Vector2 atlas) {
    return MapArea::RECT.position + atlas * static_cast<float>(SCALE);
}

void WorldMap::setup(Node* entities, Player* player) {
    _entities = ObjectRef<Node>(entities);
    _player = ObjectRef<Player>(player);
    // Rounded up, so a last strip narrower than a pixel still gets one.
    size = Vector2i(static_cast<int>(std::ceil(MapArea::RECT.size.x / SCALE)),
                    static_cast<int>(std::ceil(MapArea::RECT.size.y / SCALE)));
    _terrain = std::make_shared<Image>(size.x, size.y);
    _fog = std::make_shared<Image>(size.x, size.y);
    _fog->fill(FOG);
    _base.clear();
    terrain = ImageTexture::create_from_image(_terrain);
    fog = ImageTexture::create_from_image(_fog);
    // A cell the player cannot be in, so the first physics step reveals the start.
    _last_cell = Vector2i(-9999, -9999);
    _explored = 0;
    // Needs `size`, so it comes after the images are laid out.
    _reachable = _count_reachable();
}

// Counts the pixels whose centre can be seen from some walkable point, as the whole that
// `explored_share` divides by. Only distance counts; nothing standing in the way is considered.
int64_t WorldMap::_count_reachable() const {
    const Rect2 walkable = MapArea::RECT.grow(static_cast<float>(-WALL_INSET));
    const double sight = REVEAL_RADIUS * SIGHT_SHARE;
    int64_t count = 0;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const Vector2 centre =
                to_world(Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            // Clamping gives the closest walkable point; a centre already inside is its own, at
            // distance 0.
            const Vector2 nearest(std::clamp(centre.x, walkable.position.x, walkable.end().x),
                                  std::clamp(centre.y, walkable.position.y, walkable.end().y));
            if (centre.distance_to(nearest) <= sight) ++count;
        }
    return count;
}

bool WorldMap::is_explored(Vector2 world) const {
    if (!_fog) return false;
    const Vector2 atlas = to_map(world);
    // Tested before cutting toward zero, which would hand a point just left of or above the world to the
    // first pixel.
    if (!(atlas.x >= 0.0f && atlas.y >= 0.0f && atlas.x < size.x && atlas.y < size.y)) return false;
    const int x = static_cast<int>(atlas.x);
    const int y = static_cast<int>(atlas.y);
    // The fourth byte of a pixel is its alpha, and 127 or less counts as explored.
    return _fog->get_data()[(static_cast<size_t>(y) * size.x + x) * 4 + 3] / 255.0 < 0.5;
}

double WorldMap::explored_share() const {
    // The reachable count is worked out apart from the fog, so the share is capped at 1, and the
    // floor of 1 avoids dividing by zero.
    return std::min(1.0,
                    static_cast<double>(_explored) / static_cast<double>(std::max<int64_t>(1, _reachable)));
}

void WorldMap::reveal(Vector2 world) {
    if (!_fog || !world.is_finite()) return;
    const Vector2 centre = to_map(world);
    const double radius = REVEAL_RADIUS / SCALE;
    // Fog is gone up to three quarters of the radius and thickens from there to the rim. With a
    // radius of 8 pixels, one at distance 6.5 gets the byte 40 and counts as explored, while one
    // at 7 gets 128 and does not.
    const double inner = 0.75 * radius;
    const int x0 = std::max(0, static_cast<int>(std::floor(centre.x - radius)));
    const int x1 = std::min(size.x - 1, static_cast<int>(std::ceil(centre.x + radius)));
    const int y0 = std::max(0, static_cast<int>(std::floor(centre.y - radius)));
    const int y1 = std::min(size.y - 1, static_cast<int>(std::ceil(centre.y + radius)));
    std::vector<uint8_t>& bytes = _fog->data();
    bool changed = false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Measured from the middle of the pixel, not its corner.
            const double dx = x + 0.5 - centre.x;
            const double dy = y + 0.5 - centre.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d > radius) continue;
            // The cover is what the fog stores, so the count and `is_explored` read the same bytes.
            const uint8_t cover = _byte(_smooth_step(inner, radius, d));
            uint8_t& alpha = bytes[(static_cast<size_t>(y) * size.x + x) * 4 + 3];
            // Fog only ever thins here, so the soft rim of a new circle cannot darken ground seen
            // before.
            if (cover >= alpha) continue;
            // Counted at the moment alpha drops below half. As it cannot rise again in this
            // method, overlapping circles do not count a pixel twice.
            if (alpha / 255.0 >= 0.5 && cover / 255.0 < 0.5) ++_explored;
            alpha = cover;
            changed = true;
        }
    if (!changed) return;
    fog->update(_fog);
    revealed.emit();
}

void WorldMap::restore_fog(const PackedByteArray& bytes, int64_t explored) {
    // Bytes of another size belong to another atlas and are refused, leaving fog and count as they
    // were.
    if (!_fog || bytes.size() != _fog->get_data().size()) return;
    _fog->data().assign(bytes.begin(), bytes.end());
    if (fog) fog->update(_fog);
    // Taken as given and not recounted, so it has to match the bytes.
    _explored = explored;
    paint();
}

void WorldMap::_ready() {
    // Painted once the world around it is built: at the end of the frame it entered in.
    ObjectRef<WorldMap> self(this);
    call_deferred([self] {
        if (WorldMap* map = self.get()) map->paint();
    });
}

void WorldMap::_physics_process(double /*delta*/) {
    const Player* player = _player.get();
    if (!player || !_fog) return;
    const Vector2 at = player->get_global_position();
    const Vector2 atlas = to_map(at);
    // Tested before the cast, since turning an infinite or NaN float into an int is undefined.
    if (!atlas.is_finite()) return;
    const Vector2i cell(static_cast<int>(atlas.x), static_cast<int>(atlas.y));
    // Within one pixel nothing is redone, so standing still costs no fog update.
    if (cell.x == _last_cell.x && cell.y == _last_cell.y) return;
    _last_cell = cell;
    reveal(at);
}

// ---- pings ----

void WorldMap::request_ping(Vector2 world) {
    if (!world.is_finite()) return;
    const auto now = static_cast<int64_t>(Clock::get_ticks_msec());
    // A ping refused for coming too soon leaves `_last_ping` alone, so repeated presses do not
    // lengthen the wait.
    if (now - _last_ping < PING_GAP_MS) return;
    _last_ping = now;
    const Vector2 point = MapArea::clamp(world);
    Session* session = Session::of(get_tree());
    if (session && session->playing) {
        // In a co-op run the session takes the ping over, and nothing is added to `pings` here.
        session->ping(point);
        return;
    }
    ping(point);
}

void WorldMap::ping(Vector2 world) {
    // On the host a guest's "ping" command is checked only for being finite: it lands in the world too.
    if (!world.is_finite()) return;
    const Vector2 point = MapArea::clamp(world);
    pings.push_back({point, static_cast<int64_t>(Clock::get_ticks_msec())});
    // The pulse is made only where the rules run; the list entry and the click belong to whoever
    // calls this.
    if (Session::runs_rules(this)) CombatFx::pulse(_entities.get(), point, PING_PULSE_RADIUS, PING_COLOR);
    Sfx::play_ui(CLICK, this, PING_VOLUME_DB, PING_PITCH);
}

Array WorldMap::live_pings() {
    const auto now = static_cast<int64_t>(Clock::get_ticks_msec());
    const double life_ms = PING_SECONDS * 1000.0;
    Array live;
    bool expired = false;
    for (const Ping& p : pings) {
        // Age is a share of the ping's life: with a life of 4 seconds, a ping 1 second old has
        // 0.25.
        const double age = static_cast<double>(now - p.born) / life_ms;
        if (age < 1.0) {
            live.push_back(Dictionary{{"position", p.position}, {"age", age}});
        } else {
            expired = true;
        }
    }
    // Removed after the loop, as erasing inside it would upset the iteration. Both use the same
    // `now`, so they agree on which pings are over.
    if (expired)
        std::erase_if(pings, [&](const Ping& p) { return static_cast<double>(now - p.born) >= life_ms; });
    return live;
}

// ---- markers ----

Array WorldMap::markers() const {
    Array out;
    for (const auto& source : marker_sources) {
        if (!source) continue;
        for (const Variant& marker : source()) out.push_back(marker);
    }
    const Session* session = Session::of(get_tree());
    if (!(session && session->playing)) return out;
    const Player* local = _player.get();
    for (const auto& [peer, ref] : session->actors) {
        const Player* player = ref.get();
        // The local player is left out of the party markers, as are actors that no longer exist.
        if (!player || player == local) continue;
        const Variant* entry = session->roster.find(peer);
        const Dictionary* member = entry ? entry->get_if<Dictionary>() : nullptr;
        // An actor without a roster entry has no name to show and gets no marker.
        if (!member) continue;
        String label = member->get("name", String()).to_string();
        if (player->dead) label += " (fallen)";
        out.push_back(Dictionary{{"position", player->get_global_position()},
                                 {"color", PARTY_COLOR},
                                 {"label", label},
                                 {"kind", "party"}});
    }
    return out;
}
