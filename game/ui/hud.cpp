/*
 * Draws the heads-up display over the world: realm header, tool and experience line, creature
 * banner, warnings and full-screen tints. make_scene builds a tree of named nodes, _ready finds
 * them again by path, and from then on signal handlers write the texts and start tweens. Handlers
 * share a few flags: _day outranks the realm in the header, _victory keeps the victory line up,
 * and _warned limits the Entity notice. A lasting effect keeps its tween in a field, which is
 * killed before a new one starts, so two never pull at the same property.
 */
#include "game/ui/hud.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/input/input_event_joypad_button.h"
#include "engine/input/input_event_joypad_motion.h"
#include "engine/input/input_event_key.h"
#include "engine/input/input_event_mouse_button.h"
#include "engine/render/gradient.h"
#include "engine/render/gradient_texture2d.h"
#include "engine/render/shader_material.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/color_rect.h"
#include "engine/ui/label.h"
#include "engine/ui/texture_rect.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/actors/the_entity.h"
#include "game/items/items.h"
#include "game/props/campfire.h"
#include "game/services/services.h"
#include "game/ui/aubrel_show.h"
#include "game/ui/ui_style.h"
#include "game/world/nightmare_wave.h"

QCLASS_IMPL(Hud)

namespace {

const Color WHITE(1, 1, 1, 1);
const StringName ENTITY{"entity"};

// One state of the header, picked whole by _write_header so that title, note and colour change
// together.
struct HeaderRow {
    const char* name;
    const char* note;
    Color tint;
};
const HeaderRow FOREST_ROW{"THE WAKING FOREST", "Keep the fire in sight.", Hud::FOREST_ACCENT};
const HeaderRow NIGHTMARE_ROW{"THE NIGHTMARE", "Something is watching.", Hud::NIGHTMARE_ACCENT};
const HeaderRow DAY_ROW{"AUBREL", "The long night is over.", Hud::DAY_ACCENT};

constexpr const char* COMING = "The creatures are coming";
constexpr const char* NIGHTMARE_NOTE = "Defeat the creatures to wake. Stay in the light.";
constexpr const char* COUNT_NOTE = "Defeat the creatures to wake.";
constexpr const char* VICTORY = "NIGHTMARE ENDED  /  THE NIGHTS QUICKEN";
constexpr const char* VICTORY_NOTE = "The fire is safe.";
constexpr const char* BARE_HANDS = "BARE HANDS";
// Starts fully transparent and brighter than white; the banner's tween to WHITE fades it in and
// cools it down at once.
const Color VICTORY_TINT(1.4f, 1.3f, 1.1f, 0.0f);

// Where the scene puts its pieces, in screen pixels from the edges they hang on.
constexpr float HEADER_TOP = 14.0f;
constexpr float BOTTOM_GAP = 14.0f;
constexpr float BOTTOM_WIDTH = 300.0f;
constexpr float BOTTOM_HEIGHT = 90.0f;
constexpr float BANNER_TOP = 104.0f;
constexpr float BANNER_HEIGHT = 32.0f;
constexpr float BANNER_WIDTH = 800.0f;
constexpr float SAVE_WIDTH = 176.0f;
constexpr float SAVE_HEIGHT = 16.0f;
constexpr float SAVE_GAP = 4.0f;

// A line of the scene, named for the HUD to find.
Label* scene_label(const char* name, const String& text, int size, Color color) {
    Label* label = UiStyle::label(text, size, color);
    // _find_scene_nodes looks this name up in a path, so the two must be changed together.
    label->set_name(name);
    return label;
}

// The HUD covers the screen, so its pieces let the pointer through to whatever lies below.
Control* ignoring(Control* control) {
    control->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    return control;
}

}  // namespace

// Makes these methods callable by name with untyped arguments. Each wrapper checks what it needs
// first, and a call with missing or wrong arguments does nothing and returns an empty Variant.
void Hud::_bind(ClassInfo& info) {
    info.method("daylight", [](Object& self, const Array& args) {
        // No argument means the full, animated change.
        static_cast<Hud&>(self).daylight(!args.empty() && args[0].to_bool());
        return Variant();
    });
    info.method("show_save_notice", [](Object& self, const Array&) {
        static_cast<Hud&>(self).show_save_notice();
        return Variant();
    });
    info.method("show_toast", [](Object& self, const Array& args) {
        if (args.empty() || !args[0].is_string()) return Variant();
        // The subtitle is optional: one that is missing or not a string becomes empty, and the
        // toast still shows.
        const String subtitle = args.size() > 1 && args[1].is_string() ? args[1].to_string() : String();
        static_cast<Hud&>(self).show_toast(args[0].to_string(), subtitle);
        return Variant();
    });
    info.method("show_points", [](Object& self, const Array& args) {
        // Both numbers must be integers; a float is turned away, not rounded.
        if (args.size() < 2 || args[0].get_type() != Variant::INT || args[1].get_type() != Variant::INT)
            return Variant();
        static_cast<Hud&>(self).show_points(args[0].to_int(), args[1].to_int());
        return Variant();
    });
    info.method("show_chapter", [](Object& self, const Array&) {
        static_cast<Hud&>(self).show_chapter();
        return Variant();
    });
}

// Anchors are fractions of the parent and offsets are pixels from them, so (1, 1) with negative
// offsets hangs a control on the bottom right corner. The offsets are written last so that they
// stand as given.
void Hud::_hang(Control* control, Vector2 anchor_begin, Vector2 anchor_end, Vector2 offset_begin,
                Vector2 offset_end) {
    control->set_anchor(SIDE_LEFT, anchor_begin.x);
    control->set_anchor(SIDE_TOP, anchor_begin.y);
    control->set_anchor(SIDE_RIGHT, anchor_end.x);
    control->set_anchor(SIDE_BOTTOM, anchor_end.y);
    control->set_offset(SIDE_LEFT, offset_begin.x);
    control->set_offset(SIDE_TOP, offset_begin.y);
    control->set_offset(SIDE_RIGHT, offset_end.x);
    control->set_offset(SIDE_BOTTOM, offset_end.y);
}

// Centres a control of fixed width: 800 wide spans -400 to 400 around the middle. The anchor is
// the vertical fraction that both top and bottom are measured from.
void Hud::_centre_across(Control* control, float width, float top, float bottom, float anchor) {
    _hang(control, Vector2(0.5f, anchor), Vector2(0.5f, anchor), Vector2(-width / 2.0f, top),
          Vector2(width / 2.0f, bottom));
}

// Later pieces go into the layout when there is one, and otherwise straight onto the HUD. The cast
// gives both branches one type.
Node* Hud::_holder() {
    return _layout ? static_cast<Node*>(_layout) : this;
}

Hud::Hud() {
    set_name("HUD");
    set_layer(LAYER);
    // A solo pause page stops the HUD's own animations and keeps the minimap from taking its clicks; the
    // toast label and the chapter card are set to run through it.
    set_process_mode(PROCESS_MODE_PAUSABLE);
}

// Builds the tree but leaves the HUD's own pointers unset; _ready fills them once the HUD is in
// the scene. The texts written here are starting values, and the header is rewritten there for the
// realm in force.
Hud* Hud::make_scene() {
    auto* hud = new Hud();

    auto* vignette = new ColorRect(WHITE);
    vignette->set_name("Vignette");
    ignoring(vignette);
    vignette->set_material(ShaderMaterial::load(VIGNETTE_SHADER));
    // The vignette must be the first child: _on_hurt places its overlay at index 1, directly above
    // it and below the layout.
    hud->add_child(vignette);
    vignette->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    auto* layout = new Control();
    layout->set_name("Layout");
    ignoring(layout);
    hud->add_child(layout);
    layout->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    auto* top = new Control();
    top->set_name("Top");
    ignoring(top);
    layout->add_child(top);
    top->set_position(Vector2(EDGE, HEADER_TOP));
    top->set_size(Vector2(360, 56));
    auto* realm = new Control();
    realm->set_name("Realm");
    ignoring(realm);
    top->add_child(realm);
    realm->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    Label* mark = scene_label("RealmMark", "\u25ca", 14, FOREST_ACCENT);
    realm->add_child(mark);
    mark->set_position(Vector2(0, 4));
    Label* name = scene_label("RealmName", FOREST_ROW.name, 22, FOREST_ACCENT);
    realm->add_child(name);
    name->set_position(Vector2(20, 0));
    Label* note = scene_label("RealmNote", FOREST_ROW.note, 13, UiStyle::MUTED);
    realm->add_child(note);
    note->set_position(Vector2(21, 27));

    auto* bottom = new VBoxContainer();
    bottom->set_name("Bottom");
    ignoring(bottom);
    // Lines are packed against the bottom of the strip, so a wrapped hint pushes the line above it
    // up and not the one below it down.
    bottom->set_alignment(BoxContainer::ALIGNMENT_END);
    bottom->add_theme_constant_override("separation", 2);
    layout->add_child(bottom);
    // The strip hangs on the bottom left corner, from 14 + 90 = 104 pixels above the edge to 14
    // above it.
    _hang(bottom, Vector2(0, 1), Vector2(0, 1), Vector2(EDGE, -BOTTOM_GAP - BOTTOM_HEIGHT),
          Vector2(EDGE + BOTTOM_WIDTH, -BOTTOM_GAP));
    bottom->add_child(scene_label("Location", fmt::format("{}  /  0 XP", BARE_HANDS), 17, UiStyle::TEXT));
    Label* tool_hint = scene_label("LocationNote", String(), 12, UiStyle::MUTED);
    // A long hint wraps inside the strip rather than running under the hotbar on a narrow screen.
    tool_hint->set_autowrap_mode(Label::AUTOWRAP_WORD);
    bottom->add_child(tool_hint);
    bottom->add_child(scene_label("Controls", KEYBOARD_HINT, 11, UiStyle::MUTED));

    Label* encounter = scene_label("Encounter", COMING, 22, UiStyle::TEXT);
    encounter->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
    encounter->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
    encounter->hide();
    layout->add_child(encounter);
    _centre_across(encounter, BANNER_WIDTH, BANNER_TOP, BANNER_TOP + BANNER_HEIGHT);
    return hud;
}

// A path that is not found leaves its pointer null, which is why the methods below check before
// they write. The paths mirror the names and nesting in make_scene.
void Hud::_find_scene_nodes() {
    _vignette = get_node_as<ColorRect>("Vignette");
    // The cast gives null for a missing material or one of another kind, and the nightmare amount
    // then reads as 0.
    if (_vignette) _vignette_material = std::dynamic_pointer_cast<ShaderMaterial>(_vignette->get_material());
    _layout = get_node_as<Control>("Layout");
    _realm_name = get_node_as<Label>("Layout/Top/Realm/RealmName");
    _realm_note = get_node_as<Label>("Layout/Top/Realm/RealmNote");
    _realm_mark = get_node_as<Label>("Layout/Top/Realm/RealmMark");
    _bottom = get_node_as<Control>("Layout/Bottom");
    _location = get_node_as<Label>("Layout/Bottom/Location");
    _location_note = get_node_as<Label>("Layout/Bottom/LocationNote");
    _controls = get_node_as<Label>("Layout/Bottom/Controls");
    _encounter = get_node_as<Label>("Layout/Encounter");
}

// The nodes must be found before anything is written. The HUD may start inside the Nightmare, so
// the vignette is set to its end value at once instead of fading in.
void Hud::_ready() {
    _find_scene_nodes();
    if (DimensionManager* realms = Services::dimension_manager(get_tree()))
        realms->realm_changed.connect(this, &Hud::_on_realm_changed);
    _write_header();
    _set_nightmare_amount(_in_nightmare() ? 1.0 : 0.0);
}

bool Hud::_in_nightmare() const {
    const DimensionManager* realms = Services::dimension_manager(get_tree());
    return realms && realms->current_realm() == DimensionManager::NIGHTMARE;
}

// Day wins over the realm, and the Nightmare over the forest. Handlers that want another note must
// write it after this call, since it replaces the note.
void Hud::_write_header() {
    const HeaderRow& row = _day ? DAY_ROW : _in_nightmare() ? NIGHTMARE_ROW : FOREST_ROW;
    if (_realm_name) {
        _realm_name->set_text(row.name);
        _realm_name->add_theme_color_override("font_color", row.tint);
    }
    if (_realm_note) _realm_note->set_text(row.note);
    if (_realm_mark) _realm_mark->add_theme_color_override("font_color", row.tint);
}

ColorRect* Hud::get_gore_overlay() const {
    return _gore.get();
}

double Hud::get_nightmare_amount() const {
    return _vignette_material ? _vignette_material->get_shader_parameter("nightmare").to_float() : 0.0;
}

void Hud::_set_nightmare_amount(double amount) {
    if (_vignette_material) _vignette_material->set_shader_parameter("nightmare", amount);
}

// Resets what belonged to the last realm, then sets up header, banner and vignette for the new
// one. Clearing _warned lets the Entity notice come up once more.
void Hud::_on_realm_changed(DimensionManager::Realm realm) {
    _victory = false;
    _warned = false;
    _write_header();
    // Ends a running pulse or victory fade first, so the banner starts at normal size and full
    // opacity.
    _stop_banner();
    const bool nightmare = realm == DimensionManager::NIGHTMARE;
    if (_encounter) {
        if (nightmare) {
            _encounter->set_text(COMING);
            _encounter->show();
        } else {
            _encounter->hide();
        }
    }
    // Has to follow _write_header, which has just put the realm's ordinary note here.
    if (nightmare && _realm_note) _realm_note->set_text(NIGHTMARE_NOTE);
    if (!nightmare && _warning) _warning->hide();
    if (_vignette_tween) _vignette_tween->kill();
    _vignette_tween = create_tween();
    if (_vignette_tween && _vignette)
        _vignette_tween->tween_property(_vignette, "material:shader_parameter/nightmare", nightmare ? 1.0 : 0.0,
                                        VIGNETTE_SECONDS)
            ->set_trans(Tween::TRANS_SINE)
            ->set_ease(Tween::EASE_IN_OUT);
}

// Switches the HUD to day. The flag is not cleared here or in the realm handler, so later header
// writes keep the day row. The quiet form sets the end state at once; the other fades the vignette
// in time with the dawn show.
void Hud::daylight(bool quiet) {
    _day = true;
    _write_header();
    if (!_vignette) return;
    if (_vignette_tween) _vignette_tween->kill();
    _vignette_tween.reset();
    if (quiet) {
        _vignette->set_modulate(Color(1, 1, 1, DAY_VIGNETTE));
        return;
    }
    // The valley turns to day behind the dawn show's light, once it covers the screen.
    _vignette_tween = create_tween();
    if (!_vignette_tween) return;
    _vignette_tween->tween_property(_vignette, "modulate:a", static_cast<double>(DAY_VIGNETTE), DAYLIGHT_SECONDS)
        ->set_delay(AubrelShow::COVERED_AT);
}

// ---- Experience line ----

void Hud::_write_location() {
    if (!_location) return;
    const Player* player = _player.get();
    const StringName tool = player && player->weapon ? player->weapon->get_equipped() : StringName();
    String name = tool.empty() ? String(BARE_HANDS) : Items::display_name(tool);
    // The cast matters: toupper is undefined for negative values, which a plain char holding a
    // byte above 127 can have.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Writes the number counted so far, which can trail the real total while
    // _on_experience_changed is still running it up.
    _location->set_text(fmt::format("{}  /  {} XP", name, _shown_experience));
}

void Hud::_on_experience_changed(int64_t total) {
    _announce_skills();
    if (_count) _count->kill();
    _count.reset();
    // A total that is equal or lower, as on a reset, is shown at once with no count and no pulse.
    if (total <= _shown_experience) {
        _shown_experience = total;
        _write_location();
        return;
    }
    // Counting starts from the number on the screen, not from the last total: if 40 was on its way
    // to 60 when 80 arrives, it carries on from 40 to 80.
    const int64_t from = _shown_experience;
    _count = create_tween();
    if (!_count) return;
    ObjectRef<Hud> self(this);
    _count
        ->tween_method(
            [self](const Variant& v) {
                Hud* hud = self.get();
                if (!hud) return;
                // Stored as it goes, so an interrupted count leaves the shown number behind as the
                // next starting point.
                hud->_shown_experience = std::lround(v.to_float());
                hud->_write_location();
            },
            static_cast<double>(from), static_cast<double>(total), COUNT_SECONDS)
        ->set_trans(Tween::TRANS_CUBIC)
        ->set_ease(Tween::EASE_OUT);
    _pulse(_location, GAIN_TINT);
    ++_experience_pulses;
}

void Hud::_on_equipped_changed(const StringName& /*tool*/) {
    _write_location();
    // Pulsing in white changes only the size, so a tool change looks different from a gain, which
    // is tinted.
    _pulse(_location, WHITE);
    _show_tool_hint();
}

void Hud::_show_tool_hint() {
    if (!_location_note) return;
    const Player* player = _player.get();
    const StringName tool = player && player->weapon ? player->weapon->get_equipped() : StringName();
    // Bare hands have no entry to look up, so the empty name is caught before Items::tool.
    _location_note->set_text(tool.empty() ? String() : Items::tool(tool).hint);
}

// Jumps the label to a larger, tinted state and lets it settle back. The tween is returned so that
// a caller can stop it early; it is null when there is no label or no tween could be made.
std::shared_ptr<Tween> Hud::_pulse(Label* label, Color tint) {
    if (!label) return nullptr;
    const Vector2 size = label->get_size();
    // A left-aligned label grows from the middle of its left edge, so its start stays in place;
    // others grow from their centre.
    label->set_pivot_offset(label->get_horizontal_alignment() == HORIZONTAL_ALIGNMENT_LEFT
                                ? Vector2(0.0f, size.y / 2.0f)
                                : size / 2.0f);
    label->set_scale(Vector2(PULSE_SCALE, PULSE_SCALE));
    // The label's own alpha is kept here and in the tween's target, so a pulse does not bring back
    // a faded label.
    label->set_modulate(tint.with_alpha(label->get_modulate().a));
    std::shared_ptr<Tween> tween = label->create_tween();
    if (!tween) return nullptr;
    // Size and colour run side by side: the size is back after 0.3 seconds, the colour after 0.45.
    tween->set_parallel(true);
    tween->tween_property(label, "scale", Vector2(1, 1), 0.3)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    tween->tween_property(label, "modulate", WHITE.with_alpha(label->get_modulate().a), 0.45);
    return tween;
}

// ---- Encounter banner ----

void Hud::_stop_banner() {
    if (_banner) _banner->kill();
    _banner.reset();
    if (!_encounter) return;
    // Killing a tween leaves the label wherever it had got to, so size, tint and opacity are put
    // back by hand.
    _encounter->set_scale(Vector2(1, 1));
    _encounter->set_modulate(WHITE);
}

// Shows the count only inside the Nightmare. The count is remembered in either case, so the next
// call can tell a kill from a new arrival.
void Hud::_on_remaining_changed(int64_t remaining) {
    if (_encounter) {
        if (_in_nightmare()) {
            _encounter->set_text(remaining == 1 ? String("1 creature remains")
                                                : fmt::format("{} creatures remain", remaining));
            _encounter->show();
            Color tint = _encounter->get_modulate();
            // An earlier fade may have left the banner transparent; only the alpha is raised, so a
            // running tint goes on.
            _encounter->set_modulate(tint.with_alpha(1.0f));
            if (_realm_note) _realm_note->set_text(COUNT_NOTE);
            // Only a drop pulses: 5 to 4 does, 4 to 5 does not. A negative _last_remaining stands
            // for no earlier count.
            if (_last_remaining >= 0 && remaining < _last_remaining) {
                _stop_banner();
                _banner = _pulse(_encounter, KILL_TINT);
                ++_banner_pulses;
            }
        } else if (!_victory) {
            // Outside the Nightmare the count has no place, but a victory line is left to fade by
            // itself.
            _encounter->hide();
        }
    }
    _last_remaining = remaining;
}

// Replaces the count with the victory line. The flag is set first, so a count that arrives outside
// the Nightmare does not hide the line.
void Hud::_on_wave_completed() {
    _victory = true;
    if (_realm_note) _realm_note->set_text(VICTORY_NOTE);
    if (!_encounter) return;
    _stop_banner();
    _encounter->set_text(VICTORY);
    _encounter->show();
    _encounter->set_pivot_offset(_encounter->get_size() / 2.0f);
    _encounter->set_scale(Vector2(1.5f, 1.5f));
    _encounter->set_modulate(VICTORY_TINT);
    _banner = _encounter->create_tween();
    if (!_banner) return;
    // Fade and shrink start together and take 0.45 seconds, the line then holds for 3.5 and fades
    // for 0.9, which makes 4.85 seconds in all.
    _banner->tween_property(_encounter, "modulate", WHITE, 0.35);
    _banner->parallel()
        ->tween_property(_encounter, "scale", Vector2(1, 1), 0.45)
        ->set_trans(Tween::TRANS_BACK)
        ->set_ease(Tween::EASE_OUT);
    _banner->tween_interval(3.5);
    _banner->tween_property(_encounter, "modulate:a", 0.0, 0.9);
}

// ---- Overlays ----

void Hud::_on_hurt() {
    // Built at the first hit and reused from then on.
    if (!_hurt) {
        auto gradient = std::make_shared<Gradient>();
        // Stops are fractions of the 0.55 radius. The tint is clear up to 0.55 * 0.55, about 0.30
        // of the screen from the centre. The middle of a side lies at 0.5 / 0.55, about 0.91,
        // where the alpha is near 0.68; the corners lie past the last stop and get the full 0.85.
        gradient->set_stops({{0.0f, HURT_COLOR.with_alpha(0.0f)},
                             {0.55f, HURT_COLOR.with_alpha(0.0f)},
                             {1.0f, HURT_COLOR.with_alpha(0.85f)}});
        // Stretched over the screen, the rim lies 0.55 of its width and height from the centre.
        auto texture = std::make_shared<GradientTexture2D>(gradient, 128, 128, GradientTexture2D::FILL_RADIAL,
                                                           Vector2(0.5f, 0.5f), Vector2(1.05f, 0.5f));
        _hurt = new TextureRect();
        _hurt->set_name("HurtOverlay");
        ignoring(_hurt);
        _hurt->set_texture(texture);
        _hurt->set_expand_mode(TextureRect::EXPAND_IGNORE_SIZE);
        _hurt->stretch_mode = TextureRect::STRETCH_SCALE;
        _hurt->set_modulate(Color(1, 1, 1, 0));
        add_child(_hurt);
        move_child(_hurt, 1);
        _hurt->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    }
    // A hit during the fade starts it again from full strength instead of adding a second fade.
    if (_hurt_fade) _hurt_fade->kill();
    _hurt->set_modulate(WHITE);
    _hurt_fade = create_tween();
    if (!_hurt_fade) return;
    _hurt_fade->tween_property(_hurt, "modulate:a", 0.0, HURT_SECONDS)
        ->set_trans(Tween::TRANS_QUAD)
        ->set_ease(Tween::EASE_IN);
}

void Hud::_on_died() {
    const Player* player = _player.get();
    // Only a death by the Entity gets this overlay, so killed_by has to be set before the death is
    // announced.
    if (!player || player->killed_by != ENTITY) return;
    if (_gore_tween) _gore_tween->kill();
    if (ColorRect* old = _gore.get()) old->queue_free();
    auto* gore = new ColorRect(GORE_COLOR);
    gore->set_name("GoreOverlay");
    ignoring(gore);
    gore->set_modulate(Color(1, 1, 1, 0));
    add_child(gore);
    gore->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    _gore = gore;
    _gore_tween = create_tween();
    if (!_gore_tween) return;
    for (int beat = 0; beat < 4; ++beat) {
        _gore_tween->tween_property(gore, "modulate:a", 0.55, 0.06);
        // Each beat rises to 0.55 and falls back less than the one before: to 0.25, 0.33, 0.41 and
        // 0.49. Four beats of 0.22 seconds take 0.88, and the overlay then settles at 0.6.
        _gore_tween->tween_property(gore, "modulate:a", 0.25 + 0.08 * beat, 0.16);
    }
    _gore_tween->tween_property(gore, "modulate:a", 0.6, 0.8);
}

// Fades the overlay out over 0.6 seconds and frees it from the tween's last step. Does nothing
// when the death left no overlay.
void Hud::_on_revived() {
    ColorRect* gore = _gore.get();
    if (!gore) return;
    if (_gore_tween) _gore_tween->kill();
    _gore_tween = create_tween();
    if (!_gore_tween) return;
    _gore_tween->tween_property(gore, "modulate:a", 0.0, 0.6);
    ObjectRef<ColorRect> fading(gore);
    _gore_tween->tween_callback([fading] {
        if (ColorRect* g = fading.get()) g->queue_free();
    });
    _gore = ObjectRef<ColorRect>();
}

// ---- Frames and input ----

void Hud::_process(double delta) {
    if (_warning && _warning->is_visible()) {
        _warning_seconds += delta;
        Color tint = _warning->get_modulate();
        // The alpha swings between 0.30 and 1.0, with one full swing in 2 pi / 7, about 0.9
        // seconds. The clock advances only while the warning is visible.
        tint.a = static_cast<float>(0.65 + 0.35 * std::sin(7.0 * _warning_seconds));
        _warning->set_modulate(tint);
    }
}

// Follows the device used last to choose between the two control hints. Mouse movement alone
// changes nothing, and the event is only read here, never consumed.
void Hud::_input(const InputEventRef& event) {
    if (!event) return;
    bool gamepad = _gamepad;
    if (event->as<InputEventJoypadButton>()) {
        gamepad = true;
    } else if (const auto* motion = event->as<InputEventJoypadMotion>()) {
        // Small stick values are passed over, so a stick that rests slightly off centre does not
        // switch the hint.
        if (std::fabs(motion->axis_value) > STICK_THRESHOLD) gamepad = true;
    } else if (event->as<InputEventKey>() || event->as<InputEventMouseButton>()) {
        gamepad = false;
    }
    if (gamepad == _gamepad) return;
    _gamepad = gamepad;
    if (_controls) _controls->set_text(gamepad ? GAMEPAD_HINT : KEYBOARD_HINT);
}

// ---- Save notice ----

void Hud::show_save_notice() {
    if (!_save_notice) {
        _save_notice = UiStyle::label(SAVED, 11, UiStyle::MUTED);
        _save_notice->set_name("SaveNotice");
        _save_notice->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_RIGHT);
        _holder()->add_child(_save_notice);
        // The box hangs on the bottom right corner, from 180 to 4 pixels left of the edge and from
        // 20 to 4 above it.
        _hang(_save_notice, Vector2(1, 1), Vector2(1, 1), Vector2(-SAVE_GAP - SAVE_WIDTH, -SAVE_GAP - SAVE_HEIGHT),
              Vector2(-SAVE_GAP, -SAVE_GAP));
    }
    // A second save during the fade brings the notice back to full and starts the hold again.
    if (_save_tween) _save_tween->kill();
    _save_notice->set_modulate(WHITE);
    _save_tween = _save_notice->create_tween();
    if (!_save_tween) return;
    _save_tween->tween_interval(SAVE_HOLD_SECONDS);
    _save_tween->tween_property(_save_notice, "modulate:a", 0.0, SAVE_FADE_SECONDS);
}

// ---- Entity warning ----

void Hud::_on_hunting_changed(bool hunting) {
    if (_warning) {
        const TheEntity* entity = _entity.get();
        _warning->set_visible(hunting);
        if (hunting) {
            // No Entity, no fire or a fire that is not a Campfire all give null here, and the
            // warning then asks the player to return instead of to relight.
            const auto* fire = entity ? dynamic_cast<const Campfire*>(entity->fire.get()) : nullptr;
            _warning->set_text(fire && fire->out ? WARNING_RELIGHT : WARNING_RETURN);
        }
    }
    // The notice comes at the first hunt only, until a realm change clears the flag, while the
    // warning label follows each change. It does not depend on the label being there.
    if (hunting && !_warned) {
        _warned = true;
        _entity_notice();
    }
}
