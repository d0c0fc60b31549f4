#include "game/fx/effect_replay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/scene/node2d.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/fx/verdict_fx.h"
#include "game/network/replication.h"
#include "game/network/session.h"

namespace {

const StringName TOPPLE_REPLICA("topple_replica");

// What one argument must be.
enum Arg {
    POINT,   // a finite vector
    NUMBER,  // a finite whole or real number
    COUNT,   // a whole number, clamped to 0..MAX_PARTICLES
    MOTES,   // a whole number, clamped to 0..MAX_MOTES
    SIZE,    // a whole number, clamped to the text sizes
    AREA,    // a finite rectangle
    TINT,    // a finite colour
    TEXT,    // a text
    CUE,     // a text naming a cue of Sfx
    PITCH,   // a finite number above 0: at 0 a sound never ends, below it plays backwards
    JITTER,  // a finite number in 0..1 (1 excluded), so the jittered pitch stays above 0
    NET_ID   // a text: the tag a replicated node carries
};

bool finite(double v) {
    return std::isfinite(v);
}

// Checks `value` against `kind`, writing the value to use (counts clamped) into `out`.
bool accept(Arg kind, const Variant& value, Variant& out) {
    // The host sends its counts as whole numbers; anything else did not come from one.
    auto clamped = [&](int64_t low, int64_t high) {
        if (value.get_type() != Variant::INT) return false;
        out = std::clamp<int64_t>(value.to_int(), low, high);
        return true;
    };
    out = value;
    switch (kind) {
        case POINT: {
            const Vector2* v = value.get_if<Vector2>();
            return v && v->is_finite();
        }
        case NUMBER:
            return value.is_num() && finite(value.to_float());
        case COUNT:
            return clamped(0, EffectReplay::MAX_PARTICLES);
        case MOTES:
            return clamped(0, EffectReplay::MAX_MOTES);
        case SIZE:
            return clamped(EffectReplay::MIN_TEXT_SIZE, EffectReplay::MAX_TEXT_SIZE);
        case AREA: {
            const Rect2* r = value.get_if<Rect2>();
            return r && r->position.is_finite() && r->size.is_finite();
        }
        case TINT: {
            const Color* c = value.get_if<Color>();
            return c && finite(c->r) && finite(c->g) && finite(c->b) && finite(c->a);
        }
        case TEXT:
            return value.is_string();
        case CUE:
            return value.is_string() && Sfx::has_cue(value.to_string_name());
        case PITCH:
            return value.is_num() && finite(value.to_float()) && value.to_float() > 0.0;
        case JITTER:
            return value.is_num() && finite(value.to_float()) && value.to_float() >= 0.0 &&
                   value.to_float() < 1.0;
        case NET_ID:
            return value.is_string();
    }
    return false;
}

using Operation = void (*)(Node* host, const Array& a);

struct Row {
    const char* kind;
    std::vector<Arg> args;
    Operation play;
};

float real(const Variant& v) {
    return static_cast<float>(v.to_float());
}

int whole(const Variant& v) {
    return static_cast<int>(v.to_int());
}

// A mote's target is found among the client's replicated nodes by the net id the host sent.
Node2D* replicated_node(Node* host, const Variant& net_id) {
    const Session* session = host ? Session::of(host->get_tree()) : nullptr;
    Node* world = session ? session->world.get() : nullptr;
    if (auto* replication = world ? world->get_node_as<Replication>("Replication") : nullptr)
        return dynamic_cast<Node2D*>(replication->tracked(net_id.to_string()));
    // Without a run's replication, only the host's own children carry tags.
    for (Node* child : host->get_children()) {
        auto* node = dynamic_cast<Node2D*>(child);
        if (node && node->has_meta("net_id") && node->get_meta("net_id").to_string() == net_id.to_string())
            return node;
    }
    return nullptr;
}

const std::vector<Row>& table() {
    static const std::vector<Row> rows = {
        {"wood_chips",
         {POINT, NUMBER, POINT, COUNT},
         [](Node* h, const Array& a) {
             CombatFx::wood_chips(h, a[0].to_vector2(), a[1].to_float(), a[2].to_vector2(), whole(a[3]));
         }},
        {"leaves",
         {POINT, AREA, TINT, COUNT},
         [](Node* h, const Array& a) {
             CombatFx::leaves(h, a[0].to_vector2(), a[1].to_rect2(), a[2].to_color(), whole(a[3]));
         }},
        {"ichor",
         {POINT, NUMBER, POINT, COUNT, NUMBER},
         [](Node* h, const Array& a) {
             CombatFx::ichor(h, a[0].to_vector2(), a[1].to_float(), a[2].to_vector2(), whole(a[3]),
                             a[4].to_float());
         }},
        {"sparks",
         {POINT, NUMBER, POINT},
         [](Node* h, const Array& a) {
             CombatFx::sparks(h, a[0].to_vector2(), a[1].to_float(), a[2].to_vector2());
         }},
        {"dust",
         {POINT, AREA, COUNT, TINT},
         [](Node* h, const Array& a) {
             CombatFx::dust(h, a[0].to_vector2(), a[1].to_rect2(), whole(a[2]), a[3].to_color());
         }},
        {"float_text",
         {POINT, TEXT, TINT, SIZE, NUMBER},
         [](Node* h, const Array& a) {
             CombatFx::float_text(h, a[0].to_vector2(), a[1].to_string(), a[2].to_color(), whole(a[3]),
                                  a[4].to_float());
         }},
        {"stain",
         {POINT, POINT, NUMBER},
         [](Node* h, const Array& a) {
             CombatFx::stain(h, a[0].to_vector2(), a[1].to_vector2(), real(a[2]));
         }},
        {"blood",
         {POINT, NUMBER, POINT, COUNT, NUMBER},
         [](Node* h, const Array& a) {
             CombatFx::blood(h, a[0].to_vector2(), a[1].to_float(), a[2].to_vector2(), whole(a[3]),
                             a[4].to_float());
         }},
        {"blood_pool",
         {POINT, NUMBER},
         [](Node* h, const Array& a) { CombatFx::blood_pool(h, a[0].to_vector2(), a[1].to_float()); }},
        {"pulse",
         {POINT, NUMBER, TINT},
         [](Node* h, const Array& a) {
             CombatFx::pulse(h, a[0].to_vector2(), a[1].to_float(), a[2].to_color());
         }},
        {"motes",
         {POINT, NET_ID, MOTES},
         [](Node* h, const Array& a) {
             // Only the host grants the experience; here the motes are only shown.
             if (Node2D* target = replicated_node(h, a[1]))
                 CombatFx::experience_motes(h, a[0].to_vector2(), target, whole(a[2]), nullptr);
         }},
        {"sfx",
         {CUE, POINT, NUMBER, PITCH, JITTER},
         [](Node* h, const Array& a) {
             Sfx::play(a[0].to_string_name(), h, a[1].to_vector2(), a[2].to_float(), a[3].to_float(),
                       a[4].to_float());
         }},
        {"fell",
         {NUMBER},
         [](Node* h, const Array& a) {
             // Only a felled tree's own copy falls; the effect means nothing to any other node. Called by
             // name, since the effects know nothing of the props.
             if (h->is_class("ChoppableTree")) h->call(TOPPLE_REPLICA, Array{a[0]});
         }},
        {"verdict", {POINT}, [](Node* h, const Array& a) { VerdictFx::play(h, a[0].to_vector2()); }},
    };
    return rows;
}

}  // namespace

bool EffectReplay::replay(const StringName& kind, Node* host, const Array& args) {
    if (!host) return false;
    for (const Row& row : table()) {
        if (!(kind == row.kind)) continue;
        if (args.size() != static_cast<int64_t>(row.args.size())) return false;
        Array clean;
        for (size_t i = 0; i < row.args.size(); ++i) {
            Variant value;
            if (!accept(row.args[i], args[static_cast<int64_t>(i)], value)) return false;
            clean.push_back(value);
        }
        row.play(host, clean);
        return true;
    }
    return false;
}
