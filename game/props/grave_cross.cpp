/*
 * Stands for a fallen player and revives them once enough candles are lit. _ready builds the
 * candles and flames, `_lit` decides which of them show, and _process makes the flames flicker.
 * interact, which acts only where the rules run, moves candles from the giver's inventory into
 * `_lit` and calls _raise when the set is full. The fallen player is looked up by peer id at each
 * use, so no pointer to them is kept between calls.
 */
#include "game/props/grave_cross.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "engine/io/resource_loader.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "engine/scene/tween.h"
#include "game/actors/player.h"
#include "game/audio/sfx.h"
#include "game/fx/combat_fx.h"
#include "game/items/items.h"
#include "game/network/session.h"
#include "game/props/prop_art.h"
#include "game/services/groups.h"
#include "game/ui/ui_style.h"

QCLASS_IMPL(GraveCross)

namespace {

const StringName DENY_CUE("deny");
const StringName LIGHT_CUE("page");
const StringName RISE_CUE("heal");
constexpr int LIGHT_MASK = 2;
constexpr Vector2 WORDS_ABOVE{0.0f, -84.0f};
// Higher than WORDS_ABOVE because the last candle shows both texts in one call: the count from
// interact and then this one from _raise.
constexpr Vector2 RISEN_ABOVE{0.0f, -96.0f};
const Color CANDLE_TINT{1.0f, 0.82f, 0.5f, 1.0f};
const Color RISEN_TINT{1.0f, 0.85f, 0.5f, 1.0f};
const Color RISE_DUST{0.9f, 0.8f, 0.6f, 1.0f};

}  // namespace

void GraveCross::_bind(ClassInfo& info) {
    info.property("fallen_id", &GraveCross::fallen_id);
    // Bound through the setter, so a value written by name is clamped and shown like one set in
    // code.
    info.property("lit", &GraveCross::get_lit, &GraveCross::set_lit);
}

GraveCross::GraveCross() {
    set_name("GraveCross");
    // It has no physics step: while it stands idle replication samples it only in its turn.
    set_physics_process(false);
}

// May be called before _ready: with no candles built yet there is nothing to show, and _ready
// applies the stored count at its end.
void GraveCross::set_lit(int64_t lit) {
    _lit = std::clamp<int64_t>(lit, 0, CANDLES);
    _show_candles();
}

// Null without a session, when no actor has the id, or when the actor's handle is empty. Callers
// have to check.
Player* GraveCross::fallen() const {
    const Session* session = Session::of(get_tree());
    if (!session) return nullptr;
    for (const auto& [peer, actor] : session->actors)
        if (peer == fallen_id) return actor.get();
    return nullptr;
}

bool GraveCross::_fallen_absent() const {
    const Session* session = Session::of(get_tree());
    return session && session->is_absent(fallen_id);
}

// Counts the candles of this machine's own player for the prompt, whoever the fallen is. Without a
// session or an own actor it is 0.
int64_t GraveCross::_carried_here() const {
    const Session* session = Session::of(get_tree());
    if (!session) return 0;
    for (const auto& [peer, actor] : session->actors)
        if (peer == session->local_peer()) {
            const Player* own = actor.get();
            return own ? own->inventory->count(Items::CANDLE) : 0;
        }
    return 0;
}

void GraveCross::_ready() {
    add_to_group(Groups::INTERACTABLES);
    Sprite2D* shadow = PropArt::shadow(1.1f * WIDTH, 0.7f);
    shadow->set_name("Shadow");
    add_child(shadow);
    Sprite2D* cross = PropArt::sprite(ResourceLoader::load<Texture2D>(ART), WIDTH, ART_SPAN, ART_FOOT);
    cross->set_name("Cross");
    cross->set_light_mask(LIGHT_MASK);
    add_child(cross);
    std::shared_ptr<Texture2D> candle_art = ResourceLoader::load<Texture2D>(CANDLE_ART);
    for (const Vector2& spot : CANDLE_SPOTS) {
        auto* candle = new Node2D();
        // The size is read before the candle is added, so the names start at Candle0 and match the
        // indices of `_candles` and `_flames`.
        candle->set_name(fmt::sprintf("Candle%d", _candles.size()));
        candle->set_position(spot);
        Sprite2D* wax = PropArt::sprite(candle_art, CANDLE_WIDTH, CANDLE_SPAN, CANDLE_FOOT);
        wax->set_name("Wax");
        wax->set_light_mask(LIGHT_MASK);
        candle->add_child(wax);
        auto* flame = new Sprite2D();
        flame->set_name("Flame");
        flame->set_texture(CombatFx::soft_dot());
        flame->set_material(CombatFx::additive());
        flame->set_modulate(FLAME_TINT);
        flame->set_position(Vector2(0.0f, -FLAME_HEIGHT));
        flame->set_scale(Vector2(0.3f, 0.3f));
        candle->add_child(flame);
        add_child(candle);
        _candles.push_back(candle);
        _flames.push_back(flame);
    }
    _show_candles();
}

void GraveCross::_show_candles() {
    // Candles fill in order: with `_lit` at 2, numbers 0 and 1 show and the others are hidden.
    for (size_t i = 0; i < _candles.size(); ++i) _candles[i]->set_visible(static_cast<int64_t>(i) < _lit);
}

void GraveCross::_process(double delta) {
    _time += delta;
    for (size_t i = 0; i < _flames.size(); ++i) {
        const double n = static_cast<double>(i);
        Color c = _flames[i]->get_modulate();
        // Two sines of different speed keep the flicker from looking regular, and the index shifts
        // their phase so that the flames do not pulse together. The opacity stays between 0.27 and
        // 0.83.
        c.a = static_cast<float>(0.55 + 0.2 * std::sin(9.0 * _time + 1.7 * n) +
                                 0.08 * std::sin(23.0 * _time + n));
        _flames[i]->set_modulate(c);
    }
}

std::vector<Node*> GraveCross::net_local_visuals() const {
    return std::vector<Node*>(_candles.begin(), _candles.end());
}

// Tells whether the cross can be used at all, not by whom; interact checks the giver itself.
bool GraveCross::can_interact() const {
    const Player* player = fallen();
    return player && player->dead && !_fallen_absent() && is_visible_in_tree();
}

void GraveCross::set_focused(bool focused) {
    set_modulate(focused ? FOCUS_TINT : Color(1, 1, 1, 1));
}

String GraveCross::interact_text() const {
    String name = "your companion";
    const Session* session = Session::of(get_tree());
    // Any gap on the way (no session, no roster entry, no dictionary, no text under "name") leaves
    // the general wording in place.
    if (const Variant* member = session ? session->roster.find(Variant(fallen_id)) : nullptr)
        if (const Dictionary* fields = member->get_if<Dictionary>())
            if (const Variant* shown = fields->find(Variant("name")); shown && shown->is_string())
                name = shown->to_string();
    return fmt::sprintf("Light candles to revive %s   %d/%d lit, you carry %d", name, _lit, CANDLES,
                        _carried_here());
}

void GraveCross::interact(Player* by) {
    if (!by || !Session::runs_rules(this)) return;
    Player* player = fallen();
    // The fallen cannot light their own cross, nor can another of the fallen.
    if (!player || !player->dead || by == player || by->dead || _fallen_absent()) return;
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    const int64_t missing = CANDLES - _lit;
    // Asks for no more than are still missing, so a giver with 5 candles at a cross that needs 2
    // is asked for 2. A smaller gift counts too and stays lit for the next giver.
    const int given = by->inventory->remove(Items::CANDLE, static_cast<int>(missing));
    if (given <= 0) {
        // The acting guest hears the refusal, not the host.
        Sfx::play_ui(DENY_CUE, this, -6.0);
        CombatFx::float_text(world, here + WORDS_ABOVE,
                             fmt::sprintf("Needs %d more candle%s", missing, missing == 1 ? "" : "s"),
                             UiStyle::DANGER, 13, 20.0);
        return;
    }
    // Comes before the text below, which prints the new `_lit`.
    set_lit(_lit + given);
    Sfx::play(LIGHT_CUE, world, here, -4.0, 0.8);
    CombatFx::float_text(world, here + WORDS_ABOVE, fmt::sprintf("%d / %d candles", _lit, CANDLES),
                         CANDLE_TINT, 14, 24.0);
    if (_lit < CANDLES) return;
    _raise(player);
}

void GraveCross::_raise(Player* risen) {
    // Leaves the group first, so the cross is no longer listed as something to use while it fades.
    remove_from_group(Groups::INTERACTABLES);
    Node* world = get_parent();
    const Vector2 here = get_global_position();
    risen->revive(here + RISE_AT);
    // The sound, dust and text are given the parent node, since the cross itself is about to fade
    // and be deleted.
    Sfx::play(RISE_CUE, world, here, 0.0, 0.8);
    CombatFx::dust(world, here + Vector2(0.0f, 20.0f), Rect2(-26.0f, -10.0f, 52.0f, 14.0f), 12, RISE_DUST);
    CombatFx::float_text(world, here + RISEN_ABOVE, "RISEN", RISEN_TINT, 18, 34.0);
    auto fade = create_tween();
    fade->tween_property(this, "modulate", Variant(Color(1, 1, 1, 0)), FADE_SECONDS);
    // Deletion waits for the end of the fade; freeing the cross at once would cut it off.
    fade->tween_callback([this] { queue_free(); });
}
