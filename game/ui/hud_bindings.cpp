// The HUD's bindings: each makes the widgets of its source, places them and connects what the HUD shows
// of it.
#include <fmt/format.h>

#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/actors/player.h"
#include "game/actors/player_weapon.h"
#include "game/actors/the_entity.h"
#include "game/building/builder.h"
#include "game/network/session.h"
#include "game/props/campfire.h"
#include "game/quests/quest_log.h"
#include "game/services/services.h"
#include "game/ui/ability_bar.h"
#include "game/ui/build_bar.h"
#include "game/ui/fire_gauge.h"
#include "game/ui/hotbar.h"
#include "game/ui/hud.h"
#include "game/ui/interact_prompt.h"
#include "game/ui/map_view.h"
#include "game/ui/night_panel.h"
#include "game/ui/quest_panel.h"
#include "game/ui/resource_panel.h"
#include "game/ui/straggler_pointers.h"
#include "game/ui/ui_style.h"
#include "game/world/nightmare_wave.h"
#include "game/world/survival.h"
#include "game/world/weather.h"

namespace {

// The TOP values count down from the top edge, except DOCK_TOP; the GAP values count up from the
// bottom edge.
constexpr float RESOURCES_TOP = 78.0f;
constexpr float HOTBAR_GAP = 20.0f;
constexpr float ABILITY_GAP = 72.0f;
constexpr float NIGHT_TOP = 12.0f;
constexpr float NIGHT_ROOM = 120.0f;
// Counted upwards from the bottom edge: the dock reaches from 200 to 12 pixels above it, which
// leaves 188 for the build bar.
constexpr float DOCK_TOP = 200.0f;
constexpr float DOCK_GAP = 12.0f;
constexpr float QUESTS_TOP = 132.0f;
constexpr float MINIMAP_SIDE = 194.0f;
constexpr float MINIMAP_TOP = 70.0f;
constexpr float MINIMAP_EDGE = 14.0f;
constexpr double MINIMAP_ZOOM = 2.0;
constexpr float WARNING_WIDTH = 800.0f;

// A row across the whole screen that holds its one widget centred, so the widget keeps its own size
// however wide the screen is.
HBoxContainer* centred_row(const char* name, Control* widget) {
    // The row comes back without a parent, so the caller has to add it to the tree and anchor it.
    auto* row = new HBoxContainer();
    row->set_name(name);
    // The row spans the screen, so it must let the mouse through beside its widget.
    row->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    row->set_alignment(BoxContainer::ALIGNMENT_CENTER);
    row->add_child(widget);
    return row;
}

}  // namespace

// Moves the row around the widget, not the widget itself, so the widget has to sit in its row
// already. The height is read once: with a minimum height of 60 and a gap of 20, the row reaches
// from 80 to 20 pixels above the bottom edge.
void Hud::_place_bottom_centre(Control* widget, float bottom_gap) {
    auto* row = object_cast<Control>(widget->get_parent());
    if (!row) return;
    const float height = widget->get_combined_minimum_size().y;
    _hang(row, Vector2(0, 1), Vector2(1, 1), Vector2(0, -bottom_gap - height), Vector2(0, -bottom_gap));
}

// Comes first among the bindings because it stores _player, which bind_building and bind_survival
// read. Either argument may be null: the widgets are still made, only the connections and bindings
// to the absent source are left out.
void Hud::bind_gameplay(Player* player, NightmareWave* wave) {
    _player = ObjectRef<Player>(player);
    if (player) {
        player->experience_changed.connect(this, &Hud::_on_experience_changed);
        // The lambda drops the signal's Vector2, which _on_hurt does not take.
        player->hurt.connect([this](Vector2) { _on_hurt(); }, this);
        // The gore overlay starts before the death's notice, which bind_survival connects after it.
        player->died.connect(this, &Hud::_on_died);
        player->revived.connect(this, &Hud::_on_revived);
        if (player->weapon) player->weapon->equipped_changed.connect(this, &Hud::_on_equipped_changed);
        // The signal reports later changes only, so the present total is copied before the line is
        // first written.
        _shown_experience = player->experience;
    }
    if (wave) {
        wave->remaining_changed.connect(this, &Hud::_on_remaining_changed);
        wave->completed.connect(this, &Hud::_on_wave_completed);
    }
    _write_location();
    _show_tool_hint();
    // A wave may already be running when the HUD is bound, and its signal will not repeat the
    // count, so the handler is called by hand. With no wave, or none of it remaining, the banner
    // is shown with the text it already has.
    if (_encounter && _in_nightmare()) {
        if (wave && wave->remaining > 0) {
            _on_remaining_changed(wave->remaining);
        } else {
            _encounter->show();
        }
    }
    // The first look at the level only records it.
    _announce_skills();

    pointers = new StragglerPointers();
    pointers->set_name("StragglerPointers");
    pointers->wave = ObjectRef<NightmareWave>(wave);
    // It covers the full screen, so without this it would take the clicks meant for what lies
    // beneath.
    pointers->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    add_child(pointers);
    pointers->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);

    resources = new ResourcePanel();
    resources->set_name("ResourcePanel");
    _holder()->add_child(resources);
    resources->set_position(Vector2(EDGE, RESOURCES_TOP));
    if (player) resources->bind(player->inventory.get());

    hotbar = new Hotbar();
    _holder()->add_child(centred_row("HotbarRow", hotbar));
    _place_bottom_centre(hotbar, HOTBAR_GAP);
    if (player) hotbar->bind(player);

    ability_bar = new AbilityBar();
    ability_bar->set_name("AbilityBar");
    ability_bar->player = ObjectRef<Player>(player);
    _holder()->add_child(centred_row("AbilityRow", ability_bar));
    // Has to precede the placement, which reads the minimum size to set the row's height.
    ability_bar->set_custom_minimum_size(Vector2(0.0f, AbilityBar::BUTTON_SIZE));
    // This row's foot is 72 pixels up and the hotbar's is 20, so the hotbar has 52 pixels of
    // height before the two overlap.
    _place_bottom_centre(ability_bar, ABILITY_GAP);

    prompt = new InteractPrompt();
    prompt->set_name("InteractPrompt");
    add_child(prompt);
    // The member is read when the signal fires, so the prompt shown is whichever one the HUD holds
    // then.
    if (player) player->focus_changed.connect([this](Node* target) { prompt->show_for(target); }, prompt);
}

void Hud::bind_building(Builder* builder) {
    auto* dock = new VBoxContainer();
    dock->set_name("BuildDock");
    dock->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    // The bar sits at the foot of the dock and grows upwards as it gains height.
    dock->set_alignment(BoxContainer::ALIGNMENT_END);
    _holder()->add_child(dock);
    // The dock's foot stays on the screen, so the bar's last line is never cut.
    _hang(dock, Vector2(0, 1), Vector2(1, 1), Vector2(0, -DOCK_TOP), Vector2(0, -DOCK_GAP));
    _build_dock = dock;
    build_bar = new BuildBar();
    build_bar->set_name("BuildBar");
    build_bar->set_h_size_flags(Control::SIZE_SHRINK_CENTER);
    dock->add_child(build_bar);
    const Player* player = _player.get();
    build_bar->bind(builder, player ? player->inventory.get() : nullptr);
    // Without a builder the dock and the bar still exist; only the signals are left out.
    if (!builder) return;
    builder->opened_changed.connect(this, &Hud::_on_build_opened);
    builder->denied.connect(this, &Hud::_on_build_denied);
}

// Opening fades the three out, closing brings them back. The running fade is killed first, so two
// tweens never pull at the same alpha; the new one starts from the current value, for example from
// about 0.5 when build mode closes halfway through the fade.
void Hud::_on_build_opened(bool open) {
    if (_build_fade) _build_fade->kill();
    _build_fade = create_tween();
    if (!_build_fade) return;
    // Run together the fades take 0.15 seconds; in sequence they would take 0.45.
    _build_fade->set_parallel(true);
    const double alpha = open ? 0.0 : 1.0;
    if (_bottom) _build_fade->tween_property(_bottom, "modulate:a", alpha, BUILD_FADE_SECONDS);
    if (hotbar) _build_fade->tween_property(hotbar, "modulate:a", alpha, BUILD_FADE_SECONDS);
    // The build bar covers the skills' row, and its panel would let their buttons show through.
    if (ability_bar) _build_fade->tween_property(ability_bar, "modulate:a", alpha, BUILD_FADE_SECONDS);
}

void Hud::_on_build_denied(const String& /*reason*/, const Cost& missing) {
    if (resources) resources->flash_short(missing);
}

void Hud::bind_survival(Survival* clock, Campfire* fire) {
    _clock = ObjectRef<Survival>(clock);
    _fire = ObjectRef<Campfire>(fire);
    night = new NightPanel();
    night->set_name("NightPanel");
    // The row is 120 pixels high, and this keeps the panel at its own height at the top instead of
    // stretching it.
    night->set_v_size_flags(Control::SIZE_SHRINK_BEGIN);
    HBoxContainer* row = centred_row("NightRow", night);
    _holder()->add_child(row);
    _hang(row, Vector2(0, 0), Vector2(1, 0), Vector2(0, NIGHT_TOP), Vector2(0, NIGHT_TOP + NIGHT_ROOM));
    night->bind(clock);

    if (fire) {
        // The gauge hangs under the fire in the world, not under the HUD, and goes when the fire
        // goes, hence the ObjectRef instead of a plain pointer.
        FireGauge* gauge = FireGauge::create(fire);
        fire->add_child(gauge);
        fire_gauge = ObjectRef<FireGauge>(gauge);
    }
    _make_toast_label();

    if (clock) clock->night_began.connect(this, &Hud::_on_night_began);
    if (fire) {
        fire->extinguished.connect(this, &Hud::_on_extinguished);
        fire->relit.connect([this] { show_toast("THE FIRE CATCHES", "The light holds, for now."); }, this);
    }
    // Relies on bind_gameplay having stored the player; without one, neither notice is connected.
    if (Player* player = _player.get()) {
        player->died.connect(this, &Hud::_on_died_notice);
        player->revived.connect([this] { show_toast("YOU RISE AGAIN", "Your companions lit the candles."); },
                                this);
    }
}

void Hud::bind_weather(Weather* weather) {
    if (!weather) return;
    weather->rain_changed.connect(
        [this](bool raining) {
            // The signal also fires when the rain ends, which gets no toast.
            if (raining) show_toast("IT BEGINS TO RAIN", "The rain is drowning the fire. Keep feeding it.");
        },
        this);
    weather->gust_struck.connect(
        [this] { show_toast("A GUST TEARS THROUGH THE CAMP", "The wind took half the fire."); }, this);
}

void Hud::bind_entity(TheEntity* entity) {
    _entity = ObjectRef<TheEntity>(entity);
    // The label is made once, even without an entity, and a further call reuses it. It starts
    // hidden.
    if (!_warning) {
        _warning = UiStyle::label(WARNING_RETURN, 18, UiStyle::DANGER);
        _warning->set_name("EntityWarning");
        _warning->set_horizontal_alignment(HORIZONTAL_ALIGNMENT_CENTER);
        _warning->set_vertical_alignment(VERTICAL_ALIGNMENT_CENTER);
        _warning->hide();
        _holder()->add_child(_warning);
        _centre_across(_warning, WARNING_WIDTH, WARNING_TOP, WARNING_BOTTOM);
    }
    if (!entity) return;
    entity->hunting_changed.connect(this, &Hud::_on_hunting_changed);
    entity->spared.connect(
        [this] { show_toast("IT LETS YOU GO", "This time. Next Nightmare, be by the fire."); }, this);
}

void Hud::bind_map(WorldMap* map, Player* player) {
    minimap = new MapView();
    minimap->set_name("Minimap");
    minimap->zoom = MINIMAP_ZOOM;
    _holder()->add_child(minimap);
    // Both anchors are the top right corner, so the map keeps its size and follows that corner:
    // from 208 to 14 pixels left of it, and from 70 to 264 below the top.
    _hang(minimap, Vector2(1, 0), Vector2(1, 0), Vector2(-MINIMAP_EDGE - MINIMAP_SIDE, MINIMAP_TOP),
          Vector2(-MINIMAP_EDGE, MINIMAP_TOP + MINIMAP_SIDE));
    minimap->bind(map, player);
    minimap->set_clickable(true);
}

void Hud::bind_quests(QuestLog* quests) {
    quest_panel = new QuestPanel();
    _holder()->add_child(quest_panel);
    quest_panel->set_position(Vector2(EDGE, QUESTS_TOP));
    quest_panel->bind(quests);
    // A guest's log smells nothing: the host's dog is the one that warns.
    const Session* session = Services::session(get_tree());
    // Having no session counts as not being a guest, so a game without one still gets the warning.
    if (!quests || (session && session->is_client())) return;
    quests->scent.connect(
        [this](Vector2 direction) {
            show_toast("THE DOG CATCHES A SCENT",
                       fmt::format("It growls to the {}. The swarm will come from there.", QuestLog::compass(direction)));
        },
        this);
}
